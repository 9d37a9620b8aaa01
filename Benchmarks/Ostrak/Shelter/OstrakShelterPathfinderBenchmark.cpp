// The shelter pathfinder on a full 1024-node shelter (16 floors of 61 nodes,
// stairs and ladders between them) beside Boost.Graph's
// dijkstra_shortest_paths on the same adjacency and weights: FindPath per
// path (mean and p99 as counters) and its two parts, snapping both ends to
// the graph and the search between the snapped nodes; batches of 10^4
// GetPathCost calls; and FindNearestEdge beside a brute-force scan of every
// edge. The shelter is built for one benchmark run and torn down after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakShelter.h"

namespace
{
// With vecS for the vertices a vertex descriptor is a plain index, so shelter node numbers serve
// directly as vertices and plain arrays can serve as distance and parent maps. The graph is
// directed because each node lists its own outgoing edges.
typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                              boost::property<boost::edge_weight_t, float>>
    BoostGraph;

// With cells of size 1, a floor 60 wide has 61 node positions, x 0 to 60. Sixteen floors take 976
// nodes and leave 48 of the 1024 for the links between them. The random x range of 0 to 60 in the
// constructor is written out separately and has to follow Width.
const int Floors = 16;
const float Width = 60.0f;

// Fixture that holds the shelter graph, a Boost copy of it and the prepared queries. It replaces
// the global entity manager's contents and the global cell size, so only one may exist at a time.
// Each benchmark builds it before its timed loop, which keeps the construction out of the figures.
struct Shelter
{
    Shelter()
    {
        std::fflush(stderr);
        gOstrakMainParams.CellSizeX = gOstrakMainParams.CellSizeZ = 1.0f;
        gEntityManager.Init(BoundingBox4(Vector(-512, -25, -512, 1), Vector(512, 200, 512, 1)), 32.0f);
        Template.SetName("Rooms/PathBench");
        // The top floor lies at z = 60 while the box is 64 deep, so each link end stays within the
        // box.
        const float height = 4.0f * Floors;
        // Links are stored as fractions of the room's box, so positions are divided by its size: x
        // = 30 becomes 0.5 and z = 32 becomes 0.5. The height 0.5 is the middle of a box from -1
        // to 1, which is 0. The box set on the entity below must use the same Width and height, or
        // the links land elsewhere.
        auto link = [&](float x0, float z0, float x1, float z1, uint32_t type) {
            OstrakRoomWalkLink l;
            l.LinkFrom = Vector(x0 / Width, 0.5f, z0 / height, 0.0f);
            l.LinkTo = Vector(x1 / Width, 0.5f, z1 / height, 0.0f);
            l.Type = type;
            Template.RoomWalkLinks.Add(l);
        };
        for (int f = 0; f < Floors; ++f)
        {
            const float z = 4.0f * static_cast<float>(f);
            link(0, z, Width, z, OSTRAK_LINK_SIMPLE);
            // The top floor gets its walkway only, as a link upwards would lead to z = 64, where
            // there is no floor.
            if (f + 1 == Floors)
                continue;
            // Stairs zig-zag up the building; two ladders per storey; one
            // storey has a second stairs to fill the pool.
            const float sx = f % 2 ? 50.0f : 6.0f;
            // The stairs from floor 0 run from x 6 to 10 and those from floor 1 from x 50 to 54,
            // so climbing by stairs alone means crossing 40 units of each floor in between.
            link(sx, z, sx + 4, z + 4, OSTRAK_LINK_STAIRS);
            if (f == 7)
                link(28, z, 32, z + 4, OSTRAK_LINK_STAIRS);
            // A ladder keeps the same x at both ends. Floor 3, for example, is odd and divisible
            // by 3, so its ladders stand at x = 20 and x = 58.
            link(f % 2 ? 20.0f : 40.0f, z, f % 2 ? 20.0f : 40.0f, z + 4, OSTRAK_LINK_LADDER);
            link(f % 3 ? 2.0f : 58.0f, z, f % 3 ? 2.0f : 58.0f, z + 4, OSTRAK_LINK_LADDER);
        }
        Entity* e = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0);
        e->SetLocalBoundingBox(BoundingBox4(Vector(0, -1, 0, 1), Vector(Width, 1, height, 1)));
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(e)));
        Graph.Build(Rooms);
        // Prints how many nodes the build really used, so that a change to the layout above that
        // no longer fills the graph can be noticed.
        std::fprintf(stderr, "pathfinder shelter: %d nodes\n", Graph.GetUsedNodeCount());

        // The same adjacency for Boost.Graph, weights as the search prices them.
        Reference = BoostGraph(OSTRAK_MAX_WALKING_NODES);
        for (int n = 0; n < static_cast<int>(OSTRAK_MAX_WALKING_NODES); ++n)
        {
            if (!Graph.IsNodeInUse(n))
                continue;
            const OstrakWalkingNode& node = Graph.GetNode(n);
            for (int e2 = 0; e2 < node.EdgeCount; ++e2)
            {
                const OstrakWalkingEdge& edge = node.Edges[e2];
                // An edge cost of 2 in a link class with a MoveCost of 1.5 weighs 3. Dijkstra's
                // algorithm needs weights that are not negative, so both factors have to keep to
                // that.
                const float weight =
                    edge.Cost * gOstrakMainParams.WalkLinkConnectorParams[edge.LinkClass].MoveCost;
                boost::add_edge(static_cast<size_t>(n), static_cast<size_t>(edge.Target), weight, Reference);
                // The same edges as plain index pairs, for the brute-force edge scan. A connection
                // listed by both of its nodes appears twice, once in each direction.
                Edges.push_back({n, edge.Target});
            }
        }
        // Boost writes one entry per vertex through bare pointers into these buffers, so they need
        // the full vertex count. They are allocated once and overwritten by each search.
        Distances.resize(OSTRAK_MAX_WALKING_NODES);
        Parents.resize(OSTRAK_MAX_WALKING_NODES);

        // One generator with a fixed seed feeds all the draws below, so every benchmark gets the
        // same queries. Adding or moving a draw changes all the values after it.
        std::mt19937 random(46);
        std::uniform_int_distribution<int> px(0, 60);
        std::uniform_int_distribution<int> pf(0, Floors - 1);
        std::uniform_real_distribution<float> qx(0.0f, Width);
        std::uniform_real_distribution<float> qz(0.0f, 4.0f * (Floors - 1));
        for (int i = 0; i < 1024; ++i)
        {
            Pair p;
            // The offsets keep the ends off the nodes, which stand at whole x: a draw of 12 gives
            // 12.3 for a start and 12.6 for an end. Both ends lie exactly on a floor.
            p.From = Vector(static_cast<float>(px(random)) + 0.3f, 0, 4.0f * static_cast<float>(pf(random)), 1);
            p.To = Vector(static_cast<float>(px(random)) + 0.6f, 0, 4.0f * static_cast<float>(pf(random)), 1);
            // The node from which the Boost searches start; the shelter's own search uses
            // SearchStart instead.
            p.Start = Graph.FindNearestNode(false, p.From.x, 1.0f, p.From.z);
            // The nodes FindPath searches between, snapped as it snaps them.
            int sA, sB, gB;
            Vector point;
            Graph.FindNearestEdge(p.From.x, p.From.y, p.From.z, sA, sB, point, true, false, false);
            Graph.FindNearestEdge(p.To.x, p.To.y, p.To.z, p.Goal, gB, point, true, true, false);
            // The start edge has two ends, and the first is taken unless it is the goal itself.
            // With an edge 17-18 and goal 17, the search starts from 18, so it does not begin
            // where it should end.
            p.SearchStart = sA == p.Goal ? sB : sA;
            Pairs.push_back(p);
            // Unlike the path ends, these points take any z from 0 to 60, so they mostly fall
            // between floors.
            Points.push_back(Vector(qx(random), 0.0f, qz(random), 1.0f));
        }
    }
    ~Shelter()
    {
        gEntityManager.Clear();
        gOstrakMainParams.CellSizeX = SavedCellSizeX;
        gOstrakMainParams.CellSizeZ = SavedCellSizeZ;
    }

    // One route in the forms the benchmarks need: positions for FindPath and GetPathCost, Start
    // for Boost, and the snapped SearchStart and Goal for RunDijkstra.
    struct Pair
    {
        Vector From, To;
        int Start;
        int SearchStart, Goal;
    };
    // These initialisers run before the constructor's body, so they catch the global values before
    // the body overwrites them. The destructor puts them back for whatever runs next.
    float SavedCellSizeX = gOstrakMainParams.CellSizeX, SavedCellSizeZ = gOstrakMainParams.CellSizeZ;
    OstrakRoomEntityTemplate Template;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    Ostrak Graph;
    BoostGraph Reference;
    std::vector<std::pair<int, int>> Edges;
    std::vector<float> Distances;
    std::vector<size_t> Parents;
    std::vector<Pair> Pairs;
    std::vector<Vector> Points;
};

