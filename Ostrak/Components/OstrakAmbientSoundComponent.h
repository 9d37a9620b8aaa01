// OstrakAmbientSoundComponent: a looping ambience at its entity (a humming
// generator, rain on a window) from the entity's first full initialisation
// until the component leaves it; the music director plays it and picks its
// variant by the current tags. Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

class OstrakAmbientSoundComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakAmbientSoundComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakAmbientSoundComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    NameString SoundTableEntryName;
};

class OstrakAmbientSoundComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakAmbientSoundComponent)
public:
    // OSTRAK_EVENT_ONAFTERINIT starts the sound.
    explicit OstrakAmbientSoundComponent(OstrakAmbientSoundComponentConfig* config = nullptr);

    // Stops the sound; the id goes back to 0.
    void OnRemoveFromHost(OstrakComponentHost* host) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // The director's id of the sound (0 until started, -1 for no entry name).
    int32_t GetAmbientVoiceId() const { return AmbientVoiceId; }

private:
    OstrakAmbientSoundComponentConfig* SoundConfig = nullptr;
    int32_t AmbientVoiceId = 0;
};
