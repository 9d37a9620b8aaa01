// Property tables of the CombatSensing tasks.
#include "Ostrak/Tasks/OstrakBTTaskCombatSensing.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

#include "Core/GameConsole.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityGetRememberedEnemies, BehaviourNode,
                      "Copies the target's remembered entities into this entity's memory without duplicating "
                      "records. Fails when there is no target, otherwise always succeeds. Reads the target and "
                      "its remembered entities.", 0)

void BTTaskOstrakEntityGetRememberedEnemies::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityGetRememberedEnemies C;
    // OnStart passes this same string to ReadBoundNameList, so the two spellings have to change
    // together.
    m->AddMemberProperty<NameList>("PassRememberedOnlyWithNames", &C::PassRememberedOnlyWithNames, BINDABLE, nullptr,
                                   "copy only the entities remembered under these names; empty: copy all");
    // Not registered as bindable; OnStart accordingly reads the member itself instead of going
    // through a ReadBound helper.
    m->AddBoolProperty("UpdatePositionsOfAlreadyRemembered", &C::UpdatePositionsOfAlreadyRemembered, 0, nullptr,
                       "when an entity is already remembered under the same name, overwrite its remembered position");
}

// The position in this table is the number compared with a damage record's HitKind, so reordering
// or inserting names changes what existing settings match. Entry 0, "Any", switches the comparison
// off; choosing "CloseCombatFromBehind" gives 3 and accepts records whose HitKind is 3.
const char* const BTTaskOstrakEntityReceivedDamageDecorator::DamageTypeNames[] = {"Any", "Shoot", "CloseCombatFromBehindBackStab", "CloseCombatFromBehind", "CloseCombat", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityReceivedDamageDecorator, BehaviourNode,
                      "Checks whether the entity has received damage of the chosen kind; if so it runs its subtree, "
                      "else it fails. Writes the target and the position when the damage came from an entity.", 0)

void BTTaskOstrakEntityReceivedDamageDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityReceivedDamageDecorator C;
    m->AddEnumProperty(
        "Damage Type", &C::DamageType, BINDABLE_ENUM, Names(BTTaskOstrakEntityReceivedDamageDecorator::DamageTypeNames),
        "the kind of damage");
    m->AddBoolProperty(" Only Critical Damage", &C::OnlyCriticalDamage, BINDABLE, nullptr,
                       "only critical damage counts");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityShootingSeriesDecorator, BehaviourNode,
                      "Must wrap every series of shots; it keeps the fight correct, leaning out of covers included.", 0)

void BTTaskOstrakEntityShootingSeriesDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityShootDetectorDecorator, BehaviourNode,
                      "Checks whether the entity has just been shot at; if so it runs its subtree and sets the "
                      "shooter as the target and the position, else it fails.", 0)

void BTTaskOstrakEntityShootDetectorDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityFindFlankingPos, BehaviourNode, "Marked deprecated.", 0)

void BTTaskOstrakEntityFindFlankingPos::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<NameList>("GoToTags", &BTTaskOstrakEntityFindFlankingPos::GoToTags, 0, nullptr,
                                   "tags given to the output position");
}

// ---------------------------------------------------------------------------
// Sharing memories

