/*
 * Keeps the journal of the running game: a list of entries that the diary owns and the records of
 * the characters met. The Log methods build an entry, fill in its fields and give it to AddEntry,
 * which tells the scene, stores the entry and lets the dwellers comment on it, or deletes it when
 * the diary is locked. The queries scan the stored list, some from the front and some from the
 * back. Apply reads a saved diary into a temporary one and swaps it in only after a complete read;
 * the replaced entries wait in Reusable to be read over by the next Apply.
 */
#include "Ostrak/Visits/OstrakDiary.h"

#include <cstring>
#include <utility>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakStoryEventConfig.h"
#include "Ostrak/Data/OstrakTriggerConfig.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/Psyche/OstrakBioLogSettingsEntry.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"
#include "Ostrak/Psyche/OstrakTraumaEffectData.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiaryEntryReader.h"

OstrakDiary gOstrakDiary;

RTTIPropertyManager* OstrakDiary::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(OstrakDiary, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase",
                       "The journal of the running game",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakDiary>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakDiary>))

namespace
{
// Entries replaced by an earlier Apply while another reads, by class: a
// saved entry of a class the pool holds is read over one of them by the
// reader written for its class's layout. Only entries of classes that have
// such a reader are kept. What is left when the read ends is deleted.
class OstrakDiaryEntryPool
{
public:
    // The kept entries of one class. Entries before index Next have been handed to a read and
    // belong to it; those from Next on still belong to the pool.
    struct Bucket
    {
        const RTTIPropertyManager* Manager;
        OstrakDiaryEntryReader::ReadFunction Read;
        uint32_t Bytes;  // of the class name with its terminator
        int Next;        // the first entry not taken
        bool Counted;        // on the tally of this read
        uint32_t Untallied;  // entries read since
        DynArray<OstrakDiaryEntry*> Entries;
    };

    OstrakDiaryEntryPool() = default;
    OstrakDiaryEntryPool(const OstrakDiaryEntryPool&) = delete;
    OstrakDiaryEntryPool& operator=(const OstrakDiaryEntryPool&) = delete;
    ~OstrakDiaryEntryPool()
    {
        // Starts at Next because the entries before it were either placed in the list being read
        // or deleted there. Starting at 0 would delete them twice.
        for (Bucket& bucket : Buckets)
            for (int i = bucket.Next; i < bucket.Entries.Size(); ++i)
                delete bucket.Entries[i];
    }

    bool IsEmpty() const
    {
        // Looks at what was kept, not at what is left, so the answer stays the same while a read
        // uses the entries up. Find is what notices a bucket that has run out.
        for (const Bucket& bucket : Buckets)
            if (!bucket.Entries.IsEmpty())
                return false;
        return true;
    }

    // Takes the entry over; an entry of a class without a reader is deleted
    // (its class has a bucket without a reader, which stays empty).
    void Keep(OstrakDiaryEntry* entry)
    {
        if (!entry)
            return;
        const RTTIPropertyManager* manager = entry->GetPropertyManager();
        Bucket* found = nullptr;
        for (Bucket& bucket : Buckets)
            if (bucket.Manager == manager)
            {
                found = &bucket;
                break;
            }
        if (!found)
        {
            OstrakDiaryEntryReader::ReadFunction read = OstrakDiaryEntryReader::ForClass(manager);
            // A class without a manager or a name can't be matched against saved bytes. Dropping
            // its reader here also keeps the strlen below from running on a null name.
            if (!manager || !manager->ClassName)
                read = nullptr;
            // The terminator is part of the length: "OstrakDiaryEntryQuest" has 21 characters and
            // gives 22. Comparing it too keeps a class from matching a longer name that merely
            // starts with the same letters.
            Buckets.Add(Bucket{manager, read, read ? static_cast<uint32_t>(std::strlen(manager->ClassName)) + 1 : 0,
                               0, false, 0, {}});
            found = &Buckets[Buckets.Size() - 1];
        }
        if (found->Read)
            found->Entries.Add(entry);
        else
            delete entry;
    }

    // The bucket of the class whose terminated name starts at p, when it
    // still holds an entry; else null. The bucket found last is tried first.
    Bucket* Find(const char* p, const char* end)
    {
        // The bytes left bound every comparison below, so a name cut off by the end of the buffer
        // is never compared past it; it simply finds no bucket and goes the ordinary way.
        const size_t left = static_cast<size_t>(end - p);
        if (Last && Last->Next < Last->Entries.Size() && left >= Last->Bytes &&
            RTTIObjectIO::SameBytes(Last->Manager->ClassName, p, Last->Bytes))
            return Last;
        // Buckets without entries are skipped before their manager is touched. That matters
        // because the bucket of a class without a reader may have a null manager or name.
        for (Bucket& bucket : Buckets)
            if (bucket.Next < bucket.Entries.Size() && left >= bucket.Bytes &&
                RTTIObjectIO::SameBytes(bucket.Manager->ClassName, p, bucket.Bytes))
                return Last = &bucket;
        return nullptr;
    }

    // Counts an entry read from the bucket as the property loop counts the
    // classes it reads: on the open tally (the first at once, so the classes
    // keep the order they came in; the rest by HandOver), else printed.
    static void Count(Bucket& bucket, RTTIObjectIO::ClassNameTally* tally)
    {
        if (!tally)
            GameConsole::PrintText(0, 0, bucket.Manager->ClassName);
        else if (!bucket.Counted)
        {
            // With five entries of one class, the first is added here at once and the other four
            // wait in Untallied, so the tally is searched for the class twice rather than five
            // times.
            tally->Add(bucket.Manager->ClassName);
            bucket.Counted = true;
        }
        else
            ++bucket.Untallied;
    }

    void HandOver(RTTIObjectIO::ClassNameTally* tally)
    {
        for (Bucket& bucket : Buckets)
            if (bucket.Untallied)
            {
                if (tally)
                    tally->Add(bucket.Manager->ClassName, bucket.Untallied);
                // Reset so that a second hand-over would not add the same entries again. Counted
                // stays set, as the class already has its place on the tally.
                bucket.Untallied = 0;
            }
    }

