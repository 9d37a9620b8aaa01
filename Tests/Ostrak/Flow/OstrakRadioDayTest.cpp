// The daily radio choice: due broadcasts, marking, repeats of the latest
// heard one, the blocking and waiting conditions, and the yes/no form.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::CountOccurrences;

// The diary's answers, by trigger or event name; -1 for any other.
class FakeDiary : public OstrakRadioDiary
{
public:
    // The diary's 0 and -1 mean different things: 0 is "today" and -1 is "not recorded". In the
    // conditions test "EnteredToday" gives 0 and blocks, while "Never" gives -1 and doesn't.
    int32_t GetDaysSinceDwellerEnteredTrigger(const NameString& trigger) const override
    {
        auto it = Triggers.find(trigger.GetTextSafe());
        return it == Triggers.end() ? -1 : it->second;
    }
    int32_t GetDaysFromEvent(const NameString& event, const NameString& group) const override
    {
        // An event is answered under the group "default" alone. The case blocked by "Happened"
        // would come out due if the setup asked with another group, as it would then be told -1.
        if (!(group == NameString("default")))
            return -1;
        auto it = Events.find(event.GetTextSafe());
        return it == Events.end() ? -1 : it->second;
    }
    std::map<std::string, int32_t> Triggers;
    std::map<std::string, int32_t> Events;
};

// The name goes into EventAfterListen, which the log lines print, and with "Comment" added into
// SpeachComment, so a test can tell which broadcast was taken. A firstDay of 0 is a broadcast not
// yet heard; any other value poses as one heard on that day.
OstrakRadioEvent Broadcast(const char* name, int32_t start, int32_t firstDay = 0)
{
    OstrakRadioEvent e;
    e.EventAfterListen = NameString(name);
    e.StartDay = start;
    e.FirstDay = firstDay;
    e.SpeachComment = NameString((std::string(name) + "Comment").c_str());
    return e;
}

// Each call appends a record and never merges by channel name, so two calls with "FM" leave two
// "FM" records. The last test depends on this.
void AddChannel(OstrakGameSetup& setup, const char* channel, std::initializer_list<OstrakRadioEvent> events)
{
    OstrakRadioChannelEvents record;
    record.ChannelName = NameString(channel);
    for (const OstrakRadioEvent& e : events)
        record.Events.Add(e);
    setup.RadioChannelEvents.Add(record);
}
}  // namespace

TEST(OstrakRadioDayTest, ABroadcastIsDueFromItsStartDayUntilHeardOnAnotherDay)
{
    // The steps share this setup and must run in order. The marked hearing on day 3 writes
    // FirstDay 3, which day 4 then reads: 4 is not 3, so the broadcast is found but no longer due.
    OstrakGameSetup setup;
    AddChannel(setup, "FM", {Broadcast("News", 3)});
    FakeDiary diary;
    const NameString fm("FM");
    struct Step
    {
        int32_t Day;
        bool Mark;
        bool Found, Due;
        int32_t FirstDayAfter;
    } steps[] = {
        {2, true, false, false, 0},
        {3, false, true, true, 0},
        {3, true, true, true, 3},
        {3, true, true, true, 3},  // still due for the rest of day 3
        {4, true, true, false, 3},  // from day 4 on only a repeat
    };
    for (const Step& s : steps)
    {
        // The start value is the opposite of what the first step expects, so the call has to write
        // false itself when it finds nothing.
        bool due = true;
        int32_t index = -1;
        OstrakRadioEvent* event = nullptr;
        TestSupport::Stderr([&] { event = setup.GetRadioEventForDay(fm, s.Day, &index, s.Mark, &due, diary); });
        EXPECT_EQ(event != nullptr, s.Found) << s.Day;
        EXPECT_EQ(due, s.Due) << s.Day;
        EXPECT_EQ(setup.RadioChannelEvents[0].Events[0].FirstDay, s.FirstDayAfter) << s.Day;
        EXPECT_EQ(index, event ? 0 : -1);
    }
    // Checked after the day 4 step: the repeat has not taken away the comment of the broadcast.
    EXPECT_STREQ(setup.PendingRadioComment.GetText(), "NewsComment");
}

