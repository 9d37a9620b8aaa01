// Scene preparation at level load: Process (second visit: trimming and the
// scene-ready events) over a location of 2000 item entities, beside a plain
// loop over the same entities making the same event calls; TrimLootToPool
// removing 10000 surplus units spread over 100 containers, beside a plain
// loop removing the same units from the same stores in order. Figures per
// entity / per unit removed.
#include <benchmark/benchmark.h>

#include <vector>

#include "Core/RandomSeed.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScenePreprocessor.h"

namespace
{
const NameString& ItemName()
{
    static const NameString name("BenchLoot");
    return name;
}

// Fixture behind all four benchmarks. It fills global managers, so only one may be alive at a
// time. Items holds plain pointers to entities that gEntityManager created, and they must not be
// used after the destructor has cleared it.
struct LocationScene
{
    OstrakItemEntityTemplate Template;
    std::vector<OstrakItemEntity*> Items;

    explicit LocationScene(int count)
    {
        // The destructor leaves gOstrakItemConfig as it is, so the entry outlives the fixture.
        // Without this check each later benchmark would add another entry of the same name.
        if (!gOstrakItemConfig.GetEntryWithName("BenchLoot"))
        {
            OstrakItemElementConfig item;
            item.Name = ItemName();
            gOstrakItemConfig.Entries.Add(item);
        }
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        gEntityManager.SetSceneFileName("BenchLocation");
        Template.SetName("Bench/Container");
        for (int i = 0; i < count; ++i)
            Items.push_back(
                static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0)));
        // The state carries the same scene name as the one given to the entity manager above, and
        // is marked as visited. Its pool lists the loot item with an amount of 0.
        OstrakLocationStateInfo state;
        state.Config.SceneName = NameString("BenchLocation");
        state.Visited = true;
        state.LootItemPool.Add(OstrakSimpleItemListEntry(ItemName(), 0));
        gOstrakGlobalState.LocationStates.Add(state);
    }
    ~LocationScene()
    {
        gOstrakGlobalState.LocationStates.Reset();
        gEntityManager.Clear();
    }
    // Emptying each store first makes it hold exactly perContainer units, whatever the last pass
    // left. The index is not checked, so containers must not exceed the number of entities the
    // scene was made with.
    void Fill(int perContainer, int containers)
    {
        for (int i = 0; i < containers; ++i)
        {
            Items[i]->EquipmentContainer.Elements.Reset();
            Items[i]->AddItemsToContainer(ItemName(), perContainer);
        }
    }
};

void BM_ScenePreprocessorProcess(benchmark::State& state)
{
    LocationScene scene(2000);
    // Fill is not called here, so repeated passes work on entities to which the benchmark has
    // added no loot.
    for (auto _ : state)
        gOstrakScenePreprocessor.Process(false);
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_ScenePreprocessorProcess)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopOverTheSameEntities(benchmark::State& state)
{
    LocationScene scene(2000);
    for (auto _ : state)
    {
        int stores = 0;
        for (OstrakItemEntity* e : scene.Items)
        {
            // Counting the stores that hold something gives the loop a result, which DoNotOptimize
            // then keeps alive.
            stores += e->EquipmentContainer.GetElementCount() > 0;
            e->OnAfterSceneInit();
        }
        benchmark::DoNotOptimize(stores);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_PlainLoopOverTheSameEntities)->Unit(benchmark::kMicrosecond);

void BM_TrimLootToPool(benchmark::State& state)
{
    LocationScene scene(100);
    DynArray<OstrakSimpleItemListEntry> pool;
    // An amount of 0 makes every unit surplus: 100 containers of 100 units give the 10000 removals
    // that SetItemsProcessed counts per iteration.
    pool.Add(OstrakSimpleItemListEntry(ItemName(), 0));
    // A fixed seed starts the global random sequence from the same state on each run, so figures
    // can be compared.
    gRandomSeed.Init(12345);
    for (auto _ : state)
    {
        // Trimming uses up the loot, so the containers are refilled before each pass, with the
        // clock stopped to keep the refill out of the figure.
        state.PauseTiming();
        scene.Fill(100, 100);
        state.ResumeTiming();
        gOstrakScenePreprocessor.TrimLootToPool(pool);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TrimLootToPool)->Unit(benchmark::kMicrosecond);

void BM_PlainUnitRemovalLoop(benchmark::State& state)
{
    LocationScene scene(100);
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Fill(100, 100);
        state.ResumeTiming();
        // Units go one at a time with a count before each: a container of 100 costs 100 removals
        // and 101 counts, the last of which finds 0 and ends the loop.
        for (OstrakItemEntity* e : scene.Items)
            while (e->EquipmentContainer.GetItemCount(ItemName()) > 0)
                e->EquipmentContainer.RemoveItems(ItemName(), 1, false);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PlainUnitRemovalLoop)->Unit(benchmark::kMicrosecond);
}  // namespace
