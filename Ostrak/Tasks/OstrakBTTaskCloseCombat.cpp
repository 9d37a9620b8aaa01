// The close-combat tasks: property tables, and the logic of the fight.
#include "Ostrak/Tasks/OstrakBTTaskCloseCombat.h"

#include <cmath>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

// OnStart copies the four properties into a request and reads back whether the mode was accepted.
// OnUpdate then polls the suffer state and keeps the node running while that state is 0.
OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySuffer, BehaviourNode,
                      "Puts the character into the suffer mode. Fails when the mode cannot be entered; otherwise "
                      "runs until the suffer mode ends and then succeeds.", 0)

void BTTaskOstrakEntitySuffer::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntitySuffer C;
    m->AddNameStringProperty("Animation", &C::Animation, 0, nullptr,
                             "animation of the mode; the variants ending in -enter, -loop and -exit are played when "
                             "they exist");
    m->AddFloatProperty("Time", &C::Time, 0, nullptr, "duration of the suffer mode");
    // The registered name has a space while the field is ContinueAction, so a search has to look
    // for both. OnStart hands the value on as the request's Resume.
    m->AddBoolProperty("Continue action", &C::ContinueAction, 0, nullptr,
                       "after the mode the character resumes what it was doing before");
    m->AddBoolProperty("Interruptable", &C::Interruptable, 0, nullptr,
                       "the mode may be interrupted, for example by an order to move or to shoot");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitForSuffer, BehaviourNode,
                      "Waits until the entity has left the suffer mode or the push-back after a shot or after close "
                      "combat; always succeeds.", 0)

void BTTaskOstrakEntityWaitForSuffer::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckHitProbabilityDecorator, BehaviourNode,
                      "Checks whether the entity's probability of winning close combat against the target is high "
                      "enough; if so it runs its subtree, else it fails. Reads the target.", 0)

void BTTaskOstrakEntityCheckHitProbabilityDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty(
        "MinProbability", &BTTaskOstrakEntityCheckHitProbabilityDecorator::MinProbability, 0, nullptr,
        "least probability of winning");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsInCloseCombatRangeDecorator, BehaviourNode,
                      "Checks whether the entity and the target are in places and states from which close combat can "
                      "start; if so it runs its subtree, else it fails. Reads the target.", 0)

void BTTaskOstrakEntityIsInCloseCombatRangeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsInCloseCombatRangeDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "invert: check that close combat cannot start");
    // While this is false, OnUpdate returns running without testing anything, and the range
    // matters just at the check. When it is true, every update repeats the whole range test.
    m->AddBoolProperty("BreakOnConditionChange", &C::BreakOnConditionChange, 0, nullptr,
                       "when the condition turns while the subtree runs, break the decorator off");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCloseCombat, BehaviourNode,
                      "Starts close combat with the target. Fails when there is no target or the conditions for "
                      "starting are not met; otherwise runs until the close combat ends and succeeds. Reads "
                      "the target.", 0)

void BTTaskOstrakEntityCloseCombat::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitWhileInCloseCombat, BehaviourNode,
                      "Runs as long as the entity is in close combat, then succeeds.", 0)

void BTTaskOstrakEntityWaitWhileInCloseCombat::RegisterProperties(RTTIPropertyManager* m)
{
    // Read in OnCheckCondition alone, so it decides about the beginning: a fight that ends later
    // gives success with either value.
    m->AddBoolProperty("FailWhenNoCombat", &BTTaskOstrakEntityWaitWhileInCloseCombat::FailWhenNoCombat, 0, nullptr,
                       "fail at once when the entity is not in close combat at the start");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCloseCombatAwerenessDecorator, BehaviourNode,
                      "Keeps the entity ready to fight the target for as long as the decorator runs, which gives it "
                      "bonuses; fails without a target. Reads the target.", 0)

void BTTaskOstrakEntityCloseCombatAwerenessDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

// OnCheckCondition saves the condition records and points them at the opponent,
// OnConditionRejected puts saved values back, and OnStart writes both the condition records and
// the ones the running subtree reads. The own data carries the saved values and the fight's id
// between these calls.
OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsInCloseCombatDecorator, BehaviourNode,
                      "Checks whether the entity is in close combat; if so it runs its subtree and sets the opponent "
                      "as the target and the position, else it fails.", 0)

