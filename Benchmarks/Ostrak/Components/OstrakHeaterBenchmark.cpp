// One forced burning step of 100 heaters through their game events (each
// refilled when its fire goes out), beside a plain loop doing the same burn
// arithmetic with powf over 100 floats.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/OstrakHeaterComponent.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

namespace
{
// Both loops handle this many heaters per iteration, so their figures are per heater and step.
const int Heaters = 100;

// The global entity manager holds the stoves and the vector only borrows them. Clearing the
// manager in the destructor body comes before Template and Config are destroyed.
struct HeaterScene
{
    OstrakItemEntityTemplate Template;
    OstrakHeaterComponentConfig Config;
    std::vector<OstrakItemEntity*> Stoves;

    HeaterScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 10.0f);
        for (int i = 0; i < Heaters; ++i)
        {
            auto* e = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
            e->GetHost().AddComponent(Config.CreateComponent());
            Stoves.push_back(e);
        }
    }
    ~HeaterScene() { gEntityManager.Clear(); }
};

void BM_HeaterStep(benchmark::State& state)
{
    HeaterScene scene;
    for (auto _ : state)
        for (OstrakItemEntity* stove : scene.Stoves)
        {
            // An empty heater takes any amount.
            OstrakAddFuel fuel;
            fuel.Amount = 4.0f;
            stove->GetHost().SendEvent(OSTRAK_EVENT_ADDFUEL, &fuel, false);
            // The order matters: fuel is offered first so that there is something to burn, then
            // the burning step is forced, and the heat is asked for last so that it reflects that
            // step.
            stove->GetHost().SendEvent(OSTRAK_EVENT_FINISHHEATER, nullptr, false);
            float heat = 0.0f;
            stove->GetHost().SendEvent(OSTRAK_EVENT_GETHEAT, &heat, false);
            benchmark::DoNotOptimize(heat);
        }
    state.SetItemsProcessed(state.iterations() * Heaters);
}
BENCHMARK(BM_HeaterStep)->Unit(benchmark::kMicrosecond);

void BM_HeaterPlainPowfLoop(benchmark::State& state)
{
    std::vector<float> fuel(Heaters, 0.0f), heat(Heaters, 0.0f);
    for (auto _ : state)
    {
        for (int i = 0; i < Heaters; ++i)
        {
            // Refilled only when empty, to 4. The first step burns 4^1.5 * 0.06 = 0.48, leaving
            // 3.52 and a heat of 14.08.
            float f = fuel[size_t(i)] <= 0.0f ? 4.0f : fuel[size_t(i)];
            f -= powf(f, 1.5f) * 0.06f;
            heat[size_t(i)] = f * 4.0f;
            // A rest below 0.7 counts as burnt out, and the zero triggers the refill on the next
            // pass. Heat is taken before this cut: 0.72 burns down to about 0.683, still gives a
            // heat of 2.73, and only then becomes 0.
            fuel[size_t(i)] = f < 0.7f ? 0.0f : f;
        }
        benchmark::DoNotOptimize(heat.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Heaters);
}
BENCHMARK(BM_HeaterPlainPowfLoop)->Unit(benchmark::kMicrosecond);
}  // namespace
