// The per-step trigger check: 2000 entities that all moved since the last
// step against 500 box triggers spread over a 400 x 400 scene in 100-unit
// cells, beside a brute-force loop that tests every entity against every
// trigger with the same volume test.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTriggerSupport.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Scene/TriggerTemplate.h"

namespace
{
// Sets up the shared entity manager and trigger support with randomly placed triggers and movers,
// for both benchmarks to use. The constructor enables trigger checks before creating entities and
// ends with one check, so the first pass over the new scene is not timed. The table benchmark then
// alternates MoveAll with CheckTriggerTable, while the brute-force one leaves the movers where
// they are. The destructor clears the entities first and the trigger table after them. A fixed
// seed gives both the same layout.
struct TriggerScene
{
    TriggerTemplate Box;
    EntityTemplate Mover;
    std::vector<TriggerEntity*> Triggers;
    std::vector<Entity*> Movers;

    TriggerScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        EntityTriggerSupport::EnableTriggerChecks();
        Box.StaticBoundingBox = BoundingBox4(Vector(-4, -4, -4, 1), Vector(4, 4, 4, 1));
        // Set on the template before any mover is created from it.
        Mover.ActivatesTriggers = true;
        Mover.StaticBoundingBox = BoundingBox4(Vector(-0.5f, 0, -0.5f, 1), Vector(0.5f, 2, 0.5f, 1));
        std::mt19937 random(5);
        std::uniform_real_distribution<float> place(-195.0f, 195.0f);
        for (int i = 0; i < 500; ++i)
        {
            Matrix m;
            m.LoadTranslationXYZ(place(random), 0, place(random));
            Triggers.push_back(static_cast<TriggerEntity*>(gEntityManager.CreateEntity(&Box, nullptr, m, 0)));
        }
        for (int i = 0; i < 2000; ++i)
        {
            Matrix m;
            m.LoadTranslationXYZ(place(random), 0, place(random));
            Entity* e = gEntityManager.CreateEntity(&Mover, nullptr, m, 0);
            e->OnInit();
            Movers.push_back(e);
        }
        EntityTriggerSupport::CheckTriggerTable();
    }
    ~TriggerScene()
    {
        gEntityManager.Clear();
        EntityTriggerSupport::ClearTriggerTable();
    }
    void MoveAll(int step)
    {
        // Even steps move by -0.5 and odd steps by +0.5, so movers swing between two places
        // instead of drifting. Starting within 195 of the centre, they stay inside the 200-unit
        // bounds however many iterations run.
        const float dx = (step & 1) ? 0.5f : -0.5f;
        for (Entity* e : Movers)
        {
            const Vector& p = e->GetGlobalPosition();
            e->SetGlobalPosition3(p.x + dx, p.y, p.z);
        }
    }
};

void BM_CheckTriggerTable(benchmark::State& state)
{
    TriggerScene scene;
    int step = 0;
    for (auto _ : state)
    {
        // Moving the entities is preparation, so the clock stops for it and only the check is
        // measured.
        state.PauseTiming();
        scene.MoveAll(step++);
        state.ResumeTiming();
        EntityTriggerSupport::CheckTriggerTable();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_CheckTriggerTable)->Unit(benchmark::kMicrosecond);

void BM_BruteForceIsInside(benchmark::State& state)
{
    TriggerScene scene;
    int inside = 0;
    for (auto _ : state)
    {
        // Each iteration makes 2000 * 500 = 1 000 000 tests, but items are counted per entity, so
        // the rate compares directly with the table check.
        for (Entity* e : scene.Movers)
            for (TriggerEntity* t : scene.Triggers)
                inside += t->IsInside(e);
        // Exposes the running sum so the tests cannot be optimised away.
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_BruteForceIsInside)->Unit(benchmark::kMicrosecond);
}  // namespace
