// The A* path search beside networkx shortest paths on random ringed maps
// (Tests/scripts/pathfinder_model.py writes the blocks with struct), and its
// own rules on small hand-made maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Behaviour/Pathfinder.h"
#include "Support/ExpectedAssertions.h"
#include "Tests/Core/MathTestSupport.h"

namespace
{
const float Diagonal = 1.41421f;

std::vector<char> FromHex(const std::string& hex)
{
    std::vector<char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Loads from an exact-size copy, so that a read past the block is caught.
uint32_t LoadExact(TileMap& map, const std::vector<char>& bytes)
{
    std::unique_ptr<char[]> copy(new char[bytes.size()]);
    if (!bytes.empty())
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    return map.Load(copy.get(), copy.get() + bytes.size(), false);
}

// A map from rows of '#' (blocked) and '.' (free), row 0 at z 0; tile size
// 1 and origin (0, 0, 0).
void LoadRows(TileMap& map, const std::vector<std::string>& rows)
{
    const uint32_t width = static_cast<uint32_t>(rows[0].size()), height = static_cast<uint32_t>(rows.size());
    std::vector<char> out(TileMap::HeaderSize);
    const uint32_t head[4] = {TileMap::TileMapFileMagic, TileMap::TileMapFileVersion, width, height};
    const float tail[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(out.data(), head, 16);
    std::memcpy(out.data() + 16, tail, 20);
    for (const std::string& row : rows)
        for (char c : row)
            out.push_back(c == '.' ? 1 : 0);
    ASSERT_EQ(LoadExact(map, out), out.size());
}

TileIndex IndexOf(const Vector& p)
{
    TileIndex t;
    std::memcpy(&t.Id, &p.w, 4);
    return t;
}

// Checks that the path walks free 8-neighbours from the source point and
// returns its cost.
float WalkedCost(const TileMap& map, const DynArray<Vector>& path, const Vector& source)
{
    EXPECT_GE(path.Size(), 1);
    if (path.Size() < 1)
        return -1.0f;
    EXPECT_EQ(path[0].x, source.x);
    EXPECT_EQ(path[0].z, source.z);
    float cost = 0.0f;
    for (int i = 1; i < path.Size(); ++i)
    {
        const TileIndex a = IndexOf(path[i - 1]), b = IndexOf(path[i]);
        const int dx = static_cast<int>(b.X()) - static_cast<int>(a.X());
        const int dz = static_cast<int>(b.Z()) - static_cast<int>(a.Z());
        EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dz) <= 1 && (dx || dz)) << "step " << i;
        EXPECT_TRUE(map.IsFree(b.X(), b.Z())) << "step " << i;
        const Vector centre = map.GetTilePosition(b);
        EXPECT_EQ(path[i].x, centre.x);
        EXPECT_EQ(path[i].z, centre.z);
        cost += map.GetTileSize() * (dx && dz ? Diagonal : 1.0f);
    }
    return cost;
}

bool RunToEnd(Pathfinder& finder, int budget = 2048)
{
    for (int calls = 0; calls < 100000; ++calls)
        if (!finder.Step(budget))
            return true;
    return false;
}

std::string Captured(const std::function<void()>& work)
{
    testing::internal::CaptureStderr();
    work();
    return testing::internal::GetCapturedStderr();
}
}  // namespace

