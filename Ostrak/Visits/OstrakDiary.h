// OstrakDiary: the journal of the running game, one global object
// (gOstrakDiary, "OstrakDiary" in scripts). Every notable event is appended
// as an OstrakDiaryEntry (the diary owns them); the diary also keeps a copy
// of the personal record of every character met. The day log, the end log,
// visits, trading and scripts read it back through the queries below. Saved
// with the game as its compact binary form (the saved game's DiaryBuffer).
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"

class OstrakGameEntity;
struct OstrakSimpleItemListEntry;

class OstrakDiary : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakDiary)
public:
    OstrakDiary() = default;
    ~OstrakDiary() override;
    OstrakDiary(const OstrakDiary&) = delete;
    OstrakDiary& operator=(const OstrakDiary&) = delete;

    // ---- Adding entries. Entity: the character (may be none); flags: the
    // entry's initial Flags.
    void LogPlainText(const NameString& title, const NameString& description, bool showTexts = true,
                      uint32_t flags = 0, OstrakGameEntity* entity = nullptr);
    void LogQuestEvent(const NameString& title, const NameString& description, bool showTexts = true,
                       uint32_t flags = 0);
    // The war's intro ("DailyLog/IntroTitle"), written as a game begins. The
    // game begins on the eve of its first day, but the intro tells of that
    // day: it is dated to the first morning (day 1 at the day-begin hour),
    // as the player counts days, and stays out of that day's log, which
    // takes only what came after the morning.
    void LogWarIntro();
    void LogTraumaEffect(OstrakGameEntity* entity, uint32_t traumaEffectId, uint32_t flags,
                         const NameString& otherDwellerName);
    void LogCharacterKilled(OstrakGameEntity* entity, const NameString& characterName, uint32_t flags);
    void LogRequestFulfilled(OstrakGameEntity* entity, const NameString& characterName, uint32_t flags);
    void LogCharacterJoinShelter(OstrakGameEntity* entity, bool accepted = false, uint32_t flags = 0);
    void LogCharacterEnterTrigger(const NameString& characterName, const NameString& triggerName, bool isDweller,
                                  uint32_t flags);
    void LogLocationVisited(OstrakGameEntity* entity, const NameString& locationName, uint32_t flags);
    void LogItemsStolen(OstrakGameEntity* entity, uint32_t flags, float value);
    void LogDwellerDied(OstrakGameEntity* entity, const NameString& deathCause, uint32_t flags);
    void LogDwellerDiedOnScavenge(const NameString& characterName, const SimpleGUID& characterGuid,
                                  const NameString& deathCause, uint32_t flags);
    void LogStamp(OstrakGameEntity* entity, uint32_t type, uint32_t flags);
    void LogStimulantShortage(OstrakGameEntity* entity, uint32_t stimulantId, uint32_t flags);
    void LogLateFromScavenge(const NameString& characterName, const SimpleGUID& characterGuid, uint32_t flags);
    void LogReturnedFromScavenge(OstrakGameEntity* entity, const DynArray<OstrakSimpleItemListEntry>& items,
                                 uint32_t flags);
    void LogTraumaDwellerLeftShelter(OstrakGameEntity* entity, const DynArray<OstrakSimpleItemListEntry>& items,
                                     uint32_t flags);
    void LogDwellerAngry(OstrakGameEntity* entity, const DynArray<OstrakSimpleItemListEntry>& items, bool runAway,
                         uint32_t flags);
    void LogVisitor(OstrakGameEntity* entity, int result, const NameString& visitName, uint32_t flags);
    void LogReturnFromVisit(OstrakGameEntity* entity, const NameString& visitName,
                            const DynArray<OstrakSimpleItemListEntry>& items, uint32_t flags);
    // Ending: the epilogue text the biography assembly finds for the
    // character (empty without one).
    void LogWarEnded(OstrakGameEntity* entity, uint32_t flags);
    // At most one combat entry per character and opponent a day.
    void LogCloseCombat(OstrakGameEntity* entity, const NameString& opponentName, bool dwellerInitiated,
                        uint32_t flags);
    void LogCombat(OstrakGameEntity* entity, const NameString& opponentName, bool dwellerInitiated, uint32_t flags);
    void LogChildNewHome(OstrakGameEntity* entity, uint32_t flags);
    void LogChildLeftAlone(OstrakGameEntity* entity, uint32_t flags);
    void LogChildLonely(OstrakGameEntity* entity, uint32_t flags);
    void LogChildWorkHard(OstrakGameEntity* entity, uint32_t flags);
    void LogEndOfMourning(const NameString& characterName, const NameString& textId, uint32_t flags);
    void LogDwellerMorale(OstrakGameEntity* entity, uint32_t level);
    void LogShelterHeatLevel(uint32_t level);
    void LogDwellerSickness(OstrakGameEntity* entity, uint32_t level);
    void LogDwellerHungry(OstrakGameEntity* entity, uint32_t level);
    void LogDwellerWounded(OstrakGameEntity* entity, uint32_t level);
    void LogDwellerSicknessNoEffect(OstrakGameEntity* entity, uint32_t flags);
    void LogShelterAttackedWithChildAlone(OstrakGameEntity* entity, uint32_t flags);
    void AddEntryWithFlags(OstrakDiaryEntry* entry, uint32_t flags);
    // Takes ownership: links the entry, tells the dwellers (unless
    // noReaction or scavenging) and appends it; offers it to the comments;
    // while Locked the entry is destroyed instead of stored.
    void AddEntry(OstrakDiaryEntry* entry, bool noReaction = false);

    // ---- Characters.
    void AddCharacter(const OstrakPersonalInfo& record);
    void SetProtector(const SimpleGUID& childGuid, const SimpleGUID& protectorGuid);
    const OstrakPersonalInfo* FindCharacterByGuid(const SimpleGUID& guid) const;
    const OstrakPersonalInfo* FindCharacterByName(const NameString& name) const;

    // ---- Queries; -1 means not found.
    bool HasKilledCharacter(const NameString& name) const;
    bool HasFulfilledCharacterRequest(const NameString& name) const;
    int GetLocationFirstVisitedDay(const NameString& name) const;
    int GetLocationLastVisitedDay(const NameString& name) const;
    int GetDaysSinceLocationFirstVisited(const NameString& name) const;
    int GetDaysSinceLocationLastVisited(const NameString& name) const;
    int GetDaysSinceDwellerWasAttacked(const NameString& opponent) const;
    int GetDaysSinceCharacterWasAttacked(const NameString& opponent) const;
    int GetDaysSinceCombat(const NameString& name, const NameString& opponent) const;
    int GetDaysSinceCharacterEnteredTrigger(const NameString& character, const NameString& trigger) const;
    int GetDaysSinceDwellerEnteredTrigger(const NameString& trigger) const;
    int GetDaysFromEvent(const NameString& typeName, const NameString& subId) const;
    void CollectEntriesOfKind(DynArray<OstrakDiaryEntry*>& out, int kind) const;
    void FindEntriesByClassName(DynArray<OstrakDiaryEntry*>& out, const char* className) const;
    OstrakDiaryEntry* FindEntryByEventGuid(const SimpleGUID& guid) const;
    int GetEntryIndexByEventGuid(const SimpleGUID& guid) const;

    // ---- Ordering and collection.
    // In-place quicksort by day, time of the game day and priority.
    void SortEntries();
    // -1 when a comes first, else 1.
    static int CompareEntries(const OstrakDiaryEntry* a, const OstrakDiaryEntry* b);
    // The visible entries after the moment, newest first, at most one
    // returned-from-scavenge entry (the latest day's) last.
    void CollectEntriesSince(uint32_t day, const OstrakTime& time, DynArray<OstrakDiaryEntry*>& out,
                             uint32_t excludeFlags, bool quiet, bool quietToo) const;
    // The day summary's form: every entry not hidden whose day is later, or
    // the same day at a later time of the game day; newest first.
    void CollectEntriesOfDay(uint32_t day, const OstrakTime& time, DynArray<OstrakDiaryEntry*>& out) const;
    void PrintEntries() const;
    // ---- End of the game (OstrakDiaryEndLog.cpp); neither changes the diary.
    // Appends a bounded selection in diary order: every death and departure,
    // forced and child events, and a random mix of the strongest good and
    // bad events (the draws advance the shared generator).
    void BuildEndLog(DynArray<OstrakDiaryEntry*>& out) const;
    // Appends the "WarEnded" entries, then every death and departure.
    void BuildEndLogFates(DynArray<OstrakDiaryEntry*>& out) const;

    // ---- Persistence and lifecycle.
    // Destroys every entry (those kept for the next Apply too) and empties
    // Characters.
    void Clear();
    // The compact binary form into buffer (null: measure only).
    uint32_t Capture(char* buffer, uint32_t flags = 0);
    // Replaces the diary from a stored form. False, keeping the diary as it
    // was, when the bytes are truncated, malformed, name an unknown class or
    // are not used up exactly. The entries replaced are kept, unseen, until
    // the next Apply, which reads saved entries of their classes over them
    // (a diary holds thousands).
    bool Apply(const char* buffer, uint32_t size, uint32_t flags = 0);

    int GetEntryCount() const { return Entries.Size(); }
    OstrakDiaryEntry* GetEntry(int index) const { return Entries[index]; }
    const DynArray<OstrakDiaryEntry*>& GetEntries() const { return Entries; }
    DynArray<OstrakDiaryEntry*>& GetEntries() { return Entries; }
    const DynArray<OstrakPersonalInfo>& GetCharacters() const { return Characters; }
    // Plain-text entries (of class OstrakDiaryEntryPlainText only), in order.
    int GetPlainTextCount() const;
    const OstrakDiaryEntryPlainText& GetPlainText(int index) const;

    bool Locked = false;  // not saved: while set, new entries are not stored

private:
    void SwapContents(OstrakDiary& other);
    // A combat entry, unless the character fought the opponent today.
    void LogFight(OstrakGameEntity* entity, const NameString& opponentName, bool dwellerInitiated, bool closeCombat,
                  uint32_t flags);

    DynArray<OstrakDiaryEntry*> Entries;
    DynArray<OstrakPersonalInfo> Characters;
    // Owned entries replaced by the last Apply: the next one reads over
    // those of the classes that have a reader for their layout and deletes
    // the others.
    DynArray<OstrakDiaryEntry*> Reusable;
};

extern OstrakDiary gOstrakDiary;
