// The radio's channel progress in the global state: signal strength, hearing
// a broadcast once, the log order, the layout after a load with the channels
// reordered or added, and the names packed as a saved game holds them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Support/TestFiles.h"

namespace
{
// The frequencies rise in the order of the parameters. Between inEnd and outBegin, both included,
// the signal is full (2); in the fades on either side it is weak (1). The "Title" prefix keeps the
// shown title apart from the name, so the log tests can tell which of the two was used.
OstrakRadioChannel Channel(const char* name, float inBegin, float inEnd, float outBegin, float outEnd)
{
    OstrakRadioChannel c;
    c.Name = NameString(name);
    c.NameLocalized = NameString((std::string("Title") + name).c_str());
    c.FadeInBeginFrequency = inBegin;
    c.FadeInEndFrequency = inEnd;
    c.FadeOutBeginFrequency = outBegin;
    c.FadeOutEndFrequency = outEnd;
    return c;
}

// The text identifies the broadcast in these tests. An end of 0 means no end day.
OstrakRadioEvent Broadcast(const char* text, int32_t start, int32_t end = 0)
{
    OstrakRadioEvent e;
    e.LocalizedText = NameString(text);
    e.StartDay = start;
    e.EndDay = end;
    e.EventAfterListen = NameString();
    return e;
}

// Works on the real global configuration and state, so whatever SetUp overwrites is copied first
// and put back in TearDown. InitRadioChannels is left to each test, since one of them has to
// change the channel list before the progress is laid out.
class OstrakRadioProgressTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SavedChannels = gOstrakRadioConfig.FmChannels;
        SavedEvents = gOstrakGlobalState.GameSetup.RadioChannelEvents;
        SavedDay = gOstrakGlobalState.CurrentDay;
        SavedCounter = gOstrakGlobalState.LogCounter;
        SavedUnlocked = gOstrakGlobalState.UnlockedScavengeLocations;
        gOstrakRadioConfig.FmChannels.Reset();
        gOstrakRadioConfig.FmChannels.Add(Channel("Alpha", 88, 90, 92, 94));
        // Bravo (99 to 103) and Charlie (100.5 to 104) overlap on purpose, so one frequency can
        // belong to two channels and the signal test can see which of them counts.
        gOstrakRadioConfig.FmChannels.Add(Channel("Bravo", 99, 100, 102, 103));
        gOstrakRadioConfig.FmChannels.Add(Channel("Charlie", 100.5f, 101, 103, 104));
        gOstrakGlobalState.GameSetup.RadioChannelEvents.Reset();
        // AlphaOne airs on day 1 only and AlphaTwo from day 2, so moving CurrentDay from 1 to 2
        // switches Alpha's broadcast.
        AddEvents("Alpha", {Broadcast("AlphaOne", 1, 1), Broadcast("AlphaTwo", 2)});
        AddEvents("Bravo", {Broadcast("BravoLate", 5)});
        AddEvents("Charlie", {Broadcast("CharlieOne", 1)});
        gOstrakGlobalState.CurrentDay = 1;
        // The first broadcast heard in a test therefore gets Log 1, the next one 2.
        gOstrakGlobalState.LogCounter = 0;
        gOstrakGlobalState.UnlockedScavengeLocations.Reset();
    }
    void TearDown() override
    {
        gOstrakRadioConfig.FmChannels = SavedChannels;
        gOstrakGlobalState.GameSetup.RadioChannelEvents = SavedEvents;
        gOstrakGlobalState.CurrentDay = SavedDay;
        gOstrakGlobalState.LogCounter = SavedCounter;
        gOstrakGlobalState.UnlockedScavengeLocations = SavedUnlocked;
        // The progress arrays are emptied, not restored: SetUp keeps no copy of them.
        gOstrakGlobalState.FmChannels.Reset();
        gOstrakGlobalState.AmChannels.Reset();
    }
    static void AddEvents(const char* channel, std::initializer_list<OstrakRadioEvent> events)
    {
        OstrakRadioChannelEvents record;
        record.ChannelName = NameString(channel);
        for (const OstrakRadioEvent& e : events)
            record.Events.Add(e);
        gOstrakGlobalState.GameSetup.RadioChannelEvents.Add(record);
    }
    // The record index follows the order of the AddEvents calls (0 Alpha, 1 Bravo, 2 Charlie), not
    // the order of the configured channels. The reference leads into the live setup, so tests also
    // write through it.
    static OstrakRadioEvent& EventOf(int record, int index)
    {
        return gOstrakGlobalState.GameSetup.RadioChannelEvents[record].Events[index];
    }
    static bool Hear(const char* channel)
    {
        // gtest allows one stderr capture at a time, so Hear must not be called while a test holds
        // its own. The console is flushed before the capture ends, to keep its text inside it.
        testing::internal::CaptureStderr();
        const bool heard = gOstrakGlobalState.MarkRadioEventHeard(NameString(channel));
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        return heard;
    }

    DynArray<OstrakRadioChannel> SavedChannels;
    DynArray<OstrakRadioChannelEvents> SavedEvents;
    uint32_t SavedDay = 0;
    int32_t SavedCounter = 0;
    DynArray<OstrakUnlockLocationData> SavedUnlocked;
};
}  // namespace