void BTTaskOstrakEntityIsInCloseCombatDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsInCloseCombatDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "invert: check that the entity is not in close combat; then no target or position is set");
    // OnStart marks a fight as used, not the check, so a check whose branch never starts leaves
    // the fight available.
    m->AddBoolProperty("FirstTime", &C::FirstTime, 0, nullptr,
                       "succeed only once per close combat (not with InvertCondition)");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsInCloseCombatCooldownDecorator, BehaviourNode,
                      "Checks whether the entity is in the cooldown after close combat, during which it cannot start "
                      "another; if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityIsInCloseCombatCooldownDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty(
        "InvertCondition", &BTTaskOstrakEntityIsInCloseCombatCooldownDecorator::InvertCondition, 0, nullptr,
        "invert: check that the entity is not in that cooldown");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityHPCheckDecorator, BehaviourNode,
                      "Checks the entity's hit points; when they match the properties it runs its subtree, else it "
                      "fails.", 0)

void BTTaskOstrakEntityHPCheckDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityHPCheckDecorator C;
    // A fraction in spite of the name: a quarter of the full hit points is 0.25, not 25.
    // OnCheckCondition reads the bound value under this same string, so the two must stay equal.
    m->AddFloatProperty("HPPercent", &C::HPPercent, BINDABLE, nullptr,
                        "share of the full hit points, from 0.0 to 1.0");
    m->AddEnumProperty("Relation", &C::Relation, ENUM_NAMES, Names(RelationNames),
                       "relation between the current hit points and HPPercent that lets the subtree run");
    m->AddBoolProperty("CheckTargetInsteadOfMe", &C::CheckTargetInsteadOfMe, 0, nullptr,
                       "check the target's hit points; without a target the decorator fails at once");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCompareHPDecorator, BehaviourNode,
                      "Compares the entity's hit points with the target's; when the comparison matches the "
                      "properties it runs its subtree, else it fails; it also fails without a target.", 0)

void BTTaskOstrakEntityCompareHPDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCompareHPDecorator C;
    m->AddFloatProperty("HPOffset", &C::HPOffset, BINDABLE, nullptr,
                        "hit points added to the target's for the comparison only");
    m->AddEnumProperty("Relation", &C::Relation, ENUM_NAMES, Names(RelationNames),
                       "relation between the entity's and the target's hit points");
}

// The closing nullptr ends the list, as no count is passed along with the array; new names go
// before it.
const char* const BTTaskOstrakEntityCloseCombatResultDecorator::ResultNames[] = {"Draw", "Win", "Loose", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCloseCombatResultDecorator, BehaviourNode,
                      "Checks whether the result of the entity's last close combat is the given one; if so it runs "
                      "its subtree, else it fails.", 0)

void BTTaskOstrakEntityCloseCombatResultDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddEnumProperty(
        "Result", &BTTaskOstrakEntityCloseCombatResultDecorator::Result, ENUM_NAMES, Names(BTTaskOstrakEntityCloseCombatResultDecorator::ResultNames),
        "the close-combat result checked");
}

// ---------------------------------------------------------------------------
// The fight

namespace
{
// The movement state of the push back after an exchange.
const int32_t MOVEMENT_STATE_CLOSE_COMBAT_PUSH = 46;

// Conditions pass ConditionAttackTarget, the record staged while branches are being chosen;
// OnStart and OnUpdate pass AttackTarget, the record of the running branch. Returns null when the
// board, the record's target or the group membership is missing, so callers have one null test to
// make.
OstrakGameEntity* LiveTarget(BehaviourTreeContext* context, const char* record)
{
    AIBlackboard* board = GetBlackboard(context);
    Entity* entity = board ? TargetIn(*board, record) : nullptr;
    if (!entity || !entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        return nullptr;
    // The group test above is what justifies this unchecked cast; an entity of another kind must
    // not get this far.
    return static_cast<OstrakGameEntity*>(entity);
}

// Asks a yes or no question by event. The handler writes through the pointer to the local, so the
// answer has to be there when SendEvent returns; if nobody writes it, the answer is no.
bool Answers(OstrakGameEntity* who, uint32_t eventId)
{
    bool answer = false;
    who->GetHost().SendEvent(eventId, &answer, true);
    return answer;
}

// Without an answer the state stays 0, which differs from MOVEMENT_STATE_CLOSE_COMBAT_PUSH, so a
// silent entity never counts as being pushed back.
int32_t MovementState(OstrakGameEntity* who)
{
    int32_t state = 0;
    who->GetHost().SendEvent(OSTRAK_EVENT_GETMOVEMENTSTATE, &state, true);
    return state;
}

// Returns a snapshot filled in by the event handler. Callers take one copy and read the flags, the
// opponent and the fight count from it, which keeps these consistent with each other.
OstrakCloseCombatState CombatState(OstrakGameEntity* who)
{
    OstrakCloseCombatState state;
    who->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGCLOSECOMBAT, &state, true);
    return state;
}

// A special movement (stairs, climbing, links) keeps a character from
// starting a fight, and a target in one from being reached.
bool Busy(OstrakGameEntity* who) { return who->IsDuringSpecialMovement(true); }
}  // namespace

