// Property tables of the memory and in-sight tasks (the sensor condition's
// is beside its logic in OstrakBTTaskSensorCondition.cpp).
#include "Ostrak/Tasks/OstrakBTTaskPerception.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityStateIconDecorator, BehaviourNode, nullptr, 0)

void BTTaskOstrakEntityStateIconDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("IconName", &BTTaskOstrakEntityStateIconDecorator::IconName, 0, nullptr,
                             "deprecated");
}

const char* const BTTaskOstrakEntityRememberedEnemy::TaskNames[] = {"Remember", "Forget", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityRememberedEnemy, BehaviourNode,
                      "Remembers the target (AttackTarget) with its position, anonymously or under a name, or "
                      "forgets it. Fails without a target. Writes the remembered entities (RememberedEnemies).",
                      0)

void BTTaskOstrakEntityRememberedEnemy::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityRememberedEnemy C;
    m->AddEnumProperty("Task", &C::Task, ENUM_NAMES, Names(TaskNames), "remember or forget");
    m->AddNameStringProperty("WithName", &C::WithName, BINDABLE, nullptr, "the name it is remembered under");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityRememberedEnemyDecorator, BehaviourNode,
                      "Sets the first entity remembered under the names (or anonymously) as the target; fails "
                      "when there is none. Reads the remembered entities; writes the target and the position.",
                      0)

void BTTaskOstrakEntityRememberedEnemyDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityRememberedEnemyDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "fail when such an entity is remembered; run the branch without a target when none is");
    m->AddMemberProperty<NameList>("OnlyRememberedWithNames", &C::OnlyRememberedWithNames, BINDABLE, nullptr,
                                   "take only entities remembered under these names");
    m->AddBoolProperty("SaveActualPosition", &C::SaveActualPosition, 0, nullptr,
                       "save where the entity is now, not where it was remembered");
    m->AddBoolProperty("SuccessOnFailure", &C::SuccessOnFailure, 0, nullptr, "succeed whenever it would fail");
    m->AddBoolProperty("GetLast", &C::GetLast, 0, nullptr, "take the last entity under a name, not the first");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsRememberedEnemyInSightDecorator, BehaviourNode,
                      "Sets a random entity remembered under the names that the sensors perceive as the target; "
                      "fails when none is. Writes the target and its remembered position.",
                      0)

void BTTaskOstrakEntityIsRememberedEnemyInSightDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsRememberedEnemyInSightDecorator C;
    m->AddBoolProperty("InSight", &C::InSight, 0, nullptr, "check sight");
    m->AddBoolProperty("Heard", &C::Heard, 0, nullptr, "check hearing");
    m->AddBoolProperty("OnlyActiveTargets", &C::OnlyActiveTargets, 0, nullptr, "only what is perceived now");
    m->AddMemberProperty<NameList>("OnlyRememberedWithNames", &C::OnlyRememberedWithNames, BINDABLE, nullptr,
                                   "the names whose entities are looked for");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsTaggedEntityInSightDecorator, BehaviourNode,
                      "Sets a random perceived entity with one of the tags as the target; fails when none is. "
                      "Writes the target and the position.",
                      0)

void BTTaskOstrakEntityIsTaggedEntityInSightDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsTaggedEntityInSightDecorator C;
    m->AddBoolProperty("InSight", &C::InSight, 0, nullptr, "check sight");
    m->AddBoolProperty("Heard", &C::Heard, 0, nullptr, "check hearing");
    m->AddBoolProperty("OnlyActiveTargets", &C::OnlyActiveTargets, 0, nullptr, "only what is perceived now");
    m->AddMemberProperty<NameList>("OnlyRememberedWithTags", &C::OnlyRememberedWithTags, BINDABLE, nullptr,
                                   "entities with any of these tags are looked for");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakTargetingDecorator, BehaviourNode,
                      "Aims at the target, or at an entity remembered under a name, while its branch runs.", 0)

void BTTaskOstrakTargetingDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakTargetingDecorator C;
    m->AddNameStringProperty("RememberedInsteadOfTargetName", &C::RememberedInsteadOfTargetName, BINDABLE, nullptr,
                             "aim at the entity remembered under this name instead");
    m->AddBoolProperty("OnlyTargetsInSight", &C::OnlyTargetsInSight, 0, nullptr, "aim only while it is in sight");
}
