// Property tables of the CombatSensing tasks.
#include "Ostrak/Tasks/OstrakBTTaskCombatSensing.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityGetRememberedEnemies, BehaviourNode,
                      "Copies the target's remembered entities into this entity's memory without duplicating "
                      "records. Fails when there is no target, otherwise always succeeds. Reads the target and "
                      "its remembered entities.", 0)

void BTTaskOstrakEntityGetRememberedEnemies::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityGetRememberedEnemies C;
    m->AddMemberProperty<NameList>("PassRememberedOnlyWithNames", &C::PassRememberedOnlyWithNames, BINDABLE, nullptr,
                                   "copy only the entities remembered under these names; empty: copy all");
    m->AddBoolProperty("UpdatePositionsOfAlreadyRemembered", &C::UpdatePositionsOfAlreadyRemembered, 0, nullptr,
                       "when an entity is already remembered under the same name, overwrite its remembered position");
}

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
