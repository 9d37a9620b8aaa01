// A position along a curved flag connection (two control points): asked
// again on the same segment (its arc-length table reused) and on segments
// that take turns beyond the shared store's sixteen tables (each query builds
// its table), beside a plain loop evaluating the 255 Catmull-Rom points such
// a table needs.
#include <benchmark/benchmark.h>

#include <vector>

#include "Core/CatmullRom.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/FlagEntity.h"

namespace
{
struct FlagScene
{
    FlagTemplate Flags;
    std::vector<FlagEntity*> Starts;
    std::vector<FlagEntity*> Ends;

    explicit FlagScene(int pairs)
    {
        gEntityManager.Init(BoundingBox4(Vector(-500, -25, -500, 1), Vector(500, 200, 500, 1)), 50.0f);
        for (int i = 0; i < pairs; ++i)
        {
            Matrix at;
            at.LoadTranslationXYZ(0.0f, 0.0f, 3.0f * i);
            FlagEntity* a = static_cast<FlagEntity*>(gEntityManager.CreateEntity(&Flags, nullptr, at, 0));
            at.LoadTranslationXYZ(20.0f, 0.0f, 3.0f * i);
            FlagEntity* b = static_cast<FlagEntity*>(gEntityManager.CreateEntity(&Flags, nullptr, at, 0));
            a->AddConnection(b);
            FlagEntityConnection* connection = a->FindConnection(b);
            FlagEntityConnectionControlPoint point;
            point.Position = Vector3(6.0f, 0.0f, 3.0f * i + 2.0f);
            connection->ControlPoints.Add(point);
            point.Position = Vector3(14.0f, 0.0f, 3.0f * i - 2.0f);
            connection->ControlPoints.Add(point);
            a->UpdateConnections();
            Starts.push_back(a);
            Ends.push_back(b);
        }
    }
    ~FlagScene() { gEntityManager.Clear(); }
};

void BM_FlagPositionOnPathTableReused(benchmark::State& state)
{
    FlagScene scene(1);
    Matrix out;
    float distance = 8.0f;
    for (auto _ : state)
    {
        scene.Starts[0]->GetGlobalPositionOnPath(scene.Ends[0], distance, out, false, nullptr);
        benchmark::DoNotOptimize(out);
        distance = distance < 9.0f ? distance + 0.01f : 8.0f;
    }
}
BENCHMARK(BM_FlagPositionOnPathTableReused)->Unit(benchmark::kMicrosecond);

void BM_FlagPositionOnPathTableBuilt(benchmark::State& state)
{
    // Seventeen connections in turn: the least recently used table is
    // always another connection's.
    FlagScene scene(17);
    Matrix out;
    size_t next = 0;
    for (auto _ : state)
    {
        scene.Starts[next]->GetGlobalPositionOnPath(scene.Ends[next], 8.0f, out, false, nullptr);
        benchmark::DoNotOptimize(out);
        next = (next + 1) % scene.Starts.size();
    }
}
BENCHMARK(BM_FlagPositionOnPathTableBuilt)->Unit(benchmark::kMicrosecond);

void BM_PlainCatmullRom255Points(benchmark::State& state)
{
    const Vector p0(0, 0, 0, 1), p1(6, 0, 2, 1), p2(14, 0, -2, 1), p3(20, 0, 0, 1);
    for (auto _ : state)
    {
        float length = 0.0f;
        Vector previous = p1;
        for (int k = 1; k <= 255; ++k)
        {
            Vector point;
            CatmullRom(point, p0, p1, p2, p3, static_cast<float>(k) / 255.0f);
            length += (point - previous).Length();
            previous = point;
        }
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_PlainCatmullRom255Points)->Unit(benchmark::kMicrosecond);
}  // namespace
