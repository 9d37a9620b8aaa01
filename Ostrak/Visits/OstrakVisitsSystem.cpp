#include "Ostrak/Visits/OstrakVisitsSystem.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RTTIReadVersions.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakVisitEntryReader.h"
#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"

namespace
{
const char* const kRule = "====================================";

// Unit draw of the planning: (word >> 16) times the float nearest 1/65535.
float UnitDraw() { return float(gRandomSeed.CongruentialRandom16()) * float(1.0 / 65535.0); }

// Coin: (word >> 16) * 2^-16 below one half.
bool Coin() { return float(gRandomSeed.CongruentialRandom16()) * (1.0f / 65536.0f) < 0.5f; }

uint32_t IndexDraw(uint32_t n) { return gRandomSeed.MultiplyCarryRandom() % n; }

int32_t Today() { return int32_t(gOstrakGlobalState.CurrentDay); }

template <class T>
void DeleteAll(DynArray<T*>& list)
{
    for (T* object : list)
        delete object;
    list.Reset();
}

// Writes the property of the object into a buffer and reads it back, which
// creates owned copies of the objects it refers to by class name. False when
// the copy does not read back whole.
bool CopyThroughBinary(const RTTIProperty* property, void* from, void* to)
{
    const uint32_t size = property->WriteBinary(nullptr, from, 0);
    char* buffer = static_cast<char*>(CountedMalloc(size ? size : 1));
    property->WriteBinary(buffer, from, 0);
    const uint32_t used = property->ReadBinary(buffer, buffer + size, to, 0);
    MemoryFree(buffer);
    return used == size;
}

bool CopyThroughBinary(const RTTIProperty* property, void* object)
{
    return CopyThroughBinary(property, object, object);
}

// The class version of the system's level in a saved form, as its reading
// takes it: 1 without the version marker.
uint32_t SavedLevelVersion(const char* buffer, uint32_t size)
{
    uint32_t header[2];
    if (size < sizeof(header))
        return 1;
    std::memcpy(header, buffer, sizeof(header));
    return header[0] == 0xDEADD00Du ? header[1] : 1;
}
}  // namespace

// ---------------------------------------------------------------------------
// Entries read over again

// The entries of a spare system while Apply reads into it, by class: a
// saved entry of a class the pool holds is read over one of them instead of
// a new one. What is left when the read ends is deleted.
class OstrakVisitEntryPool
{
public:
    OstrakVisitEntryPool() = default;
    OstrakVisitEntryPool(const OstrakVisitEntryPool&) = delete;
    OstrakVisitEntryPool& operator=(const OstrakVisitEntryPool&) = delete;
    ~OstrakVisitEntryPool() { DeleteAll(); }

    // Makes the entry ready to be read over, as if it had been destroyed
    // (its weak references read null from now on); an entry shared by
    // owners outside the system is deleted instead and left null.
    static void PrepareForReuse(OstrakVisitEntry*& entry)
    {
        if (entry && entry->ReferenceCount == 0)
        {
            if (!entry->HoldsNoRunTimeState())
                entry->PrepareForReuse();
        }
        else
        {
            delete entry;
            entry = nullptr;
        }
    }

    // Takes the entry over, prepared as by PrepareForReuse.
    void Add(OstrakVisitEntry* entry)
    {
        PrepareForReuse(entry);
        Keep(entry);
    }

    // Takes over an entry already prepared (null: nothing).
    void Keep(OstrakVisitEntry* entry)
    {
        if (!entry)
            return;
        const RTTIPropertyManager* manager = entry->GetPropertyManager();
        for (Bucket& bucket : Buckets)
            if (bucket.Manager == manager)
            {
                bucket.Entries.Add(entry);
                return;
            }
        Buckets.Add(Bucket{manager, OstrakVisitEntryReader::ForClass(manager), std::strlen(manager->ClassName), 0, {}});
        Buckets[Buckets.Size() - 1].Entries.Add(entry);
    }

    // An entry of the class named by `length` bytes at `name`, or null;
    // `read` is the reader written for its class's layout, or null. A
    // class's entries are taken in the order they were added: a save much
    // like the last one reads each entry over the one of its place, whose
    // names are most likely its own.
    OstrakVisitEntry* Take(const char* name, size_t length, OstrakVisitEntryReader::ReadFunction& read)
    {
        for (Bucket& bucket : Buckets)
            if (bucket.Length == length && bucket.Next < bucket.Entries.Size() &&
                RTTIObjectIO::SameBytes(bucket.Manager->ClassName, name, length))
            {
                read = bucket.Read;
                return bucket.Entries[bucket.Next++];
            }
        return nullptr;
    }

    // Deletes what is left; the buckets keep their storage.
    void DeleteAll()
    {
        for (Bucket& bucket : Buckets)
        {
            for (int i = bucket.Next; i < bucket.Entries.Size(); ++i)
                delete bucket.Entries[i];
            bucket.Entries.Clear();
            bucket.Next = 0;
        }
    }

