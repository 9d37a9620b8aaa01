// The walk-map A* on a 512 x 512 map with 20 % blocked tiles, beside Boost
// Graph's astar_search over the same free tiles, steps and straight-line
// estimate; and the search's per-start scratch reset beside a plain memset
// of the same 2 bytes a tile.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Engine/Behaviour/Pathfinder.h"

namespace
{
const uint32_t Side = 512;

struct WalkMap
{
    TileMap Map;
    std::vector<uint8_t> Tiles;

    WalkMap()
    {
        std::mt19937 random(84);
        std::bernoulli_distribution blocked(0.2);
        Tiles.assign(Side * Side, 0);
        for (uint32_t z = 1; z + 1 < Side; ++z)
            for (uint32_t x = 1; x + 1 < Side; ++x)
                Tiles[z * Side + x] = blocked(random) ? 0 : 1;
        // Both ends free.
        Tiles[1 * Side + 1] = Tiles[(Side - 2) * Side + Side - 2] = 1;
        std::vector<char> block(TileMap::HeaderSize);
        const uint32_t head[4] = {TileMap::TileMapFileMagic, TileMap::TileMapFileVersion, Side, Side};
        const float tail[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
        std::memcpy(block.data(), head, 16);
        std::memcpy(block.data() + 16, tail, 20);
        block.insert(block.end(), Tiles.begin(), Tiles.end());
        Map.Load(block.data(), block.data() + block.size(), false);
    }
};

const WalkMap& Shared()
{
    static WalkMap map;
    return map;
}

void BM_PathfinderCorner(benchmark::State& state)
{
    const WalkMap& w = Shared();
    Pathfinder finder;
    DynArray<Vector> path;
    for (auto _ : state)
    {
        finder.Start(&w.Map, Vector(1, 0, 1, 1), Vector(Side - 2, 0, Side - 2, 1), false, 1e30f);
        while (finder.Step(INT_MAX))
        {
        }
        finder.GetPath(path);
        benchmark::DoNotOptimize(path.Size());
    }
}
BENCHMARK(BM_PathfinderCorner)->Unit(benchmark::kMillisecond);

typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                              boost::property<boost::edge_weight_t, float>>
    Graph;

struct Estimate : boost::astar_heuristic<Graph, float>
{
    explicit Estimate(uint32_t goal) : Goal(goal) {}
    float operator()(uint32_t v) const
    {
        const float dx = float(v % Side) - float(Goal % Side), dz = float(v / Side) - float(Goal / Side);
        return std::sqrt(dx * dx + dz * dz);
    }
    uint32_t Goal;
};

struct Found
{
};

struct StopAtGoal : boost::default_astar_visitor
{
    explicit StopAtGoal(uint32_t goal) : Goal(goal) {}
    void examine_vertex(uint32_t v, const Graph&) const
    {
        if (v == Goal)
            throw Found();
    }
    uint32_t Goal;
};

void BM_BoostAStarCorner(benchmark::State& state)
{
    const WalkMap& w = Shared();
    Graph graph(Side * Side);
    const float diagonal = 1.41421f;
    for (uint32_t z = 1; z + 1 < Side; ++z)
        for (uint32_t x = 1; x + 1 < Side; ++x)
        {
            if (!w.Tiles[z * Side + x])
                continue;
            const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
            for (const auto& s : steps)
            {
                const uint32_t nx = x + s[0], nz = z + s[1];
                if (w.Tiles[nz * Side + nx])
                    boost::add_edge(z * Side + x, nz * Side + nx, (s[0] && s[1]) ? diagonal : 1.0f, graph);
            }
        }
    const uint32_t start = 1 * Side + 1, goal = (Side - 2) * Side + Side - 2;
    std::vector<uint32_t> parents(Side * Side);
    std::vector<float> distances(Side * Side);
    for (auto _ : state)
    {
        try
        {
            boost::astar_search(graph, start, Estimate(goal),
                                boost::predecessor_map(parents.data()).distance_map(distances.data()).visitor(
                                    StopAtGoal(goal)));
        }
        catch (const Found&)
        {
        }
        benchmark::DoNotOptimize(distances[goal]);
    }
}
BENCHMARK(BM_BoostAStarCorner)->Unit(benchmark::kMillisecond);

void BM_PathfinderReset(benchmark::State& state)
{
    const WalkMap& w = Shared();
    Pathfinder finder;
    finder.Reset(&w.Map);
    for (auto _ : state)
    {
        finder.Reset(&w.Map);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side * 2);
}
BENCHMARK(BM_PathfinderReset);

void BM_MemsetTileWords(benchmark::State& state)
{
    std::vector<uint16_t> words(Side * Side);
    for (auto _ : state)
    {
        std::memset(words.data(), 0, words.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side * 2);
}
BENCHMARK(BM_MemsetTileWords);
}  // namespace