    // The pool that the diary's entry list takes from on this thread, or null.
    static OstrakDiaryEntryPool*& Current()
    {
        // Returned by reference so that Apply can both set the pool and put the former value back.
        // Being per thread, it doesn't affect a diary read on another thread.
        thread_local OstrakDiaryEntryPool* current = nullptr;
        return current;
    }

private:
    DynArray<Bucket> Buckets;
    Bucket* Last = nullptr;  // in Buckets, which grows only before a read
};

// The diary's entries. While a pool is open on this thread, a saved entry of
// a class the pool holds is read over one of its entries by the reader of
// its class; an entry that reader leaves, and every other, is made and read
// as by the plain kind.
class OstrakDiaryEntryListProperty : public RTTIPropertyDynarrayOfPolyObjectPointers<OstrakDiaryEntry>
{
public:
    using RTTIPropertyDynarrayOfPolyObjectPointers<OstrakDiaryEntry>::RTTIPropertyDynarrayOfPolyObjectPointers;
    typedef RTTIPropertyDynarrayOfPolyObjectPointers<OstrakDiaryEntry> Plain;

    // Returns the bytes consumed, or the failure value. After a failure the array may be partly
    // filled, but each place holds null or an entry the owner must delete, so clearing the owner
    // is enough to tidy up.
    uint32_t ReadBinary(const char* buffer, const char* end, void* owner, uint32_t flags) const override
    {
        OstrakDiaryEntryPool* pool = OstrakDiaryEntryPool::Current();
        // A class prefix changes how the names are matched, and the pool compares them as they
        // are, so that case goes to the plain kind as well.
        if (!pool || pool->IsEmpty() || GetClassPrefix())
            return Plain::ReadBinary(buffer, end, owner, flags);
        ValueType& array = Array(owner);
        for (OstrakDiaryEntry* object : array)
            delete object;
        // The pointers just deleted must leave the array before the count is read. If reading the
        // count fails, the owner would otherwise delete them a second time.
        array.Clear();
        int count = 0;
        if (!RTTIObjectIO::ReadCount(this, buffer, end, 1, count))
            return RTTI_READ_FAILED;
        // Every place is set to null before any entry is read, because a read that stops half-way
        // leaves the later places untouched and the owner's Clear deletes whatever they hold.
        array.Resize(count);
        for (int i = 0; i < count; ++i)
            array[i] = nullptr;
        RTTIObjectIO::ClassNameTally* tally = RTTIObjectIO::ClassNameTally::Current();
        // A destructor does the hand-over because the loop below has many ways out. The entries
        // counted so far reach the tally on the failing returns too.
        struct HandOverAtEnd
        {
            OstrakDiaryEntryPool& Pool;
            RTTIObjectIO::ClassNameTally* Tally;
            ~HandOverAtEnd() { Pool.HandOver(Tally); }
        } handOver{*pool, tally};
        const uint32_t nested = RTTIObjectIO::NestedFlags(flags);
        // The elements follow the 4-byte count. Each starts with a marker byte: 0 stands for a
        // null place and has nothing after it, 1 is followed by the terminated class name and the
        // properties.
        const char* p = buffer + 4;
        char className[4096];
        for (int i = 0; i < count; ++i)
        {
            // Checked for each element, since every marker, even that of a null place, needs a
            // byte of its own.
            if (p >= end)
                return ReportTruncated();
            const char marker = *p++;
            if (marker == 0)
                continue;
            if (marker != 1)
                return ReportMalformed("element marker is neither 0 nor 1");
            if (OstrakDiaryEntryPool::Bucket* bucket = pool->Find(p, end))
            {
                // Advancing Next takes the entry away from the pool. From here on it has to end up
                // in the array or be deleted, as nothing else will free it.
                OstrakDiaryEntry* entry = bucket->Entries[bucket->Next++];
                // The reader starts right after the class name, so what it returns doesn't include
                // the name. With a name of 22 bytes and 40 bytes of properties, p moves on by 62.
                const uint32_t used = bucket->Read(*entry, p + bucket->Bytes, end, nested);
                if (used != OstrakDiaryEntryReader::NotRead)
                {
                    OstrakDiaryEntryPool::Count(*bucket, tally);
                    array[i] = entry;
                    p += bucket->Bytes + used;
                    continue;
                }
                // It holds part of the bytes: they are read again into a
                // new entry below, where what is wrong is reported.
                delete entry;
            }
            // Reached when no kept entry fits or its reader gave up. In both cases p still stands
            // on the class name, because it is moved only after a successful read.
            const uint32_t nameBytes =
                RTTIObjectIO::ReadPrefixedClassName(this, p, end, nullptr, className, sizeof(className));
            if (nameBytes == RTTI_READ_FAILED)
                return RTTI_READ_FAILED;
            uint32_t failure = RTTI_READ_FAILED;
            OstrakDiaryEntry* object =
                RTTIObjectIO::CreateBySeenName<OstrakDiaryEntry>(className, std::strlen(className), failure);
            if (!object)
                return failure;
            p += nameBytes;
            // Stored before its properties are read, so that an entry whose read fails already
            // belongs to the array and is freed with it.
            array[i] = object;
            const uint32_t used = object->SolidDeserialize(p, end, nested);
            if (used == RTTI_READ_FAILED)
                return RTTI_READ_FAILED;
            p += used;
        }
        // Includes the count: an empty list returns 4, and a list of two null places returns 4 + 2
        // = 6.
        return static_cast<uint32_t>(p - buffer);
    }
};
}  // namespace

void OstrakDiary::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiary C;
    // This list type replaces only the reading. Writing is inherited from the plain kind, so its
    // format and the reading above have to stay in step.
    m->AddMemberProperty<OstrakDiaryEntryListProperty>("Entries", &C::Entries, 0, nullptr, "The journal");
    // Stored after the entries. Both Capture and Apply go through this registration, so changing
    // the order or adding a property changes the saved layout.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakPersonalInfo>>("Characters", &C::Characters,
                                                                                    0, nullptr,
                                                                                    "Characters met in the game");
}

namespace
{
// The difference is taken unsigned and then made signed: on day 9 an entry of day 6 gives 3, and
// one dated three days ahead gives -3 instead of a huge number.
int DaysSince(uint32_t day) { return static_cast<int>(gOstrakGlobalState.CurrentDay - day); }

// The character of an entry that names none: the scene's first dweller
// still there (a dweller who left or died leaves an empty place in the
// list). On a scavenging night that is the scavenger, the only dweller of
// the location; at home the shelter holds several, and the first one
// stands for them.
OstrakGameEntity* FirstDweller()
{
    if (!gOstrakScene)
        return nullptr;
    if (gOstrakGameDelegate.IsScavenge())
        BR_ASSERT(gOstrakScene->GetDwellerCount() == 1);
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
            return dweller;
    return nullptr;
}

bool SameText(const NameString& a, const NameString& b)
{
    return std::strcmp(a.GetTextSafe(), b.GetTextSafe()) == 0;
}

template <class T>
const T* As(const OstrakDiaryEntry* entry)
{
    // The static_cast is only valid because the class was tested first, so queries should use this
    // instead of casting by kind.
    return OstrakDiaryIsOfClass(entry, T::BuildPropertyManager()) ? static_cast<const T*>(entry) : nullptr;
}

// "[Day %d :: hh:mm]" style clock text.
void Clock(const OstrakTime& time, char (&text)[6]) { OstrakTime::Format24(time, text); }

// Whether a's time is strictly later than b's in the order of the game day.
bool IsLater(const OstrakTime& a, const OstrakTime& b) { return OstrakTime::IsEarlier(b, a); }
}  // namespace