    // The pool that the entry pointers of this thread take from, or null.
    static OstrakVisitEntryPool*& Current()
    {
        thread_local OstrakVisitEntryPool* current = nullptr;
        return current;
    }

private:
    struct Bucket
    {
        const RTTIPropertyManager* Manager;
        OstrakVisitEntryReader::ReadFunction Read;
        size_t Length;
        int Next;  // the first entry not taken
        DynArray<OstrakVisitEntry*> Entries;
    };
    DynArray<Bucket> Buckets;
};

struct OstrakVisitsSystem::ApplyScratch
{
    OstrakVisitsSystem Spare;
    OstrakVisitEntryPool Pool;
};

namespace
{
// The owned entry of a record or of the postponed visit. While a pool is
// open on this thread, a saved entry of a class it holds is read over one of
// its entries; everywhere else (copies of the configuration's entries) a
// new one is made as by the plain kind.
class OstrakVisitEntryPointerProperty : public RTTIPropertyObjectPointer<OstrakVisitEntry>
{
public:
    using RTTIPropertyObjectPointer<OstrakVisitEntry>::RTTIPropertyObjectPointer;
    typedef RTTIPropertyObjectPointer<OstrakVisitEntry> Plain;

    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        OstrakVisitEntryPool* pool = OstrakVisitEntryPool::Current();
        if (!pool || !RTTIBinary::HasBytes(buffer, end, 1))
            return Plain::ReadBinary(buffer, end, owner, flags);
        const size_t length = static_cast<uint8_t>(buffer[0]);
        if (length == 0 || !RTTIBinary::HasBytes(buffer + 1, end, length))
            return Plain::ReadBinary(buffer, end, owner, flags);
        OstrakVisitEntryReader::ReadFunction read = nullptr;
        OstrakVisitEntry* entry = pool->Take(buffer + 1, length, read);
        if (!entry)
            return Plain::ReadBinary(buffer, end, owner, flags);
        OstrakVisitEntry*& pointer = Pointer(owner);
        delete pointer;
        pointer = nullptr;
        const char* body = buffer + 1 + length;
        if (read)
        {
            // The reader written for the class's layout; what it leaves
            // (an older save, bytes that do not read) the property loop
            // reads again from the start.
            const uint32_t used = read(*entry, body, end, RTTIObjectIO::NestedFlags(flags));
            if (used != OstrakVisitEntryReader::NotRead)
            {
                pointer = entry;
                return static_cast<uint32_t>(1 + length) + used;
            }
        }
        const uint32_t older = RTTIBinary::OlderLevelsRead();
        const uint32_t used = entry->SolidDeserialize(body, end, RTTIObjectIO::NestedFlags(flags));
        if (used == RTTI_READ_FAILED)
        {
            delete entry;
            return RTTI_READ_FAILED;
        }
        if (RTTIBinary::OlderLevelsRead() != older)
        {
            // Saved by an older version: the properties it did not hold
            // kept the old entry's values. A new entry has the defaults.
            delete entry;
            return Plain::ReadBinary(buffer, end, owner, flags);
        }
        pointer = entry;
        return static_cast<uint32_t>(1 + length) + used;
    }
};

// The schedulable visits. While a pool is open on this thread, the records
// the list holds are read over themselves, so their names stay interned and
// the list keeps its storage, and so are their entries, prepared to be read
// over, when the saved entry is of the same class; a record saved by an
// older version is read again from the defaults. Everywhere else the plain
// kind's reading.
class OstrakVisitListProperty : public RTTIPropertyDynarrayOfEmbeddedObjects<OstrakVisit>
{
public:
    using RTTIPropertyDynarrayOfEmbeddedObjects<OstrakVisit>::RTTIPropertyDynarrayOfEmbeddedObjects;
    typedef RTTIPropertyDynarrayOfEmbeddedObjects<OstrakVisit> Plain;

    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        OstrakVisitEntryPool* pool = OstrakVisitEntryPool::Current();
        if (!pool)
            return Plain::ReadBinary(buffer, end, owner, flags);
        // On failure the records keep their entries: the caller deletes them.
        DynArray<OstrakVisit>& array = Array(owner);
        int count = 0;
        if (!RTTIObjectIO::ReadCount(this, buffer, end, 1, count))
            return RTTI_READ_FAILED;
        for (int i = count; i < array.Size(); ++i)
        {
            pool->Keep(array[i].Visit);
            array[i].Visit = nullptr;
        }
        array.Resize(count);
        const char* p = buffer + 4;
        const RTTIPropertyManager* manager = ElementManager();
        static const RTTIProperty* const entryProperty = manager->FindProperty("Visit");
        const uint32_t nested = RTTIObjectIO::NestedFlags(flags);
        OstrakVisitEntryReader::HeldClass held;
        for (int i = 0; i < count; ++i)
        {
            // The records' own properties and their entries by the readers
            // written for their layouts; what they leave of a record, the
            // property loop reads.
            uint32_t head = 0;
            i = OstrakVisitEntryReader::ReadRecords(array.GetData(), i, count, p, end, nested, held, head);
            if (i == count)
                break;
            OstrakVisit& record = array[i];
            if (head != OstrakVisitEntryReader::NotRead)
            {
                // The entry, by the record's own pointer property.
                pool->Keep(record.Visit);
                record.Visit = nullptr;
                const uint32_t entry = entryProperty->ReadBinary(p + head, end, &record, nested);
                if (entry == RTTI_READ_FAILED)
                    return RTTI_READ_FAILED;
                p += head + entry;
                continue;
            }
            // The property loop deletes the entry a record holds.
            pool->Keep(record.Visit);
            record.Visit = nullptr;
            const uint32_t older = RTTIBinary::OlderLevelsRead();
            uint32_t used = manager->ReadBinary(p, end, &record, nested);
            if (used != RTTI_READ_FAILED && RTTIBinary::OlderLevelsRead() != older)
            {
                pool->Add(record.Visit);
                record = OstrakVisit();
                used = manager->ReadBinary(p, end, &record, nested);
            }
            if (used == RTTI_READ_FAILED)
                return RTTI_READ_FAILED;  // the caller deletes what was read
            p += used;
        }
        return static_cast<uint32_t>(p - buffer);
    }
};
}  // namespace

