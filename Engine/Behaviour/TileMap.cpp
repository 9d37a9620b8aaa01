/*
 * Holds a grid of tile bytes read from a file block and marks the tiles that registered entities
 * cover. Load swaps the grid in only after its checks have passed, and keeps the obstacles. Adding
 * an obstacle just sets Dirty; RebuildIfDirty then runs MarkObstacleTiles, which recomputes the
 * blocked bits from the entities' current matrices. Tile centres stand at Origin plus index times
 * TileSize, which the lookups and the marking both rely on. Tiles is null whenever Width x Height
 * is 0.
 */
#include "Engine/Behaviour/TileMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"

namespace
{
uint32_t ReadU32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float ReadFloat(const char* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
}  // namespace

TileMap::~TileMap()
{
    Clear();
}

uint32_t TileMap::Load(const char* block, const char* end, bool tolerant)
{
    if (!block || !end || end < block || static_cast<size_t>(end - block) < HeaderSize)
    {
        GameConsole::PrintError(2, "Tile map block is truncated (%u bytes left)",
                                block && end >= block ? static_cast<unsigned>(end - block) : 0u);
        return 0;
    }
    const uint32_t magic = ReadU32(block);
    const uint32_t version = ReadU32(block + 4);
    if (magic != TileMapFileMagic || version != TileMapFileVersion)
    {
        // Tolerant silences this refusal only; the size errors below are printed either way.
        if (!tolerant)
            GameConsole::PrintError(2, "Tile map block has magic 0x%08X version %u (expected 0x%08X version %u)", magic,
                                    version, TileMapFileMagic, TileMapFileVersion);
        return 0;
    }
    const uint32_t width = ReadU32(block + 8);
    const uint32_t height = ReadU32(block + 12);
    const Vector origin(ReadFloat(block + 16), ReadFloat(block + 20), ReadFloat(block + 24), ReadFloat(block + 28));
    const float tileSize = ReadFloat(block + 32);
    // The highest index is thus 65534, so no tile of the map packs to 0xFFFFFFFF, the invalid id.
    if (width > MaxTilesPerAxis || height > MaxTilesPerAxis)
    {
        GameConsole::PrintError(2, "Tile map of %u x %u tiles is too large", width, height);
        return 0;
    }
    // Both factors are below 2^16, so the product fits.
    const uint64_t count = static_cast<uint64_t>(width) * height;
    // The subtraction cannot wrap: the first check made sure that at least HeaderSize bytes are
    // there.
    if (count > static_cast<uint64_t>(end - block) - HeaderSize)
    {
        GameConsole::PrintError(2, "Tile map of %u x %u tiles does not fit the %u bytes left", width, height,
                                static_cast<unsigned>(end - block - HeaderSize));
        return 0;
    }

    // Only the tiles are replaced: the obstacles stay registered.
    if (Tiles)
        MemoryFree(Tiles);
    // Nulled before the empty-map return below, which would otherwise leave a dangling pointer for
    // Clear to free again.
    Tiles = nullptr;
    Width = width;
    Height = height;
    Origin = origin;
    TileSize = tileSize;
    if (count == 0)
        return HeaderSize;
    // The bytes stand as the file has them; the path search never reads past
    // the map, whatever the outer ring holds.
    Tiles = static_cast<uint8_t*>(CountedMalloc(static_cast<size_t>(count)));
    std::memcpy(Tiles, block + HeaderSize, static_cast<size_t>(count));
    // Fits 32 bits even at the limit: 65535 x 65535 + 36 = 4294836261.
    return HeaderSize + static_cast<uint32_t>(count);
}

void TileMap::Clear()
{
    if (Tiles)
        MemoryFree(Tiles);
    Tiles = nullptr;
    Width = Height = 0;
    Origin = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    TileSize = 0.0f;
    Dirty = false;
    Obstacles.Reset();
}

TileIndex TileMap::GetTileAt(const Vector& point) const
{
    // A tile size of 0 covers no point.
    if (!Tiles || TileSize == 0.0f)
        return TileIndex();
    const float inv = 1.0f / TileSize;
    // Adding 0.5 picks the nearest centre, as a tile reaches half a size to each side of it. With
    // Origin.x 10 and TileSize 2, x = 12.9 gives 2.9 * 0.5 + 0.5 = 1.95, so tile 1, which spans 11
    // to 13.
    const float fx = (point.x - Origin.x) * inv + 0.5f;
    const float fz = (point.z - Origin.z) * inv + 0.5f;
    // Truncation toward zero; anything outside the map (NaN too) is invalid.
    if (!(fx > -1.0f && fx < static_cast<float>(Width)) || !(fz > -1.0f && fz < static_cast<float>(Height)))
        return TileIndex();
    const int32_t x = static_cast<int32_t>(fx), z = static_cast<int32_t>(fz);
    if (x < 0 || z < 0 || static_cast<uint32_t>(x) >= Width || static_cast<uint32_t>(z) >= Height)
        return TileIndex();
    return TileIndex(static_cast<uint32_t>(x), static_cast<uint32_t>(z));
}

Vector TileMap::GetTilePosition(TileIndex index) const
{
    BR_ASSERT(index.IsValid());
    return Vector(TileSize * index.X() + Origin.x, Origin.y, TileSize * index.Z() + Origin.z, Origin.w);
}

uint8_t TileMap::GetTile(uint32_t x, uint32_t z) const
{
    // Outside the map a tile reads as 0, which IsFree takes as not walkable. An empty map fails
    // here too, before Tiles is touched.
    if (!BR_CHECK(x < Width && z < Height))
        return 0;
    return Tiles[static_cast<size_t>(z) * Width + x];
}

void TileMap::AddObstacleEntity(Entity* entity)
{
    if (!entity)
        return;
    Obstacles.Add(SafePointer<Entity>(entity));
    Dirty = true;
}

void TileMap::RebuildIfDirty()
{
    if (!Dirty)
        return;
    MarkObstacleTiles();
    Dirty = false;
}

namespace
{
// (v) truncated towards zero and held in [low, high]; NaN gives low.
int32_t TruncateInto(float v, int32_t low, int32_t high)
{
    // Written as a negated test so that NaN lands here; both limits are tested before the cast,
    // which is undefined for values an int32_t cannot hold.
    if (!(v > static_cast<float>(low)))
        return low;
    if (v >= static_cast<float>(high))
        return high;
    return static_cast<int32_t>(v);
}

const BoundingBox4& ObstacleBox(const Entity& entity)
{
    const EntityTemplate* t = entity.GetTemplate();
    if (t && t->IsMeshTemplate())
        return static_cast<const MeshTemplate*>(t)->CollisionBoundingBoxNonSource;
    return entity.GetLocalBoundingBox();
}
}  // namespace

void TileMap::MarkObstacleTiles()
{
    const size_t count = static_cast<size_t>(Width) * Height;
    // Old marks go first, since an obstacle may have moved or gone; the other bits from the file
    // are kept.
    for (size_t i = 0; i < count; ++i)
        Tiles[i] &= static_cast<uint8_t>(~TILE_BLOCKED);
    // Runs backwards so that a removal does not disturb the indices still to be visited. The
    // marking loop below uses each entity without a null test and depends on this pass.
    for (int i = Obstacles.Size() - 1; i >= 0; --i)
        if (!Obstacles[i].Get())
            Obstacles.Remove(i);
    if (!Tiles || TileSize == 0.0f)
        return;

    const int32_t width = static_cast<int32_t>(Width), height = static_cast<int32_t>(Height);
    const float inv = 1.0f / TileSize;
    for (const SafePointer<Entity>& obstacle : Obstacles)
    {
        Entity* entity = obstacle.Get();
        if (entity->GetFlags() & ENTITYFLAG_GHOSTMODE)
            continue;
        const BoundingBox4& box = ObstacleBox(*entity);
        Vector center;
        box.GetCenter(center);
        const Matrix& world = entity->GetGlobalLocationMatrix();
        const Matrix& inverse = entity->GetInversedGlobalLocationMatrix();
        // Starts inside out, so the first expansion sets both corners.
        BoundingBox4 placed(Vector(FLT_MAX, FLT_MAX, FLT_MAX, 1.0f), Vector(-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f));
        placed.Expand3D(box, world);

        // No 0.5 here, because centres are what is tested. A box from 1.4 to 3.7 in tile units
        // gives x0 = 1 and x1 = 4, so tiles 1 to 3 are candidates and the exact test below rejects
        // tile 1.
        const int32_t x0 = TruncateInto((placed.Min.x - Origin.x) * inv, 0, width);
        const int32_t z0 = TruncateInto((placed.Min.z - Origin.z) * inv, 0, height);
        // The end is exclusive. The low limit of -1 makes it 0 for a box wholly before the map,
        // for an empty range.
        const int32_t x1 = std::min(TruncateInto((placed.Max.x - Origin.x) * inv, -1, width) + 1, width);
        const int32_t z1 = std::min(TruncateInto((placed.Max.z - Origin.z) * inv, -1, height) + 1, height);
        for (int32_t z = z0; z < z1; ++z)
        {
            uint8_t* row = Tiles + static_cast<size_t>(z) * Width;
            for (int32_t x = x0; x < x1; ++x)
            {
                if (!(row[x] & TILE_WALKABLE))
                    continue;
                Vector p = GetTileCenter(static_cast<uint32_t>(x), static_cast<uint32_t>(z));
                // In the entity's own space the box is axis-aligned, so a rotated obstacle blocks
                // its true shape and not the larger world extent. Taking the box centre's y leaves
                // only x and z to decide.
                p.Transform3D(inverse);
                p.y = center.y;
                if (box.Inside3D(p))
                    row[x] |= TILE_BLOCKED;
            }
        }
    }
}
