/*
 * Collects the biography texts that can tell a diary entry from one dweller's point of view and
 * draws one that is not in use yet. AppendBioLogEntryText branches on the entry's kind: history
 * steps and the end of the war read the character's configured tiers, while other events search
 * text groups built from the entry's catalogue, the viewer's perspective and the psyche tags. A
 * tier yields its first alternative whose conditions on the diary or the trauma hold. Results are
 * appended to the caller's list, and what was in it before must stay untouched.
 * PickUnusedBioLogText works on that list afterwards, and its index fits the list as it has
 * shrunk.
 */
#include "Ostrak/Psyche/OstrakBioLogSettingsEntry.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "Core/RandomSeed.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakEmotionalComponent.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"

// The 2 is the class version that EndLogChildLeftLocalizedText is tied to in RegisterProperties;
// the two numbers belong together.
OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakBioLogSettingsEntry, 2, "Biography settings of one character")

void OstrakBioLogSettingsEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakBioLogSettingsEntry C;
    m->AddNameStringProperty("DwellerID", &C::DwellerID, 0, nullptr, "Biography id of the character");
    m->AddNameStringProperty("EndLogDeathLocalizedText", &C::EndLogDeathLocalizedText, 0, nullptr,
                             "End text when the character died");
    m->AddNameStringProperty("EndLogSuicideLocalizedText", &C::EndLogSuicideLocalizedText, 0, nullptr,
                             "End text when the character took their life");
    m->AddNameStringProperty("EndLogLeftLocalizedText", &C::EndLogLeftLocalizedText, 0, nullptr,
                             "End text when the character left the shelter");
    m->AddNameStringProperty("EndLogChildLeftLocalizedText", &C::EndLogChildLeftLocalizedText, 0, nullptr,
                             "End text when the character, a child, left the shelter");
    // Applies to the property added just before it, EndLogChildLeftLocalizedText. Adding another
    // property between the two lines would give the version to the wrong one.
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakBioLogDwellerHistory>>(
        "DwellerHistory", &C::DwellerHistory, 0x100000, nullptr, "History tiers; the last is the epilogue");
}

RTTI_IMPLEMENT_RECORD(OstrakBioLogDwellerHistory, "One tier of a character's history")

void OstrakBioLogDwellerHistory::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakBioLogDwellerHistoryEntry>>(
        "DwellerHistoryEntries", &OstrakBioLogDwellerHistory::DwellerHistoryEntries, 0x100000, nullptr,
        "Alternative texts in order of preference");
}

RTTI_IMPLEMENT_RECORD(OstrakBioLogDwellerHistoryEntry, "A history text and its conditions")

void OstrakBioLogDwellerHistoryEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakBioLogDwellerHistoryEntry C;
    m->AddNameStringProperty("Text", &C::Text, 0, nullptr, "Localisation path of the text");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakBioLogRequiredEventsEntry>>(
        "RequiredEvents", &C::RequiredEvents, 0x100000, nullptr, "Conditions that must all hold");
}

RTTI_IMPLEMENT_RECORD(OstrakBioLogRequiredEventsEntry, "A condition on the diary or the trauma")

void OstrakBioLogRequiredEventsEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakBioLogRequiredEventsEntry C;
    m->AddNameStringProperty("EventID", &C::EventID, 0, nullptr, "Group of a diary entry; empty: trauma condition");
    m->AddNameStringProperty("EventSubID", &C::EventSubID, 0, nullptr, "Event id within the group; empty: any");
    m->AddBoolProperty("EventHero", &C::EventHero, 0, nullptr, "The event happened to the character itself");
    m->AddBoolProperty("InvertCondition", &C::InvertCondition, 0, nullptr, "Holds when no such event happened");
    m->AddIntProperty("TraumaLimit", &C::TraumaLimit, 0, nullptr, "Highest trauma value allowed; negative: never");
}

// ---- Conditions and history texts

namespace
{
// A null text counts as an empty one, since strcasecmp must not be given null.
bool SameTextNoCase(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : "") == 0; }

// A null dweller gives a default GUID, so the comparisons in IsSatisfied need no null test of
// their own.
SimpleGUID GuidOf(OstrakGameEntity* dweller) { return dweller ? dweller->GetGUID() : SimpleGUID(); }

bool IsKid(OstrakGameEntity* dweller) { return dweller && dweller->HasTag("Kid"); }

