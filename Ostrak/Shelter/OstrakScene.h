// OstrakScene: the game scene object, present while a game scene runs
// (gOstrakScene, null otherwise). The game delegate creates it once the
// scene's entities are initialised and destroys it when the next switch
// begins. This form keeps the scene's game entities (it initialises each
// entity it is given and updates every live one once per logic step), the
// dwellers and the scene's global AI blackboard. InitLevel derives the
// level's geometry: occluder rectangles from the meshes, the shelter graph
// from the rooms, the floor levels and rooms of the cross-section (x along
// the shelter, z height) with their exits. Game thread only.
#pragma once

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Scene/Entity.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Shelter/OstrakSceneComfort.h"

class Entity;
class Ostrak;
class OstrakDiaryEntry;
struct OstrakLootGeneratorConfig;
class OstrakGameEntity;
class OstrakItemEntity;
class OstrakLocationComponentConfig;
class OstrakLocationStateInfo;
class OstrakRoomEntity;
class OstrakSoundEntry;

// A noise a character made, heard by those near it.
struct OstrakNoise
{
    SafePointer<Entity> Source;
    Vector Position{0.0f, 0.0f, 0.0f, 1.0f};
};

// A named text the scene keeps for the behaviour trees.
struct OstrakRememberedValue
{
    NameString Name;
    NameString Value;
};

// A rectangle of the x-z plane that hides what lies behind it.
struct OstrakOccluder
{
    float Left = 0.0f;
    float Bottom = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
    bool Enabled = true;
    bool Peep = false;
    float PeepTime = 0.0f;
};

// A walking node through which one leaves a room.
struct OstrakRoomExit
{
    Vector Position{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t Node = -1;
    // The room the node lies in; -1 when none.
    int32_t Room = -1;
};

// A room of the shelter's cross-section: between two walls of one level.
struct OstrakSceneRoom
{
    BoundingBox4 Box;
    int32_t Level = 0;
    bool Discovered = false;
    bool Lit = false;
    DynArray<OstrakRoomExit> Exits;
    DynArray<uint32_t> Nodes;
    SafePointer<Entity> Helper;
};

// The rooms of one floor level, by increasing x.
struct OstrakSceneLevel
{
    DynArray<int32_t> Rooms;
};

class OstrakScene
{
public:
    // Creates the empty shelter graph.
    OstrakScene();
    ~OstrakScene();
    OstrakScene(const OstrakScene&) = delete;
    OstrakScene& operator=(const OstrakScene&) = delete;

    // Creates the one game scene and sets gOstrakScene (asserted to be null;
    // an existing scene is kept and returned). The two names select a scene
    // setup; empty for the plain scene.
    static OstrakScene* Create(const NameString& setupName, const NameString& setupGroupName);
    // Destroys the game scene and clears gOstrakScene (nothing without one).
    static void Destroy();

    // Appends the entity to the entity list, then its Init and AfterInit.
    void AddEntity(OstrakGameEntity* entity);
    // One logic step: the game entities' updates (entities added meanwhile
    // from the next step on), queued kills, purging, the separation of
    // characters on one node, sounds, triggers, ambient effects, the hit
    // slow motion and, in the shelter, the heat.
    void Tick();
    // Destroys the entity and drops dead entries from the list.
    void RemoveEntity(OstrakGameEntity* entity);
    int GetEntityCount() const { return Entities.Size(); }
    // The game entity at the index; null once it is destroyed.
    OstrakGameEntity* GetEntity(int index) const;
    // The paused step: nothing to do.
    void OnPauseTick() {}
    // Debug drawing under the main parameters' switches: characters' paths,
    // sound ranges, rooms and dwellers' click boxes; every game entity gets
    // OSTRAK_EVENT_POSTFSERENDER.
    void DrawDebug();
    // The character's path as thin boxes between its points and a marker at
    // each point (in the in-game state, for a live character).
    void DrawCharacterPath(OstrakGameEntity* character);
    // The box a touch must hit to pick the dweller: "DwellerClickableBBoxSize"
    // from its collidable child's position.
    static void GetDwellerClickBox(OstrakGameEntity* character, BoundingBox4& box);
    // Picking. The dweller whose click box (0.5 deeper each side) the ray
    // from the camera's eye through the point hits nearest to its centre in
    // x and z; null when none.
    OstrakGameEntity* PickDwellerOnRay(const Vector& point) const;
    // Of the enemy-group game entities whose box comes within 1 (x-z), the
    // one standing highest in y (the first on ties); null when none.
    static OstrakGameEntity* PickTopGameEntityNear(const Vector& point);
    // Whether the ray through the screen point (from the camera's eye, 1000
    // long) hits the entity's local box.
    static bool IsRayHittingEntityBox(const Vector& screenPoint, Entity* entity);