TEST_F(OstrakRadioProgressTest, SignalStrengthByFrequencyAndTodaysBroadcasts)
{
    gOstrakGlobalState.InitRadioChannels();
    const struct { float Frequency; int Strength; } table[] = {
        {90.0f, 2},    // exactly the fade-in end
        {92.0f, 2},    // exactly the fade-out begin
        {88.0f, 1}, {89.5f, 1}, {93.9f, 1},
        {87.9f, 0}, {95.0f, 0},  // between stations
        {99.5f, 0},   // Bravo's band, nothing aired today, nobody else
        {101.5f, 2},  // Bravo has nothing today; Charlie, later, does
        {100.7f, 1},  // Charlie's fade band
    };
    // The overlap rows, on day 1: 101.5 lies in the full band of both Bravo and Charlie, and the
    // silent Bravo must not hide Charlie. At 100.7 Bravo would give 2, but Charlie, still fading
    // in until 101, gives 1.
    for (const auto& row : table)
        EXPECT_EQ(gOstrakGlobalState.GetRadioSignal(row.Frequency), row.Strength) << row.Frequency;
    // Tuning and reading mark nothing.
    EXPECT_EQ(gOstrakGlobalState.GetCurrentRadioEventText(NameString("Alpha")), NameString("AlphaOne"));
    EXPECT_EQ(gOstrakGlobalState.GetCurrentRadioEventText(NameString("Bravo")), NameString());
    EXPECT_EQ(EventOf(0, 0).FirstDay, 0);
    EXPECT_EQ(EventOf(2, 0).FirstDay, 0);
    // Bravo airs from day 5 (no end day: open-ended).
    gOstrakGlobalState.CurrentDay = 40;
    // 99.5 is in Bravo's fade-in (99 to 100) and below Charlie's start, so the 1 can only be
    // Bravo's.
    EXPECT_EQ(gOstrakGlobalState.GetRadioSignal(99.5f), 1);
}

TEST_F(OstrakRadioProgressTest, HearingMarksOnceAndTheLogListsTheLatestFirst)
{
    gOstrakGlobalState.InitRadioChannels();
    EventOf(0, 0).LocationToUnlock = NameString("Farm");
    EventOf(0, 0).EventAfterListen = NameString("AlphaHeard");
    EXPECT_FALSE(Hear("Bravo"));    // nothing today
    EXPECT_FALSE(Hear("Nowhere"));  // no such channel

    testing::internal::CaptureStderr();
    ASSERT_TRUE(gOstrakGlobalState.MarkRadioEventHeard(NameString("Alpha")));
    GameConsole::Flush();
    // The event is reported as an error for its missing group, yet the hearing goes through: the
    // call returned true, and the progress and the unlocked location are checked below.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[ERROR] NULL GROUP FOR EVENT AlphaHeard"),
              std::string::npos);
    // Points into FmChannels and is used to the end of the test. That holds only as long as
    // nothing resizes the array, so don't resync in between.
    const OstrakRadioChannelData* alpha = gOstrakGlobalState.GetChannelProgress(NameString("Alpha"));
    ASSERT_EQ(alpha, &gOstrakGlobalState.FmChannels[0]);
    EXPECT_EQ(alpha->Events[0].Day, 1);
    EXPECT_EQ(alpha->Events[0].Log, 1);
    EXPECT_EQ(EventOf(0, 0).FirstDay, 1);
    EXPECT_TRUE(gOstrakGlobalState.IsLocationUnlocked(NameString("Farm")));
    EXPECT_EQ(gOstrakGlobalState.UnlockedScavengeLocations.Size(), 1);

    // The same day again: still aired, kept as first heard, nothing new.
    gOstrakGlobalState.UnlockedScavengeLocations.Reset();
    EXPECT_TRUE(Hear("Alpha"));
    EXPECT_EQ(alpha->Events[0].Log, 1);
    EXPECT_EQ(gOstrakGlobalState.LogCounter, 1);
    EXPECT_EQ(gOstrakGlobalState.UnlockedScavengeLocations.Size(), 0);

    // Charlie takes Log 2. On day 2 AlphaOne has ended, so Alpha's next hearing is AlphaTwo with
    // Log 3.
    ASSERT_TRUE(Hear("Charlie"));
    gOstrakGlobalState.CurrentDay = 2;
    ASSERT_TRUE(Hear("Alpha"));  // AlphaTwo
    EXPECT_EQ(alpha->Events[1].Day, 2);
    EXPECT_EQ(alpha->Events[1].Log, 3);

    // The flag is read when the log is collected, not when a broadcast is heard: Charlie's entry
    // is left out now and comes back with its Log 2 once the flag is set again.
    gOstrakRadioConfig.FmChannels[2].SaveEventsToLog = false;  // Charlie keeps no log
    DynArray<OstrakRadioLogEntry> log;
    // A leftover entry, to show that collecting replaces the list: the size below is 2, not 3.
    log.Add(OstrakRadioLogEntry());
    gOstrakGlobalState.CollectRadioLog(log);
    ASSERT_EQ(log.Size(), 2);
    EXPECT_EQ(log[0].Text, NameString("AlphaTwo"));
    EXPECT_EQ(log[0].Log, 3);
    EXPECT_EQ(log[0].Day, 2);
    EXPECT_EQ(log[0].Title, NameString("TitleAlpha"));
    EXPECT_EQ(log[1].Text, NameString("AlphaOne"));
    gOstrakRadioConfig.FmChannels[2].SaveEventsToLog = true;
    gOstrakGlobalState.CollectRadioLog(log);
    ASSERT_EQ(log.Size(), 3);
    EXPECT_EQ(log[1].Text, NameString("CharlieOne"));
    EXPECT_EQ(log[1].Log, 2);
}

