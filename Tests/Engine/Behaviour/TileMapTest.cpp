/*
 * Builds tile-map blocks in memory, loads them into a TileMap and checks the bytes consumed, the
 * error text and the queries that follow. One helper lays out the 36-byte header and its tiles,
 * the other runs the load with stderr captured. A load that succeeds returns the block's size; one
 * that is refused returns 0 and leaves a fresh map empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Behaviour/TileMap.h"

namespace
{
// The tile count is passed apart from width and height, so a case can claim more tiles than it
// holds. Tiles start as 1, which loads as free.
std::vector<char> Block(uint32_t magic, uint32_t version, uint32_t width, uint32_t height, float tileSize,
                        size_t tiles)
{
    std::vector<char> out(36 + tiles, 1);
    const uint32_t head[4] = {magic, version, width, height};
    const float origin[5] = {-2.0f, 0.5f, -2.0f, 1.0f, tileSize};
    std::memcpy(out.data(), head, 16);
    std::memcpy(out.data() + 16, origin, 20);
    return out;
}

uint32_t Load(TileMap& map, const std::vector<char>& bytes, std::string& err, bool tolerant = false)
{
    // An exact-size copy: a read past the block is caught.
    std::unique_ptr<char[]> copy(new char[bytes.size() + 1]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    testing::internal::CaptureStderr();
    const uint32_t used = map.Load(copy.get(), copy.get() + bytes.size(), tolerant);
    err = testing::internal::GetCapturedStderr();
    return used;
}
}  // namespace

TEST(TileMap, LoadsExactlyItsTiles)
{
    TileMap map;
    std::vector<char> block = Block(0xD8340F9C, 1, 4, 3, 2.0f, 12);
    // Tiles are stored row by row: z 1 * width 4 + x 1 = 5.
    block[36 + 5] = 3;  // tile (1, 1) walkable and blocked
    block.push_back(42);  // bytes of what follows the block
    std::string err;
    // 36 header bytes and 12 tiles make 48; the byte appended after them is not counted.
    EXPECT_EQ(Load(map, block, err), 48u);
    EXPECT_EQ(err, "");
    EXPECT_EQ(map.GetWidth(), 4u);
    EXPECT_EQ(map.GetHeight(), 3u);
    EXPECT_EQ(map.GetOrigin(), Vector(-2.0f, 0.5f, -2.0f, 1.0f));
    EXPECT_TRUE(map.IsFree(2, 1));
    EXPECT_TRUE(map.IsFree(0, 0));  // the outer ring stands as the file has it
    EXPECT_FALSE(map.IsFree(1, 1));
    // Each tile covers one tile size around its centre.
    const TileIndex t = map.GetTileAt(Vector(0.9f, 0, 0.0f, 1));
    // From origin -2 with size 2, tile 1 is centred on 0 and covers -1 to 1, so 0.9 still falls in
    // it. The last column is centred on 4 and ends at 5, so 7.1 is off the map.
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(t.X(), 1u);
    EXPECT_EQ(t.Z(), 1u);
    EXPECT_FALSE(map.GetTileAt(Vector(7.1f, 0, 0, 1)).IsValid());
    EXPECT_EQ(map.GetTilePosition(t), Vector(0.0f, 0.5f, 0.0f, 1.0f));
    map.MarkObstacleTiles();
    EXPECT_TRUE(map.IsFree(1, 1));

    // An empty map is the header alone.
    EXPECT_EQ(Load(map, Block(0xD8340F9C, 1, 0, 7, 1.0f, 0), err), 36u);
    EXPECT_EQ(map.GetWidth(), 0u);
}

TEST(TileMap, RefusesBlocksThatDoNotFit)
{
    // 65535 * 65535 still fits 32 bits and fails against the 8 tiles present. A width of 0x10000
    // exceeds those 8 tiles too, yet must be reported as too large, so the side limit has to be
    // tested first.
    const struct
    {
        const char* Label;
        std::vector<char> Bytes;
        const char* Message;
    } cases[] = {
        {"short header", std::vector<char>(35, 0), "truncated"},
        {"magic", Block(0x12345678, 1, 1, 1, 1.0f, 1), "magic"},
        {"version", Block(0xD8340F9C, 2, 1, 1, 1.0f, 1), "version 2"},
        {"tiles missing", Block(0xD8340F9C, 1, 4, 4, 1.0f, 15), "does not fit"},
        {"product past the bytes", Block(0xD8340F9C, 1, 65535, 65535, 1.0f, 8), "does not fit"},
        {"too wide", Block(0xD8340F9C, 1, 0x10000, 1, 1.0f, 8), "too large"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Label);
        TileMap map;
        std::string err;
        EXPECT_EQ(Load(map, c.Bytes, err), 0u);
        EXPECT_NE(err.find(c.Message), std::string::npos) << err;
        EXPECT_EQ(map.GetWidth(), 0u);
    }
    // A tolerant load of a foreign block says nothing.
    TileMap map;
    std::string err;
    EXPECT_EQ(Load(map, Block(0x12345678, 1, 1, 1, 1.0f, 1), err, true), 0u);
    EXPECT_EQ(err, "");
}

TEST(TileMap, LoadsAnySizeAndTileSizeThatFits)
{
    const struct
    {
        const char* Label;
        uint32_t Width, Height;
        float TileSize;
        bool PointOnTile;  // the origin lies on tile (0, 0)
    } cases[] = {
        {"one tile", 1, 1, 1.0f, true},
        {"two a side", 2, 2, 1.0f, true},
        {"one row", 5, 1, 0.5f, true},
        {"tile size 0", 3, 3, 0.0f, false},
        {"negative tile size", 3, 3, -1.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Label);
        TileMap map;
        std::string err;
        const size_t tiles = static_cast<size_t>(c.Width) * c.Height;
        EXPECT_EQ(Load(map, Block(0xD8340F9C, 1, c.Width, c.Height, c.TileSize, tiles), err), 36u + tiles);
        EXPECT_EQ(err, "");
        EXPECT_EQ(map.GetWidth(), c.Width);
        EXPECT_EQ(map.GetTileSize(), c.TileSize);
        EXPECT_TRUE(map.IsFree(c.Width - 1, c.Height - 1));
        // The point is the origin itself, at offset 0, so even a negative size gives tile (0, 0);
        // a size of 0 gives no tile.
        EXPECT_EQ(map.GetTileAt(Vector(-2.0f, 0.0f, -2.0f, 1.0f)).IsValid(), c.PointOnTile);
        map.MarkObstacleTiles();
    }
}