// Shared by this decorator and by BTTaskOstrakEntityCloseCombat. The decorator passes strict as
// false, the task that really starts the fight passes true. The tests run from exclusions to
// distances, and the first one that applies settles the result, so their order matters.
bool BTTaskOstrakEntityIsInCloseCombatRangeDecorator::IsInRange(OstrakGameEntity* owner, OstrakGameEntity* target,
                                                               bool strict)
{
    if (!owner || !target)
    {
        // Only the lenient caller reports a missing target; the strict one fails silently.
        if (!strict)
            GameConsole::PrintError(0, "No attack target specified in BTTaskOstrakEntityIsInCloseCombatRangeDecorator");
        return false;
    }
    // An enemy does not catch a dweller on the run.
    if (owner->IsInGroups(OSTRAK_GROUP_ENEMY) && target->IsInGroups(OSTRAK_GROUP_DWELLER) && target->HasTag("Running"))
        return false;
    // Free flight of either side skips the cooldown and all distances: the decorator's lenient
    // test says yes however far apart the two are, while the strict test refuses to start a fight.
    if (Answers(target, OSTRAK_EVENT_ISDURINGFREEFLY) || Answers(owner, OSTRAK_EVENT_ISDURINGFREEFLY))
        return !strict;
    // Only the owner's cooldown counts here; a target that is cooling down can still be attacked.
    if (Answers(owner, OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN))
        return false;
    const Vector a = owner->GetGlobalPosition();
    const Vector b = target->GetGlobalPosition();
    // The distance uses x and z alone; a difference in y has no effect on the result.
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    const OstrakMainParams& params = gOstrakMainParams;
    const bool busy = Busy(owner);
    // Right above or below a climbing target: the pull up and push down
    // reaches. dz = 0 is neither and falls through to the plain distance.
    if (target->IsMovingClimbingUp(false) && !busy && std::fabs(dx) < 0.5f)
    {
        // A negative dz means that the owner's z is the smaller one, and the pull up range
        // applies; a positive dz uses the push down range. With the owner at z 1.0 and the target
        // at 2.5, dz is -1.5, which passes when CloseCombatPullUpRange is above 1.5. This returns
        // before the Busy test on the target, which would otherwise turn down a target in a
        // special movement.
        if ((dz < 0.0f && dz > -params.CloseCombatPullUpRange) || (dz > 0.0f && dz < params.CloseCombatPushDownRange))
            return true;
    }
    // Squares are compared, which saves the root, and the limit itself is in range: dx = 3 and dz
    // = 4 give 25, which a range of 5 just admits. A target this close is still refused while it
    // is in a special movement.
    if (dx * dx + dz * dz <= params.CloseCombatRange * params.CloseCombatRange && !busy)
        return !Busy(target);
    return false;
}

BehaviourStatus BTTaskOstrakEntityIsInCloseCombatRangeDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                  int offset)
{
    (void)offset;
    const bool inRange = IsInRange(GetCharacter(context), LiveTarget(context, "ConditionAttackTarget"), false);
    // A missing character or target counts as out of range, so with InvertCondition the check
    // succeeds without a target.
    return inRange != InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

// Tests the running branch's AttackTarget, not the condition record, because other checks may
// restage the latter while the subtree runs.
BehaviourStatus BTTaskOstrakEntityIsInCloseCombatRangeDecorator::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    if (!BreakOnConditionChange)
        return BEHAVIOUR_RUNNING;
    const bool inRange = IsInRange(GetCharacter(context), LiveTarget(context, "AttackTarget"), false);
    // Without InvertCondition, leaving the range breaks the subtree off; with it, coming into
    // range does.
    return inRange == InvertCondition ? BEHAVIOUR_FAILURE : BEHAVIOUR_RUNNING;
}