    // The entity named "Home" when it is an item entity; null otherwise.
    OstrakGameEntity* GetHomeEntity() const;

    // Dwellers, in the order they joined; entries of destroyed dwellers are null.
    void AddDweller(OstrakGameEntity* dweller);
    int GetDwellerCount() const { return Dwellers.Size(); }
    OstrakGameEntity* GetDweller(int index) const;
    // The dweller whose personal record (OSTRAK_EVENT_GETPERSONALINFO_SIMPLE)
    // carries the name; null when none.
    OstrakGameEntity* FindDwellerByPersonalName(const NameString& name) const;

    // Item entities add themselves once per initialisation and leave at
    // their destruction; comfort sources likewise, by comfort class.
    void AddItemEntity(OstrakGameEntity* item);
    void RemoveItemEntity(OstrakGameEntity* item);
    int GetItemEntityCount() const { return ItemEntities.Size(); }
    OstrakGameEntity* GetItemEntity(int index) const;
    // Up to count units of the item go from every item entity's own stock.
    void LooseItemEverywhere(const NameString& name, int count);
    // ---- Comfort (OstrakSceneComfort.cpp). A placed item's comfort counts
    // once in its class; components add or withdraw comfort of a class (a
    // negative amount withdraws); the global inventory's comfort is
    // recounted after each of its changes. Each ends with
    // RecomputeShelterComfort.
    void AddComfortItem(OstrakGameEntity* item);
    void RemoveComfortItem(OstrakGameEntity* item);
    void AddComfort(const NameString& className, float amount);
    void RecountInventoryComfort();
    // The level's recount of the inventory comfort, which from then on
    // follows the global inventory (registered once per scene).
    void StartInventoryComfort();
    // Sums the classes; logs a change and unlocks the comfort achievement.
    void RecomputeShelterComfort();
    const DynArray<OstrakComfortClassState>& GetComfortClasses() const { return ComfortClasses; }
    // The shelter's comfort, the sum of its comfort classes' effective
    // comforts (0 until the comfort sources are counted).
    float GetShelterComfort() const { return ShelterComfort; }
    void SetShelterComfort(float comfort) { ShelterComfort = comfort; }
    // Set once the scene has started.
    bool IsReady() const { return Ready; }
    void SetReady(bool ready) { Ready = ready; }

    // The blackboard shared by every character of the scene.
    AIBlackboard& GetGlobalBlackboard() { return GlobalBlackboard; }

    // ---- Entity lists (weak; PurgeDeadEntries drops destroyed entries).
    void AddEnemy(OstrakGameEntity* enemy);
    int GetEnemyCount() const { return Enemies.Size(); }
    OstrakGameEntity* GetEnemy(int index) const;
    // Removes every entry of the dweller.
    void RemoveDweller(OstrakGameEntity* dweller);
    int GetPendingKillCount() const { return ScheduledKills.Size(); }
    void AddTrigger(Entity* trigger);
    void AddAmbientEffectEntity(OstrakGameEntity* entity);
    // Removes every entry of the entity.
    void RemoveAmbientEffectEntity(OstrakGameEntity* entity);
    int GetAmbientEffectEntityCount() const { return AmbientEffectEntities.Size(); }
    // Removes null entries from every list, keeping the order of the rest.
    void PurgeDeadEntries();
    // Destroys every dwellers whose dead flag is set, then purges.
    void RemoveDeadDwellers();
    // Setup layer groups the scene shows under SetupParentGroupName.
    void AddSetupLayerGroupName(const NameString& name) { SetupLayerGroupNames.Add(name); }
    const DynArray<NameString>& GetSetupLayerGroupNames() const { return SetupLayerGroupNames; }
    const NameString& GetSetupParentGroupName() const { return SetupParentGroupName; }

