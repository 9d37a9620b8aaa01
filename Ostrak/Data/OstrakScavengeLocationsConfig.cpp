/*
 * Describes the scavenge location packs to the property system and answers two questions about a
 * location: whether a blocking period closes it, and which extra description texts apply to it.
 * Each question has a long form that is handed the pack and rules, or the progress, and a short
 * form that takes them from the running game and calls the long one. The rules therefore live in
 * the long forms only.
 */
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Data/OstrakTimeline.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Visits/OstrakDiary.h"

// The version equals the highest since-version named below, 3 for AdditionalDescription. A
// property added later needs a higher number both here and after its own line.
OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakScavengeLocationEntry, 3, "A scavenge location of a pack")

void OstrakScavengeLocationEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakScavengeLocationEntry C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Location name");
    m->AddNameStringProperty("LocationVersionName", &C::LocationVersionName, 0, nullptr, "Version played");
    m->AddNameStringProperty("AlternateLocationVersionName", &C::AlternateLocationVersionName, 0, nullptr,
                             "Alternate version");
    m->SetLastPropertyVersion(2);
    m->AddByteEnumProperty("Group", &C::Group, 128, const_cast<char**>(OstrakLocationGroupNames), "Location group");
    m->AddBoolProperty("DisabledInWinter", &C::DisabledInWinter, 0, nullptr, "Closed in winter");
    m->AddBoolProperty("BlockingAvaliable", &C::BlockingAvaliable, 0, nullptr, "Closed during blocking periods");
    m->AddBoolProperty("CountVisits", &C::CountVisits, 0, nullptr, "Counts towards opening the next group");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakAditionalLocationDescriptionEntry>>(
        "AdditionalDescription", &C::AdditionalDescription, 0, nullptr, "Extra description texts");
    m->SetLastPropertyVersion(3);
}

RTTI_IMPLEMENT_RECORD(OstrakScavengeLocationGroup, "The rule opening a location group")

void OstrakScavengeLocationGroup::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakScavengeLocationGroup C;
    m->AddByteEnumProperty("Group", &C::Group, 128, const_cast<char**>(OstrakLocationGroupNames), "Group opened");
    m->AddMemberProperty<RTTIPropertyUnsignedChar>("RequiredUnlockedLocations", &C::RequiredUnlockedLocations, 0,
                                                   nullptr, "Scavenged locations needed");
}

OSTRAK_IMPLEMENT_CONFIG_CLASS(OstrakScavengeLocationsConfig, 0, "The location packs")

void OstrakScavengeLocationsConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakScavengeLocationsConfig C;
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakLocationDescriptionConfig>>(
        "DescriptionConfig", &C::DescriptionConfig, 0, nullptr, "Texts describing a location's state");
    m->AddGroupProperty("Locations", 0, 0, "");
    m->AddBoolProperty("AllUnlocked", &C::AllUnlocked, 0, nullptr, "Every location unlocked");
    m->AddNameStringProperty("LocationDisabledDescText", &C::LocationDisabledDescText, 0, nullptr,
                             "Features line of a location closed in winter");
    m->AddNameStringProperty("BlockedLocationsDescText", &C::BlockedLocationsDescText, 0, nullptr,
                             "Features line of a location closed by a blocking period");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLocationPackConfig>>(
        "LocationPacks", &C::LocationPacks, 0, nullptr, "All location packs");
}

RTTI_IMPLEMENT_RECORD(OstrakLocationPackConfig, "A pack of scavenge locations")

void OstrakLocationPackConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationPackConfig C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Pack name");
    m->AddEnumProperty("ComplicationTier", &C::ComplicationTier, 0, nullptr, "Tier needed to be offered");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakScavengeLocationEntry>>(
        "Entries", &C::Entries, 0, nullptr, "The pack's locations, in map order");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakScavengeLocationGroup>>(
        "Groups", &C::Groups, 0, nullptr, "Rules opening the later groups");
}

RTTI_IMPLEMENT_RECORD(OstrakAditionalLocationDescriptionEntry, "An extra location description and its conditions")

void OstrakAditionalLocationDescriptionEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakAditionalLocationDescriptionEntry C;
    m->AddNameStringProperty("[Req] Additional description path", &C::AdditionalDescriptionPath, 0, nullptr,
                             "Text key of the extra description");
    m->AddNameStringProperty("EventGroupName", &C::EventGroupName, 0, nullptr, "Group of the diary event");
    m->AddNameStringProperty("EventName", &C::EventName, 0, nullptr, "Name of the diary event");
    m->AddNameStringProperty("AlternateEventGroupName", &C::AlternateEventGroupName, 0, nullptr,
                             "Group of a second diary event");
    m->AddNameStringProperty("AlternateEventName", &C::AlternateEventName, 0, nullptr, "Name of that event");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "The events must not have happened");
    m->AddIntProperty("MinCountVisits", &C::MinCountVisits, 0, nullptr, "Visits needed");
}

OstrakScavengeLocationsConfig gOstrakScavengeLocationsConfig;

OstrakScavengeLocationsConfig::OstrakScavengeLocationsConfig() { Clear(); }

// Leaves AllUnlocked and the two features-line text keys as they are. Pointers obtained from
// GetLocationPackByName are invalid afterwards.
void OstrakScavengeLocationsConfig::Clear()
{
    LocationPacks.Reset();
    DescriptionConfig.Clear();
}

