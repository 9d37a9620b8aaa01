// OstrakWinterConfig: what winter needs - the named temperature curves that
// timelines copy, the temperatures at which winter and its effects begin,
// the item tag removed when winter ends, how many choppable objects vanish
// per winter day, and the breath-steam effect of characters in the cold.
// Loaded from "common/OstrakWinterConfig.bin"; read by the game thread.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

// One point of a temperature curve.
struct OstrakTemperatureSettings
{
    float Temperature = 0.0f;
    uint32_t Day = 0;

    RTTI_DECLARE_RECORD(OstrakTemperatureSettings)
};

// A named temperature curve, its points in ascending Day.
struct OstrakWinterConfigEntry
{
    NameString Name;
    DynArray<OstrakTemperatureSettings> TemperatureSet;

    RTTI_DECLARE_RECORD(OstrakWinterConfigEntry)
};

// Winter multipliers of one trading item (registered for data only).
struct OstrakTradingItemWinterEntry
{
    float ValueMultiplier = 1.0f;
    float CountMultiplier = 1.0f;
    NameString Name;

    RTTI_DECLARE_RECORD(OstrakTradingItemWinterEntry)
};

class OstrakWinterConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakWinterConfig)
public:
    OstrakWinterConfig();
    ~OstrakWinterConfig() override = default;
    OstrakWinterConfig(const OstrakWinterConfig&) = delete;
    OstrakWinterConfig& operator=(const OstrakWinterConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakWinterConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Winter Config"; }
    // Empties the curves, the four names and the vanish counts; the
    // thresholds, DebugWinter and the steam numbers stay.
    void Clear() override;
    // Prefetches the standing, then the moving steam template.
    void PreloadTemplates() override;

    // The first curve of that name (interned-name identity), or null.
    const OstrakWinterConfigEntry* FindEntry(const NameString& name) const;

    NameString FuelTag;
    NameString SteamTemplate;
    NameString SteamTemplateLocomotion;
    NameString RemoveItemsMatchingTagAfterWinter;
    float SteamFrequency = -1.0f;
    float SteamRand = 0.0f;
    float SteamFrequencyLocomotionMult = 1.0f;
    bool DebugWinter = false;
    uint32_t VanishFuelMin = 0;
    uint32_t VanishFuelMax = 0;
    uint32_t VanishChoppingMin = 0;
    uint32_t VanishChoppingMax = 0;
    int32_t WinterStartsAt = 0;
    int32_t WinterEffectsStartsAt = 0;
    DynArray<OstrakWinterConfigEntry> Entries;
};

extern OstrakWinterConfig gOstrakWinterConfig;
