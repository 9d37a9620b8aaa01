/*
 * Describes the radio's records to the property system and answers lookups over the loaded data.
 * The data nests: the config holds channels, a channel holds timelines, a timeline holds
 * broadcasts. Collecting by timeline name flattens that tree into per-channel records. The search
 * by dial position then needs both sides: the frequencies from the config, and the collected
 * records to know whether a channel has anything to air.
 */
#include "Ostrak/Data/OstrakRadioConfig.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Data/OstrakTimelineDef.h"

OSTRAK_IMPLEMENT_CONFIG_CLASS(OstrakRadioConfig, 0, "The radio's channels and broadcasts")

void OstrakRadioConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRadioConfig C;
    m->AddFloatProperty("Rotation speed", &C::RotationSpeed, 0, nullptr, "Share of the dial per knob turn");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakRadioChannel>>("FmChannels", &C::FmChannels,
                                                                                    0, nullptr, "The stations");
}

RTTI_IMPLEMENT_RECORD(OstrakRadioTimeline, "A channel's broadcasts for one timeline")

void OstrakRadioTimeline::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRadioTimeline C;
    m->AddNameStringProperty("Timeline", &C::Timeline, 0, nullptr, "Scenario timeline name");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakRadioEvent>>("Events", &C::Events, 0, nullptr,
                                                                                  "The broadcasts");
}

RTTI_IMPLEMENT_RECORD(OstrakRadioChannel, "A radio station on the dial")

void OstrakRadioChannel::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRadioChannel C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Channel key");
    m->AddNameStringProperty("NameLocalized", &C::NameLocalized, 0, nullptr, "Text key of the station name");
    m->AddNameStringProperty("Noise sound table entry name", &C::NoiseSoundTableEntryName, 0, nullptr,
                             "Sound entry of the channel's noise");
    // The four frequencies are expected in rising order, and only the middle two decide full
    // reception. With 0.20, 0.25, 0.30 and 0.35, position 0.27 is fully received while 0.22 and
    // 0.33 are not. If the fade-in end lies above the fade-out begin, no position passes and
    // FindChannelAtFrequency cannot return the channel.
    m->AddFloatProperty("Fade in begin frequency", &C::FadeInBeginFrequency, 0, nullptr, "Reception starts");
    m->AddFloatProperty("Fade in end frequency", &C::FadeInEndFrequency, 0, nullptr, "Full reception from here");
    m->AddFloatProperty("Fade out begin frequency", &C::FadeOutBeginFrequency, 0, nullptr, "Full reception to here");
    m->AddFloatProperty("Fade out end frequency", &C::FadeOutEndFrequency, 0, nullptr, "Reception ends");
    m->AddFloatProperty("Delay time", &C::DelayTime, 0, nullptr, "time of delay on radio close");
    m->AddBoolProperty("Save events to log", &C::SaveEventsToLog, 0, nullptr, "Heard broadcasts go to the log");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakRadioTimeline>>(
        "Timelines", &C::Timelines, 0, nullptr, "Broadcasts per timeline");
}

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakRadioEvent, 2, "A radio broadcast")

void OstrakRadioEvent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRadioEvent C;
    m->AddNameStringProperty("Comment", &C::Comment, PROP_DONOTSERIALIZEBINARY, nullptr, "Author's note");
    // The call marks the property added just before it, so each pair of lines must stay together.
    // Start day, End day, the sound entry and the localized text are the properties here without
    // such a mark.
    m->SetLastPropertyVersion(2);
    m->AddIntProperty("Start day", &C::StartDay, 0, nullptr, "First day it can air; above 9998 no window");
    m->AddIntProperty("End day", &C::EndDay, 0, nullptr, "Last day it can air; 0 no end");
    m->AddNameStringProperty("TriggerName", &C::TriggerName, 0, nullptr, "Trigger that starts it");
    m->SetLastPropertyVersion(2);
    m->AddIntProperty("DaysAfterTriggerEntered", &C::DaysAfterTriggerEntered, 0, nullptr, "Days after the trigger");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("Required Event", &C::RequiredEvent, 0, nullptr, "Diary event group that starts it");
    m->SetLastPropertyVersion(2);
    m->AddIntProperty("DaysAfterEvent", &C::DaysAfterEvent, 0, nullptr, "Days after that event");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("Location to unlock", &C::LocationToUnlock, 0, nullptr, "Location opened when heard");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("Block if event", &C::BlockIfEvent, 0, nullptr, "Diary event group that ends it");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("Block if trigger", &C::BlockIfTrigger, 0, nullptr, "Trigger that ends it");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("Event Group after listen", &C::EventGroupAfterListen, 0, nullptr,
                             "Group of the diary event added when heard");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("Event after listen", &C::EventAfterListen, 0, nullptr, "That diary event");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("SpeachComment", &C::SpeachComment, 0, nullptr, "Comment taken over by game setup");
    m->SetLastPropertyVersion(2);
    // Changes during a game, yet it is registered like the settings, so that it is stored with the
    // per-game copies.
    m->AddIntProperty("FirstDay", &C::FirstDay, 0, nullptr, "Day it was first chosen; 0 never");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("Sound table entry name", &C::SoundTableEntryName, 0, nullptr,
                             "Sound entry of the spoken broadcast");
    m->AddNameStringProperty("Localized text", &C::LocalizedText, 0, nullptr, "Text key of the broadcast");
}

