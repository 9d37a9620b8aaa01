// OstrakVisitsSystemConfig: the visit groups and visit types of the visits system. Loaded from "common/OstrakVisitsConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakVisitsSystemConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakVisitsSystemConfig)
public:
    OstrakVisitsSystemConfig() = default;
    ~OstrakVisitsSystemConfig() override = default;
    OstrakVisitsSystemConfig(const OstrakVisitsSystemConfig&) = delete;
    OstrakVisitsSystemConfig& operator=(const OstrakVisitsSystemConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakVisitsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Visits Config"; }
    void Clear() override {}
};

extern OstrakVisitsSystemConfig gOstrakVisitsSystemConfig;