TEST(Pathfinder, MatchesNetworkxOnRandomRingedMaps)
{
    const auto lines = MathTest::SplitLines(MathTest::RunPythonScript("pathfinder_model.py", "84 240"));
    ASSERT_EQ(lines.size(), 240u);
    int reached = 0, apart = 0;
    for (size_t c = 0; c < lines.size(); ++c)
    {
        const auto& f = lines[c];
        SCOPED_TRACE("case " + std::to_string(c));
        const std::vector<char> bytes = FromHex(f[2]);
        TileMap map;
        uint32_t header[4];
        std::memcpy(header, bytes.data(), 16);
        ASSERT_EQ(LoadExact(map, bytes), 36u + header[2] * header[3]);
        const Vector source(std::stof(f[3]), std::stof(f[4]), std::stof(f[5]), 1.0f);
        const Vector destination(std::stof(f[6]), std::stof(f[7]), std::stof(f[8]), 1.0f);
        const float expected = std::stof(f[9]);
        const TileIndex end(static_cast<uint32_t>(std::stoul(f[10])), static_cast<uint32_t>(std::stoul(f[11])));

        Pathfinder finder;
        ASSERT_TRUE(finder.Start(&map, source, destination, false, FLT_MAX));
        ASSERT_TRUE(RunToEnd(finder));
        DynArray<Vector> path;
        ASSERT_TRUE(finder.GetPath(path));
        const float cost = WalkedCost(map, path, source);
        EXPECT_EQ(IndexOf(path.Last()).Id, end.Id);
        if (f[1] == "reach")
        {
            ++reached;
            EXPECT_LE(std::fabs(cost - expected), map.GetTileSize()) << cost << " vs " << expected;
            EXPECT_GE(cost, expected - 1e-3f * expected);
        }
        else
        {
            ++apart;
            // An exact destination that cannot be reached gives no path.
            ASSERT_TRUE(finder.Start(&map, source, destination, true, FLT_MAX));
            ASSERT_TRUE(RunToEnd(finder));
            EXPECT_FALSE(finder.GetPath(path));
            EXPECT_EQ(path.Size(), 0);
        }
    }
    EXPECT_GT(reached, 100);
    EXPECT_GT(apart, 5);
}

TEST(Pathfinder, LoadsTheModelsBlocksOnlyWhole)
{
    const auto lines = MathTest::SplitLines(MathTest::RunPythonScript("pathfinder_model.py", "7 3"));
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& f : lines)
    {
        const std::vector<char> bytes = FromHex(f[2]);
        TileMap map;
        EXPECT_EQ(LoadExact(map, bytes), bytes.size());
        // Every shorter block is refused and leaves the map as it was.
        for (size_t cut : {size_t(0), size_t(35), size_t(36), bytes.size() - 1})
        {
            TileMap shorter;
            testing::internal::CaptureStderr();
            EXPECT_EQ(LoadExact(shorter, std::vector<char>(bytes.begin(), bytes.begin() + cut)), 0u) << cut;
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(shorter.GetWidth(), 0u);
        }
    }
}

