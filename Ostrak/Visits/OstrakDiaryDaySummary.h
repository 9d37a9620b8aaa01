// OstrakDiaryDaySummary: the two passes the morning runs over the diary
// entries logged since the previous day's end, so that the day log tells
// the night as a summary. A working record that lives for one pass: the
// entries of the night, newest first. This form collects them; the folding
// of the night's entries into group entries joins it later.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Ostrak/Flow/OstrakDateTime.h"

class OstrakDiary;
class OstrakDiaryEntry;

class OstrakDiaryDaySummary
{
public:
    // The first pass: the night's events (kills, fights, thefts).
    static void SummariseNightEvents(OstrakDiary& diary, uint32_t day, const OstrakTime& time);
    // The second pass: the dwellers' conditions of the new day.
    static void SummariseDwellerConditions(OstrakDiary& diary, uint32_t day, const OstrakTime& time);

    // The entries the last pass collected (not owned).
    const DynArray<OstrakDiaryEntry*>& GetCollected() const { return Collected; }
    // Collects the visible entries later than the day and time.
    void Collect(const OstrakDiary& diary, uint32_t day, const OstrakTime& time);

private:
    DynArray<OstrakDiaryEntry*> Collected;
};
