/*
 * Turns a scenario name, or a random draw, into the five names in Info, and those names into
 * working copies of the configuration's records. A new game runs Setup, which resets, chooses the
 * names, applies them and logs the result. A load runs OnAfterDeserialize, which skips the choice
 * and applies the names that came with the save. ApplyScenario is the step both paths share, and
 * it relies on the lists it appends to being empty. Afterwards the finders read the copies, while
 * the daily radio choice also writes: it stores the day of a first hearing in RadioChannelEvents
 * and a comment name in PendingRadioComment.
 */
#include "Ostrak/Flow/OstrakGameSetup.h"

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"

// Setup accepts this scenario when a caller names it; ChooseScenario leaves it out of the random
// draw whatever the player's tier.
const char* const OstrakGameSetup::STORY_SCENARIO = "KV_Story1";

RTTI_IMPLEMENT_RECORD(OstrakGameSetupInfo, "The names a game is set up from")

void OstrakGameSetupInfo::RegisterProperties(RTTIPropertyManager* m)
{
    // ScenarioName has no entry here, so it does not travel with the other four names.
    // OnAfterDeserialize takes it from Scenario when that pointer is still held by the
    // configuration.
    typedef OstrakGameSetupInfo C;
    m->AddNameStringProperty("TimelineName", &C::TimelineName, 0, nullptr, "The chosen timeline");
    m->AddNameStringProperty("LocationPackName", &C::LocationPackName, 0, nullptr, "The chosen location pack");
    m->AddNameStringProperty("InitialShelterSetupName", &C::InitialShelterSetupName, 0, nullptr,
                             "The chosen initial shelter setup");
    m->AddNameStringProperty("InitialDwellerSetName", &C::InitialDwellerSetName, 0, nullptr,
                             "The chosen initial dweller set");
}

RTTIPropertyManager* OstrakGameSetup::GetPropertyManager() const { return BuildPropertyManager(); }
// The parentheses around the comma-joined assignments make them one macro argument. The class
// version set here equals the highest property version in RegisterProperties, so a property added
// with a higher version needs this number raised too.
RTTI_IMPLEMENT_BUILDER(OstrakGameSetup, (void)0, "RTTIPropertiesBase", "The choices and working copies of one game",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakGameSetup>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakGameSetup>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakGameSetup>,
                        manager->SetClassVersion(3)))

void OstrakGameSetup::RegisterProperties(RTTIPropertyManager* m)
{
    // SetLastPropertyVersion names no property and acts on the one added just before it, so each
    // call has to stay directly below its property when entries are added or moved.
    typedef OstrakGameSetup C;
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakGameSetupInfo>>("Info", &C::Info, 0, nullptr,
                                                                         "The chosen names");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakTimeline>>("Timeline", &C::Timeline, 0, nullptr,
                                                                    "The running timeline");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakLocationPackConfig>>(
        "LocationPackConfig", &C::LocationPackConfig, 0, nullptr, "The chosen location pack");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakShelterAttackRuleSet>>(
        "ShelterAttackRuleSet", &C::ShelterAttackRuleSet, 0, nullptr, "The timeline's shelter attack rules");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakRadioChannelEvents>>(
        "RadioChannelEvents", &C::RadioChannelEvents, 0, nullptr, "The timeline's radio broadcasts per channel");
    m->SetLastPropertyVersion(3);
}

namespace
{
// A uniform pick of one of n items on the linear draw: the first index i
// with u <= (1/n) * (i + 1), in single precision; n - 1 when none.
int PickUniform(int n)
{
    // With n = 3 the step is about 0.333, so u = 0.5 fails for i = 0 and passes for i = 1 (0.5 <=
    // 0.667). n must be above 0, since 0 would give -1 as an index; both callers test the size
    // first.
    const float u = gRandomSeed.CongruentialRandom();
    const float step = 1.0f / float(n);
    for (int i = 0; i < n; ++i)
        if (u <= step * float(i + 1))
            return i;
    // Reached when rounding leaves the last product just below a u close to 1.
    return n - 1;
}

// The two arrays must be different objects: adding to the array being walked would change it under
// the loop. What `to` already holds stays in front.
template <class T>
void Append(DynArray<T>& to, const DynArray<T>& from)
{
    for (const T& item : from)
        to.Add(item);
}

// Nothing in the diary answers yet: no trigger entered, no event happened.
class DiaryConditions : public OstrakRadioDiary
{
public:
    int32_t GetDaysSinceDwellerEnteredTrigger(const NameString&) const override { return -1; }
    int32_t GetDaysFromEvent(const NameString&, const NameString&) const override { return -1; }
};
}  // namespace

// The war length is set once here because Reset leaves it alone; a setup without a timeline
// therefore still has one.
OstrakGameSetup::OstrakGameSetup()
{
    Timeline.WarDurationInDays = 25;
    Reset();
}

OstrakGameSetup::~OstrakGameSetup() { Reset(); }

// The local static is built on the first call and lives until the program ends, so callers may
// keep the reference. It has no state, which lets every setup share it.
const OstrakRadioDiary& OstrakGameSetup::GetDefaultRadioDiary()
{
    static const DiaryConditions diary;
    return diary;
}

// Empties copies and drops pointers; the visit types themselves belong to the configuration and
// are not deleted. Because Scenario stays, a later OnAfterDeserialize can still restore the
// scenario's name from it. A new member that is filled by ApplyScenario needs a line here, or a
// second Setup would start with the previous game's data.
void OstrakGameSetup::Reset()
{
    Info = OstrakGameSetupInfo();
    VisitTypes.Reset();
    DebugVisits.Reset();
    MemoryHoles.Reset();
    InitialParameters.Reset();
    EventsOnDayBegin.Reset();
    UnlockLocationsOnEvent.Reset();
    UnlockLocationsOnStoryItemUse.Reset();
    EventsOnStoryItemUse.Reset();
    VariousOptions.Reset();
    RadioChannelEvents.Reset();
    Timeline.Clear();
    ShelterSetup.Clear();
    LocationPackConfig = OstrakLocationPackConfig();
    ShelterAttackRuleSet.Name = NameString();
    ShelterAttackRuleSet.Rules.Reset();
    DwellerSet.Clear();
    VisitsGroupName = NameString();
    ActiveTimelineName = NameString();
}

int32_t OstrakGameSetup::GetPlayerTier()
{
    const QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    return profile ? profile->GetUnlockedComplicationTier() : -1;
}

// Reset runs before the argument is read, so scenarioName must not refer to this object's own
// Info.ScenarioName. The random draws follow a fixed order (scenario, pack, timeline); moving one
// changes what a given seed produces.
void OstrakGameSetup::Setup(const NameString& scenarioName)
{
    Reset();
    Info.ScenarioName = scenarioName.GetText() ? scenarioName : ChooseScenario();
    // Assigned even when nothing is found, since Reset does not clear the pointer. An unknown name
    // gives null: the pack is then chosen freely, and the timeline, shelter and dweller names stay
    // empty.
    Scenario = gOstrakScenariosConfig.FindScenario(Info.ScenarioName);
    // A pack named by the scenario wins and costs no draw; GetBestLocationPackName runs only when
    // there is none.
    if (Scenario && Scenario->LocationPackName.GetText())
        Info.LocationPackName = Scenario->LocationPackName;
    else
        Info.LocationPackName = GetBestLocationPackName();
    if (Scenario)
    {
        if (!Info.InitialDwellerSetName.GetText() || !Info.InitialShelterSetupName.GetText())
        {
            Info.InitialDwellerSetName = Scenario->DwellerSetName;
            Info.InitialShelterSetupName = Scenario->ShelterSetupName;
        }
        // The size test keeps PickUniform from being called with 0. A single timeline still uses
        // up one draw.
        if (Scenario->TimelineNames.Size() > 0)
            Info.TimelineName = Scenario->TimelineNames[PickUniform(Scenario->TimelineNames.Size())];
    }
    // Has to follow the choice of all names, and the log has to follow it, because the log prints
    // values out of the copies.
    ApplyScenario();
    LogInitialSetup();
}

