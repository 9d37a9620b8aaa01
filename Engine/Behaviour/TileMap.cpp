#include "Engine/Behaviour/TileMap.h"

#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Scene/Entity.h"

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
        if (!tolerant)
            GameConsole::PrintError(2, "Tile map block has magic 0x%08X version %u (expected 0x%08X version %u)", magic,
                                    version, TileMapFileMagic, TileMapFileVersion);
        return 0;
    }
    const uint32_t width = ReadU32(block + 8);
    const uint32_t height = ReadU32(block + 12);
    const Vector origin(ReadFloat(block + 16), ReadFloat(block + 20), ReadFloat(block + 24), ReadFloat(block + 28));
    const float tileSize = ReadFloat(block + 32);
    if (width > MaxTilesPerAxis || height > MaxTilesPerAxis)
    {
        GameConsole::PrintError(2, "Tile map of %u x %u tiles is too large", width, height);
        return 0;
    }
    if (!(tileSize > 0.0f) || !std::isfinite(tileSize))
    {
        GameConsole::PrintError(2, "Tile map has an invalid tile size %f", static_cast<double>(tileSize));
        return 0;
    }
    // Both factors are below 2^16, so the product fits.
    const uint64_t count = static_cast<uint64_t>(width) * height;
    if (count > static_cast<uint64_t>(end - block) - HeaderSize)
    {
        GameConsole::PrintError(2, "Tile map of %u x %u tiles does not fit the %u bytes left", width, height,
                                static_cast<unsigned>(end - block - HeaderSize));
        return 0;
    }

    Clear();
    Width = width;
    Height = height;
    Origin = origin;
    TileSize = tileSize;
    if (count == 0)
        return HeaderSize;
    Tiles = static_cast<uint8_t*>(CountedMalloc(static_cast<size_t>(count)));
    std::memcpy(Tiles, block + HeaderSize, static_cast<size_t>(count));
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
    if (!Tiles || !(TileSize > 0.0f))
        return TileIndex();
    const float inv = 1.0f / TileSize;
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
    if (!BR_CHECK(x < Width && z < Height))
        return 0;
    return Tiles[static_cast<size_t>(z) * Width + x];
}

void TileMap::AddObstacle(Entity* entity)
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
    UpdateObstacles();
    Dirty = false;
}

void TileMap::UpdateObstacles()
{
    const size_t count = static_cast<size_t>(Width) * Height;
    for (size_t i = 0; i < count; ++i)
        Tiles[i] &= static_cast<uint8_t>(~TILE_BLOCKED);
    for (int i = Obstacles.Size() - 1; i >= 0; --i)
        if (!Obstacles[i].Get())
            Obstacles.Remove(i);
    // The footprints of obstacle meshes are added by the mesh entities,
    // which know their collision boxes.
}
