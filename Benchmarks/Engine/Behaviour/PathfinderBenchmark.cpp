// The walk-map A* on a 512 x 512 map with 20 % blocked tiles, 64 searches of
// 16 to 48 tiles whose paths are checked against the optimum, beside Boost
// Graph's astar_search of the same pairs over the same free tiles, steps and
// straight-line estimate; and the search's per-start scratch reset beside a
// plain memset of the same 2 bytes a tile.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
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

// Searches between 64 pairs of free tiles 16 to 48 tiles apart on each
// axis, each of whose paths stays within the search's open-list cap; every
// pair's optimal cost comes from Boost's search below.
const int PairCount = 64;

typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                              boost::property<boost::edge_weight_t, float>>
    Graph;
typedef boost::graph_traits<Graph>::vertex_descriptor Vertex;

struct Estimate : boost::astar_heuristic<Graph, float>
{
    explicit Estimate(Vertex goal) : GoalX(float(goal % Side)), GoalZ(float(goal / Side)) {}
    float operator()(Vertex v) const
    {
        const float dx = float(v % Side) - GoalX, dz = float(v / Side) - GoalZ;
        return std::sqrt(dx * dx + dz * dz);
    }
    float GoalX, GoalZ;
};

struct Found
{
};

// Ends the search when the goal is examined, as Boost's documentation does.
struct StopAtGoal : boost::default_astar_visitor
{
    explicit StopAtGoal(Vertex goal) : Goal(goal) {}
    void examine_vertex(Vertex v, const Graph&) const
    {
        if (v == Goal)
            throw Found();
    }
    Vertex Goal;
};

// The free tiles as a graph (8-connected, diagonal steps 1.41421) with the
// property maps a search needs, made once and reused by every search.
struct BoostSearch
{
    Graph G;
    std::vector<Vertex> Parents;
    std::vector<float> Distances;
    std::vector<float> Costs;
    std::vector<boost::default_color_type> Colours;

    explicit BoostSearch(const WalkMap& w)
        : G(Side * Side), Parents(Side * Side), Distances(Side * Side), Costs(Side * Side), Colours(Side * Side)
    {
        for (uint32_t z = 1; z + 1 < Side; ++z)
            for (uint32_t x = 1; x + 1 < Side; ++x)
            {
                if (!w.Tiles[z * Side + x])
                    continue;
                const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
                for (const auto& s : steps)
                {
                    const uint32_t nx = x + s[0], nz = z + s[1];
                    if (w.Tiles[nz * Side + nx])
                        boost::add_edge(z * Side + x, nz * Side + nx, (s[0] && s[1]) ? 1.41421f : 1.0f, G);
                }
            }
    }

    // The path's cost, or infinity when the goal cannot be reached.
    float Search(Vertex start, Vertex goal)
    {
        const auto index = boost::get(boost::vertex_index, G);
        try
        {
            boost::astar_search(G, start, Estimate(goal),
                                boost::predecessor_map(boost::make_iterator_property_map(Parents.begin(), index))
                                    .distance_map(boost::make_iterator_property_map(Distances.begin(), index))
                                    .rank_map(boost::make_iterator_property_map(Costs.begin(), index))
                                    .color_map(boost::make_iterator_property_map(Colours.begin(), index))
                                    .visitor(StopAtGoal(goal)));
        }
        catch (const Found&)
        {
            return Distances[goal];
        }
        return std::numeric_limits<float>::infinity();
    }
};

struct SearchPair
{
    Vertex Start, Goal;
    float Cost;
};

Vector TileCentre(const WalkMap& w, Vertex v)
{
    return w.Map.GetTileCenter(uint32_t(v % Side), uint32_t(v / Side));
}

// The pairs with their optimal costs; a pair Boost cannot join is drawn again.
const std::vector<SearchPair>& Pairs()
{
    static const std::vector<SearchPair> pairs = []
    {
        const WalkMap& w = Shared();
        BoostSearch boost(w);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> place(50, int(Side) - 51), offset(16, 48), sign(0, 1);
        std::vector<SearchPair> out;
        while (out.size() < size_t(PairCount))
        {
            const int x = place(random), z = place(random);
            const int gx = x + (sign(random) ? 1 : -1) * offset(random);
            const int gz = z + (sign(random) ? 1 : -1) * offset(random);
            const Vertex start = Vertex(z) * Side + Vertex(x), goal = Vertex(gz) * Side + Vertex(gx);
            if (!w.Tiles[start] || !w.Tiles[goal])
                continue;
            const float cost = boost.Search(start, goal);
            if (std::isfinite(cost))
                out.push_back({start, goal, cost});
        }
        return out;
    }();
    return pairs;
}

// The cost of a found path from its tile centres (the first point is the
// source point, the tile centre it was asked from).
float PathCost(const DynArray<Vector>& path)
{
    float cost = 0.0f;
    for (int i = 1; i < path.Size(); ++i)
    {
        const float dx = std::fabs(path[i].x - path[i - 1].x), dz = std::fabs(path[i].z - path[i - 1].z);
        cost += (dx > 0.5f && dz > 0.5f) ? 1.41421f : (dx > 0.5f || dz > 0.5f) ? 1.0f : 0.0f;
    }
    return cost;
}

// 64 searches a run; each path's cost is checked against the optimum
// before the timing, and the last run's paths after it.
void BM_PathfinderSearches(benchmark::State& state)
{
    const WalkMap& w = Shared();
    const std::vector<SearchPair>& pairs = Pairs();
    Pathfinder finder;
    DynArray<Vector> path;
    std::vector<float> costs(pairs.size());
    auto searchAll = [&]
    {
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            finder.Start(&w.Map, TileCentre(w, pairs[i].Start), TileCentre(w, pairs[i].Goal), true, 1e30f);
            while (finder.Step(INT_MAX))
            {
            }
            costs[i] = finder.GetPath(path) ? PathCost(path) : -1.0f;
        }
    };
    auto check = [&]
    {
        for (size_t i = 0; i < pairs.size(); ++i)
            if (std::fabs(costs[i] - pairs[i].Cost) > 1e-3f * pairs[i].Cost)
            {
                char text[128];
                std::snprintf(text, sizeof text, "search %zu: path cost %g, the optimum %g", i, double(costs[i]),
                              double(pairs[i].Cost));
                state.SkipWithError(text);
                return false;
            }
        return true;
    };
    searchAll();
    if (!check())
        return;
    for (auto _ : state)
    {
        searchAll();
        benchmark::DoNotOptimize(costs.data());
    }
    check();
    state.SetItemsProcessed(int64_t(state.iterations()) * PairCount);
}
BENCHMARK(BM_PathfinderSearches)->Unit(benchmark::kMillisecond);

// The same 64 searches with Boost Graph's astar_search over the same free
// tiles, steps and straight-line estimate, its property maps made once.
void BM_BoostAStarSearches(benchmark::State& state)
{
    const std::vector<SearchPair>& pairs = Pairs();
    BoostSearch boost(Shared());
    for (auto _ : state)
        for (const SearchPair& pair : pairs)
            benchmark::DoNotOptimize(boost.Search(pair.Start, pair.Goal));
    state.SetItemsProcessed(int64_t(state.iterations()) * PairCount);
}
BENCHMARK(BM_BoostAStarSearches)->Unit(benchmark::kMillisecond);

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