TEST(Pathfinder, FindsTheTileUnderAPointByTruncation)
{
    TileMap map;
    LoadRows(map, {"#####", "#...#", "#...#", "#####"});
    const struct
    {
        float X, Z;
        uint32_t Id;
    } cases[] = {
        {0.0f, 0.0f, 0x00000000u},
        {0.49f, 0.0f, 0x00000000u},
        {0.5f, 0.0f, 0x00000001u},  // between two centres: the larger index
        {1.5f, 2.5f, 0x00030002u},
        {-0.5f, 0.0f, 0x00000000u},  // truncation toward zero keeps tile 0
        {-1.49f, -1.49f, 0x00000000u},
        {-1.51f, 0.0f, 0xFFFFFFFFu},
        {4.49f, 3.49f, 0x00030004u},
        {4.5f, 0.0f, 0xFFFFFFFFu},
        {0.0f, 3.5f, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.GetTileAt(Vector(c.X, 7.0f, c.Z, 1.0f)).Id, c.Id) << c.X << "," << c.Z;
}

TEST(Pathfinder, SearchesAMapWithAnOpenRingWithoutSteppingOffIt)
{
    // The file's ring is kept; the search reports the broken invariant and
    // still reads no tile outside the map.
    const TestSupport::ExpectedAssertions ringAssertions{
        "sx > 0 && sz > 0 && sx < Map->GetWidth() - 1 && sz < Map->GetHeight() - 1",
        "tile.X() > 0 && tile.Z() > 0 && tile.X() < mapWidth - 1 && tile.Z() < mapHeight - 1"};
    const struct
    {
        std::vector<std::string> Rows;
        float FromX, FromZ, ToX, ToZ;
        int Points;
    } cases[] = {
        {{"...", "...", "..."}, 0.0f, 0.0f, 2.0f, 2.0f, 3},
        {{".."}, 0.0f, 0.0f, 1.0f, 0.0f, 2},
        {{"."}, 0.0f, 0.0f, 0.0f, 0.0f, 1},
        {{"....", "####", "...."}, 0.0f, 0.0f, 3.0f, 2.0f, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Rows.size());
        TileMap map;
        LoadRows(map, c.Rows);
        Pathfinder finder;
        const Vector from(c.FromX, 0.0f, c.FromZ, 1.0f);
        DynArray<Vector> path;
        const std::string err = Captured([&] {
            ASSERT_TRUE(finder.Start(&map, from, Vector(c.ToX, 0.0f, c.ToZ, 1.0f), false, FLT_MAX));
            ASSERT_TRUE(RunToEnd(finder));
            ASSERT_TRUE(finder.GetPath(path));
        });
        EXPECT_EQ(path.Size(), c.Points);
        WalkedCost(map, path, from);
        if (c.Points > 1)
            EXPECT_NE(err.find("sx>0 && sz>0 && sx<Map->GetWidth()-1 && sz<Map->GetHeigh()-1"), std::string::npos)
                << err;
    }
}

TEST(Pathfinder, HandMadeCases)
{
    TileMap map;
    LoadRows(map, {
                      "##########",
                      "#........#",
                      "#.######.#",
                      "#.#....#.#",
                      "#.#.##.#.#",
                      "#.#....#.#",
                      "#.######.#",
                      "#........#",
                      "##########",
                  });
    Pathfinder finder;
    DynArray<Vector> path;

    // Same tile: the source point alone.
    ASSERT_TRUE(finder.Start(&map, Vector(1.2f, 0, 1.1f, 1), Vector(0.9f, 0, 0.8f, 1), false, FLT_MAX));
    ASSERT_TRUE(RunToEnd(finder));
    ASSERT_TRUE(finder.GetPath(path));
    ASSERT_EQ(path.Size(), 1);
    EXPECT_EQ(path[0].x, 1.2f);

    // MaxCost 0 takes the source tile only and ends there.
    ASSERT_TRUE(finder.Start(&map, Vector(1, 0, 1, 1), Vector(8, 0, 7, 1), false, 0.0f));
    ASSERT_TRUE(RunToEnd(finder));
    ASSERT_TRUE(finder.GetPath(path));
    EXPECT_EQ(path.Size(), 1);

    // The inner room cannot be reached: the walk ends at the outer corridor
    // tile nearest the point; an exact request has no path.
    ASSERT_TRUE(finder.Start(&map, Vector(1, 0, 1, 1), Vector(3.2f, 0, 3, 1), false, FLT_MAX));
    ASSERT_TRUE(RunToEnd(finder));
    ASSERT_TRUE(finder.GetPath(path));
    EXPECT_EQ(IndexOf(path.Last()).Id, TileIndex(3, 1).Id);
    ASSERT_TRUE(finder.Start(&map, Vector(1, 0, 1, 1), Vector(3.2f, 0, 3, 1), true, FLT_MAX));
    ASSERT_TRUE(RunToEnd(finder));
    EXPECT_FALSE(finder.GetPath(path));
    // A blocked point inside the room: its candidates are the room's tiles,
    // none reachable; (8, 4) is nearer than (5, 1).
    ASSERT_TRUE(finder.Start(&map, Vector(8, 0, 1, 1), Vector(5.3f, 0, 4, 1), false, FLT_MAX));
    ASSERT_TRUE(RunToEnd(finder));
    ASSERT_TRUE(finder.GetPath(path));
    EXPECT_EQ(IndexOf(path.Last()).Id, TileIndex(8, 4).Id);

    // A blocked destination ringed by free tiles: the path ends at the ring
    // tile nearest the point among the candidates.
    ASSERT_TRUE(finder.Start(&map, Vector(3, 0, 3, 1), Vector(4.4f, 0, 4.2f, 1), false, FLT_MAX));
    ASSERT_TRUE(RunToEnd(finder));
    ASSERT_TRUE(finder.GetPath(path));
    EXPECT_EQ(IndexOf(path.Last()).Id, TileIndex(4, 5).Id);
    // ... and an exact request for it is refused at the start.
    const std::string err = Captured(
        [&] { EXPECT_FALSE(finder.Start(&map, Vector(3, 0, 3, 1), Vector(4.4f, 0, 4.2f, 1), true, FLT_MAX)); });
    EXPECT_NE(err.find("Cannot find path. Destination tile cannot be found at position 4.400000,0.000000,4.200000"),
              std::string::npos)
        << err;
    EXPECT_FALSE(finder.Step(10));
    EXPECT_FALSE(finder.GetPath(path));

    const std::string source = Captured(
        [&] { EXPECT_FALSE(finder.Start(&map, Vector(-9, 1, 3, 1), Vector(3, 0, 3, 1), false, FLT_MAX)); });
    EXPECT_NE(source.find("Cannot find path. Source tile cannot be found at position -9.000000,1.000000,3.000000"),
              std::string::npos)
        << source;
    EXPECT_FALSE(finder.Start(nullptr, Vector(1, 0, 1, 1), Vector(3, 0, 3, 1), false, FLT_MAX));
}

TEST(Pathfinder, StepZeroExpandsOneTilePerCall)
{
    TileMap map;
    LoadRows(map, {"#########", "#.......#", "#########"});
    Pathfinder finder;
    ASSERT_TRUE(finder.Start(&map, Vector(1, 0, 1, 1), Vector(7, 0, 1, 1), false, FLT_MAX));
    // Seven tiles from the source to the destination, one a call; the call
    // that takes the destination finishes.
    for (int call = 1; call < 7; ++call)
        EXPECT_TRUE(finder.Step(0)) << call;
    EXPECT_FALSE(finder.Step(0));
    DynArray<Vector> path;
    ASSERT_TRUE(finder.GetPath(path));
    EXPECT_EQ(path.Size(), 7);
    EXPECT_EQ(path.Last().x, 7.0f);
}

TEST(Pathfinder, OpenMapsWiderThanTheHeapStillFinish)
{
    // 500 x 500 tiles with a wall at x 490 before the destination: the
    // search floods the whole left part, its frontier outgrows 1022 entries,
    // and the path ends at the reachable tile nearest the point.
    const uint32_t side = 500;
    std::vector<char> out(TileMap::HeaderSize);
    const uint32_t head[4] = {TileMap::TileMapFileMagic, TileMap::TileMapFileVersion, side, side};
    const float tail[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(out.data(), head, 16);
    std::memcpy(out.data() + 16, tail, 20);
    out.resize(out.size() + side * side, 1);
    for (uint32_t z = 0; z < side; ++z)
        out[TileMap::HeaderSize + z * side + 490] = 0;
    // The outer ring closed, as the map data keeps it.
    for (uint32_t i = 0; i < side; ++i)
    {
        out[TileMap::HeaderSize + i] = out[TileMap::HeaderSize + (side - 1) * side + i] = 0;
        out[TileMap::HeaderSize + i * side] = out[TileMap::HeaderSize + i * side + side - 1] = 0;
    }
    TileMap map;
    ASSERT_EQ(LoadExact(map, out), out.size());
    Pathfinder finder;
    ASSERT_TRUE(finder.Start(&map, Vector(150, 0, 250, 1), Vector(495, 0, 250.2f, 1), false, FLT_MAX));
    int calls = 0, widest = 0;
    while (finder.Step(256))
    {
        ++calls;
        widest = std::max(widest, finder.GetOpenCount());
        ASSERT_LT(calls, 10000);
    }
    EXPECT_EQ(widest, Pathfinder::MaxOpenEntries);
    DynArray<Vector> path;
    ASSERT_TRUE(finder.GetPath(path));
    EXPECT_EQ(IndexOf(path.Last()).Id, TileIndex(489, 250).Id);
    WalkedCost(map, path, Vector(150, 0, 250, 1));
}
