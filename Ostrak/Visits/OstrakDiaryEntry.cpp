/*
 * Turns recorded game events into diary material: localized titles and texts, pictures, priorities
 * and log flags for the day, biography and end logs. An entry is stamped with day, time and
 * character when constructed, or gets its fields from saved data through the registered
 * properties. ResolveConfigEntry then uses the kind name to find a story event group and the sub
 * id to find an event in it, and stores the result in ConfigLink. Most getters read through that
 * link and give an empty result without it, so the fields that shape the kind name and sub id must
 * be set before it is resolved. Kinds specialise the flow by redefining the kind name, the sub id,
 * the character checks or the text substitution. While a SavedReadScope is open, a small
 * per-thread table remembers recent links.
 */
#include "Ostrak/Visits/OstrakDiaryEntry.h"

#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakEmotionalEventData.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakTraumaEffectData.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// Indexed by kind id, so the order must follow the kind constants. The texts are also the group
// names looked up in the story configuration, so a changed spelling breaks that link.
const char* const kKindNames[OSTRAK_DIARY_KIND_COUNT] = {
    "PlainText", "Quest", "LocationVisited", "ItemsStolen", "DwellerDied", "CharacterKilled",
    "CharacterJoinShelter", "CharacterEnterTrigger", "CharacterRequestFulfilled", "ShelterAttacked",
    "LateFromScavenge", "ReturnedFromScavenge", "DwellerSickness", "DwellerWounded", "ShelterHeatLevel",
    "DwellerAttacked", "DwellerAggrassion", "Trauma", "DwellerHistory", "Visit", "DwellerHungry",
    "PLAINTEXTWITHITEMS", "WarEnded", "ForceCheerUp", "ReturnFromVisit", "StimulantsShortage",
    "BeatAndItemsStolen", "FewCharactersKilled", "ManyCharactersKilled", "GroupWounded", "GroupSick",
    "GroupHungry", "DwellerWellFed", "DwellerSicknessNoEffect", "DwellerAngry", "Victory", "ChildNewHome",
    "Winter", "DwellerMorale", "EndOfMourning", "ShelterAttackedWithChildAlone", "ChildLeftAlone",
    "ChildLonely", "ChildWorkHard", "ProtectorDied", "Escaped", "KV_1_DwellerDied"};

// Indexed by MoraleEntity. The last text, "MAX", has index 6 and is returned like the others.
const char* const kMoraleNames[] = {"Unknown", "Soldier", "Bandit", "Civilian", "DefencelessVictim", "Quest", "MAX"};

// Gender code for the string manager and the picture choice: 0 for a male, 1 for any other record,
// 2 when there is no record.
int GenderOf(const OstrakPersonalInfo* record) { return record ? (record->IsMale ? 0 : 1) : 2; }

// Gives null without a string manager or with an empty key, so callers must test the result before
// using it.
const char16_t* Localized(const NameString& key)
{
    if (!gStringManager || key.IsEmpty())
        return nullptr;
    return gStringManager->GetString(key.GetText(), LANGUAGE_CURRENT, nullptr, true, true);
}

// The text of the key with the replacements, appended with one zero unit.
void AppendSubstituted(DynArray<char16_t>& out, const char16_t* text, const StringReplacementContainer& replacements)
{
    // A null text adds no characters, which lets callers pass the result of a lookup unchecked.
    if (text)
        SimpleStringHelpers::SubstituteParams(out, text, replacements.GetEntries());
    // The zero unit is added even for a null text, so out is never empty afterwards. The IsEmpty
    // tests further down therefore tell whether a key was set, not whether a translation was
    // found.
    out.Add(0);
}

// Picks the form of a text by two gender codes, first the subject's, then the other person's.
// Unlike Localized it does not test the key; both LocalizeText methods return early on an empty
// one.
const char16_t* GenderedString(const NameString& key, int subject, int other)
{
    if (!gStringManager)
        return nullptr;
    return gStringManager->GetStringForLanguage(key.GetText(), subject, other, LANGUAGE_CURRENT, nullptr, true, true);
}

// Puts a character's display name behind a tag. An empty name still registers the tag, with an
// empty text.
void AddDisplayName(StringReplacementContainer& replacements, const char* tag, const OstrakPersonalInfo& record)
{
    DynArray<char16_t> name;
    record.GetDisplayName(name);
    replacements.AddWideText(NameString(tag), name.IsEmpty() ? u"" : name.GetData());
}

// Same as AddDisplayName, but for a name stored as a string key. A missing translation becomes an
// empty text, because Localized may return null.
void AddLocalizedName(StringReplacementContainer& replacements, const char* tag, const NameString& key)
{
    const char16_t* text = Localized(key);
    replacements.AddWideText(NameString(tag), text ? text : u"");
}

}  // namespace

// Walks from the object's own property manager up through the parents, so an object also matches
// its base classes: a Quest entry matches the PlainText manager too. Managers are compared by
// address. A null object matches nothing.
bool OstrakDiaryIsOfClass(const RTTIPropertiesBase* object, const RTTIPropertyManager* wanted)
{
    for (const RTTIPropertyManager* m = object ? object->GetPropertyManager() : nullptr; m; m = m->GetParent())
        if (m == wanted)
            return true;
    return false;
}

namespace
{
// The entry's own DwellerName counts as a group member besides the listed names, so it need not be
// repeated in the list; a repeat does no harm.
bool GroupConcerns(const OstrakDiaryEntry& entry, const DynArray<NameString>& names, const NameString& name)
{
    if (name == entry.DwellerName)
        return true;
    for (const NameString& other : names)
        if (name == other)
            return true;
    return false;
}

bool GroupHasKid(const OstrakDiaryEntry& entry, const DynArray<NameString>& names)
{
    // The qualified call runs the base class check only. A virtual call would enter the group
    // classes' IsDwellerKid, which calls this helper, and would never end.
    if (entry.OstrakDiaryEntry::IsDwellerKid())
        return true;
    for (const NameString& name : names)
        if (entry.IsCharacterKid(name))
            return true;
    return false;
}

bool GroupHasParent(const OstrakDiaryEntry& entry, const DynArray<NameString>& names)
{
    // Asks by GUID instead of calling IsDwellerParent, since the group classes implement
    // IsDwellerParent with this helper. The listed characters are known by name only.
    if (entry.IsCharacterParentByGuid(entry.DwellerGuid))
        return true;
    for (const NameString& name : names)
        if (entry.IsCharacterParent(name))
            return true;
    return false;
}
}  // namespace