NameString OstrakGameSetup::ChooseScenario()
{
    // Without a profile only the scenarios of tier 0 and below qualify.
    int32_t tier = GetPlayerTier();
    if (tier < 0)
        tier = 0;
    const NameString story(STORY_SCENARIO);
    // Holds pointers into the configuration's own array, so the list is good only while that array
    // is unchanged; the name is returned by value.
    DynArray<const OstrakScenarioDef*> candidates;
    for (const OstrakScenarioDef& scenario : gOstrakScenariosConfig.Scenarios)
        if (scenario.ComplicationTier <= tier && !(scenario.Name == story))
            candidates.Add(&scenario);
    if (candidates.Size() == 0)
        return NameString();
    return candidates[PickUniform(candidates.Size())]->Name;
}

NameString OstrakGameSetup::GetBestLocationPackName()
{
    // Tested before the profile, so the forced choice also works with nobody logged in.
    if (ForceNewContent)
    {
        // The choice uses bit 16 of the word as it stood before the draw; the draw then moves the
        // generator on so that the next call sees a new word. Swapping the two lines would change
        // the pack picked for a given seed.
        const uint32_t wordBefore = gRandomSeed.Words[2];
        gRandomSeed.MultiplyCarryRandom();
        return NameString((wordBefore & 0x10000u) ? "MapPack_04" : "MapPack_05");
    }
    const QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    const DynArray<OstrakLocationPackConfig>& packs = gOstrakScavengeLocationsConfig.LocationPacks;
    if (!profile || packs.Size() == 0)
        return NameString();
    const uint32_t tier = uint32_t(profile->GetUnlockedComplicationTier());
    const OstrakGameHistoryProfileData& history = profile->GetGameHistory();
    // Two passes: the first finds the lowest play count among the packs within the tier, the
    // second collects every pack with that count, and one of them is drawn. With counts 2, 0 and 0
    // the least is 0 and the last two packs are candidates; a draw of 7 gives 7 % 2 = 1, the third
    // pack.
    int32_t least = 0;
    bool any = false;
    for (const OstrakLocationPackConfig& pack : packs)
    {
        if (pack.ComplicationTier > tier)
            continue;
        const int32_t plays = history.CountGamesWithLocationPack(pack.Name);
        // The first qualifying pack sets the least count whatever its value. Without that, counts
        // of 2 and 3 would leave least at its starting 0, no pack would match in the second pass,
        // and the remainder below would divide by zero.
        if (!any || plays < least)
            least = plays;
        any = true;
    }
    if (!any)
        return NameString();
    DynArray<const OstrakLocationPackConfig*> candidates;
    for (const OstrakLocationPackConfig& pack : packs)
        if (pack.ComplicationTier <= tier && history.CountGamesWithLocationPack(pack.Name) == least)
            candidates.Add(&pack);
    const uint32_t r = gRandomSeed.MultiplyCarryRandom();
    return candidates[int(r % uint32_t(candidates.Size()))]->Name;
}

