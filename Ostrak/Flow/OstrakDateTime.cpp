/*
 * Converts the progress of a day or night into a clock time, and formats and compares such times.
 * SetProgress picks the formula by the Day flag and stores the result in Time, so Time does not
 * follow a later change of Day, LengthInSeconds or the main parameters until SetProgress runs
 * again. Both formulas reckon in fractional hours and pass whole minutes to SplitClock.
 */
#include "Ostrak/Flow/OstrakDateTime.h"

#include <cstdio>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Ostrak/Data/OstrakMainParams.h"

OstrakCurrentDateTime gOstrakCurrentDateTime;
const OstrakTime gOstrakZeroTime;
const OstrakDate gOstrakZeroDate;

RTTI_IMPLEMENT_RECORD(OstrakTime, "A clock time of the game day")

void OstrakTime::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakTime C;
    m->AddEnumProperty("Hours", &C::Hours, 0, nullptr, "Hours");
    m->AddEnumProperty("Minutes", &C::Minutes, 0, nullptr, "Minutes");
}

RTTI_IMPLEMENT_RECORD(OstrakDate, "A calendar date")

void OstrakDate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDate C;
    m->AddEnumProperty("Year", &C::Year, 0, nullptr, "Year");
    m->AddEnumProperty("Month", &C::Month, 0, nullptr, "Month");
    m->AddEnumProperty("Day", &C::Day, 0, nullptr, "Day");
}

RTTI_IMPLEMENT_RECORD(OstrakCurrentDateTime, "The day of the war and the clock")

void OstrakCurrentDateTime::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCurrentDateTime C;
    m->AddEnumProperty("DayOfWar", &C::DayOfWar, 0, nullptr, "Day of the war");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakTime>>("Time", &C::Time, 0, nullptr,
                                                                "The clock, derived from Progress");
    m->AddBoolProperty("Day", &C::Day, 0, nullptr, "The day clock runs (else the night clock)");
    m->AddFloatProperty("Progress", &C::Progress, 0, nullptr, "0 at the start of the period, 1 at its end");
    m->AddFloatProperty("LengthInSeconds", &C::LengthInSeconds, 0, nullptr, "Real length of the period");
}

namespace
{
// Whole minutes of a float hour value; hours mod 24 and minutes rounded
// down to the granularity (0 gives 0 minutes).
OstrakTime SplitClock(uint32_t totalMinutes, uint32_t granularity)
{
    OstrakTime time;
    uint32_t hours = totalMinutes / 60;
    uint32_t minutes = totalMinutes - hours * 60;
    // With a granularity of 15, 47 minutes become 15 * 3 = 45; the test for 0 avoids a division by
    // zero.
    minutes = granularity ? granularity * (minutes / granularity) : 0;
    time.Hours = hours % 24;
    time.Minutes = minutes;
    return time;
}
}  // namespace

OstrakTime OstrakCurrentDateTime::ComputeDayClock(float progress)
{
    OstrakMainParams& params = gOstrakMainParams;
    // Lets the interpolation run past midnight: 8 to 2 becomes 8 to 26, so progress 0.5 gives
    // 17:00 and progress 1 gives 26, which SplitClock wraps to 02:00.
    if (params.DayEndHour < params.DayBeginHour)
        params.DayEndHour += 24;
    const float hours = float(params.DayBeginHour) * (1.0f - progress) + float(params.DayEndHour) * progress;
    const float total = hours * 60.0f;
    OstrakTime time = SplitClock(total > 0.0f ? static_cast<uint32_t>(total) : 0u, params.DayGranularityInMinutes);
    // The first step of the day shows one minute past: a day from 8 opens at 08:01, not 08:00.
    if (time.Minutes == 0 && time.Hours == params.DayBeginHour)
        time.Minutes = 1;
    return time;
}

OstrakTime OstrakCurrentDateTime::ComputeNightClock(float progress, float lengthInSeconds)
{
    const OstrakMainParams& params = gOstrakMainParams;
    float v = float(params.NightEndHour);
    // Counts back from the morning by the real time left: with an end hour of 6, 480 seconds and
    // 60 seconds per hour, progress 0.5 leaves 4 hours and gives 2:00. Progress 0 gives -2, which
    // wraps to 22:00 below.
    if (params.NightSecondsPerGameHour != 0.0f)
        v -= lengthInSeconds * (1.0f - progress) / params.NightSecondsPerGameHour;
    if (v < 0.0f)
        v += 24.0f;
    const float total = v * 60.0f;
    OstrakTime time =
        SplitClock(total > 0.0f ? static_cast<uint32_t>(total) : 0u, params.NightGranularityInMinutes);
    // Holds the clock just short of the morning hour: 06:00 becomes 05:59, and 00:00 becomes
    // 23:59.
    if (time.Hours == params.NightEndHour && time.Minutes == 0)
    {
        time.Hours = time.Hours ? time.Hours - 1 : 23;
        time.Minutes = 59;
    }
    else if (time.Minutes == 0 && time.Hours == params.DayEndHour)
        time.Minutes = 1;
    return time;
}

void OstrakCurrentDateTime::SetDay(uint32_t day)
{
    // Day and LengthInSeconds must already describe the new period, because SetProgress reads
    // them.
    DayOfWar = day;
    SetProgress(0.0f);
}

void OstrakCurrentDateTime::SetProgress(float progress)
{
    Progress = progress;
    Time = Day ? ComputeDayClock(progress) : ComputeNightClock(progress, LengthInSeconds);
}

void OstrakTime::Format(const OstrakTime& time, char (&text)[6])
{
    const uint32_t hours = time.Hours > 12 ? time.Hours - 12 : time.Hours;
    // The remainders keep both fields at two digits, so the text and its null fill exactly 6
    // characters.
    std::snprintf(text, sizeof(text), "%02u:%02u", hours % 100, time.Minutes % 100);
}

void OstrakTime::Format24(const OstrakTime& time, char (&text)[6])
{
    std::snprintf(text, sizeof(text), "%02u:%02u", time.Hours % 100, time.Minutes % 100);
}

bool OstrakTime::IsEarlier(const OstrakTime& a, const OstrakTime& b)
{
    const uint32_t begin = gOstrakMainParams.DayBeginHour;
    // With a day beginning at 8, 02:00 counts as 26 and so comes after 23:00.
    const uint32_t ha = a.Hours < begin ? a.Hours + 24 : a.Hours;
    const uint32_t hb = b.Hours < begin ? b.Hours + 24 : b.Hours;
    if (ha == hb)
        return a.Minutes < b.Minutes;
    return ha - begin < hb - begin;
}
