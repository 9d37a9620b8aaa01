// One crafting update of 50 devices in each crafting state, beside a plain
// loop doing the same progress arithmetic; and the cost question asked of a
// craftsman with 20 entries (the item in the last one), beside a
// std::find_if over the same names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakCraftingComponent.h"
#include "Ostrak/Components/OstrakCraftsmanComponent.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

namespace
{
// Fifty devices in each of eight states make 400 devices, and 20 entries make the list that the
// cost question has to search.
const int DevicesPerState = 50;
const int States = 8;
const int Entries = 20;

// The devices live in the global entity manager, so only one such scene can exist at a time. The
// destructor body clears the manager while Template and Config are still alive, since members are
// destroyed after it.
struct CraftingScene
{
    OstrakItemEntityTemplate Template;
    OstrakCraftingComponentConfig Config;
    std::vector<OstrakCraftingComponent*> Devices;

    CraftingScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 10.0f);
        for (int i = 0; i < DevicesPerState * States; ++i)
        {
            auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
            auto* crafting = static_cast<OstrakCraftingComponent*>(Config.CreateComponent());
            e->GetHost().AddComponent(crafting);
            // A borrowed pointer, kept so that the benchmark can set the state fields directly; it
            // is invalid once the manager is cleared.
            Devices.push_back(crafting);
        }
    }
    ~CraftingScene() { gEntityManager.Clear(); }
};

void BM_CraftingUpdate(benchmark::State& state)
{
    CraftingScene scene;
    for (auto _ : state)
    {
        // Every state again: a completed craft returns to idle on its update.
        for (size_t i = 0; i < scene.Devices.size(); ++i)
        {
            OstrakCraftingComponent* c = scene.Devices[i];
            // The states are interleaved, device 0 to 7 taking 0 to 7 and device 8 starting again
            // at 0, so neighbouring updates take different branches. The plain loop uses the same
            // pattern.
            c->State = uint32_t(i % States);
            // Against a total of 1e9 a single step is a vanishing fraction, so no craft finishes
            // in the measured update.
            c->DeviceCraftTotalTime = 1e9f;
            c->DeviceCraftElapsedTime = 0.0f;
        }
        // The update goes through the host, so the figure includes the event dispatch as well as
        // the crafting arithmetic.
        for (OstrakCraftingComponent* c : scene.Devices)
            c->GetMyHost()->SendEvent(OSTRAK_EVENT_UPDATE, nullptr, false);
        benchmark::DoNotOptimize(scene.Devices.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.Devices.size()));
}
BENCHMARK(BM_CraftingUpdate)->Unit(benchmark::kMicrosecond);

void BM_CraftingPlainProgressLoop(benchmark::State& state)
{
    const size_t n = size_t(DevicesPerState * States);
    // Parallel arrays stand in for the component fields, and the reset below is timed here just as
    // it is in the component benchmark.
    std::vector<uint32_t> states(n);
    std::vector<float> elapsed(n), total(n, 1e9f), progress(n);
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
        {
            states[i] = uint32_t(i % States);
            elapsed[i] = 0.0f;
        }
        for (size_t i = 0; i < n; ++i)
        {
            // Only two states do work: 7 falls back to 0, and 4 adds a thirtieth of a second and
            // recomputes its capped progress. With 400 entries that is 50 of each, while the other
            // 300 only cost the comparisons.
            if (states[i] == 7)
                states[i] = 0;
            else if (states[i] == 4)
            {
                elapsed[i] += 1.0f / 30.0f;
                progress[i] = std::min(elapsed[i] / total[i], 1.0f);
            }
        }
        benchmark::DoNotOptimize(progress.data());
        // Together with the escaped pointer this makes the compiler treat the progress array as
        // read, so its stores cannot be removed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_CraftingPlainProgressLoop)->Unit(benchmark::kMicrosecond);

// Names repeats the item names held in Config in the same order, so the plain search and the
// component look for the same item among the same 20.
struct CraftsmanScene
{
    OstrakItemEntityTemplate Template;
    OstrakCraftsmanComponentConfig Config;
    OstrakItemEntity* Worker = nullptr;
    std::vector<NameString> Names;

    CraftsmanScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 10.0f);
        for (int i = 0; i < Entries; ++i)
        {
            OstrakCraftingCostMultiplierEntry entry;
            Names.push_back(NameString(("Item" + std::to_string(i)).c_str()));
            // Each entry holds a single name, so Item19 can be matched only by the last entry.
            entry.Items.Add(Names.back());
            entry.Multiplier = 0.5f;
            Config.Multipliers.Add(entry);
        }
        Worker = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        Worker->GetHost().AddComponent(Config.CreateComponent());
    }
    ~CraftsmanScene() { gEntityManager.Clear(); }
};

void BM_CraftingAskCostMultipliers(benchmark::State& state)
{
    CraftsmanScene scene;
    // The last name is the worst case for a search from the front: find_if needs all 20
    // comparisons.
    const NameString last = scene.Names.back();
    for (auto _ : state)
    {
        const OstrakCostMultiplierQuery cost = OstrakCraftingComponent::AskCostMultipliers(scene.Worker, last);
        benchmark::DoNotOptimize(cost.CostMultiplier);
    }
    // One iteration asks one question, so the count is not multiplied by the number of entries.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CraftingAskCostMultipliers);

void BM_CraftingPlainFindIf(benchmark::State& state)
{
    CraftsmanScene scene;
    const NameString last = scene.Names.back();
    for (auto _ : state)
    {
        const auto found =
            std::find_if(scene.Names.begin(), scene.Names.end(), [&](const NameString& n) { return n == last; });
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CraftingPlainFindIf);
}  // namespace
