// OstrakCustomScenariosConfig: the player-made scenario presets and their dweller building blocks. Loaded from "common/OstrakCustomScenariosConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakCustomScenariosConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakCustomScenariosConfig)
public:
    OstrakCustomScenariosConfig() = default;
    ~OstrakCustomScenariosConfig() override = default;
    OstrakCustomScenariosConfig(const OstrakCustomScenariosConfig&) = delete;
    OstrakCustomScenariosConfig& operator=(const OstrakCustomScenariosConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakCustomScenariosConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Custom Scenarios Config"; }
    void Clear() override {}
};

extern OstrakCustomScenariosConfig gOstrakCustomScenariosConfig;
