/*
 * Registers two kinds of multiplier entries and answers two sound queries from them. The
 * configuration owns the lists, and CreateComponent hands that configuration to a new component.
 * For each query the component searches the matching list by sound name and writes the factor into
 * the query record that came as the event's data; the result argument is only passed on to the
 * base class. Nothing is cached, so an edited list takes effect with the next query.
 */
#include "Ostrak/Components/OstrakOverrideSoundParamsComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"

RTTI_IMPLEMENT_RECORD(OstrakOverrideHearableSoundParamsEntry, "Sound entries whose volume is multiplied")

void OstrakOverrideHearableSoundParamsEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakOverrideHearableSoundParamsEntry C;
    m->AddFloatProperty("VolumeMultiplier", &C::VolumeMultiplier, 0, nullptr, "Multiplies the entries' volume");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Sounds", &C::Sounds, 0, nullptr,
                                                                        "Sound entry names");
}

RTTI_IMPLEMENT_RECORD(OstrakOverrideGameplaySoundParamsEntry, "Gameplay sounds whose range is multiplied")

void OstrakOverrideGameplaySoundParamsEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakOverrideGameplaySoundParamsEntry C;
    m->AddFloatProperty("RangeMultiplier", &C::RangeMultiplier, 0, nullptr, "Multiplies the sounds' hearing range");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Sounds", &C::Sounds, 0, nullptr,
                                                                        "Gameplay sound names");
}

RTTI_IMPLEMENT_CLASS(OstrakOverrideSoundParamsComponentConfig, OstrakComponentConfig,
                     "Scales the volume and range of an entity's sounds")

void OstrakOverrideSoundParamsComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakOverrideSoundParamsComponentConfig C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakOverrideHearableSoundParamsEntry>>(
        "HearableSoundsMultipliers", &C::HearableSoundsMultipliers, 0x100000, nullptr,
        "Volume multipliers of sound entries");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakOverrideGameplaySoundParamsEntry>>(
        "GameplaySoundsMultipliers", &C::GameplaySoundsMultipliers, 0x100000, nullptr,
        "Range multipliers of gameplay sounds");
}

OstrakComponent* OstrakOverrideSoundParamsComponentConfig::CreateComponent()
{
    return new OstrakOverrideSoundParamsComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakOverrideSoundParamsComponent, OstrakComponent,
                              "Answers an entity's sound volume and range multipliers")

void OstrakOverrideSoundParamsComponent::RegisterProperties(RTTIPropertyManager*) {}

// The configuration pointer is kept a second time in its own type, so HandleEvent needs no cast to
// reach the lists. It may be null, in which case the component still lists both events but leaves
// the queries as they came.
OstrakOverrideSoundParamsComponent::OstrakOverrideSoundParamsComponent(OstrakOverrideSoundParamsComponentConfig* config)
    : OstrakComponent(config), SoundConfig(config)
{
    // These are the two ids HandleEvent has a branch for; keep the list and the branches in step.
    EventList.Add(OSTRAK_EVENT_GETSOUNDENTRYVOLUMEMULTIPLIER);
    EventList.Add(OSTRAK_EVENT_GETGAMEPLAYSOUNDRANGEMULTIPLIER);
}

namespace
{
// The multiplier of the first entry naming the sound, else 1.
template <class Entry, class Field>
float FirstMatch(const DynArray<Entry>& entries, Field field, const NameString& sound)
{
    // Field is a pointer to member, which lets both entry types share this search. Factors are not
    // combined: with a 0.5 entry naming A and B followed by a 2.0 entry naming B, B gets 0.5 and
    // the second entry is not reached for it.
    for (const Entry& entry : entries)
        if (entry.Sounds.Contains(sound))
            return entry.*field;
    return 1.0f;
}
}  // namespace

void OstrakOverrideSoundParamsComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data,
                                                     void* result)
{
    // The base class sees the event first, even when the early return below ends the work here.
    OstrakComponent::HandleEvent(host, eventId, data, result);
    // Without a configuration the asker's Multiplier stays untouched, whereas a configured
    // component writes 1 for a sound it does not know.
    if (!data || !SoundConfig)
        return;
    if (eventId == OSTRAK_EVENT_GETSOUNDENTRYVOLUMEMULTIPLIER)
    {
        // The event id alone tells what data points to, and the cast is unchecked, so a sender
        // must pair this id with this record type.
        auto* query = static_cast<OstrakSoundVolumeQuery*>(data);
        query->Multiplier = FirstMatch(SoundConfig->HearableSoundsMultipliers,
                                       &OstrakOverrideHearableSoundParamsEntry::VolumeMultiplier, query->SoundEntryName);
    }
    else if (eventId == OSTRAK_EVENT_GETGAMEPLAYSOUNDRANGEMULTIPLIER)
    {
        auto* query = static_cast<OstrakGameplaySoundRangeQuery*>(data);
        query->Multiplier = FirstMatch(SoundConfig->GameplaySoundsMultipliers,
                                       &OstrakOverrideGameplaySoundParamsEntry::RangeMultiplier, query->ParamsName);
    }
}
