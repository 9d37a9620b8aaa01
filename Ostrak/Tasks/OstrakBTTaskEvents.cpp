// Property tables of the Events tasks.
#include "Ostrak/Tasks/OstrakBTTaskEvents.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckLastNightsEventDecorator, BehaviourNode,
                      "Checks whether the given event happened last night.", 0)

void BTTaskOstrakEntityCheckLastNightsEventDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckLastNightsEventDecorator C;
    m->AddNameStringProperty("EventID", &C::EventID, 0, nullptr, "name of the event");
    m->AddNameStringProperty("EventSubID", &C::EventSubID, 0, nullptr,
                             "sub-name of the event; when empty, no filtering by sub-name");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr,
                       "check that the event did not happen last night");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckEventDecorator, BehaviourNode,
                      "Checks whether the given event has happened.", 0)

void BTTaskOstrakEntityCheckEventDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckEventDecorator C;
    m->AddNameStringProperty("EventID", &C::EventID, 0, nullptr, "name of the event");
    m->AddNameStringProperty("EventSubID", &C::EventSubID, 0, nullptr,
                             "sub-name of the event; when empty, no filtering by sub-name");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "check that the event has not happened");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakStartSoundFX, BehaviourNode,
                      "Starts a sound from the sound table; always succeeds. Writes the remembered sound (optional).", 0)

void BTTaskOstrakStartSoundFX::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakStartSoundFX C;
    m->AddNameStringProperty("SoundId", &C::SoundId, BINDABLE, nullptr, "id of the sound in the sound table");
    m->AddNameStringProperty("MountToEntity", &C::MountToEntity, 0, nullptr,
                             "name of the entity to which the sound is mounted; when empty, the sound plays without "
                             "a place in the scene");
    m->AddNameStringProperty("RememberSoundAs", &C::RememberSoundAs, 0, nullptr,
                             "name under which the sound is remembered; needed only when a tree is to stop the sound "
                             "later");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakStopSoundFX, BehaviourNode,
                      "Stops a sound started earlier by BTTaskOstrakStartSoundFX; always succeeds. Reads the "
                      "remembered sounds.", 0)

void BTTaskOstrakStopSoundFX::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("SoundName", &BTTaskOstrakStopSoundFX::SoundName, 0, nullptr,
                             "name under which the sound was remembered");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityBeginVisit, BehaviourNode,
                      "Starts a neighbourly visit by this entity; always succeeds.", 0)

void BTTaskOstrakEntityBeginVisit::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityJoinShelter, BehaviourNode,
                      "Makes the dweller join the shelter; always succeeds.", 0)

void BTTaskOstrakEntityJoinShelter::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityEnableCombatMode, BehaviourNode,
                      "Switches combat mode on or off for all dwellers; always succeeds.", 0)

void BTTaskOstrakEntityEnableCombatMode::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Enable", &BTTaskOstrakEntityEnableCombatMode::Enable, 0, nullptr,
                       "switch combat mode on (true) or off (false)");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityIsSelectedDecorator, BehaviourNode,
                      "Checks whether the entity is selected by the player. Reads the target (optional).", 0)

void BTTaskOstrakEntityIsSelectedDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityIsSelectedDecorator C;
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "inverts the condition");
    m->AddBoolProperty("CheckTarget", &C::CheckTarget, 0, nullptr,
                       "check the target instead of this entity; with no target set the node fails");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakIsDuringIntroDecorator, BehaviourNode,
                      "Checks whether the intro (the camera's approach at the start of the game) is running. The "
                      "condition is checked only on entering the decorator; the decorator does not interrupt "
                      "its subtree when the intro ends.", 0)

void BTTaskOstrakIsDuringIntroDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("InvertCondition", &BTTaskOstrakIsDuringIntroDecorator::InvertCondition, 0, nullptr,
                       "inverts the condition");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator, BehaviourNode,
                      "Checks whether the target is in a search in which this entity has not taken part yet; without "
                      "a target the node fails. Reads the target.", 0)

void BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityTargetHasTheSameGroupDecorator, BehaviourNode,
                      "Checks whether this entity and the target share a group tag. Reads the target.", 0)

void BTTaskOstrakEntityTargetHasTheSameGroupDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty(
        "InvertCondition", &BTTaskOstrakEntityTargetHasTheSameGroupDecorator::InvertCondition, 0, nullptr,
        "inverts the condition");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckNearEntitiesDecorator, BehaviourNode,
                      "Checks whether entities whose variables hold given values are nearby.", 0)

void BTTaskOstrakEntityCheckNearEntitiesDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    typedef BTTaskOstrakEntityCheckNearEntitiesDecorator C;
    m->AddFloatProperty("Range", &C::Range, 0, nullptr, "range within which entities are sought");
    m->AddNameStringProperty("ValueName", &C::ValueName, 0, nullptr, "name of the variable tested in the entities");
    m->AddMemberProperty<NameList>("AcceptedValues", &C::AcceptedValues, 0, nullptr,
                                   "an entity counts when its variable named ValueName holds one of these values");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "inverts the condition");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckNoiseDecorator, BehaviourNode,
                      "Makes sure that only one entity investigates a sound within a given range: when one entity "
                      "already runs the subtree below such a node for a position within the radius, the "
                      "decorator fails for the next entity. Reads the position.", 0)

void BTTaskOstrakEntityCheckNoiseDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("Range", &BTTaskOstrakEntityCheckNoiseDecorator::Range, 0, nullptr,
                        "radius within which an investigation already under way is looked for");
}
