#include "Ostrak/Visits/OstrakVisitEntryReader.h"

#include <cstring>
#include <initializer_list>
#include <typeinfo>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"
#include "Ostrak/Visits/OstrakSavedEntryReading.h"
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"

namespace
{
using OstrakVisitEntryReader::NotRead;
using namespace OstrakSavedEntryReading;

const uint32_t kVersionMarker = 0xDEADD00Du;
// The class versions the readers were written for.
const uint32_t kEntryVersion = 4;
const uint32_t kDemandItemsVersion = 2;
const uint32_t kJoiningDwellerVersion = 2;
const uint32_t kVisitVersion = 3;

static_assert(sizeof(Vector) == 16, "a vector is saved as its four floats");

// ---------------------------------------------------------------------------
// The description each reader was written for

// One property of a class level as a reader expects it.
struct Expected
{
    const char* Name;
    const std::type_info& Kind;
    uint32_t Offset;  // not compared for groups
};

typedef RTTIPropertyDynarray<RTTIPropertyNameString> NameList;
typedef RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSimpleItemListEntry> ItemList;

// Whether the level's first properties are these, in this order, each
// always in the binary form.
bool StartsWith(const RTTIPropertyManager* level, std::initializer_list<Expected> properties)
{
    if (!level || level->Properties.Size() < static_cast<int>(properties.size()))
        return false;
    int i = 0;
    for (const Expected& expected : properties)
    {
        const RTTIProperty* property = level->Properties[i++];
        if (!property->GetName() || std::strcmp(property->GetName(), expected.Name) != 0 ||
            typeid(*property) != expected.Kind || (property->GetFlags() & (PROP_TRANSIENT | PROP_DONOTSERIALIZEBINARY)))
            return false;
        if (expected.Kind != typeid(RTTIPropertyGroup) && property->GetOffset() != expected.Offset)
            return false;
    }
    return true;
}

// Whether the level has exactly these properties and that class version.
bool LevelIs(const RTTIPropertyManager* level, uint32_t version, std::initializer_list<Expected> properties)
{
    return level && level->ClassVersion == version && level->Properties.Size() == static_cast<int>(properties.size()) &&
           StartsWith(level, properties);
}

// Whether an object of the class is its levels in this order.
bool LevelsAre(const RTTIPropertyManager* manager, std::initializer_list<const RTTIPropertyManager*> levels)
{
    if (!manager || manager->AncestorsByName.Size() != static_cast<int>(levels.size()))
        return false;
    int i = 0;
    for (const RTTIPropertyManager* level : levels)
        if (manager->AncestorsByName[i++] != level)
            return false;
    return true;
}

bool ItemRecordsAsExpected()
{
    typedef OstrakSimpleItemListEntry I;
    typedef OstrakVisitItemSetEntry S;
    const RTTIPropertyManager* item = I::BuildPropertyManager();
    const RTTIPropertyManager* set = S::BuildPropertyManager();
    return LevelsAre(item, {item}) &&
           LevelIs(item, 0,
                   {{"Name", typeid(RTTIPropertyNameString), RTTIMemberOffset(&I::Name)},
                    {"Index", typeid(RTTIPropertyInt), RTTIMemberOffset(&I::Index)},
                    {"Count", typeid(RTTIPropertyUnsigned), RTTIMemberOffset(&I::Count)}}) &&
           LevelsAre(set, {set}) && LevelIs(set, 0, {{"Items", typeid(ItemList), RTTIMemberOffset(&S::Items)}});
}

bool BaseLevelAsExpected()
{
    typedef OstrakVisitEntry E;
    const std::type_info& name = typeid(RTTIPropertyNameString);
    const std::type_info& flag = typeid(RTTIPropertyBool);
    const std::type_info& word = typeid(RTTIPropertyUnsigned);
    const std::type_info& number = typeid(RTTIPropertyInt);
    const std::type_info& group = typeid(RTTIPropertyGroup);
    return LevelIs(E::BuildPropertyManager(), kEntryVersion,
                   {{"Name", name, RTTIMemberOffset(&E::Name)},
                    {"Type", word, RTTIMemberOffset(&E::Type)},
                    {"VisitTitle", name, RTTIMemberOffset(&E::VisitTitle)},
                    {"VisitDescription", name, RTTIMemberOffset(&E::VisitDescription)},
                    {"TemplatesToSpawn", typeid(NameList), RTTIMemberOffset(&E::TemplatesToSpawn)},
                    {"TagsForSawnedEntities", typeid(NameList), RTTIMemberOffset(&E::TagsForSawnedEntities)},
                    {"SpeechTagsForSawnedEntities", typeid(NameList), RTTIMemberOffset(&E::SpeechTagsForSawnedEntities)},
                    {"SpeechVariantForSawnedEntities", name, RTTIMemberOffset(&E::SpeechVariantForSawnedEntities)},
                    {"PortraitTextureName", name, RTTIMemberOffset(&E::PortraitTextureName)},
                    {"PortraitTextureTileData", typeid(RTTIPropertyVector), RTTIMemberOffset(&E::PortraitTextureTileData)},
                    {"State", word, RTTIMemberOffset(&E::State)},
                    {"ChildDependency", word, RTTIMemberOffset(&E::ChildDependency)},
                    {"isImportant", flag, RTTIMemberOffset(&E::isImportant)},
                    {"isRepetable", flag, RTTIMemberOffset(&E::isRepetable)},
                    {"FixedSpawnHour", number, RTTIMemberOffset(&E::FixedSpawnHour)},
                    {"FixedExitHour", number, RTTIMemberOffset(&E::FixedExitHour)},
                    {"Postpone", group, 0},
                    {"CanBePostponed", flag, RTTIMemberOffset(&E::CanBePostponed)},
                    {"NeverendingPostpone", flag, RTTIMemberOffset(&E::NeverendingPostpone)},
                    {"FixedDaysPostpone", number, RTTIMemberOffset(&E::FixedDaysPostpone)},
                    {"Postponed", flag, RTTIMemberOffset(&E::Postponed)},
                    {"PostponedVisitDescription", name, RTTIMemberOffset(&E::PostponedVisitDescription)},
                    {"PostponedVisitTitle", name, RTTIMemberOffset(&E::PostponedVisitTitle)},
                    {"Story", group, 0},
                    {"StoryEnabled", flag, RTTIMemberOffset(&E::StoryEnabled)},
                    {"InitialVisit", flag, RTTIMemberOffset(&E::InitialVisit)},
                    {"PositiveNextVisitName", name, RTTIMemberOffset(&E::PositiveNextVisitName)},
                    {"NegativeNextVisitName", name, RTTIMemberOffset(&E::NegativeNextVisitName)}});
}

// ---------------------------------------------------------------------------
// Bounded reading: each call checks what remains, reads, and moves p on;
// false (p anywhere) when the bytes do not hold what it reads.

// Whether 16 bytes remain at p and are all zero.
OSTRAK_READ_INLINE bool AllZero16(const char* p, const char* end)
{
    uint64_t words[2];
    if (end - p < 16)
        return false;
    std::memcpy(words, p, 16);
    return (words[0] | words[1]) == 0;
}

// A level's version header, which must carry that version.
OSTRAK_READ_INLINE bool ReadVersion(const char*& p, const char* end, uint32_t version)
{
    uint64_t header;
    if (end - p < 8)
        return false;
    std::memcpy(&header, p, 8);
    if (header != (uint64_t(version) << 32 | kVersionMarker))
        return false;
    p += 8;
    return true;
}

// A flag at p (which the caller checked is in the bytes).
OSTRAK_READ_INLINE bool FlagAt(const char* p) { return *p != 0; }

// Lists are read over the elements they hold: names equal to the saved ones
// stay, and the storage stays.
OSTRAK_READ_INLINE bool ReadNames(const char*& p, const char* end, DynArray<NameString>& names)
{
    int count = 0;
    if (!ReadCount(p, end, 1, count))
        return false;
    if (count != names.Size())
        names.Resize(count);
    for (NameString& name : names)
        if (!ReadName(p, end, name))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// The class levels

OSTRAK_READ_INLINE bool ReadBaseLevel(const char*& p, const char* end, OstrakVisitEntry& e)
{
    if (!ReadVersion(p, end, kEntryVersion) || !ReadName(p, end, e.Name) || !ReadWord(p, end, &e.Type))
        return false;
    // From the title to the portrait most visits hold nothing: read over an
    // entry that holds nothing there either, that is 16 zero bytes.
    if (!(AllZero16(p, end) && e.VisitTitle.IsEmpty() && e.VisitDescription.IsEmpty() &&
          e.TemplatesToSpawn.IsEmpty() && e.TagsForSawnedEntities.IsEmpty() &&
          e.SpeechTagsForSawnedEntities.IsEmpty() && e.SpeechVariantForSawnedEntities.IsEmpty() &&
          e.PortraitTextureName.IsEmpty()))
    {
        if (!ReadName(p, end, e.VisitTitle) || !ReadName(p, end, e.VisitDescription) ||
            !ReadNames(p, end, e.TemplatesToSpawn) || !ReadNames(p, end, e.TagsForSawnedEntities) ||
            !ReadNames(p, end, e.SpeechTagsForSawnedEntities) ||
            !ReadName(p, end, e.SpeechVariantForSawnedEntities) || !ReadName(p, end, e.PortraitTextureName))
            return false;
    }
    else
        p += 16;
    // The plain run from the portrait's tile to the postponed flag, checked
    // once.
    const int plain = 16 + 4 + 4 + 1 + 1 + 4 + 4 + 1 + 1 + 4 + 1;
    if (end - p < plain)
        return false;
    std::memcpy(static_cast<void*>(&e.PortraitTextureTileData), p, 16);
    std::memcpy(&e.State, p + 16, 4);
    std::memcpy(&e.ChildDependency, p + 20, 4);
    e.isImportant = FlagAt(p + 24);
    e.isRepetable = FlagAt(p + 25);
    std::memcpy(&e.FixedSpawnHour, p + 26, 4);
    std::memcpy(&e.FixedExitHour, p + 30, 4);
    e.CanBePostponed = FlagAt(p + 34);
    e.NeverendingPostpone = FlagAt(p + 35);
    std::memcpy(&e.FixedDaysPostpone, p + 36, 4);
    e.Postponed = FlagAt(p + 40);
    p += plain;
    // The postponed texts, the story flags and the next visits' names: most
    // visits name none of them, and read over an entry that names none
    // either these are six bytes whose four names are empty.
    uint16_t texts = 1, names = 1;
    if (end - p >= 6)
    {
        std::memcpy(&texts, p, 2);
        std::memcpy(&names, p + 4, 2);
    }
    if ((texts | names) == 0 &&
        (reinterpret_cast<uintptr_t>(e.PostponedVisitDescription.GetText()) |
         reinterpret_cast<uintptr_t>(e.PostponedVisitTitle.GetText()) |
         reinterpret_cast<uintptr_t>(e.PositiveNextVisitName.GetText()) |
         reinterpret_cast<uintptr_t>(e.NegativeNextVisitName.GetText())) == 0)
    {
        e.StoryEnabled = FlagAt(p + 2);
        e.InitialVisit = FlagAt(p + 3);
        p += 6;
        return true;
    }
    if (!ReadName(p, end, e.PostponedVisitDescription) || !ReadName(p, end, e.PostponedVisitTitle) || end - p < 2)
        return false;
    e.StoryEnabled = FlagAt(p);
    e.InitialVisit = FlagAt(p + 1);
    p += 2;
    return ReadName(p, end, e.PositiveNextVisitName) && ReadName(p, end, e.NegativeNextVisitName);
}

OSTRAK_READ_INLINE bool ReadNoOwnLevel(const char*&, const char*, OstrakVisitEntry&) { return true; }

OSTRAK_READ_INLINE bool ReadGiveItemsLevel(const char*& p, const char* end, OstrakVisitEntry& entry)
{
    return ReadItems(p, end, static_cast<OstrakGiveItemsVisitEntry&>(entry).ItemsToGive);
}

OSTRAK_READ_INLINE bool ReadDemandItemsLevel(const char*& p, const char* end, OstrakVisitEntry& entry)
{
    auto& e = static_cast<OstrakDemandItemsVisitEntry&>(entry);
    int count = 0;
    if (!ReadVersion(p, end, kDemandItemsVersion) || !ReadCount(p, end, 4, count))
        return false;
    if (count != e.Demands.Size())
        e.Demands.Resize(count);
    for (OstrakVisitItemSetEntry& set : e.Demands)
        if (!ReadItems(p, end, set.Items))
            return false;
    if (p >= end)
        return false;
    e.AlmsMode = FlagAt(p++);
    return ReadItems(p, end, e.Reward);
}

OSTRAK_READ_INLINE bool ReadJoiningDwellerLevel(const char*& p, const char* end, OstrakVisitEntry& entry)
{
    return ReadVersion(p, end, kJoiningDwellerVersion) &&
           ReadWord(p, end, &static_cast<OstrakJoiningDwellerVisitEntry&>(entry).NeededFreeDwellerSlots);
}

// An entry of a class whose own level (read by ReadOwn) comes before the
// base level. With Exact the entry is an object of exactly the class C, and
// its deserialise hooks are called as C's without a virtual call.
template <bool (*ReadOwn)(const char*&, const char*, OstrakVisitEntry&), class C = OstrakVisitEntry,
          bool Exact = false>
OSTRAK_READ_INLINE uint32_t ReadEntryInline(OstrakVisitEntry& entry, const char* p, const char* end, uint32_t flags)
{
    if (flags & SERIALIZATIONFLAG_CLASSLEVELONLY)
        return NotRead;
    const char* start = p;
    if (Exact)
        static_cast<C&>(entry).C::OnBeforeDeserialize(flags);
    else
        entry.OnBeforeDeserialize(flags);
    if (!ReadOwn(p, end, entry) || !ReadBaseLevel(p, end, entry))
        return NotRead;
    if (Exact)
        static_cast<C&>(entry).C::OnAfterDeserialize(flags);
    else
        entry.OnAfterDeserialize(flags);
    return static_cast<uint32_t>(p - start);
}

template <bool (*ReadOwn)(const char*&, const char*, OstrakVisitEntry&)>
uint32_t ReadEntry(OstrakVisitEntry& entry, const char* p, const char* end, uint32_t flags)
{
    return ReadEntryInline<ReadOwn>(entry, p, end, flags);
}

// The readers of the classes, in the order ReadWithReader switches on; an
// entry of exactly the reader's class is read by the reader kExact places on.
enum Reader : int
{
    kNoReader = -1,
    kBaseReader,
    kGiveItemsReader,
    kDemandItemsReader,
    kJoiningDwellerReader,
    kEndWarReader,
    kExact,
};

// The class each reader was written for.
const std::type_info& ReaderClass(int reader)
{
    switch (reader)
    {
    case kGiveItemsReader:
        return typeid(OstrakGiveItemsVisitEntry);
    case kDemandItemsReader:
        return typeid(OstrakDemandItemsVisitEntry);
    case kJoiningDwellerReader:
        return typeid(OstrakJoiningDwellerVisitEntry);
    case kEndWarReader:
        return typeid(OstrakEndWarVisitEntry);
    default:
        return typeid(OstrakVisitEntry);
    }
}

// The saved class names of the classes with readers: the length in one
// byte, then the characters (each checked once against the name the class
// registered: see SavedNameOf).
const char kBaseName[] = "\x10OstrakVisitEntry";
const char kGiveItemsName[] = "\x19OstrakGiveItemsVisitEntry";
const char kDemandItemsName[] = "\x1bOstrakDemandItemsVisitEntry";
const char kJoiningDwellerName[] = "\x1eOstrakJoiningDwellerVisitEntry";
const char kEndWarName[] = "\x16OstrakEndWarVisitEntry";

// The saved class name of the reader's class.
const char* SavedNameOf(int reader)
{
    switch (reader)
    {
    case kGiveItemsReader:
        return kGiveItemsName;
    case kDemandItemsReader:
        return kDemandItemsName;
    case kJoiningDwellerReader:
        return kJoiningDwellerName;
    case kEndWarReader:
        return kEndWarName;
    default:
        return kBaseName;
    }
}

// An entry of exactly class C whose saved form, from its class name on, is
// at p: a name of known length is compared as a few words.
template <bool (*ReadOwn)(const char*&, const char*, OstrakVisitEntry&), class C, size_t N>
OSTRAK_READ_INLINE uint32_t ReadExactNamed(const char (&name)[N], OstrakVisitEntry& entry, const char* p,
                                           const char* end, uint32_t flags)
{
    const size_t bytes = N - 1;
    if (static_cast<size_t>(end - p) < bytes || !SameBytes(p, name, bytes))
        return NotRead;
    const uint32_t used = ReadEntryInline<ReadOwn, C, true>(entry, p + bytes, end, flags);
    return used == NotRead ? NotRead : static_cast<uint32_t>(bytes) + used;
}

// The saved form of an entry of exactly the class of an exact reader, from
// its class name on.
OSTRAK_READ_INLINE uint32_t ReadExact(int reader, OstrakVisitEntry& entry, const char* p, const char* end,
                                      uint32_t flags)
{
    typedef OstrakGiveItemsVisitEntry G;
    typedef OstrakDemandItemsVisitEntry D;
    typedef OstrakJoiningDwellerVisitEntry J;
    typedef OstrakEndWarVisitEntry W;
    switch (reader)
    {
    case kExact + kBaseReader:
        return ReadExactNamed<ReadNoOwnLevel, OstrakVisitEntry>(kBaseName, entry, p, end, flags);
    case kExact + kGiveItemsReader:
        return ReadExactNamed<ReadGiveItemsLevel, G>(kGiveItemsName, entry, p, end, flags);
    case kExact + kDemandItemsReader:
        return ReadExactNamed<ReadDemandItemsLevel, D>(kDemandItemsName, entry, p, end, flags);
    case kExact + kJoiningDwellerReader:
        return ReadExactNamed<ReadJoiningDwellerLevel, J>(kJoiningDwellerName, entry, p, end, flags);
    case kExact + kEndWarReader:
        return ReadExactNamed<ReadNoOwnLevel, W>(kEndWarName, entry, p, end, flags);
    default:
        return NotRead;
    }
}

// The entry's saved form by that reader, taken into the caller.
OSTRAK_READ_INLINE uint32_t ReadWithReader(int reader, OstrakVisitEntry& entry, const char* p, const char* end,
                                           uint32_t flags)
{
    switch (reader)
    {
    case kBaseReader:
    case kEndWarReader:
        return ReadEntryInline<ReadNoOwnLevel>(entry, p, end, flags);
    case kGiveItemsReader:
        return ReadEntryInline<ReadGiveItemsLevel>(entry, p, end, flags);
    case kDemandItemsReader:
        return ReadEntryInline<ReadDemandItemsLevel>(entry, p, end, flags);
    case kJoiningDwellerReader:
        return ReadEntryInline<ReadJoiningDwellerLevel>(entry, p, end, flags);
    default:
        return NotRead;
    }
}

uint32_t ReadBaseEntry(OstrakVisitEntry& entry, const char* p, const char* end, uint32_t flags)
{
    return ReadEntry<ReadNoOwnLevel>(entry, p, end, flags);
}

bool VisitRecordAsExpected()
{
    typedef OstrakVisit V;
    const RTTIPropertyManager* manager = V::BuildPropertyManager();
    const std::type_info& number = typeid(RTTIPropertyInt);
    const std::type_info& name = typeid(RTTIPropertyNameString);
    // The entry pointer last, read by the record's own property.
    if (!LevelsAre(manager, {manager}) || manager->ClassVersion != kVisitVersion || manager->Properties.Size() != 8 ||
        !StartsWith(manager, {{"ValidFromDay", number, RTTIMemberOffset(&V::ValidFromDay)},
                              {"ValidToDay", number, RTTIMemberOffset(&V::ValidToDay)},
                              {"ExactDay", number, RTTIMemberOffset(&V::ExactDay)},
                              {"ValidFromEnterTrigger", name, RTTIMemberOffset(&V::ValidFromEnterTrigger)},
                              {"ValidFromEvent", name, RTTIMemberOffset(&V::ValidFromEvent)},
                              {"RequiredNPCAlive", name, RTTIMemberOffset(&V::RequiredNPCAlive)},
                              {"FixedDaysAfterPassRequirments", number,
                               RTTIMemberOffset(&V::FixedDaysAfterPassRequirments)}}))
        return false;
    const RTTIProperty* visit = manager->Properties[7];
    return visit->GetType() == PROPERTY_OBJECT_POINTER && visit->GetOffset() == RTTIMemberOffset(&V::Visit) &&
           !(visit->GetFlags() & (PROP_TRANSIENT | PROP_DONOTSERIALIZEBINARY));
}
struct KnownClass
{
    const RTTIPropertyManager* Manager;
    OstrakVisitEntryReader::ReadFunction Read;
    int Reader;
};

// The classes whose description is the one their reader was written for.
struct KnownClasses
{
    KnownClass Classes[5];
    int Count = 0;
    // Whether the schedulable-visit record is the one ReadVisitHead knows.
    bool VisitHead = VisitRecordAsExpected();

    KnownClasses()
    {
        const RTTIPropertyManager* base = OstrakVisitEntry::BuildPropertyManager();
        const bool shared = BaseLevelAsExpected() && ItemRecordsAsExpected();
        // A derived class's own level comes before the base level, as the
        // class names order them.
        auto add = [&](const RTTIPropertyManager* manager, OstrakVisitEntryReader::ReadFunction read, int reader,
                       bool ownLevel) {
            const bool levels = manager == base ? LevelsAre(manager, {base}) : LevelsAre(manager, {manager, base});
            if (shared && ownLevel && levels)
                Classes[Count++] = KnownClass{manager, read, reader};
            else
                GameConsole::PrintWarning(0, "Visits: the saved form of %s is read property by property (its layout "
                                          "is not the one its reader knows)", manager->ClassName);
        };
        typedef OstrakGiveItemsVisitEntry G;
        typedef OstrakDemandItemsVisitEntry D;
        typedef OstrakJoiningDwellerVisitEntry J;
        add(base, &ReadBaseEntry, kBaseReader, true);
        add(G::BuildPropertyManager(), &ReadEntry<ReadGiveItemsLevel>, kGiveItemsReader,
            LevelIs(G::BuildPropertyManager(), 0,
                    {{"ItemsToGive", typeid(ItemList), RTTIMemberOffset(&G::ItemsToGive)}}));
        add(D::BuildPropertyManager(), &ReadEntry<ReadDemandItemsLevel>, kDemandItemsReader,
            LevelIs(D::BuildPropertyManager(), kDemandItemsVersion,
                    {{"Demands", typeid(RTTIPropertyDynarrayOfEmbeddedObjects<OstrakVisitItemSetEntry>),
                      RTTIMemberOffset(&D::Demands)},
                     {"alms mode", typeid(RTTIPropertyBool), RTTIMemberOffset(&D::AlmsMode)},
                     {"Reward", typeid(ItemList), RTTIMemberOffset(&D::Reward)}}));
        add(J::BuildPropertyManager(), &ReadEntry<ReadJoiningDwellerLevel>, kJoiningDwellerReader,
            LevelIs(J::BuildPropertyManager(), kJoiningDwellerVersion,
                    {{"NeededFreeDwellerSlots", typeid(RTTIPropertyInt), RTTIMemberOffset(&J::NeededFreeDwellerSlots)}}));
        add(OstrakEndWarVisitEntry::BuildPropertyManager(), &ReadEntry<ReadNoOwnLevel>, kEndWarReader,
            LevelIs(OstrakEndWarVisitEntry::BuildPropertyManager(), 0, {}));
        if (!VisitHead)
            GameConsole::PrintWarning(0, "Visits: the saved form of OstrakVisit is read property by property (its "
                                      "layout is not the one its reader knows)");
    }
};

const KnownClasses& Known()
{
    static const KnownClasses known;
    return known;
}

}  // namespace

namespace
{
const KnownClass* FindKnown(const RTTIPropertyManager* manager)
{
    const KnownClasses& known = Known();
    for (int i = 0; i < known.Count; ++i)
        if (known.Classes[i].Manager == manager)
            return &known.Classes[i];
    return nullptr;
}

// The record's properties before its entry; p moves past them.
OSTRAK_READ_INLINE bool ReadHead(const char*& p, const char* end, OstrakVisit& record)
{
    const int plain = 3 * 4;
    if (!ReadVersion(p, end, kVisitVersion) || end - p < plain)
        return false;
    std::memcpy(&record.ValidFromDay, p, 4);
    std::memcpy(&record.ValidToDay, p + 4, 4);
    std::memcpy(&record.ExactDay, p + 8, 4);
    p += plain;
    return ReadName(p, end, record.ValidFromEnterTrigger) && ReadName(p, end, record.ValidFromEvent) &&
           ReadName(p, end, record.RequiredNPCAlive) && ReadWord(p, end, &record.FixedDaysAfterPassRequirments);
}
}  // namespace

OstrakVisitEntryReader::ReadFunction OstrakVisitEntryReader::ForClass(const RTTIPropertyManager* manager)
{
    const KnownClass* known = FindKnown(manager);
    return known ? known->Read : nullptr;
}

uint32_t OstrakVisitEntryReader::ReadVisitHead(OstrakVisit& record, const char* p, const char* end)
{
    if (!Known().VisitHead)
        return NotRead;
    const char* start = p;
    if (!ReadHead(p, end, record))
        return NotRead;
    return static_cast<uint32_t>(p - start);
}

namespace
{
// One record of ReadRecords (Known().VisitHead checked): the bytes read, or
// NotRead with `head` as ReadRecords describes it.
OSTRAK_READ_INLINE uint32_t ReadRecordInline(OstrakVisit& record, const char* p, const char* end, uint32_t flags,
                                             OstrakVisitEntryReader::HeldClass& held, uint32_t& head)
{
    head = NotRead;
    const char* start = p;
    if (!ReadHead(p, end, record))
        return NotRead;
    head = static_cast<uint32_t>(p - start);
    OstrakVisitEntry* entry = record.Visit;
    if (!entry || p >= end)
        return NotRead;
    // Records hold entries of a few classes: the class of the last one is
    // known without asking the entry for its description.
    const std::type_info* type = &typeid(*entry);
    if (type != held.Type)
    {
        const RTTIPropertyManager* manager = entry->GetPropertyManager();
        const KnownClass* known = manager ? FindKnown(manager) : nullptr;
        held.Type = type;
        held.Name = known ? manager->ClassName : nullptr;
        held.NameLength = known ? static_cast<uint32_t>(std::strlen(manager->ClassName)) : 0;
        held.Reader = !known ? kNoReader : known->Reader + (*type == ReaderClass(known->Reader) ? kExact : 0);
        // The exact readers compare the saved name as they know it.
        const char* saved = known ? SavedNameOf(known->Reader) : nullptr;
        if (held.Reader >= kExact && (static_cast<uint8_t>(saved[0]) != held.NameLength ||
                                      std::memcmp(saved + 1, held.Name, held.NameLength) != 0))
            held.Reader -= kExact;
    }
    if (held.Reader >= kExact)
    {
        const uint32_t used = ReadExact(held.Reader, *entry, p, end, RTTIObjectIO::NestedFlags(flags));
        if (used == NotRead)
            return NotRead;
        return static_cast<uint32_t>(p - start) + used;
    }
    // The saved class name: its length in one byte, then its characters.
    const size_t length = static_cast<uint8_t>(p[0]);
    if (held.Reader == kNoReader || length != held.NameLength || static_cast<size_t>(end - p - 1) < length ||
        !SameBytes(held.Name, p + 1, length))
        return NotRead;
    p += 1 + length;
    const uint32_t used = ReadWithReader(held.Reader, *entry, p, end, RTTIObjectIO::NestedFlags(flags));
    if (used == NotRead)
        return NotRead;
    return static_cast<uint32_t>(p - start) + used;
}
}  // namespace

int OstrakVisitEntryReader::ReadRecords(OstrakVisit* records, int first, int count, const char*& p, const char* end,
                                        uint32_t flags, HeldClass& held, uint32_t& head)
{
    head = NotRead;
    if (!Known().VisitHead)
        return first;
    const char* at = p;
    int i = first;
    for (; i < count; ++i)
    {
        const uint32_t used = ReadRecordInline(records[i], at, end, flags, held, head);
        if (used == NotRead)
            break;
        at += used;
    }
    p = at;
    return i;
}
