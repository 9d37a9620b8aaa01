// The periodic context-menu refresh over 500 item entities with one action
// each (one full round: 50 calls of 10 menus; no HUD, so no menu elements),
// beside an empty loop over the same entities. Figures per entity.
#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

namespace
{
const int kItems = 500;

struct MenuScene
{
    OstrakItemEntityTemplate Template;
    std::vector<OstrakItemEntity*> Items;

    MenuScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        Template.SetName("Bench/MenuItem");
        for (int i = 0; i < kItems; ++i)
        {
            Items.push_back(
                static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0)));
            Items.back()->AddAction("BenchAction");
        }
    }
    ~MenuScene()
    {
        gEntityManager.Clear();
        OstrakItemEntity::GetRefreshList().Reset();
    }
};

void BM_RefreshSomeContextMenus(benchmark::State& state)
{
    MenuScene scene;
    const int calls = kItems / OstrakItemEntity::MENUS_REFRESHED_PER_CALL;
    for (auto _ : state)
        for (int i = 0; i < calls; ++i)
            OstrakItemEntity::RefreshSomeContextMenus();
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_RefreshSomeContextMenus)->Unit(benchmark::kMicrosecond);

void BM_RefreshSomeContextMenusEmptyLoop(benchmark::State& state)
{
    MenuScene scene;
    for (auto _ : state)
        for (OstrakItemEntity* item : scene.Items)
            benchmark::DoNotOptimize(item);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_RefreshSomeContextMenusEmptyLoop)->Unit(benchmark::kMicrosecond);
}  // namespace
