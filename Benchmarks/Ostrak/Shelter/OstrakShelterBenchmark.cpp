// The shelter graph's nearest-node queries on a full 1024-node graph beside
// a brute-force scan of every node, and the occluder merging of 2000 slabs
// beside a plain sort-and-sweep merge of the same rectangles. Figures per
// query and per merge.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <random>
#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"

namespace
{
// 32 storeys of 32 nodes (x 0..31, z 0, 4, ..., 124) in a room of that size.
struct FullGraph
{
    // The entity manager must be ready before the room is created, and the room gets its box
    // before Build is given the room list. The grid nodes are added to the built graph afterwards.
    FullGraph()
    {
        std::fflush(stderr);
        gEntityManager.Init(BoundingBox4(Vector(-512, -25, -512, 1), Vector(512, 200, 512, 1)), 32.0f);
        Template.SetName("Rooms/Bench");
        Entity* e = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0);
        // The box is 32 wide and 128 deep, so it encloses the whole grid, whose last node is at x
        // 31, z 124.
        e->SetLocalBoundingBox(BoundingBox4(Vector(0, -1, 0, 1), Vector(32, 1, 128, 1)));
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(e)));
        Graph.Build(Rooms);
        for (int z = 0; z < 32; ++z)
            for (int x = 0; x < 32; ++x)
                Graph.FindOrCreateNode(static_cast<float>(x), 0.0f, static_cast<float>(4 * z));
        // The fixed seed gives the 2D, 3D and brute-force benchmarks the same 1024 points. The
        // ranges end at the outermost nodes, so each point lies inside the grid. The braces below
        // draw x before z, as a braced list is evaluated left to right.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> px(0.0f, 31.0f);
        std::uniform_real_distribution<float> pz(0.0f, 124.0f);
        for (int i = 0; i < 1024; ++i)
            Queries.push_back({px(random), pz(random)});
    }
    // The body runs before the members are destroyed, so the entities go while the template they
    // were created from still exists.
    ~FullGraph() { gEntityManager.Clear(); }

    OstrakRoomEntityTemplate Template;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    Ostrak Graph;
    std::vector<std::pair<float, float>> Queries;
};

// One query per iteration, cycling through the random points.
template <bool ThreeD>
void BM_ShelterFindNearest(benchmark::State& state)
{
    FullGraph g;
    size_t q = 0;
    for (auto _ : state)
    {
        // The mask works as a wrap-around because there are 1024 points, a power of two: q = 1024
        // reads point 0 again. The number of queries and the mask have to change together.
        const auto& p = g.Queries[q++ & 1023];
        // ThreeD is a template constant, so the choice costs nothing per query. The 3D form asks
        // at height 0, the height the nodes were created with.
        benchmark::DoNotOptimize(ThreeD ? g.Graph.FindNearestNode(false, p.first, 0.0f, p.second)
                                        : g.Graph.FindNearestNode2D(false, p.first, p.second));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_ShelterFindNearest, true)->Name("BM_ShelterFindNearestNode");
BENCHMARK_TEMPLATE(BM_ShelterFindNearest, false)->Name("BM_ShelterFindNearestNode2D");

// Reference: every node, squared 3D distance.
void BM_BruteForceNearestNode(benchmark::State& state)
{
    FullGraph g;
    size_t q = 0;
    for (auto _ : state)
    {
        const auto& p = g.Queries[q++ & 1023];
        int best = -1;
        float bestDistance = FLT_MAX;
        for (int n = 0; n < 1024; ++n)
        {
            const OstrakWalkingNode& node = g.Graph.GetNode(n);
            const float dx = node.Position[0] - p.first;
            // The queries lie at height 0, so the node's own height is the whole difference.
            const float dy = node.Position[1];
            const float dz = node.Position[2] - p.second;
            const float d = dx * dx + dy * dy + dz * dz;
            // The comparison is strict, so of several nodes at the same distance the one with the
            // lowest index is kept.
            if (d < bestDistance)
            {
                bestDistance = d;
                best = n;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BruteForceNearestNode);

// 2000 unit slabs in 100 rows of 20 touching ones, in random order.
std::vector<OstrakOccluder> Slabs()
{
    std::vector<OstrakOccluder> slabs;
    for (int row = 0; row < 100; ++row)
        for (int k = 0; k < 20; ++k)
        {
            // Row 3, k = 4 gives Left 4, Right 5, Bottom 12 and Top 12.2. Neighbours in a row
            // share an edge, while rows are 4 apart and only 0.2 thick, so nothing can join across
            // rows.
            OstrakOccluder o;
            o.Left = static_cast<float>(k);
            o.Right = static_cast<float>(k + 1);
            o.Bottom = static_cast<float>(4 * row);
            o.Top = o.Bottom + 0.2f;
            slabs.push_back(o);
        }
    // The seed is fixed, so both merge benchmarks start from the same shuffled order.
    std::shuffle(slabs.begin(), slabs.end(), std::mt19937(11));
    return slabs;
}

void BM_MergeStaticOccluders(benchmark::State& state)
{
    const std::vector<OstrakOccluder> slabs = Slabs();
    DynArray<OstrakOccluder> list;
    for (auto _ : state)
    {
        // Merging changes the list in place, so it is rebuilt from the untouched slabs each time.
        // That copy is part of the timed work, as is the copy into work in the reference below.
        list.Clear();
        for (const OstrakOccluder& o : slabs)
            list.Add(o);
        OstrakScene::MergeOccluders(list, nullptr);
        benchmark::DoNotOptimize(list.Size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergeStaticOccluders)->Unit(benchmark::kMillisecond);

// Reference: sort by row, then left, and sweep joining touching neighbours.
void BM_SortAndSweepMerge(benchmark::State& state)
{
    const std::vector<OstrakOccluder> slabs = Slabs();
    std::vector<OstrakOccluder> work;
    std::vector<OstrakOccluder> out;
    for (auto _ : state)
    {
        work = slabs;
        // The bottoms are compared exactly. Slabs of one row compute theirs from the same
        // expression, so they are equal, and a tolerance here could break the strict ordering
        // std::sort requires.
        std::sort(work.begin(), work.end(), [](const OstrakOccluder& a, const OstrakOccluder& b) {
            if (a.Bottom != b.Bottom)
                return a.Bottom < b.Bottom;
            return a.Left < b.Left;
        });
        out.clear();
        for (const OstrakOccluder& o : work)
        {
            // Slab 0..1 followed by 1..2 has a gap of 0 and becomes 0..2, and so on up to 0..20.
            // The next row's first slab differs by 4 in Bottom and starts a new entry, so 2000
            // slabs end as 100.
            if (!out.empty() && std::abs(out.back().Bottom - o.Bottom) < 0.1f && std::abs(out.back().Top - o.Top) < 0.1f &&
                std::abs(out.back().Right - o.Left) < 0.1f)
                out.back().Right = o.Right;
            else
                out.push_back(o);
        }
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SortAndSweepMerge)->Unit(benchmark::kMillisecond);
}  // namespace
