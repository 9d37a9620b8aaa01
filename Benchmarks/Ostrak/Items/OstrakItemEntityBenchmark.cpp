// The frame update of 500 item entities without actions, and the periodic
// context-menu refresh of 500 item entities with one action each (one full
// round: 50 calls of 10 menus; no HUD, so no menu elements), each beside an
// empty loop over the same entities. Figures per entity (items processed).
#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

namespace
{
const int kItems = 500;

struct ItemScene
{
    OstrakItemEntityTemplate Template;
    std::vector<OstrakItemEntity*> Items;

    explicit ItemScene(bool withAction = false)
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        Template.SetName("Bench/Item");
        for (int i = 0; i < kItems; ++i)
        {
            Items.push_back(
                static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0)));
            if (withAction)
                Items.back()->AddAction("BenchAction");
        }
    }
    ~ItemScene()
    {
        gEntityManager.Clear();
        OstrakItemEntity::GetRefreshList().Reset();
    }
};

void BM_ItemEntityTick(benchmark::State& state)
{
    ItemScene scene;
    for (auto _ : state)
        for (OstrakItemEntity* item : scene.Items)
            item->Update();
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemEntityTick)->Unit(benchmark::kMicrosecond);

void BM_ItemEntityEmptyLoop(benchmark::State& state)
{
    ItemScene scene;
    for (auto _ : state)
        for (OstrakItemEntity* item : scene.Items)
            benchmark::DoNotOptimize(item);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemEntityEmptyLoop)->Unit(benchmark::kMicrosecond);

void BM_RefreshSomeContextMenus(benchmark::State& state)
{
    ItemScene scene(true);
    const int calls = kItems / OstrakItemEntity::MENUS_REFRESHED_PER_CALL;
    for (auto _ : state)
        for (int i = 0; i < calls; ++i)
            OstrakItemEntity::RefreshSomeContextMenus();
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_RefreshSomeContextMenus)->Unit(benchmark::kMicrosecond);
}  // namespace