// ---- Registration, in start-up order.

RTTI_IMPLEMENT_CLASS(OstrakDiaryEntry, RTTIPropertiesBase, "A recorded game event")

void OstrakDiaryEntry::RegisterProperties(RTTIPropertyManager* m)
{
    // Only the fields listed here pass through the property system. ConfigLink is not among them,
    // so OnAfterDeserialize has to work it out again for each entry read.
    typedef OstrakDiaryEntry C;
    m->AddGUIDProperty("EventGUID", &C::EventGUID, 0, nullptr, "Identity of the entry");
    m->AddEnumProperty("Flags", &C::Flags, 0, nullptr, "Flag bits");
    m->AddEnumProperty("Day", &C::Day, 0, nullptr, "Game day of the event");
    m->AddNameStringProperty("DwellerName", &C::DwellerName, 0, nullptr, "Name of the character");
    m->AddGUIDProperty("DwellerGuid", &C::DwellerGuid, 0, nullptr, "GUID of the character");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakTime>>("Time", &C::Time, 0, nullptr, "Clock time");
}

// Registers a class that adds no properties of its own. The expansion ends in a function body, so
// uses of the macro take no semicolon.
#define OSTRAK_DIARY_NO_PROPERTIES(Cls, Super, Description)   \
    RTTI_IMPLEMENT_CLASS(Cls, Super, Description)             \
    void Cls::RegisterProperties(RTTIPropertyManager*) {}

// One property type for all the item lists below, so that they are registered in the same form.
typedef RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSimpleItemListEntry> OstrakDiaryItemsProperty;

RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryStamp, OstrakDiaryEntry, "A stamp of a kind")
void OstrakDiaryEntryStamp::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddEnumProperty("Type", &OstrakDiaryEntryStamp::Type, 0, nullptr, "Kind id");
}
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryDwellerHistory, OstrakDiaryEntry, "A dweller's history")
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryWarEnded, OstrakDiaryEntry, "The end of the war")
void OstrakDiaryEntryWarEnded::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Ending", &OstrakDiaryEntryWarEnded::Ending, 0, nullptr, "Text id of the ending");
}
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryDwellerForceCheerUp, OstrakDiaryEntry, "A forced cheer-up")
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryPlainText, OstrakDiaryEntry, "A titled text")
void OstrakDiaryEntryPlainText::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryEntryPlainText C;
    m->AddNameStringProperty("Title", &C::Title, 0, nullptr, "Title key");
    m->AddNameStringProperty("Description", &C::Description, 0, nullptr, "Description key");
}
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryQuest, OstrakDiaryEntryPlainText, "A quest step")
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryTraumaEffect, OstrakDiaryEntry, "A trauma effect")
void OstrakDiaryEntryTraumaEffect::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryEntryTraumaEffect C;
    m->AddNameStringProperty("EventId", &C::EventId, 0, nullptr, "Story group");
    m->AddNameStringProperty("Description", &C::Description, 0, nullptr, "Story event");
    // Also steers GetDwellerGuid, which answers differently for OSTRAK_TRAUMA_CHILDHELP.
    m->AddEnumProperty("TraumaEffectId", &C::TraumaEffectId, 0, nullptr, "Trauma effect type");
    // The second character counts as much as DwellerName when the entry is asked whom it is about,
    // or whether a child or parent is involved.
    m->AddNameStringProperty("OtherDwellerName", &C::OtherDwellerName, 0, nullptr, "Second character");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryCharacterKilled, OstrakDiaryEntry, "A character killed")
void OstrakDiaryEntryCharacterKilled::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("CharacterName", &OstrakDiaryEntryCharacterKilled::CharacterName, 0, nullptr,
                             "The killed character");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryCharacterJoinShelter, OstrakDiaryEntry, "A character asking to join")
void OstrakDiaryEntryCharacterJoinShelter::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("Accepted", &OstrakDiaryEntryCharacterJoinShelter::Accepted, 0, nullptr, "Accepted");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryCharacterEnterTrigger, OstrakDiaryEntry, "A character entering a trigger")
void OstrakDiaryEntryCharacterEnterTrigger::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryEntryCharacterEnterTrigger C;
    m->AddNameStringProperty("CharacterName", &C::CharacterName, 0, nullptr, "Character");
    m->AddNameStringProperty("TriggerName", &C::TriggerName, 0, nullptr, "Trigger");
    m->AddBoolProperty("IsDweller", &C::IsDweller, 0, nullptr, "The character is a dweller");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryDwellerDied, OstrakDiaryEntry, "A dweller's death")
void OstrakDiaryEntryDwellerDied::RegisterProperties(RTTIPropertyManager* m)
{
    // GetEndLogPicture compares this text with "Sick" and "KilledDuringVisit" to decide whether to
    // show the portrait.
    m->AddNameStringProperty("DeathCause", &OstrakDiaryEntryDwellerDied::DeathCause, 0, nullptr, "Cause");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryStimulantShortage, OstrakDiaryEntry, "A stimulant missed")
void OstrakDiaryEntryStimulantShortage::RegisterProperties(RTTIPropertyManager* m)
{
    // Used as an index into the sub id names, where 1 to 3 are real stimulants.
    m->AddEnumProperty("StimulantID", &OstrakDiaryEntryStimulantShortage::StimulantID, 0, nullptr, "Stimulant");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryLocationVisited, OstrakDiaryEntry, "A location visited")
void OstrakDiaryEntryLocationVisited::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("LocationName", &OstrakDiaryEntryLocationVisited::LocationName, 0, nullptr,
                             "Location");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryItemsStolen, OstrakDiaryEntry, "Items stolen")
