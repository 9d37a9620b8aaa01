// Property tables of the Timing tasks.
#include "Ostrak/Tasks/OstrakBTTaskTiming.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEnsureMaxExecutionTimeDecorator, BehaviourNode,
                      "Makes sure that its subtree does not run longer than a given time.", 0)

void BTTaskOstrakEnsureMaxExecutionTimeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEnsureMaxExecutionTimeDecorator C;
    m->AddFloatProperty("Time", &C::Time, BINDABLE, nullptr, "longest run time of the subtree");
    m->AddBoolProperty("SuccessOnTimeout", &C::SuccessOnTimeout, BINDABLE, nullptr,
                       "succeed (true) or fail (false) when the time is exceeded");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakExecuteOnlyOnceDecorator, BehaviourNode,
                      "Makes sure that its subtree runs only once in the entity's life.", 0)

void BTTaskOstrakExecuteOnlyOnceDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("ReturnFailure", &BTTaskOstrakExecuteOnlyOnceDecorator::ReturnFailure, 0, nullptr,
                       "fail on a later attempt to run it");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakResetStopper, BehaviourNode,
                      "Resets the stopper of the given name with the given time: from the reset on the stopper is "
                      "active for that time and then becomes inactive. Always succeeds.", 0)

void BTTaskOstrakResetStopper::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakResetStopper C;
    m->AddNameStringProperty("StopperName", &C::StopperName, BINDABLE, nullptr, "name of the stopper");
    m->AddFloatProperty("Time", &C::Time, BINDABLE, nullptr,
                        "how long the stopper stays active, in seconds; a negative time deactivates the stopper "
                        "completely");
    m->AddBoolProperty("IsSmartItemTimer", &C::IsSmartItemTimer, 0, nullptr,
                       "take the time from the entity's OstrakSmartObjectsComponent instead of from Time");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckStopperDecorator, BehaviourNode,
                      "Checks whether the stopper of the given name is active. When the stopper becomes inactive "
                      "while the subtree runs, the subtree is interrupted and the node fails (the default, "
                      "which a property changes). A stopper reset with a negative time makes this decorator "
                      "fail always.", 0)

void BTTaskOstrakCheckStopperDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakCheckStopperDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "check that the stopper is inactive");
    m->AddNameStringProperty("StopperName", &C::StopperName, BINDABLE, nullptr, "name of the stopper");
    m->AddBoolProperty("CheckOnlyOnEnter", &C::CheckOnlyOnEnter, 0, nullptr,
                       "check the stopper only once, on entering the decorator");
}

const char* const BTTaskOstrakEntityChangeIntValue::OperationNames[] = {"Set", "Add", "Sub", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityChangeIntValue, BehaviourNode,
                      "Changes the number stored under the given name; always succeeds.", 0)

void BTTaskOstrakEntityChangeIntValue::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityChangeIntValue C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "name of the number variable");
    m->AddEnumProperty(
        "Operation", &C::Operation, BINDABLE_ENUM, Names(BTTaskOstrakEntityChangeIntValue::OperationNames),
        "operation between the variable named Name and Value");
    m->AddIntProperty("Value", &C::Value, BINDABLE, nullptr, "the number used");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckIntDecorator, BehaviourNode,
                      "Checks a number variable against a condition.", 0)

void BTTaskOstrakEntityCheckIntDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckIntDecorator C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "name of the number variable");
    m->AddIntProperty("Value", &C::Value, BINDABLE, nullptr, "number to compare with");
    m->AddEnumProperty("Relation", &C::Relation, ENUM_NAMES, Names(RelationNames),
                       "relation between the variable's value and Value that satisfies the decorator");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakValueComparatorDecorator, BehaviourNode,
                      "Checks whether Value1 equals Value2; the values are meant to be set through listeners and "
                      "speakers.", 0)

void BTTaskOstrakValueComparatorDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakValueComparatorDecorator C;
    m->AddNameStringProperty("Value1", &C::Value1, BINDABLE, nullptr, "first value");
    m->AddNameStringProperty("Value2", &C::Value2, BINDABLE, nullptr, "second value");
    m->AddBoolProperty("SuccessOnFailure", &C::SuccessOnFailure, 0, nullptr,
                       "when the values differ, succeed instead of failing; the subtree does not run either way");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckGameDayDecorator, BehaviourNode,
                      "Checks the number of the current day against a condition.", 0)

void BTTaskOstrakCheckGameDayDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakCheckGameDayDecorator C;
    m->AddMemberProperty<RTTIPropertyUnsigned>("Value", &C::Value, BINDABLE, nullptr, "day number to compare with");
    m->AddEnumProperty("Relation", &C::Relation, ENUM_NAMES, Names(RelationNames),
                       "relation between the day number and Value that satisfies the decorator");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityGetAIConstantsDecorator, BTTaskChangePropertyDecorator,
                      "Takes the AI constants of the entity and plugs them into the speakers.", 0)

void BTTaskOstrakEntityGetAIConstantsDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }
