// Obstacle marking of the tile map beside a plain model
// (Tests/scripts/tile_obstacle_model.py) over random maps and rotated,
// scaled obstacle boxes, and the obstacle list's own rules.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Behaviour/TileMap.h"
#include "Tests/Core/MathTestSupport.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"

namespace
{
// A tile-map block: header, then the tile bytes row by row.
std::vector<char> MapBlock(uint32_t width, uint32_t height, float ox, float oz, float size,
                           const std::vector<uint8_t>& tiles)
{
    // Value-initialised, so header bytes that the two copies below do not reach are zero.
    std::vector<char> out(TileMap::HeaderSize);
    const uint32_t head[4] = {TileMap::TileMapFileMagic, TileMap::TileMapFileVersion, width, height};
    const float origin[5] = {ox, 0.0f, oz, 1.0f, size};
    // Four 32-bit integers fill bytes 0 to 15 and five floats bytes 16 to 35; the tile bytes start
    // at HeaderSize. The values are copied in the machine's own byte order.
    std::memcpy(out.data(), head, 16);
    std::memcpy(out.data() + 16, origin, 20);
    out.insert(out.end(), tiles.begin(), tiles.end());
    return out;
}

using TileMapObstacleTest = EntitySceneTest;
}  // namespace

TEST_F(TileMapObstacleTest, MarksTheTilesUnderRotatedBoxesAsTheModelDoes)
{
    // Each seed gives the script another map with its own obstacles, and everything below is built
    // anew for it.
    for (int seed = 1; seed <= 12; ++seed)
    {
        const auto lines = MathTest::SplitLines(MathTest::RunPythonScript("tile_obstacle_model.py", std::to_string(seed)));
        ASSERT_FALSE(lines.empty());
        uint32_t width = 0, height = 0;
        float ox = 0, oz = 0, size = 0;
        std::vector<uint8_t> tiles;
        std::vector<Entity*> obstacles;
        // Tiles as {x, z}. The unsure ones are those the model makes no statement about; they are
        // left out of the comparison.
        std::set<std::pair<uint32_t, uint32_t>> blocked, unsure;
        for (const auto& f : lines)
        {
            if (f[0] == "map")
            {
                width = std::stoul(f[1]);
                height = std::stoul(f[2]);
                ox = std::stof(f[3]);
                oz = std::stof(f[4]);
                size = std::stof(f[5]);
            }
            else if (f[0] == "row")
            {
                // Two hex digits make one tile: "0103" gives 1 and 3. The row number in f[1] is
                // not read, so the rows have to arrive in rising order.
                for (size_t i = 0; i + 1 < f[2].size(); i += 2)
                    tiles.push_back(static_cast<uint8_t>(std::stoul(f[2].substr(i, 2), nullptr, 16)));
            }
            else if (f[0] == "obstacle")
            {
                // Fields 2 to 23: three for the box minimum, three for the maximum, then the
                // sixteen of the location matrix, one Vector after the other.
                float v[22];
                for (int i = 0; i < 22; ++i)
                    v[i] = std::stof(f[2 + i]);
                Entity* e = Make(nullptr);
                e->SetLocalBoundingBox(BoundingBox4(Vector(v[0], v[1], v[2], 1), Vector(v[3], v[4], v[5], 1)));
                e->SetGlobalLocationMatrix(Matrix(Vector(v[6], v[7], v[8], v[9]), Vector(v[10], v[11], v[12], v[13]),
                                                  Vector(v[14], v[15], v[16], v[17]),
                                                  Vector(v[18], v[19], v[20], v[21])));
                // Ghosts are added to the map like the others; whether they block is left to the
                // model's answer.
                if (f[1] == "1")
                    e->GhostModeOn();
                obstacles.push_back(e);
            }
            else if (f[0] == "blocked")
                blocked.insert({std::stoul(f[1]), std::stoul(f[2])});
            else if (f[0] == "unsure")
                unsure.insert({std::stoul(f[1]), std::stoul(f[2])});
        }
        ASSERT_EQ(tiles.size(), size_t(width) * height);
        TileMap map;
        const std::vector<char> block = MapBlock(width, height, ox, oz, size, tiles);
        // Load answers the number of bytes it used, so equality also shows that nothing of the
        // block was left over.
        ASSERT_EQ(map.Load(block.data(), block.data() + block.size(), false), block.size());
        for (Entity* e : obstacles)
            map.AddObstacleEntity(e);
        // Adding only notes that the marks are out of date; RebuildIfDirty does the marking and
        // resets the flag.
        EXPECT_TRUE(map.IsDirty());
        map.RebuildIfDirty();
        EXPECT_FALSE(map.IsDirty());

        int mismatches = 0;
        for (uint32_t z = 0; z < height; ++z)
            for (uint32_t x = 0; x < width; ++x)
            {
                if (unsure.count({x, z}))
                    continue;
                const uint8_t tile = map.GetTile(x, z);
                const bool expected = blocked.count({x, z}) != 0;
                EXPECT_EQ((tile & TILE_BLOCKED) != 0, expected) << "seed " << seed << " tile " << x << "," << z;
                // Marking must add or remove the blocked bit alone and leave the walkable bit as
                // loaded.
                EXPECT_EQ(tile & TILE_WALKABLE, tiles[z * width + x] & TILE_WALKABLE);
                mismatches += ((tile & TILE_BLOCKED) != 0) != expected;
            }
        EXPECT_EQ(mismatches, 0) << "seed " << seed;
        // The scene outlives this loop, so the entities are removed before the next seed adds its
        // own.
        for (Entity* e : obstacles)
            e->Destroy();
    }
}