RTTI_IMPLEMENT_RECORD(OstrakRadioChannelEvents, "A channel's broadcasts in one game")

void OstrakRadioChannelEvents::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakRadioChannelEvents C;
    m->AddNameStringProperty("ChannelName", &C::ChannelName, 0, nullptr, "The channel's Name");
    m->AddBoolProperty("IsAmChannel", &C::IsAmChannel, 0, nullptr, "Band of the channel");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakRadioEvent>>("Events", &C::Events, 0, nullptr,
                                                                                  "Copies of the broadcasts");
}

OstrakRadioConfig gOstrakRadioConfig;

namespace
{
// Const and alive for the whole program, so FindTimelineEvents can return a reference to it and
// callers need no null test.
const DynArray<OstrakRadioEvent> gNoRadioEvents;
}

// Hands out a reference into Timelines, so it must not be kept across a Clear of the config or a
// change to that array. A second entry of the same timeline name is not reached here, whereas
// CollectChannelEventsForTimeline takes both.
const DynArray<OstrakRadioEvent>& OstrakRadioChannel::FindTimelineEvents(const NameString& timelineName) const
{
    for (const OstrakRadioTimeline& timeline : Timelines)
        if (timeline.Timeline == timelineName)
            return timeline.Events;
    return gNoRadioEvents;
}

// A channel with two entries of the timeline name yields two records with the same ChannelName,
// and an entry without broadcasts still yields a record with an empty list. If no entry matches,
// out stays as it was.
void OstrakRadioConfig::CollectChannelEventsForTimeline(const NameString& timelineName,
                                                        DynArray<OstrakRadioChannelEvents>& out) const
{
    for (const OstrakRadioChannel& channel : FmChannels)
        for (const OstrakRadioTimeline& timeline : channel.Timelines)
        {
            if (!(timeline.Timeline == timelineName))
                continue;
            OstrakRadioChannelEvents record;
            record.IsAmChannel = false;
            record.ChannelName = channel.Name;
            // The record gets its own list, so setting FirstDay in it leaves the shared config
            // untouched.
            record.Events = timeline.Events;
            out.Add(record);
        }
}

void OstrakRadioConfig::CollectChannelEventsForTimeline(const OstrakTimelineDef& timeline,
                                                        DynArray<OstrakRadioChannelEvents>& out) const
{
    CollectChannelEventsForTimeline(timeline.Name, out);
}

// Where channels overlap, the order of FmChannels decides, but only among channels with something
// to air. With A fully received from 0.20 to 0.30 and B from 0.25 to 0.35, position 0.27 gives A;
// if A's records are empty or absent, it gives B. The result points into FmChannels and is null
// when nothing fits.
const OstrakRadioChannel* OstrakRadioConfig::FindChannelAtFrequency(
    float position, const DynArray<OstrakRadioChannelEvents>& channelEvents) const
{
    for (const OstrakRadioChannel& channel : FmChannels)
    {
        if (!channel.IsFullyReceivedAt(position))
            continue;
        // An empty record does not end the search, since a later one of the same name may hold
        // broadcasts.
        for (const OstrakRadioChannelEvents& record : channelEvents)
            if (record.ChannelName == channel.Name && record.Events.Size() > 0)
                return &channel;
    }
    return nullptr;
}
