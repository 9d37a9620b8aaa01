/*
 * Checks that the class readers of OstrakVisitEntryReader and the generic property loop agree on
 * what a saved visit means. Helpers build entries whose contents follow from a seed, save them,
 * and read the bytes back through ReadFast or ReadGeneric, and SameState then compares the results
 * property by property. The tests cover whole records, records of an earlier version made by
 * cutting bytes out of a current one, truncated and damaged records, and complete saves of the
 * visits system applied one after another. The offsets in the hand-edited records depend on the
 * binary layout, so a change to the saved properties means working them out again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Visits/OstrakVisitEntryReader.h"
#include "Support/TestHelpers.h"
#include "OstrakVisitsTestSupport.h"

using VisitsTestSupport::VisitsFixture;

namespace
{
// The seed goes onto the end of the text, so Text("Item", 10) is "Item10" and two seeds give names
// that can be told apart.
NameString Text(const char* what, int seed) { return NameString((what + std::to_string(seed)).c_str()); }

// Items with their table index; a list that is looked up again after a
// load (the item table here has none of them) holds -1.
DynArray<OstrakSimpleItemListEntry> Items(int seed, int count, bool indexed = true)
{
    DynArray<OstrakSimpleItemListEntry> items;
    for (int i = 0; i < count; ++i)
    {
        // Items(1, 2) gives "Item10" with index 7 and count 2, then "Item11" with index 8 and
        // count 3. Name, index and count all differ between neighbours, so a reader that mixes up
        // elements shows.
        OstrakSimpleItemListEntry item;
        item.Name = Text("Item", seed * 10 + i);
        item.Index = indexed ? 7 + i : -1;
        item.Count = uint32_t(seed + i + 1);
        items.Add(item);
    }
    return items;
}

// Every saved property of the base level away from a new entry's value;
// a larger seed gives longer lists.
void FillBase(OstrakVisitEntry& e, int seed)
{
    e.Name = Text("Visit", seed);
    // Seeds 1 and 2 give 1 and 2, while seeds 0 and 3 give 0. The check that each property was
    // moved away from its new value therefore uses seed 1.
    e.Type = uint32_t(seed % 3);
    e.VisitTitle = Text("Title", seed);
    e.VisitDescription = Text("Description", seed);
    // The bound is inclusive: seed 0 still gives one element in each list, seed 1 two and seed 2
    // three.
    for (int i = 0; i <= seed; ++i)
    {
        e.TemplatesToSpawn.Add(Text("Characters/Visitor", i));
        e.TagsForSawnedEntities.Add(Text("Tag", seed + i));
        e.SpeechTagsForSawnedEntities.Add(Text("Speech", i));
    }
    e.SpeechVariantForSawnedEntities = Text("Variant", seed);
    e.PortraitTextureName = Text("Portrait", seed);
    e.PortraitTextureTileData = Vector(0.25f * seed, 0.5f, 0.75f, 0.125f);
    // Adding 1 after the modulo keeps the state in 1 to 5 and the dependency below in 1 to 3, so
    // neither is 0 for a seed that is not negative.
    e.State = uint32_t(1 + seed % 5);
    e.ChildDependency = uint32_t(1 + seed % 3);
    e.isImportant = true;
    e.isRepetable = true;
    e.FixedSpawnHour = 8 + seed;
    e.FixedExitHour = 20 - seed;
    e.CanBePostponed = true;
    e.NeverendingPostpone = true;
    e.FixedDaysPostpone = 3 + seed;
    e.Postponed = true;
    e.PostponedVisitDescription = Text("Later", seed);
    e.PostponedVisitTitle = Text("LaterTitle", seed);
    e.StoryEnabled = true;
    e.InitialVisit = true;
    e.PositiveNextVisitName = Text("Yes", seed);
    e.NegativeNextVisitName = Text("No", seed);
}

// A class name for failure messages with the function that makes a filled entry. Make returns a
// raw pointer from new, and the caller has to give it an owner.
struct VisitClass
{
    const char* Name;
    std::function<OstrakVisitEntry*(int seed)> Make;
};

// The classes of the sample's visits, each with every saved property set.
const std::vector<VisitClass>& SampleClasses()
{
    // Built once, at the first call, so the returned reference stays valid. The order counts: the
    // save test picks classes by their position here.
    static const std::vector<VisitClass> classes = {
        {"OstrakVisitEntry",
         [](int seed) {
             auto* e = new OstrakVisitEntry();
             FillBase(*e, seed);
             return e;
         }},
        {"OstrakGiveItemsVisitEntry",
         [](int seed) {
             auto* e = new OstrakGiveItemsVisitEntry();
             FillBase(*e, seed);
             e->ItemsToGive = Items(seed, seed + 1, false);
             return e;
         }},
        {"OstrakDemandItemsVisitEntry",
         [](int seed) {
             auto* e = new OstrakDemandItemsVisitEntry();
             FillBase(*e, seed);
             // With seed 1 there are two sets, one holding Item10 and one holding Item20 and
             // Item21. Inner and outer lists both change length between seeds.
             e->Demands.Resize(seed + 1);
             for (int i = 0; i <= seed; ++i)
                 e->Demands[i].Items = Items(seed + i, i + 1);
             // A new demand has alms mode on, so false is the value that shows whether the byte
             // was read.
             e->AlmsMode = false;
             e->Reward = Items(seed + 5, seed + 2);
             return e;
         }},
        {"OstrakJoiningDwellerVisitEntry",
         [](int seed) {
             auto* e = new OstrakJoiningDwellerVisitEntry();
             FillBase(*e, seed);
             e->NeededFreeDwellerSlots = 3 + seed;
             return e;
         }},
        {"OstrakEndWarVisitEntry",
         [](int seed) {
             auto* e = new OstrakEndWarVisitEntry();
             FillBase(*e, seed);
             return e;
         }},
    };
    return classes;
}

std::vector<char> SavedForm(OstrakVisitEntry& entry)
{
    // Two passes: a null buffer asks for the size alone, and the second call fills the buffer. The
    // entry must not change in between.
    std::vector<char> bytes(entry.SolidSerialize(nullptr, 0));
    entry.SolidSerialize(bytes.data(), 0);
    return bytes;
}

// A new entry of the same class.
std::unique_ptr<OstrakVisitEntry> NewLike(const OstrakVisitEntry& entry)
{
    // The object comes from the entry's own property manager, so a derived entry passed as its
    // base still gives a new one of the derived class.
    return std::unique_ptr<OstrakVisitEntry>(
        static_cast<OstrakVisitEntry*>(entry.GetPropertyManager()->CreateFunction()));
}

bool SameState(const OstrakVisitEntry& a, const OstrakVisitEntry& b)
{
    // The managers are compared first because ObjectsEqual goes by the property list of a's class,
    // which fits b only if both are of the same class. Entries of different classes are simply
    // unequal.
    return a.GetPropertyManager() == b.GetPropertyManager() && a.GetPropertyManager()->ObjectsEqual(&a, &b);
}

// Reads with the class's reader: its answer.
uint32_t ReadFast(OstrakVisitEntry& entry, const std::vector<char>& bytes, size_t size)
{
    // A class without a reader gives 0, which cannot equal the size of a record that holds
    // anything.
    OstrakVisitEntryReader::ReadFunction read = OstrakVisitEntryReader::ForClass(entry.GetPropertyManager());
    if (!read)
        return 0;
    // Exactly the bytes on the heap: a read past them stops the sanitised run.
    std::unique_ptr<char[]> copy(new char[size ? size : 1]);
    // Size may be less than the whole record, which is how the test of cut records passes a
    // prefix. It must not exceed bytes.size().
    std::copy(bytes.begin(), bytes.begin() + long(size), copy.get());
    return read(entry, copy.get(), copy.get() + size, 0);
}

// The same exact-size copy for the property loop. The answer is the number of bytes read, or
// RTTI_READ_FAILED.
uint32_t ReadGeneric(OstrakVisitEntry& entry, const std::vector<char>& bytes, size_t size)
{
    std::unique_ptr<char[]> copy(new char[size ? size : 1]);
    std::copy(bytes.begin(), bytes.begin() + long(size), copy.get());
    return entry.SolidDeserialize(copy.get(), copy.get() + size, 0);
}

class OstrakVisitEntryReaderTest : public VisitsFixture
{
};
}  // namespace

TEST_F(OstrakVisitEntryReaderTest, TheClassReaderAndThePropertyLoopReadTheSameState)
{
    for (const VisitClass& c : SampleClasses())
    {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<OstrakVisitEntry> one(c.Make(1)), two(c.Make(2));
        // A missing reader stops the test here, before ReadFast could turn it into a puzzling size
        // mismatch.
        ASSERT_NE(OstrakVisitEntryReader::ForClass(one->GetPropertyManager()), nullptr);
        // The fixture reaches every saved property.
        std::unique_ptr<OstrakVisitEntry> fresh = NewLike(*one);
        // A property that still had its new value would compare equal even if a reader skipped it,
        // so the comparisons further down would prove nothing about it.
        for (const RTTIPropertyManager* level : one->GetPropertyManager()->AncestorsByName)
            for (const RTTIProperty* property : level->Properties)
                if (property->GetType() != PROPERTY_GROUP)
                    EXPECT_FALSE(property->Equals(one.get(), fresh.get())) << property->GetName();

        // Each form read over an entry holding the other (lists grow and
        // shrink, names change) and into a new one; a new entry's form
        // (names and lists empty) read over a filled one.
        std::unique_ptr<OstrakVisitEntry> blank = NewLike(*one);
        for (OstrakVisitEntry* source : {one.get(), two.get(), blank.get()})
        {
            const std::vector<char> bytes = SavedForm(*source);
            std::unique_ptr<OstrakVisitEntry> generic = NewLike(*source);
            // The answer must be the full size: a reader that stops early would leave whatever
            // follows the record out of step.
            ASSERT_EQ(ReadGeneric(*generic, bytes, bytes.size()), bytes.size());
            EXPECT_TRUE(SameState(*generic, *source));
            // Source one is read over seed 2, so three templates shrink to two. Source two is read
            // over seed 1, so two grow to three. The blank one is also read over seed 1 and must
            // empty its lists.
            std::unique_ptr<OstrakVisitEntry> over(c.Make(source == one.get() ? 2 : 1));
            ASSERT_EQ(ReadFast(*over, bytes, bytes.size()), bytes.size());
            EXPECT_TRUE(SameState(*over, *generic));
            std::unique_ptr<OstrakVisitEntry> made = NewLike(*source);
            ASSERT_EQ(ReadFast(*made, bytes, bytes.size()), bytes.size());
            EXPECT_TRUE(SameState(*made, *generic));
        }
    }
    // Classes whose layout has no reader of its own.
    EXPECT_EQ(OstrakVisitEntryReader::ForClass(OstrakWoundsVisitEntry::BuildPropertyManager()), nullptr);
    EXPECT_EQ(OstrakVisitEntryReader::ForClass(OstrakDemandCharacterVisitEntry::BuildPropertyManager()), nullptr);
}

TEST_F(OstrakVisitEntryReaderTest, AnOlderRecordIsLeftToThePropertyLoop)
{
    // A demand whose own level is of version 1: no alms mode, no reward.
    OstrakDemandItemsVisitEntry current;
    FillBase(current, 1);
    current.Demands.Resize(1);
    current.Demands[0].Items = Items(1, 1);
    // With no reward the list is saved as a bare 4-byte count, so a fixed number of bytes can be
    // cut out below.
    current.Reward.Reset();
    const std::vector<char> bytes = SavedForm(current);
    // Version header (8), the demands (4 + 4 + an item "Item10" + 4 + 4),
    // the alms byte and the reward's count.
    const size_t demands = 8 + 4 + 4 + (2 + 6) + 4 + 4;
    // The sum above is 32, so byte 32 is the alms mode and bytes 33 to 36 are the reward's count.
    // These checks stop the test if the layout has moved, before the wrong bytes are cut. Byte 4
    // is the low byte of the version.
    ASSERT_EQ(bytes[4], 2);
    ASSERT_EQ(bytes[demands], 1);
    ASSERT_EQ(bytes[demands + 1], 0);
    std::vector<char> older(bytes.begin(), bytes.begin() + long(demands));
    older[4] = 1;
    // Copying goes on at byte 37, where the base level starts, so the record is five bytes shorter
    // than the current one.
    older.insert(older.end(), bytes.begin() + long(demands + 1 + 4), bytes.end());
    OstrakDemandItemsVisitEntry fast, generic;
    fast.AlmsMode = generic.AlmsMode = true;
    EXPECT_EQ(ReadFast(fast, older, older.size()), OstrakVisitEntryReader::NotRead);
    ASSERT_EQ(ReadGeneric(generic, older, older.size()), older.size());
    // The name belongs to the base level behind the cut, so a match shows that the loop was still
    // in step after the shorter level.
    EXPECT_EQ(generic.Name, current.Name);
    // The record has no alms byte, so the value set before the read has to stay.
    EXPECT_TRUE(generic.AlmsMode);
    ASSERT_EQ(generic.Demands.Size(), 1);

    // A schedulable-visit record of version 2 has no event.
    OstrakVisit record;
    record.ValidFromDay = 3;
    record.FixedDaysAfterPassRequirments = 4;
    const RTTIPropertyManager* manager = OstrakVisit::BuildPropertyManager();
    std::vector<char> saved(manager->WriteBinary(nullptr, &record, 0));
    manager->WriteBinary(saved.data(), &record, 0);
    // The head reader stops in front of the entry. A null entry takes a single byte, hence the
    // size less one.
    ASSERT_EQ(OstrakVisitEntryReader::ReadVisitHead(record, saved.data(), saved.data() + saved.size()),
              saved.size() - 1);  // all but the null entry
    ASSERT_EQ(saved[4], 3);
    saved[4] = 2;
    saved.erase(saved.begin() + 8 + 12 + 1);  // the empty event
    OstrakVisit read;
    // The version alone decides: the class reader takes the current layout and leaves version 2 to
    // the loop, which is then expected to use up the shortened record.
    EXPECT_EQ(OstrakVisitEntryReader::ReadVisitHead(read, saved.data(), saved.data() + saved.size()),
              OstrakVisitEntryReader::NotRead);
    ASSERT_EQ(manager->ReadBinary(saved.data(), saved.data() + saved.size(), &read, 0), saved.size());
    EXPECT_EQ(read.ValidFromDay, 3);
    EXPECT_EQ(read.FixedDaysAfterPassRequirments, 4);
}

TEST_F(OstrakVisitEntryReaderTest, ACutOrDamagedRecordIsRefusedByBoth)
{
    // An ASSERT in this lambda leaves the lambda and not the test, so the log check at the end
    // runs even after such a failure.
    std::string log = TestSupport::Stderr([&] {
        for (const VisitClass& c : SampleClasses())
        {
            SCOPED_TRACE(c.Name);
            std::unique_ptr<OstrakVisitEntry> source(c.Make(1));
            const std::vector<char> bytes = SavedForm(*source);
            // Tries each length from one byte up to one short of the whole. Both entries are new
            // each time, so what a refused read left behind cannot affect the next length.
            for (size_t cut = 1; cut < bytes.size(); ++cut)
            {
                std::unique_ptr<OstrakVisitEntry> over(c.Make(2));
                EXPECT_EQ(ReadFast(*over, bytes, cut), OstrakVisitEntryReader::NotRead) << cut;
                std::unique_ptr<OstrakVisitEntry> generic = NewLike(*source);
                EXPECT_EQ(ReadGeneric(*generic, bytes, cut), RTTI_READ_FAILED) << cut;
            }
            // A count the rest cannot hold, and a newer version of the base level.
            std::vector<char> lying = bytes, newer = bytes;
            // The length is given because the text contains zero bytes; without it the string
            // would end after the 4. The search is needed since a derived class saves its own
            // level ahead of the base level.
            const std::string header("\x0d\xd0\xad\xde\x04\x00\x00\x00", 8);
            const size_t base = std::string(bytes.begin(), bytes.end()).find(header);
            ASSERT_NE(base, std::string::npos);
            newer[base + 4] = 5;
            // The templates' count follows the name, type, title and description.
            const size_t templates = base + 8 + (2 + source->Name.GetLength()) + 4 +
                                     (2 + source->VisitTitle.GetLength()) + (2 + source->VisitDescription.GetLength());
            // With seed 1 the offset is 8 + 8 + 4 + 8 + 14 = 42 bytes past the start of the base
            // level. The check confirms that a count of 2 is found there.
            ASSERT_EQ(lying[templates], char(source->TemplatesToSpawn.Size()));
            // This is the top byte of a little-endian count, so 2 becomes 0x7f000002. It is still
            // positive as a signed number, so a test for negative counts alone would not catch it.
            lying[templates + 3] = '\x7f';
            for (const std::vector<char>* damaged : {&lying, &newer})
            {
                std::unique_ptr<OstrakVisitEntry> over(c.Make(2));
                EXPECT_EQ(ReadFast(*over, *damaged, damaged->size()), OstrakVisitEntryReader::NotRead);
                std::unique_ptr<OstrakVisitEntry> generic = NewLike(*source);
                EXPECT_EQ(ReadGeneric(*generic, *damaged, damaged->size()), RTTI_READ_FAILED);
            }
        }
    });
    EXPECT_NE(log.find("newer than the class's 4"), std::string::npos);
}

TEST_F(OstrakVisitEntryReaderTest, SavesAppliedInTurnEachReadWhole)
{
    // Two saves whose records hold entries of the sample's classes in
    // another order: applied in turn, every entry is read over one of
    // another class or of the same class with other values.
    auto fill = [](OstrakVisitsSystem& s, int seed) {
        const std::vector<VisitClass>& classes = SampleClasses();
        // Two rounds over the classes. As the seed follows i % 3, a class comes back with other
        // values: in the first save OstrakVisitEntry is made with seed 0 at i = 0 and with seed 2
        // at i = 5.
        for (size_t i = 0; i < 2 * classes.size(); ++i)
        {
            OstrakVisit visit;
            visit.ValidFromDay = int32_t(i);
            visit.ValidFromEvent = Text("Event", seed + int(i));
            // The system's seed also shifts the class: record 0 is an OstrakVisitEntry in the
            // first save and an OstrakGiveItemsVisitEntry in the second.
            visit.Visit = classes[(i + size_t(seed)) % classes.size()].Make(seed + int(i % 3));
            s.Visits.Add(visit);
        }
        OstrakFixedTimeVisit fixed;
        fixed.Day = 4 + seed;
        fixed.Visit = classes[size_t(seed) % classes.size()].Make(seed);
        s.FixedTimeVisits.Add(fixed);
        s.PostponedVisit = classes[size_t(seed + 1) % classes.size()].Make(seed);
    };
    auto capture = [](OstrakVisitsSystem& s) {
        std::string bytes(s.Capture(nullptr), '\0');
        s.Capture(&bytes[0]);
        return bytes;
    };
    OstrakVisitsSystem a, b;
    fill(a, 0);
    fill(b, 1);
    const std::string first = capture(a), second = capture(b);
    OstrakVisitsSystem target;
    // One target takes all six saves, so each is applied over what the one before it left. The
    // sequence includes an empty start, changes in both directions and the same save twice
    // running.
    for (const std::string* bytes : {&first, &second, &first, &second, &second, &first})
    {
        bool applied = false;
        TestSupport::Stderr([&] { applied = target.Apply(bytes->data(), uint32_t(bytes->size())); });
        ASSERT_TRUE(applied);
        // Capturing again must give the same bytes, which covers the records, the fixed-time
        // visits and the postponed visit in one comparison.
        EXPECT_EQ(capture(target), *bytes);
    }
}