// The pack is handed out writable although the method is const, so a change through the pointer
// alters this config. With two packs of one name the first wins; with none the result is null.
OstrakLocationPackConfig* OstrakScavengeLocationsConfig::GetLocationPackByName(const NameString& name) const
{
    for (const OstrakLocationPackConfig& pack : LocationPacks)
        if (pack.Name == name)
            return const_cast<OstrakLocationPackConfig*>(&pack);
    return nullptr;
}

// True needs a rule that holds the day and an entry of that name with BlockingAvaliable set; a
// null pack, no such rule or an unknown location gives false. If a rule holds day 12 and none
// holds day 13, a flagged entry is blocked on day 12 only. With two entries of one name the first
// decides, even when its flag is false.
bool OstrakScavengeLocationsConfig::IsLocationBlocked(const NameString& location,
                                                      const OstrakLocationPackConfig* pack,
                                                      const DynArray<OstrakBlockingLocationsRule>& rules,
                                                      int32_t currentDay)
{
    if (!pack)
        return false;
    for (const OstrakScavengeLocationEntry& entry : pack->Entries)
        for (const OstrakBlockingLocationsRule& rule : rules)
            if (rule.HoldsDay(currentDay) && entry.Name.EqualsNoCase(location))
                return entry.BlockingAvaliable;
    return false;
}

// Each extra entry is judged on its own, so several texts can be added, in list order. An entry
// that lacks a text key or fails the event, alternate event or visit test is passed over, and the
// loop goes on to the next.
void OstrakScavengeLocationEntry::AppendAdditionalDescription(const OstrakScavengeLocationEntry& entry,
                                                              DynArray<char16_t>& text,
                                                              const OstrakLocationProgress& progress)
{
    // The count belongs to the location, so it is asked for once before the loop. It starts at 0
    // because GetVisitCount may leave it unwritten.
    uint32_t visits = 0;
    const bool hasState = progress.GetVisitCount(entry.Name, visits);
    bool appended = false;
    for (const OstrakAditionalLocationDescriptionEntry& extra : entry.AdditionalDescription)
    {
        const int32_t days = progress.GetDaysFromEvent(extra.EventGroupName, extra.EventName);
        // Needs both names, so a group given without an event name counts as an alternate event
        // that has not happened.
        const bool alternate = !extra.AlternateEventGroupName.IsEmpty() && !extra.AlternateEventName.IsEmpty() &&
                               progress.GetDaysFromEvent(extra.AlternateEventGroupName, extra.AlternateEventName) >= 0;
        if (extra.AdditionalDescriptionPath.IsEmpty())
            continue;
        // Zero or more days means the event has happened. Without InvertCondition, 3 passes and -1
        // is dropped; with it, 3 is dropped and -1 passes.
        if ((days >= 0) == extra.InvertCondition)
            continue;
        // Tested in addition to the first event, not instead of it: both must have happened or,
        // with InvertCondition, neither. An empty alternate group switches this test off.
        if (!extra.AlternateEventGroupName.IsEmpty() && alternate == extra.InvertCondition)
            continue;
        // A location without a state gets no text even when MinCountVisits is 0. The comparison is
        // unsigned, so MinCountVisits has to be 0 or more: -1 would become 4294967295 visits.
        if (!hasState || visits < static_cast<uint32_t>(extra.MinCountVisits))
            continue;
        // Repeated for each text, so every extra paragraph follows a blank line and sets its own
        // colour.
        SimpleStringHelpers::AppendWide(text, u"\n\n|#color=FF3800|");
        const char16_t* localised =
            gStringManager ? gStringManager->GetString(extra.AdditionalDescriptionPath.GetText(), LANGUAGE_CURRENT,
                                                       nullptr, true, true)
                           : nullptr;
        SimpleStringHelpers::AppendWide(text, localised);
        appended = true;
    }
    // The closing zero comes once, after the last paragraph; inside the loop it would end the
    // string after the first. When nothing was added, text stays exactly as it came in.
    if (appended)
        text.Add(0);
}

namespace
{
// The running game's answers to the extra descriptions.
class GameLocationProgress : public OstrakLocationProgress
{
public:
    int32_t GetDaysFromEvent(const NameString& group, const NameString& name) const override
    {
        // Passed on unchanged because the caller relies on the sign: it reads a negative number as
        // an event that has not happened.
        return gOstrakDiary.GetDaysFromEvent(group, name);
    }
    bool GetVisitCount(const NameString& location, uint32_t& visits) const override
    {
        const OstrakScavengeLocationState* state = gOstrakGlobalState.FindScavengeLocationState(location);
        if (!state)
            return false;
        visits = state->VisitCount;
        return true;
    }
};
}  // namespace

void OstrakScavengeLocationEntry::AppendAdditionalDescription(const OstrakScavengeLocationEntry& entry,
                                                              DynArray<char16_t>& text)
{
    AppendAdditionalDescription(entry, text, GameLocationProgress());
}

bool OstrakScavengeLocationsConfig::IsLocationBlocked(const NameString& location)
{
    // The pack comes from the game setup, not from LocationPacks, so the answer follows the pack
    // this game holds. Its address is never null here, and AllUnlocked plays no part.
    const OstrakGameSetup& setup = gOstrakGlobalState.GameSetup;
    return IsLocationBlocked(location, &setup.LocationPackConfig, setup.Timeline.BlockingLocationsRules,
                             static_cast<int32_t>(gOstrakGlobalState.CurrentDay));
}
