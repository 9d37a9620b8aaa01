// OstrakTriggerConfig: the per-timeline video triggers. Loaded from "common/TriggerConfig.bin".
// The configuration takes its place in the game delegate's table with its
// file and editor names; its records join it together with the code that
// reads them, so for now it registers no properties and Clear has nothing to
// empty.
#pragma once

#include "Core/RTTIRegistration.h"
#include "Core/NameString.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakTriggerConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakTriggerConfig)
public:
    OstrakTriggerConfig() = default;
    ~OstrakTriggerConfig() override = default;
    OstrakTriggerConfig(const OstrakTriggerConfig&) = delete;
    OstrakTriggerConfig& operator=(const OstrakTriggerConfig&) = delete;

    const char* GetConfigName() const override { return "TriggerConfig"; }
    const char* GetDisplayName() const override { return "Trigger Config"; }
    void Clear() override {}

    // A character entered a trigger (no trigger rules are loaded yet, so
    // nothing reacts).
    void OnTrigger(const NameString& characterName, const NameString& triggerName)
    {
        (void)characterName, (void)triggerName;
    }
};

extern OstrakTriggerConfig gOstrakTriggerConfig;