// With a null dweller the record keeps its default values; callers go on with those instead of
// stopping.
void GetSimpleRecord(OstrakGameEntity* dweller, OstrakPersonalInfo& record)
{
    if (dweller)
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &record, true);
}

// Goes from the dweller to its BioLogID and from there to the settings. Null when that id has no
// settings, so both callers test the result.
const OstrakBioLogSettingsEntry* SettingsOf(OstrakGameEntity* dweller)
{
    OstrakPersonalInfo record;
    GetSimpleRecord(dweller, record);
    return OstrakFindBioLogSettings(record.BioLogID);
}

// Gate for history and war entries: without event data for this kind and sub id they yield no
// text. Other events do not pass through here.
bool HasEventData(const OstrakDiaryEntry* entry)
{
    return gOstrakEmotionalInfluenceConfig.FindEventData(NameString(entry->GetKindName()),
                                                         NameString(entry->GetSubId())) != nullptr;
}

// Appends the ids found for the path. Without a string manager or with an empty path the list
// stays as it is, which callers read as "no text found".
void CollectIds(const NameString& path, DynArray<NameString>& out)
{
    if (gStringManager && !path.IsEmpty())
        gStringManager->CollectStringIds(path.GetText(), out);
}

void AppendDwellerHistoryTexts(OstrakGameEntity* dweller, const OstrakDiaryEntry* entry,
                               const OstrakEmotionalMemoryData* memoryRecord, DynArray<NameString>& out)
{
    if (!HasEventData(entry))
        return;
    // TextID is the index of the tier to tell. The last tier is the epilogue and stays out of the
    // running history: with 4 tiers, TextID 0 to 2 pass and 3 returns here.
    const OstrakBioLogSettingsEntry* settings = SettingsOf(dweller);
    if (!settings || !memoryRecord || memoryRecord->TextID >= settings->DwellerHistory.Size() - 1)
        return;
    // The tier gives a path, which CollectIds then turns into string ids. A separate list keeps
    // the paths out of the candidates.
    DynArray<NameString> texts;
    settings->CollectHistoryTexts(dweller, texts, memoryRecord->TextID);
    for (const NameString& text : texts)
        CollectIds(text, out);
}

void AppendWarEndedTexts(OstrakGameEntity* dweller, const OstrakDiaryEntry* entry, DynArray<NameString>& out)
{
    if (!HasEventData(entry))
        return;
    const OstrakBioLogSettingsEntry* settings = SettingsOf(dweller);
    if (!settings)
        return;
    // Marks where this call's texts begin, so the renaming below leaves the caller's earlier
    // candidates alone.
    const int first = out.Size();
    // The last tier is the epilogue. Its Text goes into the candidates as it stands, without the
    // lookup of ids that history steps get. With no tiers the index is -1, which means all tiers,
    // and nothing is added.
    settings->CollectHistoryTexts(dweller, out, settings->DwellerHistory.Size() - 1);
    if (!gOstrakGlobalState.Escaped && !gOstrakGlobalState.KV1_AlternateVictory)
        return;
    for (int i = first; i < out.Size(); ++i)
    {
        // Either of the two endings switches to a sibling text by name: "A/B" becomes
        // "A/BAlternate". The configuration has no field for it, so the string data must hold both
        // names.
        std::string text = out[i].GetTextSafe();
        text += "Alternate";
        out[i] = NameString(text.c_str());
    }
}

// The perspective folder of a spectator: a kid whose protector is the hero,
// or a protector whose child is the hero.
const char* PerspectiveSuffix(OstrakGameEntity* dweller, const OstrakDiaryEntry* entry)
{
    // Needs the viewer's own diary record, as the family links are read from there; without one
    // the plain spectator catalogue is used.
    const OstrakPersonalInfo* own = gOstrakDiary.FindCharacterByGuid(GuidOf(dweller));
    if (!own)
        return nullptr;
    if (IsKid(dweller))
    {
        // Copied: the diary's character list may grow while we look.
        DynArray<SimpleGUID> protectors;
        protectors = own->ProtectorsGUIDs;
        for (const SimpleGUID& guid : protectors)
        {
            const OstrakPersonalInfo* protector = gOstrakDiary.FindCharacterByGuid(guid);
            if (protector && entry->IsAboutCharacter(protector->Name))
                return "/KIDPERSPECTIVE";
        }
        return nullptr;
    }
    // Anyone who is not a kid is tested as a protector. Without a known child, or when the event
    // is about someone else, the result is null and the path gets no suffix.
    const OstrakPersonalInfo* child = gOstrakDiary.FindCharacterByGuid(own->ChildGUID);
    return child && entry->IsAboutCharacter(child->Name) ? "/PROTECTORPERSPECTIVE" : nullptr;
}