BehaviourStatus BTTaskOstrakEntityGetRememberedEnemies::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    Entity* target = board ? TargetIn(*board, "AttackTarget") : nullptr;
    // The static_cast below is unchecked, so a target outside the game entity group has to be
    // turned away first.
    if (!target || !target->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return BEHAVIOUR_FAILURE;
    const NameString listName("RememberedEnemies");
    RememberedEnemyList* source =
        static_cast<OstrakGameEntity*>(target)->GetBlackboard().GetRememberedEnemies(listName);
    RememberedEnemyList* mine = board->GetRememberedEnemies(listName);
    // A missing list on either side means there is nothing to copy, and that counts as success;
    // failure is kept for a missing or unsuitable target.
    if (!source || !mine)
        return BEHAVIOUR_SUCCESS;
    const DynArray<NameString> filter =
        ReadBoundNameList(this, context, "PassRememberedOnlyWithNames", PassRememberedOnlyWithNames);
    for (int i = 0; i < source->Size(); ++i)
    {
        // An empty filter lets every record through. Otherwise the record's name must be in the
        // filter; the entity it points to plays no part in that test.
        const AIRememberedEnemy element = (*source)[i];
        if (filter.Size() > 0 && filter.Find(element.Name) < 0)
            continue;
        bool known = false;
        // The size is read again for each source record, so records added earlier in this same
        // call are compared too. A pair that occurs twice in the source is therefore added once.
        for (int j = 0; j < mine->Size() && !known; ++j)
        {
            AIRememberedEnemy& own = (*mine)[j];
            // A record is a duplicate when both the entity and the name agree. The same entity
            // remembered under "A" and "B" gives two records, while two records of one name whose
            // entities no longer resolve count as the same one.
            if (own.Target.Get() == element.Target.Get() && own.Name == element.Name)
            {
                // Setting this also ends the inner loop, so at most one own record, the first
                // match, gets the new position. With the update option off, the older position
                // stays.
                known = true;
                if (UpdatePositionsOfAlreadyRemembered)
                    own.Position = element.Position;
            }
        }
        if (known)
            continue;
        // The whole record is added even when its entity no longer resolves; the log line below
        // then prints an empty name, which is why it tests the pointer.
        mine->Add(element);
        Entity* who = element.Target.Get();
        GameConsole::Print(0, 0, "Getting enemy with name: %s as: %s at: %f %f %f", who ? who->GetNameText() : "",
                           element.Name.GetTextSafe(), element.Position.x, element.Position.y, element.Position.z);
    }
    return BEHAVIOUR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Damage and shots

namespace
{
// Stages the attacker as the condition target and destination, keeping
// what it replaced.
void Stage(AIBlackboard& board, OstrakStagedAttacker& staged, Entity* attacker)
{
    // Both records are fetched before anything is written, so staging changes the destination and
    // the target together or neither of them.
    AIDestination* destination = board.GetDestination(KeyConditionGoToDestination());
    AITarget* target = board.GetTarget(KeyConditionAttackTarget());
    // Cleared before the early return, so when a record is missing a later Restore finds no saved
    // target and does not write back values from an earlier staging.
    staged.SavedTarget = SafePointer<Entity>();
    if (!destination || !target)
        return;
    // The old values have to be taken before PointAt rewrites the destination, and the old target
    // before it is replaced below.
    staged.SavedAction = destination->Action;
    staged.SavedTargetEntity = destination->TargetEntity;
    staged.SavedTransform = destination->Transform;
    staged.SavedAnimationOverride = destination->AnimationOverride;
    PointAt(destination, attacker->GetGlobalPosition(), false);
    staged.SavedTarget = target->Target;
    target->Target = SafePointer<Entity>(attacker);
}

// Puts back what was staged, when there was a target before.
void Restore(AIBlackboard* board, OstrakStagedAttacker* staged)
{
    // The saved target doubles as the marker for a staging. If it is empty or no longer resolves,
    // neither record is touched. Restore does not clear it; dropping the reference is left to
    // Forget.
    if (!board || !staged || !staged->SavedTarget.Get())
        return;
    if (AIDestination* destination = board->GetDestination(KeyConditionGoToDestination()))
    {
        destination->Action = staged->SavedAction;
        destination->TargetEntity = staged->SavedTargetEntity;
        destination->Transform = staged->SavedTransform;
        destination->AnimationOverride = staged->SavedAnimationOverride;
    }
    if (AITarget* target = board->GetTarget(KeyConditionAttackTarget()))
        target->Target = staged->SavedTarget;
}

// The attacker becomes the target and the destination of the branch.
void TakeAttacker(AIBlackboard& board, Entity* attacker)
{
    // Stage writes the condition records alone and can be undone; this writes the plain records as
    // well and saves nothing, so Restore cannot bring back the earlier plain destination or
    // target.
    const Vector at = attacker->GetGlobalPosition();
    PointAt(board.GetDestination(KeyGoToDestination()), at, true);
    PointAt(board.GetDestination(KeyConditionGoToDestination()), at, false);
    // Each record is looked up and written separately, so a blackboard that has one of the two
    // still gets that one updated.
    for (const char* record : {"AttackTarget", "ConditionAttackTarget"})
        if (AITarget* target = board.GetTarget(NameString(record)))
            target->Target = SafePointer<Entity>(attacker);
}

// The data block is released without a destructor run, so assigning an empty pointer here is what
// gives the reference back. The other saved fields may keep old values, because Restore ignores
// them once the saved target is empty.
void Forget(OstrakStagedAttacker* staged)
{
    if (staged)
        staged->SavedTarget = SafePointer<Entity>();
}

// Null has two meanings here: there is no entry, or the first entry's entity no longer resolves.
// Callers that must tell these apart ask HasShooters first. Later entries are not tried.
Entity* FirstShooter(AIBlackboard* board)
{
    DynArray<AIShooter>* shooters = board ? board->GetShooters(NameString("Shooters")) : nullptr;
    return shooters && shooters->Size() > 0 ? (*shooters)[0].Shooter.Get() : nullptr;
}

bool HasShooters(AIBlackboard* board)
{
    DynArray<AIShooter>* shooters = board ? board->GetShooters(NameString("Shooters")) : nullptr;
    return shooters && shooters->Size() > 0;
}
}  // namespace

// Finds the first damage record that passes both filters, remembers its index for OnStart and
// stages its source in the condition records. A missing or empty list fails before the properties
// are read.
BehaviourStatus BTTaskOstrakEntityReceivedDamageDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    DynArray<AIHPReducer>* reducers = board ? board->GetHPReducers(NameString("HPReducers")) : nullptr;
    if (!own || !reducers || reducers->Size() == 0)
        return BEHAVIOUR_FAILURE;
    const uint32_t kind = ReadBoundEnum(this, context, "Damage Type", DamageTypeNames, DamageType);
    const bool criticalOnly = ReadBoundBool(context, "Only Critical Damage", OnlyCriticalDamage);
    int match = -1;
    for (int i = 0; i < reducers->Size() && match < 0; ++i)
    {
        const AIHPReducer& r = (*reducers)[i];
        // With kind 4 and critical damage required, the records (kind 1, critical), (kind 4, not
        // critical), (kind 4, critical) give index 2: the first fails on its kind, the second on
        // the critical flag. The search stops at the first match, so list order decides between
        // several.
        if ((criticalOnly && !r.Critical) || (kind != 0 && r.HitKind != int32_t(kind)))
            continue;
        match = i;
    }
    if (match < 0)
        return BEHAVIOUR_FAILURE;
    // An index is stored, not a pointer, so OnStart can look the record up again and check it
    // against the list as it is by then.
    own->MatchIndex = match;
    // Damage without a source entity still satisfies the condition. There is nobody to stage then,
    // and Forget makes sure an attacker saved by an earlier check is not restored later.
    if (Entity* attacker = (*reducers)[match].Source.Get())
        Stage(*board, own->Staged, attacker);
    else
        Forget(&own->Staged);
    return BEHAVIOUR_SUCCESS;
}