    // ---- Scene tick, climate and the day begin (OstrakSceneTick.cpp).
    // Game seconds of the current logic step; tests replace it.
    static float (*StepTime)();
    static float DefaultStepTime();
    // Slow motion after a dweller is hit ("EnableSlowdownOnDwellerHit").
    void StartHitSlowdown(OstrakGameEntity* attacker, OstrakGameEntity* victim);
    void TickHitSlowdown();
    bool IsSlowdownActive() const { return SlowdownActive; }
    // The shelter's heat follows its heaters; an hourly sample each hour.
    void TickHeat(float dt);
    // The day's outside temperature from the timeline, and the winter flags.
    void UpdateOutsideTemperature();
    void SkipTimeForAllEntities(const OstrakSkipTimeInfo& info);
    // One sample per hour of the span (Hours + 1), heat set at once.
    void SampleNightTemperatures(const OstrakSkipTimeInfo& info);
    // At most one dweller falls sick, adults may freeze to death; the
    // probability tables are emptied.
    void RollIllnessAndFreezing();
    // The scene's day-begin update, once per morning.
    void OnDayBegin();
    void DistributeStimulants();
    void RequestSleep();
    void TickDwellerParametersForNight();
    void ApplyDayBeginParameters();
    // The game state's winter effects, or the winter configuration's debug switch.
    bool IsWinterEffects() const;
    // Appends the freeze and illness probabilities of an hour at that heat
    // (each table at most 24 entries).
    static void TakeHourlySample(float heat);
    // Seconds of one game hour: "DayDurationInSeconds" over the day's hours.
    static float GetHourDurationInSeconds();
    float GetHeatHourTimer() const { return HeatHourTimer; }
    void SetHeatHourTimer(float seconds) { HeatHourTimer = seconds; }

