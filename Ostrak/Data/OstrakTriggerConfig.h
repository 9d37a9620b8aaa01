// OstrakTriggerConfig: the per-timeline video triggers. Loaded from
// "common/TriggerConfig.bin". Each trigger says: when this dweller (or any
// dweller) enters the trigger volume of this name, play these sequence
// entries in the "Cinematics" panel, once. The diary calls OnTrigger when a
// dweller enters a trigger; the scene picks the running game's timeline
// when a level starts. One global instance, game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakMainParams.h"

struct VideoTrigger
{
    // The trigger volume's name; required.
    NameString TriggerName;
    // The personal name of the dweller it is for; empty: any dweller.
    NameString DwellerName;
    DynArray<OstrakIntroSequenceEntry> Videos;
    // Given to the dweller once the sequence has started; empty for none.
    NameString TagOnItemFind;
    bool Skipable = false;
    // Not fired yet (stored: a loaded configuration starts every trigger
    // afresh).
    bool Active = true;

    RTTI_DECLARE_RECORD(VideoTrigger)
};

struct OstrakTriggerTimeline
{
    NameString Timeline;
    DynArray<VideoTrigger> VideoTriggers;

    RTTI_DECLARE_RECORD(OstrakTriggerTimeline)
};

class OstrakTriggerConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakTriggerConfig)
public:
    OstrakTriggerConfig() = default;
    ~OstrakTriggerConfig() override = default;
    OstrakTriggerConfig(const OstrakTriggerConfig&) = delete;
    OstrakTriggerConfig& operator=(const OstrakTriggerConfig&) = delete;

    const char* GetConfigName() const override { return "TriggerConfig"; }
    const char* GetDisplayName() const override { return "Trigger Config"; }
    // Forgets the current timeline and empties the list.
    void Clear() override;
    // A new list: the current timeline pointed into the old one.
    void OnLoaded() override { CurrentTimeline = nullptr; }
    // Every "Video" entry of every trigger of every timeline, in order.
    void CollectVideoNames(DynArray<NameString>& names) override;

    // Makes current the first timeline named like the running game's (none
    // when no timeline has that name).
    void SelectCurrentTimeline();
    // A dweller entered a trigger: every active trigger of the current
    // timeline for that trigger and dweller opens "Cinematics" with its
    // videos and is spent. Nothing outside a game state (no game overlay
    // screen): the trigger stays active.
    void OnTrigger(const NameString& characterName, const NameString& triggerName);

    const OstrakTriggerTimeline* GetCurrentTimeline() const { return CurrentTimeline; }

    DynArray<OstrakTriggerTimeline> Timelines;

private:
    // Points into Timelines; valid until the list is read again.
    OstrakTriggerTimeline* CurrentTimeline = nullptr;
};

extern OstrakTriggerConfig gOstrakTriggerConfig;