// Mean and 99th percentile of per-call times, in microseconds.
void ReportLatency(benchmark::State& state, std::vector<double>& micros)
{
    // With no samples the mean would divide by zero and size() - 1 would wrap around to a huge
    // index.
    if (micros.empty())
        return;
    // Sorting changes the caller's vector, which is fine only because the callers have finished
    // collecting by then.
    std::sort(micros.begin(), micros.end());
    double sum = 0.0;
    for (double m : micros)
        sum += m;
    state.counters["mean_us"] = sum / static_cast<double>(micros.size());
    // With 200 samples this takes index 198, and with a single one index 0.
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// Each call is timed twice. The framework's own figure also includes the clock reads and the
// growth of micros, while mean_us and p99_us cover just the span between the two clock reads.
void BM_ShelterFindPath(benchmark::State& state)
{
    Shelter s;
    std::vector<double> micros;
    DynArray<OstrakPathPoint> path;
    size_t q = 0;
    for (auto _ : state)
    {
        const Shelter::Pair& p = s.Pairs[q++ & 1023];
        // Emptied before the clock is read, so that each call starts with an empty list and the
        // clearing is not in the sample.
        path.Clear();
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(s.Graph.FindPath(p.From, p.To, path, 0, true, nullptr, -1.0f, nullptr, -1, nullptr));
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    ReportLatency(state, micros);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShelterFindPath);

// FindPath's first part: both ends snapped to their nearest edges.
void BM_ShelterFindPathSnapEnds(benchmark::State& state)
{
    Shelter s;
    size_t q = 0;
    int a, b;
    Vector point;
    for (auto _ : state)
    {
        const Shelter::Pair& p = s.Pairs[q++ & 1023];
        // Both calls use the same flags as the fixture did when it worked out SearchStart and
        // Goal. The two places have to stay alike for this to measure the same snapping.
        s.Graph.FindNearestEdge(p.From.x, p.From.y, p.From.z, a, b, point, true, false, false);
        benchmark::DoNotOptimize(a);
        s.Graph.FindNearestEdge(p.To.x, p.To.y, p.To.z, a, b, point, true, true, false);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShelterFindPathSnapEnds);

// FindPath's second part: the search between the snapped nodes, the work the
// Boost.Graph reference below does.
void BM_ShelterFindPathSearch(benchmark::State& state)
{
    Shelter s;
    DynArray<OstrakSearchEntry> result;
    size_t q = 0;
    for (auto _ : state)
    {
        // The snapped ends come ready from the fixture, so no snapping is timed here.
        const Shelter::Pair& p = s.Pairs[q++ & 1023];
        float distance = 0.0f;
        benchmark::DoNotOptimize(s.Graph.RunDijkstra(p.SearchStart, p.Goal, result, 0, distance, -1.0f, nullptr, nullptr));
        benchmark::DoNotOptimize(distance);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShelterFindPathSearch);

// Reference: one single-source Dijkstra from the start node (the whole
// graph, as the shelter's search explores every reachable node).
void BM_BoostDijkstra(benchmark::State& state)
{
    Shelter s;
    std::vector<double> micros;
    size_t q = 0;
    for (auto _ : state)
    {
        const Shelter::Pair& p = s.Pairs[q++ & 1023];
        const auto begin = std::chrono::steady_clock::now();
        // No visitor stops the search early, so the goal plays no part. Boost resets the distance
        // and parent of every vertex at the start of each call, which is why the shared buffers
        // need no clearing in between.
        boost::dijkstra_shortest_paths(s.Reference, static_cast<size_t>(p.Start),
                                       boost::predecessor_map(s.Parents.data()).distance_map(s.Distances.data()));
        benchmark::DoNotOptimize(s.Distances.data());
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    ReportLatency(state, micros);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoostDijkstra);

// 10^4 path costs per iteration.
void BM_ShelterGetPathCost10k(benchmark::State& state)
{
    Shelter s;
    for (auto _ : state)
    {
        float sum = 0.0f;
        // The batch goes through the 1024 pairs nine times and then through the first 784 again.
        // Adding up the costs makes each result count, so no call can be dropped as unused.
        for (int i = 0; i < 10000; ++i)
        {
            const Shelter::Pair& p = s.Pairs[static_cast<size_t>(i) & 1023];
            sum += s.Graph.GetPathCost(p.From.x, p.From.z, p.To.x, p.To.z, 0, nullptr, nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ShelterGetPathCost10k)->Unit(benchmark::kMillisecond);

// Runs the same 10000 pairs as the cost batch above. There are no clock reads per call, unlike in
// the single-search benchmark, and each search overwrites the buffers of the one before.
void BM_BoostDijkstra10k(benchmark::State& state)
{
    Shelter s;
    for (auto _ : state)
    {
        for (int i = 0; i < 10000; ++i)
        {
            const Shelter::Pair& p = s.Pairs[static_cast<size_t>(i) & 1023];
            boost::dijkstra_shortest_paths(s.Reference, static_cast<size_t>(p.Start),
                                           boost::predecessor_map(s.Parents.data()).distance_map(s.Distances.data()));
        }
        benchmark::DoNotOptimize(s.Distances.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BoostDijkstra10k)->Unit(benchmark::kMillisecond);

void BM_ShelterFindNearestEdge(benchmark::State& state)
{
    Shelter s;
    size_t q = 0;
    int a, b;
    Vector point;
    for (auto _ : state)
    {
        const Vector& p = s.Points[q++ & 1023];
        s.Graph.FindNearestEdge(p.x, p.y, p.z, a, b, point, true, false, false);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShelterFindNearestEdge);

// Reference: every directed edge, nearest point by the same clamped projection.
void BM_BruteForceNearestEdge(benchmark::State& state)
{
    Shelter s;
    size_t q = 0;
    for (auto _ : state)
    {
        const Vector& p = s.Points[q++ & 1023];
        float best = FLT_MAX;
        int bestEdge = -1;
        for (size_t i = 0; i < s.Edges.size(); ++i)
        {
            const OstrakWalkingNode& na = s.Graph.GetNode(s.Edges[i].first);
            const OstrakWalkingNode& nb = s.Graph.GetNode(s.Edges[i].second);
            const float ex = nb.Position[0] - na.Position[0], ey = nb.Position[1] - na.Position[1],
                        ez = nb.Position[2] - na.Position[2];
            // An edge of length zero would divide by zero, so t stays 0 and the first node counts
            // as the nearest point.
            const float length2 = ex * ex + ey * ey + ez * ez;
            float t = length2 > 0.0f ? ((p.x - na.Position[0]) * ex + (p.y - na.Position[1]) * ey +
                                        (p.z - na.Position[2]) * ez) /
                                           length2
                                     : 0.0f;
            // Clamping keeps the nearest point on the edge. For an edge from x 3 to 4 and a point
            // at x 5.2 on the same line, t is 2.2 and becomes 1, so the distance is taken to the
            // node at 4 and its square is 1.44.
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const float dx = na.Position[0] + t * ex - p.x, dy = na.Position[1] + t * ey - p.y,
                        dz = na.Position[2] + t * ez - p.z;
            const float d = dx * dx + dy * dy + dz * dz;
            // Strictly less, so on an exact tie the edge listed first is kept.
            if (d < best)
            {
                best = d;
                bestEdge = static_cast<int>(i);
            }
        }
        benchmark::DoNotOptimize(bestEdge);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BruteForceNearestEdge);
}  // namespace
