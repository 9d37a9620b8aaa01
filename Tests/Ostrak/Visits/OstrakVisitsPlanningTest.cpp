/*
 * Checks how the visits system plans, starts and ends visits from day to day, by filling the
 * global system and configuration and reading the lists back. A visit waits in Visits,
 * FixedTimeVisits, PendingStoryVisits or PostponedVisit, moves to ActiveVisits when it starts, and
 * leaves that list in ProcessActiveVisits, which may queue it again. The tests set CurrentDay
 * before they run a day's steps. Where a random draw decides, they also fix gRandomSeed, so that
 * the outcome can be worked out by hand or by a separate script.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "OstrakVisitsTestSupport.h"

using VisitsTestSupport::VisitsFixture;

namespace
{
class OstrakVisitsPlanningTest : public VisitsFixture
{
protected:
    // One day: planning, then the evening (the visit started that morning is
    // missed and ends).
    std::string RunDay(uint32_t day)
    {
        gOstrakGlobalState.CurrentDay = day;
        const std::string text = TestSupport::Stderr([] { gOstrakVisitsSystem.OnDayBegin(); });
        // Runs outside the capture, so what the evening logs is not part of the returned text and
        // does not enter the comparison with the script.
        gOstrakVisitsSystem.ProcessActiveVisits();
        return text;
    }
};
}  // namespace

TEST_F(OstrakVisitsPlanningTest, SixDaysMatchTheIndependentModel)
{
    // The scenario of ostrak_visits_planning_model.py.
    OstrakVisitsSystemConfig& config = gOstrakVisitsSystemConfig;
    config.DailyPointsVisitTreshold = 1.0f;
    config.MinOverallStateForHelpers = 3.0f;
    config.MinDaysBetweenHelpers = 3;
    config.SpawnHourMin = 8;
    config.SpawnHourMax = 10;
    AddType(OSTRAK_VISIT_HELPER, 0.5f, 0.0f, 0.75f, 0);
    AddType(OSTRAK_VISIT_TRADER, 0.25f, 0.0f, 0.5f, 1);
    AddType(OSTRAK_VISIT_DWELLER, 0.5f, 0.25f, 0.5f, 1);
    AddType(OSTRAK_VISIT_QUEST, 0.25f, 0.125f, 0.375f, 3);
    AddVisit(MakeEntry("Trader1", OSTRAK_VISIT_TRADER));
    AddVisit(MakeEntry("Trader2", OSTRAK_VISIT_TRADER), 2, -1, 1);
    AddVisit(MakeEntry("Trader3", OSTRAK_VISIT_TRADER), 1, -1, 1);
    AddVisit(MakeEntry("Helper1", OSTRAK_VISIT_HELPER));
    AddVisit(MakeEntry("Helper2", OSTRAK_VISIT_HELPER));
    AddVisit(MakeEntry("Joiner1", OSTRAK_VISIT_DWELLER), -1, 3);
    AddVisit(MakeEntry("Quest1", OSTRAK_VISIT_QUEST));
    AddVisit(MakeEntry("Quest2", OSTRAK_VISIT_QUEST), 4, -1, 1);
    FourBuckets();
    // Fixed words make the draws repeat from run to run; the comparison with the script's output
    // depends on it.
    gRandomSeed.Words[0] = 0x12345678u;
    gRandomSeed.Words[1] = 0x9ABCDEF0u;
    gRandomSeed.Words[2] = 0x0F1E2D3Cu;

    std::string produced;
    for (uint32_t day = 1; day <= 6; ++day)
    {
        // Days 1 and 2 stay below MinOverallStateForHelpers (2 against 3), and from day 3 on the
        // state of 5 is above it, so the run covers both sides of the limit.
        gOstrakGlobalState.LastDayOverallState = day <= 2 ? 2.0f : 5.0f;
        produced += RunDay(day);
        if (day == 1)
        {
            EXPECT_EQ(gOstrakVisitsSystem.VisitTypesDailyPoints[0], 0.0f);  // below the helpers' state
        }
    }
    int status = 0;
    const std::string expected = TestSupport::RunTestScript("ostrak_visits_planning_model.py", "", &status);
    // Stops here when the script fails, since its output would then be no reference to compare
    // with.
    ASSERT_EQ(status, 0);
    // Only lines with these beginnings are compared, in order; other lines on either side are
    // ignored.
    const std::vector<std::string> prefixes = {"====", "OstrakVisitsSystem::OnDayBegin", ":::", "\tVISIT SYSTEM::",
                                               "ActiveVisits:"};
    EXPECT_EQ(LinesStarting(produced, prefixes), LinesStarting(expected, prefixes));
    EXPECT_EQ(LinesStarting(expected, {"ActiveVisits:"}).size(), 4u);  // the scenario starts four visits
    // Helpers are held back until the state rises on day 3, and the last one to start does so on
    // day 4.
    EXPECT_EQ(gOstrakVisitsSystem.LastHelperDay, 4u);
    // Eight visits were added and four started. A started visit leaves this list, and one that is
    // missed without being important or repeatable does not come back, so 8 - 4 = 4 remain.
    EXPECT_EQ(gOstrakVisitsSystem.Visits.Size(), 4);
}

TEST_F(OstrakVisitsPlanningTest, FixedDaysAndFixedTimeVisitsStartOneADayWithoutBuckets)
{
    // A gain of 5 a day would leave a clear mark in the quest bucket if the day went through the
    // buckets; the zero expected below shows that it did not.
    AddType(OSTRAK_VISIT_QUEST, 5.0f, 0.0f, 0.0f, 0);
    FourBuckets();
    gOstrakVisitsSystem.SpawnHour = 13.0f;
    // Pinned today by its fixed days of 0: starts the same day.
    AddVisit(MakeEntry("Now", OSTRAK_VISIT_QUEST), 2, -1, 0, 0);
    OstrakFixedTimeVisit due;
    // The day has already passed when the test begins on day 2: a fixed-time visit is due from its
    // day on, not on that day alone.
    due.Day = 1;
    due.Visit = MakeEntry("Due", OSTRAK_VISIT_QUEST);
    gOstrakVisitsSystem.FixedTimeVisits.Add(due);
    OstrakFixedTimeVisit never;
    // A negative day must not count as passed, although -1 is less than 2. The entry has to stay
    // in the list through both days.
    never.Day = -1;
    never.Visit = MakeEntry("Never", OSTRAK_VISIT_QUEST);
    gOstrakVisitsSystem.FixedTimeVisits.Add(never);
    // A random draw would change the seed, so comparing this word afterwards shows whether one was
    // made.
    const uint32_t word = gRandomSeed.Words[0];

    gOstrakGlobalState.CurrentDay = 2;
    TestSupport::Stderr([] { gOstrakVisitsSystem.OnDayBegin(); });
    // Both Due and Now could start on day 2, but a day starts only one fixed-time visit. Now keeps
    // its place and follows on day 3.
    EXPECT_EQ(ActiveNames(), std::vector<std::string>({"Due"}));  // first due in list order
    EXPECT_EQ(gRandomSeed.Words[0], word);                         // no bucket, no spawn hour
    EXPECT_EQ(gOstrakVisitsSystem.SpawnHour, 13.0f);
    EXPECT_EQ(gOstrakVisitsSystem.VisitTypesDailyPoints[3], 0.0f);
    EXPECT_TRUE(gOstrakVisitsSystem.WasNewVisit);
    // Ends Due, so that the list of active names on day 3 holds nothing but the visit started that
    // morning.
    gOstrakVisitsSystem.ProcessActiveVisits();

    gOstrakGlobalState.CurrentDay = 3;
    TestSupport::Stderr([] { gOstrakVisitsSystem.OnDayBegin(); });
    EXPECT_EQ(ActiveNames(), std::vector<std::string>({"Now"}));
    ASSERT_EQ(gOstrakVisitsSystem.FixedTimeVisits.Size(), 1);
    EXPECT_STREQ(gOstrakVisitsSystem.FixedTimeVisits[0].Visit->Name.GetText(), "Never");
}

TEST_F(OstrakVisitsPlanningTest, QuestDaysTakeThePostponedVisitThenTheStoryBranches)
{
    OstrakVisitsSystemConfig& config = gOstrakVisitsSystemConfig;
    AddType(OSTRAK_VISIT_QUEST, 5.0f, 0.0f, 0.0f, 0);
    FourBuckets();
    OstrakVisitEntry* quest = AddVisit(MakeEntry("Simple", OSTRAK_VISIT_QUEST));
    OstrakVisitEntry* postponed = MakeEntry("Later", OSTRAK_VISIT_QUEST);
    postponed->StoryEnabled = true;  // not available, taken all the same
    gOstrakVisitsSystem.PostponedVisit = postponed;
    gOstrakVisitsSystem.PendingStoryVisits.Add(MakeEntry("Follow", OSTRAK_VISIT_QUEST));
    // The postponed visit comes before any draw between the quest branches. ChooseVisit clears the
    // pointer as it hands the entry over, so the caller owns it from then on and the test deletes
    // it.
    EXPECT_EQ(gOstrakVisitsSystem.ChooseVisit(OSTRAK_VISIT_QUEST), postponed);
    EXPECT_EQ(gOstrakVisitsSystem.PostponedVisit, nullptr);
    delete postponed;

    // F + N + S = 0: r is 0 and the following story branch is taken.
    config.FollowingStoryVisitProbability = 0.0f;
    config.NewStoryVisitProbability = 0.0f;
    config.SimpleQuestVisitProbability = 0.0f;
    OstrakVisitEntry* follow = gOstrakVisitsSystem.ChooseVisit(OSTRAK_VISIT_QUEST);
    ASSERT_NE(follow, nullptr);
    EXPECT_STREQ(follow->Name.GetText(), "Follow");
    // The chosen story visit has left the pending list, which makes this test its owner; hence the
    // delete.
    EXPECT_TRUE(gOstrakVisitsSystem.PendingStoryVisits.IsEmpty());
    delete follow;

    // r above F + N: a simple quest; the word's top half decides r.
    config.FollowingStoryVisitProbability = 0.25f;
    config.NewStoryVisitProbability = 0.25f;
    config.SimpleQuestVisitProbability = 0.5f;
    gOstrakVisitsSystem.PendingStoryVisits.Add(MakeEntry("Follow2", OSTRAK_VISIT_QUEST));
    // The top half 0xF000 out of 0x10000 gives r = 0.9375, above F + N = 0.5.
    gRandomSeed.Words[0] = 0xF0000000u;
    EXPECT_EQ(gOstrakVisitsSystem.ChooseVisit(OSTRAK_VISIT_QUEST), quest);
    gRandomSeed.Words[0] = 0x60000000u;  // r = 0.375: a new story, none available
    // With r between 0.25 and 0.5 the new story branch is final: it returns null and does not fall
    // back to Follow2, which is still pending.
    EXPECT_EQ(gOstrakVisitsSystem.ChooseVisit(OSTRAK_VISIT_QUEST), nullptr);
}

TEST_F(OstrakVisitsPlanningTest, TheCandidateScanPrefersExactDaysOnlyAfterACoin)
{
    // Two exact-day candidates: the first becomes best without a coin; the
    // second (smaller ValidFromDay) replaces it only on a successful coin.
    OstrakVisitEntry* first = AddVisit(MakeEntry("First", OSTRAK_VISIT_TRADER), 5, -1, 1);
    OstrakVisitEntry* second = AddVisit(MakeEntry("Second", OSTRAK_VISIT_TRADER), 3, -1, 1);
    // Both exact days, 5 and 3, lie in the past, yet both visits are still candidates: an exact
    // day that was passed over does not rule a visit out.
    gOstrakGlobalState.CurrentDay = 6;
    struct Case
    {
        uint32_t word;
        OstrakVisitEntry* expected;
    } cases[] = {{0x7FFF0000u, second}, {0x80000000u, first}};
    for (const Case& c : cases)
    {
        gRandomSeed.Words[0] = c.word;
        EXPECT_EQ(gOstrakVisitsSystem.ChooseVisit(OSTRAK_VISIT_TRADER), c.expected) << std::hex << c.word;
    }
}

TEST_F(OstrakVisitsPlanningTest, InitCopiesTheGroupPinsDebugVisitsAndAlwaysMakesFourBuckets)
{
    OstrakVisitsSystemConfig& config = gOstrakVisitsSystemConfig;
    OstrakVisitEntry* original = MakeEntry("Alpha", OSTRAK_VISIT_TRADER);
    config.Visits.Add(original);
    // A derived class on purpose: the check at the end casts the copy back to it, so a copy made
    // as the base class would be noticed.
    config.Visits.Add(MakeEntry<OstrakDemandItemsVisitEntry>("Beta", OSTRAK_VISIT_QUEST));
    OstrakVisitEntryGroup group;
    group.Name = NameString("G");
    OstrakVisitEntryInGroup member;
    member.Name = NameString("Alpha");
    member.ExactDay = true;
    member.ValidFromDay = 4;
    group.Visits.Add(member);
    // The same member object is reused, so Missing is added with the exact day and first day of
    // Alpha; only the name differs, and no configured visit has it.
    member.Name = NameString("Missing");
    group.Visits.Add(member);
    member.Name = NameString("Beta");
    member.ExactDay = false;
    group.Visits.Add(member);
    config.VisitGroups.Add(group);

    OstrakGameSetup setup;
    setup.VisitsGroupName = NameString("G");
    OstrakTimelineVisitDef debug;
    debug.VisitName = NameString("Beta");
    debug.DayFrom = 7;
    debug.DayTo = 2;  // below DayFrom: pinned to DayFrom
    setup.DebugVisits.Add(debug);

    const std::string log = TestSupport::Stderr([&] { gOstrakVisitsSystem.Init(setup); });
    EXPECT_NE(log.find("[visit][G] Alpha"), std::string::npos);
    EXPECT_NE(log.find("Not found: [visit][G] Missing"), std::string::npos);
    // Three members leave one visit: Missing has no entry to copy, and Beta moves to the
    // fixed-time list because a debug visit names it.
    ASSERT_EQ(gOstrakVisitsSystem.Visits.Size(), 1);
    const OstrakVisit& alpha = gOstrakVisitsSystem.Visits[0];
    EXPECT_NE(alpha.Visit, original);  // a private copy
    EXPECT_STREQ(alpha.Visit->Name.GetText(), "Alpha");
    EXPECT_EQ(alpha.ExactDay, 1);
    EXPECT_EQ(alpha.ValidFromDay, 4);
    ASSERT_EQ(gOstrakVisitsSystem.FixedTimeVisits.Size(), 1);
    // With DayFrom 7 and DayTo 2 there is no range to pick from, so the day is 7.
    EXPECT_EQ(gOstrakVisitsSystem.FixedTimeVisits[0].Day, 7);
    EXPECT_NE(dynamic_cast<OstrakDemandItemsVisitEntry*>(gOstrakVisitsSystem.FixedTimeVisits[0].Visit), nullptr);
    EXPECT_EQ(gOstrakVisitsSystem.VisitTypesDailyPoints.Size(), 4);

    // A second Init on a filled system replaces its contents: the Alpha of the first call must be
    // gone, while the four buckets are there even without a group.
    setup.VisitsGroupName = NameString("Nowhere");
    const std::string missing = TestSupport::Stderr([&] { gOstrakVisitsSystem.Init(setup); });
    EXPECT_NE(missing.find("Visit group [Nowhere] NOT FOUND!"), std::string::npos);
    EXPECT_TRUE(gOstrakVisitsSystem.Visits.IsEmpty());
    EXPECT_EQ(gOstrakVisitsSystem.VisitTypesDailyPoints.Size(), 4);
}

namespace
{
// A finished visit as its day ends: State 3, optionally missed.
OstrakVisitEntry* Finished(OstrakVisitEntry* entry, bool missed = false)
{
    entry->State = missed ? OSTRAK_VISIT_WAITING : OSTRAK_VISIT_FINISHED;
    // The list takes over the raw pointer; ProcessActiveVisits then decides whether the entry is
    // kept somewhere or ends.
    gOstrakVisitsSystem.ActiveVisits.Add(entry);
    return entry;
}
}  // namespace

TEST_F(OstrakVisitsPlanningTest, DayEndRequeuesImportantVisitsAndReturnsRepeatableOnes)
{
    FourBuckets();
    // Nonzero points in the trader and quest buckets, so that their reset to 0 at the end of the
    // day can be seen.
    gOstrakVisitsSystem.VisitTypesDailyPoints[1] = 2.0f;
    gOstrakVisitsSystem.VisitTypesDailyPoints[3] = 3.0f;
    OstrakVisitEntry* important = Finished(MakeEntry("Important", OSTRAK_VISIT_QUEST), true);
    important->isImportant = true;
    OstrakVisitEntry* repeat = Finished(MakeEntry("Repeat", OSTRAK_VISIT_TRADER));
    repeat->isRepetable = true;
    OstrakVisitEntry* postponed = Finished(MakeEntry("Later", OSTRAK_VISIT_HELPER));
    // Replaces the finished state set by the helper, so the three entries take three different
    // ways out of ActiveVisits.
    postponed->State = OSTRAK_VISIT_POSTPONED;
    gOstrakGlobalState.CurrentDay = 6;
    gOstrakVisitsSystem.ProcessActiveVisits();

    EXPECT_TRUE(gOstrakVisitsSystem.ActiveVisits.IsEmpty());
    ASSERT_EQ(gOstrakVisitsSystem.FixedTimeVisits.Size(), 1);
    EXPECT_EQ(gOstrakVisitsSystem.FixedTimeVisits[0].Visit, important);
    // Pinned to the day that is ending. Its morning is over, so the visit starts on day 7, when
    // day 6 counts as due.
    EXPECT_EQ(gOstrakVisitsSystem.FixedTimeVisits[0].Day, 6);
    EXPECT_FALSE(important->Missed);
    EXPECT_EQ(important->State, uint32_t(OSTRAK_VISIT_WAITING));
    ASSERT_EQ(gOstrakVisitsSystem.Visits.Size(), 1);
    const OstrakVisit& back = gOstrakVisitsSystem.Visits[0];
    EXPECT_EQ(back.Visit, repeat);
    // A repeatable visit returns under a schedule with no first day and no fixed delay.
    EXPECT_EQ(back.ValidFromDay, -1);
    EXPECT_EQ(back.FixedDaysAfterPassRequirments, -1);
    EXPECT_EQ(gOstrakVisitsSystem.VisitTypesDailyPoints[1], 0.0f);
    EXPECT_EQ(gOstrakVisitsSystem.VisitTypesDailyPoints[3], 0.0f);
    EXPECT_EQ(gOstrakVisitsSystem.PostponedVisit, postponed);

    // The missed important visit starts at the next day begin.
    gOstrakGlobalState.CurrentDay = 7;
    TestSupport::Stderr([] { gOstrakVisitsSystem.OnDayBegin(); });
    EXPECT_EQ(ActiveNames(), std::vector<std::string>({"Important"}));
}

TEST_F(OstrakVisitsPlanningTest, AnEndOfWarFollowUpIsPinnedAtLeastThreeDaysLater)
{
    const struct
    {
        uint32_t Today;
        int32_t FixedDays;
        int32_t Expected;
    } cases[] = {{10, -1, 20}, {19, -1, 22}, {10, 2, 22}};
    for (const auto& c : cases)
    {
        ResetSystem();
        OstrakVisitEntry* story = Finished(MakeEntry("Story", OSTRAK_VISIT_QUEST));
        story->StoryEnabled = true;
        OstrakVisitEntry* end = AddVisit(MakeEntry<OstrakEndWarVisitEntry>("End", OSTRAK_VISIT_QUEST), 20, -1, 0,
                                         c.FixedDays);
        story->NextStoryVisit = end;
        gOstrakGlobalState.CurrentDay = c.Today;
        gOstrakVisitsSystem.ProcessActiveVisits();
        ASSERT_EQ(gOstrakVisitsSystem.FixedTimeVisits.Size(), 1);
        EXPECT_EQ(gOstrakVisitsSystem.FixedTimeVisits[0].Visit, end);
        EXPECT_EQ(gOstrakVisitsSystem.FixedTimeVisits[0].Day, c.Expected) << c.Today << " " << c.FixedDays;
        // The entry was moved and not copied: one left here as well would have two owners.
        EXPECT_TRUE(gOstrakVisitsSystem.Visits.IsEmpty());
    }
}

TEST_F(OstrakVisitsPlanningTest, TwoStoriesNamingOneFollowUpLeaveItWithOneOwner)
{
    OstrakVisitEntry* next = AddVisit(MakeEntry("Next", OSTRAK_VISIT_QUEST));
    for (const char* name : {"StoryA", "StoryB"})
    {
        OstrakVisitEntry* story = Finished(MakeEntry(name, OSTRAK_VISIT_QUEST));
        story->StoryEnabled = true;
        story->NextStoryVisit = next;
    }
    gOstrakGlobalState.CurrentDay = 4;
    const std::string log = TestSupport::Stderr([] { gOstrakVisitsSystem.ProcessActiveVisits(); });
    // Both stories finish on the same evening. The first moves Next from Visits to the pending
    // list; the second no longer finds it in Visits, so it logs the line checked below and adds
    // nothing.
    ASSERT_EQ(gOstrakVisitsSystem.PendingStoryVisits.Size(), 1);
    EXPECT_EQ(gOstrakVisitsSystem.PendingStoryVisits[0], next);
    EXPECT_TRUE(gOstrakVisitsSystem.Visits.IsEmpty());
    EXPECT_NE(log.find("Story visit [Next] is not schedulable any more"), std::string::npos) << log;
    // Clear deletes it once (a second owner would be a double delete).
    gOstrakVisitsSystem.Clear();
}

TEST_F(OstrakVisitsPlanningTest, LateVisitsStartWithoutTestsAndUnknownNamesChangeNothing)
{
    // Valid on days 30 and 31 only, while the test runs on day 2.
    OstrakVisitEntry* story = AddVisit(MakeEntry("Late", OSTRAK_VISIT_QUEST), 30, 31);
    story->StoryEnabled = true;  // not available, not valid today: started all the same
    gOstrakGlobalState.CurrentDay = 2;
    const std::string log = TestSupport::Stderr([] { gOstrakVisitsSystem.AddLateVisit(NameString("Late")); });
    EXPECT_EQ(LinesStarting(log, {"====", "AddLateVisit"}),
              std::vector<std::string>({std::string(36, '='), "AddLateVisit: Late", std::string(36, '=')}));
    EXPECT_EQ(ActiveNames(), std::vector<std::string>({"Late"}));
    EXPECT_TRUE(gOstrakVisitsSystem.Visits.IsEmpty());
    EXPECT_TRUE(gOstrakVisitsSystem.WasNewVisit);

    // Cleared so that the failed call below can be seen to leave it alone; the first call had set
    // it.
    gOstrakVisitsSystem.WasNewVisit = false;
    TestSupport::Stderr([] { gOstrakVisitsSystem.AddLateVisit(NameString("Nobody")); });
    EXPECT_EQ(ActiveNames(), std::vector<std::string>({"Late"}));
    EXPECT_FALSE(gOstrakVisitsSystem.WasNewVisit);
}
