/*
 * Registers entities in the cells of a uniform x-z grid and walks those cells along a segment to
 * find the boxes it hits. Build lays out one array of cells, whose length is the product of the
 * two cell counts. ComputeRange turns a world box into a half-open cell range, and MoveEntity
 * compares an entity's old range with its new one to decide which cells gain or lose an entry. The
 * grid stores no range per entity: the caller keeps it and passes it back when the entity moves or
 * leaves.
 */
#include "Engine/Scene/SimpleSubdivisionGrid.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Scene/Entity.h"

namespace
{
// Ordering for the binary search in Remove; it has to agree with the id order that Insert keeps.
bool EntryLess(const SimpleSubdivisionGridEntry& entry, uint32_t reusableId) { return entry.ReusableId < reusableId; }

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

// Leaves the cell counts as they are, so the caller updates them afterwards. They must still
// describe the old array on entry, because the loop uses them to visit its cells.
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
    // Zeroed before the checks, so each early return leaves counts that match the null cell array
    // and loops over the count do nothing.
    CellXCount = CellZCount = 0;
    if (!BR_CHECK(cellSize > 0.0f && "World cell size must be positive"))
        return;
    // Adding 0.5 before the truncating cast rounds to the nearest whole number of cells: with
    // cells of 100, an extent of 1049 gives 10 and one of 1050 gives 11. The subtraction is done
    // in double to keep precision on large coordinates.
    const double x = (static_cast<double>(worldBox.Max.x) - worldBox.Min.x) / cellSize + 0.5;
    const double z = (static_cast<double>(worldBox.Max.z) - worldBox.Min.z) / cellSize + 0.5;
    // A grid of more than 4096 cells a side would be a broken world box.
    if (!BR_CHECK(x >= 0.0 && x <= 4096.0 && z >= 0.0 && z <= 4096.0))
        return;
    CellXCount = static_cast<uint32_t>(x);
    CellZCount = static_cast<uint32_t>(z);
    // A box thinner than half a cell in either direction rounds to zero there, and then both
    // counts are cleared so that they never disagree with the missing array.
    if (CellXCount == 0 || CellZCount == 0)
    {
        CellXCount = CellZCount = 0;
        return;
    }
    Cells = new SimpleSubdivisionGridCell[CellXCount * CellZCount];
    for (uint32_t cx = 0; cx < CellXCount; ++cx)
        for (uint32_t cz = 0; cz < CellZCount; ++cz)
        {
            // Cells with the same cx are contiguous and cz varies fastest; GetCell and LineOfSight
            // use the same index formula.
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
    // Without cells the count is zero, so the null array is not touched.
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
        // An empty range, but not the -1 marker of GridCellRange; MoveEntity treats both as
        // holding no cells.
        r.X0 = r.X1 = r.Z0 = r.Z1 = 0;
        return r;
    }
    const int32_t nx = static_cast<int32_t>(CellXCount), nz = static_cast<int32_t>(CellZCount);
    r.X0 = CellIndex(box.Min.x, WorldBox.Min.x, CellSizeValue, 0, 0, nx);
    // The added 1 makes the end exclusive. With origin 0 and cells of 10, a box from 12 to 30
    // gives [1, 4): a maximum exactly on a cell side also takes the cell beyond it. A box from -30
    // to -20 clamps to [0, 0), which is empty.
    r.X1 = CellIndex(box.Max.x, WorldBox.Min.x, CellSizeValue, 1, 0, nx);
    r.Z0 = CellIndex(box.Min.z, WorldBox.Min.z, CellSizeValue, 0, 0, nz);
    r.Z1 = CellIndex(box.Max.z, WorldBox.Min.z, CellSizeValue, 1, 0, nz);
    return r;
}

SimpleSubdivisionGridCell* SimpleSubdivisionGrid::GetCell(uint32_t cx, uint32_t cz)
{
    // The parameters are unsigned, so a negative index cast by a caller becomes a huge value and
    // fails this same test.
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
    auto less = [](uint32_t id, const SimpleSubdivisionGridEntry& entry) { return id < entry.ReusableId; };
    auto cmp = [&](const SimpleSubdivisionGridEntry& entry) { return entry.Ent == entity ? 0 : 1; };
    // Inserted after every smaller id: an entry of the same entity would sit
    // just before.
    if (list == PRIMARY)
    {
        DynArray<SimpleSubdivisionGridEntry>& Entries = cell.Entries;
        // Yields the index of the first entry with a larger id. With ids 3, 7, 9, inserting 8
        // gives index 2, between 7 and 9; inserting 7 again also gives 2, and the check then finds
        // the earlier entry at index 1.
        const int ind = Entries.UpperBound(reusableId, less);
        if (!BR_CHECK(ind==0 || cmp(Entries[ind-1])!=0))
            return;
        Entries.Insert(ind, SimpleSubdivisionGridEntry{reusableId, entity, typeId});
    }
    else
    {
        DynArray<SimpleSubdivisionGridEntry>& SecondaryEntries = cell.SecondaryEntries;
        const int ind = SecondaryEntries.UpperBound(reusableId, less);
        if (!BR_CHECK(ind==0 || cmp(SecondaryEntries[ind-1])!=0))
            return;
        SecondaryEntries.Insert(ind, SimpleSubdivisionGridEntry{reusableId, entity, typeId});
    }
}

