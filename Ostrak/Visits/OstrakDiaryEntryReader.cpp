/*
 * Reads saved diary entries straight from their bytes, without walking the property descriptions,
 * for a fixed set of entry classes. On first use KnownClasses compares the description of each of
 * these classes with the layout written down here and pairs the ones that match with a ReadEntry
 * instance. ForClass looks the description up, and the function it returns runs the entry's hooks
 * around the level readers. The level readers share one cursor and move it past what they took, so
 * they must run in the order in which the class lists its levels.
 */
#include "Ostrak/Visits/OstrakDiaryEntryReader.h"

#include <cstring>
#include <initializer_list>
#include <typeinfo>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Visits/OstrakSavedEntryReading.h"

namespace
{
using OstrakDiaryEntryReader::NotRead;
using namespace OstrakSavedEntryReading;

static_assert(sizeof(SimpleGUID) == 16, "a GUID is saved as its 16 bytes");

// ---------------------------------------------------------------------------
// The description each reader was written for

// One property of a class level as a reader expects it.
struct Expected
{
    const char* Name;
    const std::type_info& Kind;
    // Compared as well as the name and the kind, so a description that points at another member of
    // the same kind is turned down.
    uint32_t Offset;
};

typedef RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSimpleItemListEntry> ItemList;

// Whether the level has exactly these properties, in this order, each
// always in the binary form, and no version header.
bool LevelIs(const RTTIPropertyManager* level, std::initializer_list<Expected> properties)
{
    // The count is compared first, so a gained or lost property fails even when the rest agrees,
    // and the loop below cannot run past the end of Properties.
    if (!level || level->ClassVersion != 0 || level->Properties.Size() != static_cast<int>(properties.size()))
        return false;
    int i = 0;
    for (const Expected& expected : properties)
    {
        const RTTIProperty* property = level->Properties[i++];
        // typeid of the dereferenced pointer gives the property's real class, so a kind derived
        // from the expected one does not pass. The name is tested for null before strcmp sees it.
        if (!property->GetName() || std::strcmp(property->GetName(), expected.Name) != 0 ||
            typeid(*property) != expected.Kind || property->GetOffset() != expected.Offset ||
            (property->GetFlags() & (PROP_TRANSIENT | PROP_DONOTSERIALIZEBINARY)))
            return false;
    }
    return true;
}

// Whether an object of the class is its levels in this order.
bool LevelsAre(const RTTIPropertyManager* manager, std::initializer_list<const RTTIPropertyManager*> levels)
{
    // Levels are compared by address and their order counts: {base, own} and {own, base} are
    // different answers, which is how KnownClasses picks a reader.
    if (!manager || manager->AncestorsByName.Size() != static_cast<int>(levels.size()))
        return false;
    int i = 0;
    for (const RTTIPropertyManager* level : levels)
        if (manager->AncestorsByName[i++] != level)
            return false;
    return true;
}

bool SharedRecordsAsExpected()
{
    typedef OstrakSimpleItemListEntry I;
    typedef OstrakTime T;
    const RTTIPropertyManager* item = I::BuildPropertyManager();
    const RTTIPropertyManager* time = T::BuildPropertyManager();
    const std::type_info& word = typeid(RTTIPropertyUnsigned);
    // A list with just the record itself means that it has no base level that would add bytes of
    // its own.
    return LevelsAre(item, {item}) &&
           LevelIs(item, {{"Name", typeid(RTTIPropertyNameString), RTTIMemberOffset(&I::Name)},
                          {"Index", typeid(RTTIPropertyInt), RTTIMemberOffset(&I::Index)},
                          {"Count", word, RTTIMemberOffset(&I::Count)}}) &&
           LevelsAre(time, {time}) &&
           LevelIs(time, {{"Hours", word, RTTIMemberOffset(&T::Hours)}, {"Minutes", word, RTTIMemberOffset(&T::Minutes)}});
}

// Checks what ReadBaseLevel takes for granted. With EventGUID at offset o, Flags must be at o + 16
// and Day at o + 20, and the six properties must be saved in this order.
bool BaseLevelAsExpected()
{
    typedef OstrakDiaryEntry E;
    const std::type_info& guid = typeid(RTTIPropertyGUID);
    const std::type_info& word = typeid(RTTIPropertyUnsigned);
    // The three plain values come one after the other in the entry too.
    return RTTIMemberOffset(&E::Flags) == RTTIMemberOffset(&E::EventGUID) + 16 &&
           RTTIMemberOffset(&E::Day) == RTTIMemberOffset(&E::Flags) + 4 &&
           LevelIs(E::BuildPropertyManager(),
                   {{"EventGUID", guid, RTTIMemberOffset(&E::EventGUID)},
                    {"Flags", word, RTTIMemberOffset(&E::Flags)},
                    {"Day", word, RTTIMemberOffset(&E::Day)},
                    {"DwellerName", typeid(RTTIPropertyNameString), RTTIMemberOffset(&E::DwellerName)},
                    {"DwellerGuid", guid, RTTIMemberOffset(&E::DwellerGuid)},
                    {"Time", typeid(RTTIPropertyEmbeddedRecord<OstrakTime>), RTTIMemberOffset(&E::Time)}});
}

// ---------------------------------------------------------------------------
// The class levels

OSTRAK_READ_INLINE bool ReadBaseLevel(const char*& p, const char* end, OstrakDiaryEntry& e)
{
    // The GUID, the flags and the day: 24 plain bytes.
    if (end - p < 24)
        return false;
    // The steps of 16 and 20 follow from the GUID's 16 bytes and the flags' 4. memcpy is used
    // because p need not be aligned for these types.
    std::memcpy(static_cast<void*>(&e.EventGUID), p, 16);
    std::memcpy(&e.Flags, p + 16, 4);
    std::memcpy(&e.Day, p + 20, 4);
    p += 24;
    // The name has no fixed length, so the second block of 24 bytes can only be measured once
    // ReadName has moved p past it.
    if (!ReadName(p, end, e.DwellerName) || end - p < 24)
        return false;
    std::memcpy(static_cast<void*>(&e.DwellerGuid), p, 16);
    std::memcpy(&e.Time.Hours, p + 16, 4);
    std::memcpy(&e.Time.Minutes, p + 20, 4);
    p += 24;
    return true;
}

// Succeeds without moving p, as a level with no properties adds no bytes. It lets ReadEntry treat
// these classes like the others.
OSTRAK_READ_INLINE bool ReadNoOwnLevel(const char*&, const char*, OstrakDiaryEntry&) { return true; }

OSTRAK_READ_INLINE bool ReadPlainTextLevel(const char*& p, const char* end, OstrakDiaryEntry& entry)
{
    // The cast is unchecked. It holds because this reader is registered only for the plain text
    // class and for the quest built on it.
    auto& e = static_cast<OstrakDiaryEntryPlainText&>(entry);
    e.ShowTexts = true;  // not saved
    return ReadName(p, end, e.Title) && ReadName(p, end, e.Description);
}

OSTRAK_READ_INLINE bool ReadReturnedFromScavengeLevel(const char*& p, const char* end, OstrakDiaryEntry& entry)
{
    return ReadItems(p, end, static_cast<OstrakDiaryEntryReturnedFromScavenge&>(entry).Items);
}

// The levels that hold one name, by the member that holds it.
template <class C, NameString C::*Member>
OSTRAK_READ_INLINE bool ReadNameLevel(const char*& p, const char* end, OstrakDiaryEntry& entry)
{
    return ReadName(p, end, static_cast<C&>(entry).*Member);
}

// Passed as a template argument, so each class level gives a ReadEntry function of its own that
// fits the ReadFunction signature.
typedef bool (*LevelReader)(const char*&, const char*, OstrakDiaryEntry&);

// An entry of a class with the base level and one level of its own (read by
// ReadOwn), in the order of their class names.
template <LevelReader ReadOwn, bool OwnFirst>
uint32_t ReadEntry(OstrakDiaryEntry& entry, const char* p, const char* end, uint32_t flags)
{
    // Turned down before a hook has run, so the entry is still untouched on this way out.
    if (flags & (SERIALIZATIONFLAG_CLASSLEVELONLY | SERIALIZATIONFLAG_LAYOUTCHECK))
        return NotRead;
    const char* start = p;
    entry.OnBeforeDeserialize(flags);
    // The && stops at the first level that fails, and the second level starts where the first left
    // p. OwnFirst must agree with the order that LevelsAre found for the class.
    if (OwnFirst ? !(ReadOwn(p, end, entry) && ReadBaseLevel(p, end, entry))
                 : !(ReadBaseLevel(p, end, entry) && ReadOwn(p, end, entry)))
        return NotRead;
    entry.OnAfterDeserialize(flags);
    return static_cast<uint32_t>(p - start);
}

struct KnownClass
{
    const RTTIPropertyManager* Manager;
    OstrakDiaryEntryReader::ReadFunction Read;
};

// The classes whose description is the one their reader was written for.
struct KnownClasses
{
    // The constructor offers 17 classes, so 24 slots leave room for seven more; add checks the
    // bound before it writes.
    KnownClass Classes[24];
    int Count = 0;

