// The biography configuration records of the emotion influence
// configuration's "BioLog Settings": per biography character its end-of-game
// texts and its history told in tiers, each tier a list of alternative texts
// guarded by conditions on the diary.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"

// A condition of a history text: an event condition (EventID set) or a
// trauma condition (EventID empty, TraumaLimit the highest trauma allowed).
struct OstrakBioLogRequiredEventsEntry
{
    NameString EventID;
    NameString EventSubID;
    bool EventHero = false;
    bool InvertCondition = false;
    int32_t TraumaLimit = -1;

    RTTI_DECLARE_RECORD(OstrakBioLogRequiredEventsEntry)
};

// A history text and the conditions that must all hold for it.
struct OstrakBioLogDwellerHistoryEntry
{
    NameString Text;
    DynArray<OstrakBioLogRequiredEventsEntry> RequiredEvents;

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

    RTTI_DECLARE_RECORD(OstrakBioLogSettingsEntry)
};
