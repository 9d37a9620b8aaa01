// The one registration unit of the game's task classes: the ordered table
// that builds every task class's manager before main, in the fixed order of
// the task list (the factory ids, and with them the tree data's expectations,
// follow it), the pool of building searches, and what every task shares.
// Tasks of later families take their places in the same table.
#include "Ostrak/Tasks/OstrakBTTasks.h"

#include <cstdlib>
#include <cstring>

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

// ---------------------------------------------------------------------------
// What the tasks share.

OstrakGameEntity* OstrakBTTask::GetCharacter(BehaviourTreeContext* context)
{
    // A null context is answered here, so GetBlackboard and the tasks can hand their context on
    // unchecked and test only the result.
    if (!context)
        return nullptr;
    // The tree entity can be missing, so its null travels through the next line and ends in the
    // one check on the parent.
    BehaviourTreeEntity* tree = context->Owner.Get();
    Entity* parent = tree ? tree->GetParent() : nullptr;
    // The group test is what makes the cast below valid. A static_cast checks nothing at run time,
    // so an entity may be in OSTRAK_GROUP_GAMEENTITY only if it really is an OstrakGameEntity.
    if (!parent || !parent->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return nullptr;
    return static_cast<OstrakGameEntity*>(parent);
}

// Null exactly when GetCharacter gives null. Otherwise the pointer leads to the object the
// character hands out by reference, so the caller must not delete it.
AIBlackboard* OstrakBTTask::GetBlackboard(BehaviourTreeContext* context)
{
    OstrakGameEntity* character = GetCharacter(context);
    return character ? &character->GetBlackboard() : nullptr;
}

// The entity is dereferenced without a test, so callers check for null first, for instance on the
// result of GetCharacter or TargetIn.
Vector OstrakBTTask::GetPosition(const Entity* entity) { return entity->GetGlobalPosition(); }

// The character must not be null. The collidable child is looked up afresh on each call, so the
// answer follows a child that is added or removed between two calls.
Vector OstrakBTTask::GetMovingPosition(OstrakGameEntity* character)
{
    if (const MeshEntity* body = character->GetCollidableChild())
        return body->GetGlobalPosition();
    return character->GetGlobalPosition();
}

// The result is a square, so compare it with a squared range. From (1, 5, 2) to (4, 9, 6) dx is -3
// and dz is -4, which gives 9 + 16 = 25, a distance of 5; the height difference of 4 does not
// count.
float OstrakBTTask::DistanceSquaredXZ(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The name is a function-local static, built on the first call rather than at start-up. The key
// therefore also works when code asks for it during static initialisation, whatever order the
// sources are initialised in. The Key functions below work the same way.
const NameString& OstrakBTTask::KeyAttackTarget()
{
    // This text is the lookup key itself. A reader and a writer meet on the same blackboard record
    // only while both use the same spelling.
    static const NameString name("AttackTarget");
    return name;
}

const NameString& OstrakBTTask::KeyConditionAttackTarget()
{
    static const NameString name("ConditionAttackTarget");
    return name;
}

const NameString& OstrakBTTask::KeyConditionGoToDestination()
{
    static const NameString name("ConditionGoToDestination");
    return name;
}

const NameString& OstrakBTTask::KeyForcedDestination()
{
    static const NameString name("ForcedDestination");
    return name;
}

const NameString& OstrakBTTask::KeyGoToDestination()
{
    static const NameString name("GoToDestination");
    return name;
}

const NameString& OstrakBTTask::KeyHearingTargets()
{
    static const NameString name("HearingTargets");
    return name;
}

const NameString& OstrakBTTask::KeyRememberedEnemies()
{
    static const NameString name("RememberedEnemies");
    return name;
}

const NameString& OstrakBTTask::KeySightTargets()
{
    static const NameString name("SightTargets");
    return name;
}

// The text is turned into a NameString on every call, which the Key functions avoid. They suit
// names that are looked up on each update.
Entity* OstrakBTTask::TargetIn(AIBlackboard& board, const char* name)
{
    AITarget* target = board.GetTarget(NameString(name));
    return target ? target->Target.Get() : nullptr;
}

void OstrakBTTask::PointAt(AIDestination* destination, const Vector& position, bool clearAnimation)
{
    if (!destination)
        return;
    destination->Transform.LoadTranslation(position);
    // The record is changed in place, so what an earlier order left in it has to be cleared.
    // Otherwise the new move would still carry the old action and entity.
    destination->Action = nullptr;
    destination->TargetEntity = nullptr;
    // Without the flag, an override set by an earlier order stays in the record and goes along
    // with the new position.
    if (clearAnimation)
        destination->AnimationOverride = nullptr;
}

void OstrakBTTask::AttackTargetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue)
{
    // The caller's array needs room for two names: the label goes in place 0 and the value in
    // place 1.
    if (!labelAndValue)
        return;
    // Each missing link, be it context, character, target record or entity, becomes a null that
    // the next line passes on. Both places are therefore filled in every case, and the value falls
    // back to "NULL".
    AIBlackboard* board = context ? GetBlackboard(context) : nullptr;
    const AITarget* target = board ? board->GetTarget(KeyAttackTarget()) : nullptr;
    const Entity* entity = target ? target->Target.Get() : nullptr;
    labelAndValue[0] = NameString("*Target*");
    labelAndValue[1] = entity ? entity->GetName() : NameString("NULL");
}

// Without a bound value the node's own setting is returned. Otherwise the text is looked up in
// names, and the index of the match is the result. The list must end with a null pointer, because
// that is the only thing that stops the search.
uint32_t OstrakBTTask::ReadBoundEnum(const BehaviourNode* node, BehaviourTreeContext* context,
                                     const char* propertyName, const char* const* names, uint32_t own)
{
    // FindBoundValue fills in entry when it finds a binding. The -1 is only a placeholder, so
    // entry must not be used as an index before values has been tested for null. The two readers
    // below follow the same rule.
    int entry = -1;
    const BehaviourTreeSpeakerValues* values = node->FindBoundValue(context, propertyName, entry);
    if (!values)
        return own;
    const char* text = (*values)[entry].Value.GetTextSafe();
    // Names are tried before numbers, and the match is exact, including upper and lower case. With
    // RelationNames, "Equal" stops at i = 2 and returns 2, while "equal" matches nothing and goes
    // on to the numeric reading.
    for (uint32_t i = 0; names[i]; ++i)
        if (std::strcmp(names[i], text) == 0)
            return i;
    return static_cast<uint32_t>(values->GetIntAt(entry));
}

// The result is a copy, whether it comes from the speaker or from own, so the caller can keep it
// after the bound values change.
NameString OstrakBTTask::ReadBoundName(const BehaviourNode* node, BehaviourTreeContext* context,
                                       const char* propertyName, const NameString& own)
{
    int entry = -1;
    const BehaviourTreeSpeakerValues* values = node->FindBoundValue(context, propertyName, entry);
    return values ? (*values)[entry].Value : own;
}

DynArray<NameString> OstrakBTTask::ReadBoundNameList(const BehaviourNode* node, BehaviourTreeContext* context,
                                                     const char* propertyName, const DynArray<NameString>& own)
{
    int entry = -1;
    const BehaviourTreeSpeakerValues* values = node->FindBoundValue(context, propertyName, entry);
    if (!values)
        return own;
    // The list is asked for by the entry's Name, whereas the two readers above use the entry's
    // Value or its index.
    return values->GetNameStringList((*values)[entry].Name.GetTextSafe());
}


// A name's place is its numeric value, from 0 for "Less" to 4 for "Greater Equal", so a name
// inserted in the middle would change the meaning of the numbers after it. The closing null ends
// the search in ReadBoundEnum.
const char* const OstrakBTTaskRegistration::RelationNames[] = {"Less", "Less Equal", "Equal", "Greater",
                                                               "Greater Equal", nullptr};

// ---------------------------------------------------------------------------
// Building a task class's manager.

RTTIPropertyManager* OstrakBTTaskRegistration::BuildManager(
    RTTIPropertyManager*& holder, const char* className, const char* baseName, const char* description,
    uint32_t classVersion, ClassFactory::CreatorFunction creator, void (*registerProperties)(RTTIPropertyManager*),
    RTTIPropertyManager::CreateFunctionType create, RTTIPropertyManager::DestroyFunctionType destroy)
{
    // The class's own at-exit handler frees the manager, not the registry.
    RTTIPropertyManager* manager = new RTTIPropertyManager();
    // The holder is set before the manager is filled in, so code that runs during the steps below
    // and reads the holder already finds the new manager. An earlier pointer is overwritten
    // without being freed, so the holder must not own a manager on entry.
    holder = manager;
    // Init has to come before the factory registration, which reads the manager's ClassName.
    manager->Init(className, baseName, description);
    // A null creator means that the class cannot be made through the factory; it still gets its
    // manager and properties. Since registration happens here, inside each build, the order of the
    // builds is the order of the factory entries.
    if (creator)
        manager->ClassFactoryId = ClassFactory::RegisterClass(manager->ClassName, baseName, creator);
    // Zero stands for no version given, and the manager then keeps the one it was constructed
    // with.
    if (classVersion)
        manager->SetClassVersion(classVersion);
    registerProperties(manager);
    manager->CreateFunction = create;
    manager->DestroyFunction = destroy;
    return manager;
}

// ---------------------------------------------------------------------------
// Registration at start-up.

namespace
{
// One row for each class. A row holds nothing but constant addresses, so the table is ready before
// any constructor of a static object runs, and the registration object below can walk it at
// start-up.
struct TaskRegistration
{
    // Used only to answer GetRegisteredClassName; the builders are called with a null name
    // instead.
    const char* Name;
    RTTIPropertyManager* (*Build)(const char* name);
    // Has the signature that std::atexit expects, so the pointer is registered directly.
    void (*DestroyAtExit)();
};

// Text and function addresses come from the same identifier and cannot drift apart.
// TASK(BTTaskOstrakWait) becomes "BTTaskOstrakWait" with that class's BuildPropertyManager and
// DestroyPropertyManager, so a listed class must offer both as static functions.
#define TASK(Cls) {#Cls, &Cls::BuildPropertyManager, &Cls::DestroyPropertyManager}

// The task list, in its fixed order: the factory ids follow it, and the
// embedded record of the dweller search keeps its place (a manager, no
// factory entry). Bases outside the list (the behaviour node, the change-
// property decorator) are built by the first class that needs them.
const TaskRegistration TaskList[] = {
    TASK(BTTaskOstrakEntityEnemyChoosePatrolNode),
    TASK(BTTaskOstrakEntityEnemyChangePatrolPath),
    TASK(BTTaskOstrakEntityGoTo),
    TASK(BTTaskOstrakEntityChaseTarget),
    TASK(BTTaskOstrakEntityEnemyExecutePatrolNode),
    TASK(BTTaskOstrakEntityPlayAnimation),
    TASK(BTTaskOstrakEntityShoot),
    TASK(BTTaskOstrakWait),
    TASK(BTTaskOstrakOpenMessageBox),
    TASK(BTTaskOstrakChangeScene),
    TASK(BTTaskOstrakTeleport),
    TASK(BTTaskOstrakSetCameraPosition),
    TASK(BTTaskOstrakSetCameraZoom),
    TASK(BTTaskOstrakEnableFieldOfVision),
    TASK(BTTaskOstrakSetMovementSpeedMultipliers),
    TASK(BTTaskOstrakBlockCamera),
    TASK(BTTaskOstrakFadeInOut),
    TASK(BTTaskOstrakDwellerIsForcedTargetPresentDecorator),
    TASK(BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator),
    TASK(BTTaskOstrakDwellerIsControlledWithGamepad),
    TASK(BTTaskOstrakEntitySensorConditionDecorator),
    TASK(BTTaskOstrakEntityStateIconDecorator),
    TASK(BTTaskOstrakEntityCarryItemDecorator),
    TASK(BTTaskOstrakEntityCarryItem),
    TASK(BTTaskOstrakEntityWaitForCarriedItemCooldown),
    TASK(BTTaskOstrakEntityWaitForCombatCooldown),
    TASK(BTTaskOstrakFindItem),
    TASK(BTTaskOstrakEntityCheckDestinationItemStateDecorator),
    TASK(BTTaskOstrakWaitForActionCompletion),
    TASK(BTTaskOstrakEntityIsRunningItemActionDecorator),
    TASK(BTTaskOstrakEntityTakeCoverAgainstAttacker),
    TASK(BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom),
    TASK(BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel),
    TASK(BTTaskOstrakEntityLookForEnemyDecorator),
    TASK(BTTaskOstrakEntityRememberedEnemy),
    TASK(BTTaskOstrakEntityRememberedEnemyDecorator),
    TASK(BTTaskOstrakEntityIsRememberedEnemyInSightDecorator),
    TASK(BTTaskOstrakEntityIsTaggedEntityInSightDecorator),
    TASK(BTTaskOstrakTargetingDecorator),
    TASK(BTTaskOstrakRememberValue),
    TASK(BTTaskOstrakRememberRemoteValue),
    TASK(BTTaskOstrakCheckValueDecorator),
    TASK(BTTaskOstrakCheckMutipleValuesDecorator),
    TASK(BTTaskOstrakEntityCheckTagDecorator),
    TASK(BTTaskOstrakEntityCheckAnimationTagDecorator),
    TASK(BTTaskOstrakEntityCheckTriggerDecorator),
    TASK(BTTaskOstrakEntityDisplayMessage),
    TASK(BTTaskOstrakCooldownDecorator),
    TASK(BTTaskOstrakEntityMakeSound),
    TASK(BTTaskOstrakEntityPlaySoundFromTable),
    TASK(BTTaskOstrakEntityGetRememberedEnemies),
    TASK(BTTaskOstrakEntityReceivedDamageDecorator),
    TASK(BTTaskOstrakEntityShootingSeriesDecorator),
    TASK(BTTaskOstrakEntityShootDetectorDecorator),
    TASK(BTTaskOstrakEntityFindFlankingPos),
    TASK(BTTaskOstrakEntityFindRandomRoom),
    TASK(BTTaskOstrakEntitySpeak),
    TASK(BTTaskOstrakHideCompoundElement),
    TASK(BTTaskOstrakEntityCheckParameterLevelDecorator),
    TASK(BTTaskOstrakEntityCheckParameterLevelChangeDecorator),
    TASK(BTTaskOstrakEntityCheckInventoryDecorator),
    TASK(BTTaskOstrakEntityCheckMultipleInventoryDecorator),
    TASK(BTTaskOstrakEntitySuffer),
    TASK(BTTaskOstrakEntityWaitForSuffer),
    TASK(BTTaskOstrakEntityCheckHitProbabilityDecorator),
    TASK(BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator),
    TASK(BTTaskOstrakEntityIsDuringMovementDecorator),
    TASK(BTTaskOstrakIsWinterDecorator),
    TASK(BTTaskOstrakEntityIsDuringSpecialMovementDecorator),
    TASK(BTTaskOstrakEntityIsScavengeModeDecorator),
    TASK(BTTaskOstrakEntityIsInCloseCombatRangeDecorator),
    TASK(BTTaskOstrakEntityCloseCombat),
    TASK(BTTaskOstrakEntityWaitWhileInCloseCombat),
    TASK(BTTaskOstrakEntityCloseCombatAwerenessDecorator),
    TASK(BTTaskOstrakEntityIsInCloseCombatDecorator),
    TASK(BTTaskOstrakEntityIsInCloseCombatCooldownDecorator),
    TASK(BTTaskOstrakEntitySetPositionTowardsCamera),
    TASK(BTTaskOstrakEntityTurnTowardsPoint),
    TASK(BTTaskOstrakEntityHPCheckDecorator),
    TASK(BTTaskOstrakEntityCompareHPDecorator),
    TASK(BTTaskOstrakEntityCloseCombatResultDecorator),
    TASK(BTTaskOstrakEntityAddTagDecorator),
    TASK(BTTaskOstrakEntityAddTagInTargetDecorator),
    TASK(BTTaskOstrakEntityAddTagInTarget),
    TASK(BTTaskOstrakDebugMessage),
    TASK(BTTaskOstrakSendEvent),
    TASK(BTTaskOstrakLogQuestEvent),
    TASK(BTTaskOstrakSkipTime),
    TASK(BTTaskOstrakHideUI),
    TASK(BTTaskOstrakActivateFSE),
    TASK(BTTaskEndGame),
    TASK(BTTaskOstrakEpicBlackboardDump),
    TASK(BTTaskOstrakEntityRunItemTree),
    TASK(BTTaskOstrakEntityStartConversation),
    TASK(BTTaskOstrakEntityAcceptConversation),
    TASK(BTTaskOstrakIsDuringConversationDecorator),
    TASK(BTTaskOstrakEntityWaitForConversationEnd),
    TASK(BTTaskOstrakCheckLocationTagDecorator),
    TASK(BTTaskOstrakEnsureMaxExecutionTimeDecorator),
    TASK(BTTaskOstrakValueComparatorDecorator),
    TASK(BTTaskOstrakExecuteOnlyOnceDecorator),
    TASK(BTTaskOstrakEntityCheckDistanceToTargetDecorator),
    TASK(BTTaskOstrakEntityItemReservation),
    TASK(BTTaskOstrakResetStopper),
    TASK(BTTaskOstrakCheckStopperDecorator),
    TASK(BTTaskOstrakDwellerAnyShootTargetsDecorator),
    TASK(BTTaskOstrakEntityIsInTriggerDecorator),
    TASK(BTTaskOstrakEntityGetAIConstantsDecorator),
    TASK(BTTaskOstrakEntityIsDuringNPCRequestDecorator),
    TASK(BTTaskOstrakEntityEnableNPCRequest),
    TASK(BTTaskOstrakEntityCheckLastNPCRequestResultDecorator),
    TASK(BTTaskOstrakEntitySuicide),
    TASK(BTTaskOstrakCheckGoToDestinationDecorator),
    TASK(BTTaskOstrakEntityChangeIntValue),
    TASK(BTTaskOstrakEntityCheckIntDecorator),
    TASK(BTTaskOstrakCheckGameDayDecorator),
    TASK(BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator),
    TASK(BTTaskOstrakEntityCheckIfIsInCombatModeDecorator),
    TASK(BTTaskOstrakEntityIsTargetRememberedDecorator),
    TASK(BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator),
    TASK(BTTaskOstrakCheckPositionDecorator),
    TASK(BTTaskOstrakEntitySetDestinationAction),
    TASK(BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator),
    TASK(BTTaskOstrakEntitySaveDistanceToTarget),
    TASK(BTTaskOstrakEntitySetResolvePositionConflicts),
    TASK(BTTaskOstrakEntitySetResolvePositionConflictsDecorator),
    TASK(BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator),
    TASK(BTTaskOstrakEntityFindAndRunSmartItem),
    TASK(BTTaskOstrakEntityTargetHasTheSameGroupDecorator),
    TASK(BTTaskOstrakEntityIsSelectedDecorator),
    TASK(BTTaskOstrakEntityCheckLastItemActionResult),
    TASK(BTTaskOstrakIsDuringIntroDecorator),
    TASK(BTTaskOstrakStartSoundFX),
    TASK(BTTaskOstrakStopSoundFX),
    TASK(BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator),
    TASK(BTTaskOstrakEntityBeginVisit),
    TASK(BTTaskOstrakEntityCanListenToGuitarPlayDecorator),
    TASK(BTTaskOstrakEntityAddAnimationTag),
    TASK(BTTaskOstrakEntityCheckIfTargetIsOnSameFloorDecorator),
    TASK(BTTaskOstrakEntityWaitForSpeak),
    TASK(BTTaskOstrakEntityWaitForAnimation),
    TASK(BTTaskOstrakEntityEnableCombatMode),
    TASK(BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator),
    TASK(BTTaskOstrakEntityBlockTarget),
    TASK(BTTaskOstrakEntityMakeTargetConsumeItem),
    TASK(BTTaskOstrakEntityJoinShelter),
    TASK(BTTaskOstrakEntityRotateTowardsTargetDecorator),
    TASK(BTTaskOstrakEntityCheckNearEntitiesDecorator),
    TASK(BTTaskOstrakEntityCheckNoiseDecorator),
    TASK(BTTaskOstrakEntitySolveParameterDependencyShelter),
    TASK(BTTaskOstrakEntityCheckPsycheDecorator),
    TASK(BTTaskOstrakEntityFindDwellerByParameter),
    TASK(OstrakFindDwellerByParameterEntry),
    TASK(BTTaskOstrakEntityChildAddInteractionPoints),
    TASK(BTTaskOstrakEntityChildGetProtector),
    TASK(BTTaskOstrakEntityChildGetProtectorDecorator),
    TASK(BTTaskOstrakEntityStartSynchroAnimation),
    TASK(BTTaskOstrakEntityAcceptSynchroAnimation),
    TASK(BTTaskOstrakEntityWaitWhileGamepadMovemement),
    TASK(BTTaskOstrakEntityWaitWhileMovemement),
    TASK(BTTaskOstrakEntityCheckLastNightsEventDecorator),
    TASK(BTTaskOstrakEntityCheckEventDecorator),
    TASK(BTTaskOstrakEntityRunActionDecorator),
    TASK(BTTaskOstrakEntityChangeParameter),
    TASK(BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator),
    TASK(BTTaskOstrakEntityWaitWhileBlockingSpeech),
    TASK(BTTaskOstrakEntityWaitAfterSpeech),
    TASK(BTTaskOstrakEntityIsTargetMyProtectorDecorator),
    TASK(BTTaskOstrakEntityIsProtectorDecorator),
    TASK(BTTaskOstrakEntityRecoveryInfoDecorator),
    TASK(BTTaskOstrakEntityIsProtectorOutsideDecorator),
    TASK(BTTaskOstrakForceUnlockGamepadCamera),
    TASK(BTTaskOstrakForceBlockGamepadInput),
};

#undef TASK

// Null until the registration object below has built all managers, and null again after the exit
// handler has run.
LevelSearchRecordPool* gLevelSearchRecordPool = nullptr;

// The pointer is cleared after the delete so that a late call of GetLevelSearchRecordPool during
// exit gets null and not a freed pool.
void DestroyLevelSearchRecordPool()
{
    delete gLevelSearchRecordPool;
    gLevelSearchRecordPool = nullptr;
}

// Before main: for each class in order, its at-exit destroyer, then its
// builder (which builds its base first); at exit the destroyers run in the
// reverse order. Then the empty pool of building searches.
struct RegisterTasksBeforeMain
{
    RegisterTasksBeforeMain()
    {
        for (const TaskRegistration& entry : TaskList)
        {
            // Exit handlers run last registered first. Because the destroyer is registered before
            // the build, whatever the builder itself registers for exit, such as the destructor of
            // a static it creates, runs before this class's manager is freed.
            std::atexit(entry.DestroyAtExit);
            entry.Build(nullptr);
        }
        // The pool comes after the loop, so its handler is the last one registered here and runs
        // before the destroyers of the table. The pool is thus deleted while the task managers
        // still exist.
        gLevelSearchRecordPool = new LevelSearchRecordPool();
        std::atexit(&DestroyLevelSearchRecordPool);
    }
};
// Defining this object is what runs the registration; nothing refers to it by name. Its order
// relative to static objects in other sources is not fixed by the language, so builders must not
// depend on such objects being constructed already.
const RegisterTasksBeforeMain gRegisterTasksBeforeMain;
}  // namespace

// The pool stays owned by this source, so callers must not delete it.
LevelSearchRecordPool* OstrakBTTask::GetLevelSearchRecordPool() { return gLevelSearchRecordPool; }

// A negative index gives null too, so a caller can count up from 0 until null comes back. Index 0
// gives "BTTaskOstrakEntityEnemyChoosePatrolNode" and index 7 "BTTaskOstrakWait".
const char* OstrakBTTask::GetRegisteredClassName(int index)
{
    // The count is taken from the array itself, so a new row in the table needs no change here.
    const int count = int(sizeof(TaskList) / sizeof(TaskList[0]));
    return index >= 0 && index < count ? TaskList[index].Name : nullptr;
}

// Frees the managers only; the pool of building searches is left as it is. The exit handlers from
// start-up also remain registered.
void OstrakBTTask::DestroyRegisteredManagers()
{
    // The index is a signed int on purpose. An unsigned one would wrap round below 0, the
    // condition i >= 0 would always hold, and the loop would not end.
    for (int i = int(sizeof(TaskList) / sizeof(TaskList[0])) - 1; i >= 0; --i)
        TaskList[i].DestroyAtExit();
}

// Meant to follow DestroyRegisteredManagers. No exit handlers are added, because those registered
// at start-up call the same destroyers and so free the rebuilt managers at exit.
void OstrakBTTask::BuildRegisteredManagers()
{
    // Walks the table forwards as at start-up, so the classes reach the factory in the same order
    // as the first time.
    for (const TaskRegistration& entry : TaskList)
        entry.Build(nullptr);
}