TEST_F(OstrakRadioProgressTest, AReorderedOrGrownConfigurationKeepsEachChannelsProgress)
{
    // Saved with A, B, C; Alpha's first and Charlie's broadcast heard.
    gOstrakGlobalState.InitRadioChannels();
    ASSERT_TRUE(Hear("Alpha"));
    ASSERT_TRUE(Hear("Charlie"));

    // Loaded with the order C, A, B and a new channel D with two broadcasts.
    DynArray<OstrakRadioChannel>& channels = gOstrakRadioConfig.FmChannels;
    // Built apart and assigned at the end, because channels refers to the live configuration that
    // the entries are copied from.
    DynArray<OstrakRadioChannel> reordered;
    reordered.Add(channels[2]);
    reordered.Add(channels[0]);
    reordered.Add(channels[1]);
    reordered.Add(Channel("Delta", 120, 121, 122, 123));
    channels = reordered;
    AddEvents("Delta", {Broadcast("DeltaOne", 1), Broadcast("DeltaTwo", 1)});
    gOstrakGlobalState.ResyncRadioChannels();

    ASSERT_EQ(gOstrakGlobalState.FmChannels.Size(), 4);
    ASSERT_EQ(gOstrakGlobalState.AmChannels.Size(), 4);
    const char* order[] = {"Charlie", "Alpha", "Bravo", "Delta"};
    for (int i = 0; i < 4; ++i)
    {
        char name[32];
        // AmChannels holds the packed name for the FmChannels entry at the same index; this
        // pairing is what lets a resync find a channel's progress after a reorder.
        gOstrakGlobalState.AmChannels[i].GetNameText(name, sizeof(name));
        EXPECT_STREQ(name, order[i]);
        EXPECT_EQ(gOstrakGlobalState.GetChannelProgress(NameString(order[i])), &gOstrakGlobalState.FmChannels[i]);
    }
    // Charlie was heard second, so its Log 2 has moved from index 2 to 0, and Alpha's Log 1 from 0
    // to 1. Bravo, never heard, keeps 0.
    EXPECT_EQ(gOstrakGlobalState.FmChannels[0].Events[0].Log, 2);
    EXPECT_EQ(gOstrakGlobalState.FmChannels[1].Events.Size(), 2);
    EXPECT_EQ(gOstrakGlobalState.FmChannels[1].Events[0].Log, 1);
    EXPECT_EQ(gOstrakGlobalState.FmChannels[2].Events[0].Log, 0);
    ASSERT_EQ(gOstrakGlobalState.FmChannels[3].Events.Size(), 2);
    EXPECT_EQ(gOstrakGlobalState.FmChannels[3].Events[1].Day, 0);

    DynArray<OstrakRadioLogEntry> log;
    gOstrakGlobalState.CollectRadioLog(log);
    ASSERT_EQ(log.Size(), 2);
    // The titles come from the configuration, so progress left at its old index would show up here
    // under another channel's title.
    EXPECT_EQ(log[0].Title, NameString("TitleCharlie"));
    EXPECT_EQ(log[1].Title, NameString("TitleAlpha"));

    // A configuration that lost a channel: the arrays shrink to it.
    channels.Remove(3);
    gOstrakGlobalState.ResyncRadioChannels();
    EXPECT_EQ(gOstrakGlobalState.FmChannels.Size(), 3);
    EXPECT_EQ(gOstrakGlobalState.AmChannels.Size(), 3);
}

