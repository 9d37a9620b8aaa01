// Property tables of the CloseCombat tasks.
#include "Ostrak/Tasks/OstrakBTTaskCloseCombat.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTaskRegistration;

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
    m->AddBoolProperty("BreakOnConditionChange", &C::BreakOnConditionChange, 0, nullptr,
                       "when the condition turns while the subtree runs, break the decorator off");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCloseCombat, BehaviourNode,
                      "Starts close combat with the target. Fails when there is no target or the conditions for "
                      "starting are not met; otherwise runs until the close combat ends and succeeds. Reads "
                      "the target.", 0)

void BTTaskOstrakEntityCloseCombat::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

namespace
{
// The movement answers OSTRAK_EVENT_ISDURINGFREEFLY in a 32-bit slot, the
// combat component OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN in a bool.
bool InFreeFly(OstrakGameEntity* character)
{
    int32_t answer = 0;
    character->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGFREEFLY, &answer, true);
    return answer != 0;
}

bool InCooldown(OstrakGameEntity* character)
{
    bool answer = false;
    character->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGCOMBATCOOLDOWN, &answer, true);
    return answer;
}

// In combat: the combat component fights or waits to, or the body is pushed
// back after an exchange.
bool InCloseCombat(OstrakGameEntity* character)
{
    OstrakCloseCombatState state;
    character->GetHost().SendEvent(OSTRAK_EVENT_ISDURINGCLOSECOMBAT, &state, true);
    if (state.DuringCloseCombat || state.WaitingForCloseCombat)
        return true;
    int32_t movement = 0;
    character->GetHost().SendEvent(OSTRAK_EVENT_GETMOVEMENTSTATE, &movement, true);
    return movement == 46;
}
}  // namespace

BehaviourStatus BTTaskOstrakEntityCloseCombat::OnCheckCondition(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* owner = OstrakBTTask::GetCharacter(context);
    AIBlackboard* board = OstrakBTTask::GetBlackboard(context);
    auto* target = board ? dynamic_cast<OstrakGameEntity*>(OstrakBTTask::TargetIn(*board, "ConditionAttackTarget"))
                         : nullptr;
    if (!owner || !target || target->IsDead())
        return BEHAVIOUR_FAILURE;
    // An enemy does not catch a running dweller.
    if ((owner->GetGroup() & OSTRAK_GROUP_ENEMY) && (target->GetGroup() & OSTRAK_GROUP_DWELLER) &&
        target->HasTag("Running"))
        return BEHAVIOUR_FAILURE;
    if (InFreeFly(target) || InFreeFly(owner) || InCooldown(owner))
        return BEHAVIOUR_FAILURE;
    const float range = gOstrakMainParams.CloseCombatRange;
    if (OstrakBTTask::DistanceSquaredXZ(owner->GetGlobalPosition(), target->GetGlobalPosition()) > range * range)
        return BEHAVIOUR_FAILURE;
    return owner->IsDuringMovement() || target->IsDuringMovement() ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityCloseCombat::OnStart(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* owner = OstrakBTTask::GetCharacter(context);
    AIBlackboard* board = OstrakBTTask::GetBlackboard(context);
    if (!owner)
        return BEHAVIOUR_FAILURE;
    Entity* target = board ? OstrakBTTask::TargetIn(*board, "AttackTarget") : nullptr;
    owner->GetHost().SendEvent(OSTRAK_EVENT_BEGINCLOSECOMBAT, &target, true);
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskOstrakEntityCloseCombat::OnUpdate(BehaviourTreeContext* context, int)
{
    OstrakGameEntity* owner = OstrakBTTask::GetCharacter(context);
    return owner && InCloseCombat(owner) ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitWhileInCloseCombat, BehaviourNode,
                      "Runs as long as the entity is in close combat, then succeeds.", 0)

void BTTaskOstrakEntityWaitWhileInCloseCombat::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("FailWhenNoCombat", &BTTaskOstrakEntityWaitWhileInCloseCombat::FailWhenNoCombat, 0, nullptr,
                       "fail at once when the entity is not in close combat at the start");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCloseCombatAwerenessDecorator, BehaviourNode,
                      "Keeps the entity ready to fight the target for as long as the decorator runs, which gives it "
                      "bonuses; fails without a target. Reads the target.", 0)

void BTTaskOstrakEntityCloseCombatAwerenessDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsInCloseCombatDecorator, BehaviourNode,
                      "Checks whether the entity is in close combat; if so it runs its subtree and sets the opponent "
                      "as the target and the position, else it fails.", 0)

void BTTaskOstrakEntityIsInCloseCombatDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsInCloseCombatDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "invert: check that the entity is not in close combat; then no target or position is set");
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
