// OstrakDLCConfig: the picture references of the story packs and the charity graffiti. Loaded from "common/OstrakDLCConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakDLCConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakDLCConfig)
public:
    OstrakDLCConfig() = default;
    ~OstrakDLCConfig() override = default;
    OstrakDLCConfig(const OstrakDLCConfig&) = delete;
    OstrakDLCConfig& operator=(const OstrakDLCConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakDLCConfig"; }
    const char* GetDisplayName() const override { return "Ostrak DLC Config"; }
    void Clear() override {}
};

extern OstrakDLCConfig gOstrakDLCConfig;
