#!/usr/bin/env python3
"""Prints the closing table of a benchmark run: every pair of a project
benchmark and its reference, their figures, the ratio, the goal where there
is one, and whether the ratio meets it.

  summary.py RESULTS.json

RESULTS.json is Google Benchmark's JSON output; with repetitions the medians
are used, else the single runs. The ratio is always "higher is better":
for rates (items or bytes per second) project / reference, for times
reference / project. A goal is the lowest acceptable ratio; "pass" or "MISS"
says whether the run met it. With repetitions, a verdict whose ratio lies
within two spreads of the goal (the two figures' coefficients of variation
over the repetitions, combined) carries a "~": the run's noise alone could
turn it. The exit status is 0 either way: the table is a report, the run's
own status says whether it ended.
"""
import json
import sys

# (label, project benchmark, reference benchmark, goal on the ratio or None)
# Names may carry an argument ("BM_X/8192"). The ratio uses items or bytes
# per second when both report the same one, else the time per iteration.
PAIRS = [
    # The hot paths and their goals.
    ("hot 1: C++ -> Lua call, host vs raw C API (goal <= 1.5x)", "BM_LuaHost_CallGlobalFunction3", "BM_RawLua_PCall3",
     1 / 1.5),
    ("hot 1: the same, scripts without a handler", "BM_LuaHost_CallGlobalFunction3NoHandler",
     "BM_RawLua_PCall3NoHandler", 1 / 1.5),
    ("hot 2: Lua -> bound method vs hand binding (goal <= 1.5x)", "BM_LuaHost_LuaCallsBoundMethod",
     "BM_RawLua_LuaCallsHandBoundMethod", 1 / 1.5),
    ("hot 4: CRC-32 of 1 MiB vs zlib (goal >= 0.8x)", "BM_EngineCrc32", "BM_ZlibCrc32", 0.8),
    ("hot 3: played postprocess chain vs the same quads, one fetch", "BM_MobileChainPlayedShape1334x750",
     "BM_PlainGLQuadsPlayedShape1334x750", None),
    ("hot 5: diary apply vs memcpy (goal <= 20x)", "BM_DiaryApply", "BM_MemcpySavedDiaryBytes", 1 / 20.0),
    ("hot 5: visits apply vs memcpy (goal <= 20x)", "BM_VisitsApply", "BM_VisitsMemcpySameBytes", 1 / 20.0),
    ("hot 6: frame per entity, 32k vs 8k (goal: linear)", "BM_FrameLoop_Entities/32767",
     "BM_FrameLoop_Entities/8192", 0.8),
    ("hot 6: frame per entity, 16k vs 8k (goal: linear)", "BM_FrameLoop_Entities/16384",
     "BM_FrameLoop_Entities/8192", 0.8),
    # The Metal device on its stand-in (replay off).
    ("Metal device draws vs memcpy of their bytes", "BM_MetalDeviceDraws", "BM_MetalDrawsMemcpySameBytes", None),
    ("Metal dynamic slot 64-byte appends vs memcpy", "BM_MetalDynamicBufferAppend64", "BM_MemcpyInto64KiBArray64",
     None),
    # Core.
    ("NameString new names vs unordered_set", "BM_NameStringInternNew", "BM_UnorderedSetInsertNew", 1 / 1.5),
    ("NameString existing names vs unordered_set", "BM_NameStringInternExisting", "BM_UnorderedSetInsertExisting",
     1 / 1.5),
    ("container gzip entry vs zlib inflate", "BM_ContainerReadGzipEntry", "BM_ZlibInflateGzipStream", None),
    ("container plain entry vs memcpy", "BM_ContainerReadPlainEntry", "BM_MemcpyPlainEntry", None),
    ("container index vs unordered_map of paths", "BM_ContainerIndexLookup", "BM_UnorderedMapLookupContainerPath",
     None),
    ("matrix multiply vs glm", "BM_MatrixMul", "BM_GlmMatrixMul", None),
    ("matrix inverse vs glm", "BM_MatrixInverse", "BM_GlmMatrixInverse", None),
    ("vector transform vs glm", "BM_VectorTransform", "BM_GlmVectorTransform", None),
    ("vector transform, one matrix, vs glm", "BM_VectorTransformOneMatrix", "BM_GlmVectorTransformOneMatrix", None),
    ("message queue vs deque + mutex + condvar", "BM_MessageQueue", "BM_DequeMutexConditionVariable", None),
    ("Thread posts vs deque + mutex + condvar", "BM_ThreadPost", "BM_DequeMutexConditionVariable", None),
    ("reflection write vs memcpy", "BM_ReflectionWriteBinary", "BM_MemcpySameBytes", None),
    ("reflection read vs memcpy", "BM_ReflectionReadBinary", "BM_MemcpySameBytes", None),
    ("10k objects, binary vs XML form", "BM_Load10kObjectsBinary", "BM_Load10kObjectsXML", 20.0),
    ("10k objects, binary vs memcpy", "BM_Load10kObjectsBinary", "BM_MemcpyBinary10kObjects", None),
    # Engine.
    ("sequence pass, 1000 x 4 tracks vs plain OnUpdate calls", "BM_SequenceSystemUpdate",
     "BM_PlainLoopActionUpdates", 1 / 4.0),
    ("HUD render walk vs the same quads drawn directly", "BM_UIHudRenderWalk", "BM_PlainGLESHudQuads", None),
    ("behaviour tree tick vs virtual calls", "BM_BehaviourTreeTick", "BM_PlainVirtualCalls", None),
    ("obstacle tiles vs plain loop", "BM_MarkObstacleTiles", "BM_PlainLoopOverTileCentres", None),
    ("walk map A*, 64 checked searches vs Boost astar_search", "BM_PathfinderSearches", "BM_BoostAStarSearches",
     None),
    ("walk map search reset vs memset", "BM_PathfinderReset", "BM_MemsetTileWords", None),
    ("10k gathering vs plain frustum loop", "BM_Gathering_10kEntities", "BM_PlainFrustumLoop_10kBoxes", None),
    ("Lua engine allocator vs stock", "BM_LuaHost_TableScriptEngineAllocator", "BM_RawLua_TableScriptStockAllocator",
     None),
    ("Lua profiler grabbing vs idle", "BM_LuaProfiler_Grabbing", "BM_LuaProfiler_Idle_Reference", None),
    ("string table lookup vs std::map", "BM_StringManagerFindStringByPath", "BM_StdMapFind", None),
    ("string table lookup vs unordered_map", "BM_StringManagerFindStringByPath", "BM_StdUnorderedMapFind", None),
    ("GL frame, renderer vs direct GL", "BM_RendererFrame1334x750", "BM_PlainGLFrame1334x750", 0.9),
    ("light probe sample vs plain trilinear", "BM_GameLightProbeMapSample", "BM_PlainTrilinearLoop", None),
    ("postprocess chain vs plain quads", "BM_MobileChain1334x750", "BM_PlainGLQuads1334x750", None),
    ("outline gathering vs tile raster", "BM_GatherOutlines1024", "BM_PlainTileRaster1024", None),
    ("shader family names vs unordered_map", "BM_CompiledNamesCacheHit", "BM_CompiledNamesUnorderedMap", 1 / 1.5),
    ("shader option lookup vs unordered_map", "BM_FindOption", "BM_FindOptionUnorderedMap", 1 / 1.5),
    ("animation evaluation vs glm loop", "BM_EvaluateCharacters", "BM_GlmReferenceLoop", None),
    ("bone matrix posts vs palette copies", "BM_PostBoneMatrices", "BM_CopyPalette", None),
    ("animation file load vs fread", "BM_AnimationFileLoad", "BM_AnimationFileFread", None),
    ("rendering data read vs fread + memcpy", "BM_RenderingDataRead", "BM_RenderingDataFreadMemcpy", None),
    ("500 gathered meshes vs plain GL", "BM_Renderer500GatheredMeshes", "BM_PlainGL500Meshes", None),
    ("opaque bucket sort vs std::stable_sort", "BM_OpaqueBucketSort", "BM_OpaqueStdStableSort", None),
    ("draw-call gathering vs uniform memcpy", "BM_GatherDrawCallsPerCall", "BM_UniformBytesMemcpyPerCall", None),
    ("render task stream vs plain ring", "BM_RenderTaskStreamFrames", "BM_PlainRingFrames", None),
    ("mesh draw task vs memcpy", "BM_WriteMeshDrawTask", "BM_MemcpyMeshDrawBytes", None),
    ("scene parameters blend vs plain lerp", "BM_SceneParametersBlend", "BM_PlainLerpTables", None),
    ("shadow casters through grid vs plain loop", "BM_ShadowCastersThroughTheGrid", "BM_ShadowCastersPlainLoop", None),
    ("compound from template vs direct tree", "BM_CompoundFromTemplate", "BM_SameTreeCreatedDirectly", None),
    ("vicinity change vs brute-force scan", "BM_CalculateEntitiesVicinityChange", "BM_BruteForceDistanceScan", None),
    ("binary scene load vs allocate + copy", "BM_LoadBinaryScene", "BM_LoadBinaryScene_AllocateAndCopyReference",
     None),
    ("transform propagation vs matrix loop", "BM_TransformPropagation",
     "BM_TransformPropagation_MatrixLoopReference", None),
    ("colour animators vs plain loop", "BM_UpdateColorAnimators", "BM_PlainColorLoop", None),
    ("render grid vs plain loop", "BM_RenderGridUnchangedCells", "BM_PlainLoopOverContexts", None),
    ("resource lookup by name vs unordered_map", "BM_ResourceManagerGetResource", "BM_UnorderedMapFoldedLookup",
     1 / 1.5),
    ("template lookup by path vs unordered_map", "BM_TemplateDirectoryFindStubByPath",
     "BM_UnorderedMapLowerCasedPath", 1 / 1.5),
    ("pool replay vs malloc", "BM_SysMemPoolReplay", "BM_MallocReplay", None),
    ("trigger table vs brute force", "BM_CheckTriggerTable", "BM_BruteForceIsInside", None),
    ("Ogg decoder vs Tremor", "BM_OggVorbisDecoder", "BM_TremorOvRead", None),
    ("ADPCM decoder vs memcpy", "BM_AdpcmDecoder", "BM_MemcpyOfTheAdpcmOutput", None),
    ("sound posts vs mutex + memcpy ring", "BM_PlaySoundPosts", "BM_MutexMemcpyRing", None),
    ("sound entry find vs lower_bound", "BM_SoundEntryFind", "BM_LowerBoundStrcasecmp", None),
    ("font measure vs advance table", "BM_FontDisplayMeasure3072", "BM_PlainAdvanceTableSum3072", None),
    ("word wrap vs FreeType advances", "BM_TextBoxWordWrap3072", "BM_FreeTypeAdvanceSum3072", None),
    ("font load vs fread + upload", "BM_FontLoadFourPages", "BM_FreadAndTexImageFourPages", None),
    ("UI position posts vs memcpy ring", "BM_UISetPositionPosts", "BM_UISetPositionMemcpyRing", None),
    ("UI render actions vs plain lerp", "BM_UIPlayRenderActions", "BM_UIPlainLerpLoop", None),
    ("UI screen of 1000 vs plain GLES quads", "BM_UIScreen1000Elements", "BM_PlainGLES1000Quads", None),
    ("UI hit test vs plain loop", "BM_UIGetElementAt256", "BM_PlainLoopHitTest256", None),
    ("UI layout vs plain placing", "BM_UILayoutCompute1000", "BM_PlainPlacingLoop1000", None),
    ("UI properties vs snprintf", "BM_UIPropertiesSetInt100", "BM_SnprintfSetText100", None),
    ("UI scroll glide vs vector add", "BM_UIScrollPaneGlideFrame500", "BM_VectorAddLoop500", None),
    # Bindings.
    ("Vector:Mul first variant vs Vector:Add", "BM_VectorMulFirstOfFourVariants", "BM_VectorAddTwoVectors", None),
    ("Vector:Mul catch-all vs first variant", "BM_VectorMulCatchAllAfterThreeTests",
     "BM_VectorMulFirstOfFourVariants", None),
    ("Game call, generated vs hand binder", "BM_GameCallThreeArgumentsGenerated",
     "BM_GameCallThreeArgumentsHandWritten", None),
    ("GetGlobalPosition, generated vs hand binder", "BM_EntityGetGlobalPositionGenerated",
     "BM_EntityGetGlobalPositionHandWritten", None),
    ("CreateEntityInGame catch-all vs GUID variant", "BM_CreateEntityInGameCatchAll",
     "BM_CreateEntityInGameGUIDVariant", None),
    ("FindEntityByName bound vs raw C function", "BM_FindEntityByNameBound", "BM_FindEntityByNameRawCFunction", None),
    ("gatherer from Lua vs brute force", "BM_GathererInitFromLua10000", "BM_GathererBruteForce10000", None),
    ("GetParameterValue, generated vs hand binder", "BM_GetParameterValueGenerated",
     "BM_GetParameterValueHandWritten", None),
    ("GetDweller from Lua vs C++", "BM_GetDwellerFromLua", "BM_GetDwellerInCpp", None),
    ("input constants opened vs 160 lua_register", "BM_OpenInputConstants", "BM_Register160EmptyFunctions", None),
    ("analytics record signed vs OpenSSL MD5 alone", "BM_AnalyticsBuildAndSignRecord",
     "BM_AnalyticsOpenSslMd5OfTheSameLength", None),
    # Game.
    ("dweller target lists vs plain loop", "BM_DwellerTargetListsUpdate10Enemies",
     "BM_PlainSnprintfAndQueryLoop10Enemies", None),
    ("heater step vs powf loop", "BM_HeaterStep", "BM_HeaterPlainPowfLoop", None),
    ("param event into Lua vs raw pcall", "BM_ParamEventThroughComponentIntoLua", "BM_RawLuaPcallOfTheSameFunction",
     None),
    ("sensor sight lines vs plain loop", "BM_SensorStep", "BM_SensorSightLinesPlainLoop", None),
    ("shelter attack night vs plain loop", "BM_ShelterAttackResolveNight", "BM_ShelterAttackPlainLoop", None),
    ("item action refresh vs empty loop", "BM_ItemActionUpdateAvailabilityAndRefreshButton", "BM_ItemActionEmptyLoop",
     None),
    ("five configurations vs memcpy", "BM_LoadFiveConfigurations", "BM_MemcpyOfTheSameBytes", None),
    ("Lua main parameter read vs table field", "BM_LuaReadMainParamsCellSizeX", "BM_LuaReadPlainTableField", None),
    ("item entry by name vs unordered_map", "BM_ItemGetEntryByName", "BM_ReferenceUnorderedMap", None),
    ("item entries by tags vs plain loop", "BM_ItemGetEntryIndicesWithTags", "BM_ReferenceTagLoopOverPointerArrays",
     None),
    ("item table load vs TinyXML", "BM_ItemTableLoadCompact", "BM_ReferenceItemTableLoadTinyXml", None),
    ("update event vs virtual calls", "BM_OstrakUpdateEvent", "BM_VirtualCallLoop", None),
    ("blackboard get/set vs unordered_map", "BM_AIBlackboardGetSet", "BM_StdUnorderedMapGetSet", None),
    ("game entity update vs virtual calls", "BM_GameEntityUpdate", "BM_GameEntityPlainVirtualCalls", None),
    ("game delegate tick vs Lua delegate tick", "BM_OstrakGameDelegateOnTick", "BM_LuaGameDelegateOnTick", None),
    ("sample configurations vs fread", "BM_OstrakGameDelegateLoadConfigs", "BM_FreadOfTheSampleConfigs", None),
    ("radio event for day vs plain loop", "BM_OstrakGameSetupRadioEventForDay", "BM_PlainLoopOverRadioEvents", None),
    ("global state write vs memcpy", "BM_GlobalState_CompactWrite", "BM_GlobalState_Memcpy_Reference", None),
    ("saved-game capture vs memcpy", "BM_SavedGameData_Capture", "BM_SavedGameData_Memcpy_Reference", None),
    ("global state apply, 2000 entities, vs memcpy (goal <= 20x)", "BM_SavedGameData_Apply",
     "BM_SavedGameData_Memcpy_Reference", 1 / 20.0),
    ("profile save vs compress2", "BM_SavedGames_ProfileSave", "BM_SavedGames_Compress2_Reference", None),
    ("entity states vs memcpy", "BM_SaveAndRestoreEntityStates", "BM_SaveAndRestoreEntityStates_Memcpy_Reference",
     None),
    ("scavenge returns vs plain sort", "BM_SetReturnOfEveryRecord", "BM_PlainLoopSortingTimes", None),
    ("table round trip vs memcpy", "BM_TableCompactRoundTrip", "BM_MemcpyOfTheTableBytes", None),
    ("inventory transfer vs vector erase + append", "BM_InventoryTransferItemsFrom", "BM_VectorRangeEraseAndAppend",
     None),
    ("inventory move vs memmove", "BM_InventoryMoveUnequippedEntries", "BM_MemmoveUnits", None),
    ("sort by HP vs std::sort", "BM_SortEntriesByHPEqual", "BM_StdSortEqual", None),
    ("item entity tick vs empty loop", "BM_ItemEntityTick", "BM_ItemEntityEmptyLoop", None),
    ("modifiers tick vs plain loop", "BM_TickModifiers", "BM_TickModifiersPlainLoop", None),
    ("trade stock vs unordered_map merge", "BM_TradingRebuildTradeStock", "BM_UnorderedMapMergeOfTheSameUnits", None),
    ("side trading vs distribution draws", "BM_TradingThirtyDaysOfSideTrading", "BM_DiscreteDistributionDraws", None),
    ("emotional events vs unordered_set of GUIDs", "BM_ProcessEmotionalEventRemembered5000x10",
     "BM_UnorderedSetOfGuids5000x10", None),
    ("bio log texts vs unordered_set", "BM_PickUnusedBioLogText100Against5000",
     "BM_UnorderedSetOfInternedPointers100Against5000", None),
    ("emotion config load vs memcpy", "BM_LoadEmotionConfig1000Events24Effects", "BM_MemcpyOfTheEmotionConfigBytes",
     None),
    ("event data find vs unordered_map", "BM_FindEventDataLinear", "BM_UnorderedMapOfInternedPointers", None),
    ("trauma probability vs powf loop", "BM_TraumaGetProbability1e6", "BM_PlainPowfLoop1e6", None),
    ("trauma daily check vs plain loop", "BM_TraumaDailyCheck", "BM_TraumaPlainLoop", None),
    ("visibility build vs ray cast", "VisibilityBuild", "PlainRayCast", None),
    ("walking step vs Catmull-Rom lower bound", "BM_UnselectedCharacterSteps", "BM_CatmullRom99Points", None),
    ("scene preprocessor vs plain loop", "BM_ScenePreprocessorProcess", "BM_PlainLoopOverTheSameEntities", None),
    ("loot trim vs plain removal", "BM_TrimLootToPool", "BM_PlainUnitRemovalLoop", None),
    ("scene sound tick vs plain loop", "BM_SceneSound_TickSoundEntries", "BM_SceneSound_PlainLoop", None),
    ("nearest node vs brute force", "BM_ShelterFindNearestNode", "BM_BruteForceNearestNode", None),
    ("occluder merge vs sort and sweep", "BM_MergeStaticOccluders", "BM_SortAndSweepMerge", None),
    ("FindPath search vs Boost Dijkstra", "BM_ShelterFindPathSearch", "BM_BoostDijkstra", None),
    ("FindPath (snapping + search) vs Boost Dijkstra", "BM_ShelterFindPath", "BM_BoostDijkstra", None),
    ("FindPath: its snapping of both ends, share", "BM_ShelterFindPath", "BM_ShelterFindPathSnapEnds", None),
    ("10k path costs vs Boost Dijkstra", "BM_ShelterGetPathCost10k", "BM_BoostDijkstra10k", None),
    ("nearest edge vs brute force", "BM_ShelterFindNearestEdge", "BM_BruteForceNearestEdge", None),
    ("blackboard lookup vs unordered_map", "BM_BlackboardTypedLookup", "BM_UnorderedMapLookupBlackboardNames", None),
    ("dweller tree tick vs hand-written tick (goal <= 2x)", "BM_DwellerTreeTick", "BM_HandWrittenDwellerTick",
     1 / 2.0),
    ("item button pass vs plain loop", "BM_ItemButtonPass32768", "BM_PlainLoopOverTheButtonPassEntities", None),
    ("item placement vs plain span tests", "BM_ItemPlacementFindPlacement", "BM_PlainLoopSpanTests", None),
    ("inventory counters vs plain sum", "BM_InventoryCountersUpdate", "BM_PlainLoopSummingCounts", None),
    ("panel from recipe vs elements in code", "BM_CreatePanelRoot200", "BM_CreateTheSameElementsInCode", None),
    ("info box refresh vs snprintf", "BM_InfoBoxRefreshParameters20", "BM_Snprintf20Lines", None),
    ("character select rebuild vs sub-recipes", "BM_CharacterSelectRebuild8", "BM_BuildEightElementsFromSubRecipe",
     None),
    ("night setup open vs sub-recipes only", "BM_NightSetupOpen", "BM_NightSetupSubRecipesOnly", None),
    ("diary sort vs std::sort", "BM_DiarySortEntries", "BM_StdSortSameComparison", None),
    ("diary entries since vs plain scan", "BM_DiaryCollectEntriesSince", "BM_PlainScanSince", None),
    ("diary capture vs memcpy", "BM_DiaryCapture", "BM_MemcpySavedDiaryBytes", None),
    ("visits day begin vs plain scan", "BM_VisitsOnDayBegin", "BM_PlainScanForTheSameEvents", None),
    ("visits capture vs memcpy", "BM_VisitsCapture", "BM_VisitsMemcpySameBytes", None),
    ("visits first apply of a run vs memcpy", "BM_VisitsApplyIntoNewSystem", "BM_VisitsMemcpySameBytes", None),
    ("game thread touches vs Boost SPSC", "BM_GameThreadTouchMessages", "BM_BoostSpscTouchMessages", None),
    # Task registration and the rendering registry.
    ("task table: 173 managers built vs as many factory names", "BM_TaskTableBuild",
     "BM_TaskTableFactoryOnlyReference", None),
    ("release + restore of 10k contexts vs plain delete/create", "BM_EngineRenderingReleaseRestore",
     "BM_ContextsDeleteCreatePlainLoopReference", None),
    ("mesh line of sight vs plain Moller-Trumbore", "BM_MeshTestLineOfSight", "BM_PlainMollerTrumbore", None),
    ("CPU skinning vs plain loop", "BM_SkinVertices", "BM_PlainSkinningLoop", None),
    ("items presenter refresh vs slot sub-recipes", "BM_ItemsPresenterRefresh200", "BM_SlotButtonsFromSubRecipe200",
     None),
    ("trade evaluation round vs plain loop", "BM_TradeEvaluationRound16", "BM_TradeValuesPlainLoop16", None),
    ("crafting list of 60 recipes, 500 entities vs plain loop", "BM_CraftingList60Recipes500Entities",
     "BM_CraftingCountsPlainLoop", None),
    ("radio update, knob dragged vs bare atan2 arithmetic", "BM_RadioUpdateKnobDragged",
     "BM_RadioKnobArithmeticPlainLoop", None),
    # The spatial queries of the game's tasks.
    ("item search over 500 path-tested items vs plain path costs", "BM_FindItemPathTested500",
     "BM_PlainPathCostLoop500", None),
    ("smart-item choice among 200 vs plain weighted loop", "BM_SmartItemChoice200",
     "BM_PlainWeightedChoiceLoop200", None),
    ("child's protector over 8 dwellers vs plain event loop", "BM_ChildGetProtectorDecorator8",
     "BM_ChildPointsEventLoop8", None),
    ("grid line of sight over 10k entities vs plain walk", "BM_GridLineOfSight10kEntities",
     "BM_PlainAmanatidesWooWalk10kBoxes", None),
    ("loot generation of 1000 draws vs std::discrete_distribution", "BM_LootGeneratorGenerate",
     "BM_DiscreteDistributionLootDraws", None),
    # Speech bubbles and conversations.
    ("speech choice over 200 ids vs strncmp scan", "BM_SpeechChoiceOf200Ids", "BM_SpeechPlainStrncmpScan", None),
    ("conversation step of 10 vs plain timers", "BM_ConversationStepOf10", "BM_ConversationPlainTimerLoop", None),
    # Patrol paths.
    ("flag path position, table reused vs 255 Catmull-Rom points", "BM_FlagPositionOnPathTableReused",
     "BM_PlainCatmullRom255Points", None),
    ("flag path position, table built vs 255 Catmull-Rom points", "BM_FlagPositionOnPathTableBuilt",
     "BM_PlainCatmullRom255Points", None),
    ("patrol paths of 200 enemies vs plain name scan", "BM_EnemyPatrolPathResolution", "BM_PlainNameScan", None),
    # Entity replication.
    ("replication: 64 properties serialized and packed vs memcpy", "BM_ContainerSerializeAndPack64Properties",
     "BM_Memcpy256Bytes", None),
    ("replication: client applies 64 updates vs plain decode loop", "BM_ClientSyncApplyPositionUpdates/64",
     "BM_PlainLoopDecodingPositions/64", None),
    ("replication: client applies 4096 updates vs plain decode loop", "BM_ClientSyncApplyPositionUpdates/4096",
     "BM_PlainLoopDecodingPositions/4096", None),
    ("replication per entity, 256 vs 64 (goal: within 1.2x)", "BM_ClientSyncApplyPositionUpdates/256",
     "BM_ClientSyncApplyPositionUpdates/64", 1 / 1.2),
    ("replication per entity, 1024 vs 64 (goal: within 1.2x)", "BM_ClientSyncApplyPositionUpdates/1024",
     "BM_ClientSyncApplyPositionUpdates/64", 1 / 1.2),
    ("replication per entity, 4096 vs 64 (goal: within 1.2x)", "BM_ClientSyncApplyPositionUpdates/4096",
     "BM_ClientSyncApplyPositionUpdates/64", 1 / 1.2),
    ("1000 shoot-task shots vs plain draws and removals", "BM_ShootTaskThousandShots",
     "BM_PlainLoopThousandShots", None),
    # Condition decorators and the blackboard dump.
    ("40 condition decorators vs the same reads and sends", "BM_FortyConditionDecorators",
     "BM_HandWrittenFortyConditions", None),
    ("blackboard dump of 40 values vs snprintf", "BM_BlackboardDumpOfFortyValues", "BM_SnprintfFortyValues", None),
    ("bandit tree tick vs hand-written tick (goal <= 2x)", "BM_BanditTreeTick", "BM_HandWrittenBanditTick", 1 / 2.0),
    ("video: 100 frames decoded and uploaded vs the uploads alone", "BM_VideoFrameDecodeAndUpload640x480",
     "BM_PlainTexSubImage640x480Planes", None),
    ("events log of a 200-entry night vs formatting its texts", "BM_EventsLogOfTwoHundredEntries",
     "BM_PlainLoopFormattingTheNightsTexts", None),
]


