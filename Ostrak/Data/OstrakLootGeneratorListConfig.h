// OstrakLootGeneratorListConfig: the named loot generators that fill locations and the shelter. Loaded from "common/OstrakLootGeneratorsConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakLootGeneratorListConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakLootGeneratorListConfig)
public:
    OstrakLootGeneratorListConfig() = default;
    ~OstrakLootGeneratorListConfig() override = default;
    OstrakLootGeneratorListConfig(const OstrakLootGeneratorListConfig&) = delete;
    OstrakLootGeneratorListConfig& operator=(const OstrakLootGeneratorListConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakLootGeneratorsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Loot Generators Config"; }
    void Clear() override {}
};

extern OstrakLootGeneratorListConfig gOstrakLootGeneratorListConfig;
