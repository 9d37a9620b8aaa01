// OstrakGameSetup: which scenario, location pack, timeline, initial shelter
// setup and initial dweller set one game plays, with working copies of the
// configuration records those names designate, so that the rest of the
// game reads them from one object. The global state holds one as its
// property "GameSetup" and saves it with the game ("Info", "Timeline",
// "LocationPackConfig", "ShelterAttackRuleSet", "RadioChannelEvents"; class
// version 3); the scenario selector holds a second one while the player
// chooses. After a load the setup rebuilds its working copies from the
// saved names. Random choices draw from gRandomSeed: the linear draw on word
// 0, the multiply-with-carry draw on words 1 and 2. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Ostrak/Data/OstrakInitialSetup.h"
#include "Ostrak/Data/OstrakRadioConfig.h"
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Data/OstrakTimeline.h"
#include "Ostrak/Data/OstrakTimelineDef.h"
#include "Ostrak/Shelter/OstrakShelterAttackConfig.h"

struct OstrakScenarioDef;

// The names a game is set up from. ScenarioName is not saved.
struct OstrakGameSetupInfo
{
    NameString ScenarioName;
    NameString TimelineName;
    NameString LocationPackName;
    NameString InitialShelterSetupName;
    NameString InitialDwellerSetName;

    RTTI_DECLARE_RECORD(OstrakGameSetupInfo)
};

class OstrakVisitTypeInfo;

// What the daily radio choice asks of the diary.
class OstrakRadioDiary
{
public:
    virtual ~OstrakRadioDiary() = default;
    // Current day minus the day of the newest entry of a dweller entering
    // the trigger; -1 when there is none.
    virtual int32_t GetDaysSinceDwellerEnteredTrigger(const NameString& trigger) const = 0;
    // Current day minus the day of the first entry of that event and group;
    // -1 when there is none.
    virtual int32_t GetDaysFromEvent(const NameString& event, const NameString& group) const = 0;
};

class OstrakGameSetup : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakGameSetup)
public:
    static const char* const STORY_SCENARIO;  // "KV_Story1"

    OstrakGameSetup();
    ~OstrakGameSetup() override;
    OstrakGameSetup(const OstrakGameSetup&) = delete;
    OstrakGameSetup& operator=(const OstrakGameSetup&) = delete;

    // Empties the five names, the rule lists, the radio records, the
    // timeline's lists (its war length stays) and the copies. Scenario,
    // PendingRadioComment and ForceNewContent stay.
    void Reset();
    // Chooses everything for a new game: the named scenario, or a random one
    // for an empty name; its pack (or the best pack), dweller set, shelter
    // setup and one of its timelines; then ApplyScenario and the log block.
    void Setup(const NameString& scenarioName);
    // A random scenario at or below the player's tier, never "KV_Story1";
    // the empty name (without a draw) when none qualifies.
    NameString ChooseScenario();
    // "MapPack_04"/"MapPack_05" with ForceNewContent; else the least-played
    // pack at or below the player's tier (empty without a profile or packs).
    NameString GetBestLocationPackName();
    // Fills every working copy from the names in Info. Radio records are
    // added only for channels that have none yet, so loaded records (with
    // their broadcast days) are kept and a load never duplicates them.
    void ApplyScenario();
    // The nine "INITIAL SETUP:" warning lines on the game channel.
    void LogInitialSetup();
    void OnAfterDeserialize(uint32_t flags) override;
    // Copies every member, the unsaved ones and ForceNewContent included.
    void CopyFrom(const OstrakGameSetup& other);

    const OstrakInitialShelterSetup& GetShelterSetup() const { return ShelterSetup; }
    const OstrakInitialDwellerSet& GetDwellerSet() const { return DwellerSet; }
    int GetLocationCount() const { return LocationPackConfig.Entries.Size(); }
    // Null when the index is not below the count.
    const OstrakScavengeLocationEntry* GetLocationNameAt(uint32_t index) const;
    const OstrakScavengeLocationEntry* FindLocationEntry(const NameString& name) const;
    const OstrakScavengeLocationGroup* FindLocationGroup(uint8_t group) const;
    uint32_t GetWarDuration() const { return Timeline.WarDurationInDays; }
    OstrakVariousOptionsDef* FindVariousOptionsForDay(int32_t day);
    // The Events of the first record of that channel, or null.
    DynArray<OstrakRadioEvent>* GetRadioChannelEvents(const NameString& channelName);
    // The running game's forms of the radio configuration's lookups.
    const DynArray<OstrakRadioEvent>& FindTimelineEvents(const OstrakRadioChannel& channel) const;
    const OstrakRadioChannel* FindChannelAtFrequency(float position) const;

    // The broadcast a channel plays on the day: the first due one (marked
    // with the day when `mark`), else a repeat of the one first heard most
    // recently; null when neither. `outDue` is true only for a due one.
    OstrakRadioEvent* GetRadioEventForDay(const NameString& channelName, int32_t day, int32_t* outIndex,
                                          bool mark, bool* outDue, const OstrakRadioDiary& diary);
    OstrakRadioEvent* GetRadioEventForDay(const NameString& channelName, int32_t day, int32_t* outIndex,
                                          bool mark, bool* outDue);
    // Whether a broadcast is due that day (a repeat does not count); marks nothing.
    bool HasRadioEventForDay(const NameString& channelName, int32_t day, const OstrakRadioDiary& diary);
    bool HasRadioEventForDay(const NameString& channelName, int32_t day);

    // Recomputes the Value of vanish rules with a share above 0 from the
    // value of the matching loot, given as the total item value per rule.
    void ComputeVanishItemValues(const DynArray<int64_t>& matchingValuePerRule);

    // The diary the radio choice asks by default.
    static const OstrakRadioDiary& GetDefaultRadioDiary();

    const OstrakScenarioDef* Scenario = nullptr;
    OstrakGameSetupInfo Info;
    OstrakTimeline Timeline;
    OstrakInitialShelterSetup ShelterSetup;
    OstrakLocationPackConfig LocationPackConfig;
    OstrakShelterAttackRuleSet ShelterAttackRuleSet;
    DynArray<OstrakRadioChannelEvents> RadioChannelEvents;
    OstrakInitialDwellerSet DwellerSet;
    NameString VisitsGroupName;
    NameString ActiveTimelineName;
    NameString PendingRadioComment;
    // The visits configuration's visit types, in its order; not owned.
    DynArray<OstrakVisitTypeInfo*> VisitTypes;
    DynArray<OstrakTimelineVisitDef> DebugVisits;
    DynArray<OstrakTimelineMemoryHoleDef> MemoryHoles;
    DynArray<OstrakTimelineInitialParametersDef> InitialParameters;
    DynArray<OstrakEventOnDayBeginDef> EventsOnDayBegin;
    DynArray<OstrakUnlockLocationOnEventDef> UnlockLocationsOnEvent;
    DynArray<OstrakUnlockLocationOnStoryItemUseDef> UnlockLocationsOnStoryItemUse;
    DynArray<OstrakEventOnStoryItemUseDef> EventsOnStoryItemUse;
    DynArray<OstrakVariousOptionsDef> VariousOptions;
    bool ForceNewContent = false;

private:
    // The logged-in profile's unlocked tier; -1 without a profile.
    static int32_t GetPlayerTier();
};