// ---------------------------------------------------------------------------
// Records

OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakVisit, 3, "A schedulable visit")

void OstrakVisit::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVisit C;
    m->AddIntProperty("ValidFromDay", &C::ValidFromDay, 0, nullptr, "First day; negative: none");
    m->AddIntProperty("ValidToDay", &C::ValidToDay, 0, nullptr, "Last day; negative: none");
    m->AddIntProperty("ExactDay", &C::ExactDay, 0, nullptr, "Nonzero: preferred on its valid days");
    m->AddNameStringProperty("ValidFromEnterTrigger", &C::ValidFromEnterTrigger, 0, nullptr,
                             "Valid after a dweller entered this trigger");
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("ValidFromEvent", &C::ValidFromEvent, 0, nullptr, "Valid after this diary event");
    m->SetLastPropertyVersion(3);
    m->AddNameStringProperty("RequiredNPCAlive", &C::RequiredNPCAlive, 0, nullptr,
                             "Valid while this character was not killed");
    m->SetLastPropertyVersion(2);
    m->AddIntProperty("FixedDaysAfterPassRequirments", &C::FixedDaysAfterPassRequirments, 0, nullptr,
                      "Negative: started by the buckets; else pinned this many days after it is valid");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<OstrakVisitEntryPointerProperty>("Visit", &C::Visit, 0, nullptr, "The visit definition");
}

RTTI_IMPLEMENT_RECORD(OstrakFixedTimeVisit, "A visit pinned to a day")

void OstrakFixedTimeVisit::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakFixedTimeVisit C;
    m->AddIntProperty("Day", &C::Day, 0, nullptr, "The day from which the visit starts");
    m->AddMemberProperty<OstrakVisitEntryPointerProperty>("Visit", &C::Visit, 0, nullptr, "The visit definition");
}

// ---------------------------------------------------------------------------
// The system

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakVisitsSystem, 2, "The visitors of the shelter")

void OstrakVisitsSystem::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVisitsSystem C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakVisitTypeInfo>>(
        "VisitTypes", &C::VisitTypes, 0, nullptr, "Own copies of the configuration's visit types");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<OstrakVisitListProperty>("Visits", &C::Visits, 0, nullptr, "Schedulable visits");
    m->SetLastPropertyVersion(1);
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakVisitEntry>>(
        "ActiveVisits", &C::ActiveVisits, 0, nullptr, "Started visits, in order of start");
    m->SetLastPropertyVersion(1);
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakVisitEntry>>(
        "PendingStoryVisits", &C::PendingStoryVisits, 0, nullptr, "Story visits waiting for a Quest day");
    m->SetLastPropertyVersion(1);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakFixedTimeVisit>>(
        "FixedTimeVisits", &C::FixedTimeVisits, 0, nullptr, "Visits pinned to a day");
    m->SetLastPropertyVersion(1);
    m->AddMemberProperty<OstrakVisitEntryPointerProperty>("PostponedVisit", &C::PostponedVisit, 0, nullptr,
                                                          "A visit postponed without a delay");
    m->SetLastPropertyVersion(1);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyFloat>>(
        "VisitTypesDailyPoints", &C::VisitTypesDailyPoints, 0, nullptr, "One point bucket per visit type");
    m->SetLastPropertyVersion(1);
    m->AddEnumProperty("DaysSinceLastVisit", &C::DaysSinceLastVisit, 0, nullptr, "Reset when a pinned visit starts");
    m->SetLastPropertyVersion(1);
    m->AddEnumProperty("LastHelperDay", &C::LastHelperDay, 0, nullptr, "Day of the last Helper visit");
    m->SetLastPropertyVersion(1);
    m->AddBoolProperty("WasNewVisit", &C::WasNewVisit, 0, nullptr, "A visit started today");
    m->SetLastPropertyVersion(1);
}

OstrakVisitsSystem::OstrakVisitsSystem() = default;

OstrakVisitsSystem::~OstrakVisitsSystem()
{
    Clear();
    DeleteAll(VisitTypes);
}

void OstrakVisitsSystem::Clear()
{
    for (OstrakVisit& visit : Visits)
        delete visit.Visit;
    Visits.Reset();
    DeleteAll(ActiveVisits);
    DeleteAll(PendingStoryVisits);
    for (OstrakFixedTimeVisit& fixed : FixedTimeVisits)
        delete fixed.Visit;
    FixedTimeVisits.Reset();
    delete PostponedVisit;
    PostponedVisit = nullptr;
    VisitTypesDailyPoints.Reset();
}