void OstrakDiaryEntryItemsStolen::RegisterProperties(RTTIPropertyManager* m)
{
    // Compared with the thresholds of the configured events to find the sub id.
    m->AddFloatProperty("Value", &OstrakDiaryEntryItemsStolen::Value, 0, nullptr, "Value of the stolen goods");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryRequestFulfilled, OstrakDiaryEntry, "A request fulfilled")
void OstrakDiaryEntryRequestFulfilled::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("CharacterName", &OstrakDiaryEntryRequestFulfilled::CharacterName, 0, nullptr,
                             "Whose request");
}
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryLateFromScavenge, OstrakDiaryEntry, "Late from scavenging")
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryReturnedFromScavenge, OstrakDiaryEntry, "Back from scavenging")
void OstrakDiaryEntryReturnedFromScavenge::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<OstrakDiaryItemsProperty>("Items", &OstrakDiaryEntryReturnedFromScavenge::Items, 0, nullptr,
                                                   "Brought back");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryTraumaDwellerLeftShelter, OstrakDiaryEntry, "A dweller left the shelter")
void OstrakDiaryEntryTraumaDwellerLeftShelter::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<OstrakDiaryItemsProperty>("Items", &OstrakDiaryEntryTraumaDwellerLeftShelter::Items, 0,
                                                   nullptr, "Taken along");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryDwellerAngry, OstrakDiaryEntry, "An angry dweller")
void OstrakDiaryEntryDwellerAngry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryEntryDwellerAngry C;
    m->AddMemberProperty<OstrakDiaryItemsProperty>("Items", &C::Items, 0, nullptr, "Taken along");
    m->AddBoolProperty("RunAway", &C::RunAway, 0, nullptr, "Ran away");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryLeveledParamEntry, OstrakDiaryEntry, "A parameter level")
void OstrakDiaryLeveledParamEntry::RegisterProperties(RTTIPropertyManager* m)
{
    // Written out as decimal text, this is the sub id: an entry with Level 2 links to the event
    // "2" of its kind's group.
    m->AddEnumProperty("Level", &OstrakDiaryLeveledParamEntry::Level, 0, nullptr, "Level");
}
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryDwellerSickness, OstrakDiaryLeveledParamEntry, "Sickness level")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryDwellerSicknessNoEffect, OstrakDiaryEntry, "Sickness without effect")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryDwellerHungry, OstrakDiaryLeveledParamEntry, "Hunger level")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryDwellerWounded, OstrakDiaryLeveledParamEntry, "Wound level")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryShelterHeatLevel, OstrakDiaryLeveledParamEntry, "Shelter heat level")
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryCombat, OstrakDiaryEntry, "A fight")
void OstrakDiaryEntryCombat::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryEntryCombat C;
    m->AddNameStringProperty("OpponentName", &C::OpponentName, 0, nullptr, "Opponent");
    m->AddBoolProperty("DwellerInitiated", &C::DwellerInitiated, 0, nullptr, "The dweller started it");
    m->AddBoolProperty("CloseCombat", &C::CloseCombat, 0, nullptr, "Hand to hand");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryVisitor, OstrakDiaryEntry, "A visit")
void OstrakDiaryEntryVisitor::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryEntryVisitor C;
    // The result also chooses the kind name, and so the story event group the visit is linked to.
    m->AddEnumProperty("Result", &C::Result, 0, nullptr, "0 succeeded, 1 failed, 2 can't make it, 3 ignored");
    m->AddNameStringProperty("VisitName", &C::VisitName, 0, nullptr, "Visit");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryPlainTextWithItems, OstrakDiaryEntryPlainText, "A titled text with items")
void OstrakDiaryEntryPlainTextWithItems::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<OstrakDiaryItemsProperty>("Items", &OstrakDiaryEntryPlainTextWithItems::Items, 0, nullptr,
                                                   "Items");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryReturnFromVisit, OstrakDiaryEntry, "Back from a visit")
void OstrakDiaryEntryReturnFromVisit::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryEntryReturnFromVisit C;
    m->AddNameStringProperty("VisitName", &C::VisitName, 0, nullptr, "Visit");
    m->AddMemberProperty<OstrakDiaryItemsProperty>("Items", &C::Items, 0, nullptr, "Items");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryGroupLeveledParamEntry, OstrakDiaryLeveledParamEntry, "A level of a group")
void OstrakDiaryGroupLeveledParamEntry::RegisterProperties(RTTIPropertyManager* m)
{
    // The members of the group besides DwellerName, which the group checks always include.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "CharacterNames", &OstrakDiaryGroupLeveledParamEntry::CharacterNames, 0, nullptr, "Characters");
}
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryGroupWounded, OstrakDiaryGroupLeveledParamEntry, "Wounded group")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryGroupSick, OstrakDiaryGroupLeveledParamEntry, "Sick group")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryGroupHungry, OstrakDiaryGroupLeveledParamEntry, "Hungry group")
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryBeatAndItemsStolen, OstrakDiaryEntry, "Beaten and robbed")
void OstrakDiaryEntryBeatAndItemsStolen::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryEntryBeatAndItemsStolen C;
    m->AddNameStringProperty("CharacterName", &C::CharacterName, 0, nullptr, "Character");
    m->AddFloatProperty("Value", &C::Value, 0, nullptr, "Value of the stolen goods");
}
RTTI_IMPLEMENT_CLASS(OstrakDiaryEntryGroupCharacterKilled, OstrakDiaryEntry, "Characters killed")
void OstrakDiaryEntryGroupCharacterKilled::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryEntryGroupCharacterKilled C;
    m->AddEnumProperty("MoraleEntity", &C::MoraleEntity, 0, nullptr, "What the killed were");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("CharacterNames", &C::CharacterNames, 0,
                                                                       nullptr, "Characters");
}
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryChildNewHome, OstrakDiaryEntry, "A child's new home")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryDwellerMorale, OstrakDiaryLeveledParamEntry, "Morale level")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryEndOfMourning, OstrakDiaryEntry, "End of mourning")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryShelterAttackedWithChildAlone, OstrakDiaryEntry,
                           "Attack with a child alone")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryChildLeftAlone, OstrakDiaryEntry, "A child left alone")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryChildLonely, OstrakDiaryEntry, "A lonely child")
