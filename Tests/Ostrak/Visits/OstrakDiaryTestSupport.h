// Shared state of the diary tests: the global diary, clocks, main
// parameters and story events are put back after every test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Visits/OstrakDiary.h"

// Gives each test an empty diary and story event config plus helpers for filling that config.
// SetUp copies the day, time, begin hour and timeline name aside and TearDown writes them back,
// while the diary and the config are only emptied, not restored. A fixture that overrides these
// two should call this SetUp before its own work and this TearDown after its own cleanup. Every
// helper ends in the one global config, so what a test adds is visible to any entry that resolves
// its event later.
class DiaryTestState : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedDay = gOstrakGlobalState.CurrentDay;
        SavedTime = gOstrakCurrentDateTime.Time;
        SavedBeginHour = gOstrakMainParams.DayBeginHour;
        SavedTimeline = gOstrakGlobalState.GameSetup.ActiveTimelineName;
        gOstrakDiary.Clear();
        gOstrakDiary.Locked = false;
        gOstrakStoryEventConfig.Clear();
    }
    void TearDown() override
    {
        gOstrakDiary.Clear();
        gOstrakDiary.Locked = false;
        gOstrakStoryEventConfig.Clear();
        gOstrakGlobalState.CurrentDay = SavedDay;
        gOstrakCurrentDateTime.Time = SavedTime;
        gOstrakMainParams.DayBeginHour = SavedBeginHour;
        gOstrakGlobalState.GameSetup.ActiveTimelineName = SavedTimeline;
    }

    static OstrakStoryEventGroupConfigEntry& NewGroup(const std::string& groupId)
    {
        DynArray<OstrakStoryEventGroupConfigEntry>& groups = gOstrakStoryEventConfig.EventGroups;
        // The reference is taken after the resize, because the new last element does not exist
        // before it. Don't keep it across another NewGroup call, which resizes the same array.
        groups.Resize(groups.Size() + 1);
        OstrakStoryEventGroupConfigEntry& group = groups[groups.Size() - 1];
        group.GroupID = NameString(groupId.c_str());
        return group;
    }
    static OstrakStoryEventConfigEntry* AddTo(OstrakStoryEventGroupConfigEntry& group, OstrakStoryEventConfigEntry* event,
                                              const std::string& eventId, uint32_t priority, const char* title)
    {
        event->EventID = NameString(eventId.c_str());
        event->DayLogPriority = priority;
        // Without a title the event keeps its default one.
        if (title)
            event->DayLogLocalizedTitle = NameString(title);
        group.Events.Add(event);
        return event;
    }
    // An event in the first group of that id (made when missing).
    static OstrakStoryEventConfigEntry* AddEvent(const std::string& groupId, const std::string& eventId,
                                                 uint32_t priority = 0, const char* title = nullptr)
    {
        // Two calls with the same group id therefore fill one group, in call order.
        OstrakStoryEventGroupConfigEntry* group = gOstrakStoryEventConfig.FindGroup(NameString(groupId.c_str()));
        return AddTo(group ? *group : NewGroup(groupId), new OstrakStoryEventConfigEntry(), eventId, priority, title);
    }
    // An event in a new group of that id, after the others.
    static OstrakStoryEventConfigEntry* AddEventInNewGroup(const std::string& groupId, const std::string& eventId)
    {
        // No lookup here, so a second group with an id already in use can exist.
        return AddTo(NewGroup(groupId), new OstrakStoryEventConfigEntry(), eventId, 0, nullptr);
    }

    uint32_t SavedDay = 0;
    OstrakTime SavedTime;
    uint32_t SavedBeginHour = 0;
    NameString SavedTimeline;
};
