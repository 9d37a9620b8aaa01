// Property tables of the Memory tasks.
#include "Ostrak/Tasks/OstrakBTTaskMemory.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakRememberValue, BehaviourNode,
                      "Remembers a value under a name; a name holds one value, and a new one always replaces the "
                      "old. Fails only when no name is given. Reads the target when InTarget asks for it.", 0)

void BTTaskOstrakRememberValue::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakRememberValue C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "name under which the value is remembered");
    m->AddNameStringProperty("Value", &C::Value, BINDABLE, nullptr, "the value to remember");
    m->AddBoolProperty("PreserveValue", &C::PreserveValue, 0, nullptr, "keep the entry between runs of the scene");
    m->AddBoolProperty("GlobalValue", &C::GlobalValue, 0, nullptr,
                       "use the global blackboard instead of the entity's");
    m->AddBoolProperty("InTarget", &C::InTarget, 0, nullptr,
                       "write the value into the target instead of this entity; fails when no target is set");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakRememberRemoteValue, BehaviourNode,
                      "Remembers the value under the name in the memory of every entity of the scene that carries "
                      "the given tag. Fails only when no name is given.", 0)

void BTTaskOstrakRememberRemoteValue::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakRememberRemoteValue C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "name under which the value is remembered");
    m->AddNameStringProperty("Value", &C::Value, BINDABLE, nullptr, "the value to remember");
    m->AddNameStringProperty("TargetTag", &C::TargetTag, BINDABLE, nullptr,
                             "the entities with this tag receive the value");
    m->AddBoolProperty("PreserveValue", &C::PreserveValue, 0, nullptr, "keep the entry between runs of the scene");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckValueDecorator, BehaviourNode,
                      "Checks whether the given value is remembered under the given name; if so it runs its subtree, "
                      "else it fails. A name under which nothing was remembered holds the empty text.", 2)

void BTTaskOstrakCheckValueDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakCheckValueDecorator C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "the name checked");
    m->AddNameStringProperty("Value", &C::Value, BINDABLE, nullptr, "the value expected under that name");
    m->AddBoolProperty("SuccessOnFailure", &C::SuccessOnFailure, 0, nullptr,
                       "succeed whenever the decorator would fail");
    m->AddBoolProperty("BreakOnConditionChange", &C::BreakOnConditionChange, 0, nullptr,
                       "when the condition changes while the subtree runs, break the subtree off");
    m->AddBoolProperty("GlobalValue", &C::GlobalValue, 0, nullptr,
                       "read the global blackboard instead of the entity's");
    m->AddBoolProperty("InTarget", &C::InTarget, 0, nullptr,
                       "read the value from the target instead of this entity; fails when no target is set");
    m->SetLastPropertyVersion(2);
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckMutipleValuesDecorator, BehaviourNode,
                      "Checks whether any of the given values is remembered under the given name; if so it runs its "
                      "subtree, else it fails. A name under which nothing was remembered holds the empty text.", 0)

void BTTaskOstrakCheckMutipleValuesDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakCheckMutipleValuesDecorator C;
    m->AddNameStringProperty("Name", &C::ValueName, BINDABLE, nullptr, "the name checked");
    m->AddMemberProperty<NameList>("Values", &C::Values, BINDABLE, nullptr, "the values accepted under that name");
    m->AddBoolProperty("SuccessOnFailure", &C::SuccessOnFailure, 0, nullptr,
                       "succeed whenever the decorator would fail");
    m->AddBoolProperty("GlobalValue", &C::GlobalValue, 0, nullptr,
                       "read the global blackboard instead of the entity's");
}