void SimpleSubdivisionGrid::Remove(SimpleSubdivisionGridCell& cell, ListKind list, Entity* entity, uint32_t reusableId)
{
    DynArray<SimpleSubdivisionGridEntry>& entries = list == PRIMARY ? cell.Entries : cell.SecondaryEntries;
    // The search goes by id alone, so reusableId must be the one the entity was inserted under.
    // The size test comes first because an id above all others yields an index past the last
    // entry.
    const int ind = entries.LowerBound(reusableId, EntryLess);
    if (!BR_CHECK(ind < entries.Size() && entries[ind].Ent == entity && "Entity not found in its grid cell"))
        return;
    entries.Remove(ind);
}

// An empty old range makes this a plain insertion and an empty new range a plain removal. Neither
// range is written back, so the caller must store the new one; a stale old range would make Remove
// look in cells that lack the entity.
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
        // Moving from [2, 4) x [1, 3) to [3, 5) x [1, 3) visits [2, 5) x [1, 3): column 2 loses
        // the entity, column 4 gains it and column 3 is skipped.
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
            // Cells in the bounding rectangle but in neither range, as after a diagonal move, are
            // skipped here too. A cell in both keeps its entry with the id and type copied
            // earlier.
            if (inOld == inNew)
                continue;
            SimpleSubdivisionGridCell* cell = GetCell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz));
            if (!cell)
                continue;
            if (inNew)
                Insert(*cell, list, entity, reusableId, typeId);
            else
                Remove(*cell, list, entity, reusableId);
        }
}

void SimpleSubdivisionGrid::RemoveEntity(Entity* entity, uint32_t reusableId, ListKind list, const GridCellRange& range)
{
    // The -1 marker means registered nowhere. An empty range from ComputeRange needs no test, as
    // the loops then run zero times.
    if (range.X0 < 0)
        return;
    for (int32_t cx = range.X0; cx < range.X1; ++cx)
        for (int32_t cz = range.Z0; cz < range.Z1; ++cz)
            if (SimpleSubdivisionGridCell* cell = GetCell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz)))
                Remove(*cell, list, entity, reusableId);
}

// Scans every cell by entity pointer and uses neither ranges nor id order, so it can confirm the
// bookkeeping independently.
int SimpleSubdivisionGrid::CountCellsHolding(const Entity* entity, ListKind list) const
{
    int count = 0;
    const uint32_t cells = CellXCount * CellZCount;
    for (uint32_t i = 0; i < cells; ++i)
    {
        const DynArray<SimpleSubdivisionGridEntry>& entries = list == PRIMARY ? Cells[i].Entries : Cells[i].SecondaryEntries;
        for (const SimpleSubdivisionGridEntry& entry : entries)
            if (entry.Ent == entity)
            {
                ++count;
                // One match is enough: the result counts cells, not entries.
                break;
            }
    }
    return count;
}

