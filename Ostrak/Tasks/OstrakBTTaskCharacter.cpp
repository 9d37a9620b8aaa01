// Property tables of the Character tasks.
#include "Ostrak/Tasks/OstrakBTTaskCharacter.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

const char* const BTTaskOstrakEntityItemReservation::TaskNames[] = {"Reserve", "Remove Reservation", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityItemReservation, BehaviourNode,
                      "Puts a reservation on the action of an item or removes it. Fails when no position with an "
                      "action is set, or when it tries to reserve an action that has reached its maximum "
                      "number of reservations; otherwise succeeds. Reads the position with the action to "
                      "perform.", 0)

void BTTaskOstrakEntityItemReservation::RegisterProperties(RTTIPropertyManager* m)
{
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
    m->AddBoolProperty("TurnToTarget", &C::TurnToTarget, 0, nullptr,
                       "turn to the target instead of the position; fails without a target");
    m->AddBoolProperty("TurnToSnap", &C::TurnToSnap, 0, nullptr,
                       "instead of facing the position, turn the character to its left or right side, whichever is "
                       "nearer by angle");
    m->SetLastPropertyVersion(2);
}