void AppendEventTextCandidates(OstrakGameEntity* dweller, const OstrakDiaryEntry* entry, DynArray<NameString>& out)
{
    OstrakPsycheInfo psyche;
    OstrakPersonalInfo record;
    if (dweller)
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GETPSYCHEINFO, &psyche, true);
    GetSimpleRecord(dweller, record);
    // The hero is the character the entry is about. Hero and spectator have separate catalogues,
    // and the family perspective is added for spectators alone.
    const bool hero = entry->IsAboutCharacter(record.Name);
    const NameString catalog = hero ? entry->GetBioLogHeroTextCatalog() : entry->GetBioLogSpectatorTextCatalog();
    if (catalog.IsEmpty())
        return;
    std::string base = catalog.GetText();
    if (!hero)
        if (const char* suffix = PerspectiveSuffix(dweller, entry))
            base += suffix;

    // Paths run from the most specific to the most general. With base "A/B", tag "T" and modifier
    // "M" they are "A/B/T/M", "A/B/T" and "A/B"; a modifier without a tag is ignored.
    std::string paths[3];
    int pathCount = 0;
    const std::string tag = psyche.PsycheTag.GetTextSafe();
    if (!psyche.PsycheTag.IsEmpty() && !psyche.PsycheTagModifier.IsEmpty())
        paths[pathCount++] = base + "/" + tag + "/" + psyche.PsycheTagModifier.GetText();
    if (!psyche.PsycheTag.IsEmpty())
        paths[pathCount++] = base + "/" + tag;
    paths[pathCount++] = base;
    std::string used;
    const int first = out.Size();
    for (int i = 0; i < pathCount; ++i)
    {
        CollectIds(NameString(paths[i].c_str()), out);
        // The first path that yields ids wins and the more general ones are not searched, so
        // specific and general texts do not mix.
        if (out.Size() > first)
        {
            used = paths[i];
            break;
        }
    }
    if (out.Size() == first)
        return;

    // Runs of equal ids keep their first; ids of deeper groups leave.
    const std::string prefix = used + "/";
    DynArray<NameString> kept;
    for (int i = first; i < out.Size(); ++i)
    {
        // Compares neighbours only: a, a, b, a becomes a, b, a.
        if (i > first && out[i] == out[i - 1])
            continue;
        const char* id = out[i].GetTextSafe();
        // With "A/B" as the path used, "A/B/1" stays, while "A/B/T/1" has a further slash after
        // the prefix and is dropped, because it belongs to a tagged group.
        if (std::strncmp(id, prefix.c_str(), prefix.size()) == 0 && std::strchr(id + prefix.size(), '/'))
            continue;
        kept.Add(out[i]);
    }
    // Cuts back to the caller's part before the filtered ids are added again.
    out.Resize(first);
    for (const NameString& id : kept)
        out.Add(id);
}
}  // namespace

bool OstrakBioLogRequiredEventsEntry::IsSatisfied(OstrakGameEntity* dweller) const
{
    if (EventID.IsEmpty())
    {
        // A negative limit makes the trauma condition fail. InvertCondition has no effect on this
        // branch.
        if (TraumaLimit < 0)
            return false;
        OstrakTraumaInfo trauma;
        if (dweller)
            dweller->GetHost().SendEvent(OSTRAK_GET_TRAUMAINFO, &trauma, true);
        return trauma.TraumaValue <= static_cast<float>(TraumaLimit);
    }
    DynArray<OstrakDiaryEntry*> entries;
    // Starts at day 0 and the zero time, so an event's age does not rule it out.
    gOstrakDiary.CollectEntriesSince(0, gOstrakZeroTime, entries, OSTRAK_DIARY_COVERED, true, true);
    if (entries.IsEmpty())
        return InvertCondition;
    const SimpleGUID own = GuidOf(dweller);
    bool found = false;
    for (const OstrakDiaryEntry* entry : entries)
    {
        if (!SameTextNoCase(entry->GetKindName(), EventID.GetText()))
            continue;
        if (!EventSubID.IsEmpty() && !SameTextNoCase(entry->GetSubId(), EventSubID.GetText()))
            continue;
        // With EventHero set the entry must belong to this dweller; without it, the entry must
        // belong to somebody else. It is a choice between the two, not an extra demand.
        if ((entry->DwellerGuid == own) != EventHero)
            continue;
        found = true;
        break;
    }
    // An event found with InvertCondition off gives true, and so does none found with it on; the
    // other two cases give false.
    return found != InvertCondition;
}