OstrakDiary::~OstrakDiary() { Clear(); }

// Frees everything the diary owns, including the replaced entries that wait for the next Apply.
// Entry pointers obtained from the queries are invalid afterwards, and so are pointers to
// character records.
void OstrakDiary::Clear()
{
    for (OstrakDiaryEntry* entry : Entries)
        delete entry;
    Entries.Clear();
    for (OstrakDiaryEntry* entry : Reusable)
        delete entry;
    Reusable.Clear();
    Characters.Clear();
}

// ---- Adding entries

void OstrakDiary::AddEntry(OstrakDiaryEntry* entry, bool noReaction)
{
    if (!entry)
        return;
    // Read once, because the calls below run other code that might change Locked. The entry must
    // be either stored or deleted; testing the member again at the end could do both or neither.
    const bool locked = Locked;
    if (!locked)
    {
        GameConsole::PrintWarning(2, "NEW DIARY ENTRY: [%s] [%s]", entry->GetKindName(), entry->GetSubId());
        // Comes before the scene is told, so that the story event already sees the resolved entry.
        // A locked diary skips this step along with the storing.
        entry->ResolveConfigEntry();
        // Story events react only at home; on a scavenging night the entry is still stored and
        // commented on. The entry isn't in the list yet, so a query made during this call doesn't
        // find it.
        if (gOstrakScene && !noReaction && !gOstrakGameDelegate.IsScavenge())
            gOstrakScene->NotifyStoryEvent(entry);
        Entries.Add(entry);
    }
    if (gOstrakScene)
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
            if (OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
                gOstrakSpeakableCommentsConfig.OnEvent(dweller, entry);
    // A locked diary still lets the dwellers comment on the event but keeps no trace of it.
    // Callers must therefore not touch an entry after passing it to AddEntry.
    if (locked)
        delete entry;
}

void OstrakDiary::AddEntryWithFlags(OstrakDiaryEntry* entry, uint32_t flags)
{
    if (!entry)
        return;
    // The flags are added to those the entry already has and must be set before AddEntry, which
    // may delete it. Entries added this way cause no story event.
    entry->AddFlags(flags);
    AddEntry(entry, true);
}

void OstrakDiary::LogPlainText(const NameString& title, const NameString& description, bool showTexts,
                               uint32_t flags, OstrakGameEntity* entity)
{
    // While scavenging, a text without a character is put down to the dweller at the location. At
    // home it stays without one, since nobody there can be singled out.
    if (!entity && gOstrakGameDelegate.IsScavenge())
        entity = FirstDweller();
    auto* entry = new OstrakDiaryEntryPlainText(entity, flags);
    entry->Title = title;
    entry->Description = description;
    entry->ShowTexts = showTexts;
    AddEntry(entry);
}

void OstrakDiary::LogWarIntro()
{
    auto* entry = new OstrakDiaryEntryPlainText(nullptr, 2);
    entry->Title = NameString("DailyLog/IntroTitle");
    entry->Description = NameString("DailyLog/IntroMessage");
    entry->ShowTexts = true;
    // Day and time are fixed here, so the intro stands at the start of day 1 whenever this is
    // called.
    entry->Day = 1;
    entry->Time.Hours = gOstrakMainParams.DayBeginHour;
    entry->Time.Minutes = 0;
    AddEntry(entry);
}

void OstrakDiary::LogQuestEvent(const NameString& title, const NameString& description, bool showTexts,
                                uint32_t flags)
{
    // A quest entry needs a dweller. With no scene or no dweller left, nothing is logged and the
    // caller isn't told.
    OstrakGameEntity* dweller = FirstDweller();
    if (!dweller)
        return;
    auto* entry = new OstrakDiaryEntryQuest(dweller, flags);
    entry->Title = title;
    entry->Description = description;
    entry->ShowTexts = showTexts;
    AddEntry(entry);
}

void OstrakDiary::LogTraumaEffect(OstrakGameEntity* entity, uint32_t traumaEffectId, uint32_t flags,
                                  const NameString& otherDwellerName)
{
    auto* entry = new OstrakDiaryEntryTraumaEffect(entity, flags);
    entry->TraumaEffectId = traumaEffectId;
    entry->OtherDwellerName = otherDwellerName;
    // The two names filled in here are what GetDaysFromEvent compares. An effect missing from the
    // configuration is still logged, with its id but without those names.
    if (const OstrakTraumaEffectData* effect =
            gOstrakEmotionalInfluenceConfig.FindTraumaEffect(static_cast<int32_t>(traumaEffectId)))
    {
        entry->EventId = effect->EventGroupId;
        // The id indexes a table of names, so one at or past OSTRAK_TRAUMA_COUNT leaves the
        // description unset rather than reading outside the table.
        if (effect->EffectId < OSTRAK_TRAUMA_COUNT)
            entry->Description = NameString(OstrakTraumaEffectIdNames[effect->EffectId]);
    }
    AddEntry(entry);
}

void OstrakDiary::LogCharacterKilled(OstrakGameEntity* entity, const NameString& characterName, uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryCharacterKilled(entity, flags);
    entry->CharacterName = characterName;
    AddEntry(entry);
}

void OstrakDiary::LogRequestFulfilled(OstrakGameEntity* entity, const NameString& characterName, uint32_t flags)
{
    // The flag is set here and not by the callers, so a request fulfilled at a location carries it
    // whoever logs it.
    if (gOstrakGameDelegate.IsScavenge())
        flags |= OSTRAK_DIARY_SCAVENGE_EVENT;
    auto* entry = new OstrakDiaryEntryRequestFulfilled(entity, flags);
    entry->CharacterName = characterName;
    AddEntry(entry);
}

void OstrakDiary::LogCharacterJoinShelter(OstrakGameEntity* entity, bool accepted, uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryCharacterJoinShelter(entity, flags);
    entry->Accepted = accepted;
    AddEntry(entry);
}

void OstrakDiary::LogCharacterEnterTrigger(const NameString& characterName, const NameString& triggerName,
                                           bool isDweller, uint32_t flags)
{
    GameConsole::Print(0, 0, "LogCharacterEnterTrigger %s, trigger name: %s, isDweller: %s, flag %d",
                       characterName.GetTextSafe(), triggerName.GetTextSafe(), isDweller ? "yes" : "no",
                       static_cast<int>(flags));
    auto* entry = new OstrakDiaryEntryCharacterEnterTrigger(nullptr, flags);
    entry->CharacterName = characterName;
    entry->TriggerName = triggerName;
    entry->IsDweller = isDweller;
    AddEntry(entry);
    // The handlers run after the entry was added, so in an unlocked diary one that asks how long
    // ago the trigger was entered already finds this visit. Characters who aren't dwellers are
    // only logged.
    if (isDweller)
    {
        gOstrakSpeakableCommentsConfig.OnTrigger(characterName, triggerName);
        gOstrakTriggerConfig.OnTrigger(characterName, triggerName);
    }
}

void OstrakDiary::LogLocationVisited(OstrakGameEntity* entity, const NameString& locationName, uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryLocationVisited(entity, flags);
    entry->LocationName = locationName;
    AddEntry(entry);
}

void OstrakDiary::LogItemsStolen(OstrakGameEntity* entity, uint32_t flags, float value)
{
    auto* entry = new OstrakDiaryEntryItemsStolen(entity, flags);
    entry->Value = value;
    AddEntry(entry);
}

void OstrakDiary::LogDwellerDied(OstrakGameEntity* entity, const NameString& deathCause, uint32_t flags)
{
    if (gOstrakGameDelegate.IsScavenge())
        flags |= OSTRAK_DIARY_SCAVENGE_EVENT;
    auto* entry = new OstrakDiaryEntryDwellerDied(entity, flags);
    entry->DeathCause = deathCause;
    AddEntry(entry);
    // ChildGUID is filled in by SetProtector. If the dead dweller looked after a child, a second
    // entry records the loss of the protector; a null entity or an unknown dweller gives the death
    // entry alone.
    const OstrakPersonalInfo* record = entity ? FindCharacterByGuid(entity->GetGUID()) : nullptr;
    if (record && !record->ChildGUID.IsZero())
        LogStamp(entity, OSTRAK_DIARY_PROTECTORDIED, 0);
}

void OstrakDiary::LogDwellerDiedOnScavenge(const NameString& characterName, const SimpleGUID& characterGuid,
                                           const NameString& deathCause, uint32_t flags)
{
    // The dweller has no entity to pass on here, so name and GUID are copied into the entry by
    // hand. The character record is then found by that GUID, as in LogDwellerDied.
    auto* entry = new OstrakDiaryEntryDwellerDied(nullptr, flags);
    entry->DwellerName = characterName;
    entry->DwellerGuid = characterGuid;
    entry->DeathCause = deathCause;
    AddEntry(entry);
    const OstrakPersonalInfo* record = FindCharacterByGuid(characterGuid);
    if (record && !record->ChildGUID.IsZero())
    {
        // Stamped with the kind past the table, disabled: it names no story
        // event and no reader takes it.
        auto* stamp = new OstrakDiaryEntryStamp(nullptr, 0x2C);
        stamp->DwellerName = characterName;
        stamp->DwellerGuid = characterGuid;
        stamp->Type = OSTRAK_DIARY_KIND_COUNT;
        AddEntry(stamp);
    }
}

void OstrakDiary::LogStamp(OstrakGameEntity* entity, uint32_t type, uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryStamp(entity, flags);
    entry->Type = type;
    AddEntry(entry);
}

void OstrakDiary::LogStimulantShortage(OstrakGameEntity* entity, uint32_t stimulantId, uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryStimulantShortage(entity, flags);
    entry->StimulantID = stimulantId;
    AddEntry(entry);
}

void OstrakDiary::LogLateFromScavenge(const NameString& characterName, const SimpleGUID& characterGuid,
                                      uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryLateFromScavenge(nullptr, flags);
    entry->DwellerName = characterName;
    entry->DwellerGuid = characterGuid;
    // Replaces the entry's own time with the start of the day, so the entry sorts to the morning
    // however late it is logged.
    entry->Time.Hours = gOstrakMainParams.DayBeginHour;
    entry->Time.Minutes = 0;
    AddEntry(entry);
}

void OstrakDiary::LogReturnedFromScavenge(OstrakGameEntity* entity, const DynArray<OstrakSimpleItemListEntry>& items,
                                          uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryReturnedFromScavenge(entity, flags);
    // Copied one by one into the entry, which outlives the caller's list.
    for (const OstrakSimpleItemListEntry& item : items)
        entry->Items.Add(item);
    AddEntry(entry);
}

void OstrakDiary::LogTraumaDwellerLeftShelter(OstrakGameEntity* entity,
                                              const DynArray<OstrakSimpleItemListEntry>& items, uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryTraumaDwellerLeftShelter(entity, flags);
    for (const OstrakSimpleItemListEntry& item : items)
        entry->Items.Add(item);
    AddEntry(entry);
}

void OstrakDiary::LogDwellerAngry(OstrakGameEntity* entity, const DynArray<OstrakSimpleItemListEntry>& items,
                                  bool runAway, uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryDwellerAngry(entity, flags);
    entry->RunAway = runAway;
    // Items are recorded only when the dweller runs away with them. For mere anger the list passed
    // in is ignored.
    if (runAway)
        for (const OstrakSimpleItemListEntry& item : items)
            entry->Items.Add(item);
    AddEntry(entry);
}

void OstrakDiary::LogVisitor(OstrakGameEntity* entity, int result, const NameString& visitName, uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryVisitor(entity, flags);
    entry->Result = static_cast<uint32_t>(result);
    entry->VisitName = visitName;
    AddEntry(entry);
}

void OstrakDiary::LogReturnFromVisit(OstrakGameEntity* entity, const NameString& visitName,
                                     const DynArray<OstrakSimpleItemListEntry>& items, uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryReturnFromVisit(entity, flags);
    entry->VisitName = visitName;
    for (const OstrakSimpleItemListEntry& item : items)
        entry->Items.Add(item);
    AddEntry(entry);
}

void OstrakDiary::LogWarEnded(OstrakGameEntity* entity, uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryWarEnded(entity, flags);
    DynArray<NameString> candidates;
    // The entry is handed over before it is stored or has an ending, because the text found for it
    // is the ending. At most one candidate is expected: the first is used, and none gives the null
    // name.
    AppendBioLogEntryText(entity, entry, nullptr, candidates);
    BR_ASSERT(candidates.Size() <= 1 && "candidates.Size() <= 1");
    entry->Ending = candidates.IsEmpty() ? NameString::Null : candidates[0];
    AddEntry(entry);
}

void OstrakDiary::LogFight(OstrakGameEntity* entity, const NameString& opponentName, bool dwellerInitiated,
                           bool closeCombat, uint32_t flags)
{
    if (!entity)
        return;
    auto* entry = new OstrakDiaryEntryCombat(entity, flags);
    // A pair has one fight entry per day. After a fight on day 5, another on day 5 gives 5 - 5 = 0
    // and is dropped; on day 6 the result is 1, with no earlier fight it is -1, and both are
    // logged. Close and other combat count alike, and an empty opponent matches a fight with
    // anyone. The question must come before AddEntry, or the new entry would find itself.
    if (GetDaysSinceCombat(entry->DwellerName, opponentName) == 0)
    {
        delete entry;
        return;
    }
    entry->OpponentName = opponentName;
    entry->DwellerInitiated = dwellerInitiated;
    entry->CloseCombat = closeCombat;
    AddEntry(entry);
}

void OstrakDiary::LogCloseCombat(OstrakGameEntity* entity, const NameString& opponentName, bool dwellerInitiated,
                                 uint32_t flags)
{
    LogFight(entity, opponentName, dwellerInitiated, true, flags);
}

void OstrakDiary::LogCombat(OstrakGameEntity* entity, const NameString& opponentName, bool dwellerInitiated,
                            uint32_t flags)
{
    LogFight(entity, opponentName, dwellerInitiated, false, flags);
}

void OstrakDiary::LogChildNewHome(OstrakGameEntity* entity, uint32_t flags)
{
    AddEntry(new OstrakDiaryEntryChildNewHome(entity, flags));
}
void OstrakDiary::LogChildLeftAlone(OstrakGameEntity* entity, uint32_t flags)
{
    AddEntry(new OstrakDiaryEntryChildLeftAlone(entity, flags));
}
void OstrakDiary::LogChildLonely(OstrakGameEntity* entity, uint32_t flags)
{
    AddEntry(new OstrakDiaryEntryChildLonely(entity, flags));
}
void OstrakDiary::LogChildWorkHard(OstrakGameEntity* entity, uint32_t flags)
{
    AddEntry(new OstrakDiaryEntryChildWorkHard(entity, flags));
}

void OstrakDiary::LogEndOfMourning(const NameString& characterName, const NameString& textId, uint32_t flags)
{
    auto* entry = new OstrakDiaryEntryEndOfMourning(nullptr, flags);
    entry->DwellerName = characterName;
    // Only a name is passed in, so the GUID is looked up in the character records. For a name not
    // found there the entry is logged without it.
    if (const OstrakPersonalInfo* record = FindCharacterByName(characterName))
        entry->DwellerGuid = record->CharacterGUID;
    entry->MournedName = textId;
    AddEntry(entry);
}

void OstrakDiary::LogDwellerMorale(OstrakGameEntity* entity, uint32_t level)
{
    auto* entry = new OstrakDiaryEntryDwellerMorale(entity, 0);
    entry->Level = level;
    AddEntry(entry);
}

void OstrakDiary::LogShelterHeatLevel(uint32_t level)
{
    auto* entry = new OstrakDiaryEntryShelterHeatLevel(nullptr, 0);
    entry->Level = level;
    AddEntry(entry);
}

void OstrakDiary::LogDwellerSickness(OstrakGameEntity* entity, uint32_t level)
{
    auto* entry = new OstrakDiaryEntryDwellerSickness(entity, 0);
    entry->Level = level;
    // Sickness, hunger and wounds are added without a reaction, so they trigger no story event.
    // Morale and shelter heat go through AddEntry with its default and may trigger one.
    AddEntry(entry, true);
}

void OstrakDiary::LogDwellerHungry(OstrakGameEntity* entity, uint32_t level)
{
    auto* entry = new OstrakDiaryEntryDwellerHungry(entity, 0);
    entry->Level = level;
    AddEntry(entry, true);
}

void OstrakDiary::LogDwellerWounded(OstrakGameEntity* entity, uint32_t level)
{
    auto* entry = new OstrakDiaryEntryDwellerWounded(entity, 0);
    entry->Level = level;
    AddEntry(entry, true);
}

void OstrakDiary::LogDwellerSicknessNoEffect(OstrakGameEntity* entity, uint32_t flags)
{
    AddEntry(new OstrakDiaryEntryDwellerSicknessNoEffect(entity, flags), true);
}

void OstrakDiary::LogShelterAttackedWithChildAlone(OstrakGameEntity* entity, uint32_t flags)
{
    AddEntry(new OstrakDiaryEntryShelterAttackedWithChildAlone(entity, flags), true);
}

// ---- Characters

void OstrakDiary::AddCharacter(const OstrakPersonalInfo& record)
{
    // Records are kept in the order they are added. The lookups below return the first match, so a
    // second record with the same GUID would not be found by them.
    Characters.Add(record);
}

// Links both records: the child lists all its protectors, so the GUID is appended, while a
// protector has a single child and a later call replaces it. Each side is searched on its own, so
// if one record is missing the other is still updated.
void OstrakDiary::SetProtector(const SimpleGUID& childGuid, const SimpleGUID& protectorGuid)
{
    for (OstrakPersonalInfo& record : Characters)
        if (record.CharacterGUID == childGuid)
        {
            record.ProtectorsGUIDs.Add(protectorGuid);
            break;
        }
    for (OstrakPersonalInfo& record : Characters)
        if (record.CharacterGUID == protectorGuid)
        {
            record.ChildGUID = childGuid;
            break;
        }
}

// The pointer leads into the Characters array. Don't keep it across AddCharacter, Clear or Apply,
// which may move or replace the records.
const OstrakPersonalInfo* OstrakDiary::FindCharacterByGuid(const SimpleGUID& guid) const
{
    for (const OstrakPersonalInfo& record : Characters)
        if (record.CharacterGUID == guid)
            return &record;
    return nullptr;
}

const OstrakPersonalInfo* OstrakDiary::FindCharacterByName(const NameString& name) const
{
    for (const OstrakPersonalInfo& record : Characters)
        if (record.Name == name)
            return &record;
    return nullptr;
}

// ---- Queries

bool OstrakDiary::HasKilledCharacter(const NameString& name) const
{
    // Both the class and the kind have to fit. Names are compared by their characters, so upper
    // and lower case differ.
    for (const OstrakDiaryEntry* entry : Entries)
        if (const auto* killed = As<OstrakDiaryEntryCharacterKilled>(entry))
            if (entry->GetKind() == OSTRAK_DIARY_CHARACTERKILLED && SameText(killed->CharacterName, name))
                return true;
    return false;
}

bool OstrakDiary::HasFulfilledCharacterRequest(const NameString& name) const
{
    for (const OstrakDiaryEntry* entry : Entries)
        if (const auto* request = As<OstrakDiaryEntryRequestFulfilled>(entry))
            if (entry->GetKind() == OSTRAK_DIARY_REQUESTFULFILLED && SameText(request->CharacterName, name))
                return true;
    return false;
}

namespace
{
// Without a name the location asked about is the scene loaded last.
NameString LocationOrLoadedScene(const NameString& name)
{
    // Resolved once before the scan, so all entries are compared with the same location.
    if (!name.IsEmpty())
        return name;
    const char* scene = gEntityManager.GetSceneFileName();
    return NameString(scene ? scene : "");
}
}  // namespace

int OstrakDiary::GetLocationFirstVisitedDay(const NameString& name) const
{
    const NameString location = LocationOrLoadedScene(name);
    // "First" means first in the list, which is the order of logging until SortEntries has run.
    // Unlike the Collect methods, this scan doesn't leave out disabled entries.
    for (const OstrakDiaryEntry* entry : Entries)
        if (const auto* visit = As<OstrakDiaryEntryLocationVisited>(entry))
            if (SameText(visit->LocationName, location))
                return static_cast<int>(entry->Day);
    return -1;
}

int OstrakDiary::GetLocationLastVisitedDay(const NameString& name) const
{
    const NameString location = LocationOrLoadedScene(name);
    // Scans from the back, so the visit logged last ends the search at once.
    for (int i = Entries.Size() - 1; i >= 0; --i)
        if (const auto* visit = As<OstrakDiaryEntryLocationVisited>(Entries[i]))
            if (SameText(visit->LocationName, location))
                return static_cast<int>(visit->Day);
    return -1;
}

int OstrakDiary::GetDaysSinceLocationFirstVisited(const NameString& name) const
{
    const int day = GetLocationFirstVisitedDay(name);
    // The -1 for "never visited" is passed on as it is. Put through DaysSince it would become
    // CurrentDay + 1 and look like a real number of days. On day 8, a visit on day 5 gives 3.
    return day < 0 ? -1 : DaysSince(static_cast<uint32_t>(day));
}

int OstrakDiary::GetDaysSinceLocationLastVisited(const NameString& name) const
{
    const int day = GetLocationLastVisitedDay(name);
    return day < 0 ? -1 : DaysSince(static_cast<uint32_t>(day));
}

namespace
{
// Shared by the two queries below, which differ only in the kind they look for. An empty opponent
// matches any, and the entry nearest the end of the list wins.
int DaysSinceCombatOfKind(const DynArray<OstrakDiaryEntry*>& entries, int kind, const NameString& opponent)
{
    for (int i = entries.Size() - 1; i >= 0; --i)
        if (const auto* combat = As<OstrakDiaryEntryCombat>(entries[i]))
            if (combat->GetKind() == kind && (opponent.IsEmpty() || combat->OpponentName == opponent))
                return DaysSince(combat->Day);
    return -1;
}
}  // namespace

int OstrakDiary::GetDaysSinceDwellerWasAttacked(const NameString& opponent) const
{
    return DaysSinceCombatOfKind(Entries, OSTRAK_DIARY_DWELLERATTACKED, opponent);
}

int OstrakDiary::GetDaysSinceCharacterWasAttacked(const NameString& opponent) const
{
    return DaysSinceCombatOfKind(Entries, OSTRAK_DIARY_DWELLERAGGRESSION, opponent);
}

int OstrakDiary::GetDaysSinceCombat(const NameString& name, const NameString& opponent) const
{
    // Looks at combat entries of every kind, so it doesn't matter who began the fight. LogFight
    // relies on 0 meaning today and -1 meaning never.
    for (int i = Entries.Size() - 1; i >= 0; --i)
        if (const auto* combat = As<OstrakDiaryEntryCombat>(Entries[i]))
            if (combat->DwellerName == name && (opponent.IsEmpty() || combat->OpponentName == opponent))
                return DaysSince(combat->Day);
    return -1;
}

int OstrakDiary::GetDaysSinceCharacterEnteredTrigger(const NameString& character, const NameString& trigger) const
{
    for (int i = Entries.Size() - 1; i >= 0; --i)
        if (const auto* enter = As<OstrakDiaryEntryCharacterEnterTrigger>(Entries[i]))
            if (enter->CharacterName == character && enter->TriggerName == trigger)
                return DaysSince(enter->Day);
    return -1;
}

int OstrakDiary::GetDaysSinceDwellerEnteredTrigger(const NameString& trigger) const
{
    // Uses the IsDweller mark stored when the trigger was entered, so a visit still counts after
    // the dweller has left or died.
    for (int i = Entries.Size() - 1; i >= 0; --i)
        if (const auto* enter = As<OstrakDiaryEntryCharacterEnterTrigger>(Entries[i]))
            if (enter->IsDweller && enter->TriggerName == trigger)
                return DaysSince(enter->Day);
    return -1;
}

int OstrakDiary::GetDaysFromEvent(const NameString& typeName, const NameString& subId) const
{
    // Only entries whose type name and sub id are themselves names can match:
    // the plain-text family and the trauma effects. The fixed kind names are
    // plain texts and never do.
    for (const OstrakDiaryEntry* entry : Entries)
    {
        // Scans from the front, so the first match in the list decides, unlike the combat and
        // trigger queries. With matches on days 4 and 9 and today being day 10, the result is 6
        // and not 1.
        if (const auto* plain = As<OstrakDiaryEntryPlainText>(entry))
        {
            if (plain->Title == typeName && plain->Description == subId)
                return DaysSince(entry->Day);
        }
        else if (const auto* trauma = As<OstrakDiaryEntryTraumaEffect>(entry))
        {
            if (trauma->EventId == typeName && trauma->Description == subId)
                return DaysSince(entry->Day);
        }
    }
    return -1;
}

void OstrakDiary::CollectEntriesOfKind(DynArray<OstrakDiaryEntry*>& out, int kind) const
{
    // Appends without emptying out. The entries still belong to the diary: Clear deletes them, and
    // after an Apply they are no longer part of the journal and the next Apply overwrites or
    // deletes them.
    for (OstrakDiaryEntry* entry : Entries)
        if (entry && !entry->IsDisabled() && entry->GetKind() == kind)
            out.Add(entry);
}

void OstrakDiary::FindEntriesByClassName(DynArray<OstrakDiaryEntry*>& out, const char* className) const
{
    // A null class name finds nothing. The name must be exactly that of the entry's class, so
    // asking for a base class doesn't bring its derived classes.
    for (OstrakDiaryEntry* entry : Entries)
        if (entry && !entry->IsDisabled() && className && std::strcmp(entry->GetClassName(), className) == 0)
            out.Add(entry);
}

OstrakDiaryEntry* OstrakDiary::FindEntryByEventGuid(const SimpleGUID& guid) const
{
    const int index = GetEntryIndexByEventGuid(guid);
    return index < 0 ? nullptr : Entries[index];
}

int OstrakDiary::GetEntryIndexByEventGuid(const SimpleGUID& guid) const
{
    // The index holds only until the list changes; SortEntries and Apply can put another entry in
    // its place.
    for (int i = 0; i < Entries.Size(); ++i)
        if (Entries[i] && !Entries[i]->IsDisabled() && Entries[i]->EventGUID == guid)
            return i;
    return -1;
}

int OstrakDiary::GetPlainTextCount() const
{
    int count = 0;
    // Uses the same class name test as GetPlainText, so the indices valid there run from 0 to this
    // count minus 1. Changing one test without the other would break that.
    for (const OstrakDiaryEntry* entry : Entries)
        if (entry && std::strcmp(entry->GetClassName(), "OstrakDiaryEntryPlainText") == 0)
            ++count;
    return count;
}

const OstrakDiaryEntryPlainText& OstrakDiary::GetPlainText(int index) const
{
    // The index is counted down only for plain-text entries, because it is the last condition
    // tested. For index 1 the first such entry takes it from 1 to 0, and the second finds 0 and is
    // returned.
    for (const OstrakDiaryEntry* entry : Entries)
        if (entry && std::strcmp(entry->GetClassName(), "OstrakDiaryEntryPlainText") == 0 && index-- == 0)
            return *static_cast<const OstrakDiaryEntryPlainText*>(entry);
    BR_ASSERT(false && "plain-text entry index out of range");
    // Static, so the reference returned for a bad index stays valid after the call when assertions
    // don't stop the program.
    static const OstrakDiaryEntryPlainText none;
    return none;
}

// ---- Ordering and collection

int OstrakDiary::CompareEntries(const OstrakDiaryEntry* a, const OstrakDiaryEntry* b)
{
    // The day decides first, then the time, then the priority. Both entries are dereferenced, so
    // neither may be null.
    if (a->Day != b->Day)
        return a->Day < b->Day ? -1 : 1;
    if (a->Time.Hours != b->Time.Hours || a->Time.Minutes != b->Time.Minutes)
        return OstrakTime::IsEarlier(a->Time, b->Time) ? -1 : 1;
    // Compared as unsigned, with the larger value first: at the same moment priority 7 comes
    // before priority 3. Equal priorities give 1 in either order and the result is never 0, so
    // callers should test only for -1.
    const uint32_t pa = static_cast<uint32_t>(a->GetDayLogPriority());
    const uint32_t pb = static_cast<uint32_t>(b->GetDayLogPriority());
    return pa > pb ? -1 : 1;
}

void OstrakDiary::SortEntries()
{
    if (Entries.Size() < 2)
        return;
    OstrakDiaryEntry** data = Entries.GetData();
    int low = 0;
    int high = Entries.Size() - 1;
    // Explicit stack of the parts still to sort: the smaller part of every
    // split is pushed, the larger sorted in the loop, so the stack stays
    // below log2(n) parts. Sorting the parts in another order than the
    // recursive form gives the same array.
    int stack[2 * 64];
    int depth = 0;
    for (;;)
    {
        while (low < high)
        {
            // The middle element is the pivot, so a journal that is already in order, as it
            // usually is when entries are logged as they happen, is split in halves. It is parked
            // at the end while the others are compared.
            const int middle = (low + high) / 2;
            std::swap(data[middle], data[high]);
            OstrakDiaryEntry* pivot = data[high];
            // Everything from low to store - 1 belongs before the pivot, so the final swap puts
            // the pivot in its lasting place. Equal entries aren't moved in front of it and may
            // change their order among themselves.
            int store = low;
            for (int i = low; i < high; ++i)
                if (CompareEntries(data[i], pivot) == -1)
                    std::swap(data[i], data[store++]);
            std::swap(data[store], data[high]);
            // The larger part is pushed and the loop goes on with the smaller, which has at most
            // half the elements; that is what bounds the stack. With low 0, high 9 and store 2,
            // the part 3 to 9 is pushed and 0 to 1 is sorted next.
            if (store - low < high - store)
            {
                stack[depth++] = store + 1;
                stack[depth++] = high;
                high = store - 1;
            }
            else
            {
                stack[depth++] = low;
                stack[depth++] = store - 1;
                low = store + 1;
            }
        }
        if (depth == 0)
            break;
        // Taken off in the reverse of the order in which they were pushed: low went in first, so
        // high comes out first.
        high = stack[--depth];
        low = stack[--depth];
    }
}

void OstrakDiary::CollectEntriesSince(uint32_t day, const OstrakTime& time, DynArray<OstrakDiaryEntry*>& out,
                                      uint32_t excludeFlags, bool quiet, bool quietToo) const
{
    // Either argument is enough to silence the log. They change nothing about which entries are
    // collected.
    const bool silent = quiet || quietToo;
    if (!silent)
        GameConsole::PrintWarning(2, "[DIARY] COMPARING Day = %u hour = %u minutes = %u", day, time.Hours,
                                  time.Minutes);
    OstrakDiaryEntry* returned = nullptr;
    for (int i = Entries.Size() - 1; i >= 0; --i)
    {
        OstrakDiaryEntry* entry = Entries[i];
        // An entry with any one of the excluded flags is left out, and so is a disabled one.
        // Neither is mentioned in the log.
        if (!entry || entry->IsDisabled() || (entry->Flags & excludeFlags) != 0)
            continue;
        // Strictly later: after day 5, 10:00, an entry of day 5, 10:00 is skipped, and one of day
        // 6 is taken whatever its hour.
        const bool after = entry->Day > day || (entry->Day == day && IsLater(entry->Time, time));
        if (!after)
        {
            if (!silent)
                GameConsole::PrintWarning(
                    2, "[DIARY] Event SKIPPED Day = %d hour = %d, minutes = %d, Type = %s SubId = [%s] Dweller = [%s]",
                    static_cast<int>(entry->Day), static_cast<int>(entry->Time.Hours),
                    static_cast<int>(entry->Time.Minutes), entry->GetKindName(), entry->GetSubId(),
                    entry->DwellerName.GetTextSafe());
            continue;
        }
        if (!silent)
            GameConsole::PrintWarning(
                2, "[DIARY] Event Added Day = %d hour = %d minutes = %d, Type = %s SubId = [%s] Dweller = [%s]",
                static_cast<int>(entry->Day), static_cast<int>(entry->Time.Hours),
                static_cast<int>(entry->Time.Minutes), entry->GetKindName(), entry->GetSubId(),
                entry->DwellerName.GetTextSafe());
        if (entry->GetKind() == OSTRAK_DIARY_RETURNEDFROMSCAVENGE)
        {
            // Only one return from scavenging is kept, that of the latest day. The scan runs from
            // the back, so of two on the same day the one nearer the end of the list stays, as the
            // other's day isn't greater.
            if (!returned || entry->Day > returned->Day)
                returned = entry;
        }
        else
            out.Add(entry);
    }
    // The return always comes last in what this call adds, after the other entries in reverse list
    // order, whatever its own time.
    if (returned)
        out.Add(returned);
}

void OstrakDiary::CollectEntriesOfDay(uint32_t day, const OstrakTime& time, DynArray<OstrakDiaryEntry*>& out) const
{
    // There is no upper limit, so entries of the days after the given one are taken too. Returns
    // from scavenging get no special treatment here, and the result runs from the back of the list
    // to the front.
    for (int i = Entries.Size() - 1; i >= 0; --i)
    {
        OstrakDiaryEntry* entry = Entries[i];
        if (entry && !entry->IsDisabled() && (entry->Day > day || (entry->Day == day && IsLater(entry->Time, time))))
            out.Add(entry);
    }
}

void OstrakDiary::PrintEntries() const
{
    GameConsole::PrintWarning(4, "[OSTRAK DIARY] DIARY HOLDS %d ENTRIES", Entries.Size());
    for (const OstrakDiaryEntry* entry : Entries)
    {
        if (!entry)
            continue;
        // Five characters of "hh:mm" and the terminator.
        char clock[6];
        Clock(entry->Time, clock);
        GameConsole::PrintWarning(4, "[OSTRAK DIARY]\t\t[Day %d :: %s] %s %s, dweller: %s, %s",
                                  static_cast<int>(entry->Day), clock, entry->GetKindName(), entry->GetSubId(),
                                  entry->DwellerName.IsEmpty() ? "NULL" : entry->DwellerName.GetText(),
                                  entry->IsDisabled() ? "DISABLED" : "");
    }
}

// ---- Persistence

uint32_t OstrakDiary::Capture(char* buffer, uint32_t flags) { return SolidSerialize(buffer, flags); }

// Exchanges the arrays themselves, so no entry is copied or deleted and entry pointers stay good
// but change their diary. Locked and Reusable stay where they are: they belong to the diary object
// and not to the saved game.
void OstrakDiary::SwapContents(OstrakDiary& other)
{
    std::swap(Entries, other.Entries);
    std::swap(Characters, other.Characters);
}

bool OstrakDiary::Apply(const char* buffer, uint32_t size, uint32_t flags)
{
    if (!buffer || size == 0)
        return false;
    // Read into a fresh diary first: a buffer that fails half-way leaves this
    // one as it was.
    OstrakDiary loaded;
    uint32_t used = 0;
    // The entries replaced by the last Apply are read over; the pool deletes
    // those left over.
    OstrakDiaryEntryPool pool;
    // All the entries are sorted in before reading starts, because the pool remembers a pointer
    // into its bucket array, which adding a bucket could move.
    for (OstrakDiaryEntry* entry : Reusable)
        pool.Keep(entry);
    // The pool owns these entries now. Left in the list as well, they would be deleted a second
    // time by Clear.
    Reusable.Clear();
    // The entries read are counted by class and logged in one line, with
    // the stamp they are read at, rather than two lines each.
    RTTIObjectIO::ClassNameTally classes;
    {
        OstrakDiaryEntry::SavedReadScope saved;
        OstrakDiaryEntryPool*& current = OstrakDiaryEntryPool::Current();
        // The former value is remembered and put back rather than set to null, so a diary read
        // inside another one on this thread leaves the outer pool in use.
        OstrakDiaryEntryPool* const outer = current;
        current = &pool;
        used = loaded.SolidDeserialize(buffer, buffer + size, flags);
        // Has to happen on failure too, so it comes before the result is looked at. The pool is a
        // local variable, and the thread's pointer must not outlive it.
        current = outer;
    }
    // Bytes left over count as a failure too: 96 bytes read of 100 is refused. The entries read so
    // far are then freed with the temporary diary and the unused ones with the pool, so the next
    // Apply has none to read over.
    if (used == RTTI_READ_FAILED || used != size)
    {
        GameConsole::PrintError(2, "The saved diary cannot be read (%u of %u bytes); the diary is kept as it was.",
                                used == RTTI_READ_FAILED ? 0u : used, size);
        return false;
    }
    char described[512];
    classes.Describe(described, sizeof(described));
    GameConsole::Print(3, 2, "Storing %u saved entries, date [%u] - %u:%u: %s", classes.GetTotal(),
                           static_cast<unsigned>(gOstrakGlobalState.CurrentDay),
                           static_cast<unsigned>(gOstrakCurrentDateTime.Time.Hours),
                           static_cast<unsigned>(gOstrakCurrentDateTime.Time.Minutes), described);
    // After this the temporary diary holds the former entries. The swap that follows moves them
    // into Reusable, which was emptied above, so the temporary diary has no entries left to delete
    // when it goes.
    SwapContents(loaded);
    // The entries replaced wait for the next Apply, whose pool sorts them (and
    // deletes those of classes without a reader).
    std::swap(Reusable, loaded.Entries);
    return true;
}