// Undoes what OnCheckCondition staged in the condition records.
void BTTaskOstrakEntityReceivedDamageDecorator::OnConditionRejected(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    Restore(GetBlackboard(context), own ? &own->Staged : nullptr);
}

BehaviourStatus BTTaskOstrakEntityReceivedDamageDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    DynArray<AIHPReducer>* reducers = board ? board->GetHPReducers(NameString("HPReducers")) : nullptr;
    // The list may have become shorter since the condition was checked; an index past its end
    // fails here instead of reading outside the list. A zeroed block holds index 0, which passes
    // this test in a non-empty list, so OnStart relies on a successful check having set the index.
    if (!own || !reducers || own->MatchIndex < 0 || own->MatchIndex >= reducers->Size())
        return BEHAVIOUR_FAILURE;
    Entity* attacker = (*reducers)[own->MatchIndex].Source.Get();
    if (!attacker)
        return BEHAVIOUR_FAILURE;
    TakeAttacker(*board, attacker);
    return BEHAVIOUR_RUNNING;
}

// Drops the saved reference but leaves MatchIndex alone; the next successful check overwrites it.
void BTTaskOstrakEntityReceivedDamageDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    Forget(own ? &own->Staged : nullptr);
}

// The block goes away with the context and is not destructed, so the reference must be released
// here at the latest.
void BTTaskOstrakEntityReceivedDamageDecorator::OnContextRelease(BehaviourTreeContext* context, int offset)
{
    ResetOwnData(context, offset);
}

// Opens the series and the cover lean with two events to the character's host; OnFinish sends the
// matching end events. Without a character nothing is sent, yet the node still runs.
BehaviourStatus BTTaskOstrakEntityShootingSeriesDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    if (OstrakGameEntity* me = GetCharacter(context))
    {
        me->GetHost().SendEvent(OSTRAK_EVENT_BEGINSHOOTINGSERIES, nullptr, true);
        me->GetHost().SendEvent(OSTRAK_EVENT_BEGINCOVERLEAN, nullptr, true);
    }
    return BEHAVIOUR_RUNNING;
}

