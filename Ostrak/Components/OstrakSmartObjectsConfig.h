// OstrakSmartObjectsConfig: the shelter's global rules for smart objects,
// the items a computer-controlled character may use on its own (a chair, a
// table, a radio): which item templates count as smart objects, and the
// probability and time period a character without rules of its own uses.
// Loaded from "common/OstrakSmartObjectsConfig.bin".
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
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
    void Clear() override { SmartObjectTemplates.Reset(); }

    // Template names of the items that count as smart objects.
    DynArray<NameString> SmartObjectTemplates;
    float Probability = 1.0f;
    float TimePeriod = 1.0f;
};

extern OstrakSmartObjectsConfig gOstrakSmartObjectsConfig;
