// OstrakSmartObjectsConfig: the interaction slots of the shelter's usable objects. Loaded from "common/OstrakSmartObjectsConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakSmartObjectsConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakSmartObjectsConfig)
public:
    OstrakSmartObjectsConfig() = default;
    ~OstrakSmartObjectsConfig() override = default;
    OstrakSmartObjectsConfig(const OstrakSmartObjectsConfig&) = delete;
    OstrakSmartObjectsConfig& operator=(const OstrakSmartObjectsConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakSmartObjectsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Smart Objects Config"; }
    void Clear() override {}
};

extern OstrakSmartObjectsConfig gOstrakSmartObjectsConfig;