// The aborted flag is ignored on purpose of pairing: an interrupted series must send its end
// events too, or the begin events from OnStart would stay unanswered.
void BTTaskOstrakEntityShootingSeriesDecorator::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)offset, (void)aborted;
    if (OstrakGameEntity* me = GetCharacter(context))
    {
        me->GetHost().SendEvent(OSTRAK_EVENT_ENDSHOOTINGSERIES, nullptr, true);
        me->GetHost().SendEvent(OSTRAK_EVENT_ENDCOVERLEAN, nullptr, true);
    }
}

// The staging struct is this node's whole data block; no index is kept, since the first shooter is
// the one used.
BehaviourStatus BTTaskOstrakEntityShootDetectorDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    OstrakStagedAttacker* staged = GetOwnData<OstrakStagedAttacker>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    if (!staged || !HasShooters(board))
        return BEHAVIOUR_FAILURE;
    if (Entity* shooter = FirstShooter(board))
        Stage(*board, *staged, shooter);
    else
        Forget(staged);
    return BEHAVIOUR_SUCCESS;
}

void BTTaskOstrakEntityShootDetectorDecorator::OnConditionRejected(BehaviourTreeContext* context, int offset)
{
    Restore(GetBlackboard(context), GetOwnData<OstrakStagedAttacker>(context, offset));
}

BehaviourStatus BTTaskOstrakEntityShootDetectorDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // The shooter list is read afresh, so the branch gets whoever is first now, which need not be
    // the entity staged by the condition check.
    Entity* shooter = FirstShooter(board);
    if (!shooter)
        return BEHAVIOUR_FAILURE;
    TakeAttacker(*board, shooter);
    return BEHAVIOUR_RUNNING;
}

// Same duty as in the damage decorator: the saved target must be emptied before the block is
// reused or released.
void BTTaskOstrakEntityShootDetectorDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    Forget(GetOwnData<OstrakStagedAttacker>(context, offset));
}

void BTTaskOstrakEntityShootDetectorDecorator::OnContextRelease(BehaviourTreeContext* context, int offset)
{
    ResetOwnData(context, offset);
}

// ---------------------------------------------------------------------------
// Flanking

BehaviourStatus BTTaskOstrakEntityFindFlankingPos::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    Entity* target = board ? TargetIn(*board, "AttackTarget") : nullptr;
    RememberedEnemyList* enemies = board ? board->GetRememberedEnemies(NameString("RememberedEnemies")) : nullptr;
    if (!target || !enemies || enemies->Size() == 0)
        return BEHAVIOUR_FAILURE;
    // This is the position stored in the first remembered record, not the enemy's present one, and
    // the record's entity is not looked at.
    const Vector enemy = (*enemies)[0].Position;
    const Vector from = target->GetGlobalPosition();
    // A missing scene also yields a null shelter, so the check below covers both and gOstrakScene
    // can be used freely after it.
    Ostrak* shelter = gOstrakScene ? gOstrakScene->GetShelter() : nullptr;
    if (!shelter)
        return BEHAVIOUR_FAILURE;
    // The enemy's room is preferred; the target's room is the fallback when the remembered
    // position lies in no room.
    const OstrakSceneRoom* room = gOstrakScene->FindRoomAt(enemy);
    if (!room)
        room = gOstrakScene->FindRoomAt(from);
    if (!room)
        return BEHAVIOUR_FAILURE;
    // A point beyond the enemy: the enemy lies between the target and it
    // along x.
    for (uint32_t node : room->Nodes)
    {
        const float* p = shelter->GetNode(int(node)).Position;
        // The product is negative when the target and the node lie on opposite sides of the enemy
        // in x. With the target at 0 and the enemy at 10, a node at 15 gives 10 * -5 = -50 and is
        // taken, while one at 5 gives 50 and is not. Equal x for enemy and target gives zero for
        // each node, so the search fails. The y and z values are not compared.
        if ((enemy.x - from.x) * (enemy.x - p[0]) < 0.0f)
        {
            // The first fitting node in the room's order is taken, not the nearest. The
            // destination is written just before success, so a failed search leaves it unchanged.
            PointAt(board->GetDestination(KeyGoToDestination()), Vector(p[0], p[1], p[2], 1.0f), true);
            return BEHAVIOUR_SUCCESS;
        }
    }
    return BEHAVIOUR_FAILURE;
}
