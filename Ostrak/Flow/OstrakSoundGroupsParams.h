// OstrakSoundGroupsParams: the groups of sounds the music and ambience director chooses from. Loaded from "common/OstrakSoundGroupsConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakSoundGroupsParams : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakSoundGroupsParams)
public:
    OstrakSoundGroupsParams() = default;
    ~OstrakSoundGroupsParams() override = default;
    OstrakSoundGroupsParams(const OstrakSoundGroupsParams&) = delete;
    OstrakSoundGroupsParams& operator=(const OstrakSoundGroupsParams&) = delete;

    const char* GetConfigName() const override { return "OstrakSoundGroupsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Sound Groups Config"; }
    void Clear() override {}
};

extern OstrakSoundGroupsParams gOstrakSoundGroupsParams;
