// OstrakRadioConfig: the radio's FM channels (gOstrakRadioConfig), loaded
// from "common/OstrakRadioConfig.bin": where each lies on the dial, its name
// and noise, and per scenario timeline the broadcasts it airs. A new game
// copies its timeline's broadcasts into one OstrakRadioChannelEvents record
// per channel, which the daily choice, the dial and the log then read.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"

struct OstrakTimelineDef;

// One broadcast. FirstDay is game state kept in the per-game copies.
struct OstrakRadioEvent
{
    int32_t StartDay = 0;
    // 0: no end.
    int32_t EndDay = 0;
    int32_t FirstDay = 0;
    int32_t DaysAfterTriggerEntered = 0;
    int32_t DaysAfterEvent = 0;
    NameString LocalizedText;
    NameString SoundTableEntryName;
    NameString TriggerName;
    NameString RequiredEvent;
    NameString EventAfterListen = NameString("default");
    NameString EventGroupAfterListen;
    NameString LocationToUnlock;
    // An author's note; XML form only.
    NameString Comment;
    NameString BlockIfEvent;
    NameString BlockIfTrigger;
    NameString SpeachComment;

    RTTI_DECLARE_RECORD(OstrakRadioEvent)
};

// The broadcasts of a channel for one scenario timeline.
struct OstrakRadioTimeline
{
    NameString Timeline;
    DynArray<OstrakRadioEvent> Events;

    RTTI_DECLARE_RECORD(OstrakRadioTimeline)
};

struct OstrakRadioChannel
{
    float FadeInBeginFrequency = 0.0f;
    float FadeInEndFrequency = 0.0f;
    float FadeOutBeginFrequency = 0.0f;
    float FadeOutEndFrequency = 0.0f;
    float DelayTime = 0.0f;
    bool SaveEventsToLog = true;
    NameString Name = NameString("Channel");
    NameString NoiseSoundTableEntryName;
    NameString NameLocalized;
    DynArray<OstrakRadioTimeline> Timelines;

    // The events of the first Timelines entry of that timeline name, or a
    // shared empty list.
    const DynArray<OstrakRadioEvent>& FindTimelineEvents(const NameString& timelineName) const;
    // Full reception: "Fade in end frequency" <= position <= "Fade out begin frequency".
    bool IsFullyReceivedAt(float position) const
    {
        return FadeInEndFrequency <= position && position <= FadeOutBeginFrequency;
    }

    RTTI_DECLARE_RECORD(OstrakRadioChannel)
};

// A channel's broadcasts in one game (the game setup's copy, saved with it).
struct OstrakRadioChannelEvents
{
    bool IsAmChannel = false;
    NameString ChannelName;
    DynArray<OstrakRadioEvent> Events;

    RTTI_DECLARE_RECORD(OstrakRadioChannelEvents)
};

class OstrakRadioConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakRadioConfig)
public:
    OstrakRadioConfig() = default;
    ~OstrakRadioConfig() override = default;
    OstrakRadioConfig(const OstrakRadioConfig&) = delete;
    OstrakRadioConfig& operator=(const OstrakRadioConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakRadioConfig"; }
    const char* GetDisplayName() const override { return "Radio Config"; }
    // Empties FmChannels; Rotation speed stays.
    void Clear() override { FmChannels.Reset(); }

    // Appends, for every channel and every one of its Timelines entries of
    // that name, a record with the channel's name and copies of the events;
    // `out` is not emptied first.
    void CollectChannelEventsForTimeline(const NameString& timelineName,
                                         DynArray<OstrakRadioChannelEvents>& out) const;
    void CollectChannelEventsForTimeline(const OstrakTimelineDef& timeline,
                                         DynArray<OstrakRadioChannelEvents>& out) const;
    // The first channel fully received at the dial position for which
    // `channelEvents` holds a record of its name with at least one event.
    const OstrakRadioChannel* FindChannelAtFrequency(float position,
                                                     const DynArray<OstrakRadioChannelEvents>& channelEvents) const;

    DynArray<OstrakRadioChannel> FmChannels;
    float RotationSpeed = 1.0f;
};

extern OstrakRadioConfig gOstrakRadioConfig;
