// OstrakSoundParams: the music entries and the shelter's and locations' music lists. Loaded from "common/OstrakSoundConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakSoundParams : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakSoundParams)
public:
    OstrakSoundParams() = default;
    ~OstrakSoundParams() override = default;
    OstrakSoundParams(const OstrakSoundParams&) = delete;
    OstrakSoundParams& operator=(const OstrakSoundParams&) = delete;

    const char* GetConfigName() const override { return "OstrakSoundConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Sound Config"; }
    void Clear() override {}
};

extern OstrakSoundParams gOstrakSoundParams;
