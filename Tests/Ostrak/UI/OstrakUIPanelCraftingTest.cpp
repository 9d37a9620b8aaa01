// The crafting panel's arithmetic: which recipes are listed and how many of
// each can be made now (runs of the held ingredients, the season, the
// crafter's tag, the shelter's cap, the limit per order), how the count
// steps, and the ingredient and time texts of the chosen recipe.
// The panel built on the sample's recipe (its slots, the count buttons, the
// orders it sends, teaching, a shelter object's one-item look, moving the
// workshop) is tested beside the workbench in OstrakCraftingBaseComponentTest.
#include <gtest/gtest.h>

#include <string>

#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/UI/OstrakUIPanelCrafting.h"

namespace
{
int gShelves = 0;
int gHalfShelves = 0;
// Stands in for the tag lookup: "Mechanic" counts as carried by somebody, every other tag as
// carried by nobody. The tests pass BuildRow no crafter, so a carried tag is always someone
// else's.
bool OnlyOthersCarry(const NameString& tag) { return tag == NameString("Mechanic"); }
int CountShelves(const NameString& name)
{
    if (name == NameString("ShelterItems/Shelf"))
        return gShelves;
    return name == NameString("ShelterItems/ShelfSite") ? gHalfShelves : 0;
}

class OstrakUIPanelCraftingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The item table and the season are globals shared with other tests, so they are copied
        // here before the table is emptied and put back in TearDown.
        SavedItems = gOstrakItemConfig.Entries;
        SavedWinter = gOstrakGlobalState.IsWinter;
        gOstrakItemConfig.Entries.Clear();
        AddItem("Scrap");
        AddItem("Knife");
        // Added last: the reference points into the table's own array, and a further Add could
        // move the entries under it.
        OstrakItemElementConfig& shelf = AddItem("Shelf");
        shelf.DeploymentMode = OstrakItemElementConfig::DEPLOY_SHELTER;
        shelf.ShelterItemName = NameString("ShelterItems/Shelf");
        shelf.IncompleteShelterItemName = NameString("ShelterItems/ShelfSite");
        // With a cap of one, a single shelf, finished or not, is enough to reach it.
        shelf.MaxCountInShelter = 1;
        OstrakUIPanelCrafting::IsTagCarried = &OnlyOthersCarry;
        OstrakUIPanelCrafting::CountShelterObjects = &CountShelves;
        gShelves = gHalfShelves = 0;
        // The base recipe: 3 scrap make 2 knives. gtest builds a new fixture for each test, so a
        // test may change Recipe without restoring it.
        Recipe.ResultItemName = NameString("Knife");
        Recipe.CraftingResultItemsCount = 2;
        Recipe.Ingredients.Add(Ingredient("Scrap", 3.0f));
    }
    void TearDown() override
    {
        gOstrakItemConfig.Entries = SavedItems;
        gOstrakGlobalState.IsWinter = SavedWinter;
        OstrakUIPanelCrafting::IsTagCarried = &OstrakUIPanelCrafting::DefaultIsTagCarried;
        OstrakUIPanelCrafting::CountShelterObjects = &OstrakUIPanelCrafting::DefaultCountShelterObjects;
    }
    static OstrakItemElementConfig& AddItem(const char* name)
    {
        OstrakItemElementConfig item;
        item.Name = NameString(name);
        // Well above the amounts used here (at most 9 scrap), so the splitting of stacks plays no
        // part in the counts.
        item.StackSize = 100;
        gOstrakItemConfig.Entries.Add(item);
        // Returns the stored entry and not the local copy, so what the caller sets afterwards
        // reaches the table.
        return gOstrakItemConfig.Entries[gOstrakItemConfig.Entries.Size() - 1];
    }
    static OstrakEquipmentItemEntryCraftingIngredient Ingredient(const char* item, float count)
    {
        OstrakEquipmentItemEntryCraftingIngredient ingredient;
        ingredient.Item = NameString(item);
        ingredient.Count = count;
        return ingredient;
    }
    // The row's count, or -1 when the recipe is not listed.
    long long Listed(const OstrakInventoryContainer* store)
    {
        OstrakCraftingRecipeRow row;
        if (!OstrakUIPanelCrafting::BuildRow(Recipe, nullptr, store, row))
            return -1;
        return row.Count;
    }

    DynArray<OstrakItemElementConfig> SavedItems;
    bool SavedWinter = false;
    OstrakItemElementCraftingRecipe Recipe;
};

