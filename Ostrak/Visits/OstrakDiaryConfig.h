// OstrakDiaryConfig: the texts of the morning's day log and the tuning of the
// end-of-game log. Loaded from "common/OstrakDiaryConfig.bin" (class version
// 3); read-only during play. It also composes each dweller's day-log line from
// the levels of the parameters it names. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

class OstrakItemEntity;

// A text for one level (critical state, or a worst level that went down).
struct OstrakDiaryDwellerCriticalStateConfigHelper
{
    uint32_t Level = 0;
    NameString LocalizedText;

    RTTI_DECLARE_RECORD(OstrakDiaryDwellerCriticalStateConfigHelper)
};

// Main and appending texts of one parameter at one level; a not persistent
// text is used only on the day the level rose.
struct OstrakDiaryDwellerParamLevelConfig
{
    NameString ParamName;
    uint32_t Level = 0;
    NameString MainLocalizedText;
    NameString AppendingLocalizedText;
    bool Persistent = false;

    RTTI_DECLARE_RECORD(OstrakDiaryDwellerParamLevelConfig)
};

class OstrakDiaryConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakDiaryConfig)
public:
    OstrakDiaryConfig() { Clear(); }
    ~OstrakDiaryConfig() override = default;
    OstrakDiaryConfig(const OstrakDiaryConfig&) = delete;
    OstrakDiaryConfig& operator=(const OstrakDiaryConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakDiaryConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Day/End Log Config"; }
    // Empties the four text ids and the five lists; the numbers stay.
    void Clear() override;

    // The day-log line of one dweller (UTF-16, zero-terminated); empty when
    // the dweller gets no line. Logs "[DAY LOG] [%d]" and each parameter read.
    void BuildDayLogParamText(const OstrakItemEntity& dweller, DynArray<char16_t>& out) const;
    // The end log's size for a game of lastDay days: the budget of entries
    // (the days' power scaled, bounded by the minimum and the maximum) and
    // the child and protector events to take.
    void GetEndLogSize(int32_t lastDay, int32_t& budget, int32_t& childQuota) const;
    // Appends the text of id with the dweller's name as ^CharacterName^ and
    // the dweller's gender, then one zero; an empty id appends nothing.
    static void FormatCharacterText(const OstrakItemEntity& dweller, const NameString& id, DynArray<char16_t>& out);

    // Day log.
    NameString DayLogFirstDayTitle;
    NameString DayLogCalmNightDescription;
    NameString DayLogLateScavengerTitle;
    NameString DayLogMemoryHoleTitle;
    DynArray<NameString> DayLogTitles;  // by the day's severity 0..3
    DynArray<NameString> SignificantParamNames;
    uint32_t MinUniqueParamsForCriticalState = 0;
    DynArray<OstrakDiaryDwellerCriticalStateConfigHelper> CriticalStateSpecialTexts;
    DynArray<OstrakDiaryDwellerCriticalStateConfigHelper> ParamsLevelClearedTexts;
    DynArray<OstrakDiaryDwellerParamLevelConfig> DwellerParamLevels;
    // End log.
    float EndLogVelocity = 70.0f;
    uint32_t EndLogMinEntries = 0;
    uint32_t EndLogMaxEntries = 0;
    float EndLogEntriesFactorExp = 0.0f;
    float EndLogEntriesFactorMul = 0.0f;
    float EndLogEntriesFactorAdd = 0.0f;
    float MinPositiveEntriesPercentage = 0.3f;
    float MaxPositiveEntriesPercentage = 0.7f;
    float PositiveEntriesCountWeight = 1.5f;
    float PositiveEventsSpan = 0.0f;
    float NegativeEventsSpan = 0.0f;
    float EndLogDaysToChildEventsRatio = 0.2f;
};

extern OstrakDiaryConfig gOstrakDiaryConfig;
