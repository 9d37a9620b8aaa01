#include "Ostrak/Visits/OstrakDiaryDaySummary.h"

#include "Ostrak/Visits/OstrakDiary.h"

void OstrakDiaryDaySummary::Collect(const OstrakDiary& diary, uint32_t day, const OstrakTime& time)
{
    Collected.Reset();
    diary.CollectEntriesSince(day, time, Collected);
}

void OstrakDiaryDaySummary::SummariseNightEvents(OstrakDiary& diary, uint32_t day, const OstrakTime& time)
{
    OstrakDiaryDaySummary summary;
    summary.Collect(diary, day, time);
}

void OstrakDiaryDaySummary::SummariseDwellerConditions(OstrakDiary& diary, uint32_t day, const OstrakTime& time)
{
    OstrakDiaryDaySummary summary;
    summary.Collect(diary, day, time);
}
