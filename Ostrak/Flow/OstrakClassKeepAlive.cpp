/*
 * Builds a table of class names and a single function that could turn each name into an object,
 * guarded by a test on the C library's rand(). The function walks the table up to its null end and
 * tries two ways of creation: the class factory first, then the create function held by the
 * property manager registered under the name. The two parts share nothing but the table, which is
 * constant data and needs no set-up before the call. The function keeps no record of having run
 * and returns no result, so a caller learns nothing about which names were known.
 */
#include "Ostrak/Flow/OstrakClassKeepAlive.h"

#include <cstdlib>

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

// Each string is a key that is looked up at run time, so it must match the name the class is
// registered under, odd spellings included; the compiler cannot notice a renamed class here. Keep
// the null entry last: the loop has no count, so names after it would be skipped, and without it
// the loop would read past the array. Keep the comma after every name too, because C++ joins
// neighbouring literals: "A" "B" without a comma is the one name "AB". The extern declaration in
// the header gives this constant array external linkage; by itself it would be private to this
// source.
const char* const gOstrakKeptClassNames[] = {
    // Entity templates.
    "OstrakRoomEntityTemplate", "OstrakGameEntityTemplate", "OstrakItemEntityTemplate", "OstrakCameraLimiterTemplate",
    "OstrakFlagTemplate", "OstrakEnemyEntityTemplate", "OstrakScavengableItemTemplate", "OstrakTriggerTemplate",
    "OstrakAmbientTriggerTemplate", "OstrakAmbientTagTriggerTemplate",
    // Component configurations.
    "OstrakComponentConfig", "OstrakEmotionalComponentConfig", "OstrakWalkerConfig", "OstrakWalkerMiscConfig",
    "OstrakDwellerControllerConfig", "OstrakPersonalityComponentConfig", "OstrakTradingComponentConfig",
    "OstrakLootComponentConfig", "OstrakRemoveAfterUseComponentConfig", "OstrakWorldMessageConfig",
    "OstrakChildSpawnerComponentConfig", "OstrakSensorConfig", "OstrakHPComponentConfig",
    "OstrakCombatComponentConfig", "OstrakLocationComponentConfig", "OstrakAmbientEffectComponentConfig",
    "OstrakAmbientSoundComponentConfig", "OstrakCraftingComponentConfig", "OstrakConstructionComponentConfig",
    "OstrakUpgradeComponentConfig", "OstrakChoppingComponentConfig", "OstrakSpeechComponentConfig",
    "OstrakShelterControllerComponentConfig", "OstrakParamComponentConfig", "OstrakSpawnEntityComponentConfig",
    "OstrakScavengeLocationListComponentConfig", "OstrakSpawnPointComponentConfig",
    "OstrakTradingClientComponentConfig", "OstrakChoppingSkillComponentConfig", "OstrakCraftsmanComponentConfig",
    "OstrakOverrideSoundParamsComponentConfig", "OstrakAutoEquipComponentConfig", "OstrakDynamicMeshComponentConfig",
    "OstrakSmartObjectsComponentConfig", "OstrakHeaterComponentConfig", "OstrakStimulantComponentConfig",
    "OstrakSniperLocationComponentConfig", "OstrakNPCRequestComponentConfig", "OstrakGuitarPlayerComponentConfig",
    "OstrakShelterDefenceComponentConfig", "OstrakAutoAnimationPlayComponentConfig",
    "OstrakMoraleBoostComponentConfig", "OstrakChildPlayComponentConfig", "OstrakChildProtectorComponentConfig",
    "OstrakChildComponentConfig", "OstrakAutoConstructionComponentConfig", "OstrakNPCSpeechComponentConfig",
    "OstrakNonAttackableComponentConfig",
    // Behaviour-tree tasks.
    "BTTaskOstrakEntityEnemyChoosePatrolNode", "BTTaskOstrakEntityGoTo", "BTTaskOstrakEntityPlayAnimation",
    "BTTaskOstrakEntityEnemyExecutePatrolNode", "BTTaskOstrakEntityShoot", "BTTaskOstrakWait",
    "BTTaskOstrakDwellerIsForcedTargetPresentDecorator", "BTTaskOstrakEntitySensorConditionDecorator",
    "BTTaskOstrakEntityStateIconDecorator", "BTTaskOstrakEntityCarryItemDecorator", "BTTaskOstrakFindItem",
    "BTTaskOstrakWaitForActionCompletion", "BTTaskOstrakEntityIsRunningItemActionDecorator",
    "BTTaskOstrakEntityTakeCoverAgainstAttacker", "BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel",
    "BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom", "BTTaskOstrakEntityRememberedEnemy",
    "BTTaskOstrakEntityRememberedEnemyDecorator", "BTTaskOstrakTargetingDecorator", "BTTaskOstrakRememberValue",
    "BTTaskOstrakCheckValueDecorator", "BTTaskOstrakEntityCheckTagDecorator",
    "BTTaskOstrakEntityCheckTriggerDecorator", "BTTaskOstrakEntityEnemyChangePatrolPath",
    "BTTaskOstrakEntityDisplayMessage", "BTTaskOstrakCooldownDecorator", "BTTaskOstrakEntityMakeSound",
    "BTTaskOstrakEntityGetRememberedEnemies", "BTTaskOstrakEntityReceivedDamageDecorator",
    "BTTaskOstrakEntityCheckDestinationItemStateDecorator", "BTTaskOstrakEntityShootingSeriesDecorator",
    "BTTaskOstrakEntityCarryItem", "BTTaskOstrakEntityShootDetectorDecorator", "BTTaskOstrakEntityFindFlankingPos",
    "BTTaskOstrakEntityFindRandomRoom", "BTTaskOstrakEntitySpeak", "BTTaskOstrakEntityCheckParameterLevelDecorator",
    "BTTaskOstrakEntityCheckParameterLevelChangeDecorator", "BTTaskOstrakEntityCheckInventoryDecorator",
    "BTTaskOstrakEntitySuffer", "BTTaskOstrakEntityCheckHitProbabilityDecorator",
    "BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator", "BTTaskOstrakEntityIsDuringMovementDecorator",
    "BTTaskOstrakEntityIsScavengeModeDecorator", "BTTaskOstrakEntityIsInCloseCombatRangeDecorator",
    "BTTaskOstrakEntityCloseCombat", "BTTaskOstrakEntityCloseCombatAwerenessDecorator",
    "BTTaskOstrakEntityIsInCloseCombatDecorator", "BTTaskOstrakEntityIsInCloseCombatCooldownDecorator",
    "BTTaskOstrakEntityTurnTowardsPoint", "BTTaskOstrakEntityHPCheckDecorator",
    "BTTaskOstrakEntityCloseCombatResultDecorator", "BTTaskOstrakEntityAddTagDecorator", "BTTaskOstrakDebugMessage",
    "BTTaskOstrakEntityIsRememberedEnemyInSightDecorator", "BTTaskOstrakEntityRunItemTree",
    "BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator", "BTTaskOstrakDwellerIsControlledWithGamepad",
    "BTTaskOstrakEntityStartConversation", "BTTaskOstrakEntityAcceptConversation",
    "BTTaskOstrakCheckLocationTagDecorator", "BTTaskOstrakEnsureMaxExecutionTimeDecorator",
    "BTTaskOstrakValueComparatorDecorator", "BTTaskOstrakExecuteOnlyOnceDecorator",
    "BTTaskOstrakCheckMutipleValuesDecorator", "BTTaskOstrakEntityCheckDistanceToTargetDecorator",
    "BTTaskOstrakEntityWaitWhileInCloseCombat", "BTTaskOstrakEntityItemReservation", "BTTaskOstrakResetStopper",
    "BTTaskOstrakCheckStopperDecorator", "BTTaskOstrakEntityWaitForCarriedItemCooldown",
    "BTTaskOstrakEntityAddTagInTargetDecorator", "BTTaskOstrakEntityAddTagInTarget",
    "BTTaskOstrakDwellerAnyShootTargetsDecorator", "BTTaskOstrakEntityIsInTriggerDecorator",
    "BTTaskOstrakEntityGetAIConstantsDecorator", "BTTaskOstrakEntityEnableNPCRequest",
    "BTTaskOstrakEntityIsDuringNPCRequestDecorator", "BTTaskOstrakEntityCheckLastNPCRequestResultDecorator",
    "BTTaskOstrakEntitySuicide", "BTTaskOstrakCheckGoToDestinationDecorator", "BTTaskOstrakEntityChangeIntValue",
    "BTTaskOstrakEntityCheckIntDecorator", "BTTaskOstrakEntityWaitForCombatCooldown",
    "BTTaskOstrakCheckGameDayDecorator", "BTTaskOstrakEntityChaseTarget", "BTTaskOstrakRememberRemoteValue",
    "BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator", "BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator",
    "BTTaskOstrakEntityPlaySoundFromTable", "BTTaskOstrakCheckPositionDecorator",
    "BTTaskOstrakEntitySetDestinationAction", "BTTaskOstrakEntitySaveDistanceToTarget",
    "BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator",
    "BTTaskOstrakEntitySetResolvePositionConflictsDecorator", "BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator",
    "BTTaskOstrakEntityFindAndRunSmartItem", "BTTaskOstrakEntityCheckIfIsInCombatModeDecorator",
    "BTTaskOstrakEntityTargetHasTheSameGroupDecorator", "BTTaskOstrakEntityIsDuringSpecialMovementDecorator",
    "BTTaskOstrakEntityIsSelectedDecorator", "BTTaskOstrakEntitySetPositionTowardsCamera",
    "BTTaskOstrakEntityIsTaggedEntityInSightDecorator", "BTTaskOstrakEntityCheckLastItemActionResult",
    "BTTaskOstrakIsDuringIntroDecorator", "BTTaskOstrakEntityIsTargetRememberedDecorator", "BTTaskOstrakStartSoundFX",
    "BTTaskOstrakStopSoundFX", "BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator",
    "BTTaskOstrakEntityBeginVisit", "BTTaskOstrakEntityCanListenToGuitarPlayDecorator",
    "BTTaskOstrakEntityAddAnimationTag", "BTTaskOstrakEntityCheckIfTargetIsOnSameFloorDecorator",
    "BTTaskOstrakEntityWaitForSpeak", "BTTaskOstrakEntityEnableCombatMode",
    "BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator", "BTTaskOstrakEntityBlockTarget",
    "BTTaskOstrakEntityMakeTargetConsumeItem", "BTTaskOstrakEntityJoinShelter",
    "BTTaskOstrakEntityRotateTowardsTargetDecorator", "BTTaskOstrakEntityWaitForAnimation",
    "BTTaskOstrakEntityCompareHPDecorator", "BTTaskOstrakEntityCheckNearEntitiesDecorator",
    "BTTaskOstrakEntityCheckNoiseDecorator", "BTTaskOstrakEntitySolveParameterDependencyShelter",
    "BTTaskOstrakEntityCheckMultipleInventoryDecorator", "BTTaskOstrakEntityWaitForConversationEnd",
    "BTTaskOstrakIsDuringConversationDecorator", "BTTaskOstrakEntityCheckPsycheDecorator",
    "BTTaskOstrakEntityFindDwellerByParameter", "BTTaskOstrakEntityChildAddInteractionPoints",
    "BTTaskOstrakEntityChildGetProtector", "BTTaskOstrakEntityChildGetProtectorDecorator",
    "BTTaskOstrakEntityStartSynchroAnimation", "BTTaskOstrakEntityAcceptSynchroAnimation",
    "BTTaskOstrakEntityWaitWhileGamepadMovemement", "BTTaskOstrakEntityCheckLastNightsEventDecorator",
    "BTTaskOstrakEntityCheckEventDecorator", "BTTaskOstrakEntityRunActionDecorator",
    "BTTaskOstrakEntityChangeParameter", "BTTaskOstrakEntityWaitWhileMovemement",
    "BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator", "BTTaskOstrakEntityWaitWhileBlockingSpeech",
    "BTTaskOstrakEntityWaitAfterSpeech", "BTTaskOstrakEntityCheckAnimationTagDecorator",
    "BTTaskOstrakEntityIsTargetMyProtectorDecorator", "BTTaskOstrakEntityIsProtectorDecorator",
    "BTTaskOstrakEntityRecoveryInfoDecorator", "BTTaskOstrakEntityIsProtectorOutsideDecorator",
    // Diary entries.
    "OstrakDiaryEntry", "OstrakDiaryEntryCharacterEnterTrigger", "OstrakDiaryEntryCharacterJoinShelter",
    "OstrakDiaryEntryCharacterKilled", "OstrakDiaryEntryCombat", "OstrakDiaryEntryDwellerDied",
    "OstrakDiaryEntryDwellerHistory", "OstrakDiaryEntryDwellerHungry", "OstrakDiaryEntryTraumaDwellerLeftShelter",
    "OstrakDiaryEntryDwellerSickness", "OstrakDiaryEntryDwellerWounded", "OstrakDiaryEntryDwellerForceCheerUp",
    "OstrakDiaryEntryItemsStolen", "OstrakDiaryEntryLateFromScavenge", "OstrakDiaryEntryLocationVisited",
    "OstrakDiaryEntryPlainText", "OstrakDiaryEntryPlainTextWithItems", "OstrakDiaryEntryRequestFulfilled",
    "OstrakDiaryEntryReturnedFromScavenge", "OstrakDiaryEntryShelterAttacked", "OstrakDiaryEntryShelterHeatLevel",
    "OstrakDiaryEntryTraumaEffect", "OstrakDiaryEntryVisitor", "OstrakDiaryEntryWarEnded",
    "OstrakDiaryLeveledParamEntry", "OstrakDiaryEntryDwellerMorale", "OstrakDiaryEntryEndOfMourning",
    "OstrakDiaryEntryChildNewHome", "OstrakDiaryEntryShelterAttackedWithChildAlone", "OstrakDiaryEntryChildLeftAlone",
    "OstrakDiaryEntryChildLonely", "OstrakDiaryEntryChildWorkHard",
    // Visit entries.
    "OstrakGiveItemsVisitEntry", "OstrakDemandItemsVisitEntry", "OstrakWoundsVisitEntry", "OstrakSniperVisitEntry",
    "OstrakJoiningDwellerVisitEntry",
    // Other records.
    "OstrakInventoryElement", "OstrakTraderConfig", "OstrakTradingConfig", "OstrakTraderItemOfferConfig",
    "OstrakTraderItemDemandConfig", "OstrakEmotionalEventData", "OstrakEmotionalEventShelterAttackData",
    "OstrakEmotionalInfluenceConfig", "OstrakStoryEventConfig", "OstrakStoryEventConfigEntry",
    "OstrakStoryEventGroupConfigEntry", "OstrakStoryEventShelterAttackedConfigEntry", "OstrakQuestModuleThief",
    nullptr,
};