// One definition of being in a fight for this task and for
// BTTaskOstrakEntityWaitWhileInCloseCombat. Waiting for the fight and the push back after an
// exchange both count, so neither node ends during those phases. A null character is not in
// combat.
bool BTTaskOstrakEntityCloseCombat::IsInCombat(OstrakGameEntity* character)
{
    if (!character)
        return false;
    const OstrakCloseCombatState state = CombatState(character);
    if (state.DuringCloseCombat || state.WaitingForCloseCombat)
        return true;
    return MovementState(character) == MOVEMENT_STATE_CLOSE_COMBAT_PUSH;
}

// Uses the strict range test, so a pair in free flight that passes the range decorator can still
// be refused here.
BehaviourStatus BTTaskOstrakEntityCloseCombat::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    const bool inRange = BTTaskOstrakEntityIsInCloseCombatRangeDecorator::IsInRange(
        GetCharacter(context), LiveTarget(context, "ConditionAttackTarget"), true);
    return inRange ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityCloseCombat::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* character = GetCharacter(context);
    if (!character)
        return BEHAVIOUR_FAILURE;
    // The event carries a slot holding the opponent, as the combat component reads it.
    Entity* target = LiveTarget(context, "AttackTarget");
    // The payload is the address of the local pointer, not the entity itself. The slot lives only
    // until OnStart returns, so a handler must copy the pointer out during the call.
    character->GetHost().SendEvent(OSTRAK_EVENT_BEGINCLOSECOMBAT, &target, true);
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityCloseCombat::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // Success says only that no fight is going on any more, not who won;
    // BTTaskOstrakEntityCloseCombatResultDecorator tests the outcome.
    return IsInCombat(GetCharacter(context)) ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityWaitWhileInCloseCombat::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    if (BTTaskOstrakEntityCloseCombat::IsInCombat(GetCharacter(context)))
        return BEHAVIOUR_SUCCESS;
    // With FailWhenNoCombat off, an entity that is not fighting passes here, OnStart returns
    // running, and the first OnUpdate ends the node with success.
    return FailWhenNoCombat ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityWaitWhileInCloseCombat::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityWaitWhileInCloseCombat::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    return BTTaskOstrakEntityCloseCombat::IsInCombat(GetCharacter(context)) ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

// The opponent is taken from AttackTarget once, at the start; a later change of that record is not
// followed here. Both the target and the awareness record must exist, otherwise nothing is
// written.
BehaviourStatus BTTaskOstrakEntityCloseCombatAwerenessDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    Entity* target = board ? TargetIn(*board, "AttackTarget") : nullptr;
    AICloseCombatAwareness* ready =
        board ? board->GetCloseCombatAwereness(NameString("CloseCombatAwereness")) : nullptr;
    if (!target || !ready)
        return BEHAVIOUR_FAILURE;
    ready->Target = SafePointer<Entity>(target);
    return BEHAVIOUR_RUNNING;
}

// Clears the awareness after an abort as well as after a normal end, as the bonus must not outlive
// the decorator. The record name has to be spelled exactly as in OnStart.
void BTTaskOstrakEntityCloseCombatAwerenessDecorator::OnFinish(BehaviourTreeContext* context, int offset,
                                                                bool aborted)
{
    (void)offset, (void)aborted;
    AIBlackboard* board = GetBlackboard(context);
    if (AICloseCombatAwareness* ready = board ? board->GetCloseCombatAwereness(NameString("CloseCombatAwereness"))
                                              : nullptr)
        ready->Target = SafePointer<Entity>();
}