TEST_F(TileMapObstacleTest, GhostObstaclesStayListedAndDestroyedOnesGo)
{
    TileMap map;
    // One walkable row inside the closed ring.
    std::vector<uint8_t> tiles(18, 0);
    // The map is 6 wide, so row 1 begins at index 6 and tile (x, 1) is at 6 + x. Tile 3 is left
    // out as a gap in the row.
    for (uint32_t x : {1u, 2u, 4u})
        tiles[6 + x] = 1;
    const std::vector<char> block = MapBlock(6, 3, 0.0f, 0.0f, 1.0f, tiles);
    ASSERT_EQ(map.Load(block.data(), block.data() + block.size(), false), block.size());
    // Moved by 2.5 along x and 1 along z, the box set below covers x 0.5 to 4.5 and z 0.5 to 1.5,
    // which reaches tiles 1 to 4 of the middle row.
    Entity* wide = Make("wide", nullptr, TranslationMatrix(2.5f, 0, 1));
    wide->SetLocalBoundingBox(BoundingBox4(Vector(-2, 0, -0.5f, 1), Vector(2, 1, 0.5f, 1)));
    map.AddObstacleEntity(wide);
    // A null entity is ignored and takes no place in the list.
    map.AddObstacleEntity(nullptr);
    EXPECT_EQ(map.GetObstacleCount(), 1);
    map.MarkObstacleTiles();
    // Tile 3 is not walkable and is never marked.
    EXPECT_EQ(map.GetTile(1, 1), TILE_WALKABLE | TILE_BLOCKED);
    EXPECT_EQ(map.GetTile(2, 1), TILE_WALKABLE | TILE_BLOCKED);
    EXPECT_EQ(map.GetTile(3, 1), 0);
    EXPECT_EQ(map.GetTile(4, 1), TILE_WALKABLE | TILE_BLOCKED);

    wide->GhostModeOn();
    // Marking starts afresh each time: the marks of the previous call go even though the obstacle
    // is still listed, so GhostModeOff can bring them back without adding it again.
    map.MarkObstacleTiles();
    EXPECT_EQ(map.GetObstacleCount(), 1);
    EXPECT_TRUE(map.IsFree(1, 1) && map.IsFree(2, 1) && map.IsFree(4, 1));
    wide->GhostModeOff();
    map.MarkObstacleTiles();
    EXPECT_FALSE(map.IsFree(2, 1));

    wide->Destroy();
    // The destroyed entity leaves the list during this call, so the map need not be told of the
    // destruction.
    map.MarkObstacleTiles();
    EXPECT_EQ(map.GetObstacleCount(), 0);
    EXPECT_TRUE(map.IsFree(1, 1) && map.IsFree(2, 1) && map.IsFree(4, 1));
}
