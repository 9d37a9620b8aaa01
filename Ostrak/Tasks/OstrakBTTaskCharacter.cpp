// Actions on the character itself: item reservations, trading, death,
// facing the camera or a point; their property tables follow the logic.
#include "Ostrak/Tasks/OstrakBTTaskCharacter.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"

using namespace OstrakBTTask;
using namespace OstrakBTTaskRegistration;

// Behaviour tree tasks that act on the character running them, with values passed between tasks
// through its blackboard. Conditions read the staged "Condition" copy of the destination, while
// OnStart reads the committed one, so a check judges a destination before it is taken. The camera
// task writes a point into both copies, and the turn task can then read it, which makes their
// order in the tree matter. Turning is the one action here that takes time: OnStart begins it and
// OnUpdate waits for it to end. The others finish inside OnStart.
BehaviourStatus BTTaskOstrakEntityItemReservation::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    const AIDestination* staged = board ? board->GetDestination(KeyConditionGoToDestination()) : nullptr;
    // The destination needs both an action and an entity here, even for a removal; OnStart asks
    // for the action alone.
    if (!staged || !staged->Action || !staged->TargetEntity)
        return BEHAVIOUR_FAILURE;
    // Value 0 reserves and anything else removes. A removal takes up no place on the action, so it
    // passes without asking the item. "Task" is the name under which the property is registered
    // below, and the two must stay equal for a bound value to be found.
    if (ReadBoundEnum(this, context, "Task", TaskNames, Task) != 0)
        return BEHAVIOUR_SUCCESS;
    Entity* target = staged->TargetEntity;
    // This type check is what makes the downcast below valid, so it has to come before it.
    if (!TemplateRegister::GetInstance().IsA(target->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return BEHAVIOUR_FAILURE;
    return static_cast<OstrakItemEntity*>(target)->CanBeReservedBy(GetCharacter(context)) ? BEHAVIOUR_SUCCESS
                                                                                          : BEHAVIOUR_FAILURE;
}

// Works on the committed destination and succeeds even without an action, since there is then
// nothing to reserve or release. CanBeReservedBy is asked in the condition and not repeated here.
BehaviourStatus BTTaskOstrakEntityItemReservation::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    AIBlackboard* board = GetBlackboard(context);
    const AIDestination* destination = board ? board->GetDestination(KeyGoToDestination()) : nullptr;
    if (!destination || !destination->Action)
        return BEHAVIOUR_SUCCESS;
    if (ReadBoundEnum(this, context, "Task", TaskNames, Task) == 0)
        destination->Action->AddReservation(GetCharacter(context));
    else
        destination->Action->RemoveReservation(GetCharacter(context));
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntityEnableNPCRequest::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    if (!me)
        return BEHAVIOUR_SUCCESS;
    // The tag marks the disabled state, so the sense is reversed: Enable removes it and disabling
    // adds it. With Trade true and Enable false the character gains "TradeDisabled";
    // "NPCRequestDisabled" is left alone, as one task touches one tag.
    const NameString tag(Trade ? "TradeDisabled" : "NPCRequestDisabled");
    if (Enable)
        me->RemoveTag(tag);
    else
        me->AddTag(tag);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntitySuicide::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    // The scene's kill path destroys it once, however often it is asked.
    OstrakGameEntity* me = GetCharacter(context);
    // Without a scene or a character no kill is scheduled, yet the task still succeeds and the
    // tree moves on.
    if (gOstrakScene && me)
        gOstrakScene->ScheduleKill(me);
    return BEHAVIOUR_SUCCESS;
}

BehaviourStatus BTTaskOstrakEntitySetPositionTowardsCamera::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    AIBlackboard* board = GetBlackboard(context);
    if (!me || !board)
        return BEHAVIOUR_SUCCESS;
    Vector point = GetPosition(me);
    // The camera's side is taken as a fixed direction along +y, and no camera is asked. A
    // character at (3, 0, 1) gets the point (3, 10, 1), so only the depth differs from its own
    // place.
    point.y += 10.0f;
    // Both copies get the same point, so a later task finds it whether it reads in its condition
    // or in OnStart.
    PointAt(board->GetDestination(KeyGoToDestination()), point, true);
    PointAt(board->GetDestination(KeyConditionGoToDestination()), point, false);
    return BEHAVIOUR_SUCCESS;
}

