// OstrakOverrideSoundParamsComponent: per sound name, scales the volume of
// its entity's sound entries and the hearing range of its gameplay sounds,
// by answering the two queries the game entity and the scene send. The
// first entry that names the sound wins; a sound no entry names answers 1.
// Stateless; game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Entities/OstrakComponentBase.h"

// Sound entries whose volume is multiplied.
struct OstrakOverrideHearableSoundParamsEntry
{
    float VolumeMultiplier = 1.0f;
    DynArray<NameString> Sounds;

    RTTI_DECLARE_RECORD(OstrakOverrideHearableSoundParamsEntry)
};

// Gameplay sounds whose hearing range is multiplied.
struct OstrakOverrideGameplaySoundParamsEntry
{
    float RangeMultiplier = 1.0f;
    DynArray<NameString> Sounds;

    RTTI_DECLARE_RECORD(OstrakOverrideGameplaySoundParamsEntry)
};

class OstrakOverrideSoundParamsComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakOverrideSoundParamsComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakOverrideSoundParamsComponentConfig"; }
    OstrakComponent* CreateComponent() override;

    DynArray<OstrakOverrideHearableSoundParamsEntry> HearableSoundsMultipliers;
    DynArray<OstrakOverrideGameplaySoundParamsEntry> GameplaySoundsMultipliers;
};

class OstrakOverrideSoundParamsComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakOverrideSoundParamsComponent)
public:
    explicit OstrakOverrideSoundParamsComponent(OstrakOverrideSoundParamsComponentConfig* config = nullptr);

    // Each query starts from 1, so with several such components on one
    // entity the last to answer decides.
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

private:
    OstrakOverrideSoundParamsComponentConfig* SoundConfig = nullptr;
};