uint32_t SimpleSubdivisionGrid::LineOfSight(const Vector& from, const Vector& to, GridLineOfSightEntry* out,
                                            uint32_t capacity) const
{
    if (!Cells)
        return 0;
    const float s = CellSizeValue;
    const Vector& o = WorldBox.Min;
    int32_t cx = static_cast<int32_t>(std::floor((from.x - o.x) / s));
    int32_t cz = static_cast<int32_t>(std::floor((from.z - o.z) / s));
    const int32_t nx = static_cast<int32_t>(CellXCount), nz = static_cast<int32_t>(CellZCount);
    // Written as negated comparisons so that a NaN coordinate is rejected as well. A start exactly
    // on the far side has cx == nx and counts as outside.
    if (!(from.x - o.x >= 0.0f) || !(from.z - o.z >= 0.0f) || cx >= nx || cz >= nz)
    {
        GameConsole::PrintError(2, "LOS check must begin in a point within the scene bounds");
        return 0;
    }
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(length > 0.0f))
        return 0;
    const Vector direction(dx / length, dy / length, dz / length, 0.0f);
    // The target cell is not clamped: the segment may end outside the grid, and the walk then
    // stops at the bounds test instead.
    const int32_t tx = static_cast<int32_t>(std::floor((to.x - o.x) / s));
    const int32_t tz = static_cast<int32_t>(std::floor((to.z - o.z) / s));

    // The segment's parameter (0 at from, 1 at to) at the next cell side
    // crossed in x and in z, and its growth per cell.
    const int32_t stepX = dx > 0.0f ? 1 : -1;
    const int32_t stepZ = dz > 0.0f ? 1 : -1;
    // FLT_MAX marks an axis the segment does not move along, so its side is never chosen as the
    // next crossing. A vertical segment has both at FLT_MAX, but its start cell is also its target
    // and the walk ends there.
    float nextX = FLT_MAX, deltaX = FLT_MAX, nextZ = FLT_MAX, deltaZ = FLT_MAX;
    if (dx != 0.0f)
    {
        // Moving up, the next side is the cell's far one; moving down, its near one. With origin
        // 0, cells of 10 and x going from 12 to 32, nextX is (20 - 12) / 20 = 0.4 and deltaX is
        // 0.5, so the sides are crossed at 0.4 and 0.9.
        nextX = (o.x + static_cast<float>(cx + (stepX > 0 ? 1 : 0)) * s - from.x) / dx;
        deltaX = s / std::fabs(dx);
    }
    if (dz != 0.0f)
    {
        nextZ = (o.z + static_cast<float>(cz + (stepZ > 0 ? 1 : 0)) * s - from.z) / dz;
        deltaZ = s / std::fabs(dz);
    }

    // One bit per reusable id: an entity listed in several cells is tested once.
    uint8_t seen[32768 / 8] = {};
    uint32_t written = 0;
    for (;;)
    {
        // Indexed directly because the start test and the bounds test at the end of each step keep
        // cx and cz inside the grid.
        const SimpleSubdivisionGridCell& cell = Cells[cx * nz + cz];
        for (const SimpleSubdivisionGridEntry& entry : cell.Entries)
        {
            // The mask keeps the byte index within the table; id 13, for example, uses bit 5 of
            // byte 1.
            const uint32_t id = entry.ReusableId & 32767u;
            if (seen[id >> 3] & (1u << (id & 7u)))
                continue;
            seen[id >> 3] = static_cast<uint8_t>(seen[id >> 3] | (1u << (id & 7u)));
            // A full buffer keeps the first hits in walk order, which need not be the nearest
            // ones, since entries within a cell follow id order rather than distance.
            if (written >= capacity)
                continue;
            Entity* e = entry.Ent;
            // The world box holds the placed box: a segment that misses it
            // misses the entity, and this test is far cheaper.
            if (!e->GetWorldBoundingBox().CollidesWithSegment3D(from, to))
                continue;
            const Matrix& inverse = e->GetInversedGlobalLocationMatrix();
            Vector a = from, b = to;
            // With w at 1 the matrix translation applies to both points. In local space the box is
            // axis aligned, so a rotated entity is tested more tightly than by its world box.
            a.w = b.w = 1.0f;
            a.Transform(inverse);
            b.Transform(inverse);
            Vector hit;
            if (!e->GetLocalBoundingBox().CollidesWithSegment3DHit(a, b, hit))
                continue;
            hit.w = 1.0f;
            // The hit goes back to world space before measuring, because a scaled matrix would
            // make local distances differ from world ones.
            hit.Transform(e->GetGlobalLocationMatrix());
            const Vector d(hit.x - from.x, hit.y - from.y, hit.z - from.z, 0.0f);
            out[written++] = GridLineOfSightEntry{e, d.Dot3(direction)};
        }
        if (cx == tx && cz == tz)
            break;
        // The smaller parameter is the side reached first. On a tie z steps first and x follows at
        // the same parameter, so a segment through a corner also visits the z neighbour.
        if (nextX < nextZ)
        {
            // A crossing beyond 1 lies past the segment's end. This also ends the walk if rounding
            // makes it miss the target cell.
            if (nextX > 1.0f)
                break;
            cx += stepX;
            nextX += deltaX;
        }
        else
        {
            if (nextZ > 1.0f)
                break;
            cz += stepZ;
            nextZ += deltaZ;
        }
        // The grid is a rectangle, so a straight segment that has left it cannot enter it again.
        if (cx < 0 || cx >= nx || cz < 0 || cz >= nz)
            break;
    }
    return written;
}
