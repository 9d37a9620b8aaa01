/*
 * Tests loot generation in two stages. Generate turns a definition's fixed and random pools into a
 * list of names and counts, drawing from the global random words and the global item table;
 * Distribute then moves such a list into the containers of a scene and leaves in it what could not
 * be placed yet. The first fixture replaces the item table and restores the random words around
 * each test, since both are shared by the whole process. Expected draws come from a separate
 * script model or from repeating the random step by hand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "Core/RandomSeed.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakLootGenerator.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::Stderr;

// Makes a row of the item table. A group above 0 keeps the item from generators limited to a lower
// group.
OstrakItemElementConfig Item(const char* name, float value, std::initializer_list<const char*> tags,
                             uint8_t group = 0)
{
    OstrakItemElementConfig item;
    item.Name = NameString(name);
    item.Value = value;
    item.MinLootLocationGroup = group;
    for (const char* tag : tags)
        item.Tags.Add(NameString(tag));
    return item;
}

OstrakRandomItemPoolItemEntry Drawn(const char* name)
{
    OstrakRandomItemPoolItemEntry entry;
    entry.Name = NameString(name);
    return entry;
}

// A fixed pool entry with quantity bounds. Equal bounds give an exact count, and an empty name
// together with tags selects by tag instead.
OstrakItemPoolItemEntry Fixed(const char* name, uint32_t lo, uint32_t hi)
{
    OstrakItemPoolItemEntry entry;
    entry.Name = NameString(name);
    entry.MinQuantity = lo;
    entry.MaxQuantity = hi;
    return entry;
}

// Returns a pointer into the list, so it must not be used after the list changes. Null means the
// item is not listed at all, which CountOf cannot tell from an entry with count 0.
const OstrakSimpleItemListEntry* Find(const DynArray<OstrakSimpleItemListEntry>& list, const char* name)
{
    for (const OstrakSimpleItemListEntry& e : list)
        if (e.Name == NameString(name))
            return &e;
    return nullptr;
}

uint32_t CountOf(const DynArray<OstrakSimpleItemListEntry>& list, const char* name)
{
    const OstrakSimpleItemListEntry* e = Find(list, name);
    return e ? e->Count : 0;
}

// Sums units, not entries: Two x2 and Four x0 give 2.
uint32_t Total(const DynArray<OstrakSimpleItemListEntry>& list)
{
    uint32_t n = 0;
    for (const OstrakSimpleItemListEntry& e : list)
        n += e.Count;
    return n;
}

// A small item table (One, Two, Four worth 1, 2, 4; Deep only for group 1 and
// above; Dust worth nothing), the random words saved and restored.
class OstrakLootGeneratorTest : public testing::Test
{
protected:
    // The order of the rows matters: the container weight test picks One, Two and Dust by index 0,
    // 1 and 4.
    void SetUp() override
    {
        SavedSeed = gRandomSeed;
        gOstrakItemConfig.Clear();
        gOstrakItemConfig.Entries.Add(Item("One", 1.0f, {"Scavengable", "Loot"}));
        gOstrakItemConfig.Entries.Add(Item("Two", 2.0f, {"Scavengable", "Loot"}));
        gOstrakItemConfig.Entries.Add(Item("Four", 4.0f, {"Scavengable", "Loot"}));
        gOstrakItemConfig.Entries.Add(Item("Deep", 1.0f, {"Scavengable", "Loot"}, 1));
        gOstrakItemConfig.Entries.Add(Item("Dust", 0.0f, {"Junk"}));
    }
    void TearDown() override
    {
        gOstrakItemConfig.Clear();
        gRandomSeed = SavedSeed;
    }
    // Sets all three random words, so that a test's draws do not depend on what ran before it. The
    // first is the word that the pool draws step, as the budget test below shows.
    static void Seed(uint32_t lcg, uint32_t z, uint32_t w)
    {
        gRandomSeed.Words[0] = lcg;
        gRandomSeed.Words[1] = z;
        gRandomSeed.Words[2] = w;
    }

    RandomSeed SavedSeed;
};
}  // namespace

TEST_F(OstrakLootGeneratorTest, WeightedDrawsFollowTheModelAndInverseValueShares)
{
    const uint32_t draws = 100000;
    const uint32_t lcg = 12345;
    Seed(lcg, 7, 9);
    OstrakLootGeneratorConfig g;
    // Equal bounds fix the number of draws at exactly 100000.
    g.MinRandomItems = g.MaxRandomItems = draws;
    for (const char* name : {"One", "Two", "Four"})
        g.RandomPool.Add(Drawn(name));
    DynArray<OstrakSimpleItemListEntry> list;
    // An item's weight is the inverse of its value: 1, 1/2 and 1/4 add up to 1.75, so One gets
    // 1/1.75 = 4/7 of the draws, or about 57143 units.
    OstrakLootGenerator(&g).Generate(list);

    int status = 0;
    // The script gets the same starting word, the number of draws and the three values. Its counts
    // must match exactly, not just roughly, so a change in the order or number of random steps
    // fails here even when the shares stay right.
    const auto model = TestSupport::ParseKeyValueLines(
        TestSupport::RunTestScript("loot_draw_model.py", std::to_string(lcg) + " " + std::to_string(draws) + " 1 2 4",
                                   &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(model.count("p"), 1u);
    EXPECT_EQ(std::to_string(CountOf(list, "One")), model.at("count_0"));
    EXPECT_EQ(std::to_string(CountOf(list, "Two")), model.at("count_1"));
    EXPECT_EQ(std::to_string(CountOf(list, "Four")), model.at("count_2"));
    EXPECT_EQ(Total(list), draws);
    // Shares 4/7, 2/7, 1/7 hold: the chi-square test does not reject them.
    EXPECT_GT(std::atof(model.at("p").c_str()), 0.01) << model.at("chi2");
}

TEST_F(OstrakLootGeneratorTest, TheRandomCountNeverReachesTheMaximumUnlessItIsTheMinimum)
{
    // The upper bound is exclusive: 1..3 gives 1 or 2, and 0..1 gives nothing but 0. Equal bounds
    // are the exception, so 3..3 gives 3 rather than an empty range.
    struct Case
    {
        uint32_t Min, Max;
        std::set<uint32_t> Seen;
    } cases[] = {{1, 3, {1, 2}}, {3, 3, {3}}, {0, 1, {0}}};
    for (const Case& c : cases)
    {
        std::set<uint32_t> seen;
        // 79 seeds are enough for both counts of the 1..3 case to turn up. Comparing whole sets
        // checks that no other count appears and also that no expected one is missing.
        for (uint32_t seed = 1; seed < 80; ++seed)
        {
            // Wide words: the first carry draws of small ones are all even.
            Seed(seed * 977u, seed * 2246822519u + 1u, seed * 2654435761u + 77777u);
            OstrakLootGeneratorConfig g;
            g.MinRandomItems = c.Min;
            g.MaxRandomItems = c.Max;
            // With a single candidate of nonzero value each draw yields a unit, so the total
            // equals the count that was drawn.
            g.RandomPool.Add(Drawn("One"));
            DynArray<OstrakSimpleItemListEntry> list;
            OstrakLootGenerator(&g).Generate(list);
            seen.insert(Total(list));
        }
        EXPECT_EQ(seen, c.Seen) << c.Min << ".." << c.Max;
    }
}

TEST_F(OstrakLootGeneratorTest, AGroupLimitOfZeroNeverYieldsDeeperItems)
{
    OstrakLootGeneratorConfig g;
    g.MinRandomItems = g.MaxRandomItems = 200;  // empty pool: every scavengable item
    // The nameless entry draws its 50 units among the items tagged Loot, and Deep is one of them.
    OstrakItemPoolItemEntry tagged = Fixed("", 50, 50);
    tagged.Tags.Add(NameString("Loot"));
    g.FixedPool.Add(tagged);
    // Naming Deep outright must not get round the limit either.
    g.FixedPool.Add(Fixed("Deep", 5, 5));
    Seed(99, 5, 6);
    DynArray<OstrakSimpleItemListEntry> limited;
    // Deep needs group 1, so a limit of 0 shuts it out of the random draws, the tagged entry and
    // the named entry alike.
    OstrakLootGenerator(&g, 0).Generate(limited);
    EXPECT_EQ(Find(limited, "Deep"), nullptr);
    // 200 random units plus 50 tagged ones. The five of Deep are dropped and not replaced by
    // another item.
    EXPECT_EQ(Total(limited), 250u);

    Seed(99, 5, 6);
    DynArray<OstrakSimpleItemListEntry> open;
    // Without the second argument Deep is allowed. Its fixed entry gives 5, and the random and
    // tagged draws may add more, hence a lower bound and not an exact count.
    OstrakLootGenerator(&g).Generate(open);
    EXPECT_GE(CountOf(open, "Deep"), 5u);
}

TEST_F(OstrakLootGeneratorTest, RepeatedItemsMergeIntoOneEntryAndAnEmptyRangeStillListsTheItem)
{
    OstrakLootGeneratorConfig g;
    g.FixedPool.Add(Fixed("Two", 1, 1));
    g.FixedPool.Add(Fixed("Four", 3, 0));  // an empty range: listed with count 0
    g.FixedPool.Add(Fixed("Two", 1, 1));
    g.FixedPool.Add(Fixed("Gold", 2, 2));  // no such item: nothing
    DynArray<OstrakSimpleItemListEntry> list;
    OstrakLootGenerator(&g).Generate(list);
    // Entries keep the order of first appearance: Two is listed once with 1 + 1 = 2 although Four
    // stands between its two pool entries.
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list[0].Name, NameString("Two"));
    EXPECT_EQ(list[0].Count, 2u);
    EXPECT_EQ(list[1].Name, NameString("Four"));
    EXPECT_EQ(list[1].Count, 0u);
}

TEST_F(OstrakLootGeneratorTest, AllWorthlessCandidatesEndTheDrawsWithoutAHang)
{
    // Both readings of the bounds are tried. Dust is worth 0, so it has no inverse to weigh by,
    // and adding it up could never reach a total of 5.
    for (bool byValue : {false, true})
    {
        OstrakLootGeneratorConfig g;
        g.MinRandomItems = g.MaxRandomItems = 5;
        g.UseValueInRandomPoolBounds = byValue;
        g.RandomPool.Add(Drawn("Dust"));
        g.RandomPool.Add(Drawn("Dust"));
        DynArray<OstrakSimpleItemListEntry> list;
        // The diagnostics are captured to keep them out of the test output; the text itself is not
        // checked here.
        Stderr([&] { OstrakLootGenerator(&g).Generate(list); });
        EXPECT_EQ(list.Size(), 0) << byValue;
    }
}

TEST_F(OstrakLootGeneratorTest, ADrawThatReachesNoCandidateStillSpendsOneUnitOfTheBudget)
{
    // Five draws of the shared word, each reaching nothing: the game's later
    // draws see the word five steps on, as with five reached draws.
    const uint32_t lcg = 4242;
    Seed(lcg, 7, 9);
    OstrakLootGeneratorConfig g;
    g.MinRandomItems = g.MaxRandomItems = 5;
    g.RandomPool.Add(Drawn("Dust"));
    DynArray<OstrakSimpleItemListEntry> list;
    Stderr([&] { OstrakLootGenerator(&g).Generate(list); });
    // Repeats the generator's step by hand, with unsigned wraparound at 2^32 as part of it. The
    // first step takes 4242 to 4242 * 214013 + 2531011 = 910374157.
    uint32_t expected = lcg;
    for (int i = 0; i < 5; ++i)
        expected = expected * 214013u + 2531011u;
    // Ending the loop early after a draw that reaches nothing would leave this word fewer than
    // five steps on and shift the results of later draws.
    EXPECT_EQ(gRandomSeed.Words[0], expected);
    EXPECT_EQ(list.Size(), 0);
}

TEST_F(OstrakLootGeneratorTest, AContainerWeighsByItsFirstMatchWhileTheUnitFitsElseByItsBestTag)
{
    OstrakLootGenerator::LootContainerInfo box;
    box.Info.MaxTotalValue = 10.0f;
    // Other has the highest weight but matches none of the cases, so taking a plain maximum would
    // fail. Loot comes before Scavengable with a lower weight, which makes the first matching tag
    // (3) and the best one (4) differ.
    const struct
    {
        const char* Name;
        bool Tag;
        float Weight;
    } accepted[] = {{"Other", false, 9.0f}, {"Two", false, 5.0f}, {"Loot", true, 3.0f}, {"Scavengable", true, 4.0f}};
    for (const auto& a : accepted)
    {
        // The three lists are parallel: index i in each describes the same accepted entry, so they
        // must grow together.
        box.Info.Names.Add(NameString(a.Name));
        box.Info.TagFlags.Add(a.Tag);
        box.Info.Weights.Add(a.Weight);
    }
    const OstrakItemElementConfig& two = gOstrakItemConfig.Entries[1];
    const OstrakItemElementConfig& one = gOstrakItemConfig.Entries[0];
    const OstrakItemElementConfig& dust = gOstrakItemConfig.Entries[4];
    // A unit fits when Fill + Value is at most 10: for Two, 8 + 2 = 10 fits and 9 + 2 = 11 does
    // not. For One, 9.5 + 1 = 10.5 is over, so the weight moves from the first tag's 3 to the best
    // tag's 4. No match at all gives -1.
    struct Case
    {
        const OstrakItemElementConfig* Item;
        float Fill, Value, Weight;
    } cases[] = {
        {&two, 0.0f, 2.0f, 5.0f},   // the name entry comes first
        {&two, 8.0f, 2.0f, 5.0f},   // exactly full still fits
        {&two, 9.0f, 2.0f, 4.0f},   // over capacity: the name counts for nothing, the best tag wins
        {&one, 0.0f, 1.0f, 3.0f},   // first matching tag
        {&one, 9.5f, 1.0f, 4.0f},
        {&dust, 0.0f, 0.0f, -1.0f}, // nothing matches
    };
    for (const Case& c : cases)
    {
        box.Fill = c.Fill;
        EXPECT_EQ(OstrakLootGenerator::GetContainerWeight(box, c.Item->Name, c.Value, c.Item->Tags), c.Weight)
            << c.Item->Name.GetText() << " fill " << c.Fill;
    }
}

// ---------------------------------------------------------------------------
// Distribution over the scene's containers

namespace
{
// Adds boxes with a loot component to the scene fixture. Distribute takes its list as input and
// output, so these tests check both the containers and what is left in the list.
class OstrakLootDistributionTest : public LocationTest::SceneFixture
{
protected:
    // A container holding only units of `name` by name, up to `capacity`.
    OstrakItemEntity* NamedBox(const char* entity, const char* name, float capacity, float x)
    {
        OstrakItemEntity* box = MakeItem(entity, x);
        OstrakLootComponentConfig* loot = new OstrakLootComponentConfig();
        loot->MaxTotalValue = capacity;
        OstrakLootItemEntry entry;
        entry.Name = NameString(name);
        entry.Weight = 10;
        loot->ItemPool.Add(entry);
        box->AdditionalComponents.Add(loot);  // the entity owns the configuration
        // The component goes on the entity's host, where the loot query finds it. It refers to the
        // configuration stored on the line above, which the entity keeps.
        box->Host.AddComponent(loot->CreateComponent());
        return box;
    }
    static OstrakSimpleItemListEntry Entry(const char* name, uint32_t count)
    {
        OstrakSimpleItemListEntry entry;
        entry.Name = NameString(name);
        entry.Count = count;
        return entry;
    }
};
}  // namespace

TEST_F(OstrakLootDistributionTest, ANameEntryRefusesWhatExceedsItsCapacityAndTheRestIsPlacedRandomly)
{
    OstrakItemEntity* box = NamedBox("Box", "Wood", 2.0f, 0.0f);
    DynArray<OstrakSimpleItemListEntry> list;
    list.Add(Entry("Wood", 5));
    list.Add(Entry("Gold", 1));
    OstrakLootGeneratorConfig definition;
    // Distribution works from the list alone here, so the definition can stay at its defaults.
    const std::string err = Stderr([&] { OstrakLootGenerator(&definition).Distribute(list); });
    // Gold is taken off the list although no such item exists; it is reported twice, as unknown
    // and as having no container.
    EXPECT_EQ(list.Size(), 0);
    // Two fit by name; the other three go at random to the only container.
    EXPECT_EQ(box->EquipmentContainer.GetItemCount(NameString("Wood")), 5);
    // The message gives what is left over, 5 - 2 = 3, not the requested 5.
    EXPECT_NE(err.find("LootGenerator: Item [Wood] of quantity [3] has no designated container and is placed randomly"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("LootGenerator: Item [Gold] not found!"), std::string::npos) << err;
    EXPECT_NE(err.find("LootGenerator: Item [Gold] of quantity [1] has no designated container"), std::string::npos)
        << err;
}

TEST_F(OstrakLootDistributionTest, BrokenToysWaitWhileTheStoryTimelineRuns)
{
    // An ordinary item with a value and a tag, so that the running timeline is what holds it back.
    OstrakItemElementConfig toy;
    toy.Name = NameString("BrokenToy");
    toy.Value = 1.0f;
    toy.Tags.Add(NameString("Loot"));
    gOstrakItemConfig.Entries.Add(toy);
    OstrakItemEntity* box = MakeItem("Box", 0.0f, false, 50.0f);
    const NameString saved = gOstrakGlobalState.GameSetup.ActiveTimelineName;
    gOstrakGlobalState.GameSetup.ActiveTimelineName = NameString("KV_Story1");
    DynArray<OstrakSimpleItemListEntry> list;
    list.Add(Entry("BrokenToy", 2));
    list.Add(Entry("Wood", 1));
    OstrakLootGeneratorConfig definition;
    Stderr([&] { OstrakLootGenerator(&definition).Distribute(list); });
    // Restored before the checks: a failing ASSERT leaves the function at once and would otherwise
    // carry the story timeline into later tests.
    gOstrakGlobalState.GameSetup.ActiveTimelineName = saved;
    // The toys stay in the list with their full count for a later distribution, while Wood, which
    // comes after them, is still placed.
    ASSERT_EQ(list.Size(), 1);
    EXPECT_EQ(list[0].Name, NameString("BrokenToy"));
    EXPECT_EQ(list[0].Count, 2u);
    EXPECT_EQ(box->EquipmentContainer.GetItemCount(NameString("Wood")), 1);
    EXPECT_EQ(box->EquipmentContainer.GetItemCount(NameString("BrokenToy")), 0);
}