def figures(path):
    """Results by full name ("BM_X/8192/real_time") and by name with its
    argument only ("BM_X/8192") and bare ("BM_X"); medians over singles."""
    with open(path) as f:
        data = json.load(f)
    singles, medians, spreads = {}, {}, {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        full = b.get("run_name", b["name"])
        parts = full.split("/")
        keys = [full, parts[0]]
        if len(parts) > 1 and parts[1][:1].isdigit():
            keys.append(parts[0] + "/" + parts[1])
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                for k in keys:
                    medians.setdefault(k, b)
            elif b.get("aggregate_name") == "cv":
                for k in keys:
                    spreads.setdefault(k, b)
        else:
            for k in keys:
                singles.setdefault(k, b)
    singles.update(medians)
    for k, b in singles.items():
        if k in spreads:
            b["_cv"] = spreads[k]
    return singles


def time_ns(b):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


# Pairs whose byte counts are of different forms of the same items (the
# binary and the XML form of the same objects): their bytes per second do
# not compare, their items per second do.
BY_ITEMS = {("BM_Load10kObjectsBinary", "BM_Load10kObjectsXML")}


def measure(a, b, keys=("bytes_per_second", "items_per_second")):
    """(kind, project figure, reference figure, ratio), ratio higher is better."""
    for key in keys:
        x, y = a.get(key), b.get(key)
        if x and y:
            return key, x, y, x / y
    x, y = time_ns(a), time_ns(b)
    return "time", x, y, (y / x if x else 0.0)


def spread(a, b, kind):
    """The combined coefficient of variation of the pair's two figures over
    their repetitions, or None without repetitions."""
    key = "real_time" if kind == "time" else kind
    x, y = a.get("_cv", {}).get(key), b.get("_cv", {}).get(key)
    if x is None or y is None:
        return None
    return (x * x + y * y) ** 0.5


def show(value, kind):
    if kind == "time":
        if value < 1e3:
            return "%.4g ns" % value
        if value < 1e6:
            return "%.4g us" % (value / 1e3)
        return "%.4g ms" % (value / 1e6)
    return "%.4g/s" % value


def main():
    found = figures(sys.argv[1])
    print()
    print("%-58s %12s %12s %8s %8s %5s" % ("pair (ratio: higher is better)", "figure", "reference", "ratio", "goal",
                                            ""))
    missed = near = 0
    for label, mine, reference, goal in PAIRS:
        a, b = found.get(mine), found.get(reference)
        if not a or not b:
            continue
        keys = ("items_per_second",) if (mine, reference) in BY_ITEMS else ("bytes_per_second", "items_per_second")
        kind, x, y, ratio = measure(a, b, keys)
        goal_text = "-" if goal is None else ">= %.3g" % goal
        verdict = "" if goal is None else ("pass" if ratio >= goal else "MISS")
        missed += verdict == "MISS"
        noise = spread(a, b, kind)
        if verdict and noise is not None and abs(ratio / goal - 1.0) < 2.0 * noise:
            verdict += "~"
            near += 1
        print("%-58s %12s %12s %8.3g %8s %5s" % (label[:58], show(x, kind), show(y, kind), ratio, goal_text, verdict))
    if missed:
        print("\n%d pair(s) missed their goal" % missed)
    if near:
        print("%d verdict(s) within two spreads of the goal (~): the noise of the run could turn them" % near)


if __name__ == "__main__":
    main()
