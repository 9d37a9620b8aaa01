/*
 * Checks a grid that divides the world box into square cells along x and z: its layout, the cell
 * range a box covers, and the entries that entities leave in the cells. A range is half-open and
 * is what MoveEntity and RemoveEntity work from. The grid relies on the caller for the range an
 * entity held before, so a caller must pass back the range it last gave. Refused calls report an
 * assertion on stderr, which the tests capture and search.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Engine/Scene/SimpleSubdivisionGrid.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// The arguments are x and z of the lower corner, then x and z of the upper one. Height is fixed at
// 0 to 1, since cells divide only x and z.
BoundingBox4 Box(float x0, float z0, float x1, float z1)
{
    return BoundingBox4(Vector(x0, 0, z0, 1), Vector(x1, 1, z1, 1));
}

// Stand-ins for entities: the grid only keeps and compares their addresses.
struct FakeEntities
{
    alignas(16) char Bytes[64];
    // The index is a byte offset, so e[0], e[8] and e[16] have rising addresses. No entity lies
    // behind them, so they must not be dereferenced.
    Entity* operator[](int i) { return reinterpret_cast<Entity*>(Bytes + i); }
};
}  // namespace

TEST(SimpleSubdivisionGrid, BuildLaysOutCellsOverTheWorldBox)
{
    // Announces the assertions this test provokes on purpose; declared first, so it is in place
    // for the whole body.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "cellSize > 0.0f && \"World cell size must be positive\"",
        "cx<CellXCount && cz<CellZCount"};
    SimpleSubdivisionGrid grid;
    grid.Build(BoundingBox4(Vector(-100, -25, -100, 1), Vector(100, 200, 100, 1)), 40.0f);
    EXPECT_EQ(grid.GetCellXCount(), 5u);
    EXPECT_EQ(grid.GetCellZCount(), 5u);
    // Cell 1 in x starts at -100 + 1 * 40 = -60, and cell 3 in z at -100 + 3 * 40 = 20. The height
    // is that of the world box.
    const SimpleSubdivisionGridCell* cell = grid.GetCell(1, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Box.Min, Vector(-60, -25, 20, 1));
    EXPECT_EQ(cell->Box.Max, Vector(-20, 200, 60, 1));
    // The new heights reach both the world box and the cells already laid out, without another
    // Build.
    grid.SetHeightRange(-5, 50);
    EXPECT_EQ(grid.GetCell(4, 4)->Box.Max.y, 50.0f);
    EXPECT_EQ(grid.GetWorldBox().Min.y, -5.0f);

    // Counts round to the nearest whole cell.
    grid.Build(BoundingBox4(Vector(0, 0, 0, 1), Vector(10.4f, 1, 10.6f, 1)), 1.0f);
    EXPECT_EQ(grid.GetCellXCount(), 10u);
    EXPECT_EQ(grid.GetCellZCount(), 11u);
    testing::internal::CaptureStderr();
    // The grid is now 10 by 11, so x index 10 is one past the last cell: an assertion and null.
    EXPECT_EQ(grid.GetCell(10, 0), nullptr);
    // A cell size of 0 is refused and leaves no cells, not the previous 10 by 11. Ranges on such a
    // grid are empty.
    grid.Build(BoundingBox4(Vector(0, 0, 0, 1), Vector(10, 1, 10, 1)), 0.0f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cx<CellXCount && cz<CellZCount"), std::string::npos);
    EXPECT_EQ(grid.GetCellXCount(), 0u);
    EXPECT_TRUE(grid.ComputeRange(Box(0, 0, 5, 5)).IsEmpty());
}

TEST(SimpleSubdivisionGrid, RangesAreClampedToTheGrid)
{
    SimpleSubdivisionGrid grid;
    grid.Build(BoundingBox4(Vector(0, 0, 0, 1), Vector(100, 10, 100, 1)), 10.0f);
    // NaN compares false with every number, so it could slip past a clamp; such a box must still
    // give an empty range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        BoundingBox4 In;
        // Listed as X0, X1, Z0, Z1 with exclusive ends. In the second case x from 9 to 11 touches
        // cells 0 and 1, giving 0 and 2, while z at 15 lies in cell 1, giving 1 and 2. Equal start
        // and end mean no cells, as for boxes wholly outside.
        GridCellRange Out;
    } cases[] = {
        {Box(1, 1, 2, 2), {0, 1, 0, 1}},
        {Box(9, 15, 11, 15), {0, 2, 1, 2}},
        {Box(10, 10, 10, 10), {1, 2, 1, 2}},       // on a border: the cell it starts
        {Box(-30, -30, -20, -20), {0, 0, 0, 0}},   // wholly outside, negative side
        {Box(-5, -5, 5, 5), {0, 1, 0, 1}},         // straddles the edge
        {Box(95, 95, 300, 300), {9, 10, 9, 10}},
        {Box(200, 200, 300, 300), {10, 10, 10, 10}},
        {Box(-1e30f, -1e30f, 1e30f, 1e30f), {0, 10, 0, 10}},
        {Box(nan, nan, nan, nan), {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        const GridCellRange r = grid.ComputeRange(c.In);
        EXPECT_EQ(r, c.Out) << c.In.Min.x << " " << c.In.Max.x << " -> " << r.X0 << " " << r.X1 << " " << r.Z0
                            << " " << r.Z1;
    }
}

TEST(SimpleSubdivisionGrid, MovesTouchOnlyCellsThatEnterOrLeave)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"ind==0 || cmp(Entries[ind-1])!=0"};
    SimpleSubdivisionGrid grid;
    grid.Build(BoundingBox4(Vector(0, 0, 0, 1), Vector(40, 10, 40, 1)), 10.0f);
    FakeEntities e;
    // An empty old range means that the entity is not in the grid yet.
    GridCellRange none;
    // Range a covers four cells, b the two cells (1,1) and (2,1); they share (1,1).
    const GridCellRange a{0, 2, 0, 2}, b{1, 3, 1, 2};
    grid.MoveEntity(e[8], 5, 1, SimpleSubdivisionGrid::PRIMARY, none, a);
    grid.MoveEntity(e[0], 6, 2, SimpleSubdivisionGrid::PRIMARY, none, a);
    grid.MoveEntity(e[16], 7, 3, SimpleSubdivisionGrid::PRIMARY, none, a);
    EXPECT_EQ(grid.CountCellsHolding(e[8], SimpleSubdivisionGrid::PRIMARY), 4);
    EXPECT_EQ(grid.CountCellsHolding(e[8], SimpleSubdivisionGrid::SECONDARY), 0);
    // Entries stay sorted by reusable id, whatever the addresses (the one at
    // the lowest address has the middle id), and carry the id and the type.
    const SimpleSubdivisionGridCell* cell = grid.GetCell(1, 1);
    ASSERT_EQ(cell->Entries.Size(), 3);
    EXPECT_EQ(cell->Entries[0].Ent, e[8]);
    EXPECT_EQ(cell->Entries[0].ReusableId, 5u);
    EXPECT_EQ(cell->Entries[0].TypeId, 1u);
    EXPECT_EQ(cell->Entries[1].Ent, e[0]);
    EXPECT_EQ(cell->Entries[2].Ent, e[16]);

    // Only e[8] moves: (0,0) drops from 3 entries to 2, (2,1) gains its first, and the shared
    // (1,1) keeps its 3.
    grid.MoveEntity(e[8], 5, 1, SimpleSubdivisionGrid::PRIMARY, a, b);
    EXPECT_EQ(grid.CountCellsHolding(e[8], SimpleSubdivisionGrid::PRIMARY), 2);
    EXPECT_EQ(grid.GetCell(0, 0)->Entries.Size(), 2);
    EXPECT_EQ(grid.GetCell(2, 1)->Entries.Size(), 1);
    EXPECT_EQ(grid.GetCell(1, 1)->Entries.Size(), 3);

    // A second insertion of the same entity is refused.
    testing::internal::CaptureStderr();
    // The empty old range claims that e[8] is nowhere, so the insertion meets its existing entry
    // in (2,1) and is turned away.
    grid.MoveEntity(e[8], 5, 1, SimpleSubdivisionGrid::PRIMARY, none, GridCellRange{2, 3, 1, 2});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cmp(Entries[ind-1])!=0"), std::string::npos);
    EXPECT_EQ(grid.GetCell(2, 1)->Entries.Size(), 1);

    // Removed by id; the others keep their order.
    grid.RemoveEntity(e[0], 6, SimpleSubdivisionGrid::PRIMARY, a);
    ASSERT_EQ(cell->Entries.Size(), 2);
    EXPECT_EQ(cell->Entries[0].Ent, e[8]);
    EXPECT_EQ(cell->Entries[1].Ent, e[16]);
    // Each removal names the range held now: b for e[8], which moved, and a for e[16], which did
    // not.
    grid.RemoveEntity(e[8], 5, SimpleSubdivisionGrid::PRIMARY, b);
    grid.RemoveEntity(e[16], 7, SimpleSubdivisionGrid::PRIMARY, a);
    EXPECT_EQ(grid.CountCellsHolding(e[16], SimpleSubdivisionGrid::PRIMARY), 0);
}
