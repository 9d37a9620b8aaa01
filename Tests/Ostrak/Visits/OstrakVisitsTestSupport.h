// Shared set-up of the visits tests: the global visits configuration, the
// visits system, the random words and the global state's day, saved and
// restored around each test, and builders of visit records.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Core/RandomSeed.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"

namespace VisitsTestSupport
{
// Derived tests start with empty type, visit and group lists in the global configuration and fill
// them through the static builders. The objects held there before wait in the fixture's private
// members until TearDown.
class VisitsFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedSeed = gRandomSeed;
        SavedDay = gOstrakGlobalState.CurrentDay;
        SavedOverall = gOstrakGlobalState.LastDayOverallState;
        OstrakVisitsSystemConfig& c = gOstrakVisitsSystemConfig;
        // The saved lists are empty at this point, so a swap both stores the global lists and
        // empties them. No pointer is ever held by two lists, as it would be after a copy.
        std::swap(SavedTypes, c.VisitTypes);
        std::swap(SavedVisits, c.Visits);
        std::swap(SavedGroups, c.VisitGroups);
        // The order here is the order of the indices in TearDown; a setting added in one place has
        // to be added in the other.
        SavedSettings = {c.DailyPointsVisitTreshold, c.MinOverallStateForHelpers, c.FollowingStoryVisitProbability,
                         c.NewStoryVisitProbability, c.SimpleQuestVisitProbability};
        SavedHours = {c.SpawnHourMin, c.SpawnHourMax, c.MinDaysBetweenHelpers};
        ResetSystem();
    }
    void TearDown() override
    {
        ResetSystem();
        OstrakVisitsSystemConfig& c = gOstrakVisitsSystemConfig;
        // Has to come before the swaps: it drops what the test added, and after them it would
        // clear the lists that are being given back. The settings are also written after it, so
        // Clear cannot undo them.
        c.Clear();
        std::swap(SavedTypes, c.VisitTypes);
        std::swap(SavedVisits, c.Visits);
        std::swap(SavedGroups, c.VisitGroups);
        c.DailyPointsVisitTreshold = SavedSettings[0];
        c.MinOverallStateForHelpers = SavedSettings[1];
        c.FollowingStoryVisitProbability = SavedSettings[2];
        c.NewStoryVisitProbability = SavedSettings[3];
        c.SimpleQuestVisitProbability = SavedSettings[4];
        c.SpawnHourMin = SavedHours[0];
        c.SpawnHourMax = SavedHours[1];
        c.MinDaysBetweenHelpers = SavedHours[2];
        gRandomSeed = SavedSeed;
        gOstrakGlobalState.CurrentDay = SavedDay;
        gOstrakGlobalState.LastDayOverallState = SavedOverall;
    }

    // Runs before and after a test, so it must also work on a system that is already empty.
    static void ResetSystem()
    {
        OstrakVisitsSystem& s = gOstrakVisitsSystem;
        s.Clear();
        for (OstrakVisitTypeInfo* info : s.VisitTypes)
            delete info;
        // Drops the pointers deleted just above; otherwise the next ResetSystem would delete them
        // a second time.
        s.VisitTypes.Reset();
        s.DaysSinceLastVisit = 0;
        s.LastHelperDay = 2147483647u;
        s.WasNewVisit = false;
        s.SpawnHour = 0.0f;
        s.NotificationShown = false;
    }

    // The new type passes to the global configuration. Its priority is the argument, not its
    // position in the list, unlike in a loaded file.
    static void AddType(uint32_t type, float gain, float lo, float hi, uint32_t priority)
    {
        auto* info = new OstrakVisitTypeInfo();
        info->Type = type;
        info->DailyPointsGain = gain;
        info->DailyPointsRandMin = lo;
        info->DailyPointsRandMax = hi;
        info->Priority = priority;
        gOstrakVisitsSystemConfig.VisitTypes.Add(info);
    }

    // The entry is registered nowhere, so the caller holds it until it passes it on, for instance
    // to AddVisit.
    template <class T = OstrakVisitEntry>
    static T* MakeEntry(const char* name, uint32_t type)
    {
        T* entry = new T();
        entry->Name = NameString(name);
        entry->Type = type;
        return entry;
    }

    // A schedulable record owning the entry.
    static OstrakVisitEntry* AddVisit(OstrakVisitEntry* entry, int32_t from = -1, int32_t to = -1, int32_t exact = 0,
                                      int32_t fixedDays = -1)
    {
        // The record goes to the visits system and not to the configuration. The pointer returned
        // is the one stored in it, so a test can go on changing the entry.
        OstrakVisit visit;
        visit.ValidFromDay = from;
        visit.ValidToDay = to;
        visit.ExactDay = exact;
        visit.FixedDaysAfterPassRequirments = fixedDays;
        visit.Visit = entry;
        gOstrakVisitsSystem.Visits.Add(visit);
        return entry;
    }

    // Starts from an empty list, so a second call still leaves four zeros and not eight.
    static void FourBuckets()
    {
        gOstrakVisitsSystem.VisitTypesDailyPoints.Reset();
        for (int i = 0; i < 4; ++i)
            gOstrakVisitsSystem.VisitTypesDailyPoints.Add(0.0f);
    }

    // The names are copied into strings in list order, and a null entry shows as "(null)" instead
    // of being dereferenced.
    static std::vector<std::string> ActiveNames()
    {
        std::vector<std::string> names;
        for (OstrakVisitEntry* entry : gOstrakVisitsSystem.ActiveVisits)
            names.push_back(entry ? entry->Name.GetText() : "(null)");
        return names;
    }

    // The lines of the text that start with one of the prefixes.
    static std::vector<std::string> LinesStarting(const std::string& text, const std::vector<std::string>& prefixes)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            for (const std::string& prefix : prefixes)
                if (line.compare(0, prefix.size(), prefix) == 0)
                {
                    out.push_back(line);
                    // A line that matches two prefixes is taken once. The result follows the order
                    // of the text, not that of the prefixes.
                    break;
                }
        return out;
    }

private:
    RandomSeed SavedSeed;
    uint32_t SavedDay = 0;
    float SavedOverall = 0.0f;
    DynArray<OstrakVisitTypeInfo*> SavedTypes;
    DynArray<OstrakVisitEntry*> SavedVisits;
    DynArray<OstrakVisitEntryGroup> SavedGroups;
    std::vector<float> SavedSettings;
    std::vector<uint32_t> SavedHours;
};
}  // namespace VisitsTestSupport