// A name that finds no record leaves the matching copy as it was: empty after a Reset, or the
// loaded value after a load. The pointers found are used only inside this method, and what the
// game reads later are the copies.
void OstrakGameSetup::ApplyScenario()
{
    if (const OstrakLocationPackConfig* pack =
            gOstrakScavengeLocationsConfig.GetLocationPackByName(Info.LocationPackName))
        LocationPackConfig = *pack;
    if (const OstrakInitialDwellerSet* set = gOstrakScenariosConfig.FindDwellerSet(Info.InitialDwellerSetName))
        DwellerSet = *set;
    if (const OstrakInitialShelterSetup* shelter =
            gOstrakScenariosConfig.FindShelterSetup(Info.InitialShelterSetupName))
        ShelterSetup = *shelter;
    if (const OstrakTimelineDef* timeline = gOstrakScenariosConfig.FindTimeline(Info.TimelineName))
    {
        Timeline.SetFromDefinition(timeline);
        if (const OstrakShelterAttackRuleSet* rules =
                gOstrakScenariosConfig.FindShelterAttackRuleSet(timeline->ShelterAttackRuleSetName))
        {
            ShelterAttackRuleSet.Name = rules->Name;
            ShelterAttackRuleSet.Rules = rules->Rules;
        }
        // These eight lists grow by whatever the timeline holds, so applying twice without a Reset
        // in between would double their entries. VisitTypes below is emptied first and does not
        // have this limit.
        Append(DebugVisits, timeline->DebugVisits);
        Append(MemoryHoles, timeline->MemoryHoles);
        Append(InitialParameters, timeline->InitialParameters);
        Append(EventsOnDayBegin, timeline->EventsOnDayBegin);
        Append(UnlockLocationsOnEvent, timeline->UnlockLocationsOnEvent);
        Append(UnlockLocationsOnStoryItemUse, timeline->UnlockLocationsOnStoryItemUse);
        Append(EventsOnStoryItemUse, timeline->EventsOnStoryItemUse);
        Append(VariousOptions, timeline->VariousOptions);
        VisitsGroupName = timeline->VisitsGroupName;
        // Taken from the record found, so it stays empty after a Reset when Info.TimelineName
        // matches no timeline.
        ActiveTimelineName = timeline->Name;

        // A loaded game brings its channel records (with the days their
        // broadcasts were first heard): fresh copies join only for channels
        // it lacks, so repeated save and load cycles do not grow the list.
        DynArray<OstrakRadioChannelEvents> fresh;
        gOstrakRadioConfig.CollectChannelEventsForTimeline(*timeline, fresh);
        // Fixed before the loop so that fresh records are compared only with those present on
        // entry, not with each other. Both the name and IsAmChannel must match: a record of the
        // same name with the other flag counts as a separate channel and is added.
        const int loaded = RadioChannelEvents.Size();
        for (const OstrakRadioChannelEvents& record : fresh)
        {
            bool present = false;
            for (int i = 0; i < loaded && !present; ++i)
                present = RadioChannelEvents[i].ChannelName == record.ChannelName &&
                          RadioChannelEvents[i].IsAmChannel == record.IsAmChannel;
            if (!present)
                RadioChannelEvents.Add(record);
        }
    }
    // Outside the timeline's block, so the visit types are filled even when no timeline was found.
    VisitTypes.Reset();
    for (OstrakVisitTypeInfo* type : gOstrakVisitsSystemConfig.VisitTypes)
        VisitTypes.Add(type);
}

// Mixes names from Info with values from the copies, so a name shown beside an empty scene setup
// or a default tier points to a lookup that found nothing. A tier of -1 means no logged-in profile
// on the player's line and no scenario on the scenario's line.
void OstrakGameSetup::LogInitialSetup()
{
    const char* const rule = "=== === === === === === === === === === === === === === ===";
    GameConsole::Print(3, 4, "%s", rule);
    GameConsole::Print(3, 4, "INITIAL SETUP:");
    GameConsole::Print(3, 4, "\tINITIAL SETUP Player Complication Tier:\t[%d]", int(GetPlayerTier()));
    GameConsole::Print(3, 4, "\tINITIAL SETUP LocationPack:\t[%s][%d]", Info.LocationPackName.GetTextSafe(),
                       int(LocationPackConfig.ComplicationTier));
    GameConsole::Print(3, 4, "\tINITIAL SETUP Scenario:\t\t[%s][%d]", Info.ScenarioName.GetTextSafe(),
                       Scenario ? int(Scenario->ComplicationTier) : -1);
    GameConsole::Print(3, 4, "\tINITIAL SETUP Timeline:\t\t[%s]", Info.TimelineName.GetTextSafe());
    GameConsole::Print(3, 4, "\tINITIAL SETUP ShelterSetup:\t[%s] SceneSetup: [%s]",
                       Info.InitialShelterSetupName.GetTextSafe(), ShelterSetup.SceneSetupName.GetTextSafe());
    GameConsole::Print(3, 4, "\tINITIAL SETUP DwellerSet:\t[%s]", Info.InitialDwellerSetName.GetTextSafe());
    GameConsole::Print(3, 4, "%s", rule);
}

