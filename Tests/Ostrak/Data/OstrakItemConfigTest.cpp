/*
 * Tests the item table: loading it from files written by a script, looking up entries by name,
 * shelter name and tags, the XML and binary forms of one item, and the random picks and item pools
 * drawn from it. The fixture mounts a freshly written directory as "common", while the plain tests
 * fill small tables in memory through MakeItem and FillPickTable. Draws go through the global
 * gRandomSeed, so the tests that draw save it, set Words[1] and Words[2] before the first draw,
 * and put it back at the end. Because every draw moves that state on, the order of the calls is
 * part of what is compared with the script's model.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <sstream>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Support/RTTITestClasses.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::Stderr;

// Items written by the independent writer: Rope (class 1 data), Knife
// (class 2) and Stove (class 3), each with its recipes.
class OstrakItemConfigFileTest : public testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so a test never runs against files that
    // the script failed to write.
    void SetUp() override
    {
        Root = TestSupport::MakeTempDir("ostrakitems");
        ASSERT_FALSE(Root.empty());
        int status = 0;
        TestSupport::RunTestScript("ostrak_game_data_writer.py", "items " + Root, &status);
        ASSERT_EQ(status, 0);
        // Older mounts are dropped first, so that "common" can only lead to the directory just
        // written.
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/common").c_str()));
    }
    void TearDown() override
    {
        // Unmounting comes before the delete, so that no mount is left pointing at a removed
        // directory.
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }
    std::string Root;
};

// Sets the four values the lookups and draws depend on; the rest of the item keeps its constructor
// defaults, and the tags keep the order given.
OstrakItemElementConfig MakeItem(const char* name, const char* cls, float value, std::vector<const char*> tags)
{
    OstrakItemElementConfig item;
    item.Name = NameString(name);
    item.Class = NameString(cls);
    item.Value = value;
    for (const char* tag : tags)
        item.Tags.Add(NameString(tag));
    return item;
}

// The table the writer's "picks" model uses.
void FillPickTable(OstrakItemConfig& config)
{
    // Tag "T" selects A, B and C, and class "X" selects A, C and D. D is the sole item with tag
    // "Z" and is worth 0, which makes it the case for budgets that cannot be spent.
    config.Entries.Add(MakeItem("A", "X", 2.0f, {"T"}));
    config.Entries.Add(MakeItem("B", "Y", 3.0f, {"T"}));
    config.Entries.Add(MakeItem("C", "X", 5.0f, {"T", "U"}));
    config.Entries.Add(MakeItem("D", "X", 0.0f, {"Z"}));
}

// Joins the entries as "Name:Count" with single spaces, so A twice and B once gives "A:2 B:1", and
// an empty list gives an empty string. The text is compared with the script's output, so the
// format must stay the same on both sides.
std::string Show(const DynArray<OstrakSimpleItemListEntry>& list)
{
    std::string out;
    for (const OstrakSimpleItemListEntry& entry : list)
        out += (out.empty() ? "" : " ") + std::string(entry.Name.GetText()) + ":" + std::to_string(entry.Count);
    return out;
}

// The tests fill either the name, to choose one item, or the tags, to choose among the items that
// carry them. With byValue set, low and high bound a value to spend instead of a number of pieces.
OstrakItemPoolItemEntry Pool(const char* name, std::vector<const char*> tags, uint32_t low, uint32_t high,
                             bool byValue)
{
    OstrakItemPoolItemEntry pool;
    pool.Name = NameString(name);
    for (const char* tag : tags)
        pool.Tags.Add(NameString(tag));
    pool.MinQuantity = low;
    pool.MaxQuantity = high;
    pool.UseValueInsteadOfQuantity = byValue;
    return pool;
}
}  // namespace

TEST_F(OstrakItemConfigFileTest, LoadingDerivesCooldownTradeAndRecipeNamesAndHonoursClassVersions)
{
    OstrakItemConfig config;
    ASSERT_EQ(config.Load(), 1);
    ASSERT_EQ(config.Entries.Size(), 3);
    EXPECT_EQ(config.MaxCooldownTime, 1.75f);  // the stored 9.0 is derived again
    EXPECT_EQ(config.MinPowerLevelToRunForCrafting, 5);
    ASSERT_EQ(config.Classes.Size(), 1);
    EXPECT_TRUE(config.Classes[0].MultipleUseSameDay);
    ASSERT_EQ(config.PrimaryCategories.Size(), 2);
    EXPECT_STREQ(config.PrimaryCategories[1].GetText(), "Tools");

    // 27 is what a default-constructed item holds in BarColor. The recipe check compares with the
    // owning item, since each recipe has to end up carrying the name of the item it belongs to.
    for (const OstrakItemElementConfig& item : config.Entries)
    {
        EXPECT_TRUE(item.DisableTradeWhenEquiped) << item.Name.GetText();
        EXPECT_EQ(item.BarColor, 27u);
        for (const OstrakItemElementCraftingRecipe& recipe : item.CraftingRecipes)
            EXPECT_EQ(recipe.ResultItemName, item.Name);
    }

    // In the oldest item form, the animation, the teaching values and the item to deactivate must
    // come out as defaults (empty, false or 1.0). The checks on multipliers, counts and
    // ingredients show that the values around them are still read correctly.
    const OstrakItemElementConfig& rope = config.Entries[0];
    EXPECT_STREQ(rope.Name.GetText(), "Rope");
    EXPECT_EQ(rope.MinLootLocationGroup, 2);
    EXPECT_EQ(rope.StackSize, 6u);
    ASSERT_EQ(rope.PassiveMultipliers.Size(), 1);
    EXPECT_EQ(rope.PassiveMultipliers[0].MultiplierValue, 1.5f);
    EXPECT_TRUE(rope.CraftingAnimation.IsEmpty());
    EXPECT_FALSE(rope.ChildCanBeTaught);
    EXPECT_EQ(rope.TeachingTimeMult, 1.0f);
    EXPECT_EQ(rope.ChildCraftingTimeMult, 1.0f);
    EXPECT_TRUE(rope.ItemToDeactivate.IsEmpty());
    ASSERT_EQ(rope.CraftingRecipes.Size(), 1);
    const OstrakItemElementCraftingRecipe& oldRecipe = rope.CraftingRecipes[0];
    EXPECT_FALSE(oldRecipe.OnlyWhenChildInShelter);
    EXPECT_FALSE(oldRecipe.OnlyForChildren);
    EXPECT_TRUE(oldRecipe.TeachingDialogueTag.IsEmpty());
    EXPECT_EQ(oldRecipe.CraftingResultItemsCount, 2);
    EXPECT_EQ(oldRecipe.ResipeValiditySeason, 1u);
    ASSERT_EQ(oldRecipe.Ingredients.Size(), 1);
    EXPECT_EQ(oldRecipe.Ingredients[0].Count, 2.0f);
    EXPECT_TRUE(oldRecipe.Ingredients[0].RequiredToShow);

    // Class 2 brings the animation and the teaching values, but not yet ItemToDeactivate, which is
    // filled for the stove alone.
    const OstrakItemElementConfig& knife = config.Entries[1];
    EXPECT_STREQ(knife.CraftingAnimation.GetText(), "Craft");
    EXPECT_TRUE(knife.ChildCanBeTaught);
    EXPECT_EQ(knife.TeachingTimeMult, 3.0f);
    EXPECT_EQ(knife.ChildCraftingTimeMult, 4.0f);
    EXPECT_TRUE(knife.ItemToDeactivate.IsEmpty());
    ASSERT_EQ(knife.CraftingRecipes.Size(), 1);
    EXPECT_TRUE(knife.CraftingRecipes[0].OnlyForChildren);
    EXPECT_STREQ(knife.CraftingRecipes[0].TeachingDialogueTag.GetText(), "TeachRope");

    EXPECT_STREQ(config.Entries[2].ItemToDeactivate.GetText(), "OldStove");
    // The lookup returns the address of the element inside Entries. Such pointers, like the
    // references rope and knife, must not be used after the next Load, which rebuilds the table.
    EXPECT_EQ(config.GetShelterItemConfigWithName(NameString("Shelter/Stove")), &config.Entries[2]);

    // A second load replaces the table instead of appending to it.
    ASSERT_EQ(config.Load(), 1);
    EXPECT_EQ(config.Entries.Size(), 3);
}

TEST(OstrakItemConfigTest, LookupsReturnTheFirstMatchAndOnlyNameLookupsReport)
{
    OstrakItemConfig config;
    // Entries 0 and 2 share the name "Food", so comparing addresses tells which of the two a
    // lookup has found.
    config.Entries.Add(MakeItem("Food", "Meal", 1.0f, {"Edible", "Raw"}));
    config.Entries.Add(MakeItem("Water", "Drink", 1.0f, {"Edible"}));
    config.Entries.Add(MakeItem("Food", "Other", 1.0f, {}));
    config.Entries[1].ShelterItemName = NameString("Shelter/Tank");

    EXPECT_EQ(config.GetEntryByName(NameString("Food")), &config.Entries[0]);
    EXPECT_EQ(config.GetEntryIndexByName(NameString("Water")), 1);
    EXPECT_EQ(config.GetEntryWithName("Food"), &config.Entries[0]);
    // An empty name is matched like any other. Entries 0 and 2 have no shelter name, so the query
    // returns the first of them and not null.
    EXPECT_EQ(config.GetShelterItemConfigWithName(NameString()), &config.Entries[0]);

    const char* const expected = "Equipment element with name: Nope not found :<";
    // The lambda lets the result and the message be checked on the same call: a miss gives null,
    // or -1 for the index lookup, and writes the message to standard error.
    std::string err = Stderr([&] { EXPECT_EQ(config.GetEntryByName(NameString("Nope")), nullptr); });
    EXPECT_NE(err.find(expected), std::string::npos) << err;
    err = Stderr([&] { EXPECT_EQ(config.GetEntryIndexByName(NameString("Nope")), -1); });
    EXPECT_NE(err.find(expected), std::string::npos) << err;
    err = Stderr([&] { EXPECT_EQ(config.GetEntryWithName("Nope"), nullptr); });
    EXPECT_NE(err.find(expected), std::string::npos) << err;
    // The shelter lookup also gives null on a miss, but must write nothing.
    err = Stderr([&] { EXPECT_EQ(config.GetShelterItemConfigWithName(NameString("Nope")), nullptr); });
    EXPECT_TRUE(err.empty()) << err;

    // Tags: all of the query's tags; the output is appended to.
    const struct
    {
        std::vector<const char*> tags;
        std::vector<int32_t> indices;
    } cases[] = {{{}, {7, 0, 1, 2}}, {{"Edible"}, {7, 0, 1}}, {{"Edible", "Raw"}, {7, 0}}, {{"Cooked"}, {7}}};
    for (const auto& c : cases)
    {
        DynArray<NameString> tags;
        for (const char* tag : c.tags)
            tags.Add(NameString(tag));
        DynArray<int32_t> indices;
        // The 7 was there before the call and must survive it. For "Edible" entries 0 and 1 match,
        // which gives 7, 0, 1; a query without tags matches all three entries.
        indices.Add(7);
        config.GetEntryIndicesWithTags(tags, indices);
        EXPECT_EQ(std::vector<int32_t>(indices.begin(), indices.end()), c.indices) << c.tags.size();
        DynArray<NameString> names;
        config.GetEntryNamesWithTags(tags, names);
        // The names start from an empty list, hence one fewer than the indices. The query without
        // tags expects 4 - 1 = 3 names, so the two "Food" entries are both listed.
        EXPECT_EQ(names.Size(), static_cast<int>(c.indices.size()) - 1);
    }

    // Collected resources: each texture once, the empty name once too.
    config.Entries[0].IconTextureName = NameString("Icons");
    config.Entries[1].IconTextureName = NameString("Icons");
    DynArray<NameString> resources;
    // Entries 0 and 1 share "Icons" and entry 2 has no texture, so three entries give two names,
    // in the order of their first appearance.
    config.CollectResourceNames(resources);
    ASSERT_EQ(resources.Size(), 2);
    EXPECT_STREQ(resources[0].GetText(), "Icons");
    EXPECT_TRUE(resources[1].IsEmpty());

    // MaxCooldownTime is at least 0.1.
    for (OstrakItemElementConfig& item : config.Entries)
        item.CooldownTime = 0.05f;
    // With every cooldown at 0.05 the largest is 0.05 as well, so the result can only come from
    // the lower bound.
    config.UpdateMaxCooldownTime();
    EXPECT_EQ(config.MaxCooldownTime, 0.1f);
}

TEST(OstrakItemConfigTest, BarColorLivesOnlyInTheXmlForm)
{
    const RTTIPropertyManager* manager = OstrakItemElementConfig::BuildPropertyManager();
    EXPECT_EQ(manager->ClassVersion, 3u);
    TiXmlDocument document;
    document.Parse("<Object><Properties ClassName=\"OstrakItemElementConfig\">"
                   "<Prop Name=\"Bar color\" Value=\"5\" /><Prop Name=\"Name\" Value=\"Rope\" />"
                   "</Properties></Object>");
    ASSERT_FALSE(document.Error());
    OstrakItemElementConfig fromXml;
    manager->ReadPropertiesFromXML(&fromXml, document.RootElement(), 0);
    EXPECT_EQ(fromXml.BarColor, 5u);
    EXPECT_STREQ(fromXml.Name.GetText(), "Rope");

    // WriteBinary with a null buffer writes nothing and returns the size needed; the second call
    // fills a buffer of that size and must return the same number.
    std::vector<char> bytes(manager->WriteBinary(nullptr, &fromXml, 0));
    ASSERT_EQ(manager->WriteBinary(bytes.data(), &fromXml, 0), bytes.size());
    OstrakItemElementConfig reference;
    reference.Name = NameString("Rope");
    std::vector<char> referenceBytes(manager->WriteBinary(nullptr, &reference, 0));
    manager->WriteBinary(referenceBytes.data(), &reference, 0);
    // The two items differ in BarColor, 5 against 27, so equal bytes show that the colour is left
    // out of the binary form.
    EXPECT_EQ(bytes, referenceBytes);

    OstrakItemElementConfig back;
    back.BarColor = 5;
    ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &back, 0), bytes.size());
    EXPECT_STREQ(back.Name.GetText(), "Rope");
    EXPECT_EQ(back.BarColor, 5u);  // untouched by the binary form
    OstrakItemElementConfig fresh;
    ASSERT_EQ(manager->ReadBinary(bytes.data(), bytes.data() + bytes.size(), &fresh, 0), bytes.size());
    EXPECT_EQ(fresh.BarColor, 27u);
}

TEST(OstrakItemConfigTest, RandomPicksFollowTheIndependentModelOfTheGenerator)
{
    const uint32_t z = 12345, w = 67890;
    int status = 0;
    std::istringstream model(TestSupport::RunTestScript("ostrak_game_data_writer.py",
                                                        "picks " + std::to_string(z) + " " + std::to_string(w),
                                                        &status));
    ASSERT_EQ(status, 0);
    std::vector<std::string> lines;
    for (std::string line; std::getline(model, line);)
        lines.push_back(line);
    // One line for the class without items, one for the class pick, five for the pools and one for
    // the final random words.
    ASSERT_EQ(lines.size(), 8u);

    OstrakItemConfig config;
    FillPickTable(config);
    // The seed is global and shared with other tests. Every ASSERT stands before this point, so a
    // failed check further down still reaches the line that restores it.
    const RandomSeed saved = gRandomSeed;
    gRandomSeed.Words[1] = z;
    gRandomSeed.Words[2] = w;

    // A class without entries gives an empty name. The words compared next also fix how far such a
    // miss moves the generator.
    EXPECT_TRUE(config.GetRandomEntryOfClass(NameString("None")).IsEmpty());
    EXPECT_EQ("none " + std::to_string(gRandomSeed.Words[1]) + " " + std::to_string(gRandomSeed.Words[2]), lines[0]);
    EXPECT_EQ("class " + std::string(config.GetRandomEntryOfClass(NameString("X")).GetText()), lines[1]);

    const struct
    {
        const char* label;
        OstrakItemPoolItemEntry pool;
    } pools[] = {
        {"count", Pool("", {"T"}, 2, 4, false)},
        {"value", Pool("", {"T"}, 5, 5, true)},
        {"named", Pool("B", {}, 1, 9, false)},
        // Faulty data ends: bounds the wrong way round give the minimum, and a
        // value budget over items worth nothing spends nothing.
        {"reversed", Pool("B", {}, 3, 1, false)},
        {"worthless", Pool("", {"Z"}, 4, 4, true)},
    };
    for (size_t i = 0; i < sizeof(pools) / sizeof(pools[0]); ++i)
    {
        DynArray<OstrakSimpleItemListEntry> out;
        pools[i].pool.GenerateItems(out, config);
        EXPECT_EQ(std::string(pools[i].label) + " " + Show(out), lines[2 + i]);
    }
    // The final words reveal a surplus or missing draw even where all the picks happen to agree.
    EXPECT_EQ(std::to_string(gRandomSeed.Words[1]) + " " + std::to_string(gRandomSeed.Words[2]), lines[7]);
    gRandomSeed = saved;
}

TEST(OstrakItemConfigTest, PoolsAddToExistingEntriesAndStopOnDegenerateBudgets)
{
    OstrakItemConfig config;
    FillPickTable(config);
    config.Entries[3].Value = 1e-30f;  // too small to ever spend a budget
    const RandomSeed saved = gRandomSeed;
    gRandomSeed.Words[1] = 1;
    gRandomSeed.Words[2] = 2;

    DynArray<OstrakSimpleItemListEntry> out;
    config.AddItemToList(out, NameString("A"), 2);
    // The pool adds 3 to the 2 already listed, so the entry for A grows to 5 instead of a second
    // one appearing. Index is A's position in config.Entries.
    Pool("A", {}, 3, 3, false).GenerateItems(out, config);
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(out[0].Count, 5u);
    EXPECT_EQ(out[0].Index, 0);

    out.Clear();
    // In float, 1000 - 1e-30 is still 1000, so a loop that waits for the budget to run out would
    // never end. The pool has to stop after one piece.
    Pool("", {"Z"}, 1000, 1000, true).GenerateItems(out, config);
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(out[0].Count, 1u);

    // Every candidate dearer than 1000: nothing is affordable and the pool ends.
    config.Entries[0].Value = 2000.0f;
    out.Clear();
    // A costs 2000 against a budget of 5, so not even one piece can be bought.
    Pool("A", {}, 5, 5, true).GenerateItems(out, config);
    EXPECT_EQ(out.Size(), 0);

    // The whole unsigned range does not divide by zero.
    out.Clear();
    // The number of values from 0 to 0xFFFFFFFF is 2^32, which wraps to 0 in 32 bits and must not
    // become a divisor. "Nope" is not in the table, so the list stays empty, and Stderr catches
    // what is written meanwhile.
    Stderr([&] { Pool("Nope", {}, 0, 0xFFFFFFFFu, false).GenerateItems(out, config); });
    EXPECT_EQ(out.Size(), 0);
    gRandomSeed = saved;
}
