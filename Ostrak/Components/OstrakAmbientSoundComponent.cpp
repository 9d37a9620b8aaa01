/*
 * Keeps at most one ambience per component, started on the after-init event and stopped when the
 * component leaves its host. The shared state is AmbientVoiceId, the director's handle that links
 * a start to its later stop. Both paths stop the held id before replacing it.
 */
#include "Ostrak/Components/OstrakAmbientSoundComponent.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"

RTTI_IMPLEMENT_CLASS(OstrakAmbientSoundComponentConfig, OstrakComponentConfig, "A looping ambience at an entity")

void OstrakAmbientSoundComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("SoundTableEntryName", &OstrakAmbientSoundComponentConfig::SoundTableEntryName, 0,
                             nullptr, "The sound entry of the ambience");
}

OstrakComponent* OstrakAmbientSoundComponentConfig::CreateComponent()
{
    return new OstrakAmbientSoundComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakAmbientSoundComponent, OstrakComponent, "Plays an ambience at its entity")

void OstrakAmbientSoundComponent::RegisterProperties(RTTIPropertyManager*) {}

OstrakAmbientSoundComponent::OstrakAmbientSoundComponent(OstrakAmbientSoundComponentConfig* config)
    : OstrakComponent(config), SoundConfig(config)
{
    EventList.Add(OSTRAK_EVENT_ONAFTERINIT);
}

void OstrakAmbientSoundComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    OstrakComponent::OnRemoveFromHost(host);
    gOstrakMusicDirector.StopAmbientSound(AmbientVoiceId);
    // After the reset, a second removal passes 0, as if nothing had been started, rather than an
    // id that was already stopped.
    AmbientVoiceId = 0;
}

void OstrakAmbientSoundComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data,
                                              void* result)
{
    if (eventId != OSTRAK_EVENT_ONAFTERINIT)
    {
        OstrakComponent::HandleEvent(host, eventId, data, result);
        return;
    }
    // A second initialisation does not leave the first sound running.
    gOstrakMusicDirector.StopAmbientSound(AmbientVoiceId);
    // Without a config the director gets an empty name and the id becomes -1. StopAmbientSound is
    // therefore called with 0 and -1 as well as with ids of running sounds.
    AmbientVoiceId = gOstrakMusicDirector.PlayAmbientSound(SoundConfig ? SoundConfig->SoundTableEntryName : NameString(),
                                                           GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr);
}