// Picks the point from one of three sources, then starts the turn. TurnToTarget wins over
// TurnToSnap when both are set, and the destination is used when neither is. A missing target or
// destination fails before any turn begins.
BehaviourStatus BTTaskOstrakEntityTurnTowardsPoint::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    AIBlackboard* board = GetBlackboard(context);
    if (!me || !board)
        return BEHAVIOUR_FAILURE;
    Vector point;
    if (TurnToTarget)
    {
        Entity* target = TargetIn(*board, "AttackTarget");
        if (!target)
            return BEHAVIOUR_FAILURE;
        point = GetPosition(target);
    }
    else if (TurnToSnap)
    {
        // To the pure side the character half faces already.
        const MeshEntity* body = me->GetCollidableChild();
        // Without a body the facing counts as 0, which falls on the +x side below.
        const float facing = body ? body->GetGlobalDirVector().x : 0.0f;
        point = GetPosition(me);
        // Just the sign of the facing matters; the 5 merely puts the point clearly to one side. At
        // x 2 with a facing of -0.3 the point lies at x -3, so the character turns fully to that
        // side.
        point.x += facing >= 0.0f ? 5.0f : -5.0f;
    }
    else
    {
        const AIDestination* destination = board->GetDestination(KeyGoToDestination());
        if (!destination)
            return BEHAVIOUR_FAILURE;
        // The last row of the destination's transform holds its position.
        point = destination->Transform.v[3];
    }
    // Levels the point with the character so that x alone decides the side. A point from the
    // camera task differs in y only, so this would put it on the character itself; that pairing
    // needs IgnoreDepth off.
    if (IgnoreDepth)
        point.y = GetPosition(me).y;
    me->TurnTowardPoint(point, 0);
    return BEHAVIOUR_RUNNING;
}

// The turn counts as a movement, so the task runs until the character reports none. A character
// that is gone ends the task with success instead of leaving it running.
BehaviourStatus BTTaskOstrakEntityTurnTowardsPoint::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)offset;
    OstrakGameEntity* me = GetCharacter(context);
    return me && me->IsDuringMovement() ? BEHAVIOUR_RUNNING : BEHAVIOUR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Property tables

const char* const BTTaskOstrakEntityItemReservation::TaskNames[] = {"Reserve", "Remove Reservation", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityItemReservation, BehaviourNode,
                      "Puts a reservation on the action of an item or removes it. Fails when no position with an "
                      "action is set, or when it tries to reserve an action that has reached its maximum "
                      "number of reservations; otherwise succeeds. Reads the position with the action to "
                      "perform.", 0)

void BTTaskOstrakEntityItemReservation::RegisterProperties(RTTIPropertyManager* m)
{
    // The place of a name in TaskNames is the stored value, 0 for "Reserve" and 1 for "Remove
    // Reservation". Both methods compare against 0, so reordering the names would swap their
    // meaning.
    m->AddEnumProperty(
        "Task", &BTTaskOstrakEntityItemReservation::Task, BINDABLE_ENUM, Names(BTTaskOstrakEntityItemReservation::TaskNames),
        "what to do");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityEnableNPCRequest, BehaviourNode,
                      "Enables or disables trading with the entity.", 0)

void BTTaskOstrakEntityEnableNPCRequest::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityEnableNPCRequest C;
    m->AddBoolProperty("Enable", &C::Enable, 0, nullptr, "enable (true) or disable (false)");
    m->AddBoolProperty("Trade", &C::Trade, 0, nullptr, "whether this concerns trading or a plain NPC request");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySuicide, BehaviourNode, "Kills the entity.", 0)

void BTTaskOstrakEntitySuicide::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySetPositionTowardsCamera, BehaviourNode,
                      "Sets the position in the direction of the camera as seen from the entity; followed by "
                      "BTTaskOstrakEntityTurnTowardsPoint it turns the character towards the camera. Writes "
                      "the position.", 0)

void BTTaskOstrakEntitySetPositionTowardsCamera::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityTurnTowardsPoint, BehaviourNode,
                      "Checks whether the entity faces the position and, when not, turns it there, running until the "
                      "turn has ended; always succeeds. Reads the position, or the target when TurnToTarget "
                      "asks for it.", 2)

void BTTaskOstrakEntityTurnTowardsPoint::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityTurnTowardsPoint C;
    m->AddBoolProperty("IgnoreDepth", &C::IgnoreDepth, 0, nullptr, "turn only to the left or right");
    // Takes precedence over TurnToSnap in OnStart, so setting both turns the character to the
    // target.
    m->AddBoolProperty("TurnToTarget", &C::TurnToTarget, 0, nullptr,
                       "turn to the target instead of the position; fails without a target");
    m->AddBoolProperty("TurnToSnap", &C::TurnToSnap, 0, nullptr,
                       "instead of facing the position, turn the character to its left or right side, whichever is "
                       "nearer by angle");
    m->SetLastPropertyVersion(2);
}
