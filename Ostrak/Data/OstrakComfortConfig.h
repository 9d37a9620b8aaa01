// OstrakComfortConfig: the comfort levels and the shelter description texts. Loaded from "common/OstrakComfortConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakComfortConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakComfortConfig)
public:
    OstrakComfortConfig() = default;
    ~OstrakComfortConfig() override = default;
    OstrakComfortConfig(const OstrakComfortConfig&) = delete;
    OstrakComfortConfig& operator=(const OstrakComfortConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakComfortConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Comfort Config"; }
    void Clear() override {}
};

extern OstrakComfortConfig gOstrakComfortConfig;