// ---------------------------------------------------------------------------
// Set-up and planning

void OstrakVisitsSystem::Init(const OstrakGameSetup& setup)
{
    Clear();
    const OstrakVisitsSystemConfig& config = gOstrakVisitsSystemConfig;
    if (const OstrakVisitEntryGroup* group = config.FindVisitGroup(setup.VisitsGroupName))
    {
        for (const OstrakVisitEntryInGroup& member : group->Visits)
        {
            OstrakVisitEntry* entry = config.FindVisitEntry(member.Name);
            if (!entry)
            {
                GameConsole::Print(1, 0, "Not found: [visit][%s] %s", group->Name.GetText(), member.Name.GetText());
                continue;
            }
            GameConsole::Print(1, 0, "[visit][%s] %s", group->Name.GetText(), member.Name.GetText());
            OstrakVisit visit;
            visit.ValidFromDay = member.ValidFromDay;
            visit.ValidToDay = member.ValidToDay;
            visit.ExactDay = member.ExactDay ? 1 : 0;
            visit.ValidFromEnterTrigger = member.ValidFromEnterTrigger;
            visit.ValidFromEvent = member.ValidFromEvent;
            visit.RequiredNPCAlive = member.RequiredNPCAlive;
            visit.FixedDaysAfterPassRequirments = member.FixedDaysAfterPassRequirments;
            visit.Visit = entry;  // the configuration's for the moment
            Visits.Add(visit);
        }
        // Own copies: the records now refer to the configuration's entries,
        // which reading the list back replaces with new objects.
        const RTTIProperty* property = GetPropertyManager()->FindProperty("Visits");
        if (!CopyThroughBinary(property, this))
        {
            GameConsole::PrintError(0, "The visits of group [%s] could not be copied", group->Name.GetText());
            Clear();
        }
        for (const OstrakTimelineVisitDef& debug : setup.DebugVisits)
        {
            for (int i = 0; i < Visits.Size(); ++i)
            {
                if (!Visits[i].Visit || Visits[i].Visit->Name != debug.VisitName)
                    continue;
                const int32_t span = (debug.DayTo > debug.DayFrom ? debug.DayTo : debug.DayFrom) - debug.DayFrom + 1;
                OstrakFixedTimeVisit fixed;
                fixed.Day = debug.DayFrom + std::rand() % span;
                fixed.Visit = Visits[i].Visit;
                FixedTimeVisits.Add(fixed);
                Visits.RemoveFast(i);
                break;
            }
        }
    }
    else if (!setup.VisitsGroupName.IsEmpty())
        // A setup that names no group (a continued game's, before its save
        // is read) has no group to miss.
        GameConsole::PrintError(0, "Visit group [%s] NOT FOUND!", setup.VisitsGroupName.GetText());
    VisitTypesDailyPoints.Reset();
    for (uint32_t t = 0; t < OSTRAK_VISIT_TYPE_COUNT; ++t)
        VisitTypesDailyPoints.Add(0.0f);
    // The game holds its own copies of the visit types from its start, as
    // a load of its save makes them: a save and its load hold the same.
    CopyConfiguredVisitTypes();
}

bool OstrakVisitsSystem::PassesDayValidity(const OstrakVisit& visit, int32_t today) const
{
    if (visit.ValidFromDay >= 0 && today < visit.ValidFromDay)
        return false;
    if (visit.ValidToDay >= 0 && today > visit.ValidToDay)
        return false;
    if (!visit.ValidFromEnterTrigger.IsEmpty() &&
        gOstrakDiary.GetDaysSinceDwellerEnteredTrigger(visit.ValidFromEnterTrigger) < 0)
        return false;
    if (!visit.ValidFromEvent.IsEmpty() && gOstrakDiary.GetDaysFromEvent(visit.ValidFromEvent, NameString("default")) < 0)
        return false;
    if (!visit.RequiredNPCAlive.IsEmpty() && gOstrakDiary.HasKilledCharacter(visit.RequiredNPCAlive))
        return false;
    return true;
}

bool OstrakVisitsSystem::IsCandidate(OstrakVisit& visit, int32_t today)
{
    return visit.Visit && visit.Visit->IsAvailable() && PassesDayValidity(visit, today);
}

