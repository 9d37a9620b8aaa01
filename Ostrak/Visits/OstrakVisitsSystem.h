// OstrakVisitsSystem: the visitors who come to the shelter, one global object
// (gOstrakVisitsSystem, published to scripts). At the start of a game it takes
// private copies of the scenario group's visits from the visits
// configuration; every day begin it pins visits whose conditions were met,
// starts a visit whose day has come, or lets the four visit types gather
// points and starts one visit of the type past the threshold. It drives the
// started visits through the day, decides at the day's end whether each is
// finished, postponed, repeated or followed by a story visit, and is saved
// with every game in its compact binary form (VisitSystemBuffer).
//
// Every entry it holds is its own object, owned by exactly one place: a
// Visits record, a FixedTimeVisits record, ActiveVisits, PendingStoryVisits
// or PostponedVisit; moving it transfers ownership. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"

class Entity;
class OstrakGameEntity;
class OstrakGameSetup;
class OstrakVisitEntry;
class OstrakVisitEntryPool;
class OstrakVisitTypeInfo;
namespace RTTIObjectIO
{
class ClassNameTally;
}

// A schedulable visit with its day window and conditions; owns its entry
// (the system deletes it).
struct OstrakVisit
{
    int32_t ValidFromDay = -1;
    int32_t ValidToDay = -1;
    int32_t ExactDay = 0;
    NameString ValidFromEnterTrigger;
    NameString ValidFromEvent;
    NameString RequiredNPCAlive;
    int32_t FixedDaysAfterPassRequirments = -1;
    OstrakVisitEntry* Visit = nullptr;

    RTTI_DECLARE_RECORD(OstrakVisit)
};

// A visit pinned to a day; owns its entry.
struct OstrakFixedTimeVisit
{
    int32_t Day = -1;
    OstrakVisitEntry* Visit = nullptr;

    RTTI_DECLARE_RECORD(OstrakFixedTimeVisit)
};

class OstrakVisitsSystem : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakVisitsSystem)
public:
    OstrakVisitsSystem();
    ~OstrakVisitsSystem() override;
    OstrakVisitsSystem(const OstrakVisitsSystem&) = delete;
    OstrakVisitsSystem& operator=(const OstrakVisitsSystem&) = delete;

    virtual const char* GetClassName() const { return "OstrakVisitsSystem"; }

    // ---- Planning.
    // Builds the lists for a game from the setup's visit group and debug visits.
    void Init(const OstrakGameSetup& setup);
    // The day's planning; at most one visit starts.
    void OnDayBegin();
    // The visit for a type whose bucket passed the threshold, or null.
    OstrakVisitEntry* ChooseVisit(uint32_t type);

    // ---- The day.
    // Every shelter-day step: the active visits' updates, then the visitor
    // notification on the HUD.
    void UpdateVisitNotification();
    void BeginVisit(Entity* visitor);
    void OnVisitAction(OstrakGameEntity* visitor, OstrakGameEntity* other);
    // Starts the schedulable visit of that name now, without any test; an
    // unknown name is logged and changes nothing.
    void AddLateVisit(const NameString& name);
    // End of the shelter day: finishes, postpones, repeats or follows up.
    void ProcessActiveVisits();
    // Deletes schedulable visits that can no longer happen.
    void RemoveObsoleteVisits();

    // ---- Queries.
    // The entry of the first Visits record of that name, or null.
    OstrakVisitEntry* FindVisitByName(const NameString& name) const;
    uint32_t CountVisitsHoldingCharacters() const;
    bool IsCharacterAwayOnVisit(const SimpleGUID& guid) const
    {
        (void)guid;
        return false;
    }
    void NotifyGameFinished();
    // Deletes every owned entry and empties the lists and the buckets.
    void Clear();

    // ---- Saved form (VisitSystemBuffer).
    // Writes the compact form, or measures it with a null buffer.
    uint32_t Capture(char* buffer, uint32_t flags = 0);
    // Replaces the whole state with a saved one; a buffer that does not read
    // completely leaves the system as it was (false after one console error).
    bool Apply(const char* buffer, uint32_t size, uint32_t flags = 0);
    // An empty VisitTypes after a load gets copies of the configuration's.
    void OnAfterDeserialize(uint32_t flags) override;
    // Fills an empty VisitTypes with copies of the configuration's visit
    // types (written in the list's compact form and read back); a list that
    // holds any stays as it is.
    void CopyConfiguredVisitTypes();

    DynArray<OstrakVisitTypeInfo*> VisitTypes;
    DynArray<OstrakVisit> Visits;
    DynArray<OstrakVisitEntry*> ActiveVisits;
    DynArray<OstrakVisitEntry*> PendingStoryVisits;
    DynArray<OstrakFixedTimeVisit> FixedTimeVisits;
    OstrakVisitEntry* PostponedVisit = nullptr;
    DynArray<float> VisitTypesDailyPoints;
    uint32_t DaysSinceLastVisit = 0;
    uint32_t LastHelperDay = 2147483647u;
    bool WasNewVisit = false;

    // Not saved: the hour at which a visit chosen by the buckets arrives, and
    // whether the day's visitor notification was shown.
    float SpawnHour = 0.0f;
    bool NotificationShown = false;

private:
    bool PassesDayValidity(const OstrakVisit& visit, int32_t today) const;
    bool IsCandidate(OstrakVisit& visit, int32_t today);
    // The scan over Visits records whose entry passes the filter.
    template <class Filter>
    OstrakVisitEntry* ScanCandidates(Filter filter);
    void RemoveVisitRecordOf(const OstrakVisitEntry* entry);
    void DropNullActiveVisits();
    void SwapContents(OstrakVisitsSystem& other);
    // Apply of a form whose system level is of an older version than the
    // class's (the properties it lacks keep their values).
    bool ApplyOlder(const char* buffer, uint32_t size, uint32_t flags, uint32_t version);
    // The console error of a buffer that does not read (used: the bytes read
    // or RTTI_READ_FAILED).
    static void ReportUnreadable(uint32_t used, uint32_t size);
    // The summary line of the classes the lists of owned objects read;
    // nothing when they read none.
    static void LogClassesRead(const RTTIObjectIO::ClassNameTally& classes, int visits);
    // Makes every entry this system owns ready to be read over, as if it
    // had been destroyed: the schedulable visits' entries stay with their
    // records, the others go to the pool and leave null in their place.
    void GiveEntriesTo(OstrakVisitEntryPool& pool);

    // What Apply reads into: a spare system holding the state before the
    // last apply, whose entries, lists and names are read over rather than
    // made again (created on the first apply).
    struct ApplyScratch;
    std::unique_ptr<ApplyScratch> Scratch;
};

extern OstrakVisitsSystem gOstrakVisitsSystem;