TEST_F(OstrakUIPanelCraftingTest, TheCountIsTheRunsTheStorePaysForTimesTheYieldWithinTheLimitPerOrder)
{
    OstrakInventoryContainer store;
    // 7 / 3 gives two whole runs with one scrap left over, and 2 x 2 knives makes 4.
    store.AddItems(NameString("Scrap"), 7);
    EXPECT_EQ(Listed(&store), 4) << "two runs of 3 scrap, two knives each";
    Recipe.CraftingAtOnceLimit = 1;
    // The limit counts items and not runs: the 4 are cut to 1, although a single run yields 2.
    EXPECT_EQ(Listed(&store), 1);
    Recipe.CraftingAtOnceLimit = 0;
    // Short of scrap: greyed; when the scrap is required to show, not listed.
    OstrakInventoryContainer poor;
    // One scrap short of a run: the row is still built, with a count of 0. A null store below is
    // treated like one that holds too little.
    poor.AddItems(NameString("Scrap"), 2);
    EXPECT_EQ(Listed(&poor), 0);
    EXPECT_EQ(Listed(nullptr), 0);
    // The flag turns a shortage from a greyed row into no row; the store with 7 scrap is listed as
    // before.
    Recipe.Ingredients[0].RequiredToShow = true;
    EXPECT_EQ(Listed(&poor), -1);
    EXPECT_EQ(Listed(&store), 4);
}

TEST_F(OstrakUIPanelCraftingTest, AnIngredientOfNoUnitsDoesNotLimitTheRunsAndAYieldOfNoneIsGreyed)
{
    OstrakInventoryContainer store;
    store.AddItems(NameString("Scrap"), 7);
    // The store holds no knives at all, yet the count stays 4: an ingredient of zero units is
    // neither missing nor a divisor.
    Recipe.Ingredients.Add(Ingredient("Knife", 0.0f));
    EXPECT_EQ(Listed(&store), 4);
    Recipe.Ingredients[0].Count = 0.0f;
    // Now both ingredients ask for nothing, so no amount bounds the runs and the count is the
    // UNBOUNDED constant. The cast gives both sides the type Listed returns.
    EXPECT_EQ(Listed(&store), static_cast<long long>(OstrakCraftingRecipeRow::UNBOUNDED));
    Recipe.Ingredients[0].Count = 3.0f;
    // Two runs are still affordable, but 2 x 0 items leaves nothing to make.
    Recipe.CraftingResultItemsCount = 0;
    EXPECT_EQ(Listed(&store), 0);
    // An ingredient missing from the item table is left out.
    Recipe.CraftingResultItemsCount = 2;
    // The store has none of the 5 units asked for. Were the entry counted, the runs would drop to
    // 0 instead of leaving 4.
    Recipe.Ingredients.Add(Ingredient("Unknown", 5.0f));
    EXPECT_EQ(Listed(&store), 4);
}

TEST_F(OstrakUIPanelCraftingTest, TheSeasonDecidesWhetherARecipeIsListed)
{
    OstrakInventoryContainer store;
    store.AddItems(NameString("Scrap"), 3);
    const struct
    {
        // 0 lists the recipe all year, 1 in winter only, 2 outside winter only, and 3 in neither.
        uint32_t season;
        bool winter;
        bool listed;
    } cases[] = {{0, false, true}, {0, true, true}, {1, false, false}, {1, true, true},
                 {2, false, true}, {2, true, false}, {3, false, false}, {3, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "season " << c.season << " winter " << c.winter);
        Recipe.ResipeValiditySeason = c.season;
        gOstrakGlobalState.IsWinter = c.winter;
        // Looks only at whether a row was built; a greyed row with a count of 0 would pass as
        // listed too.
        EXPECT_EQ(Listed(&store) >= 0, c.listed);
    }
}

TEST_F(OstrakUIPanelCraftingTest, ATagOnlyAnotherDwellerCarriesIsListedButNotAllowedATagNobodyCarriesIsNotListed)
{
    OstrakInventoryContainer store;
    store.AddItems(NameString("Scrap"), 3);
    OstrakCraftingRecipeRow row;
    Recipe.CrafterOperator = NameString("Mechanic");
    // An assertion that stops the test, because the row's fields mean something only when BuildRow
    // succeeds. The count is still worked out for a crafter who is not allowed: 3 scrap, one run,
    // 2 knives.
    ASSERT_TRUE(OstrakUIPanelCrafting::BuildRow(Recipe, nullptr, &store, row));
    EXPECT_FALSE(row.CrafterAllowed);
    EXPECT_EQ(row.Count, 2u);
    Recipe.CrafterOperator = NameString("Cook");
    EXPECT_FALSE(OstrakUIPanelCrafting::BuildRow(Recipe, nullptr, &store, row));
    // Recipes only for children are not shown to a grown-up.
    Recipe.CrafterOperator = NameString();
    // The tag was emptied first, since "Cook" alone would already hide the recipe and this check
    // would prove nothing. A missing crafter is treated as a grown-up.
    Recipe.OnlyForChildren = true;
    EXPECT_FALSE(OstrakUIPanelCrafting::BuildRow(Recipe, nullptr, &store, row));
}

TEST_F(OstrakUIPanelCraftingTest, AShelterObjectAtItsCapIsGreyedBuiltOrHalfBuiltAlsoWithoutIngredients)
{
    Recipe.ResultItemName = NameString("Shelf");
    Recipe.CraftingResultItemsCount = 1;
    OstrakInventoryContainer store;
    store.AddItems(NameString("Scrap"), 9);
    // 9 scrap would pay for three shelves, but the cap of one with none standing leaves room for
    // 1.
    EXPECT_EQ(Listed(&store), 1);
    gShelves = 1;
    EXPECT_EQ(Listed(&store), 0);
    gShelves = 0;
    // Only the unfinished shelf stands now, which shows that its separate item name counts towards
    // the same cap.
    gHalfShelves = 1;
    EXPECT_EQ(Listed(&store), 0);
    Recipe.Ingredients.Clear();
    EXPECT_EQ(Listed(&store), -1) << "no ingredients and none accepted";
    // Accepting no ingredients brings the row back, but the half-built shelf still holds it at 0.
    // Once that is gone, nothing but the cap bounds the count, which gives 1.
    Recipe.CrafterAcceptNoIngredients = true;
    EXPECT_EQ(Listed(&store), 0);
    gHalfShelves = 0;
    EXPECT_EQ(Listed(&store), 1);
}

TEST_F(OstrakUIPanelCraftingTest, TheCountStepsByOneRunAndMayPassTheMaximumByLessThanAStep)
{
    const struct
    {
        // Going up asks only whether the count is still below the maximum: 4 is below 5 and
        // becomes 6, while 6 stays. Going down never goes below one step, so 2 stays 2.
        uint32_t count, step, max;
        bool up;
        uint32_t expected;
    } cases[] = {{2, 2, 5, true, 4}, {4, 2, 5, true, 6}, {6, 2, 5, true, 6},
                 {6, 2, 5, false, 4}, {2, 2, 5, false, 2}, {1, 1, 1, true, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(OstrakUIPanelCrafting::SteppedCount(c.count, c.step, c.max, c.up), c.expected)
            << c.count << (c.up ? " up" : " down");
}

TEST_F(OstrakUIPanelCraftingTest, TheIngredientTextShowsTheAmountForTheCountAndTheCostMultiplier)
{
    Recipe.Ingredients.Clear();
    // A fraction shows where the rounding happens. At cost 1, 1.5 is rounded up to 2 before the
    // count of 3 makes it 6; rounding last would give 4.5. At cost 2 the product 3 is already
    // whole, whereas rounding before the multiplier would give 4.
    Recipe.Ingredients.Add(Ingredient("Scrap", 1.5f));
    // Missing from the item table, so no expected text below names it or leaves a stray comma for
    // it.
    Recipe.Ingredients.Add(Ingredient("Unknown", 1.0f));
    Recipe.Ingredients.Add(Ingredient("Knife", 1.0f));
    // amount = trunc(ceil(Count x cost) x count / perRun), shown above one.
    const struct
    {
        float cost;
        uint32_t perRun, count;
        const char16_t* expected;
    } cases[] = {
        {1.0f, 1, 3, u"Scrap x6, Knife x3"},
        {1.0f, 1, 1, u"Scrap x2, Knife"},
        {2.0f, 1, 1, u"Scrap x3, Knife x2"},
        // Not a whole run: 3 x 1 / 2 = 1.5 shows no amount, 2 x 1 / 2 none.
        {2.0f, 2, 1, u"Scrap, Knife"},
        // 3 x 3 / 2 = 4.5 and 2 x 3 / 2 = 3.
        {2.0f, 2, 3, u"Scrap x4, Knife x3"},
        // 2 x 5 / 4 = 2.5 and 1 x 5 / 4 = 1.25.
        {1.0f, 4, 5, u"Scrap x2, Knife"},
        // A recipe that yields nothing shows no amounts.
        {1.0f, 0, 3, u"Scrap, Knife"},
    };
    for (const auto& c : cases)
    {
        OstrakCostMultiplierQuery cost;
        cost.CostMultiplier = c.cost;
        EXPECT_EQ(OstrakUIPanelCrafting::IngredientText(Recipe, cost, c.perRun, c.count), c.expected)
            << "cost " << c.cost << ", " << c.perRun << " a run, count " << c.count;
    }
}

TEST_F(OstrakUIPanelCraftingTest, TheTimeIsForTheWholeCountUnlessTheWorkWaits)
{
    // 2 hours for each of 3 items. The unit and the "?" are passed in, so the expected texts do
    // not depend on a language.
    Recipe.CraftTimeInHours = 2.0f;
    EXPECT_EQ(OstrakUIPanelCrafting::TimeText(Recipe, 3, u"h", u"?"), u"6.0 h");
    // With a waiting time the work is shown once, 2.0 and not 6.0, with the wait beside it.
    Recipe.CraftWaitInHours = 1.5f;
    EXPECT_EQ(OstrakUIPanelCrafting::TimeText(Recipe, 3, u"h", u"?"), u"2.0 h (+1.5 h)");
    // A random time goes before both: the wait is still set, yet only the placeholder is shown.
    Recipe.CraftTimeRandom = true;
    EXPECT_EQ(OstrakUIPanelCrafting::TimeText(Recipe, 3, u"h", u"?"), u"?");
}
}  // namespace