    KnownClasses()
    {
        const RTTIPropertyManager* base = OstrakDiaryEntry::BuildPropertyManager();
        // ReadEntry always includes the base level, so if this check fails no class gets a reader
        // and they are all left to the property loop.
        const bool shared = BaseLevelAsExpected() && SharedRecordsAsExpected();
        // A class of the base level and one level of its own holding the
        // expected properties, in either order.
        auto add = [&](const RTTIPropertyManager* manager, OstrakDiaryEntryReader::ReadFunction ownFirst,
                       OstrakDiaryEntryReader::ReadFunction baseFirst, bool ownLevel) {
            // Stays null unless the levels match one of the two orders. A class left out is named
            // in the warning, and ForClass answers null for it.
            OstrakDiaryEntryReader::ReadFunction read = nullptr;
            if (shared && ownLevel && LevelsAre(manager, {manager, base}))
                read = ownFirst;
            else if (shared && ownLevel && LevelsAre(manager, {base, manager}))
                read = baseFirst;
            if (read && Count < static_cast<int>(sizeof(Classes) / sizeof(Classes[0])))
                Classes[Count++] = KnownClass{manager, read};
            else
                GameConsole::PrintWarning(0, "Diary: the saved form of %s is read property by property (its layout "
                                          "is not the one its reader knows)", manager->ClassName);
        };
#define OSTRAK_DIARY_NO_OWN_LEVEL(Cls)                                                                    \
    add(Cls::BuildPropertyManager(), &ReadEntry<ReadNoOwnLevel, true>, &ReadEntry<ReadNoOwnLevel, false>, \
        LevelIs(Cls::BuildPropertyManager(), {}))
// #Member makes the expected property name out of the member's name, so this suits only classes
// that registered the property under exactly that name, as with LocationName and "LocationName".
#define OSTRAK_DIARY_NAME_LEVEL(Cls, Member)                                                              \
    add(Cls::BuildPropertyManager(), &ReadEntry<ReadNameLevel<Cls, &Cls::Member>, true>,                   \
        &ReadEntry<ReadNameLevel<Cls, &Cls::Member>, false>,                                              \
        LevelIs(Cls::BuildPropertyManager(),                                                              \
                {{#Member, typeid(RTTIPropertyNameString), RTTIMemberOffset(&Cls::Member)}}))
        typedef OstrakDiaryEntryPlainText P;
        const bool plainText =
            LevelIs(P::BuildPropertyManager(), {{"Title", typeid(RTTIPropertyNameString), RTTIMemberOffset(&P::Title)},
                                                {"Description", typeid(RTTIPropertyNameString),
                                                 RTTIMemberOffset(&P::Description)}});
        add(P::BuildPropertyManager(), &ReadEntry<ReadPlainTextLevel, true>, &ReadEntry<ReadPlainTextLevel, false>,
            plainText);
        // A quest is a plain text with no level of its own: three levels.
        const RTTIPropertyManager* quest = OstrakDiaryEntryQuest::BuildPropertyManager();
        // Only the order base, plain text, quest is accepted. With OwnFirst false ReadEntry reads
        // the first two, and the quest's own empty level adds no bytes, so nothing is left over.
        if (shared && plainText && LevelIs(quest, {}) && LevelsAre(quest, {base, P::BuildPropertyManager(), quest}))
            Classes[Count++] = KnownClass{quest, &ReadEntry<ReadPlainTextLevel, false>};
        else
            GameConsole::PrintWarning(0, "Diary: the saved form of %s is read property by property (its layout "
                                      "is not the one its reader knows)", quest->ClassName);
        typedef OstrakDiaryEntryReturnedFromScavenge R;
        add(R::BuildPropertyManager(), &ReadEntry<ReadReturnedFromScavengeLevel, true>,
            &ReadEntry<ReadReturnedFromScavengeLevel, false>,
            LevelIs(R::BuildPropertyManager(), {{"Items", typeid(ItemList), RTTIMemberOffset(&R::Items)}}));
        OSTRAK_DIARY_NAME_LEVEL(OstrakDiaryEntryLocationVisited, LocationName);
        OSTRAK_DIARY_NAME_LEVEL(OstrakDiaryEntryDwellerDied, DeathCause);
        OSTRAK_DIARY_NAME_LEVEL(OstrakDiaryEntryCharacterKilled, CharacterName);
        OSTRAK_DIARY_NAME_LEVEL(OstrakDiaryEntryRequestFulfilled, CharacterName);
        OSTRAK_DIARY_NAME_LEVEL(OstrakDiaryEntryWarEnded, Ending);
        OSTRAK_DIARY_NO_OWN_LEVEL(OstrakDiaryEntryDwellerHistory);
        OSTRAK_DIARY_NO_OWN_LEVEL(OstrakDiaryEntryDwellerForceCheerUp);
        OSTRAK_DIARY_NO_OWN_LEVEL(OstrakDiaryEntryLateFromScavenge);
        OSTRAK_DIARY_NO_OWN_LEVEL(OstrakDiaryEntryDwellerSicknessNoEffect);
        OSTRAK_DIARY_NO_OWN_LEVEL(OstrakDiaryEntryChildNewHome);
        OSTRAK_DIARY_NO_OWN_LEVEL(OstrakDiaryEntryShelterAttackedWithChildAlone);
        OSTRAK_DIARY_NO_OWN_LEVEL(OstrakDiaryEntryChildLeftAlone);
        OSTRAK_DIARY_NO_OWN_LEVEL(OstrakDiaryEntryChildLonely);
        OSTRAK_DIARY_NO_OWN_LEVEL(OstrakDiaryEntryChildWorkHard);
#undef OSTRAK_DIARY_NAME_LEVEL
#undef OSTRAK_DIARY_NO_OWN_LEVEL
    }
};

const KnownClasses& Known()
{
    // A local static is built once, on the first call, and C++ makes other threads wait for it.
    // The table does not change afterwards.
    static const KnownClasses known;
    return known;
}
}  // namespace

OstrakDiaryEntryReader::ReadFunction OstrakDiaryEntryReader::ForClass(const RTTIPropertyManager* manager)
{
    const KnownClasses& known = Known();
    // Exact match only: a class derived from a known one has a description of its own and gets
    // null, since the reader would not know its extra level.
    for (int i = 0; i < known.Count; ++i)
        if (known.Classes[i].Manager == manager)
            return known.Classes[i].Read;
    return nullptr;
}