// The normal path is one rand() call, one comparison and a return, so the cost at start-up does
// not grow with the length of the table. Below the test, the result of the factory serves just as
// a yes or no and the result of CreateFunction is dropped. No pointer is kept, so this function
// could not release the objects it made, and the loop has to stay behind a condition that does not
// come true. Constructors of the listed classes therefore do not run from here, and a class may
// not count on this call for any set-up.
void OstrakKeepGameClassesAlive()
{
    // The standard limits rand() to the range 0 to RAND_MAX, so a result such as 41 differs from
    // -1 and the function returns. The condition is written as a library call because a constant
    // one, such as if (true), would let the compiler discard the loop with its calls as dead code.
    // The call has one lasting effect: it takes one value from the C library's sequence, so later
    // rand() calls get the values that follow it, until srand() starts the sequence afresh.
    // Removing or repeating the call shifts those values.
    if (std::rand() != -1)
        return;
    // The variable name points at a table entry, and *name is the text itself, so the loop ends at
    // the null entry. For each entry the nested tests run in order: a non-null object from the
    // factory finishes that name; a null one leads to the property manager of the same name; and a
    // manager is used only when it has a CreateFunction, since calling a null function pointer
    // would be undefined. A name that passes none of these is skipped without a message, and the
    // loop goes on with the next one.
    for (const char* const* name = gOstrakKeptClassNames; *name; ++name)
        if (!ClassFactory::CreateObject(*name))
            if (const RTTIPropertyManager* manager = RTTI::FindManager(*name))
                if (manager->CreateFunction)
                    manager->CreateFunction();
}