bool OstrakBioLogDwellerHistoryEntry::AreRequirementsMet(OstrakGameEntity* dweller, NameString& textOut) const
{
    // Stops at the first failing condition, which saves the later ones from gathering the diary
    // again. textOut is left untouched on failure.
    for (const OstrakBioLogRequiredEventsEntry& requirement : RequiredEvents)
        if (!requirement.IsSatisfied(dweller))
            return false;
    textOut = Text;
    return true;
}

void OstrakBioLogSettingsEntry::CollectHistoryTexts(OstrakGameEntity* dweller, DynArray<NameString>& out,
                                                    int32_t tier) const
{
    for (int i = 0; i < DwellerHistory.Size(); ++i)
    {
        if (tier >= 0 && i != tier)
            continue;
        // Order matters: an entry without conditions is met at once and hides those after it, so a
        // fallback text belongs at the end. A tier where nothing is met adds nothing, so positions
        // in out do not match tier numbers.
        for (const OstrakBioLogDwellerHistoryEntry& entry : DwellerHistory[i].DwellerHistoryEntries)
        {
            NameString text;
            if (entry.AreRequirementsMet(dweller, text))
            {
                out.Add(text);
                break;
            }
        }
    }
}

const OstrakBioLogSettingsEntry* OstrakFindBioLogSettings(const NameString& bioLogId)
{
    // The result points into the configuration's own list and holds only as long as that list is
    // not changed or reloaded.
    for (const OstrakBioLogSettingsEntry& settings : gOstrakEmotionalInfluenceConfig.BioLogSettings)
        if (settings.DwellerID == bioLogId)
            return &settings;
    return nullptr;
}

// ---- Candidates

void AppendBioLogEntryText(OstrakGameEntity* dweller, const OstrakDiaryEntry* entry,
                           const OstrakEmotionalMemoryData* memoryRecord, DynArray<NameString>& out)
{
    if (!entry)
        return;
    // Only the history branch needs memoryRecord; the others work with null.
    if (entry->GetKind() == OSTRAK_DIARY_DWELLERHISTORY)
        AppendDwellerHistoryTexts(dweller, entry, memoryRecord, out);
    else if (entry->GetKind() == OSTRAK_DIARY_WARENDED)
        AppendWarEndedTexts(dweller, entry, out);
    else
        AppendEventTextCandidates(dweller, entry, out);
}

void RemoveBioLogTextsInUse(DynArray<NameString>& candidates)
{
    if (!gOstrakScene || candidates.IsEmpty())
        return;
    // One list goes round all dwellers, the viewer included, so a handler of this event has to add
    // to it and not replace what is there.
    DynArray<NameString> used;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        if (OstrakGameEntity* other = gOstrakScene->GetDweller(i))
            other->GetHost().SendEvent(OSTRAK_EVENT_GETUSEDBIOLOGTEXTS, &used, true);
    // Runs backwards, because removing an element shifts the later ones down; those have been
    // checked already.
    for (int i = candidates.Size() - 1; i >= 0; --i)
        for (const NameString& text : used)
            if (text == candidates[i])
            {
                candidates.Remove(i);
                break;
            }
}

int32_t PickUnusedBioLogText(OstrakGameEntity*, DynArray<NameString>& candidates)
{
    if (candidates.IsEmpty())
        return -1;
    // The list may become empty here, hence the second test: the remainder below must not be taken
    // by zero.
    RemoveBioLogTextsInUse(candidates);
    if (candidates.IsEmpty())
        return -1;
    // Maps the draw onto the indices left: with 3 candidates a draw of 11 gives 11 % 3 = 2. The
    // shared generator advances only when there is something to choose.
    return static_cast<int32_t>(gRandomSeed.MultiplyCarryRandom() % static_cast<uint32_t>(candidates.Size()));
}