void OstrakVisitsSystem::OnDayBegin()
{
    const int32_t today = Today();
    GameConsole::Print(1, 0, "%s", kRule);
    GameConsole::Print(1, 0, "OstrakVisitsSystem::OnDayBegin(): %d", today);
    for (OstrakVisitEntry* active : ActiveVisits)
        if (active)
            GameConsole::Print(1, 0, "ActiveVisits: %s", active->Name.GetText());
    for (const OstrakFixedTimeVisit& fixed : FixedTimeVisits)
        if (fixed.Visit)
            GameConsole::Print(1, 0, "FixedTimeVisits: %s", fixed.Visit->Name.GetText());
    GameConsole::Print(1, 0, "%s", kRule);
    WasNewVisit = false;
    NotificationShown = false;

    // Pin the visits whose conditions hold today.
    for (int i = 0; i < Visits.Size();)
    {
        OstrakVisit& visit = Visits[i];
        if (visit.FixedDaysAfterPassRequirments >= 0 && IsCandidate(visit, today))
        {
            OstrakFixedTimeVisit fixed;
            fixed.Day = today + visit.FixedDaysAfterPassRequirments;
            fixed.Visit = visit.Visit;
            FixedTimeVisits.Add(fixed);
            Visits.RemoveFast(i);
            continue;
        }
        ++i;
    }

    bool started = false;
    for (int i = 0; i < FixedTimeVisits.Size(); ++i)
    {
        if (uint32_t(FixedTimeVisits[i].Day) > uint32_t(today))
            continue;
        ActiveVisits.Add(FixedTimeVisits[i].Visit);
        FixedTimeVisits.RemoveFast(i);
        DaysSinceLastVisit = 0;
        WasNewVisit = true;
        started = true;
        break;
    }

    if (!started)
    {
        const OstrakVisitsSystemConfig& config = gOstrakVisitsSystemConfig;
        SpawnHour = float(config.SpawnHourMin) + UnitDraw() * float(config.SpawnHourMax - config.SpawnHourMin);
        GameConsole::PrintWarning(0, "::: VISIT SYSTEM BUCKETS: :::");
        int chosen = -1;
        uint32_t best = 0;
        const int buckets = VisitTypesDailyPoints.Size() < int(OSTRAK_VISIT_TYPE_COUNT)
                                ? VisitTypesDailyPoints.Size()
                                : int(OSTRAK_VISIT_TYPE_COUNT);
        for (int t = 0; t < buckets; ++t)
        {
            if (t == int(OSTRAK_VISIT_HELPER) && uint32_t(today) - LastHelperDay < config.MinDaysBetweenHelpers)
                continue;
            OstrakVisitTypeInfo* info = config.GetVisitTypeInfo(uint32_t(t));
            if (!info)
            {
                GameConsole::PrintWarning(0, "VISIT SYSTEM: no visit type record of [%s]",
                                          OstrakVisitTypeName(uint32_t(t)));
                continue;
            }
            VisitTypesDailyPoints[t] += info->GetDailyPoints();
            GameConsole::PrintWarning(0, "\tVISIT SYSTEM::VisitType=[%s], bucket val =[%f]",
                                      OstrakVisitTypeName(uint32_t(t)), double(VisitTypesDailyPoints[t]));
            if (VisitTypesDailyPoints[t] >= config.DailyPointsVisitTreshold && (chosen < 0 || info->Priority < best))
            {
                chosen = t;
                best = info->Priority;
            }
        }
        if (chosen >= 0)
        {
            if (OstrakVisitEntry* entry = ChooseVisit(uint32_t(chosen)))
            {
                ActiveVisits.Add(entry);
                for (int i = 0; i < Visits.Size(); ++i)
                    if (Visits[i].Visit == entry)
                    {
                        Visits.Remove(i);
                        break;
                    }
                WasNewVisit = true;
                if (chosen == int(OSTRAK_VISIT_HELPER))
                    LastHelperDay = uint32_t(today);
            }
            else
                VisitTypesDailyPoints[chosen] = 0.0f;
        }
    }

    DropNullActiveVisits();
    for (int i = 0; i < ActiveVisits.Size(); ++i)
    {
        ActiveVisits[i]->OnDayBegin();
        GameConsole::Print(1, 0, "ActiveVisits: %s", ActiveVisits[i]->Name.GetText());
    }
}

template <class Filter>
OstrakVisitEntry* OstrakVisitsSystem::ScanCandidates(Filter filter)
{
    const int32_t today = Today();
    OstrakVisit* best = nullptr;
    int32_t bestFrom = 100000;
    DynArray<int> candidates;
    for (int i = 0; i < Visits.Size(); ++i)
    {
        OstrakVisit& visit = Visits[i];
        if (!visit.Visit || !filter(*visit.Visit) || !IsCandidate(visit, today))
            continue;
        candidates.Add(i);
        if (!best || Coin())
            if (visit.ExactDay != 0 && visit.ValidFromDay < bestFrom)
            {
                best = &visit;
                bestFrom = visit.ValidFromDay;
            }
        if (!best || Coin())
            if (!visit.ValidFromEnterTrigger.IsEmpty() || !visit.ValidFromEvent.IsEmpty())
            {
                best = &visit;
                bestFrom = visit.ValidFromDay;
            }
    }
    if (best)
        return best->Visit;
    if (candidates.IsEmpty())
        return nullptr;
    return Visits[candidates[int(IndexDraw(uint32_t(candidates.Size())))]].Visit;
}

