/*
 * Checks the radio settings: the defaults of new records, the reading of events stored under class
 * version 1 or 2, and the lookups by timeline and by frequency. The lookups build on each other:
 * the events of a timeline are first collected into a list with one record per channel, and the
 * frequency search then uses that list to pass over channels that have nothing to play. Binary
 * input comes either from the channel's own property manager or from an external script.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Data/OstrakTimelineDef.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestFiles.h"

namespace
{
OstrakRadioEvent Event(int32_t start, const char* text)
{
    OstrakRadioEvent event;
    event.StartDay = start;
    event.LocalizedText = NameString(text);
    return event;
}

OstrakRadioChannel Channel(const char* name, float inEnd, float outBegin)
{
    // The fades are 0.05 wide on both sides of the full band. Channel("News", 0.2f, 0.3f) fades in
    // from 0.15 to 0.2 and out from 0.3 to 0.35.
    OstrakRadioChannel channel;
    channel.Name = NameString(name);
    channel.FadeInBeginFrequency = inEnd - 0.05f;
    channel.FadeInEndFrequency = inEnd;
    channel.FadeOutBeginFrequency = outBegin;
    channel.FadeOutEndFrequency = outBegin + 0.05f;
    return channel;
}
}  // namespace

TEST(OstrakRadioConfigTest, NewRecordsCarryTheirDefaults)
{
    OstrakRadioConfig config;
    EXPECT_STREQ(config.GetConfigName(), "OstrakRadioConfig");
    EXPECT_STREQ(config.GetDisplayName(), "Radio Config");
    EXPECT_EQ(config.RotationSpeed, 1.0f);

    // A channel grown by reading a list.
    const std::vector<char> oneChannel = FromHex("0000803f" "01000000");
    const RTTIPropertyManager* manager = config.GetPropertyManager();
    std::vector<char> bytes;
    {
        // Rotation speed, one channel written with every value at its default.
        OstrakRadioChannel defaults;
        const RTTIPropertyManager* channelManager = OstrakRadioChannel::BuildPropertyManager();
        // With a null buffer WriteBinary only returns the size needed, so the first call sizes the
        // vector and the second fills it.
        std::vector<char> channelBytes(channelManager->WriteBinary(nullptr, &defaults, 0));
        channelManager->WriteBinary(channelBytes.data(), &defaults, 0);
        bytes = oneChannel;
        // The channel must follow the leading bytes directly, because the reader takes the fields
        // in order.
        bytes.insert(bytes.end(), channelBytes.begin(), channelBytes.end());
    }
    // The returned count must equal the input length, which shows that no byte was left over. A
    // failed assert also stops the test before element 0 is read.
    ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &config, 0), bytes.size());
    ASSERT_EQ(config.FmChannels.Size(), 1);
    const OstrakRadioChannel& grown = config.FmChannels[0];
    EXPECT_STREQ(grown.Name.GetText(), "Channel");
    EXPECT_TRUE(grown.SaveEventsToLog);
    EXPECT_EQ(grown.FadeInBeginFrequency, 0.0f);
    EXPECT_EQ(grown.FadeInEndFrequency, 0.0f);
    EXPECT_EQ(grown.FadeOutBeginFrequency, 0.0f);
    EXPECT_EQ(grown.FadeOutEndFrequency, 0.0f);

    const OstrakRadioEvent fresh{};
    EXPECT_STREQ(fresh.EventAfterListen.GetText(), "default");
    EXPECT_TRUE(fresh.LocalizedText.IsEmpty());
    EXPECT_TRUE(fresh.TriggerName.IsEmpty());
    EXPECT_TRUE(fresh.EventGroupAfterListen.IsEmpty());
    EXPECT_EQ(fresh.EndDay, 0);

    // Moved away from the default of 1, so that a Clear which also reset the speed would be
    // noticed.
    config.RotationSpeed = 0.5f;
    config.Clear();
    EXPECT_EQ(config.FmChannels.Size(), 0);
    EXPECT_EQ(config.RotationSpeed, 0.5f);
}

TEST(OstrakRadioConfigTest, EventsOfClassOneSetOnlyTheirFourStoredFields)
{
    const RTTIPropertyManager* manager = OstrakRadioEvent::BuildPropertyManager();
    EXPECT_EQ(manager->ClassVersion, 2u);
    // Version 1 data has no trigger, following event or first day, so those fields must still hold
    // the defaults of a new record. Version 2 data supplies all three.
    const struct
    {
        int version;
        const char* trigger;
        const char* eventAfter;
        int32_t firstDay;
    } cases[] = {{1, "", "default", 0}, {2, "Door", "Heard", 6}};
    for (const auto& c : cases)
    {
        int status = 0;
        const std::string hex =
            TestSupport::RunTestScript("ostrak_game_data_writer.py", "radioevent " + std::to_string(c.version), &status);
        ASSERT_EQ(status, 0);
        // Only the first line of the script's output is hex, so the text is cut at the newline.
        const std::vector<char> bytes = FromHex(hex.substr(0, hex.find('\n')));
        OstrakRadioEvent event;
        // Set before the read: a reader that touched this field would overwrite the text.
        event.Comment = NameString("kept");
        ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &event, 0), bytes.size());
        EXPECT_EQ(event.StartDay, 4);
        EXPECT_EQ(event.EndDay, 9);
        EXPECT_STREQ(event.SoundTableEntryName.GetText(), "Radio/News1");
        EXPECT_STREQ(event.LocalizedText.GetText(), "Texts/News1");
        EXPECT_STREQ(event.TriggerName.GetTextSafe(), c.trigger);
        EXPECT_STREQ(event.EventAfterListen.GetText(), c.eventAfter);
        EXPECT_EQ(event.FirstDay, c.firstDay);
        EXPECT_STREQ(event.Comment.GetText(), "kept");  // never in the binary form
    }
}

TEST(OstrakRadioConfigTest, TimelineQueriesAndTheChannelAtAFrequency)
{
    OstrakRadioConfig config;
    // This channel and its timelines are filled before they are added to their parents, so the
    // result does not depend on whether a list keeps a copy.
    OstrakRadioChannel news = Channel("News", 0.2f, 0.3f);
    OstrakRadioTimeline war;
    war.Timeline = NameString("War");
    war.Events.Add(Event(1, "Texts/A"));
    war.Events.Add(Event(2, "Texts/B"));
    news.Timelines.Add(war);
    OstrakRadioTimeline peace;
    peace.Timeline = NameString("Peace");
    peace.Events.Add(Event(3, "Texts/C"));
    news.Timelines.Add(peace);
    config.FmChannels.Add(news);
    config.FmChannels.Add(Channel("Music", 0.5f, 0.6f));

    EXPECT_EQ(config.FmChannels[0].FindTimelineEvents(NameString("War")).Size(), 2);
    // The second channel has no timelines at all, and the query answers with an empty list.
    EXPECT_EQ(config.FmChannels[1].FindTimelineEvents(NameString("War")).Size(), 0);

    DynArray<OstrakRadioChannelEvents> events;
    // This record names "Music" but holds no events. It shows first that collecting keeps existing
    // records, and later that a record alone does not make a channel audible.
    OstrakRadioChannelEvents saved;
    saved.ChannelName = NameString("Music");
    events.Add(saved);
    OstrakTimelineDef timeline;
    timeline.Name = NameString("War");
    // Only "News" has events for "War", so one record is added and the list grows from 1 to 2;
    // "Music" gets no new one.
    config.CollectChannelEventsForTimeline(timeline, events);
    ASSERT_EQ(events.Size(), 2);  // appended after the record already there
    EXPECT_STREQ(events[0].ChannelName.GetText(), "Music");
    EXPECT_STREQ(events[1].ChannelName.GetText(), "News");
    EXPECT_FALSE(events[1].IsAmChannel);
    // Two and not three: the event of "Peace" stays out.
    ASSERT_EQ(events[1].Events.Size(), 2);
    EXPECT_STREQ(events[1].Events[1].LocalizedText.GetText(), "Texts/B");

    // Exactly at "Fade in end frequency": only a channel with events.
    EXPECT_EQ(config.FindChannelAtFrequency(0.2f, events), &config.FmChannels[0]);
    // Both ends of the full band belong to the channel, 0.2 as well as 0.3.
    EXPECT_EQ(config.FindChannelAtFrequency(0.3f, events), &config.FmChannels[0]);
    EXPECT_EQ(config.FindChannelAtFrequency(0.5f, events), nullptr);  // "Music" holds no event
    // 0.19 lies within the fade-in of "News", from 0.15 to 0.2, but outside its full band, so no
    // channel is found.
    EXPECT_EQ(config.FindChannelAtFrequency(0.19f, events), nullptr);
    DynArray<OstrakRadioChannelEvents> none;
    // The same frequency found "News" above; with an empty list there is no channel with events to
    // return.
    EXPECT_EQ(config.FindChannelAtFrequency(0.2f, none), nullptr);
}