OSTRAK_DIARY_NO_PROPERTIES(OstrakDiaryEntryChildWorkHard, OstrakDiaryEntry, "A child working hard")

// ---- OstrakDiaryEntry

namespace
{
// Open SavedReadScopes of this thread.
thread_local int tSavedReads = 0;

// The story events linked lately by entries read in a SavedReadScope of
// this thread, by kind, kind name and sub id: a saved diary holds
// thousands of entries of a few kinds. The configuration does not change
// during a read; each scope opened starts afresh.
struct ReadLink
{
    int Kind;
    const char* KindName;  // a table's or an interned text: stays
    bool HasGroup;         // false: no group of that kind name, whatever the sub id
    uint32_t SubIdLength;
    // Holds no terminating zero: only the first SubIdLength characters count. Sub ids of 44
    // characters or more do not fit and are not remembered.
    char SubId[44];  // a copy: some sub ids are made in a shared buffer
    // Null is a remembered answer as well: the group exists but has no event for this sub id.
    const OstrakStoryEventConfigEntry* Link;
};
// Eight slots filled in turn; once all are used, the oldest link is overwritten.
thread_local ReadLink tReadLinks[8];
// Counts every link stored since the last reset and is not capped at 8. The slot is the count
// modulo 8, so the ninth link goes back to slot 0.
thread_local uint32_t tReadLinkCount = 0;
}  // namespace

OstrakDiaryEntry::SavedReadScope::SavedReadScope()
{
    // Only the outermost scope clears the remembered links. A scope opened inside another one goes
    // on using what the outer one has gathered.
    if (tSavedReads++ == 0)
        tReadLinkCount = 0;
}
// The count belongs to the thread, so a scope must end on the thread that opened it. The links
// stay in the table, but they are not consulted once the count is back at zero.
OstrakDiaryEntry::SavedReadScope::~SavedReadScope() { --tSavedReads; }

// Stamps the entry with the current game day and clock time. Without an entity the dweller's name
// and GUID keep their initial values, which suits events that concern no single character.
OstrakDiaryEntry::OstrakDiaryEntry(OstrakGameEntity* entity, uint32_t flags)
{
    Day = gOstrakGlobalState.CurrentDay;
    Time = gOstrakCurrentDateTime.Time;
    // Adds to the bits Flags starts with instead of replacing them.
    Flags |= flags;
    if (entity)
    {
        DwellerGuid = entity->GetGUID();
        OstrakPersonalInfo info;
        // The entity answers the event by filling info, and the name is taken from it right after
        // the call.
        entity->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO, &info, true);
        DwellerName = info.Name;
    }
    // An entry made during a saved read gets its identity from the EventGUID property, so a new
    // GUID would be wasted work. The console line is left out too, as nothing new is being
    // recorded.
    if (tSavedReads != 0)
        return;
    EventGUID.Generate();
    // Entries come in runs made at one clock time: the line is formatted
    // once per time and thread.
    struct StoredLine
    {
        // The -1 values stand for "no line yet", so the first entry on a thread always formats its
        // line.
        int Day = -1, Hours = -1, Minutes = -1;
        char Text[64] = {};
    };
    thread_local StoredLine line;
    const int day = static_cast<int>(Day), hours = static_cast<int>(Time.Hours), minutes = static_cast<int>(Time.Minutes);
    if (line.Day != day || line.Hours != hours || line.Minutes != minutes)
    {
        // Minutes are not padded: day 3 at 9:05 gives "Storing Entry date [3] - 9:5".
        std::snprintf(line.Text, sizeof(line.Text), "Storing Entry date [%d] - %d:%d", day, hours, minutes);
        line.Day = day;
        line.Hours = hours;
        line.Minutes = minutes;
    }
    GameConsole::PrintText(3, 2, line.Text);
}

// Asks the object's own property manager, so a derived entry reports its own class name, not the
// base's.
const char* OstrakDiaryEntry::GetClassName() const { return GetPropertyManager()->ClassName; }

const char* OstrakDiaryEntry::GetKindNameOf(uint32_t kind)
{
    // Returns the table's own pointer, not a copy. KnownKindNameString and the remembered links
    // compare these pointers instead of the characters.
    return kind < OSTRAK_DIARY_KIND_COUNT ? kKindNames[kind] : "INVALID_TYPE";
}

const char* OstrakDiaryEntry::GetMoraleName(uint32_t moraleEntity)
{
    // Valid indexes are 0 to 6; anything beyond gives an empty text, never null.
    return moraleEntity < sizeof(kMoraleNames) / sizeof(kMoraleNames[0]) ? kMoraleNames[moraleEntity] : "";
}

// Sub id for kinds that differ by what the character was. An unknown character gives an empty
// text, which ResolveConfigEntry treats as having no sub id.
const char* OstrakDiaryEntry::GetMoraleSubId(const NameString& name)
{
    const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByName(name);
    return record ? GetMoraleName(record->MoraleEntity) : "";
}

const char* OstrakDiaryEntry::GetKindName() const
{
    const uint32_t kind = static_cast<uint32_t>(GetKind());
    // In the "KV_Story1" timeline a dweller's death has a story group of its own. The answer
    // depends on the timeline at the moment of the call, so the timeline must be set before death
    // entries are resolved.
    if (kind == OSTRAK_DIARY_DWELLERDIED && std::strcmp(gOstrakGameDelegate.GetTimelineName(), "KV_Story1") == 0)
        return kKindNames[OSTRAK_DIARY_KV1_DWELLERDIED];
    return GetKindNameOf(kind);
}

bool OstrakDiaryEntry::ConcernsCharacter(const OstrakPersonalInfo& character) const
{
    // Goes through IsAboutCharacter, so kinds with several characters widen the answer by
    // redefining that one method.
    return IsAboutCharacter(character.Name);
}

namespace
{
// The kind names as names, made once: a loaded diary resolves every entry
// by its kind name. Kept to the end of the program (never destroyed, so no
// name outlives the name table at exit).
// The table's name of the kind when kindName is that table text, else null.
const NameString* KnownKindNameString(uint32_t kind, const char* kindName)
{
    // A local static is initialised once, on first use, even when several threads arrive together.
    static const NameString* const names = [] {
        NameString* made = new NameString[OSTRAK_DIARY_KIND_COUNT];
        for (uint32_t k = 0; k < OSTRAK_DIARY_KIND_COUNT; ++k)
            made[k] = NameString(kKindNames[k]);
        return made;
    }();
    // Compares addresses, which works because GetKindNameOf hands out the table's pointers. The
    // visitor results come from another table, match nothing here and fall through to null.
    if (kind < OSTRAK_DIARY_KIND_COUNT && kKindNames[kind] == kindName)
        return &names[kind];
    // A death in the "KV_Story1" timeline keeps the ordinary death kind but carries this name, so
    // the test by kind above misses it.
    if (kKindNames[OSTRAK_DIARY_KV1_DWELLERDIED] == kindName)
        return &names[OSTRAK_DIARY_KV1_DWELLERDIED];
    return nullptr;
}
}  // namespace

// Sets ConfigLink on every path, to null when nothing fits. It reads GetKindName and GetSubId, so
// it has to run again if a field behind either of them changes.
void OstrakDiaryEntry::ResolveConfigEntry()
{
    // A kind outside the table ("INVALID_TYPE") links nothing, whatever the
    // data holds.
    if (static_cast<uint32_t>(GetKind()) >= OSTRAK_DIARY_KIND_COUNT)
    {
        ConfigLink = nullptr;
        return;
    }
    // A diary read back resolves thousands of entries, most without a sub id:
    // no name is made for what the tables already hold or for an empty text.
    const uint32_t kind = static_cast<uint32_t>(GetKind());
    const char* kindName = GetKindName();
    const NameString* group = KnownKindNameString(kind, kindName);
    // Declared outside the branch because group may point at it until the end of the method.
    NameString otherGroup;
    if (!group)
    {
        otherGroup = NameString(kindName);
        group = &otherGroup;
    }
    // Most kinds have no group in the story configuration: their sub id (a
    // text such as "WithItems") would be interned only to find nothing.
    if (!gOstrakStoryEventConfig.FindGroup(*group))
    {
        ConfigLink = nullptr;
        return;
    }
    const char* subId = GetSubId();
    // A missing sub id and an empty one mean the same: the group's event without a sub id.
    if (!subId || !*subId)
        ConfigLink = gOstrakStoryEventConfig.FindEvent(*group, NameString::Null);
    else
        ConfigLink = gOstrakStoryEventConfig.FindEvent(*group, NameString(subId));
}

// Runs once the properties are in place and rebuilds the link, which is not stored. Inside a
// SavedReadScope it first searches the links of recent entries and resolves in full only when none
// matches.
void OstrakDiaryEntry::OnAfterDeserialize(uint32_t flags)
{
    RTTIPropertiesBase::OnAfterDeserialize(flags);
    if (tSavedReads == 0)
    {
        ResolveConfigEntry();
        return;
    }
    // The same link as ResolveConfigEntry gives, remembered for the kinds
    // and sub ids met in this read.
    const int kind = GetKind();
    if (static_cast<uint32_t>(kind) >= OSTRAK_DIARY_KIND_COUNT)
    {
        ConfigLink = nullptr;
        return;
    }
    const char* kindName = GetKindName();
    // The number of filled slots. After 11 stored links the count is 11, all 8 slots are searched,
    // and the next link goes to slot 3.
    const uint32_t known = tReadLinkCount < 8 ? tReadLinkCount : 8;
    const char* subId = nullptr;
    size_t subIdLength = 0;
    for (uint32_t i = 0; i < known; ++i)
    {
        const ReadLink& link = tReadLinks[i];
        // The kind alone is not enough: visits share one kind but have a name per result, and a
        // death has another name in one timeline. Comparing the name's address suffices because
        // the texts stay in place.
        if (link.Kind != kind || link.KindName != kindName)
            continue;
        // Without a group no sub id can link to anything, so the answer is null and GetSubId need
        // not be called.
        if (!link.HasGroup)
        {
            ConfigLink = nullptr;
            return;
        }
        // Fetched at the first candidate that needs it and then kept, because some kinds work for
        // their sub id: ItemsStolen searches its group's events each time.
        if (!subId)
        {
            subId = GetSubId();
            if (!subId)
                subId = "";
            subIdLength = std::strlen(subId);
        }
        // The length is compared first, since the stored copy has no terminator and a short sub id
        // could otherwise match the start of a longer one.
        if (link.SubIdLength == subIdLength && std::memcmp(link.SubId, subId, subIdLength) == 0)
        {
            ConfigLink = link.Link;
            return;
        }
    }
    ResolveConfigEntry();
    // Still null when no remembered link had this kind name together with a group, so the search
    // above never needed the sub id.
    if (!subId)
    {
        subId = GetSubId();
        if (!subId)
            subId = "";
        subIdLength = std::strlen(subId);
    }
    // Too long for the slot's copy. The entry already has its link; only the shortcut for later
    // entries is given up.
    if (subIdLength >= sizeof(ReadLink::SubId))
        return;
    ReadLink& slot = tReadLinks[tReadLinkCount++ % 8];
    slot.Kind = kind;
    slot.KindName = kindName;
    // A link that was found proves the group exists. Only a null link needs the extra lookup, to
    // tell "no such group" from "no such event".
    slot.HasGroup = ConfigLink || gOstrakStoryEventConfig.FindGroup(NameString(kindName));
    slot.SubIdLength = static_cast<uint32_t>(subIdLength);
    std::memcpy(slot.SubId, subId, subIdLength);
    slot.Link = ConfigLink;
}

// Looks the dweller up by GUID and gives null when the diary does not know it. GetEndLogGender and
// LocalizeText search by DwellerName instead.
const OstrakPersonalInfo* OstrakDiaryEntry::DwellerRecord() const { return gOstrakDiary.FindCharacterByGuid(DwellerGuid); }

bool OstrakDiaryEntry::IsDwellerKid() const
{
    const OstrakPersonalInfo* record = DwellerRecord();
    return record && record->IsKid;
}

