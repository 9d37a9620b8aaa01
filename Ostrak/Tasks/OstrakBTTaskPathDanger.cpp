// Property tables of the PathDanger tasks.
#include "Ostrak/Tasks/OstrakBTTaskPathDanger.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator, BehaviourNode,
                      "Checks whether a dangerous module (stairs, a ladder, a hole, an edge) next to which a dweller "
                      "stands, within the given distance, lies on this entity's path. Writes the target "
                      "(optional) and the position (optional).", 0)

void BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator C;
    m->AddBoolProperty("SaveModuleAsTargetAndPosition", &C::SaveModuleAsTargetAndPosition, 0, nullptr,
                       "save the module found as the target and the position");
    m->AddFloatProperty("DistanceFromModuleToDweller", &C::DistanceFromModuleToDweller, 0, nullptr,
                        "largest distance of the module from a dweller for the module to count as dangerous");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "inverts the condition; when true, the decorator never saves a new target and position");
    m->AddBoolProperty("Is Stairs Danger", &C::IsStairsDanger, 0, nullptr, "stairs are dangerous");
    m->AddBoolProperty("Is Edge left Danger", &C::IsEdgeLeftDanger, 0, nullptr,
                       "a drop or climb on the left is dangerous");
    m->AddBoolProperty("Is Edge right Danger", &C::IsEdgeRightDanger, 0, nullptr,
                       "a drop or climb on the right is dangerous");
    m->AddBoolProperty("Is Hole Danger", &C::IsHoleDanger, 0, nullptr, "a hole is dangerous");
    m->AddBoolProperty("Is Ladder Danger", &C::IsLadderDanger, 0, nullptr, "a ladder is dangerous");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySetResolvePositionConflicts, BehaviourNode, "", 0)

void BTTaskOstrakEntitySetResolvePositionConflicts::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty(
        "ResolvePositionConflicts", &BTTaskOstrakEntitySetResolvePositionConflicts::ResolvePositionConflicts, BINDABLE, nullptr,
        "the setting to apply");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntitySetResolvePositionConflictsDecorator, BehaviourNode, "", 0)

void BTTaskOstrakEntitySetResolvePositionConflictsDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty(
        "ResolvePositionConflicts", &BTTaskOstrakEntitySetResolvePositionConflictsDecorator::ResolvePositionConflicts, BINDABLE, nullptr,
        "the setting to apply");
}