    // ---- Queries and services (OstrakSceneQueries.cpp).
    int GetDwellerIndex(const OstrakGameEntity* entity) const;
    // The first game entity of the enemy group whose personal name is name.
    OstrakGameEntity* GetCharacterByName(const NameString& name) const;
    bool IsAnyDwellerAlive() const;
    bool IsAnyChildAlive() const;
    OstrakGameEntity* GetFirstLivingKid() const;
    int GetLivingAdultDwellerCount() const;
    // Items made from the named template; 0 when no template has that name.
    int CountEntitiesOfTemplate(const NameString& templateName) const;
    // Appends every item entity carrying the tag, in entity-manager order.
    static void GetItemEntitiesWithTag(const NameString& tag, DynArray<OstrakItemEntity*>& out);
    static void GetBeds(DynArray<OstrakItemEntity*>& out);
    static int GetBedCount();
    // An item whose template is "Climbable" stands within 1 (x-z).
    bool IsThereAClimableItemNextTo(float x, float z) const;
    static uint32_t GetCurrentDay();
    static int32_t GetWinterEffectsTemperature();
    // The game state's location record of the current scene; null when none.
    static OstrakLocationStateInfo* GetLocationState();
    // Rooms and levels: the first room whose box holds the point (bounds
    // included), -1 / null when none.
    int FindRoomIndexAt(const Vector& point) const;
    const OstrakSceneRoom* FindRoomAt(const Vector& point) const;
    uint32_t GetRoomCountOnLevel(uint32_t level) const;
    const OstrakSceneRoom* GetRoomOnLevel(uint32_t level, uint32_t index) const;
    // The floor level of a height, rounded to the nearest; 0 with one level.
    uint32_t GetLevelAt(const Vector& position) const;
    void UpdateRoomOccupation();
    // Activates the named scene-parameter box at once.
    void ApplyFSE(const NameString& entityName);
    void AddSceneSetupLayerGroup(const NameString& name) { AddSetupLayerGroupName(name); }
    void SetSceneSetupParentGroupName(const NameString& name) { SetupParentGroupName = name; }
    // OSTRAK_EVENT_GOTOCELL with a reset go-to order to the position that
    // resumes the character's simple animation.
    void SendCharacterToPosition(OstrakGameEntity* character, const Vector& position);
    // Moves a and b apart (or together) along x to `distance`.
    void TryToReposition(OstrakGameEntity* a, OstrakGameEntity* b, float distance, bool walk, bool keepA,
                         bool keepB, bool ignored, bool keepAction);
    void ShowDwellers(bool show);
    void RefreshItemContextMenus(bool flag);
    void HideItemContextMenus();
    void SetDynamicOccludersEnabled(int first, int end, bool value);
    bool SetDynamicOccludersPeep(int first, int end, bool value);
    // Noises.
    void AddNoise(Entity* source, const Vector& position);
    void RemoveNoise(Entity* source);
    Entity* FindNoiseNear(const Vector& position, float radius) const;
    int GetNoiseCount() const { return Noises.Size(); }
    // Remembered values (saved with the game).
    void RememberValue(const NameString& name, const NameString& value);
    void ForgetValue(const NameString& name);
    const NameString* FindRememberedValue(const NameString& name) const;
    DynArray<OstrakRememberedValue>& GetRememberedValues() { return RememberedValues; }
    void SetLocationConfig(OstrakLocationComponentConfig* config) { LocationConfig = config; }
    void ClearLocationConfig(OstrakLocationComponentConfig* config);
    OstrakLocationComponentConfig* GetLocationConfig() const { return LocationConfig; }
    // OSTRAK_EVENT_ONSTORYEVENT with the entry to every dweller (its children
    // included); the diary calls it for each entry it keeps.
    void NotifyStoryEvent(OstrakDiaryEntry* entry);
    void OnAfterDayBegin();
    void SendEndDayOrNightToAll(bool stopAI);
    // The end of the game: every game entity is told, then the diary stamp.
    void NotifyWarEnded();
    // Spaces the dwellers' biography updates evenly.
    void SpreadHistoryUpdates();
    void ApplyParameterChangeScheme(const NameString& schemeName, const NameString& dwellerTag);
    // Logs the scene's name and the variation, then loads that variation's
    // lightmaps of the scene.
    static void LoadSceneVarationLightmaps(uint8_t variation);
    // Diary shortcuts for the selected dweller (nothing without one).
    void LogDwellerSick(uint32_t level);
    void LogDwellerWounded(uint32_t level);
    void LogDwellerLateFromScavenge();
    void LogShelterAttacked() {}
    void LogCharacterJoinShelter();
    void LogCharacterKilled(const NameString& name);
    void LogDwellerDied(const NameString& name);

    // ---- Level initialisation (once per level, after its entities exist).
    void InitLevel();
    // Occluders of a mesh with box collision: the pairs of hierarchy nodes
    // "Occlusion01"/"Occlusion02", "Occlusion03"/"Occlusion04"... (to the
    // first incomplete pair), else the mesh's box.
    void ExtractHierarchyOccluders(Entity* mesh);
    void AddFallOccluder(Entity* mesh);
    // Joins touching rectangles of equal height or width (within 0.1) until
    // nothing joins; logs the counts before and after.
    void MergeStaticOccluders();
    void MergeFallOccluders();
    // Floors (wider than high) give the levels, 4 units apart; walls split
    // each level's walking-node range into rooms; then the rooms' nodes,
    // helpers and exits.
    void BuildLevelsAndRooms();
    void MarkLitRooms();
    // Every item tagged "Door" within sqrt(0.1) of a walking node becomes
    // that node's door.
    void RegisterDoors();
    // Every dweller not tagged "NOREPOSITION" to its nearest enabled node.
    void RepositionDwellers();
    // The entity "CameraCenter", else the centre of the shelter's bounds.
    Vector GetCameraCenter() const;
    // The index of the first room whose box holds the point (x, 0, z); -1.
    int FindRoomIndexAt(float x, float z) const;
    // The merging of both lists; the message (initial and final count)
    // goes to the log unless null.
    static void MergeOccluders(DynArray<OstrakOccluder>& occluders, const char* message);

