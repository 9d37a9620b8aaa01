// OstrakTradingConfig: the traders' offers and price rules. Loaded from "common/OstrakTradingConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakTradingConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakTradingConfig)
public:
    OstrakTradingConfig() = default;
    ~OstrakTradingConfig() override = default;
    OstrakTradingConfig(const OstrakTradingConfig&) = delete;
    OstrakTradingConfig& operator=(const OstrakTradingConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakTradingConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Trading Config"; }
    void Clear() override {}
};

extern OstrakTradingConfig gOstrakTradingConfig;