TEST(OstrakRadioDayTest, TheLatestHeardBroadcastIsRepeatedAndLogged)
{
    OstrakGameSetup setup;
    // All three were heard before day 9, so none is due and the highest FirstDay decides: 7,
    // against 5 and 2. It sits in the middle, so picking the first or the last entry would fail.
    AddChannel(setup, "FM", {Broadcast("Early", 1, 5), Broadcast("Later", 1, 7), Broadcast("Oldest", 1, 2)});
    FakeDiary diary;
    bool due = true;
    int32_t index = -1;
    OstrakRadioEvent* event = nullptr;
    const std::string log = TestSupport::Stderr(
        [&] { event = setup.GetRadioEventForDay(NameString("FM"), 9, &index, true, &due, diary); });
    ASSERT_NE(event, nullptr);
    EXPECT_STREQ(event->EventAfterListen.GetText(), "Later");
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(due);
    // A repeat files no comment, unlike the first hearing in the test above.
    EXPECT_EQ(setup.PendingRadioComment.GetText(), nullptr);
    EXPECT_EQ(CountOccurrences(log, "[OstrakRadioEvent] returning lastEvent->EventName: Later"), 1);

    // A broadcast due today is returned at once; a query of it says
    // nothing, the hearing taken (marked) the other log line.
    AddChannel(setup, "AM", {Broadcast("Fresh", 9)});
    const std::string queryLog = TestSupport::Stderr(
        [&] { event = setup.GetRadioEventForDay(NameString("AM"), 9, &index, false, &due, diary); });
    EXPECT_EQ(CountOccurrences(queryLog, "[OstrakRadioEvent]"), 0);
    EXPECT_TRUE(due);
    const std::string dueLog = TestSupport::Stderr(
        [&] { event = setup.GetRadioEventForDay(NameString("AM"), 9, &index, true, &due, diary); });
    EXPECT_EQ(CountOccurrences(dueLog, "[OstrakRadioEvent] returning currentEvent->EventName: Fresh"), 1);
    EXPECT_TRUE(due);
}

TEST(OstrakRadioDayTest, ConditionsOnTriggersAndEvents)
{
    FakeDiary diary;
    diary.Triggers["EnteredToday"] = 0;
    diary.Triggers["EnteredLongAgo"] = 6;
    diary.Events["Happened"] = 2;
    // All cases are asked on day 4. A StartDay of 9999 is out of reach then, so only the trigger
    // or the required event can make such a broadcast due; with a StartDay of 1 the block or the
    // end day alone decides.
    struct Case
    {
        const char* What;
        OstrakRadioEvent Event;
        bool Due;
    } cases[8];
    cases[0] = {"blocked by a trigger entered today", Broadcast("A", 1), false};
    cases[0].Event.BlockIfTrigger = NameString("EnteredToday");
    cases[1] = {"blocked by an event", Broadcast("B", 1), false};
    cases[1].Event.BlockIfEvent = NameString("Happened");
    // The diary's -1 must not pass as "at least 0 days ago".
    cases[2] = {"trigger never entered, 0 days asked", Broadcast("C", 9999), false};
    cases[2].Event.TriggerName = NameString("Never");
    cases[3] = {"trigger entered 6 days ago, 5 asked", Broadcast("D", 9999), true};
    cases[3].Event.TriggerName = NameString("EnteredLongAgo");
    cases[3].Event.DaysAfterTriggerEntered = 5;
    // The event was 2 days ago and 3 are asked, so it is one day too early.
    cases[4] = {"event 2 days ago, 3 asked", Broadcast("E", 9999), false};
    cases[4].Event.RequiredEvent = NameString("Happened");
    cases[4].Event.DaysAfterEvent = 3;
    cases[5] = {"no condition at all", Broadcast("F", 9999), false};
    cases[6] = {"past its end day", Broadcast("G", 1), false};
    cases[6].Event.EndDay = 3;
    cases[7] = {"unblocked: trigger not entered", Broadcast("H", 1), true};
    cases[7].Event.BlockIfTrigger = NameString("Never");
    for (const Case& c : cases)
    {
        // A new setup for each case, because the call marks what it finds and would leave records
        // behind for the next one.
        OstrakGameSetup setup;
        AddChannel(setup, "FM", {c.Event});
        bool due = false;
        TestSupport::Stderr([&] { setup.GetRadioEventForDay(NameString("FM"), 4, nullptr, true, &due, diary); });
        EXPECT_EQ(due, c.Due) << c.What;
    }
}

TEST(OstrakRadioDayTest, TheYesNoFormMarksNothingAndLaterRecordsAreReached)
{
    OstrakGameSetup setup;
    // The first "FM" record is empty on purpose: the search has to go on to the second one to find
    // the broadcast.
    AddChannel(setup, "FM", {});
    AddChannel(setup, "FM", {Broadcast("Second", 2)});
    FakeDiary diary;
    bool has = false;
    TestSupport::Stderr([&] { has = setup.HasRadioEventForDay(NameString("FM"), 5, diary); });
    EXPECT_TRUE(has);
    EXPECT_EQ(setup.RadioChannelEvents[1].Events[0].FirstDay, 0);
    EXPECT_FALSE(setup.HasRadioEventForDay(NameString("Nobody"), 5, diary));
    bool due = true;
    EXPECT_EQ(setup.GetRadioEventForDay(NameString("Nobody"), 5, nullptr, true, &due, diary), nullptr);
    EXPECT_FALSE(due);
    EXPECT_NE(setup.GetRadioChannelEvents(NameString("FM")), nullptr);
    // The list returned is that of the first "FM" record, which is empty. Unlike the search by
    // day, this call does not go on to the second record.
    EXPECT_EQ(setup.GetRadioChannelEvents(NameString("FM"))->Size(), 0);
}