    Ostrak* GetShelter() const { return Shelter; }
    DynArray<OstrakOccluder>& GetStaticOccluders() { return StaticOccluders; }
    DynArray<OstrakOccluder>& GetDynamicOccluders() { return DynamicOccluders; }
    DynArray<OstrakOccluder>& GetFallOccluders() { return FallOccluders; }
    const DynArray<OstrakSceneRoom>& GetRooms() const { return Rooms; }
    DynArray<OstrakSceneRoom>& GetRooms() { return Rooms; }
    const OstrakSceneLevel* GetLevel(int index) const
    {
        return index >= 0 && index < Levels.Size() ? &Levels[index] : nullptr;
    }
    uint32_t GetLevelCount() const { return LevelCount; }
    float GetMinLevel() const { return MinLevel; }
    float GetMaxLevel() const { return MaxLevel; }
    int GetRoomEntityCount() const { return RoomEntities.Size(); }
    OstrakRoomEntity* GetRoomEntity(int index) const;
    const BoundingBox4& GetSceneBox() const { return SceneBox; }
    const Vector& GetSceneCenter() const { return SceneCenter; }
    bool IsLevelInitialised() const { return LevelInitialised; }
    Entity* GetSceneParamBox() const { return SceneParamBox.Get(); }

    // ---- Sound entries (OstrakSceneSound.cpp).
    // A new noise of the sound parameters' record of that name, owned by the
    // scene, at the position (with an owner whose position has w 0: at the
    // owner's sound position), playing soundName or the record's sound;
    // null when no record has the name.
    OstrakSoundEntry* StartSound(const Vector& position, OstrakGameEntity* owner, const NameString& paramsName,
                                 const NameString& soundName);
    // Stops the entry's sound and takes it off the owner's and the scene's
    // lists; the scene's own entries are deleted, a script's stay Lua's.
    // Nothing for null.
    void FinishSound(OstrakSoundEntry* entry);
    // The scene tick's step of the sound entries: each ticks once; an
    // expired one leaves its owner's list and is deleted (its sound plays
    // on), the last entry taking its slot.
    void TickSoundEntries(float dt);
    int GetSoundEntryCount() const { return SoundEntries.Size(); }
    OstrakSoundEntry* GetSoundEntry(int index) const { return SoundEntries[index]; }

private:
    // Deletes every sound entry left (the destructor).
    void DeleteSoundEntries();

public:
    // ---- Location services (OstrakSceneLocation.cpp).
    // Spawn points: entities whose spawn-point component registered them.
    void AddSpawnPoint(OstrakGameEntity* spawnPoint);
    // Drops the entry of the entity (and entries of destroyed ones).
    void RemoveSpawnPoint(OstrakGameEntity* spawnPoint);
    int GetSpawnPointCount() const { return SpawnPoints.Size(); }
    // Null for a destroyed spawn point.
    OstrakGameEntity* GetSpawnPoint(int index) const;
    // Destroys every spawn point and empties the list.
    void DestroySpawnPoints();
    // The loot generator definition a loot generator component named.
    void SetLootGenerator(const OstrakLootGeneratorConfig* generator) { LootGenerator = generator; }
    // Clears it when it is that definition.
    void ResetLootGenerator(const OstrakLootGeneratorConfig* generator);
    const OstrakLootGeneratorConfig* GetLootGenerator() const { return LootGenerator; }
    // Destroys the entity in the next step, after the entities' updates; once
    // however often asked.
    void ScheduleKill(OstrakGameEntity* entity);
    bool IsKillScheduled(const OstrakGameEntity* entity) const;
    // A game entity died of the cause (what the scene keeps of deaths
    // joins with the systems that read it).
    void OnEntityDeath(OstrakGameEntity* entity, const NameString& cause)
    {
        (void)entity;
        (void)cause;
    }

private:
    void RunScheduledKills();

