/*
 * Tests a scavenging location from its files to its running state: the location configuration and
 * its versions, the loot generators, the state with characters, loot, description and quest
 * modules, and the list of scene files written back to disk. For each test the fixture has a
 * script write the files, mounts them as "scenes" and "common", and fills the global
 * gOstrakItemConfig with five items that the loot tests rely on. The script also models the random
 * generators, so the tests set the words of gRandomSeed and compare their results with its output.
 * These objects are global, so TearDown clears them and restores the seed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakLocationConfig.h"
#include "Ostrak/Data/OstrakLocationStateInfo.h"
#include "Ostrak/Data/OstrakLootGenerator.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Data/OstrakQuestModule.h"
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakScenePreprocessor.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::Stderr;
// One script serves three commands: "files" writes the data, while "picks" and "spawns" print the
// draws expected for given random words.
const char* const Writer = "ostrak_location_writer.py";

// Splits at any run of white space, so the line break at the end of the script's output leaves no
// empty word.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The group is the item's MinLootLocationGroup; a generator with a lower limit leaves the item
// out. The default of 0 keeps an item clear of any limit.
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

// Adds up all entries of that name, so the result is the same whether a generator merges its draws
// or lists them separately. A name that is not in the list gives 0.
uint32_t CountOf(const DynArray<OstrakSimpleItemListEntry>& list, const char* name)
{
    uint32_t n = 0;
    for (const OstrakSimpleItemListEntry& e : list)
        if (e.Name == NameString(name))
            n += e.Count;
    return n;
}

// Files of the independent writer mounted as "scenes"/"common", a small
// item table, the random words saved and restored.
class OstrakLocationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything that can fail, so that TearDown has a valid seed to restore even
        // if the rest of the setup stops early.
        SavedSeed = gRandomSeed;
        Root = TestSupport::MakeTempDir("ostraklocation");
        ASSERT_FALSE(Root.empty());
        int status = 0;
        const std::string out = TestSupport::RunTestScript(Writer, "files " + Root, &status);
        ASSERT_EQ(status, 0) << out;
        Mount("v3");
        gOstrakItemConfig.Clear();
        gOstrakItemConfig.Entries.Add(Item("Wood", 2.0f, {"Scavengable", "Material"}));
        gOstrakItemConfig.Entries.Add(Item("Can", 1.0f, {"Scavengable", "Food"}));
        // Soup is the only item with a group above 0 and, unlike Can, has no "Scavengable" tag.
        gOstrakItemConfig.Entries.Add(Item("Soup", 4.0f, {"Food"}, 3));
        // Dust is worth nothing, so adding it can never bring a total closer to a value bound.
        gOstrakItemConfig.Entries.Add(Item("Dust", 0.0f, {"Junk", "Scavengable"}));
        // At 0.4, a single Pebble would count as 0 if values were cut to whole numbers one by one.
        gOstrakItemConfig.Entries.Add(Item("Pebble", 0.4f, {"Junk"}));
    }
    void TearDown() override
    {
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
        gOstrakItemConfig.Clear();
        gOstrakLootGeneratorListConfig.Clear();
        gOstrakScavengeLocationsConfig.Clear();
        gOstrakScenePreprocessor.ClearSceneFiles();
        gRandomSeed = SavedSeed;
    }
    // Replaces both mounts. The version picks the scene files only; "common" is taken from v3 in
    // either case.
    void Mount(const char* version)
    {
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("scenes", (Root + "/" + version + "/scenes").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/v3/common").c_str()));
    }
    // Word 0 drives the linear congruential generator used for fractions; words 1 and 2 are the
    // state of the multiply-with-carry generator used for picks.
    static void Seed(uint32_t lcg, uint32_t z, uint32_t w)
    {
        gRandomSeed.Words[0] = lcg;
        gRandomSeed.Words[1] = z;
        gRandomSeed.Words[2] = w;
    }

    RandomSeed SavedSeed;
    std::string Root;
};

// Builds a generator with a random pool alone. Each entry names one item, and the bounds limit how
// much is drawn from the pool as a whole.
OstrakLootGeneratorConfig Generator(uint32_t minItems, uint32_t maxItems, std::initializer_list<const char*> pool)
{
    OstrakLootGeneratorConfig g;
    g.MinRandomItems = minItems;
    g.MaxRandomItems = maxItems;
    for (const char* name : pool)
    {
        OstrakRandomItemPoolItemEntry entry;
        entry.Name = NameString(name);
        g.RandomPool.Add(entry);
    }
    return g;
}

// For a FixedPool entry: lo and hi bound the pieces of this one item, or the value to spend when
// byValue is set.
OstrakItemPoolItemEntry Fixed(const char* name, uint32_t lo, uint32_t hi, bool byValue = false)
{
    OstrakItemPoolItemEntry entry;
    entry.Name = NameString(name);
    entry.MinQuantity = lo;
    entry.MaxQuantity = hi;
    entry.UseValueInsteadOfQuantity = byValue;
    return entry;
}
}  // namespace

// ---------------------------------------------------------------------------
// Location configuration

TEST_F(OstrakLocationTest, AMissingFileLeavesAnEmptyUnloadedConfiguration)
{
    OstrakLocationConfig config;
    EXPECT_FALSE(config.Load(NameString("Nowhere")));
    EXPECT_FALSE(config.IsLoaded());
    // The name asked for is kept although the load failed; IsLoaded tells the two cases apart.
    EXPECT_STREQ(config.SceneName.GetText(), "Nowhere");
    EXPECT_EQ(config.PickRandomVersionIndex(), -1);
    // With no versions, index 0 is out of range too, so GetVersion has to check against the count
    // and not merely for negative values.
    for (int index : {-1, 0, 1})
        EXPECT_EQ(config.GetVersion(index), nullptr);
    EXPECT_EQ(config.ScavengeTime, 30.0f);
}

TEST_F(OstrakLocationTest, AllVersionsAreTheSceneVersionsThenTheAdditionalOnesAndAReloadKeepsThem)
{
    OstrakLocationConfig config;
    ASSERT_TRUE(config.Load(NameString("Harbour")));
    EXPECT_STREQ(config.Description.GetText(), "LOC_HARBOUR");
    EXPECT_STREQ(config.CharactersLayer.GetText(), "Characters");
    EXPECT_EQ(config.ScavengeTime, 45.0f);
    EXPECT_EQ(config.FOVWinterDarkenColor.b, 60);
    EXPECT_EQ(config.FOVWinterDarkenColor.Multiplier, 2.0f);
    EXPECT_TRUE(config.DisplayGamepadCombatUI);
    // The second pass looks at the configuration after a reload. If Load appended its versions,
    // the count would be 6 instead of 3.
    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_EQ(config.GetVersionCount(), 3);
        EXPECT_STREQ(config.GetVersion(0)->VersionName.GetText(), "Quiet");
        EXPECT_STREQ(config.GetVersion(1)->VersionName.GetText(), "Busy");
        EXPECT_STREQ(config.GetVersion(1)->VersionTitle.GetText(), "Busy harbour");
        // Index 2 lies past the two scene versions, so it reaches the first of the additional
        // ones.
        EXPECT_STREQ(config.GetVersion(2)->VersionName.GetText(), "Story");
        EXPECT_EQ(config.GetVersion(0)->MusicList.Size(), 2);
        ASSERT_TRUE(config.Load(NameString("Harbour")));
    }
    const OstrakLocationCharacterSetDef* set = config.FindCharacterSet(NameString("Dockers"));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->CharacterSpawnList.Size(), 2);
    const OstrakLocationCharacterInfoDef* guard = OstrakLocationConfig::FindCharacterInfo(*set, NameString("Guard"));
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(guard->PlacedOnScene);
    EXPECT_EQ(guard->ThreatLevel, 2u);

    // A copy keeps the unstored members.
    const OstrakLocationConfig copy(config);
    EXPECT_TRUE(copy.IsLoaded());
    EXPECT_EQ(copy.GetVersionCount(), 3);
}

TEST_F(OstrakLocationTest, RandomPicksFollowTheMultiplyWithCarryModelAndNeverTakeAdditionalVersions)
{
    OstrakLocationConfig config;
    ASSERT_TRUE(config.Load(NameString("Harbour")));
    for (uint32_t seed : {1u, 77u, 123456789u})
    {
        // Derives two different generator words from each seed; seed 1, for example, gives z = 10
        // and w = 0xABCC.
        const uint32_t z = seed * 7u + 3u, w = seed ^ 0xABCDu;
        const std::string expected = TestSupport::RunTestScript(
            Writer, "picks " + std::to_string(z) + " " + std::to_string(w) + " 2 12");
        // Word 0 is set to a fixed 0 and is not passed to the script, since the picks depend on
        // the other two words alone.
        Seed(0, z, w);
        std::string picks;
        for (int i = 0; i < 12; ++i)
        {
            const int32_t pick = config.PickRandomVersionIndex();
            // There are three versions, but index 2 is the additional one and must not come up.
            // The script is accordingly told to choose among 2, twelve times.
            EXPECT_TRUE(pick == 0 || pick == 1);
            picks += (i ? " " : "") + std::to_string(pick);
        }
        EXPECT_EQ(picks + "\n", expected);
    }
}

TEST_F(OstrakLocationTest, AVersion2FileHasNoAdditionalVersions)
{
    Mount("v2");
    OstrakLocationConfig config;
    ASSERT_TRUE(config.Load(NameString("Harbour")));
    EXPECT_EQ(config.AdditionalSceneVersions.Size(), 0);
    // The count is the scene versions plus the additional ones, here 2 + 0, where the v3 file
    // gives 2 + 1.
    EXPECT_EQ(config.GetVersionCount(), 2);
    EXPECT_TRUE(config.DisplayGamepadCombatUI);
}

// ---------------------------------------------------------------------------
// Loot generators

TEST_F(OstrakLocationTest, TheLookupReturnsTheFirstOfEqualNamesAndNullSilently)
{
    ASSERT_EQ(gOstrakLootGeneratorListConfig.Load(), 1);
    ASSERT_EQ(gOstrakLootGeneratorListConfig.LootGenerators.Size(), 2);
    const OstrakLootGeneratorConfig* crates = gOstrakLootGeneratorListConfig.GetGeneratorByName(NameString("Crates"));
    // The address shows that the result is the element inside LootGenerators and that the search
    // stops at the first match.
    ASSERT_EQ(crates, &gOstrakLootGeneratorListConfig.LootGenerators[0]);
    EXPECT_EQ(crates->MaxRandomItems, 3u);
    EXPECT_EQ(crates->FixedPool[0].MaxQuantity, 5u);
    EXPECT_EQ(crates->RandomPool[1].Tags[0], NameString("Food"));
    EXPECT_EQ(crates->GetValueMul(NameString("Wood")), 0.5f);
    EXPECT_EQ(crates->GetValueMul(NameString("Can")), 1.0f);
    const OstrakLootGeneratorConfig* missing = nullptr;
    // Unlike the name lookups of the item table, a miss here must leave standard error empty.
    EXPECT_EQ(Stderr([&] { missing = gOstrakLootGeneratorListConfig.GetGeneratorByName(NameString("Barrels")); }),
              "");
    EXPECT_EQ(missing, nullptr);
}

TEST_F(OstrakLocationTest, TheRandomBoundIsMinPlusADrawBelowTheSpan)
{
    // The upper bound is exclusive when it lies above the lower one: 2..3 has a span of 1, the
    // draw below 1 is 0, and the result is 2 + 0 = 2. Equal bounds give that number. A maximum of
    // 0, or one below the minimum as in 3..2, gives nothing.
    struct Case
    {
        uint32_t Min, Max, Draws;
    } cases[] = {{2, 2, 2}, {2, 3, 2}, {5, 0, 0}, {0, 0, 0}, {3, 2, 0}};
    for (const Case& c : cases)
        for (uint32_t seed = 1; seed < 20; ++seed)
        {
            // Nineteen seeds per case, because the number must come from the bounds and not from
            // one lucky draw.
            Seed(seed * 31u, seed, seed + 1u);
            // Wood is the only item in the pool, so its count equals the number of draws.
            const OstrakLootGeneratorConfig g = Generator(c.Min, c.Max, {"Wood"});
            DynArray<OstrakSimpleItemListEntry> list;
            OstrakLootGenerator(&g).Generate(list);
            EXPECT_EQ(CountOf(list, "Wood"), c.Draws) << c.Min << ".." << c.Max;
        }
}

TEST_F(OstrakLocationTest, AFixedEntryGivesItsRangeInclusiveAndNothingWhenTheMaximumIsZero)
{
    std::set<uint32_t> seen;
    for (uint32_t seed = 1; seed < 60; ++seed)
    {
        Seed(seed, seed * 5u, seed * 11u);
        OstrakLootGeneratorConfig g;
        g.FixedPool.Add(Fixed("Wood", 3, 5));
        // A maximum of 0 switches the entry off, even though its minimum is 3.
        g.FixedPool.Add(Fixed("Can", 3, 0));
        DynArray<OstrakSimpleItemListEntry> list;
        OstrakLootGenerator(&g).Generate(list);
        seen.insert(CountOf(list, "Wood"));
        EXPECT_EQ(CountOf(list, "Can"), 0u);
    }
    // Comparing the whole set demands that 3 and 5 both occur and that nothing outside them does.
    // So the maximum is inclusive for fixed entries, unlike the bound of the random pool.
    EXPECT_EQ(seen, (std::set<uint32_t>{3, 4, 5}));
}

TEST_F(OstrakLocationTest, WorthlessCandidatesTakeNoPartInValueDrawsAndDoNotHang)
{
    // Random draws by value over a pool of one worthless item; a fixed value
    // budget over worthless tagged items; one error each time.
    OstrakLootGeneratorConfig g = Generator(2, 2, {"Dust"});
    // The bounds of 2 now mean value instead of pieces. Dust adds 0 each time, so a loop that
    // draws until the value is reached would never finish.
    g.UseValueInRandomPoolBounds = true;
    OstrakItemPoolItemEntry budget = Fixed("", 4, 4, true);
    // "Junk" fits Dust and also Pebble, which is worth 0.4 but is not tagged "Scavengable". The
    // empty list shows that Pebble is not used to spend the budget.
    budget.Tags.Add(NameString("Junk"));
    g.FixedPool.Add(budget);
    DynArray<OstrakSimpleItemListEntry> list;
    const std::string err = Stderr([&] { OstrakLootGenerator(&g).Generate(list); });
    EXPECT_EQ(list.Size(), 0);
    EXPECT_NE(err.find("LootGenerator: Item [Dust]"), std::string::npos) << err;

    // The group limit drops Soup (group 3) from a limit of 2.
    OstrakLootGeneratorConfig food;
    OstrakItemPoolItemEntry tagged = Fixed("", 6, 6);
    tagged.Tags.Add(NameString("Food"));
    food.FixedPool.Add(tagged);
    // Gives Soup the tag it lacks, so that the group limit is the one thing left to keep it out.
    // SetUp fills the table afresh, so the change does not reach other tests.
    gOstrakItemConfig.Entries[2].Tags.Add(NameString("Scavengable"));
    DynArray<OstrakSimpleItemListEntry> limited;
    OstrakLootGenerator(&food, 2).Generate(limited);
    // Can and Soup are the two food items; with Soup dropped, all 6 pieces fall to Can.
    EXPECT_EQ(CountOf(limited, "Can"), 6u);
    EXPECT_EQ(CountOf(limited, "Soup"), 0u);
}

// ---------------------------------------------------------------------------
// Location state

TEST_F(OstrakLocationTest, CharacterRollsFollowTheLcgAndMwcModel)
{
    for (uint32_t seed : {3u, 40000u, 0xDEADBEEFu})
    {
        OstrakLocationStateInfo state(NameString("Harbour"), NameString("Quiet"));
        ASSERT_EQ(state.LocationVersionIndex, 0);
        // The same three words are handed to the script below, so both sides start from one state.
        Seed(seed, seed + 9u, seed * 3u + 1u);
        state.RollCharacterSpawns();
        // Each "probability:count" pair stands for one spawn definition, here one with two
        // characters and one with none. The script answers with the index of the character chosen,
        // or "-" where there is none to choose.
        const std::vector<std::string> model = Words(TestSupport::RunTestScript(
            Writer, "spawns " + std::to_string(seed) + " " + std::to_string(seed + 9u) + " " +
                        std::to_string(seed * 3u + 1u) + " 1.0:2 1.0:0"));
        ASSERT_EQ(model.size(), 2u);
        EXPECT_EQ(model[1], "-");
        // Probability 1.0 always spawns; the definition without characters
        // consumed only its fraction.
        ASSERT_EQ(state.CharacterSpawns.Size(), 1);
        EXPECT_STREQ(state.CharacterSpawns[0].CharacterEntityName.GetText(), model[0] == "0" ? "Docker1" : "Docker2");
        EXPECT_STREQ(state.CharacterSpawns[0].SpawnerGroupName.GetText(), "Docks");
        EXPECT_TRUE(state.CharacterSpawns[0].EntityGUID.IsZero());
        // Word 0 must have moved exactly two steps, one fraction for each definition, including
        // the one without characters. A step is x * 214013 + 2531011 modulo 2^32, so seed 3 goes
        // to 3173050 first.
        EXPECT_EQ(gRandomSeed.Words[0], (seed * 214013u + 2531011u) * 214013u + 2531011u);
    }
}

TEST_F(OstrakLocationTest, VersionsByNameTakeTheLastMatchAndWarnOnUnknownNames)
{
    OstrakLocationStateInfo state(NameString("Harbour"), NameString("Story"));
    // Story is an additional version: random picks never reach it, but it can be chosen by name.
    EXPECT_EQ(state.LocationVersionIndex, 2);
    EXPECT_STREQ(state.GetLocationVersionName().GetText(), "Story");
    EXPECT_STREQ(state.GetActiveVersionBigText().GetText(), "LOC_STORY_BIG");
    // This is the key the Harbour configuration holds as its Description, while the big text is
    // Story's own.
    EXPECT_STREQ(state.GetActiveVersionText().GetText(), "LOC_HARBOUR");
    EXPECT_EQ(state.GetLootGenerator(), nullptr);
    const std::string err =
        Stderr([&] { state.SetVersionByName(NameString("Nope"), OstrakLocationStateInfo::VERSION_ALTERNATE); });
    EXPECT_NE(err.find("WARNING!: scene version [Nope] not found on scene [Harbour]!"), std::string::npos) << err;
    // A failed lookup sets the index that was asked for to -1; the normal version, chosen earlier,
    // is not touched.
    EXPECT_EQ(state.KV1_AlternateLocationVersionIndex, -1);
    EXPECT_EQ(state.LocationVersionIndex, 2);

    state.SetVersionByName(NameString("Quiet"), OstrakLocationStateInfo::VERSION_NORMAL);
    EXPECT_STREQ(state.GetInitialSetupName().GetText(), "QuietSetup");
    EXPECT_STREQ(state.GetAmbientEntryName().GetText(), "HarbourAmbience");
    ASSERT_NE(state.GetMusicList(), nullptr);
    EXPECT_EQ(state.GetMusicList()->Size(), 2);
    // A state made without a location has no version to ask, so the music list is null and callers
    // have to check for it.
    OstrakLocationStateInfo unplanned;
    EXPECT_EQ(unplanned.Group, 255);
    EXPECT_EQ(unplanned.GetMusicList(), nullptr);
}

TEST_F(OstrakLocationTest, TheDescriptionCountsCategoriesDropsTheLastBreakAndAddsTraderAndThreat)
{
    StringManager* previous = gStringManager;
    StringManager manager;
    gStringManager = &manager;
    GameStringGroup* group = new GameStringGroup();
    group->Id = "Loc";
    // make_pair turns both literals into pointers. Without that, literals of different lengths
    // would have different types and could not share one braced list.
    for (auto text : {std::make_pair("Food", u"food"), std::make_pair("Wood", u"wood"),
                      std::make_pair("Some", u"Some ^ItemName^"), std::make_pair("Trader", u"Trader here"),
                      std::make_pair("Calm", u"calm"), std::make_pair("Deadly", u"deadly")})
    {
        GameString* string = new GameString();
        string->Id = text.first;
        string->SetText(LANGUAGE_ENGLISH, text.second);
        group->Strings.Add(string);
    }
    manager.GetRootGroup().Groups.Add(group);
    manager.InvalidateTree();
    OstrakLocationDescriptionConfig& d = gOstrakScavengeLocationsConfig.DescriptionConfig;
    d.TraderPresentLocalizedText = NameString("Loc/Trader");
    d.CharacterThreatLocalizedNames.Add(NameString("Loc/Calm"));
    d.CharacterThreatLocalizedNames.Add(NameString("Loc/Deadly"));
    OstrakKeyValueNameString some;
    some.Key = NameString("q1");
    some.Value = NameString("Loc/Some");
    d.QuantityTags.Add(some);
    // The tags are matched against the tags of the items: "Food" will count the cans and
    // "Material" the wood.
    for (const char* tag : {"Food", "Material"})
    {
        OstrakLocationDescriptionItemCategoryDef category;
        category.CategoryTag = NameString(tag);
        category.CategoryLocalizedName = NameString(tag[0] == 'F' ? "Loc/Food" : "Loc/Wood");
        OstrakLocationDescriptionQuantityConfig q;
        q.Quantity = 1;
        q.QuantityTag = NameString("q1");
        category.QuantityTresholds.Add(q);
        d.Categories.Add(category);
    }

    OstrakLocationStateInfo state(NameString("Harbour"), NameString("Quiet"));
    state.AddLoot(NameString("Can"), 3);
    state.AddLoot(NameString("Wood"), 2);
    state.UpdateLootDescription();
    // Each category line ends with a break, and the one after the last line is removed.
    EXPECT_EQ(std::u16string(state.GetLootDescription()), u"Some food\nSome wood");
    // 3 cans at 1.0 and 2 wood at 2.0 make 3 + 4 = 7.
    EXPECT_EQ(state.InitialTotalValue, 7.0f);

    OstrakLocationCharacterInfo trader;
    trader.Name = NameString("Docker1");
    trader.Trader = true;
    OstrakLocationCharacterInfo guard;
    guard.Name = NameString("Guard");
    // Level 2 selects the second threat name, "Loc/Deadly", as levels count from 1.
    guard.ThreatLevel = 2;
    state.CharacterAdditionalInfo.Add(trader);
    state.CharacterAdditionalInfo.Add(guard);
    // With the wood gone the "Material" category counts 0 and loses its line, while a single can
    // still reaches the threshold of 1.
    state.LootItemPool.Reset();
    state.AddLoot(NameString("Can"), 1);
    state.UpdateLootDescription();
    // The trader and threat texts bring no breaks of their own, so UpdateLootDescription has to
    // put one between the parts.
    EXPECT_EQ(std::u16string(state.GetLootDescription()), u"Some food\nTrader here\ndeadly");
    EXPECT_EQ(state.GetCurrentTotalValue(), 1.0f);
    EXPECT_EQ(state.InitialTotalValue, 7.0f);  // only grows

    // The manager is a local object, so the global pointer has to be put back before the end of
    // the scope destroys it.
    gStringManager = previous;
}

TEST_F(OstrakLocationTest, VanishingItemsCountFractionalValuesTowardsTheBudget)
{
    OstrakLocationStateInfo state;
    state.AddLoot(NameString("Pebble"), 10);
    state.AddLoot(NameString("Wood"), 1);
    DynArray<int32_t> pebbles;
    // The candidates are given as indices into the item table, not as positions in LootItemPool.
    pebbles.Add(gOstrakItemConfig.GetEntryIndexByName(NameString("Pebble")));
    Seed(1, 2, 3);
    uint32_t removed = 0;
    const std::string err = Stderr([&] { removed = state.RemoveVanishingItems(pebbles, 1); });
    // Three pebbles make 1.2, which is reported as 1. The sum has to be kept as a fraction, or the
    // 0.4 of each pebble would be lost and the budget would not be reached.
    EXPECT_EQ(removed, 1u);
    EXPECT_EQ(CountOf(state.LootItemPool, "Pebble"), 7u);  // 0.4 + 0.4 + 0.4 reaches 1
    // The state has no location, hence the empty brackets. The expected text stops after "0.4", so
    // the number of decimals printed does not matter.
    EXPECT_NE(err.find("ITEM VANISHING:: Location = [] Removing item = [Pebble], value = [0.4"), std::string::npos);

    // A budget beyond everything empties the candidates and drops the entry.
    EXPECT_EQ(state.RemoveVanishingItems(pebbles, 100), 2u);
    // The 7 pebbles left were worth 2.8, reported above as 2. Wood was not among the candidates,
    // so it survives even a budget of 100.
    ASSERT_EQ(state.LootItemPool.Size(), 1);
    EXPECT_STREQ(state.LootItemPool[0].Name.GetText(), "Wood");
    EXPECT_FALSE(state.HasAnyItemOf(pebbles));
    DynArray<NameString> material;
    material.Add(NameString("Material"));
    EXPECT_EQ(state.GetValueOfItemsWithTags(material), 2.0f);
}

TEST_F(OstrakLocationTest, QuestModulesAreOwnedCopiedDeeplyAndLookedUpInRange)
{
    OstrakLocationStateInfo state;
    // The module is created from its class name, and the result is its index in the state. An
    // unknown name gives -1 and leaves the count as it was.
    EXPECT_EQ(state.AddQuestModule("OstrakQuestModuleThief"), 0);
    int32_t unknown = 0;
    const std::string err = Stderr([&] { unknown = state.AddQuestModule("OstrakQuestModuleSpy"); });
    EXPECT_EQ(unknown, -1);
    EXPECT_NE(err.find("Quest module [OstrakQuestModuleSpy] not found!"), std::string::npos);
    EXPECT_EQ(state.GetQuestModuleCount(), 1);
    EXPECT_EQ(state.GetQuestModuleByIndex(-1), nullptr);
    EXPECT_EQ(state.GetQuestModuleByIndex(1), nullptr);
    ASSERT_NE(state.GetQuestModuleByIndex(0), nullptr);
    EXPECT_EQ(state.GetQuestModuleByIndex(0)->GetOwner(), &state);
    EXPECT_STREQ(state.GetQuestModuleByIndex(0)->GetClassName(), "OstrakQuestModuleThief");

    DynArray<OstrakLocationStateInfo> states;
    states.Add(state);
    states.Add(state);  // may grow the array: copies of copies
    OstrakLocationStateInfo assigned;
    assigned = states[1];
    // Covers an element that may have been moved by growth, a copy and an assignment. Each must
    // hold a module of its own whose owner is that very state; a copied pointer would leave them
    // sharing one module with the wrong owner.
    for (const OstrakLocationStateInfo* s : {&states[0], &states[1], &assigned})
    {
        ASSERT_EQ(s->GetQuestModuleCount(), 1);
        EXPECT_NE(s->GetQuestModuleByIndex(0), state.GetQuestModuleByIndex(0));
        EXPECT_EQ(s->GetQuestModuleByIndex(0)->GetOwner(), s);
    }

    // Saved and read back: the module comes back by class name and owner.
    const uint32_t size = state.SolidSerialize(nullptr, 0);
    // The call with a null buffer has returned the size; the next one writes that many bytes.
    std::vector<char> bytes(size);
    state.SolidSerialize(bytes.data(), 0);
    OstrakLocationStateInfo read;
    ASSERT_EQ(read.SolidDeserialize(bytes.data(), bytes.data() + size, 0), size);
    ASSERT_EQ(read.GetQuestModuleCount(), 1);
    EXPECT_STREQ(read.GetQuestModuleByIndex(0)->GetClassName(), "OstrakQuestModuleThief");
    // The owner is an address and cannot come from the saved bytes, so reading has to set it to
    // the state being read.
    EXPECT_EQ(read.GetQuestModuleByIndex(0)->GetOwner(), &read);
}

TEST_F(OstrakLocationTest, TheSceneListWritesBackTheIndependentWritersFileByteForByte)
{
    OstrakScenePreprocessor preprocessor;
    preprocessor.AddSceneFile(NameString("Harbour"));  // no XML scene: not listed
    EXPECT_EQ(preprocessor.GetSceneCount(), 0);
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the preprocessor looks for it.
    std::ofstream(Root + "/v3/scenes/Harbour.xml") << "<Scene />\n";
    preprocessor.AddSceneFile(NameString("Harbour"));
    ASSERT_EQ(preprocessor.GetSceneCount(), 1);
    EXPECT_STREQ(preprocessor.GetSceneName(0).GetText(), "Harbour");
    {
        // The writer lives in its own block so that it is closed, and its data written out, before
        // the copy is compared.
        FileWriter writer("Harbour-copy", "bin", "scenes", 0);
        ASSERT_TRUE(writer.IsOpen());
        EXPECT_TRUE(preprocessor.WriteSceneConfig(0, writer));
    }
    EXPECT_EQ(TestSupport::ReadFile(Root + "/v3/scenes/Harbour-copy.bin"),
              TestSupport::ReadFile(Root + "/v3/scenes/Harbour.bin"));
}

TEST_F(OstrakLocationTest, TheDelegatesSceneFilesAreThePreprocessorsSceneList)
{
    std::ofstream(Root + "/v3/scenes/Harbour.xml") << "<Scene />\n";
    OstrakGameDelegate delegate;
    DistributionResourceList list;
    delegate.ReportLocalSceneResources("Harbour", list);
    delegate.ReportLocalSceneResources("Nowhere", list);  // no XML scene
    // The unknown scene was reported too but has no XML file, so a single scene is counted.
    ASSERT_EQ(delegate.GetConfigFileCount(2), 1u);
    ASSERT_EQ(gOstrakScenePreprocessor.GetSceneCount(), 1);
    // The answer is the file's extension, and it is given only if the name fits the scene at that
    // index. Another name, or an index past the end, gives null.
    EXPECT_STREQ(delegate.GetConfigFileName(2, 0, "Harbour"), "bin");
    EXPECT_EQ(delegate.GetConfigFileName(2, 0, "Other"), nullptr);
    EXPECT_EQ(delegate.GetConfigFileName(2, 1, "Harbour"), nullptr);

    // Loading the file reads it into the listed record; writing it gives
    // the independent writer's bytes back.
    const std::string original = TestSupport::ReadFile(Root + "/v3/scenes/Harbour.bin");
    {
        FileReader reader("Harbour", "bin", "scenes", 0);
        ASSERT_TRUE(reader.IsOpen());
        // Another name answers how the listed name compares with it.
        EXPECT_GT(delegate.LoadConfigFile(2, 0, &reader, "Gate"), 0);
        // The same reader served the call with the wrong name, so that call must not have consumed
        // any data. A matching name loads the record and returns 1.
        EXPECT_EQ(delegate.LoadConfigFile(2, 0, &reader, "Harbour"), 1);
    }
    {
        FileWriter writer("Harbour-copy", "bin", "scenes", 0);
        ASSERT_TRUE(writer.IsOpen());
        // Writes the record the delegate has just filled, so the bytes show that nothing was lost
        // between reading and writing.
        EXPECT_TRUE(gOstrakScenePreprocessor.WriteSceneConfig(0, writer));
    }
    EXPECT_EQ(TestSupport::ReadFile(Root + "/v3/scenes/Harbour-copy.bin"), original);
    gOstrakScenePreprocessor.ClearSceneFiles();
}
