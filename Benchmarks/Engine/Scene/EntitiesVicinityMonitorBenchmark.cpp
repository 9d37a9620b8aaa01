// The vicinity calculation over 10000 entities in a 2400 x 2400 scene in
// 40-unit cells with four test positions of radius 30, beside a brute-force
// scan of every entity's horizontal distance to every position.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Engine/Scene/EntitiesVicinityMonitor.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"

namespace
{
// Fills the entity manager with a random but repeatable scene and times two searches for entities
// near the test positions: EntitiesVicinityMonitor and a plain double loop. Both benchmarks build
// their own VicinityScene and use the same positions, radius and group mask. The scene lives in
// the global manager, so only one may exist at a time.
struct VicinityScene
{
    EntityTemplate Plain;
    std::vector<Entity*> Entities;
    Vector Positions[4] = {Vector(0, 0, 0, 1), Vector(300, 0, -200, 1), Vector(-800, 0, 500, 1),
                           Vector(1000, 0, 1000, 1)};
    static constexpr float Radius = 30.0f;

    VicinityScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-1200, -25, -1200, 1), Vector(1200, 200, 1200, 1)), 40.0f);
        // The fixed seed gives both benchmarks the same entities. The range of 1190 keeps them
        // inside the scene's bounds of 1200.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> place(-1190.0f, 1190.0f);
        for (int i = 0; i < 10000; ++i)
        {
            Matrix m;
            m.LoadTranslationXYZ(place(random), 0, place(random));
            Entity* e = gEntityManager.CreateEntity(&Plain, nullptr, m, 0);
            // Spreads the entities over groups 1, 2, 4 and 8; i = 6 gives 1 << 2 = 4. The mask 0xF
            // used below accepts all four.
            e->SetGroup(1u << (i & 3));
            Entities.push_back(e);
        }
    }
    // Runs before the members are destroyed, so Plain outlives the entities created from it.
    ~VicinityScene() { gEntityManager.Clear(); }
};

void BM_CalculateEntitiesVicinityChange(benchmark::State& state)
{
    VicinityScene scene;
    EntitiesVicinityMonitor monitor;
    monitor.Init(0xF);
    int found = 0;
    for (auto _ : state)
    {
        for (const Vector& p : scene.Positions)
            monitor.AddTestPosition(p, VicinityScene::Radius);
        monitor.CalculateEntitiesVicinityChange();
        found = monitor.GetEntitiesChangedToNearNumber() + monitor.GetEntitiesChangedToFarNumber();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_CalculateEntitiesVicinityChange)->Unit(benchmark::kMicrosecond);

void BM_BruteForceDistanceScan(benchmark::State& state)
{
    VicinityScene scene;
    std::vector<Entity*> near;
    // Room for every entity, so the timed loop never reallocates.
    near.reserve(scene.Entities.size());
    for (auto _ : state)
    {
        near.clear();
        for (Entity* e : scene.Entities)
        {
            if (!e->IsInGroups(0xF))
                continue;
            const Vector& ep = e->GetGlobalPosition();
            for (const Vector& p : scene.Positions)
            {
                const float dx = ep.x - p.x, dz = ep.z - p.z;
                // Compares squares and so needs no root; the edge counts as near: dx = 18 and dz =
                // 24 give 324 + 576 = 900.
                if (dx * dx + dz * dz <= VicinityScene::Radius * VicinityScene::Radius)
                {
                    near.push_back(e);
                    // An entity near two positions is listed once.
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(near.data());
    }
}
BENCHMARK(BM_BruteForceDistanceScan)->Unit(benchmark::kMicrosecond);
}  // namespace
