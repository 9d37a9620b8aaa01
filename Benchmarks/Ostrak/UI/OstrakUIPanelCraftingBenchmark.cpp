// The crafting panel's list: the rows of 60 recipes of four ingredients each
// (what the store pays for, the season, the crafter's tag) for shelter
// objects capped in number, each cap checked against a shelter of 500
// entities (its finished and its half-built objects counted), beside a
// plain loop over the same arrays doing the same arithmetic and counting.
// Reported: time per list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "Core/GameConsole.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"
#include "Ostrak/UI/OstrakUIPanelCrafting.h"

namespace
{
const int kRecipes = 60;
const int kIngredientsPerRecipe = 4;
const int kIngredientItems = 20;
const int kShelterEntities = 500;

// The shelter's entities by template name; the crafting panel counts the
// objects of one template through the hook below.
NameString gShelter[kShelterEntities];

int CountInShelter(const NameString& templateName)
{
    int count = 0;
    for (const NameString& entity : gShelter)
        count += entity == templateName;
    return count;
}

std::string Numbered(const char* prefix, int i) { return prefix + std::to_string(i); }

struct CraftingWorld
{
    DynArray<OstrakItemElementConfig> SavedItems;
    OstrakItemElementCraftingRecipe Recipes[kRecipes];
    OstrakInventoryContainer Store;
    // The same data as plain arrays for the reference loop.
    int Have[kRecipes][kIngredientsPerRecipe];
    float Need[kRecipes][kIngredientsPerRecipe];
    int Yield[kRecipes];
    int Cap[kRecipes];
    int BuiltId[kRecipes], SiteId[kRecipes];
    int ShelterIds[kShelterEntities];

    CraftingWorld()
    {
        SavedItems = gOstrakItemConfig.Entries;
        gOstrakItemConfig.Entries.Clear();
        for (int i = 0; i < kIngredientItems; ++i)
        {
            OstrakItemElementConfig item;
            item.Name = NameString(Numbered("Part", i).c_str());
            item.StackSize = 100;
            gOstrakItemConfig.Entries.Add(item);
            Store.AddItems(item.Name, 3 + 7 * i % 23);
        }
        for (int r = 0; r < kRecipes; ++r)
        {
            OstrakItemElementConfig item;
            item.Name = NameString(Numbered("Object", r).c_str());
            item.StackSize = 10;
            item.DeploymentMode = OstrakItemElementConfig::DEPLOY_SHELTER;
            item.ShelterItemName = NameString(Numbered("ShelterItems/Object", r).c_str());
            item.IncompleteShelterItemName = NameString(Numbered("ShelterItems/ObjectSite", r).c_str());
            item.MaxCountInShelter = 1 + r % 4;
            gOstrakItemConfig.Entries.Add(item);
            OstrakItemElementCraftingRecipe& recipe = Recipes[r];
            recipe.ResultItemName = item.Name;
            recipe.CraftingResultItemsCount = 1 + r % 3;
            Yield[r] = recipe.CraftingResultItemsCount;
            Cap[r] = item.MaxCountInShelter;
            BuiltId[r] = 2 * r;
            SiteId[r] = 2 * r + 1;
            for (int k = 0; k < kIngredientsPerRecipe; ++k)
            {
                const int part = (r + 5 * k) % kIngredientItems;
                OstrakEquipmentItemEntryCraftingIngredient ingredient;
                ingredient.Item = NameString(Numbered("Part", part).c_str());
                ingredient.Count = 1.0f + float((r + k) % 4) * 0.5f;
                recipe.Ingredients.Add(ingredient);
                Have[r][k] = Store.GetItemCount(ingredient.Item);
                Need[r][k] = std::ceil(ingredient.Count);
            }
        }
        // The shelter: a few of the objects and their sites among many
        // other entities.
        for (int e = 0; e < kShelterEntities; ++e)
        {
            const int object = e % 97;
            if (object < 2 * kRecipes && e % 5 == 0)
            {
                gShelter[e] = NameString(
                    Numbered(object % 2 ? "ShelterItems/ObjectSite" : "ShelterItems/Object", object / 2).c_str());
                ShelterIds[e] = object;
            }
            else
            {
                gShelter[e] = NameString(Numbered("Scenery/Thing", e).c_str());
                ShelterIds[e] = -1;
            }
        }
        OstrakUIPanelCrafting::CountShelterObjects = &CountInShelter;
    }
    ~CraftingWorld()
    {
        OstrakUIPanelCrafting::CountShelterObjects = &OstrakUIPanelCrafting::DefaultCountShelterObjects;
        gOstrakItemConfig.Entries = SavedItems;
        for (NameString& entity : gShelter)
            entity = NameString();
        GameConsole::Flush();
    }
};

void BM_CraftingList60Recipes500Entities(benchmark::State& state)
{
    CraftingWorld world;
    for (auto _ : state)
    {
        uint32_t total = 0;
        for (const OstrakItemElementCraftingRecipe& recipe : world.Recipes)
        {
            OstrakCraftingRecipeRow row;
            if (OstrakUIPanelCrafting::BuildRow(recipe, nullptr, &world.Store, row))
                total += row.Count;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRecipes);
}
BENCHMARK(BM_CraftingList60Recipes500Entities)->Unit(benchmark::kMicrosecond);

// The reference: runs the store pays for, times the yield, within the room
// the shelter's cap leaves, on plain arrays.
void BM_CraftingCountsPlainLoop(benchmark::State& state)
{
    CraftingWorld world;
    for (auto _ : state)
    {
        uint32_t total = 0;
        for (int r = 0; r < kRecipes; ++r)
        {
            float bound = 4294967295.0f;
            for (int k = 0; k < kIngredientsPerRecipe; ++k)
                bound = std::fmin(bound, float(world.Yield[r]) * std::floor(float(world.Have[r][k]) / world.Need[r][k]));
            int existing = 0;
            for (const int id : world.ShelterIds)
                existing += (id == world.BuiltId[r]) + (id == world.SiteId[r]);
            const int room = world.Cap[r] - existing;
            total += room <= 0 ? 0u : uint32_t(std::fmin(bound, float(room)));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRecipes);
}
BENCHMARK(BM_CraftingCountsPlainLoop)->Unit(benchmark::kMicrosecond);
}  // namespace
