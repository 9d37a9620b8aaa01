/*
 * Checks that a visits system survives saving and loading: Capture writes it to bytes and Apply
 * reads them back. Capture with a null buffer only returns the size, so callers size a buffer and
 * call it again. Apply reads into a spare system that takes the place of the live state only when
 * the whole read succeeds, and the replaced state becomes the spare for the next read. This is why
 * some tests apply the same bytes two or three times: values left over from an earlier state can
 * show only once a used spare is read over.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "Core/Memory.h"
#include "Core/SafePointer.h"
#include "Ostrak/Flow/OstrakSavedGameData.h"
#include "Support/ExpectedAssertions.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "OstrakVisitsTestSupport.h"

using VisitsTestSupport::VisitsFixture;

namespace
{
// Supplies a filled system whose values are distinct enough to recognise after loading, and a hex
// form of saved bytes that can be passed to a script as text.
class OstrakVisitsSavedStateTest : public VisitsFixture
{
protected:
    // A system with something in every list.
    static void Fill(OstrakVisitsSystem& s)
    {
        // The system takes over the raw pointers added here and below. Most entries use a derived
        // class, so that loading has to restore the class and not just the fields.
        auto* type = new OstrakVisitTypeDwellerJoinInfo();
        type->Type = OSTRAK_VISIT_DWELLER;
        type->DailyPointsGain = 0.5f;
        type->Priority = 4;
        type->DailyPointGainsWithDwellers.Add(1.0f);
        s.VisitTypes.Add(type);
        OstrakVisit visit;
        visit.ValidFromDay = 3;
        visit.ValidToDay = 12;
        visit.ExactDay = 1;
        visit.ValidFromEvent = NameString("Siren");
        visit.FixedDaysAfterPassRequirments = 2;
        visit.Visit = MakeEntry<OstrakGiveItemsVisitEntry>("Giver", OSTRAK_VISIT_TRADER);
        s.Visits.Add(visit);
        auto* held = MakeEntry<OstrakWoundsVisitEntry>("Fighter", OSTRAK_VISIT_QUEST);
        // An away visit with dweller data is one that holds a character, which IsHoldingCharacter
        // and CountVisitsHoldingCharacters are checked against later.
        held->State = OSTRAK_VISIT_AWAY;
        held->DayCounter = 2;
        held->DwellerState.GUID.Bytes[0] = 0xAB;
        held->DwellerState.StateData.Add(7);
        held->DwellerState.StateData.Add(8);
        s.ActiveVisits.Add(held);
        // An empty slot is part of the state: it must come back as null at the same index and must
        // not be dropped.
        s.ActiveVisits.Add(nullptr);
        s.PendingStoryVisits.Add(MakeEntry<OstrakEndWarVisitEntry>("Ceasefire", OSTRAK_VISIT_QUEST));
        OstrakFixedTimeVisit fixed;
        fixed.Day = 9;
        fixed.Visit = MakeEntry<OstrakJoiningDwellerVisitEntry>("Newcomer", OSTRAK_VISIT_DWELLER);
        s.FixedTimeVisits.Add(fixed);
        auto* postponed = MakeEntry<OstrakDemandItemsVisitEntry>("Beggar", OSTRAK_VISIT_QUEST);
        postponed->Postponed = true;
        s.PostponedVisit = postponed;
        // Two values rather than the usual four: loading keeps the saved number of buckets.
        s.VisitTypesDailyPoints.Add(0.25f);
        s.VisitTypesDailyPoints.Add(1.5f);
        s.DaysSinceLastVisit = 5;
        s.LastHelperDay = 11;
        s.WasNewVisit = true;
    }

    static std::string Hex(const DynArray<uint8_t>& bytes)
    {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (uint8_t b : bytes)
        {
            // High half first, so 0xAB becomes "ab", as in the guid the script prints.
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    }
};
}  // namespace

TEST_F(OstrakVisitsSavedStateTest, ARoundTripThroughTheSavedGameKeepsEveryList)
{
    OstrakVisitsSystem original;
    Fill(original);
    OstrakSavedGameData save;
    OstrakSavedGameData::Systems from;
    from.Visits = &original;
    save.Capture(from);
    ASSERT_FALSE(save.VisitSystemBuffer.IsEmpty());

    OstrakVisitsSystem restored;
    // Must disappear: Apply replaces the lists and does not add to them. The size of 2 expected
    // below would be 3 if this entry stayed.
    restored.ActiveVisits.Add(MakeEntry("Stale", OSTRAK_VISIT_QUEST));
    OstrakSavedGameData::Systems to;
    to.Visits = &restored;
    bool applied = false;
    const std::string log = TestSupport::Stderr([&] { applied = save.Apply(to); });
    ASSERT_TRUE(applied) << log;
    // One line tells what the apply read; no line per object.
    const size_t summary = log.find("Visits: read 1 saved visits (");
    ASSERT_NE(summary, std::string::npos) << log;
    const std::string line = log.substr(summary, log.find('\n', summary) - summary);
    EXPECT_NE(line.find("1 OstrakWoundsVisitEntry"), std::string::npos) << line;
    EXPECT_NE(line.find("1 OstrakVisitTypeDwellerJoinInfo"), std::string::npos) << line;
    // A class name alone on a line would mean that the reader logged each object by itself.
    EXPECT_EQ(log.find("\nOstrakWoundsVisitEntry\n"), std::string::npos) << log;
    ASSERT_EQ(restored.VisitTypes.Size(), 1);
    auto* type = dynamic_cast<OstrakVisitTypeDwellerJoinInfo*>(restored.VisitTypes[0]);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Priority, 4u);
    ASSERT_EQ(restored.Visits.Size(), 1);
    EXPECT_EQ(restored.Visits[0].ValidToDay, 12);
    EXPECT_STREQ(restored.Visits[0].ValidFromEvent.GetText(), "Siren");
    // The cast succeeds only if the saved class name was used to create the entry; a plain base
    // entry would give null.
    EXPECT_NE(dynamic_cast<OstrakGiveItemsVisitEntry*>(restored.Visits[0].Visit), nullptr);
    ASSERT_EQ(restored.ActiveVisits.Size(), 2);
    auto* held = dynamic_cast<OstrakWoundsVisitEntry*>(restored.ActiveVisits[0]);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->State, uint32_t(OSTRAK_VISIT_AWAY));
    EXPECT_EQ(held->DayCounter, 2);
    EXPECT_EQ(held->DwellerState.GUID.Bytes[0], 0xAB);
    EXPECT_TRUE(held->IsHoldingCharacter());
    EXPECT_EQ(restored.ActiveVisits[1], nullptr);
    EXPECT_NE(dynamic_cast<OstrakEndWarVisitEntry*>(restored.PendingStoryVisits[0]), nullptr);
    ASSERT_EQ(restored.FixedTimeVisits.Size(), 1);
    EXPECT_EQ(restored.FixedTimeVisits[0].Day, 9);
    ASSERT_NE(restored.PostponedVisit, nullptr);
    EXPECT_TRUE(restored.PostponedVisit->Postponed);
    EXPECT_EQ(restored.VisitTypesDailyPoints[1], 1.5f);
    EXPECT_EQ(restored.DaysSinceLastVisit, 5u);
    EXPECT_EQ(restored.LastHelperDay, 11u);
    EXPECT_TRUE(restored.WasNewVisit);
    // Only Fighter counts; the null slot beside it has to be skipped.
    EXPECT_EQ(restored.CountVisitsHoldingCharacters(), 1u);

    // An independent reader walks the same bytes to their end.
    int status = -1;
    // The script gets the bytes as hex in its argument and prints one line for each value it
    // reads, so an error shared by Capture and Apply does not go unnoticed here.
    const std::string walked =
        TestSupport::RunTestScript("ostrak_visits_writer.py", "system " + Hex(save.VisitSystemBuffer), &status);
    ASSERT_EQ(status, 0) << walked;
    // The lines follow the order of the saved form, from the visit types to WasNewVisit. Types and
    // states appear as numbers: type=2 is the dweller type and state=4 the away state set in Fill.
    const std::vector<std::string> expected = {
        "VisitTypes: OstrakVisitTypeDwellerJoinInfo type=2 gain=0.5 priority=4 table=1",
        "Visits: from=3 to=12 exact=1 fixed=2 OstrakGiveItemsVisitEntry Giver type=1 state=0",
        "ActiveVisits: OstrakWoundsVisitEntry Fighter type=3 state=4 days=2 held=2 "
        "guid=ab000000000000000000000000000000",
        "ActiveVisits: null",
        "PendingStoryVisits: OstrakEndWarVisitEntry Ceasefire type=3 state=0",
        "FixedTimeVisits: day=9 OstrakJoiningDwellerVisitEntry Newcomer type=2 state=0",
        "PostponedVisit: OstrakDemandItemsVisitEntry Beggar type=3 state=0",
        "VisitTypesDailyPoints: 0.25 1.5",
        "DaysSinceLastVisit: 5",
        "LastHelperDay: 11",
        "WasNewVisit: 1",
    };
    // Every line starts with the empty prefix, so the whole output is compared and an extra line
    // fails the test too.
    EXPECT_EQ(LinesStarting(walked, {""}), expected);
}

TEST_F(OstrakVisitsSavedStateTest, AnEmptySavedTypeListTakesCopiesOfTheConfiguration)
{
    // These types go into the configuration, not into a system; the system saved below has none of
    // its own.
    AddType(OSTRAK_VISIT_HELPER, 0.75f, 0.0f, 1.0f, 0);
    AddType(OSTRAK_VISIT_QUEST, 0.5f, 0.0f, 1.0f, 1);
    OstrakVisitsSystem empty;
    // The first call measures and the second writes, so the system must not change between the
    // two.
    const uint32_t size = empty.Capture(nullptr);
    std::string bytes(size, '\0');
    empty.Capture(&bytes[0]);

    OstrakVisitsSystem loaded;
    ASSERT_TRUE(loaded.Apply(bytes.data(), size));
    ASSERT_EQ(loaded.VisitTypes.Size(), 2);
    // Different addresses show that the loaded system does not share its type objects with the
    // configuration.
    EXPECT_NE(loaded.VisitTypes[0], gOstrakVisitsSystemConfig.VisitTypes[0]);  // own copies
    EXPECT_EQ(loaded.VisitTypes[1]->Type, uint32_t(OSTRAK_VISIT_QUEST));
    EXPECT_EQ(loaded.VisitTypes[0]->DailyPointsGain, 0.75f);

    // A saved non-empty list stays as loaded.
    OstrakVisitsSystem own;
    Fill(own);
    const uint32_t ownSize = own.Capture(nullptr);
    std::string ownBytes(ownSize, '\0');
    own.Capture(&ownBytes[0]);
    OstrakVisitsSystem again;
    ASSERT_TRUE(again.Apply(ownBytes.data(), ownSize));
    // The configuration still holds two types. One type here shows that the saved list was neither
    // replaced by them nor extended with them.
    ASSERT_EQ(again.VisitTypes.Size(), 1);
    EXPECT_EQ(again.VisitTypes[0]->Type, uint32_t(OSTRAK_VISIT_DWELLER));
}

TEST_F(OstrakVisitsSavedStateTest, HostileBuffersFailCleanlyAndKeepTheState)
{
    OstrakVisitsSystem good;
    Fill(good);
    std::string bytes(good.Capture(nullptr), '\0');
    good.Capture(&bytes[0]);
    // Offsets: 8 bytes of version header, then the VisitTypes count.
    std::string lyingCount = bytes;
    // The count takes four bytes, lowest first, so setting the first and last gives 0x7F00007F,
    // over two billion. It is still positive as a signed number, so a test for negative counts
    // would not catch it.
    lyingCount[8] = '\x7f';
    lyingCount[11] = '\x7f';
    std::string unknownClass = bytes;
    const size_t at = unknownClass.find("OstrakGiveItemsVisitEntry");
    ASSERT_NE(at, std::string::npos);
    // Six letters replace six, so the name keeps its length and nothing after it moves; the class
    // name is the only thing wrong with these bytes.
    unknownClass.replace(at, 6, "Zzzzzz");
    const struct
    {
        const char* Name;
        std::string Bytes;
        const char* Message;
        // The class factory asserts on a class it does not know.
        bool UnknownClass;
    } cases[] = {
        {"short", bytes.substr(0, bytes.size() - 3), "does not read", false},
        {"a byte over", bytes + '\0', "does not read", false},
        {"a lying count", lyingCount, "does not read", false},
        {"an unknown class", unknownClass, "Class factory cannot create an object of class ZzzzzzGiveItemsVisitEntry", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        OstrakVisitsSystem target;
        // State of its own, different from the saved one, so that a partly applied read would
        // show.
        target.ActiveVisits.Add(MakeEntry("Kept", OSTRAK_VISIT_QUEST));
        target.LastHelperDay = 3;
        // Starts as true, so the false expected below can only come from Apply.
        bool applied = true;
        const std::string log = TestSupport::Stderr([&] { applied = target.Apply(c.Bytes.data(), uint32_t(c.Bytes.size())); });
        EXPECT_FALSE(applied);
        EXPECT_NE(log.find(c.Message), std::string::npos) << log;
        ASSERT_EQ(target.ActiveVisits.Size(), 1);
        EXPECT_STREQ(target.ActiveVisits[0]->Name.GetText(), "Kept");
        EXPECT_EQ(target.LastHelperDay, 3u);
        // The saved form holds a visit in this list, so anything here would have leaked out of the
        // failed read.
        EXPECT_TRUE(target.Visits.IsEmpty());
    }
}

namespace
{
// The saved form of a system.
std::string CaptureBytes(OstrakVisitsSystem& s)
{
    // Asks for the size first, then fills a string of that length; a std::string can hold the zero
    // bytes of the saved form.
    std::string bytes(s.Capture(nullptr), '\0');
    s.Capture(&bytes[0]);
    return bytes;
}

bool ApplyBytes(OstrakVisitsSystem& s, const std::string& bytes)
{
    bool applied = false;
    // Drops the log. Tests that need the log or count allocations call Apply themselves.
    TestSupport::Stderr([&] { applied = s.Apply(bytes.data(), uint32_t(bytes.size())); });
    return applied;
}

// A system of schedulable visits asking for items, pinned ones and a
// postponed one, as a long game holds them.
void FillSchedulable(OstrakVisitsSystem& s, int count)
{
    // Name, item count and event all follow from the index: Asker0 asks for 1 Water and Asker39
    // for 40. An entry that loads into the wrong place is therefore recognised.
    for (int i = 0; i < count; ++i)
    {
        auto* entry = new OstrakDemandItemsVisitEntry();
        entry->Name = NameString(("Asker" + std::to_string(i)).c_str());
        entry->TemplatesToSpawn.Add(NameString("Characters/Asker"));
        entry->Demands.Resize(1);
        OstrakSimpleItemListEntry item;
        item.Name = NameString("Water");
        item.Count = uint32_t(i + 1);
        entry->Demands[0].Items.Add(item);
        OstrakVisit visit;
        visit.ValidFromEvent = NameString(("Event" + std::to_string(i)).c_str());
        visit.Visit = entry;
        s.Visits.Add(visit);
    }
    // Visit types, active visits and pending stories stay empty, which the tests on logging and on
    // the old forms rely on.
    OstrakFixedTimeVisit fixed;
    fixed.Day = 4;
    fixed.Visit = new OstrakJoiningDwellerVisitEntry();
    fixed.Visit->Name = NameString("Newcomer");
    s.FixedTimeVisits.Add(fixed);
    s.PostponedVisit = new OstrakGiveItemsVisitEntry();
    s.PostponedVisit->Name = NameString("Giver");
}
}  // namespace

TEST_F(OstrakVisitsSavedStateTest, ApplyingAgainReadsOverTheReplacedStateAndAllocatesNothing)
{
    OstrakVisitsSystem source;
    FillSchedulable(source, 40);
    const std::string bytes = CaptureBytes(source);
    OstrakVisitsSystem target;
    ASSERT_TRUE(ApplyBytes(target, bytes));
    // The replaced entries are gone for every weak reference at once, as
    // when they were destroyed, though the next apply reads over them.
    SafePointer<OstrakVisitEntry> first(target.Visits[0].Visit);
    SafePointer<OstrakVisitEntry> postponed(target.PostponedVisit);
    ASSERT_TRUE(ApplyBytes(target, bytes));
    // Weak references to the replaced entries must read as null even though the objects still
    // exist in the spare; otherwise a holder would see the entry filled with other data later.
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(postponed.Get(), nullptr);
    ASSERT_TRUE(ApplyBytes(target, bytes));

    // From the third apply on, nothing is allocated.
    uint32_t count = 0, allocated = 0;
    // The first reset starts the count and the second closes it, after which
    // GetLastFrameAllocationCount reports what lies between. Apply is called directly, so no log
    // capture runs within that span.
    ResetFrameAllocationCounters();
    ASSERT_TRUE(target.Apply(bytes.data(), uint32_t(bytes.size())));
    ResetFrameAllocationCounters();
    GetLastFrameAllocationCount(count, allocated);
    EXPECT_EQ(count, 0u) << allocated << " bytes";
    // Its lists of owned objects hold none, whose classes the apply would
    // log: it logs nothing.
    bool applied = false;
    const std::string log = TestSupport::Stderr([&] { applied = target.Apply(bytes.data(), uint32_t(bytes.size())); });
    ASSERT_TRUE(applied);
    EXPECT_EQ(log.find("Visits: read"), std::string::npos) << log;

    ASSERT_EQ(target.Visits.Size(), 40);
    for (int i = 0; i < 40; ++i)
    {
        const OstrakVisit& visit = target.Visits[i];
        EXPECT_EQ(visit.ValidFromEvent, NameString(("Event" + std::to_string(i)).c_str()));
        auto* entry = dynamic_cast<OstrakDemandItemsVisitEntry*>(visit.Visit);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Name, NameString(("Asker" + std::to_string(i)).c_str()));
        ASSERT_EQ(entry->Demands.Size(), 1);
        ASSERT_EQ(entry->Demands[0].Items.Size(), 1);
        // The nested lists are read over as well, so a count left from another entry would show
        // here: the last one must be 40.
        EXPECT_EQ(entry->Demands[0].Items[0].Count, uint32_t(i + 1));
    }
    ASSERT_EQ(target.FixedTimeVisits.Size(), 1);
    EXPECT_NE(dynamic_cast<OstrakJoiningDwellerVisitEntry*>(target.FixedTimeVisits[0].Visit), nullptr);
    ASSERT_NE(dynamic_cast<OstrakGiveItemsVisitEntry*>(target.PostponedVisit), nullptr);
    EXPECT_EQ(target.PostponedVisit->Name, NameString("Giver"));

    // A different save read over them holds only its own values: the run-time
    // members of an entry read over start from their defaults too.
    OstrakVisitEntry* missed = target.Visits[0].Visit;
    missed->Missed = true;
    auto* hurt = static_cast<OstrakJoiningDwellerVisitEntry*>(target.FixedTimeVisits[0].Visit);
    hurt->JoinsHurt = true;
    OstrakVisitsSystem other;
    FillSchedulable(other, 2);
    // A saved value that differs from the default, to be found in the second visit of this save
    // and nowhere else.
    other.Visits[1].Visit->State = OSTRAK_VISIT_FINISHED;
    // This apply moves the marked entries into the spare, and the next one reads over them, which
    // brings the same objects back as the live ones.
    ASSERT_TRUE(ApplyBytes(target, CaptureBytes(other)));
    ASSERT_TRUE(ApplyBytes(target, bytes));
    // The entries marked are read over again by the second apply.
    ASSERT_EQ(target.Visits[0].Visit, missed);
    EXPECT_FALSE(missed->Missed);
    ASSERT_EQ(target.FixedTimeVisits[0].Visit, hurt);
    EXPECT_FALSE(hurt->JoinsHurt);
    ASSERT_TRUE(ApplyBytes(target, CaptureBytes(other)));
    ASSERT_EQ(target.Visits.Size(), 2);
    // The finished state belongs to the second visit alone; the first must be back at waiting,
    // whatever the entry held before.
    EXPECT_EQ(target.Visits[0].Visit->State, uint32_t(OSTRAK_VISIT_WAITING));
    EXPECT_EQ(target.Visits[1].Visit->State, uint32_t(OSTRAK_VISIT_FINISHED));
}

TEST_F(OstrakVisitsSavedStateTest, EveryApplyLogsTheClassesItsListsRead)
{
    // A save as the game makes them: its own visit types, an active visit,
    // a story visit waiting, a schedulable visit.
    OstrakVisitsSystem source;
    Fill(source);
    const std::string bytes = CaptureBytes(source);
    // The first apply reads into a new spare, the later ones over the state
    // each replaced: all log the one line the lists of owned objects read.
    OstrakVisitsSystem target;
    for (int apply = 0; apply < 3; ++apply)
    {
        bool applied = false;
        const std::string log =
            TestSupport::Stderr([&] { applied = target.Apply(bytes.data(), uint32_t(bytes.size())); });
        ASSERT_TRUE(applied) << log;
        // The three objects are the visit type, Fighter and Ceasefire. The null active slot is not
        // counted, nor are Giver, Newcomer and Beggar, which sit in a visit record, a fixed-time
        // record and the postponed pointer.
        EXPECT_NE(log.find("Visits: read 1 saved visits (3 objects: 1 OstrakVisitTypeDwellerJoinInfo, 1 "
                           "OstrakWoundsVisitEntry, 1 OstrakEndWarVisitEntry)"),
                  std::string::npos)
            << "apply " << apply << ": " << log;
    }
}

TEST_F(OstrakVisitsSavedStateTest, AFailingApplyAfterOthersKeepsTheLiveVisits)
{
    OstrakVisitsSystem source;
    FillSchedulable(source, 3);
    const std::string bytes = CaptureBytes(source);
    OstrakVisitsSystem target;
    // After three applies both the live state and the spare have been filled from these bytes, so
    // the failing read goes over a used spare.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ApplyBytes(target, bytes));
    OstrakVisitEntry* live = target.Visits[1].Visit;
    SafePointer<OstrakVisitEntry> reference(live);
    // Cut inside the last entry: the pool's entries were read over before.
    EXPECT_FALSE(ApplyBytes(target, bytes.substr(0, bytes.size() - 5)));
    ASSERT_EQ(target.Visits.Size(), 3);
    // The same pointer and a weak reference that still resolves show that the live entries were
    // neither swapped out nor invalidated by the failure.
    EXPECT_EQ(target.Visits[1].Visit, live);
    EXPECT_EQ(reference.Get(), live);
    EXPECT_EQ(live->Name, NameString("Asker1"));
    ASSERT_NE(target.PostponedVisit, nullptr);
    // And the next good save reads whole.
    ASSERT_TRUE(ApplyBytes(target, bytes));
    // The first good apply reads over the half-read spare and makes it live; the second reads over
    // the state that survived the failure. Both have then been read whole.
    ASSERT_TRUE(ApplyBytes(target, bytes));
    EXPECT_EQ(target.Visits[2].Visit->Name, NameString("Asker2"));
}

TEST_F(OstrakVisitsSavedStateTest, AnOlderEntryReadOverAReplacedOneGetsTheDefaultsOfNewProperties)
{
    // An entry whose properties of version 4 carry marks to find them by.
    OstrakVisitsSystem source;
    auto* entry = MakeEntry("Old", OSTRAK_VISIT_QUEST);
    entry->isImportant = true;
    entry->isRepetable = true;
    // Four different bytes in each number, so the sequence can be searched for in the saved bytes
    // without matching something else.
    entry->FixedSpawnHour = 0x11223344;
    entry->FixedExitHour = 0x55667788;
    source.PostponedVisit = entry;
    const std::string current = CaptureBytes(source);
    // The same entry as version 3 wrote it: no such properties.
    std::string older = current;
    // The two flags take one byte each, followed by the two hours with their lowest byte first: 1
    // + 1 + 4 + 4 = 10 bytes. The length is given so that the string does not depend on a
    // terminator.
    const std::string v4("\x01\x01\x44\x33\x22\x11\x88\x77\x66\x55", 10);
    const size_t at = older.find(v4);
    ASSERT_NE(at, std::string::npos);
    older.erase(at, v4.size());
    // The entry's own header, with version 4 in its second half. The search passes over the header
    // of the system itself, which carries version 2.
    const std::string header("\x0d\xd0\xad\xde\x04\x00\x00\x00", 8);
    const size_t version = older.find(header);
    ASSERT_NE(version, std::string::npos);
    // Lowest byte of the version number; the other three are zero already, so the entry now claims
    // version 3.
    older[version + 4] = 3;

    OstrakVisitsSystem target;
    ASSERT_TRUE(ApplyBytes(target, current));
    ASSERT_TRUE(ApplyBytes(target, current));  // the first entry waits in the pool
    ASSERT_TRUE(ApplyBytes(target, older));
    ASSERT_NE(target.PostponedVisit, nullptr);
    EXPECT_EQ(target.PostponedVisit->Name, NameString("Old"));
    // The entry read over had all four values set. Since version 3 does not carry them, each must
    // be put back to its default and not left as it was.
    EXPECT_FALSE(target.PostponedVisit->isImportant);
    EXPECT_FALSE(target.PostponedVisit->isRepetable);
    EXPECT_EQ(target.PostponedVisit->FixedSpawnHour, -1);
    EXPECT_EQ(target.PostponedVisit->FixedExitHour, -1);
}

TEST_F(OstrakVisitsSavedStateTest, AnOlderSystemKeepsWhatItsFormLacksHoweverOftenItIsApplied)
{
    // A form of version 1: no visit types (the list is the first property).
    OstrakVisitsSystem source;
    FillSchedulable(source, 3);
    source.LastHelperDay = 6;
    const std::string current = CaptureBytes(source);
    // Marker, version 2 and a count of zero visit types, as the source has none. The next line
    // makes sure of this layout before the bytes are cut.
    const std::string header("\x0d\xd0\xad\xde\x02\x00\x00\x00\x00\x00\x00\x00", 12);
    ASSERT_EQ(current.compare(0, header.size(), header), 0);
    std::string older = current;
    // Removes the empty type count, which version 1 does not have, and then lowers the version to
    // match.
    older.erase(8, 4);
    older[4] = 1;
    // And one of version 0, which holds no property at all.
    const std::string none("\x0d\xd0\xad\xde\x00\x00\x00\x00", 8);

    OstrakVisitsSystem target;
    // Gives the target a visit type and active visits: the old form has no place for the former
    // but does store a list for the latter.
    Fill(target);
    const std::string filled = CaptureBytes(target);
    // Live state and spare change places with each apply, so what the form lacks has to be carried
    // over every time; a single pass would not show a loss on the next one.
    for (int again = 0; again < 3; ++again)
    {
        SCOPED_TRACE(again);
        ASSERT_TRUE(ApplyBytes(target, older));
        ASSERT_EQ(target.VisitTypes.Size(), 1);
        EXPECT_EQ(target.VisitTypes[0]->Priority, 4u);
        ASSERT_EQ(target.Visits.Size(), 3);
        EXPECT_EQ(target.Visits[2].Visit->Name, NameString("Asker2"));
        // The old form does hold this list, and it is empty, so the filled one is cleared. A list
        // saved as empty is not the same as a list the form lacks.
        EXPECT_TRUE(target.ActiveVisits.IsEmpty());
        EXPECT_EQ(target.LastHelperDay, 6u);
    }
    // The current form replaces them with its own (none, and the
    // configuration has none to copy).
    ASSERT_TRUE(ApplyBytes(target, current));
    EXPECT_TRUE(target.VisitTypes.IsEmpty());

    OstrakVisitsSystem whole;
    Fill(whole);
    for (int again = 0; again < 3; ++again)
    {
        // A header alone is still a valid save. It replaces nothing, so the captured bytes must
        // match the filled state exactly after each apply, including the null slot.
        ASSERT_TRUE(ApplyBytes(whole, none));
        EXPECT_EQ(CaptureBytes(whole), filled);
    }
}
