// Pathfinder: an incremental A* over the free tiles of a TileMap, 8-connected
// (straight steps cost one tile size, diagonal ones 1.41421), estimating by the
// straight-line distance to the destination point. A search is spread over
// frames by the Step budget. When the destination cannot be reached the path
// ends at the taken tile nearest to it, unless an exact destination was asked.
// Game thread only; one per character controller.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Vector.h"
#include "Engine/Behaviour/TileMap.h"

class Pathfinder
{
public:
    // Largest heap after a push: HeapIndex has 10 bits.
    static constexpr int MaxOpenEntries = 1022;
    static constexpr int ReservedOpenEntries = 4096;

    Pathfinder();
    ~Pathfinder();
    Pathfinder(const Pathfinder&) = delete;
    Pathfinder& operator=(const Pathfinder&) = delete;

    // Forgets any search and zeroes the per-tile scratch for (map), which may
    // be null.
    void Reset(const TileMap* map);
    // Prepares a search from the free tile nearest (from) towards (to); true
    // when the first tile waits in the heap. Failures are logged on channel 2.
    bool Start(const TileMap* map, const Vector& from, const Vector& to, bool exactDestination, float maxCost);
    // Expands at most maxSteps + 1 tiles; true while the search goes on.
    bool Step(int maxSteps);
    // After a finished search: the source point, then tile centres up to the
    // end tile (each with its TileIndex bit pattern in w). False when none.
    bool GetPath(DynArray<Vector>& out) const;

    TileIndex GetSourceTile() const { return SourceTile; }
    TileIndex GetResultTile() const { return ResultTile; }
    int GetOpenCount() const { return OpenHeap.Size(); }

private:
    struct HeapEntry
    {
        TileIndex Tile;
        float Cost;
        float Estimate;
        float Total;
    };

    // Per-tile scratch word.
    enum : uint16_t
    {
        OpenSetMarker = 1,
        ClosedMarker = 2,
        DestinationMarker = 4,
        ParentShift = 3,
        ParentMask = 7 << ParentShift,
        HeapShift = 6,
        HeapMask = 0x3FF << HeapShift,
    };

    uint16_t& Word(TileIndex tile) { return TemporaryTileData[tile.Z() * Width + tile.X()]; }
    uint16_t Word(TileIndex tile) const { return TemporaryTileData[tile.Z() * Width + tile.X()]; }
    void SetHeapIndex(int position);
    // A neighbour's tile when it lies inside the map, else invalid.
    TileIndex Neighbour(TileIndex tile, int direction) const;
    bool IsFree(TileIndex tile) const { return tile.IsValid() && Map->IsFree(tile.X(), tile.Z()); }

    TileIndex FindNearestWalkableTile(const Vector& point) const;
    bool MarkDestination(const Vector& point);
    bool ResolveDestination(TileIndex tile);

    void Push(TileIndex tile, float cost, float estimate);
    HeapEntry Pop();
    void DecreaseCost(TileIndex tile, int direction, float cost);
    void MoveUp(int position, HeapEntry entry);

    const TileMap* Map = nullptr;
    uint32_t Width = 0;
    DynArray<HeapEntry> OpenHeap;
    uint16_t* TemporaryTileData = nullptr;
    size_t TemporaryTileCount = 0;
    DynArray<TileIndex> FloodStack;
    Vector SourcePoint = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    Vector DestinationPoint = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    TileIndex SourceTile;
    TileIndex ResultTile;
    TileIndex NearestTile;
    float MaxCost = 0.0f;
    float NearestEstimate = 0.0f;
    bool ExactDestination = false;
};