bool OstrakDiaryEntry::IsDwellerParent() const
{
    const OstrakPersonalInfo* record = DwellerRecord();
    // A parent is a character whose record names a child, that is, one with a non-zero ChildGUID.
    return record && !record->ChildGUID.IsZero();
}

bool OstrakDiaryEntry::IsCharacterKid(const NameString& name) const
{
    const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByName(name);
    return record && record->IsKid;
}

bool OstrakDiaryEntry::IsCharacterParent(const NameString& name) const
{
    const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByName(name);
    return record && !record->ChildGUID.IsZero();
}

// The base check under a name of its own, so that classes redefining IsDwellerParent can use it
// without calling themselves.
bool OstrakDiaryEntry::IsCharacterParentByGuid(const SimpleGUID& guid) const
{
    const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByGuid(guid);
    return record && !record->ChildGUID.IsZero();
}

// Leaves out untouched for an empty key. LocalizeEndLogKey relies on this to see that a special
// text is not configured and to fall back to the plain one.
void OstrakDiaryEntry::LocalizeKey(const NameString& key, DynArray<char16_t>& out, bool protectorPerspective) const
{
    if (!key.IsEmpty())
        LocalizeText(key, out, protectorPerspective);
}

void OstrakDiaryEntry::GetDayLogTitle(DynArray<char16_t>& out) const
{
    if (ConfigLink)
        LocalizeKey(ConfigLink->GetDayLogLocalizedTitle(), out, false);
}

void OstrakDiaryEntry::GetDayLogText(DynArray<char16_t>& out) const
{
    if (ConfigLink)
        LocalizeKey(ConfigLink->GetDayLogLocalizedText(), out, false);
}

// Picks the child's wording, or the protector's, or else the plain one. A child whose childKey is
// empty goes straight to plainKey, without trying the protector's key.
void OstrakDiaryEntry::LocalizeEndLogKey(const NameString& childKey, const NameString& protectorKey,
                                         const NameString& plainKey, DynArray<char16_t>& out) const
{
    if (IsDwellerKid())
        LocalizeKey(childKey, out, false);
    else if (IsDwellerParent())
        LocalizeKey(protectorKey, out, true);
    // The fallback is chosen by whether out is still empty, so callers must pass an empty array;
    // text already in it would suppress the plain wording.
    if (out.IsEmpty())
        LocalizeKey(plainKey, out, false);
}

void OstrakDiaryEntry::GetEndLogTitle(DynArray<char16_t>& out) const
{
    if (ConfigLink)
        LocalizeEndLogKey(ConfigLink->GetEndLogChildLocalizedTitle(), ConfigLink->GetEndLogProtectorLocalizedTitle(),
                          ConfigLink->GetEndLogLocalizedTitle(), out);
}

void OstrakDiaryEntry::GetEndLogText(DynArray<char16_t>& out) const
{
    if (ConfigLink)
        LocalizeEndLogKey(ConfigLink->GetEndLogChildLocalizedText(), ConfigLink->GetEndLogProtectorLocalizedText(),
                          ConfigLink->GetEndLogLocalizedText(), out);
}

NameString OstrakDiaryEntry::GetBioLogHeroTextCatalog() const
{
    return ConfigLink ? ConfigLink->GetBioLogHeroTextCatalog() : NameString();
}

NameString OstrakDiaryEntry::GetBioLogSpectatorTextCatalog() const
{
    return ConfigLink ? ConfigLink->GetBioLogSpectatorTextCatalog() : NameString();
}

// The asking entity makes no difference here; the trauma entry redefines this to answer by who is
// asking.
SimpleGUID OstrakDiaryEntry::GetDwellerGuid(const Entity*) const { return DwellerGuid; }

int OstrakDiaryEntry::GetDayLogPriority() const
{
    return ConfigLink ? static_cast<int>(ConfigLink->GetDayLogPriority()) : 0;
}

void OstrakDiaryEntry::GetTimeText(DynArray<char16_t>& out) const
{
    char text[16];
    // Only hours above 12 are reduced: 15:07 becomes "03:07pm", 12:00 stays "12:00pm" and half
    // past midnight reads "00:30am".
    const uint32_t hours = Time.Hours > 12 ? Time.Hours - 12 : Time.Hours;
    // The remainders keep both numbers to two digits, so the text is at most seven characters and
    // a zero and fits the buffer.
    std::snprintf(text, sizeof(text), "%02u:%02u%s", hours % 100u, Time.Minutes % 100u, Time.Hours < 12 ? "am" : "pm");
    // The text is plain ASCII, so widening each character by itself gives valid UTF-16.
    for (const char* c = text; *c; ++c)
        out.Add(static_cast<char16_t>(*c));
    out.Add(0);
}

NameString OstrakDiaryEntry::GetDayLogPictureTextureName() const
{
    return ConfigLink ? ConfigLink->GetDayLogBigPictureTextureName() : NameString();
}

Vector OstrakDiaryEntry::GetDayLogPictureTileData() const
{
    return ConfigLink ? ConfigLink->GetDayLogBigPictureTextureTileData() : Vector();
}

uint32_t OstrakDiaryEntry::GetEndLogGender() const
{
    // An unknown dweller gives 2, which is passed on to the picture choice as it is.
    return static_cast<uint32_t>(GenderOf(gOstrakDiary.FindCharacterByName(DwellerName)));
}

// Finds the picture meant for a child or a protector. ConfigLink must not be null here; both
// callers test it first.
const OstrakTextureData* OstrakDiaryEntry::PickFamilyEndLogPicture() const
{
    OstrakStoryEventConfigEntry* link = const_cast<OstrakStoryEventConfigEntry*>(ConfigLink);
    const uint32_t gender = GetEndLogGender();
    // A separate test, not an either-or: a group can hold both a child and a parent, so if no
    // child picture is found the protector's is still tried.
    if (IsDwellerKid())
        if (const OstrakTextureData* picture = link->PickEndLogChildPicture(gender))
            return picture;
    if (IsDwellerParent())
        if (const OstrakTextureData* picture = link->PickEndLogProtectorPicture(gender))
            return picture;
    return nullptr;
}