    // Level-start steps of systems that join the game later: the dwellers'
    // and Home's global item modifiers (not on scavenges), the comfort of
    // the global inventory, the level's speakable comments and the trigger
    // timeline. Each does nothing until its system exists.
    void ApplyGlobalItemModifiers();
    OstrakComfortClassState* FindComfortClassState(const NameString& className);
    OstrakComfortClassState& GetOrAddComfortClassState(const NameString& className);
    void ResetSpeakableCommentsAndTimeline();

    // Steps of the tick.
    void TickGameEntities();
    void ResolveCharacterOverlaps();
    void TickTriggers();
    void TickAmbientEffects(float dt);
    void ApplySeasonSetup();
    OstrakGameEntity* GetSelectedDweller() const;

    DynArray<SafePointer<OstrakGameEntity>> Entities;
    DynArray<SafePointer<OstrakGameEntity>> Dwellers;
    DynArray<SafePointer<OstrakGameEntity>> Enemies;
    DynArray<SafePointer<Entity>> Triggers;
    DynArray<SafePointer<OstrakGameEntity>> AmbientEffectEntities;
    DynArray<SafePointer<OstrakGameEntity>> SlowdownAttackers;
    DynArray<SafePointer<OstrakGameEntity>> SlowdownVictims;
    float AmbientEffectTimer = 0.0f;
    float SlowdownElapsed = 0.0f;
    bool SlowdownActive = false;
    float HeatHourTimer = 99999.0f;
    NameString SetupParentGroupName;
    DynArray<NameString> SetupLayerGroupNames;
    DynArray<OstrakNoise> Noises;
    DynArray<OstrakRememberedValue> RememberedValues;
    OstrakLocationComponentConfig* LocationConfig = nullptr;  // not owned
    DynArray<SafePointer<OstrakGameEntity>> ItemEntities;
    DynArray<OstrakComfortClassState> ComfortClasses;
    OstrakComfortInventoryListener* ComfortListener = nullptr;  // owned
    float ShelterComfort = 0.0f;
    bool Ready = false;
    NameString SetupName;
    NameString SetupGroupName;
    AIBlackboard GlobalBlackboard;

    Ostrak* Shelter = nullptr;  // owned
    DynArray<OstrakOccluder> StaticOccluders;
    DynArray<OstrakOccluder> DynamicOccluders;
    DynArray<OstrakOccluder> FallOccluders;
    DynArray<OstrakSceneRoom> Rooms;
    DynArray<OstrakSceneLevel> Levels;
    uint32_t LevelCount = 0;
    float MinLevel = 0.0f;
    float MaxLevel = 0.0f;
    DynArray<SafePointer<OstrakRoomEntity>> RoomEntities;
    bool LevelInitialised = false;
    BoundingBox4 SceneBox{Vector(-1.0f, -1.0f, -1.0f, 1.0f), Vector(1.0f, 1.0f, 1.0f, 1.0f)};
    Vector SceneCenter{0.0f, 0.0f, 0.0f, 0.0f};
    SafePointer<Entity> SceneParamBox;
    DynArray<OstrakSoundEntry*> SoundEntries;  // owned
    DynArray<SafePointer<OstrakGameEntity>> SpawnPoints;
    DynArray<SafePointer<OstrakGameEntity>> ScheduledKills;
    const OstrakLootGeneratorConfig* LootGenerator = nullptr;  // not owned
};

// The running game scene, or null outside a game scene.
extern OstrakScene* gOstrakScene;
