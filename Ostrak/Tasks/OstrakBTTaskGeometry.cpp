// Property tables of the Geometry tasks.
#include "Ostrak/Tasks/OstrakBTTaskGeometry.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySetDestinationAction, BehaviourNode,
                      "Sets the action to perform on an item from memory. When no item is remembered under the given "
                      "name, or the item has no action with the given tag, the node fails and sets nothing; "
                      "otherwise it sets the position with the action and succeeds. Reads the remembered "
                      "entities and the target (optional); writes the position with the action.", 0)

void BTTaskOstrakEntitySetDestinationAction::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntitySetDestinationAction C;
    m->AddNameStringProperty("RememberedItemName", &C::RememberedItemName, BINDABLE, nullptr,
                             "the item is the entity remembered under this name; when empty, the current target is "
                             "the item");
    m->AddNameStringProperty("ActionTag", &C::ActionTag, BINDABLE, nullptr,
                             "the item's action with this tag is assigned to the position");
    m->AddNameStringProperty("OverrideActionAnimation", &C::OverrideActionAnimation, BINDABLE, nullptr,
                             "when given, this animation is played as part of the action instead of the one from the "
                             "action's or item's configuration");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySaveDistanceToTarget, BehaviourNode,
                      "Saves in the blackboard the distance from this entity (or from a remembered entity) to the "
                      "target, for later distance-change tests. Fails when there is no target (or no "
                      "remembered entity, when one is asked for); otherwise succeeds. Reads the target; writes "
                      "the saved distance.", 0)

void BTTaskOstrakEntitySaveDistanceToTarget::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty(
        "RememberedInsteadOfMeName", &BTTaskOstrakEntitySaveDistanceToTarget::RememberedInsteadOfMeName, BINDABLE, nullptr,
        "when given, the distance is measured from the entity remembered under this name instead of from this entity");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator, BehaviourNode,
                      "Checks how the distance from this entity (or from a remembered entity) to the target has "
                      "changed since the base distance was saved by BTTaskOstrakEntitySaveDistanceToTarget. "
                      "Reads the target, the saved distance and the remembered entities (optional).", 0)

void BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator C;
    m->AddFloatProperty("Distance", &C::Distance, BINDABLE, nullptr, "change of distance that meets the condition");
    m->AddEnumProperty("Relation", &C::Relation, BINDABLE_ENUM, Names(RelationNames),
                       "relation between the change of the distance (current against saved) and Distance that "
                       "satisfies the decorator");
    m->AddNameStringProperty("RememberedInsteadOfMeName", &C::RememberedInsteadOfMeName, BINDABLE, nullptr,
                             "when given, the entity remembered under this name is compared with the target instead "
                             "of this entity; when several entities are remembered under the name, one of them "
                             "meeting the condition is enough");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsTargetRememberedDecorator, BehaviourNode,
                      "Checks whether the target is remembered under any name; without a target the node fails. "
                      "Reads the target and the remembered entities.", 0)

void BTTaskOstrakEntityIsTargetRememberedDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty(
        "InvertCondition", &BTTaskOstrakEntityIsTargetRememberedDecorator::InvertCondition, 0, nullptr,
        "check that the target is not remembered");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator, BehaviourNode,
                      "Checks whether the target lies on this entity's current movement path; without a target the "
                      "node fails. Reads the target.", 0)

void BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty(
        "InvertCondition", &BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator::InvertCondition, 0, nullptr,
        "check that the target is not on the path");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckIfTargetIsOnSameFloorDecorator, BehaviourNode,
                      "Checks whether the target is on the same floor as this entity; without a target the node "
                      "fails. Reads the target.", 0)

void BTTaskOstrakEntityCheckIfTargetIsOnSameFloorDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckPositionDecorator, BehaviourNode,
                      "Checks whether the position meets the given conditions. Reads the position.", 0)

void BTTaskOstrakCheckPositionDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<NameList>(
        "ExcludeRoomsWithEntityTags", &BTTaskOstrakCheckPositionDecorator::ExcludeRoomsWithEntityTags, BINDABLE, nullptr,
        "fail when the position lies in a room with at least one entity carrying any of these tags");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator, BehaviourNode,
                      "Checks whether the target is within the range of the weapon in hand; without a target the "
                      "node always fails. Reads the target.", 0)

void BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator C;
    m->AddBoolProperty("FailOnNoWeapon", &C::FailOnNoWeapon, BINDABLE, nullptr, "fail when no weapon is held");
    m->AddBoolProperty("BreakOnConditionChange", &C::BreakOnConditionChange, 0, nullptr,
                       "watch the condition all the time instead of only on entering");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityRotateTowardsTargetDecorator, BehaviourNode,
                      "While its subtree runs, the entity turns towards the target automatically; always succeeds. "
                      "Reads the target.", 0)

void BTTaskOstrakEntityRotateTowardsTargetDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }
