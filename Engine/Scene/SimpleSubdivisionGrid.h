// SimpleSubdivisionGrid: the scene's uniform grid of square cells over the
// x-z plane of the world box. Each cell lists the entities whose world box
// touches it: the primary list serves spatial queries, the secondary list
// the gathering of visible entities. Entries stay sorted by the entity's
// reusable id, so an entity is inserted and removed by binary search and
// listed at most once per cell, and every walk over a cell meets its
// entities in an order the game decides (the ids are handed out on the game
// thread as entities are made), never one of where the allocator put them.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/Vector.h"

class Entity;

// One entity in one cell. The id and the type are copied at insertion, so
// walks can test the kind and skip entities already seen in another cell
// without touching the entity.
struct SimpleSubdivisionGridEntry
{
    uint32_t ReusableId;
    Entity* Ent;
    uint32_t TypeId;
};

struct SimpleSubdivisionGridCell
{
    BoundingBox4 Box;
    DynArray<SimpleSubdivisionGridEntry> Entries;           // primary: queries
    DynArray<SimpleSubdivisionGridEntry> SecondaryEntries;  // secondary: gathering
};

// A cell range [X0, X1) x [Z0, Z1); all four -1 when registered nowhere.
struct GridCellRange
{
    int32_t X0 = -1, X1 = -1, Z0 = -1, Z1 = -1;

    bool IsEmpty() const { return X0 >= X1 || Z0 >= Z1; }
    bool Contains(int32_t cx, int32_t cz) const { return cx >= X0 && cx < X1 && cz >= Z0 && cz < Z1; }
    bool operator==(const GridCellRange& o) const { return X0 == o.X0 && X1 == o.X1 && Z0 == o.Z0 && Z1 == o.Z1; }
    bool operator!=(const GridCellRange& o) const { return !(*this == o); }
    void Clear() { X0 = X1 = Z0 = Z1 = -1; }
};

// A line-of-sight candidate: an entity whose box the segment enters, and
// the world distance along the segment to where it enters.
struct GridLineOfSightEntry
{
    Entity* Ent;
    float Distance;
};

class SimpleSubdivisionGrid
{
public:
    enum ListKind
    {
        PRIMARY = 0,
        SECONDARY = 1
    };

    SimpleSubdivisionGrid() = default;
    // Every entity must have left the grid before ("Entries.Size()==0").
    ~SimpleSubdivisionGrid();
    SimpleSubdivisionGrid(const SimpleSubdivisionGrid&) = delete;
    SimpleSubdivisionGrid& operator=(const SimpleSubdivisionGrid&) = delete;

    // Frees the old cells (which must be empty) and lays out new ones of
    // cellSize over the x-z extent of the box. A cell size that is not
    // positive, or a box that gives no cells, leaves the grid without cells.
    void Build(const BoundingBox4& worldBox, float cellSize);
    // No cells (engine shutdown); every entity must have left.
    void Reset();
    // Stores the y range in the world box and in every cell's box.
    void SetHeightRange(float minY, float maxY);

    // The cells a world box touches, clamped to the grid; empty (start >= end)
    // when it lies outside.
    GridCellRange ComputeRange(const BoundingBox4& box) const;
    // Moves an entity's entries of one list from the old range to the new
    // one, touching only the cells that enter or leave.
    void MoveEntity(Entity* entity, uint32_t reusableId, uint32_t typeId, ListKind list,
                    const GridCellRange& oldRange, const GridCellRange& newRange);
    // Removes the entity (listed under reusableId) from every cell of the range.
    void RemoveEntity(Entity* entity, uint32_t reusableId, ListKind list, const GridCellRange& range);

    // Null after an assertion when out of range ("cx<CellXCount && cz<CellZCount").
    SimpleSubdivisionGridCell* GetCell(uint32_t cx, uint32_t cz);
    const SimpleSubdivisionGridCell* GetCell(uint32_t cx, uint32_t cz) const;

    uint32_t GetCellXCount() const { return CellXCount; }
    uint32_t GetCellZCount() const { return CellZCount; }
    float GetCellSizeValue() const { return CellSizeValue; }
    const BoundingBox4& GetWorldBox() const { return WorldBox; }
    // The entities of the primary lists of the cells the segment crosses
    // (walked in x and z from the start's cell), each tested once against
    // its own box in its local space; at most `capacity` written, in walk
    // order. A start outside the grid is reported and gives none, as does a
    // segment of no length.
    uint32_t LineOfSight(const Vector& from, const Vector& to, GridLineOfSightEntry* out, uint32_t capacity) const;

    // Number of cells of the list that hold the entity (for checks and tests).
    int CountCellsHolding(const Entity* entity, ListKind list) const;

private:
    void FreeCells();
    void Insert(SimpleSubdivisionGridCell& cell, ListKind list, Entity* entity, uint32_t reusableId, uint32_t typeId);
    void Remove(SimpleSubdivisionGridCell& cell, ListKind list, Entity* entity, uint32_t reusableId);

    BoundingBox4 WorldBox;
    Vector CellSize;
    float CellSizeValue = 0.0f;
    uint32_t CellXCount = 0;
    uint32_t CellZCount = 0;
    SimpleSubdivisionGridCell* Cells = nullptr;  // owned, CellXCount x CellZCount
};