const OstrakTextureData* OstrakDiaryEntry::GetEndLogPicture() const
{
    if (!ConfigLink)
        return nullptr;
    // The family pictures come first; the general picture is used only when neither applies or is
    // configured.
    if (const OstrakTextureData* picture = PickFamilyEndLogPicture())
        return picture;
    return const_cast<OstrakStoryEventConfigEntry*>(ConfigLink)->PickEndLogPicture(GetEndLogGender());
}

// Builds the text for the entry's dweller: chooses gender codes for the subject and a related
// person, fills the CharacterName tag and substitutes it. With protectorPerspective the tag gets
// the localized protector name from the record instead of the display name.
void OstrakDiaryEntry::LocalizeText(const NameString& key, DynArray<char16_t>& out, bool protectorPerspective) const
{
    if (key.IsEmpty())
        return;
    StringReplacementContainer replacements;
    const OstrakPersonalInfo* record = gOstrakDiary.FindCharacterByName(DwellerName);
    int subject = 0;
    int other = 2;
    // The tag is registered even for an unknown dweller, with an empty text to put in its place.
    if (!record)
        replacements.AddWideText(NameString("CharacterName"), u"");
    else if (record->IsKid)
    {
        const OstrakPersonalInfo* protector = nullptr;
        for (const SimpleGUID& guid : record->ProtectorsGUIDs)
        {
            const OstrakPersonalInfo* candidate = gOstrakDiary.FindCharacterByGuid(guid);
            // A listed protector counts only if its own record points back at this child; the
            // first such one is taken.
            if (candidate && candidate->ChildGUID == record->CharacterGUID)
            {
                protector = candidate;
                break;
            }
        }
        subject = GenderOf(record);
        // Without a matching protector the child's own gender stands in for the other person's.
        other = GenderOf(protector ? protector : record);
        if (protectorPerspective)
            AddLocalizedName(replacements, "CharacterName", record->LocalizedProtectorName);
        else
            AddDisplayName(replacements, "CharacterName", *record);
    }
    else if (protectorPerspective)
    {
        // For a protector the related person is the child. If the child's record is not found, the
        // protector's own gender is used twice.
        const OstrakPersonalInfo* child = gOstrakDiary.FindCharacterByGuid(record->ChildGUID);
        subject = GenderOf(record);
        other = GenderOf(child ? child : record);
        AddLocalizedName(replacements, "CharacterName", record->LocalizedProtectorName);
    }
    else
    {
        subject = GenderOf(record);
        AddDisplayName(replacements, "CharacterName", *record);
    }
    // No related person was involved, so code 2 becomes 0 before the lookup. A woman who is
    // neither a child nor seen as a protector asks for the form with subject 1 and other 0.
    if (other == 2)
        other = 0;
    AppendSubstituted(out, GenderedString(key, subject, other), replacements);
}

// Runs the same getters that fill the log, so kinds that redefine them are answered correctly. The
// text is tried only when there is no title.
bool OstrakDiaryEntry::HasDayLogText() const
{
    DynArray<char16_t> text;
    GetDayLogTitle(text);
    if (text.IsEmpty())
        GetDayLogText(text);
    return !text.IsEmpty();
}

bool OstrakDiaryEntry::HasEndLogText() const
{
    // A disabled entry has no place in the end log, whatever its texts. HasDayLogText makes no
    // such test.
    if (IsDisabled())
        return false;
    DynArray<char16_t> text;
    GetEndLogTitle(text);
    if (text.IsEmpty())
        GetEndLogText(text);
    return !text.IsEmpty();
}

bool OstrakDiaryEntry::IsForcedInBioLog() const { return ConfigLink && ConfigLink->ForceInBioLog; }
bool OstrakDiaryEntry::IsForcedInBioLogForChildProtectorRelation() const
{
    return ConfigLink && ConfigLink->ForceInBioLogForChildProtectorRelation;
}
bool OstrakDiaryEntry::IsForcedInEndLog() const { return ConfigLink && ConfigLink->ForceInEndLog; }

// Mean of all depression modifiers configured for this kind name and sub id, with the owner's and
// the others' values weighted alike. Owner values 2 and 4 with another value of -3 give 3 / 3 = 1.
float OstrakDiaryEntry::GetAverageDepressionModifier() const
{
    const OstrakEmotionalEventData* event =
        gOstrakEmotionalInfluenceConfig.FindEventData(NameString(GetKindName()), NameString(GetSubId()));
    if (!event)
        return 0.0f;
    float sum = 0.0f;
    int count = 0;
    for (bool owner : {true, false})
        for (const OstrakPsycheValue& value : event->GetDepressionModifiers(owner))
        {
            sum += value.DepressionModifier;
            ++count;
        }
    // An event without any modifiers counts as 0, which also avoids dividing by zero.
    return count ? sum / static_cast<float>(count) : 0.0f;
}

// ---- Kinds

void OstrakDiaryEntryPlainText::GetDayLogTitle(DynArray<char16_t>& out) const
{
    // The keys come from the entry itself, so a plain text needs no ConfigLink for the day log.
    // With ShowTexts off nothing is written, and HasDayLogText then reports no text.
    if (ShowTexts)
        LocalizeKey(Title, out, false);
}

void OstrakDiaryEntryPlainText::GetDayLogText(DynArray<char16_t>& out) const
{
    if (ShowTexts)
        LocalizeKey(Description, out, false);
}

bool OstrakDiaryEntryTraumaEffect::IsAboutCharacter(const NameString& name) const
{
    return name == DwellerName || name == OtherDwellerName;
}

bool OstrakDiaryEntryTraumaEffect::IsDwellerKid() const
{
    // Either of the two characters being a child is enough, which can lead the end log to the
    // child's wording.
    return OstrakDiaryEntry::IsDwellerKid() || IsCharacterKid(OtherDwellerName);
}

bool OstrakDiaryEntryTraumaEffect::IsDwellerParent() const
{
    return IsCharacterParentByGuid(DwellerGuid) || IsCharacterParent(OtherDwellerName);
}

