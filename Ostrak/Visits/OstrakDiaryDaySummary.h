// OstrakDiaryDaySummary: the two passes the morning runs over the diary
// entries logged since the previous day's end, so that the day log tells
// the night as a summary: a dweller's death hides the night's kills and
// fights, several killed characters of one class fold into one group entry,
// a beating of a civilian followed by a theft becomes one entry, the
// ailments of the dead are kept out of the dwellers' memory, the wounded,
// hungry and sick states of several dwellers fold into group entries, and
// child entries go when no child is left.
// The record lives for one pass: the entries of the night (newest first)
// and the killed-character entries by character class. New entries go
// straight to the end of the diary's list, linked to their story events.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Ostrak/Flow/OstrakDateTime.h"

class OstrakDiary;
class OstrakDiaryEntry;
class OstrakDiaryGroupLeveledParamEntry;

class OstrakDiaryDaySummary
{
public:
    // The character classes of the diary's records (MoraleEntity).
    static const int kClassCount = 6;

    // The first pass: the night's events (kills, fights, thefts).
    static void SummariseNightEvents(OstrakDiary& diary, uint32_t day, const OstrakTime& time);
    // The second pass: the dwellers' conditions of the new day.
    static void SummariseDwellerConditions(OstrakDiary& diary, uint32_t day, const OstrakTime& time);

    // The entries the last pass collected (not owned).
    const DynArray<OstrakDiaryEntry*>& GetCollected() const { return Collected; }
    // Collects the visible entries later than the day and time.
    void Collect(const OstrakDiary& diary, uint32_t day, const OstrakTime& time);

private:
    void HideKillsAfterADeath();
    bool HasDeathOfTheNight() const;
    void GroupKilledCharacter(const OstrakDiary& diary, OstrakDiaryEntry* killed);
    void FoldBeatingAndTheft(OstrakDiary& diary, OstrakDiaryEntry* aggression);
    void MakeKilledGroups(OstrakDiary& diary);
    void MarkAilmentsOfTheDead(const OstrakDiary& diary);
    void GroupCondition(OstrakDiary& diary, const char* parameter, int kind,
                        OstrakDiaryGroupLeveledParamEntry* (*make)());
    void HideChildEntriesWithoutChild();
    // Logs the description of each of the night's shelter attacks.
    void LogAttackReports() const;
    // Links the entry to its story event and appends it to the diary.
    static void Append(OstrakDiary& diary, OstrakDiaryEntry* entry, int names);

    DynArray<OstrakDiaryEntry*> Collected;
    DynArray<OstrakDiaryEntry*> Killed[kClassCount];
};