void OstrakGameSetup::OnAfterDeserialize(uint32_t flags)
{
    RTTIPropertiesBase::OnAfterDeserialize(flags);
    // The scenario of an earlier setup names the game only while the
    // configuration still holds it: a cleared or reloaded configuration
    // leaves the pointer behind.
    const DynArray<OstrakScenarioDef>& scenarios = gOstrakScenariosConfig.Scenarios;
    // Compares addresses only and never reads through Scenario, since the pointer may be dangling
    // at this point. It is read only after it has matched an element.
    bool held = false;
    for (int i = 0; i < scenarios.Size() && !held; ++i)
        held = &scenarios[i] == Scenario;
    if (!held)
        Scenario = nullptr;
    // With no held scenario the name in Info is left as it is, and the rest of the setup still
    // works from the saved names.
    if (Scenario)
        Info.ScenarioName = Scenario->Name;
    ApplyScenario();
    LogInitialSetup();
}

// Scenario and the entries of VisitTypes are copied as pointers, so both setups then refer to the
// same configuration objects. The members are listed by hand: a new one has to be added here as
// well, or the copy silently keeps its old value.
void OstrakGameSetup::CopyFrom(const OstrakGameSetup& other)
{
    if (&other == this)
        return;
    Scenario = other.Scenario;
    Info = other.Info;
    Timeline = other.Timeline;
    ShelterSetup = other.ShelterSetup;
    LocationPackConfig = other.LocationPackConfig;
    ShelterAttackRuleSet.Name = other.ShelterAttackRuleSet.Name;
    ShelterAttackRuleSet.Rules = other.ShelterAttackRuleSet.Rules;
    RadioChannelEvents = other.RadioChannelEvents;
    DwellerSet = other.DwellerSet;
    VisitsGroupName = other.VisitsGroupName;
    ActiveTimelineName = other.ActiveTimelineName;
    PendingRadioComment = other.PendingRadioComment;
    VisitTypes = other.VisitTypes;
    DebugVisits = other.DebugVisits;
    MemoryHoles = other.MemoryHoles;
    InitialParameters = other.InitialParameters;
    EventsOnDayBegin = other.EventsOnDayBegin;
    UnlockLocationsOnEvent = other.UnlockLocationsOnEvent;
    UnlockLocationsOnStoryItemUse = other.UnlockLocationsOnStoryItemUse;
    EventsOnStoryItemUse = other.EventsOnStoryItemUse;
    VariousOptions = other.VariousOptions;
    ForceNewContent = other.ForceNewContent;
}

// The pointer leads into this setup's own pack copy, so it should not be kept across Reset,
// ApplyScenario or CopyFrom, which replace that copy. The same holds for the two finders below.
const OstrakScavengeLocationEntry* OstrakGameSetup::GetLocationNameAt(uint32_t index) const
{
    if (index >= uint32_t(LocationPackConfig.Entries.Size()))
        return nullptr;
    return &LocationPackConfig.Entries[int(index)];
}

const OstrakScavengeLocationEntry* OstrakGameSetup::FindLocationEntry(const NameString& name) const
{
    for (const OstrakScavengeLocationEntry& entry : LocationPackConfig.Entries)
        if (entry.Name == name)
            return &entry;
    return nullptr;
}

const OstrakScavengeLocationGroup* OstrakGameSetup::FindLocationGroup(uint8_t group) const
{
    for (const OstrakScavengeLocationGroup& entry : LocationPackConfig.Groups)
        if (entry.Group == group)
            return &entry;
    return nullptr;
}