OstrakVisitEntry* OstrakVisitsSystem::ChooseVisit(uint32_t type)
{
    if (Visits.IsEmpty() && !PostponedVisit && PendingStoryVisits.IsEmpty())
        return nullptr;
    if (type != OSTRAK_VISIT_QUEST)
        return ScanCandidates([type](const OstrakVisitEntry& e) { return e.Type == type; });
    if (PostponedVisit)
    {
        OstrakVisitEntry* entry = PostponedVisit;
        PostponedVisit = nullptr;
        return entry;
    }
    if (PendingStoryVisits.IsEmpty())
        return ScanCandidates([](const OstrakVisitEntry& e) { return e.Type == OSTRAK_VISIT_QUEST; });
    const OstrakVisitsSystemConfig& config = gOstrakVisitsSystemConfig;
    const float f = config.FollowingStoryVisitProbability;
    const float n = config.NewStoryVisitProbability;
    const float s = config.SimpleQuestVisitProbability;
    const float r = UnitDraw() * (f + n + s);
    if (r <= f)
    {
        const int index = int(IndexDraw(uint32_t(PendingStoryVisits.Size())));
        OstrakVisitEntry* entry = PendingStoryVisits[index];
        PendingStoryVisits.Remove(index);
        return entry;
    }
    if (r <= f + n)
        return ScanCandidates(
            [](const OstrakVisitEntry& e) { return e.Type == OSTRAK_VISIT_QUEST && e.StoryEnabled; });
    return ScanCandidates([](const OstrakVisitEntry& e) { return e.Type == OSTRAK_VISIT_QUEST && !e.StoryEnabled; });
}

// ---------------------------------------------------------------------------
// The day

void OstrakVisitsSystem::DropNullActiveVisits()
{
    for (int i = ActiveVisits.Size() - 1; i >= 0; --i)
        if (!ActiveVisits[i])
            ActiveVisits.Remove(i);
}

void OstrakVisitsSystem::UpdateVisitNotification()
{
    DropNullActiveVisits();
    for (int i = 0; i < ActiveVisits.Size(); ++i)
        ActiveVisits[i]->Update();
    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    if (!hud || !gOstrakScene)
        return;
    const NameString key("ShowVisitNotification");
    if (!hud->IsVisitorTextVisible() && !NotificationShown)
    {
        const NameString* value = gOstrakScene->GetGlobalBlackboard().GetNameString(key);
        if (value && *value == NameString("true"))
        {
            NotificationShown = true;
            hud->ShowVisitorText(true, 1.0f);
        }
    }
    if (hud->IsVisitorTextVisible())
    {
        const NameString* value = gOstrakScene->GetGlobalBlackboard().GetNameString(key);
        if (value && *value == NameString("false"))
            hud->ShowVisitorText(false, 1.0f);
    }
}

void OstrakVisitsSystem::BeginVisit(Entity* visitor)
{
    DropNullActiveVisits();
    for (int i = 0; i < ActiveVisits.Size(); ++i)
        ActiveVisits[i]->BeginVisit(visitor);
    if (visitor)
        if (OstrakGameEntity* character = dynamic_cast<OstrakGameEntity*>(visitor))
        {
            const NameString waiting("VisitWaitingForBegin");
            if (character->HasTag(waiting))
                GameConsole::Print(0, 0, "Visits: %s begins its visit, VisitWaitingForBegin removed",
                                   character->GetNameText());
            character->RemoveTag(waiting);
        }
}

void OstrakVisitsSystem::OnVisitAction(OstrakGameEntity* visitor, OstrakGameEntity* other)
{
    DropNullActiveVisits();
    for (int i = 0; i < ActiveVisits.Size(); ++i)
        ActiveVisits[i]->OnVisitAction(visitor, other);
}

void OstrakVisitsSystem::AddLateVisit(const NameString& name)
{
    OstrakVisitEntry* entry = FindVisitByName(name);
    if (!entry)
    {
        GameConsole::PrintWarning(0, "AddLateVisit: no schedulable visit [%s]", name.GetText());
        return;
    }
    ActiveVisits.Add(entry);
    RemoveVisitRecordOf(entry);
    WasNewVisit = true;
    GameConsole::Print(1, 0, "%s", kRule);
    GameConsole::Print(1, 0, "AddLateVisit: %s", entry->Name.GetText());
    GameConsole::Print(1, 0, "%s", kRule);
}

void OstrakVisitsSystem::RemoveVisitRecordOf(const OstrakVisitEntry* entry)
{
    for (int i = 0; i < Visits.Size(); ++i)
        if (Visits[i].Visit == entry)
        {
            Visits.Remove(i);
            return;
        }
}

