// OstrakCustomScenariosConfig: the designer-made settings from which custom
// scenarios are built - limits and ranges of a custom scenario, temperature
// and winter settings, the difficulty levels offered (shelter attacks, price
// changes, vanishing items, visit types) and the building blocks of custom
// dwellers. Loaded from "common/OstrakCustomScenariosConfig.bin" at start-up
// and read-only afterwards; nothing in the game turns it into a game yet.
// One global instance, game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakCustomDwellerDefs.h"

class OstrakVisitTypeInfo;

// A closed range of floats; its text form is "[Min : Max]" with "%f".
struct OstrakFloatRangeDef
{
    float Min = 0.0f;
    float Max = 0.0f;

    // Appends the text form (no terminating zero).
    void Describe(DynArray<char>& out) const;

    RTTI_DECLARE_RECORD(OstrakFloatRangeDef)
};

struct OstrakCustomScenarioLocationGroupDistribution
{
    OstrakFloatRangeDef WarDurationRange;
    DynArray<float> GroupAmounts;

    RTTI_DECLARE_RECORD(OstrakCustomScenarioLocationGroupDistribution)
};

struct OstrakCustomScenarioTemperatureSettings
{
    uint32_t DaysBeforeWinter = 0;
    OstrakFloatRangeDef DailyTemperatureChange;
    OstrakFloatRangeDef TemperatureRange;

    RTTI_DECLARE_RECORD(OstrakCustomScenarioTemperatureSettings)
};

struct OstrakCustomScenarioWinterPowerSettings
{
    OstrakFloatRangeDef MinTeperatureRange;
    DynArray<OstrakFloatRangeDef> Duration;
    DynArray<int32_t> DaysToMinTemperatureByLength;

    RTTI_DECLARE_RECORD(OstrakCustomScenarioWinterPowerSettings)
};

struct OstrakCustomScenarioWinterSettings
{
    int32_t MaxTemperature = 0;
    DynArray<OstrakFloatRangeDef> StartDayPercentageRange;
    DynArray<OstrakCustomScenarioWinterPowerSettings> PowerSettings;

    RTTI_DECLARE_RECORD(OstrakCustomScenarioWinterSettings)
};

// Items whose prices change together; its text form is its first 20 names,
// each followed by "; ".
struct OstrakCustomScenarioPriceChangeBucketDef
{
    float OccuranceProbability = 1.0f;
    bool WinterOnly = false;
    DynArray<NameString> ItemNames;

    void Describe(DynArray<char>& out) const;

    RTTI_DECLARE_RECORD(OstrakCustomScenarioPriceChangeBucketDef)
};

// Kinds of items that may vanish; text form as the bucket's, of ItemTags.
struct OstrakCustomScenarioItemVanishingSettings
{
    DynArray<NameString> ItemTags;
    OstrakFloatRangeDef ValuePercentageRange;

    void Describe(DynArray<char>& out) const;

    RTTI_DECLARE_RECORD(OstrakCustomScenarioItemVanishingSettings)
};

// One difficulty level. Owns its visit-type objects.
struct OstrakCustomScenarioDifficultySettings
{
    OstrakCustomScenarioDifficultySettings() = default;
    ~OstrakCustomScenarioDifficultySettings();
    OstrakCustomScenarioDifficultySettings(const OstrakCustomScenarioDifficultySettings&) = delete;
    OstrakCustomScenarioDifficultySettings& operator=(const OstrakCustomScenarioDifficultySettings&) = delete;
    // Moves take the visit-type objects over (the source keeps the target's).
    OstrakCustomScenarioDifficultySettings(OstrakCustomScenarioDifficultySettings&& other) noexcept;
    OstrakCustomScenarioDifficultySettings& operator=(OstrakCustomScenarioDifficultySettings&& other) noexcept;

    NameString LocalizedDescription;
    DynArray<OstrakVisitTypeInfo*> VisitTypesSettings;
    bool EnabledInWinter = false;
    OstrakFloatRangeDef AttackDaysPercentage;
    OstrakFloatRangeDef AttackPower;
    OstrakFloatRangeDef BanditsAttackEventsCount;
    OstrakFloatRangeDef BanditsAttackEventsLength;
    uint32_t PriceEventsCount = 0;
    uint32_t MinDaysBetweenPriceEvents = 1;
    OstrakFloatRangeDef PriceEventDaysPercentage;
    OstrakFloatRangeDef PriceMultiplier;
    OstrakFloatRangeDef PriceMultiplierWinter;
    DynArray<OstrakCustomScenarioPriceChangeBucketDef> PriceChangeBuckets;
    OstrakFloatRangeDef VanishingEventsCount;
    OstrakFloatRangeDef VanishingEventDaysPercentage;
    DynArray<OstrakCustomScenarioItemVanishingSettings> VanishingItemTypes;

    RTTI_DECLARE_RECORD(OstrakCustomScenarioDifficultySettings)

private:
    void Swap(OstrakCustomScenarioDifficultySettings& other) noexcept;
};

class OstrakCustomScenariosConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakCustomScenariosConfig)
public:
    OstrakCustomScenariosConfig() { Clear(); }
    ~OstrakCustomScenariosConfig() override = default;
    OstrakCustomScenariosConfig(const OstrakCustomScenariosConfig&) = delete;
    OstrakCustomScenariosConfig& operator=(const OstrakCustomScenariosConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakCustomScenariosConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Custom Scenarios Config"; }
    // Empties the lists (destroying their records); the numbers, the two
    // names, the war duration, temperature and winter settings stay.
    void Clear() override;

    uint32_t MaxDwellers = 5;
    OstrakFloatRangeDef WarDuration;
    NameString VisitsGroupName;
    NameString LocationPackName;
    float MinLocationsToDaysRatio = 0.25f;
    DynArray<OstrakCustomScenarioLocationGroupDistribution> LocationGroupDistribution;
    DynArray<NameString> AvailableDwellerTemplates;
    OstrakCustomScenarioTemperatureSettings TeperatureSettings;
    OstrakCustomScenarioWinterSettings WinterSettings;
    DynArray<OstrakCustomScenarioDifficultySettings> DifficultySettings;
    DynArray<OstrakCustomDwellerTemplateDef> CustomDwellerTemplates;
    DynArray<OstrakCustomDwellerPortraitDef> CustomDwellerPortraits;
    DynArray<OstrakCustomDwellerPatternDef> CustomDwellerPatterns;
};

extern OstrakCustomScenariosConfig gOstrakCustomScenariosConfig;
