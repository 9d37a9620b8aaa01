// OstrakScavengeLocationsConfig: the location packs of the town's
// scavenging places (gOstrakScavengeLocationsConfig,
// "common/OstrakScavengeLocationsConfig.bin"): each pack's locations and the
// rules that open further location groups, the texts that describe a
// location and the two texts shown for closed ones. Also the two questions
// the night-setup screens ask: is a location closed by a blocking period,
// and which extra description texts has it earned.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakLocationDescriptionConfig.h"

struct OstrakBlockingLocationsRule;

// What the extra descriptions ask of the running game: the diary and the
// location's state.
class OstrakLocationProgress
{
public:
    virtual ~OstrakLocationProgress() = default;
    // Days since the first diary entry with that group and name; negative
    // when there is none.
    virtual int32_t GetDaysFromEvent(const NameString& group, const NameString& name) const = 0;
    // The location state's visit count; false when the location has no state.
    virtual bool GetVisitCount(const NameString& location, uint32_t& visits) const = 0;
};

// An extra description text and the conditions under which it shows.
struct OstrakAditionalLocationDescriptionEntry
{
    NameString EventName = NameString("default");
    NameString EventGroupName;
    NameString AlternateEventName;
    NameString AlternateEventGroupName;
    NameString AdditionalDescriptionPath;
    int32_t MinCountVisits = 0;
    bool InvertCondition = false;

    RTTI_DECLARE_RECORD(OstrakAditionalLocationDescriptionEntry)
};

struct OstrakScavengeLocationEntry
{
    NameString Name;
    NameString LocationVersionName;
    NameString AlternateLocationVersionName;
    // Location group "A".."Z" as 0..25.
    uint8_t Group = 0;
    bool DisabledInWinter = false;
    bool BlockingAvaliable = false;
    bool CountVisits = true;
    DynArray<OstrakAditionalLocationDescriptionEntry> AdditionalDescription;

    // Appends, for every extra description whose conditions hold, the colour
    // tag "\n\n|#color=FF3800|" and its localised text, then one 0 unit when
    // anything was appended.
    static void AppendAdditionalDescription(const OstrakScavengeLocationEntry& entry, DynArray<char16_t>& text,
                                            const OstrakLocationProgress& progress);
    // The same over the running game: the game's diary and the global
    // state's location states.
    static void AppendAdditionalDescription(const OstrakScavengeLocationEntry& entry, DynArray<char16_t>& text);

    RTTI_DECLARE_RECORD(OstrakScavengeLocationEntry)
};

// The rule that opens a location group after the first.
struct OstrakScavengeLocationGroup
{
    uint8_t Group = 0;
    uint8_t RequiredUnlockedLocations = 2;

    RTTI_DECLARE_RECORD(OstrakScavengeLocationGroup)
};

struct OstrakLocationPackConfig
{
    uint32_t ComplicationTier = 0;
    NameString Name;
    DynArray<OstrakScavengeLocationEntry> Entries;
    DynArray<OstrakScavengeLocationGroup> Groups;

    RTTI_DECLARE_RECORD(OstrakLocationPackConfig)
};

class OstrakScavengeLocationsConfig : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakScavengeLocationsConfig)
public:
    OstrakScavengeLocationsConfig();
    ~OstrakScavengeLocationsConfig() override = default;
    OstrakScavengeLocationsConfig(const OstrakScavengeLocationsConfig&) = delete;
    OstrakScavengeLocationsConfig& operator=(const OstrakScavengeLocationsConfig&) = delete;

    const char* GetConfigName() const override { return "OstrakScavengeLocationsConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Scavenge Locations Config"; }
    // Empties the packs and the description configuration; AllUnlocked and
    // the two text keys stay.
    void Clear() override;

    // The first pack of that interned name, or null.
    OstrakLocationPackConfig* GetLocationPackByName(const NameString& name) const;
    // Copies only AllUnlocked.
    void CopyAllUnlockedFrom(const OstrakScavengeLocationsConfig& other) { AllUnlocked = other.AllUnlocked; }

    // For the pack's entries and the rules, in order: the first rule holding
    // the day with an entry named like the location (ignoring case) gives
    // that entry's BlockingAvaliable; false when none does or no pack.
    static bool IsLocationBlocked(const NameString& location, const OstrakLocationPackConfig* pack,
                                  const DynArray<OstrakBlockingLocationsRule>& rules, int32_t currentDay);
    // The same over the running game: the game setup's pack and timeline
    // and the global state's current day.
    static bool IsLocationBlocked(const NameString& location);

    bool AllUnlocked = false;
    DynArray<OstrakLocationPackConfig> LocationPacks;
    OstrakLocationDescriptionConfig DescriptionConfig;
    NameString LocationDisabledDescText;
    NameString BlockedLocationsDescText;
};

extern OstrakScavengeLocationsConfig gOstrakScavengeLocationsConfig;
