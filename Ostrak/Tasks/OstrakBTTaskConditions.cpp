// Property tables of the Conditions tasks.
#include "Ostrak/Tasks/OstrakBTTaskConditions.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckAnimationTagDecorator, BehaviourNode,
                      "Checks whether the entity carries the given animation tag; if so it runs its subtree, else it "
                      "fails. Reads the target when CheckTargetInsteadOfMe asks for it.", 0)

void BTTaskOstrakEntityCheckAnimationTagDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckAnimationTagDecorator C;
    m->AddNameStringProperty("Tag", &C::Tag, BINDABLE, nullptr, "the animation tag checked");
    m->AddBoolProperty("CheckTargetInsteadOfMe", &C::CheckTargetInsteadOfMe, 0, nullptr,
                       "check the tag on the target instead of this entity");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "invert: run the subtree when the tag is absent, fail when it is present");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckTriggerDecorator, BehaviourNode,
                      "Checks whether the entity has received a message of the given name from a game trigger "
                      "(OstrakTriggerEntity); if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityCheckTriggerDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("TriggerMessage", &BTTaskOstrakEntityCheckTriggerDecorator::TriggerMessage, 0, nullptr,
                             "name of the trigger's message");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCooldownDecorator, BehaviourNode,
                      "Lets its subtree start only once per set time, counted from the start of the subtree; the "
                      "first time it always lets the subtree run. A start attempted before the time has passed "
                      "fails.", 0)

void BTTaskOstrakCooldownDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakCooldownDecorator C;
    m->AddFloatProperty("CooldownTime", &C::CooldownTime, BINDABLE, nullptr,
                        "least time between starts of the subtree, in seconds");
    m->AddFloatProperty("CooldownTimeVar", &C::CooldownTimeVar, BINDABLE, nullptr,
                        "variation of that time, both ways");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityDisplayMessage, BehaviourNode,
                      "Marked deprecated; it shows a message for a time.", 0)

void BTTaskOstrakEntityDisplayMessage::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityDisplayMessage C;
    m->AddNameStringProperty("Message", &C::Message, BINDABLE, nullptr, "the message");
    m->AddFloatProperty("Duration", &C::Duration, BINDABLE, nullptr, "how long it is shown, in seconds");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityMakeSound, BehaviourNode,
                      "Starts the gameplay sound with the given id and attaches it to the entity; always succeeds.", 0)

void BTTaskOstrakEntityMakeSound::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("SoundId", &BTTaskOstrakEntityMakeSound::SoundId, BINDABLE, nullptr,
                             "id of the gameplay sound");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityPlaySoundFromTable, BehaviourNode,
                      "Starts an audio sound from the sound table and attaches it to the entity.", 0)

void BTTaskOstrakEntityPlaySoundFromTable::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("SoundId", &BTTaskOstrakEntityPlaySoundFromTable::SoundId, BINDABLE, nullptr,
                             "id of the sound in the sound table");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakHideCompoundElement, BehaviourNode,
                      "Hides or shows a named element of the entity's compound.", 0)

void BTTaskOstrakHideCompoundElement::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakHideCompoundElement C;
    m->AddNameStringProperty("ChildName", &C::ChildName, BINDABLE, nullptr, "name of the element");
    m->AddBoolProperty("Hide", &C::Hide, BINDABLE, nullptr, "hide (true) or show (false) it");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckParameterLevelDecorator, BehaviourNode,
                      "Checks the level of one of the entity's parameters; when it stands in the given relation to "
                      "the given level it runs its subtree, else it fails. When the level changes during the "
                      "subtree so that the relation no longer holds, the subtree is broken off with FAILURE.", 0)

void BTTaskOstrakEntityCheckParameterLevelDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckParameterLevelDecorator C;
    m->AddNameStringProperty("Parameter", &C::Parameter, 0, nullptr, "name of the watched parameter");
    m->AddIntProperty("Level", &C::Level, 0, nullptr, "the level compared with");
    m->AddEnumProperty("Relation", &C::Relation, ENUM_NAMES, Names(RelationNames),
                       "relation between the parameter's current level and Level that lets the subtree run");
    m->AddBoolProperty("CheckTargetInsteadOfMe", &C::CheckTargetInsteadOfMe, 0, nullptr,
                       "check the target's parameter; without a target the decorator fails at once");
}

const char* const BTTaskOstrakEntityCheckParameterLevelChangeDecorator::DirectionNames[] = {"Any", "Up", "Down", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckParameterLevelChangeDecorator, BehaviourNode,
                      "Runs its subtree when the level of the chosen parameter has changed in the given way, else "
                      "fails.", 0)

