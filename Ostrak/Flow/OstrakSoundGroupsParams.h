// OstrakSoundGroupsParams: the groups of sounds the music and ambience
// director chooses from, loaded from "common/OstrakSoundGroupsConfig.bin". A
// group is found by the name of the sound list a sound entry chose, or by a
// fixed name such as "RADIO"; it says which of competing ambiences wins,
// whether entity-bound ambience may play beside it, and how it fades.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Envelope.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

enum OstrakSoundGroupPriority : uint32_t
{
    OSTRAK_SOUND_GROUP_LOW = 0,
    OSTRAK_SOUND_GROUP_MEDIUM = 1,
    OSTRAK_SOUND_GROUP_HIGH = 2,
};

class OstrakSoundGroupsParamsEntry : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakSoundGroupsParamsEntry)
public:
    // Fades in from 0 to 1 (x) and out from 1 to 0 (y) within one second
    // until the data says otherwise.
    OstrakSoundGroupsParamsEntry();
    ~OstrakSoundGroupsParamsEntry() override = default;
    OstrakSoundGroupsParamsEntry(const OstrakSoundGroupsParamsEntry&) = delete;
    OstrakSoundGroupsParamsEntry& operator=(const OstrakSoundGroupsParamsEntry&) = delete;

    virtual const char* GetEntryClassName() const { return "OstrakSoundGroupsParamsEntry"; }

    NameString Name;
    uint32_t Priority = OSTRAK_SOUND_GROUP_LOW;
    bool AcceptSecondaryAmbients = true;
    // x: fade-in level over the seconds since the fade began; y: fade-out level.
    TEnvelopeVector FadeCurves;
};

class OstrakSoundGroupsParams : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakSoundGroupsParams)
public:
    OstrakSoundGroupsParams() = default;
    ~OstrakSoundGroupsParams() override { Clear(); }
    OstrakSoundGroupsParams(const OstrakSoundGroupsParams&) = delete;
    OstrakSoundGroupsParams& operator=(const OstrakSoundGroupsParams&) = delete;

    const char* GetConfigName() const override { return "OstrakSoundGroupsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Sound Groups Config"; }
    void Clear() override;

    // The first group named so; a missing name is an error in the data, logged
    // on every lookup.
    const OstrakSoundGroupsParamsEntry* FindGroup(const NameString& name) const;
    // The first group's fade curves, or null, silently.
    const TEnvelopeVector* FindFadeCurves(const NameString& name) const;

    DynArray<OstrakSoundGroupsParamsEntry*> Groups;  // owned

private:
    const OstrakSoundGroupsParamsEntry* FindFirst(const NameString& name) const;
};

extern OstrakSoundGroupsParams gOstrakSoundGroupsParams;
