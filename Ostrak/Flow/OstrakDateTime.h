// The game's date and time: the day of the war with a clock. By day the
// clock runs from the morning hour to the evening hour, by night from the
// evening to the next morning; both are driven by a progress value from 0 to
// 1 that the day and night flow states advance. The one current date and
// time (gOstrakCurrentDateTime) is saved with every game. Game thread only.
#pragma once

#include <cstdint>

#include "Core/RTTIRegistration.h"

struct OstrakTime
{
    uint32_t Hours = 0;
    uint32_t Minutes = 0;

    // 12-hour clock text "hh:mm" (hours above 12 lose 12; 12 and 0 stay).
    static void Format(const OstrakTime& time, char (&text)[6]);
    // 24-hour clock text "hh:mm".
    static void Format24(const OstrakTime& time, char (&text)[6]);
    // Whether a comes strictly before b in the order of the game day: hours
    // before the main parameters' DayBeginHour belong to the night after it.
    static bool IsEarlier(const OstrakTime& a, const OstrakTime& b);

    RTTI_DECLARE_RECORD(OstrakTime)
};

// Registered only; nothing fills or reads it.
struct OstrakDate
{
    uint32_t Year = 0;
    uint32_t Month = 0;
    uint32_t Day = 0;

    RTTI_DECLARE_RECORD(OstrakDate)
};

struct OstrakCurrentDateTime
{
    uint32_t DayOfWar = 0;
    OstrakTime Time;
    bool Day = true;
    float Progress = 0.0f;
    // Real seconds of the current period (only the night clock reads it).
    float LengthInSeconds = 0.0f;

    // DayOfWar = day, then SetProgress(0).
    void SetDay(uint32_t day);
    // Progress = progress; Time from the day or the night clock.
    void SetProgress(float progress);

    // The clocks on the main parameters. The day clock corrects an evening
    // hour below the morning hour once, storing it back (+24).
    static OstrakTime ComputeDayClock(float progress);
    static OstrakTime ComputeNightClock(float progress, float lengthInSeconds);

    RTTI_DECLARE_RECORD(OstrakCurrentDateTime)
};

extern OstrakCurrentDateTime gOstrakCurrentDateTime;
// "The very beginning" for the diary's since-queries.
extern const OstrakTime gOstrakZeroTime;
extern const OstrakDate gOstrakZeroDate;