// Only an exact day matches, and the first entry wins when two share a day. The result can be
// written to, which changes this game's copy and not the configuration.
OstrakVariousOptionsDef* OstrakGameSetup::FindVariousOptionsForDay(int32_t day)
{
    for (OstrakVariousOptionsDef& options : VariousOptions)
        if (options.ReqDay == day)
            return &options;
    return nullptr;
}

// Compares the name alone, so of two records that differ only in IsAmChannel the earlier one is
// returned. A record without events gives an empty array, not null.
DynArray<OstrakRadioEvent>* OstrakGameSetup::GetRadioChannelEvents(const NameString& channelName)
{
    for (OstrakRadioChannelEvents& record : RadioChannelEvents)
        if (record.ChannelName == channelName)
            return &record.Events;
    return nullptr;
}

// Looks up by the chosen name in Info, not by ActiveTimelineName, which is set only once a
// timeline record was found.
const DynArray<OstrakRadioEvent>& OstrakGameSetup::FindTimelineEvents(const OstrakRadioChannel& channel) const
{
    return channel.FindTimelineEvents(Info.TimelineName);
}

const OstrakRadioChannel* OstrakGameSetup::FindChannelAtFrequency(float position) const
{
    return gOstrakRadioConfig.FindChannelAtFrequency(position, RadioChannelEvents);
}

// The default diary answers -1 to everything, so nothing is blocked, and broadcasts that need a
// trigger or an event do not qualify; only those with a plain day range can play.
OstrakRadioEvent* OstrakGameSetup::GetRadioEventForDay(const NameString& channelName, int32_t day,
                                                       int32_t* outIndex, bool mark, bool* outDue)
{
    return GetRadioEventForDay(channelName, day, outIndex, mark, outDue, GetDefaultRadioDiary());
}

bool OstrakGameSetup::HasRadioEventForDay(const NameString& channelName, int32_t day)
{
    return HasRadioEventForDay(channelName, day, GetDefaultRadioDiary());
}

bool OstrakGameSetup::HasRadioEventForDay(const NameString& channelName, int32_t day, const OstrakRadioDiary& diary)
{
    // The returned pointer cannot serve as the answer because it may be a repeat; only outDue
    // tells the two apart. With mark false FirstDay stays untouched, though a due broadcast still
    // sets PendingRadioComment.
    bool due = false;
    GetRadioEventForDay(channelName, day, nullptr, false, &due, diary);
    return due;
}

