#include "Engine/Scene/SimpleSubdivisionGrid.h"

#include <cmath>
#include <cstdint>

#include "Core/Memory.h"

namespace
{
bool EntryLess(const SimpleSubdivisionGridEntry& entry, const Entity* entity)
{
    return reinterpret_cast<uintptr_t>(entry.Ent) < reinterpret_cast<uintptr_t>(entity);
}

// floor((value - origin) / cell) + add, clamped into [low, high] before it
// becomes an integer, so boxes far outside (or NaN) never overflow the
// conversion.
int32_t CellIndex(float value, float origin, float cell, int32_t add, int32_t low, int32_t high)
{
    const float f = std::floor((value - origin) / cell) + static_cast<float>(add);
    if (!(f >= static_cast<float>(low)))  // also NaN
        return low;
    if (f > static_cast<float>(high))
        return high;
    return static_cast<int32_t>(f);
}
}  // namespace

SimpleSubdivisionGrid::~SimpleSubdivisionGrid()
{
    FreeCells();
}

void SimpleSubdivisionGrid::FreeCells()
{
    if (!Cells)
        return;
    const uint32_t count = CellXCount * CellZCount;
    for (uint32_t i = 0; i < count; ++i)
        BR_ASSERT(Cells[i].Entries.Size()==0);
    delete[] Cells;
    Cells = nullptr;
}

void SimpleSubdivisionGrid::Build(const BoundingBox4& worldBox, float cellSize)
{
    FreeCells();
    WorldBox = worldBox;
    CellSize.Set(cellSize, cellSize, cellSize, 1.0f);
    CellSizeValue = cellSize;
    CellXCount = CellZCount = 0;
    if (!BR_CHECK(cellSize > 0.0f && "World cell size must be positive"))
        return;
    const double x = (static_cast<double>(worldBox.Max.x) - worldBox.Min.x) / cellSize + 0.5;
    const double z = (static_cast<double>(worldBox.Max.z) - worldBox.Min.z) / cellSize + 0.5;
    // A grid of more than 4096 cells a side would be a broken world box.
    if (!BR_CHECK(x >= 0.0 && x <= 4096.0 && z >= 0.0 && z <= 4096.0))
        return;
    CellXCount = static_cast<uint32_t>(x);
    CellZCount = static_cast<uint32_t>(z);
    if (CellXCount == 0 || CellZCount == 0)
    {
        CellXCount = CellZCount = 0;
        return;
    }
    Cells = new SimpleSubdivisionGridCell[CellXCount * CellZCount];
    for (uint32_t cx = 0; cx < CellXCount; ++cx)
        for (uint32_t cz = 0; cz < CellZCount; ++cz)
        {
            BoundingBox4& box = Cells[cx * CellZCount + cz].Box;
            box.Min.Set(worldBox.Min.x + cellSize * cx, worldBox.Min.y, worldBox.Min.z + cellSize * cz, 1.0f);
            box.Max.Set(box.Min.x + cellSize, worldBox.Max.y, box.Min.z + cellSize, 1.0f);
        }
}

void SimpleSubdivisionGrid::Reset()
{
    FreeCells();
    CellXCount = CellZCount = 0;
}

void SimpleSubdivisionGrid::SetHeightRange(float minY, float maxY)
{
    WorldBox.Min.y = minY;
    WorldBox.Max.y = maxY;
    const uint32_t count = CellXCount * CellZCount;
    for (uint32_t i = 0; i < count; ++i)
    {
        Cells[i].Box.Min.y = minY;
        Cells[i].Box.Max.y = maxY;
    }
}

GridCellRange SimpleSubdivisionGrid::ComputeRange(const BoundingBox4& box) const
{
    GridCellRange r;
    if (!Cells)
    {
        r.X0 = r.X1 = r.Z0 = r.Z1 = 0;
        return r;
    }
    const int32_t nx = static_cast<int32_t>(CellXCount), nz = static_cast<int32_t>(CellZCount);
    r.X0 = CellIndex(box.Min.x, WorldBox.Min.x, CellSizeValue, 0, 0, nx);
    r.X1 = CellIndex(box.Max.x, WorldBox.Min.x, CellSizeValue, 1, 0, nx);
    r.Z0 = CellIndex(box.Min.z, WorldBox.Min.z, CellSizeValue, 0, 0, nz);
    r.Z1 = CellIndex(box.Max.z, WorldBox.Min.z, CellSizeValue, 1, 0, nz);
    return r;
}

SimpleSubdivisionGridCell* SimpleSubdivisionGrid::GetCell(uint32_t cx, uint32_t cz)
{
    if (!BR_CHECK(cx<CellXCount && cz<CellZCount))
        return nullptr;
    return &Cells[cx * CellZCount + cz];
}

const SimpleSubdivisionGridCell* SimpleSubdivisionGrid::GetCell(uint32_t cx, uint32_t cz) const
{
    if (!BR_CHECK(cx<CellXCount && cz<CellZCount))
        return nullptr;
    return &Cells[cx * CellZCount + cz];
}

void SimpleSubdivisionGrid::Insert(SimpleSubdivisionGridCell& cell, ListKind list, Entity* entity,
                                   uint32_t reusableId, uint32_t typeId)
{
    auto less = [](const Entity* e, const SimpleSubdivisionGridEntry& entry) {
        return reinterpret_cast<uintptr_t>(e) < reinterpret_cast<uintptr_t>(entry.Ent);
    };
    auto cmp = [&](const SimpleSubdivisionGridEntry& entry) { return entry.Ent == entity ? 0 : 1; };
    // Inserted after every smaller address: an equal entry would sit just before.
    if (list == PRIMARY)
    {
        DynArray<SimpleSubdivisionGridEntry>& Entries = cell.Entries;
        const int ind = Entries.UpperBound(entity, less);
        if (!BR_CHECK(ind==0 || cmp(Entries[ind-1])!=0))
            return;
        Entries.Insert(ind, SimpleSubdivisionGridEntry{reusableId, entity, typeId});
    }
    else
    {
        DynArray<SimpleSubdivisionGridEntry>& SecondaryEntries = cell.SecondaryEntries;
        const int ind = SecondaryEntries.UpperBound(entity, less);
        if (!BR_CHECK(ind==0 || cmp(SecondaryEntries[ind-1])!=0))
            return;
        SecondaryEntries.Insert(ind, SimpleSubdivisionGridEntry{reusableId, entity, typeId});
    }
}

void SimpleSubdivisionGrid::Remove(SimpleSubdivisionGridCell& cell, ListKind list, Entity* entity)
{
    DynArray<SimpleSubdivisionGridEntry>& entries = list == PRIMARY ? cell.Entries : cell.SecondaryEntries;
    const int ind = entries.LowerBound(entity, EntryLess);
    if (!BR_CHECK(ind < entries.Size() && entries[ind].Ent == entity && "Entity not found in its grid cell"))
        return;
    entries.Remove(ind);
}

void SimpleSubdivisionGrid::MoveEntity(Entity* entity, uint32_t reusableId, uint32_t typeId, ListKind list,
                                       const GridCellRange& oldRange, const GridCellRange& newRange)
{
    const bool hadOld = !oldRange.IsEmpty() && oldRange.X0 >= 0;
    const bool hasNew = !newRange.IsEmpty();
    if (!hadOld && !hasNew)
        return;
    // The bounding rectangle of both ranges; cells in both are left alone.
    int32_t x0 = hasNew ? newRange.X0 : oldRange.X0, x1 = hasNew ? newRange.X1 : oldRange.X1;
    int32_t z0 = hasNew ? newRange.Z0 : oldRange.Z0, z1 = hasNew ? newRange.Z1 : oldRange.Z1;
    if (hadOld && hasNew)
    {
        x0 = oldRange.X0 < x0 ? oldRange.X0 : x0;
        x1 = oldRange.X1 > x1 ? oldRange.X1 : x1;
        z0 = oldRange.Z0 < z0 ? oldRange.Z0 : z0;
        z1 = oldRange.Z1 > z1 ? oldRange.Z1 : z1;
    }
    for (int32_t cx = x0; cx < x1; ++cx)
        for (int32_t cz = z0; cz < z1; ++cz)
        {
            const bool inOld = hadOld && oldRange.Contains(cx, cz);
            const bool inNew = hasNew && newRange.Contains(cx, cz);
            if (inOld == inNew)
                continue;
            SimpleSubdivisionGridCell* cell = GetCell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz));
            if (!cell)
                continue;
            if (inNew)
                Insert(*cell, list, entity, reusableId, typeId);
            else
                Remove(*cell, list, entity);
        }
}

void SimpleSubdivisionGrid::RemoveEntity(Entity* entity, ListKind list, const GridCellRange& range)
{
    if (range.X0 < 0)
        return;
    for (int32_t cx = range.X0; cx < range.X1; ++cx)
        for (int32_t cz = range.Z0; cz < range.Z1; ++cz)
            if (SimpleSubdivisionGridCell* cell = GetCell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz)))
                Remove(*cell, list, entity);
}

int SimpleSubdivisionGrid::CountCellsHolding(const Entity* entity, ListKind list) const
{
    int count = 0;
    const uint32_t cells = CellXCount * CellZCount;
    for (uint32_t i = 0; i < cells; ++i)
    {
        const DynArray<SimpleSubdivisionGridEntry>& entries = list == PRIMARY ? Cells[i].Entries : Cells[i].SecondaryEntries;
        const int ind = entries.LowerBound(entity, EntryLess);
        if (ind < entries.Size() && entries[ind].Ent == entity)
            ++count;
    }
    return count;
}