SimpleGUID OstrakDiaryEntryTraumaEffect::GetDwellerGuid(const Entity* asking) const
{
    // When the helped or helping dweller itself asks, it is given the other character's GUID;
    // anyone else gets the dweller's. If the other name is unknown, the result is a default GUID.
    if (TraumaEffectId == OSTRAK_TRAUMA_CHILDHELP && asking && asking->GetGUID() == DwellerGuid)
    {
        const OstrakPersonalInfo* other = gOstrakDiary.FindCharacterByName(OtherDwellerName);
        return other ? other->CharacterGUID : SimpleGUID();
    }
    return DwellerGuid;
}

// Handles two named characters and takes no account of the perspective argument. A character
// without a record gets no tag, and its gender code 2 goes to the string lookup unchanged, unlike
// in the base method.
void OstrakDiaryEntryTraumaEffect::LocalizeText(const NameString& key, DynArray<char16_t>& out, bool) const
{
    if (key.IsEmpty())
        return;
    const OstrakPersonalInfo* subject = gOstrakDiary.FindCharacterByName(DwellerName);
    const OstrakPersonalInfo* other = gOstrakDiary.FindCharacterByName(OtherDwellerName);
    StringReplacementContainer replacements;
    if (subject)
        AddDisplayName(replacements, "CharacterName", *subject);
    if (other)
        AddDisplayName(replacements, "OtherCharacterName", *other);
    AppendSubstituted(out, GenderedString(key, GenderOf(subject), GenderOf(other)), replacements);
}

NameString OstrakDiaryEntryDwellerDied::GetDayLogPictureTextureName() const
{
    // A death shows the dweller's portrait, so this works without ConfigLink; an unknown dweller
    // gives an empty name.
    const OstrakPersonalInfo* record = DwellerRecord();
    return record ? record->GetPortraitTextureName() : NameString();
}

Vector OstrakDiaryEntryDwellerDied::GetDayLogPictureTileData() const
{
    const OstrakPersonalInfo* record = DwellerRecord();
    return record ? record->GetPortraitTileData() : Vector();
}

const OstrakTextureData* OstrakDiaryEntryDwellerDied::GetEndLogPicture() const
{
    // The returned pointer may refer to this object, and the next death entry that shows a
    // portrait overwrites it. Callers should use or copy the data before asking again.
    static OstrakTextureData portrait;  // shared by all death entries
    if (!ConfigLink)
        return nullptr;
    if (const OstrakTextureData* picture = PickFamilyEndLogPicture())
        return picture;
    // Only these two causes show the dweller's portrait; any other cause uses the general picture
    // of the linked event.
    if (DeathCause == NameString("Sick") || DeathCause == NameString("KilledDuringVisit"))
    {
        portrait.TextureName = GetDayLogPictureTextureName();
        portrait.TextureTileData = GetDayLogPictureTileData();
        return &portrait;
    }
    return const_cast<OstrakStoryEventConfigEntry*>(ConfigLink)->PickEndLogPicture(GetEndLogGender());
}

const char* OstrakDiaryEntryStimulantShortage::GetSubId() const
{
    static const char* const kNames[] = {"INVALID", "COFFEE", "CIGARETTE", "BOOZE"};
    // An id past the table gives the same text as id 0.
    return StimulantID < 4 ? kNames[StimulantID] : "INVALID";
}

// Turns the stolen value into the id of the first event whose threshold reaches it. The events
// must stand in rising order of threshold for the closest one to win: with 10, 50 and 200, a value
// of 30 gives the event of 50, and 500 gives the last event.
const char* OstrakDiaryEntryItemsStolen::GetSubId() const
{
    const OstrakStoryEventGroupConfigEntry* group = gOstrakStoryEventConfig.FindGroup(NameString(GetKindName()));
    if (!group || group->Events.IsEmpty())
        return "";
    // Events of another class in the group have no threshold and are passed
    // over; the last event is the fallback whatever its class.
    for (const OstrakStoryEventConfigEntry* event : group->Events)
    {
        // The class has to be checked before the cast below, since only this class has a threshold
        // to read.
        if (!OstrakDiaryIsOfClass(event, OstrakStoryEventItemsStolenEntry::BuildPropertyManager()))
            continue;
        if (static_cast<const OstrakStoryEventItemsStolenEntry*>(event)->ValueTreshold >= Value)
            return event->EventID.GetTextSafe();
    }
    const OstrakStoryEventConfigEntry* last = group->Events[group->Events.Size() - 1];
    return last ? last->EventID.GetTextSafe() : "";
}

const char* OstrakDiaryLeveledParamEntry::GetSubId() const
{
    // One buffer shared by all leveled entries: the next call overwrites it, so the text must be
    // used or copied at once. That is why ReadLink keeps a copy. Sixteen characters hold any
    // 32-bit number with its sign.
    static char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(Level));
    return text;
}

// Names the kind by the visit's result, so each outcome has its own story group while the kind id
// stays the same. These names are not in the kind table, so ResolveConfigEntry makes a name for
// them on each call.
const char* OstrakDiaryEntryVisitor::GetKindName() const
{
    static const char* const kResults[] = {"VisitSucceeded", "VisitFailed", "VisitCantMakeIt", "VisitIgnored"};
    return Result < 4 ? kResults[Result] : "INVALID_TYPE";
}

bool OstrakDiaryGroupLeveledParamEntry::IsAboutCharacter(const NameString& name) const
{
    // A group entry belongs to every listed character as well as to the dweller it was recorded
    // for.
    return GroupConcerns(*this, CharacterNames, name);
}
// One child in the group is enough for the child's wording and picture to be considered.
bool OstrakDiaryGroupLeveledParamEntry::IsDwellerKid() const { return GroupHasKid(*this, CharacterNames); }
bool OstrakDiaryGroupLeveledParamEntry::IsDwellerParent() const { return GroupHasParent(*this, CharacterNames); }

bool OstrakDiaryEntryGroupCharacterKilled::IsAboutCharacter(const NameString& name) const
{
    // Follows the same rule as the leveled groups; the two classes share only the helpers, as this
    // one derives directly from OstrakDiaryEntry.
    return GroupConcerns(*this, CharacterNames, name);
}
bool OstrakDiaryEntryGroupCharacterKilled::IsDwellerKid() const { return GroupHasKid(*this, CharacterNames); }
bool OstrakDiaryEntryGroupCharacterKilled::IsDwellerParent() const { return GroupHasParent(*this, CharacterNames); }