BehaviourStatus BTTaskOstrakEntityIsInCloseCombatDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                            int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* character = GetCharacter(context);
    AIBlackboard* board = GetBlackboard(context);
    if (!own || !character || !board)
        return BEHAVIOUR_FAILURE;
    const OstrakCloseCombatState state = CombatState(character);
    // Without an opponent there is nobody to point the records at, so this counts as no fight
    // whatever the flags say.
    if (!state.Opponent)
        return InvertCondition ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
    // Without InvertCondition, either flag leads straight on to the staging below. With both flags
    // clear, the push back state still counts as part of the fight, and any other movement state
    // fails.
    const bool fighting = state.DuringCloseCombat || state.WaitingForCloseCombat;
    if (fighting != InvertCondition)
    {
        if (InvertCondition)
            return BEHAVIOUR_SUCCESS;
    }
    else
    {
        if (MovementState(character) != MOVEMENT_STATE_CLOSE_COMBAT_PUSH)
            return BEHAVIOUR_FAILURE;
        if (InvertCondition)
            return BEHAVIOUR_SUCCESS;
    }
    // Once per fight: the combat count is the fight's id.
    if (FirstTime && own->LastCombatId >= int32_t(state.CloseCombatCount))
        return BEHAVIOUR_FAILURE;

    AIDestination* destination = board->GetDestination(KeyConditionGoToDestination());
    AITarget* target = board->GetTarget(KeyConditionAttackTarget());
    // Both records are tested before either is changed, so a failure here leaves nothing half
    // staged.
    if (!destination || !target)
        return BEHAVIOUR_FAILURE;
    // The old values must be copied before PointAt overwrites the record; the other way round, the
    // opponent's position would be kept as the earlier destination.
    own->SavedAction = destination->Action;
    own->SavedTargetEntity = destination->TargetEntity;
    own->SavedTransform = destination->Transform;
    own->SavedAnimationOverride = destination->AnimationOverride;
    PointAt(destination, state.Opponent->GetGlobalPosition(), false);
    own->SavedTarget = target->Target;
    target->Target = SafePointer<Entity>(state.Opponent);
    // Kept apart from LastCombatId, since passing the check does not yet mean that the branch will
    // start.
    own->StagedCombatId = int32_t(state.CloseCombatCount);
    return BEHAVIOUR_SUCCESS;
}

// When the saved target still resolves, the four destination fields and the target go back into
// the condition records. The running branch's own records are not touched, as only OnStart writes
// those.
void BTTaskOstrakEntityIsInCloseCombatDecorator::OnConditionRejected(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    AIBlackboard* board = GetBlackboard(context);
    if (!own || !board || !own->SavedTarget.Get())
        return;
    if (AIDestination* destination = board->GetDestination(KeyConditionGoToDestination()))
    {
        destination->Action = own->SavedAction;
        destination->TargetEntity = own->SavedTargetEntity;
        destination->Transform = own->SavedTransform;
        destination->AnimationOverride = own->SavedAnimationOverride;
    }
    if (AITarget* target = board->GetTarget(KeyConditionAttackTarget()))
        target->Target = own->SavedTarget;
}

BehaviourStatus BTTaskOstrakEntityIsInCloseCombatDecorator::OnStart(BehaviourTreeContext* context, int offset)
{
    OwnData* own = GetOwnData<OwnData>(context, offset);
    OstrakGameEntity* character = GetCharacter(context);
    AIBlackboard* board = GetBlackboard(context);
    if (!own || !character || !board)
        return BEHAVIOUR_FAILURE;
    if (InvertCondition)
        return BEHAVIOUR_RUNNING;
    // The state is asked for again because the fight may have ended since the check. With the
    // opponent gone, the subtree still runs, but the records stay as they are and the fight is not
    // marked as used.
    const OstrakCloseCombatState state = CombatState(character);
    if (!state.Opponent)
        return BEHAVIOUR_RUNNING;
    const Vector at = state.Opponent->GetGlobalPosition();
    // The opponent's position is read afresh, so the subtree gets where the opponent is now and
    // not where it stood at the check.
    if (AIDestination* go = board->GetDestination(KeyGoToDestination()))
        PointAt(go, at, true);
    if (AIDestination* condition = board->GetDestination(KeyConditionGoToDestination()))
        PointAt(condition, at, false);
    for (const char* record : {"AttackTarget", "ConditionAttackTarget"})
        if (AITarget* target = board->GetTarget(NameString(record)))
            target->Target = SafePointer<Entity>(state.Opponent);
    // Takes the id seen by the check, not the count just fetched, so the fight marked as used is
    // the one that passed the check.
    own->LastCombatId = own->StagedCombatId;
    return BEHAVIOUR_RUNNING;
}

void BTTaskOstrakEntityIsInCloseCombatDecorator::ResetOwnData(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
    {
        own->SavedTarget = SafePointer<Entity>();
        // Lies below every count from 0 upwards, so after a reset even a fight counted as 0 passes
        // the FirstTime test.
        own->LastCombatId = -1;
    }
}

void BTTaskOstrakEntityIsInCloseCombatDecorator::OnContextRelease(BehaviourTreeContext* context, int offset)
{
    if (OwnData* own = GetOwnData<OwnData>(context, offset))
        own->SavedTarget = SafePointer<Entity>();
}