void OstrakVisitsSystem::ProcessActiveVisits()
{
    const int32_t today = Today();
    auto emptyBucket = [this](uint32_t type) {
        if (type < uint32_t(VisitTypesDailyPoints.Size()))
            VisitTypesDailyPoints[int(type)] = 0.0f;
    };
    for (int i = 0; i < ActiveVisits.Size();)
    {
        OstrakVisitEntry* entry = ActiveVisits[i];
        if (!entry)
        {
            ActiveVisits.Remove(i);
            continue;
        }
        const uint32_t type = entry->Type;
        entry->OnDayEnd();
        if (entry->State == OSTRAK_VISIT_POSTPONED)
        {
            entry->State = OSTRAK_VISIT_WAITING;
            entry->Missed = false;
            if (entry->FixedDaysPostpone < 0)
            {
                delete PostponedVisit;  // a displaced postponed visit is over
                PostponedVisit = entry;
            }
            else
            {
                OstrakFixedTimeVisit fixed;
                fixed.Day = today + entry->FixedDaysPostpone;
                fixed.Visit = entry;
                FixedTimeVisits.Add(fixed);
            }
            ActiveVisits.Remove(i);
            continue;
        }
        if (entry->State != OSTRAK_VISIT_FINISHED)
        {
            emptyBucket(type);
            ++i;
            continue;
        }
        if (entry->StoryEnabled)
            if (OstrakVisitEntry* next = entry->NextStoryVisit.Get())
            {
                // The follow-up moves only out of a Visits record that owns
                // it; anywhere else it already belongs to another list.
                int owner = -1;
                for (int v = 0; v < Visits.Size() && owner < 0; ++v)
                    if (Visits[v].Visit == next)
                        owner = v;
                if (owner < 0)
                    GameConsole::PrintWarning(0, "Story visit [%s] is not schedulable any more",
                                              next->Name.GetText());
                else
                {
                    const OstrakVisit* record = nullptr;
                    for (const OstrakVisit& visit : Visits)
                        if (visit.Visit && visit.Visit->Name == next->Name)
                        {
                            record = &visit;
                            break;
                        }
                    if (record && next->GetKind() == OSTRAK_VISIT_KIND_END_WAR)
                    {
                        const int32_t wait = record->ValidFromDay - today > 3 ? record->ValidFromDay - today : 3;
                        const int32_t extra =
                            record->FixedDaysAfterPassRequirments > 0 ? record->FixedDaysAfterPassRequirments : 0;
                        OstrakFixedTimeVisit fixed;
                        fixed.Day = today + wait + extra;
                        fixed.Visit = next;
                        FixedTimeVisits.Add(fixed);
                    }
                    else
                        PendingStoryVisits.Add(next);
                    Visits.Remove(owner);
                }
            }
        entry->NextStoryVisit = nullptr;
        if (entry->Missed && entry->isImportant)
        {
            entry->State = OSTRAK_VISIT_WAITING;
            entry->Missed = false;
            OstrakFixedTimeVisit fixed;
            fixed.Day = today;
            fixed.Visit = entry;
            FixedTimeVisits.Add(fixed);
        }
        else if (entry->isRepetable)
        {
            entry->State = OSTRAK_VISIT_WAITING;
            entry->Missed = false;
            OstrakVisit visit;
            visit.Visit = entry;
            Visits.Add(visit);
        }
        else
            delete entry;
        ActiveVisits.Remove(i);
        emptyBucket(type);
    }
}

void OstrakVisitsSystem::RemoveObsoleteVisits()
{
    for (int i = 0; i < Visits.Size();)
    {
        if (Visits[i].Visit && Visits[i].Visit->IsObsolete())
        {
            delete Visits[i].Visit;
            Visits.RemoveFast(i);
            continue;
        }
        ++i;
    }
}

OstrakVisitEntry* OstrakVisitsSystem::FindVisitByName(const NameString& name) const
{
    for (const OstrakVisit& visit : Visits)
        if (visit.Visit && visit.Visit->Name == name)
            return visit.Visit;
    return nullptr;
}

uint32_t OstrakVisitsSystem::CountVisitsHoldingCharacters() const
{
    uint32_t count = 0;
    for (OstrakVisitEntry* entry : ActiveVisits)
        if (entry && entry->IsHoldingCharacter())
            ++count;
    return count;
}

void OstrakVisitsSystem::NotifyGameFinished()
{
    for (int i = 0; i < ActiveVisits.Size(); ++i)
        if (ActiveVisits[i])
            ActiveVisits[i]->OnGameFinished();
}

// ---------------------------------------------------------------------------
// Saved form

uint32_t OstrakVisitsSystem::Capture(char* buffer, uint32_t flags) { return SolidSerialize(buffer, flags); }

void OstrakVisitsSystem::SwapContents(OstrakVisitsSystem& other)
{
    std::swap(VisitTypes, other.VisitTypes);
    std::swap(Visits, other.Visits);
    std::swap(ActiveVisits, other.ActiveVisits);
    std::swap(PendingStoryVisits, other.PendingStoryVisits);
    std::swap(FixedTimeVisits, other.FixedTimeVisits);
    std::swap(PostponedVisit, other.PostponedVisit);
    std::swap(VisitTypesDailyPoints, other.VisitTypesDailyPoints);
    std::swap(DaysSinceLastVisit, other.DaysSinceLastVisit);
    std::swap(LastHelperDay, other.LastHelperDay);
    std::swap(WasNewVisit, other.WasNewVisit);
}

void OstrakVisitsSystem::GiveEntriesTo(OstrakVisitEntryPool& pool)
{
    // The schedulable visits' entries stay with their records, to be read
    // over by the next apply when the saved entry is of their class.
    for (OstrakVisit& visit : Visits)
        OstrakVisitEntryPool::PrepareForReuse(visit.Visit);
    for (OstrakFixedTimeVisit& fixed : FixedTimeVisits)
    {
        pool.Add(fixed.Visit);
        fixed.Visit = nullptr;
    }
    for (OstrakVisitEntry*& entry : ActiveVisits)
    {
        pool.Add(entry);
        entry = nullptr;
    }
    for (OstrakVisitEntry*& entry : PendingStoryVisits)
    {
        pool.Add(entry);
        entry = nullptr;
    }
    pool.Add(PostponedVisit);
    PostponedVisit = nullptr;
}

