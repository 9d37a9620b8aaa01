// The biography configuration records of the emotion influence
// configuration's "BioLog Settings": per biography character its end-of-game
// texts and its history told in tiers, each tier a list of alternative texts
// guarded by conditions on the diary.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"

class OstrakDiaryEntry;
class OstrakGameEntity;
struct OstrakEmotionalMemoryData;

// A condition of a history text: an event condition (EventID set) or a
// trauma condition (EventID empty, TraumaLimit the highest trauma allowed).
struct OstrakBioLogRequiredEventsEntry
{
    NameString EventID;
    NameString EventSubID;
    bool EventHero = false;
    bool InvertCondition = false;
    int32_t TraumaLimit = -1;

    // Whether the condition holds for the dweller now.
    bool IsSatisfied(OstrakGameEntity* dweller) const;

    RTTI_DECLARE_RECORD(OstrakBioLogRequiredEventsEntry)
};

// A history text and the conditions that must all hold for it.
struct OstrakBioLogDwellerHistoryEntry
{
    NameString Text;
    DynArray<OstrakBioLogRequiredEventsEntry> RequiredEvents;

    // All conditions hold (none: true); then textOut = Text.
    bool AreRequirementsMet(OstrakGameEntity* dweller, NameString& textOut) const;

    RTTI_DECLARE_RECORD(OstrakBioLogDwellerHistoryEntry)
};

// One tier of a character's history: alternatives in order of preference.
struct OstrakBioLogDwellerHistory
{
    DynArray<OstrakBioLogDwellerHistoryEntry> DwellerHistoryEntries;

    RTTI_DECLARE_RECORD(OstrakBioLogDwellerHistory)
};

// The biography settings of one character, found by its BioLogID.
struct OstrakBioLogSettingsEntry
{
    NameString DwellerID;
    NameString EndLogDeathLocalizedText;
    NameString EndLogSuicideLocalizedText;
    NameString EndLogLeftLocalizedText;
    NameString EndLogChildLeftLocalizedText;  // since class version 2
    DynArray<OstrakBioLogDwellerHistory> DwellerHistory;  // the last tier is the epilogue

    // Per visited tier (all when tier < 0, else that one) the Text of its
    // first entry whose requirements are met, appended to out.
    void CollectHistoryTexts(OstrakGameEntity* dweller, DynArray<NameString>& out, int32_t tier) const;

    RTTI_DECLARE_RECORD(OstrakBioLogSettingsEntry)
};

// The settings entry of a biography id in the emotion influence
// configuration (first match by name identity); null when none.
const OstrakBioLogSettingsEntry* OstrakFindBioLogSettings(const NameString& bioLogId);

// Appends the biography text candidates of one diary entry as the dweller
// sees it (history stamp, war ended or any other event). memoryRecord: the
// dweller's memory record of a history step, or null.
void AppendBioLogEntryText(OstrakGameEntity* dweller, const OstrakDiaryEntry* entry,
                           const OstrakEmotionalMemoryData* memoryRecord, DynArray<NameString>& out);
// Removes from the candidates every text a dweller of the scene already uses.
void RemoveBioLogTextsInUse(DynArray<NameString>& candidates);
// Removes the used texts, then draws one of the rest (multiply-with-carry);
// -1 when none is left. The index is into the reduced list.
int32_t PickUnusedBioLogText(OstrakGameEntity* dweller, DynArray<NameString>& candidates);