BehaviourStatus BTTaskOstrakEntityIsInCloseCombatCooldownDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                    int offset)
{
    (void)offset;
    OstrakGameEntity* character = GetCharacter(context);
    const bool cooling = character && Answers(character, OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN);
    // A missing character counts as not cooling down: the plain check then fails and the inverted
    // one succeeds.
    return cooling == InvertCondition ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Hit points, chances, results and suffering

namespace
{
OstrakHPInfo HPOf(OstrakGameEntity* who)
{
    OstrakHPInfo hp;
    who->GetHost().SendEvent(OSTRAK_EVENT_GETHP, &hp, true);
    return hp;
}
}  // namespace

BehaviourStatus BTTaskOstrakEntityCheckHitProbabilityDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                                 int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    OstrakGameEntity* target = LiveTarget(context, "ConditionAttackTarget");
    if (!me || !target)
        return BEHAVIOUR_FAILURE;
    // The query goes both ways: Target is filled in before the event, and Probability is read from
    // the same object afterwards.
    OstrakDistantCombatQuery query;
    query.Target = target;
    me->GetHost().SendEvent(OSTRAK_EVENT_CALCULATEDISTANTCOMBAT, &query, true);
    // The minimum itself is enough: with MinProbability 0.6, a probability of 0.6 passes and 0.59
    // fails.
    return query.Probability < MinProbability ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityHPCheckDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* subject =
        CheckTargetInsteadOfMe ? LiveTarget(context, "ConditionAttackTarget") : GetCharacter(context);
    if (!subject)
        return BEHAVIOUR_FAILURE;
    const OstrakHPInfo hp = HPOf(subject);
    // A subject nobody answers for has no fraction: every relation fails.
    if (hp.Maximum <= 0.0f)
        return BEHAVIOUR_FAILURE;
    // The test above keeps a zero maximum out of this division. For example, 30 of 120 hit points
    // give 0.25, which is then compared with HPPercent as the right-hand side.
    const float fraction = hp.Current / hp.Maximum;
    return StandInRelation(fraction, ReadBoundFloat(context, "HPPercent", HPPercent), Relation)
               ? BEHAVIOUR_SUCCESS
               : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityCompareHPDecorator::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    OstrakGameEntity* target = LiveTarget(context, "ConditionAttackTarget");
    // A Relation value above 4 is turned down before any hit points are fetched.
    if (!me || !target || Relation > 4)
        return BEHAVIOUR_FAILURE;
    // Compares absolute hit points, not shares of the maximum. With 50 for the entity, 40 for the
    // target and an offset of 20, the comparison is 50 against 60; a negative offset favours the
    // entity instead.
    return StandInRelation(HPOf(me).Current, HPOf(target).Current + HPOffset, Relation) ? BEHAVIOUR_SUCCESS
                                                                                        : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityCloseCombatResultDecorator::OnCheckCondition(BehaviourTreeContext* context,
                                                                               int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    // A missing board gives 0, and so does an entry that was never set, so a Result whose value is
    // 0 also matches before any result has been stored.
    const int32_t last = board ? board->GetInt(NameString("LastCloseCombatResult"), 0) : 0;
    return last == int32_t(Result) ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntitySuffer::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    if (!me)
        return BEHAVIOUR_FAILURE;
    OstrakSufferRequest request;
    request.Stem = Animation;
    request.Duration = Time;
    request.Resume = ContinueAction;
    request.Interruptible = Interruptable;
    me->GetHost().SendEvent(OSTRAK_EVENT_SUFFER, &request, true);
    // Accepted is written by the handler while the event is being sent, so it may be read only
    // after SendEvent.
    return request.Accepted ? BEHAVIOUR_RUNNING : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntitySuffer::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    int32_t state = 2;  // never suffered, or nobody answers
    if (me)
        me->GetHost().SendEvent(OSTRAK_EVENT_GETSUFFERSTATE, &state, true);
    if (state == 0)
        return BEHAVIOUR_RUNNING;
    // State 1 is the normal end of the mode. Anything else, including the initial 2 that remains
    // when there is no character or no answer, fails the node.
    return state == 1 ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE;
}

BehaviourStatus BTTaskOstrakEntityWaitForSuffer::OnStart(BehaviourTreeContext* context, int offset)
{
    // Asking at once lets an entity that is not suffering succeed in the start itself, without
    // spending an update on it.
    return OnUpdate(context, offset);
}

BehaviourStatus BTTaskOstrakEntityWaitForSuffer::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    // A missing character gives success too, so a sequence waiting on this node cannot hang on it.
    return me && Answers(me, OSTRAK_EVENT_ISINANYSUFFER) ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}
