// TileMap: the scene's walk map, a regular grid of square tiles over the x-z
// plane read from the tile-map block of a "BinaryScene" file. Tile (x, z) is
// byte z * Width + x: bit 0 walkable (from the file), bit 1 blocked by an
// obstacle (recomputed by every rebuild). Owned by the EntityManager. Game
// thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class Entity;

// X in bits 0-15, Z in bits 16-31; 0xFFFFFFFF is invalid.
struct TileIndex
{
    uint32_t Id = 0xFFFFFFFFu;

    TileIndex() = default;
    explicit TileIndex(uint32_t id) : Id(id) {}
    TileIndex(uint32_t x, uint32_t z) : Id((z << 16) | (x & 0xFFFFu)) {}
    bool IsValid() const { return Id != 0xFFFFFFFFu; }
    uint32_t X() const { return Id & 0xFFFFu; }
    uint32_t Z() const { return Id >> 16; }
};

enum : uint8_t
{
    TILE_WALKABLE = 1,
    TILE_BLOCKED = 2,
};

class TileMap
{
public:
    static const uint32_t TileMapFileMagic = 0xD8340F9Cu;
    static const uint32_t TileMapFileVersion = 1;
    // Magic, version, width, height, origin (four floats), tile size.
    static const uint32_t HeaderSize = 36;
    // TileIndex keeps 16 bits per axis.
    static const uint32_t MaxTilesPerAxis = 65535;

    // Empty: 0 x 0 tiles, origin (0, 0, 0, 1), tile size 0.
    TileMap() = default;
    ~TileMap();
    TileMap(const TileMap&) = delete;
    TileMap& operator=(const TileMap&) = delete;

    // Reads a tile-map block from [block, end): the header, then exactly
    // Width x Height tile bytes. Returns the bytes consumed, or 0 (map left
    // unchanged) when the block is refused: a wrong magic or version (a
    // console error unless tolerant), a size that does not fit the bytes
    // left, more than 65535 tiles a side, 1 or 2 tiles a side, or a tile size
    // that is not a positive finite number (console errors). The outermost
    // ring of tiles is made unwalkable.
    uint32_t Load(const char* block, const char* end, bool tolerant);
    // Frees the tiles and drops the obstacles; an empty map again.
    void Clear();

    // The tile under a point (x and z), invalid outside the map.
    TileIndex GetTileAt(const Vector& point) const;
    // Centre of a tile; y is the origin's.
    Vector GetTilePosition(TileIndex index) const;
    Vector GetTileCenter(uint32_t x, uint32_t z) const { return GetTilePosition(TileIndex(x, z)); }
    uint8_t GetTile(uint32_t x, uint32_t z) const;
    // Walkable and not blocked.
    bool IsFree(uint32_t x, uint32_t z) const { return (GetTile(x, z) & 3) == TILE_WALKABLE; }

    // Entities that block the tiles under them: a weak reference, in the
    // order added (a destroyed entity drops out at the next marking).
    void AddObstacleEntity(Entity* entity);
    void MarkDirty() { Dirty = true; }
    // Marks the obstacle tiles when marked dirty (from the frame tick).
    void RebuildIfDirty();
    // Clears every blocked bit, drops destroyed obstacles and blocks each
    // walkable tile whose centre lies inside an obstacle's collision box (a
    // mesh's "Collision bounding box non source", else the entity's local
    // box) at its height. Obstacles in ghost mode (flag 0x20) block nothing.
    void MarkObstacleTiles();
    int GetObstacleCount() const { return Obstacles.Size(); }

    uint32_t GetWidth() const { return Width; }
    uint32_t GetHeight() const { return Height; }
    const Vector& GetOrigin() const { return Origin; }
    float GetTileSize() const { return TileSize; }
    bool IsDirty() const { return Dirty; }

private:
    DynArray<SafePointer<Entity>> Obstacles;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint8_t* Tiles = nullptr;  // owned, Width x Height
    Vector Origin = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    float TileSize = 0.0f;
    bool Dirty = false;
};