TEST_F(OstrakRadioProgressTest, AnOldSaveWithoutNamesTakesTheConfigurationOrder)
{
    gOstrakGlobalState.InitRadioChannels();
    ASSERT_TRUE(Hear("Alpha"));
    // Without the names there is nothing to match by, so each entry stays at its index and the
    // names are written anew from the configuration.
    gOstrakGlobalState.AmChannels.Reset();
    gOstrakGlobalState.ResyncRadioChannels();
    ASSERT_EQ(gOstrakGlobalState.AmChannels.Size(), 3);
    EXPECT_EQ(gOstrakGlobalState.GetChannelProgress(NameString("Alpha"))->Events[0].Log, 1);
    EXPECT_EQ(gOstrakGlobalState.GetChannelProgress(NameString("Alpha")), &gOstrakGlobalState.FmChannels[0]);
}

TEST_F(OstrakRadioProgressTest, AStoredChannelMovesAsideForANewFirstChannel)
{
    // Saved with Bravo alone; loaded with Alpha before it.
    DynArray<OstrakRadioChannel>& channels = gOstrakRadioConfig.FmChannels;
    // A copy, not a reference: the entry is removed from the array next and inserted again later.
    const OstrakRadioChannel alpha = channels[0];
    channels.Remove(0);
    channels.Remove(1);
    gOstrakGlobalState.InitRadioChannels();
    // Bravo's only broadcast starts on day 5; before that there would be nothing to hear.
    gOstrakGlobalState.CurrentDay = 5;
    ASSERT_TRUE(Hear("Bravo"));
    // With these entries both arrays already have the size of the new configuration, so growing
    // them isn't enough: Bravo has to move from index 0 to the occupied index 1, and Alpha must
    // get a fresh entry at 0.
    gOstrakGlobalState.AmChannels.Add(OstrakRadioChannelData());  // a second, unnamed entry
    gOstrakGlobalState.FmChannels.Add(OstrakRadioChannelData());
    channels.Insert(0, alpha);
    gOstrakGlobalState.ResyncRadioChannels();
    ASSERT_EQ(gOstrakGlobalState.FmChannels.Size(), 2);
    EXPECT_EQ(gOstrakGlobalState.FmChannels[0].Events[0].Log, 0);
    EXPECT_EQ(gOstrakGlobalState.GetChannelProgress(NameString("Bravo")), &gOstrakGlobalState.FmChannels[1]);
    EXPECT_EQ(gOstrakGlobalState.FmChannels[1].Events[0].Log, 1);
}

TEST_F(OstrakRadioProgressTest, PackedNamesReadByAnIndependentWalker)
{
    const char* names[] = {"Radio1", "Channel8", "Alpha"};
    std::string arguments;
    for (const char* name : names)
    {
        OstrakRadioChannelData channel;
        channel.SetNameText(name);
        const RTTIPropertyManager* m = OstrakRadioChannelData::BuildPropertyManager();
        // With a null buffer WriteBinary only returns the size needed. The second call fills the
        // buffer and must report the same size.
        const uint32_t size = m->WriteBinary(nullptr, &channel, 0);
        std::string bytes(size, '\0');
        ASSERT_EQ(m->WriteBinary(&bytes[0], &channel, 0), size);
        static const char digits[] = "0123456789abcdef";
        arguments += ' ';
        // The bytes go to the script as hex, high digit first: 0x4f becomes "4f". They are read as
        // unsigned char because a negative value would index outside the digits.
        for (unsigned char c : bytes)
        {
            arguments += digits[c >> 4];
            arguments += digits[c & 15];
        }
    }
    int status = 0;
    const std::string out = TestSupport::RunTestScript("ostrak_radio_channel_names.py", arguments, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "1 Radio1\n2 Channel8\n1 Alpha\n");
}