OstrakRadioEvent* OstrakGameSetup::GetRadioEventForDay(const NameString& channelName, int32_t day,
                                                       int32_t* outIndex, bool mark, bool* outDue,
                                                       const OstrakRadioDiary& diary)
{
    if (outDue)
        *outDue = false;
    static const NameString defaultGroup("default");
    for (OstrakRadioChannelEvents& record : RadioChannelEvents)
    {
        // Moves on to the next record of the same name when this one is empty, and also when it
        // yields neither a due broadcast nor a repeat.
        if (!(record.ChannelName == channelName) || record.Events.Size() == 0)
            continue;
        int repeat = -1;
        int32_t repeatDay = 0;
        for (int i = 0; i < record.Events.Size(); ++i)
        {
            OstrakRadioEvent& event = record.Events[i];
            // FirstDay 0 means not yet heard. A broadcast marked on day 4 is still due when asked
            // again on day 4, so the channel does not change during the day; from day 5 it can
            // only be a repeat.
            const bool firstHearingToday = event.FirstDay == 0 || event.FirstDay == day;
            if (event.BlockIfTrigger.GetText() && diary.GetDaysSinceDwellerEnteredTrigger(event.BlockIfTrigger) >= 0)
                continue;
            if (event.BlockIfEvent.GetText() && diary.GetDaysFromEvent(event.BlockIfEvent, defaultGroup) >= 0)
                continue;
            const bool hasTrigger = event.TriggerName.GetText() != nullptr;
            const bool hasEvent = event.RequiredEvent.GetText() != nullptr;
            // A StartDay of 9999 or more means that the broadcast has no day range. One with no
            // trigger, no event and no range is skipped for good; the blocking names alone do not
            // make it playable.
            const bool hasDays = event.StartDay < 9999;
            if (!hasTrigger && !hasEvent && !hasDays)
                continue;
            // The conditions present must all hold, for repeats too: a broadcast heard earlier
            // drops out once it is blocked or its range has passed. With DaysAfterTriggerEntered =
            // 2, a trigger entered yesterday fails and one entered two days ago passes. The
            // separate test for a negative answer keeps -1 from passing when the required delay is
            // itself negative.
            if (hasTrigger)
            {
                const int32_t days = diary.GetDaysSinceDwellerEnteredTrigger(event.TriggerName);
                if (days < 0 || days < event.DaysAfterTriggerEntered)
                    continue;
            }
            if (hasEvent)
            {
                const int32_t days = diary.GetDaysFromEvent(event.RequiredEvent, defaultGroup);
                if (days < 0 || days < event.DaysAfterEvent)
                    continue;
            }
            // EndDay is inclusive, and 0 leaves the range open: 5 to 7 passes on day 7 and fails
            // on day 8, while 5 to 0 still passes on day 30.
            if (hasDays && !(event.StartDay <= day && (day <= event.EndDay || event.EndDay == 0)))
                continue;
            if (firstHearingToday)
            {
                // Said when the hearing is taken (marked); the HUD's and the
                // panels' queries of what is due ask every frame.
                if (mark)
                    GameConsole::Print(0, 0, "[OstrakRadioEvent] returning currentEvent->EventName: %s",
                                       event.EventAfterListen.GetTextSafe());
                // Set for every due broadcast, marked or not; a repeat leaves the previous value
                // in place.
                PendingRadioComment = event.SpeachComment;
                if (mark)
                    event.FirstDay = day;
                if (outDue)
                    *outDue = true;
                if (outIndex)
                    *outIndex = i;
                return &event;
            }
            // Keeps the latest first hearing, and the later entry on a tie: FirstDay values 3, 6
            // and 6 select index 2. The search goes on after a candidate, since a due broadcast
            // further down the list takes precedence.
            if (event.FirstDay >= repeatDay)
            {
                repeat = i;
                repeatDay = event.FirstDay;
            }
        }
        if (repeat >= 0)
        {
            GameConsole::Print(0, 0, "[OstrakRadioEvent] returning lastEvent->EventName: %s",
                               record.Events[repeat].EventAfterListen.GetTextSafe());
            if (outIndex)
                *outIndex = repeat;
            return &record.Events[repeat];
        }
    }
    return nullptr;
}

// Entry i of the argument belongs to rule i, and the shorter of the two lists ends the loop. Rules
// with a share of 0 or less keep the Value they had.
void OstrakGameSetup::ComputeVanishItemValues(const DynArray<int64_t>& matchingValuePerRule)
{
    for (int i = 0; i < Timeline.VanishItemRules.Size() && i < matchingValuePerRule.Size(); ++i)
    {
        OstrakVanishItemRule& rule = Timeline.VanishItemRules[i];
        if (!(rule.VanishShare > 0.0f))
            continue;
        // A rule of a single day (or a reversed range) spreads over one day.
        const int64_t span = int64_t(rule.To) - int64_t(rule.From);
        // The day count is To minus From, not counting both ends. A matching value of 1000 with a
        // share of 0.5 from day 10 to 20 gives 1000 * 0.5 / 10 = 50 per day; from day 10 to 10 it
        // gives 500. The cast drops any fraction.
        const double days = double(span > 1 ? span : 1);
        rule.Value = static_cast<int32_t>(double(matchingValuePerRule[i]) * double(rule.VanishShare) / days);
    }
}