bool OstrakVisitsSystem::Apply(const char* buffer, uint32_t size, uint32_t flags)
{
    if (!buffer || size == 0)
        return false;
    const uint32_t version = SavedLevelVersion(buffer, size);
    if (version < GetPropertyManager()->ClassVersion)
        return ApplyOlder(buffer, size, flags, version);
    // Read into the spare system first: a buffer that fails half-way leaves
    // this one as it was. The spare's entries are read over again, so a
    // save applied once more (a continued game) makes no new objects.
    if (!Scratch)
        Scratch.reset(new ApplyScratch());
    // The spare's entries are in the pool since the last apply.
    OstrakVisitsSystem& loaded = Scratch->Spare;
    OstrakVisitEntryPool& pool = Scratch->Pool;
    uint32_t used = 0;
    // The objects the lists of owned objects read (whose reading prints each
    // class name) are counted by class and logged in one line rather than
    // one line each; a save whose lists hold none logs nothing, as their
    // reading would print nothing.
    RTTIObjectIO::ClassNameTally classes;
    OstrakVisitEntryPool*& current = OstrakVisitEntryPool::Current();
    OstrakVisitEntryPool* outer = current;
    current = &pool;
    used = loaded.SolidDeserialize(buffer, buffer + size, flags);
    current = outer;
    pool.DeleteAll();
    if (used == RTTI_READ_FAILED || used != size)
    {
        loaded.Clear();
        DeleteAll(loaded.VisitTypes);
        ReportUnreadable(used, size);
        return false;
    }
    LogClassesRead(classes, loaded.Visits.Size());
    SwapContents(loaded);
    // The state replaced is gone for everyone else: its entries wait in the
    // pool for the next apply, its visit types are deleted.
    loaded.GiveEntriesTo(pool);
    DeleteAll(loaded.VisitTypes);
    return true;
}

bool OstrakVisitsSystem::ApplyOlder(const char* buffer, uint32_t size, uint32_t flags, uint32_t version)
{
    // The properties the older form lacks keep this system's values, as when
    // the form is read over it: the form is read into a new system holding
    // copies of them (their objects' classes are not logged: they are not
    // read from the save).
    std::unique_ptr<OstrakVisitsSystem> loaded(new OstrakVisitsSystem());
    {
        RTTIObjectIO::ClassNameTally copies;
        for (const RTTIProperty* property : GetPropertyManager()->Properties)
            if (property->GetSinceVersion() > version && !CopyThroughBinary(property, this, loaded.get()))
            {
                ReportUnreadable(RTTI_READ_FAILED, size);
                return false;
            }
    }
    RTTIObjectIO::ClassNameTally classes;
    const uint32_t used = loaded->SolidDeserialize(buffer, buffer + size, flags);
    if (used == RTTI_READ_FAILED || used != size)
    {
        ReportUnreadable(used, size);
        return false;
    }
    LogClassesRead(classes, loaded->Visits.Size());
    // The state replaced is deleted with the new system.
    SwapContents(*loaded);
    return true;
}

void OstrakVisitsSystem::ReportUnreadable(uint32_t used, uint32_t size)
{
    GameConsole::PrintError(0,
                            "The saved visits buffer does not read (%u of %u bytes); the visits are kept as they "
                            "were.",
                            used == RTTI_READ_FAILED ? 0u : used, size);
}

void OstrakVisitsSystem::LogClassesRead(const RTTIObjectIO::ClassNameTally& classes, int visits)
{
    if (classes.GetTotal() == 0)
        return;
    char described[512];
    classes.Describe(described, sizeof(described));
    GameConsole::Print(0, 0, "Visits: read %d saved visits (%u objects: %s)", visits, classes.GetTotal(), described);
}

void OstrakVisitsSystem::OnAfterDeserialize(uint32_t flags)
{
    RTTIPropertiesBase::OnAfterDeserialize(flags);
    CopyConfiguredVisitTypes();
}

void OstrakVisitsSystem::CopyConfiguredVisitTypes()
{
    if (!VisitTypes.IsEmpty() || gOstrakVisitsSystemConfig.VisitTypes.IsEmpty())
        return;
    for (OstrakVisitTypeInfo* info : gOstrakVisitsSystemConfig.VisitTypes)
        VisitTypes.Add(info);
    const RTTIProperty* property = GetPropertyManager()->FindProperty("VisitTypes");
    const uint32_t size = property->WriteBinary(nullptr, this, 0);
    char* buffer = static_cast<char*>(CountedMalloc(size ? size : 1));
    property->WriteBinary(buffer, this, 0);
    VisitTypes.Reset();  // the configuration's objects, not ours
    const uint32_t used = property->ReadBinary(buffer, buffer + size, this, 0);
    MemoryFree(buffer);
    if (used != size)
        DeleteAll(VisitTypes);
}

OstrakVisitsSystem gOstrakVisitsSystem;