void BTTaskOstrakEntityCheckParameterLevelChangeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckParameterLevelChangeDecorator C;
    m->AddNameStringProperty("Parameter", &C::Parameter, 0, nullptr, "name of the parameter");
    m->AddIntProperty("From", &C::From, 0, nullptr, "level from which the change happened");
    m->AddBoolProperty("UseFrom", &C::UseFrom, 0, nullptr, "check From");
    m->AddIntProperty("To", &C::To, 0, nullptr, "level to which the change happened");
    m->AddBoolProperty("UseTo", &C::UseTo, 0, nullptr, "check To");
    m->AddEnumProperty(
        "Direction", &C::Direction, ENUM_NAMES, Names(BTTaskOstrakEntityCheckParameterLevelChangeDecorator::DirectionNames),
        "direction of the change");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckInventoryDecorator, BehaviourNode,
                      "Checks whether the entity has a number of the given item in its inventory within the given "
                      "bounds; if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityCheckInventoryDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckInventoryDecorator C;
    m->AddNameStringProperty("InventoryItemName", &C::InventoryItemName, BINDABLE, nullptr, "the item");
    m->AddIntProperty("MinimalCount", &C::MinimalCount, BINDABLE, nullptr, "least number; negative: not checked");
    m->AddIntProperty("MaximalCount", &C::MaximalCount, BINDABLE, nullptr, "greatest number; negative: not checked");
    m->AddBoolProperty("CheckShelterItems", &C::CheckShelterItems, BINDABLE, nullptr,
                       "check the shelter's inventory instead of the character's");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckMultipleInventoryDecorator, BehaviourNode,
                      "Checks whether the entity has a number of any of the given items in its inventory within the "
                      "given bounds; if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityCheckMultipleInventoryDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckMultipleInventoryDecorator C;
    m->AddMemberProperty<NameList>("InventoryItemNames", &C::InventoryItemNames, 0, nullptr, "the items");
    m->AddIntProperty("MinimalCount", &C::MinimalCount, BINDABLE, nullptr, "least number; negative: not checked");
    m->AddIntProperty("MaximalCount", &C::MaximalCount, BINDABLE, nullptr, "greatest number; negative: not checked");
    m->AddBoolProperty("CheckShelterItems", &C::CheckShelterItems, BINDABLE, nullptr,
                       "check the shelter's inventory instead of the character's");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsDuringMovementDecorator, BehaviourNode,
                      "Checks whether the entity is moving; if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityIsDuringMovementDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("InvertCondition", &BTTaskOstrakEntityIsDuringMovementDecorator::InvertCondition, 0, nullptr,
                       "invert: check that the entity stands still");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsDuringSpecialMovementDecorator, BehaviourNode,
                      "Checks whether the entity is in one of the special movements chosen by the properties "
                      "(stairs, ladder); if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityIsDuringSpecialMovementDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsDuringSpecialMovementDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "invert: check that the entity is in no special movement");
    m->AddBoolProperty("CheckStairs", &C::CheckStairs, 0, nullptr, "stairs count");
    m->AddBoolProperty("CheckLadder", &C::CheckLadder, 0, nullptr, "a ladder counts");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakIsWinterDecorator, BehaviourNode,
                      "Checks whether it is winter; if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakIsWinterDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("InvertCondition", &BTTaskOstrakIsWinterDecorator::InvertCondition, 0, nullptr,
                       "invert the condition");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsScavengeModeDecorator, BehaviourNode,
                      "Checks whether the entity is on a scavenging map; if so it runs its subtree, else it fails.", 0)

void BTTaskOstrakEntityIsScavengeModeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("InvertCondition", &BTTaskOstrakEntityIsScavengeModeDecorator::InvertCondition, 0, nullptr,
                       "invert: check that the entity is not on a scavenging map");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator, BehaviourNode,
                      "Checks whether the entity faces the target; if so it runs its subtree, else it fails; it also "
                      "fails without a target. Reads the target.", 0)

void BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty(
        "BreakOnConditionChange", &BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator::BreakOnConditionChange, 0, nullptr,
        "when the condition turns while the subtree runs, break the decorator off");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsInTriggerDecorator, BehaviourNode,
                      "Checks whether this entity is inside the trigger of the given name; hierarchical triggers are "
                      "supported. When no trigger of that name exists, or the target is to be tested and no "
                      "target is set, the node fails at once. Reads the target (optional).", 0)

void BTTaskOstrakEntityIsInTriggerDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsInTriggerDecorator C;
    m->AddNameStringProperty("TriggerName", &C::TriggerName, BINDABLE, nullptr, "name of the trigger");
    m->AddBoolProperty("CheckTargetInsteadOfMe", &C::CheckTargetInsteadOfMe, 0, nullptr,
                       "test the target instead of this entity");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "check that the entity is not in the trigger");
    m->AddBoolProperty("BreakOnConditionBreakWithSuccess", &C::BreakOnConditionBreakWithSuccess, 0, nullptr,
                       "when the condition stops holding while the subtree runs, stop the subtree with SUCCESS");
    m->AddBoolProperty("BreakOnConditionBreakWithFailure", &C::BreakOnConditionBreakWithFailure, 0, nullptr,
                       "when the condition stops holding while the subtree runs, stop the subtree with FAILURE");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckLocationTagDecorator, BehaviourNode,
                      "Checks whether the location carries a given tag.", 0)

void BTTaskOstrakCheckLocationTagDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Tag", &BTTaskOstrakCheckLocationTagDecorator::Tag, BINDABLE, nullptr, "tag to check");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckDistanceToTargetDecorator, BehaviourNode,
                      "Checks the distance from this entity (or from a remembered entity, or from the position "
                      "itself, as the properties choose) to the target. Reads the target, the remembered "
                      "entities (optional) and the position (optional).", 0)

void BTTaskOstrakEntityCheckDistanceToTargetDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckDistanceToTargetDecorator C;
    m->AddFloatProperty("Distance", &C::Distance, BINDABLE, nullptr, "limit distance of the test");
    m->AddEnumProperty("Relation", &C::Relation, BINDABLE_ENUM, Names(RelationNames),
                       "relation between the measured distance and Distance that satisfies the decorator");
    m->AddNameStringProperty("RememberedInsteadOfMeName", &C::RememberedInsteadOfMeName, BINDABLE, nullptr,
                             "when given, the entity remembered under this name is compared with the target instead "
                             "of this entity; when several entities are remembered under the name, one of them "
                             "meeting the condition is enough");
    m->AddBoolProperty("PositionInsteadOfTarget", &C::PositionInsteadOfTarget, 0, nullptr,
                       "measure the distance to the position instead of to the target or the remembered entity");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakDwellerAnyShootTargetsDecorator, BehaviourNode,
                      "Checks whether the dweller has any targets it could shoot at.", 0)

void BTTaskOstrakDwellerAnyShootTargetsDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakCheckGoToDestinationDecorator, BehaviourNode,
                      "Deprecated. Checks whether the position carries any of the given tags. Reads the position.", 0)

void BTTaskOstrakCheckGoToDestinationDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<NameList>("Tags", &BTTaskOstrakCheckGoToDestinationDecorator::Tags, 0, nullptr,
                                   "tags to check");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsDuringNPCRequestDecorator, BehaviourNode,
                      "Checks whether the entity is trading (an NPC request). When the entity ends the trade while "
                      "the subtree runs, the decorator interrupts the subtree and fails.", 0)

void BTTaskOstrakEntityIsDuringNPCRequestDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsDuringNPCRequestDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "check that the entity is not trading");
    m->AddBoolProperty("ReturnSuccessOnBreak", &C::ReturnSuccessOnBreak, 0, nullptr,
                       "succeed when the subtree is interrupted this way");
}

const char* const BTTaskOstrakEntityCheckLastNPCRequestResultDecorator::CheckSuccessNames[] = {"Failure", "Success", "Wait", "Cant make it", "Important Success", "Postpone", nullptr};

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckLastNPCRequestResultDecorator, BehaviourNode,
                      "Checks the result of the last trade; while there has been none, the node always fails.", 0)

void BTTaskOstrakEntityCheckLastNPCRequestResultDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddEnumProperty(
        "CheckSuccess", &BTTaskOstrakEntityCheckLastNPCRequestResultDecorator::CheckSuccess, ENUM_NAMES, Names(BTTaskOstrakEntityCheckLastNPCRequestResultDecorator::CheckSuccessNames),
        "the result of the last request that satisfies the decorator");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckIfIsInCombatModeDecorator, BehaviourNode,
                      "Checks whether this entity is in combat mode; only dwellers have a combat mode.", 0)

void BTTaskOstrakEntityCheckIfIsInCombatModeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckIfIsInCombatModeDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "check that the entity is not in combat mode");
    m->AddBoolProperty("CheckOnlyOnEnter", &C::CheckOnlyOnEnter, 0, nullptr,
                       "check only once, on entering the decorator");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator, BehaviourNode,
                      "Checks whether the target is in combat mode; only dwellers have a combat mode. Without a "
                      "target the node fails. Reads the target.", 0)

void BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "check that the target is not in combat mode");
    m->AddBoolProperty("CheckOnlyOnEnter", &C::CheckOnlyOnEnter, 0, nullptr,
                       "check only once, on entering the decorator");
}
