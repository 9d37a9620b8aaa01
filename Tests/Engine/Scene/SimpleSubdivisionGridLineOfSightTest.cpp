// The grid's line of sight against an independent Python walk
// (Tests/scripts/grid_line_of_sight.py): the same random boxes in a grid of
// 10-unit cells, the same random segments, the same candidates with the same
// distances along the segment.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityGathering.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/SimpleSubdivisionGrid.h"
#include "Support/TestFiles.h"

namespace
{
// Gives each test an empty world of 400 by 400 units cut into 10-unit cells, 40 on each axis, with
// cell borders at multiples of 10.
class SimpleSubdivisionGridLineOfSightTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The captured text is dropped, which keeps messages from clearing and building the world
        // out of the test output.
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 10.0f);
        testing::internal::GetCapturedStderr();
        Template.SetName("props/Box");
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
    }
    // Row 3 of the matrix holds the position, and the local box reaches the half extents to each
    // side of it. Centre 0 with half extents 5 covers -5 to 5, which in x and z touches the four
    // cells that meet at the origin.
    Entity* MakeBox(float cx, float cy, float cz, float hx, float hy, float hz)
    {
        Matrix m = Matrix::ONE;
        m.v[3] = Vector(cx, cy, cz, 1.0f);
        Entity* e = gEntityManager.CreateEntity(&Template, nullptr, m, 0);
        e->SetLocalBoundingBox(BoundingBox4(Vector(-hx, -hy, -hz, 1), Vector(hx, hy, hz, 1)));
        return e;
    }

    EntityTemplate Template;
};
}  // namespace

TEST_F(SimpleSubdivisionGridLineOfSightTest, TheCandidatesMatchAnIndependentWalk)
{
    int status = -1;
    // The last argument, 200, is the number of segments the end of this test expects, so the two
    // must change together.
    const std::string text = TestSupport::RunTestScript("grid_line_of_sight.py", "2026 1000 200", &status);
    ASSERT_EQ(status, 0) << text;
    std::istringstream lines(text);
    std::string line;
    std::vector<Entity*> boxes;
    // The grid answers with entity pointers and the script with box numbers; this map leads from
    // one to the other.
    std::map<Entity*, int> indexOf;
    int segments = 0, candidates = 0;
    // Capacity bounds the answer, so a buffer too small for a segment would show up as missing
    // boxes.
    std::vector<GridLineOfSightEntry> out(32768);
    const SimpleSubdivisionGrid& grid = gEntityManager.GetGrid();
    // A segment is checked against the boxes made so far, so the script has to print its box lines
    // before its segment lines.
    while (std::getline(lines, line))
    {
        if (line.rfind("grid=", 0) == 0)
        {
            std::istringstream in(line.substr(5));
            float minX = 0, minZ = 0, cell = 0;
            uint32_t nx = 0, nz = 0;
            in >> minX >> minZ >> cell >> nx >> nz;
            // With a different cell layout the candidates could differ even if both walks were
            // right, so the layout is compared first.
            ASSERT_EQ(grid.GetCellXCount(), nx);
            ASSERT_EQ(grid.GetCellZCount(), nz);
            ASSERT_EQ(grid.GetCellSizeValue(), cell);
        }
        else if (line.rfind("box=", 0) == 0)
        {
            std::istringstream in(line.substr(4));
            int index = 0;
            float c[3], h[3];
            in >> index >> c[0] >> c[1] >> c[2] >> h[0] >> h[1] >> h[2];
            // Box numbers must run from 0 without gaps; a lost or reordered line stops the test
            // here.
            ASSERT_EQ(index, int(boxes.size()));
            boxes.push_back(MakeBox(c[0], c[1], c[2], h[0], h[1], h[2]));
            indexOf[boxes.back()] = index;
        }
        else if (line.rfind("segment=", 0) == 0)
        {
            // Before the bar stand the number and the two end points, after it pairs such as
            // 3:12.5, meaning box 3 at distance 12.5. Nothing after the bar means no candidates
            // are expected.
            const size_t bar = line.find('|');
            std::istringstream in(line.substr(8, bar - 8));
            int index = 0;
            Vector a(0, 0, 0, 1), b(0, 0, 0, 1);
            in >> index >> a.x >> a.y >> a.z >> b.x >> b.y >> b.z;
            std::map<int, float> expected;
            std::istringstream found(line.substr(bar + 1));
            std::string pair;
            while (found >> pair)
                expected[std::stoi(pair.substr(0, pair.find(':')))] = std::stof(pair.substr(pair.find(':') + 1));

            const uint32_t n = grid.LineOfSight(a, b, out.data(), uint32_t(out.size()));
            std::map<int, float> actual;
            for (uint32_t i = 0; i < n; ++i)
            {
                const int id = indexOf[out[i].Ent];
                // Checked before the assignment, because the map would otherwise swallow a box
                // that was reported from two cells.
                EXPECT_EQ(actual.count(id), 0u) << "segment " << index << " lists box " << id << " twice";
                actual[id] = out[i].Distance;
            }
            // Equal sizes, together with each expected box being found below, mean that the two
            // sets are the same.
            ASSERT_EQ(actual.size(), expected.size()) << "segment " << index;
            for (const auto& e : expected)
            {
                ASSERT_EQ(actual.count(e.first), 1u) << "segment " << index << " misses box " << e.first;
                EXPECT_NEAR(actual[e.first], e.second, 2e-3f) << "segment " << index << " box " << e.first;
            }
            ++segments;
            candidates += int(n);
        }
    }
    // If the script's lines were not recognised, the loop would pass without comparing anything;
    // this count rules that out.
    EXPECT_EQ(segments, 200);
    // The walks were not all empty.
    EXPECT_GT(candidates, 200);
}

TEST_F(SimpleSubdivisionGridLineOfSightTest, AStartOutsideTheGridOrASegmentWithoutLengthGivesNothing)
{
    // The box covers the origin, so the zeros below come from the start point or the missing
    // length, not from an empty grid.
    MakeBox(0, 0, 0, 5, 5, 5);
    GridLineOfSightEntry out[4];
    const SimpleSubdivisionGrid& grid = gEntityManager.GetGrid();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(grid.LineOfSight(Vector(-250, 0, 0, 1), Vector(0, 0, 0, 1), out, 4), 0u);
    // Both streams are searched together, so the check does not depend on which one carries the
    // message.
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("LOS check must begin in a point within the scene bounds"), std::string::npos) << log;
    EXPECT_EQ(grid.LineOfSight(Vector(0, 0, 0, 1), Vector(0, 0, 0, 1), out, 4), 0u);
    // The whole line of sight answers no hit for a start outside.
    LOSResult result;
    testing::internal::CaptureStderr();
    // True is the no-hit answer here, although the segment ends inside the box.
    EXPECT_TRUE(gEntityManager.LOS(Vector(-250, 0, 0, 1), Vector(0, 0, 0, 1), 0, result, 0, nullptr, nullptr));
    testing::internal::GetCapturedStderr();
    // A segment across the box over two cells lists it once; capacity bounds the answer.
    EXPECT_EQ(grid.LineOfSight(Vector(-4, 0, -9, 1), Vector(-4, 0, 9, 1), out, 4), 1u);
    // With room for no entries the result is 0 although the box is there: the return value counts
    // entries delivered, not boxes found.
    EXPECT_EQ(grid.LineOfSight(Vector(-4, 0, -9, 1), Vector(-4, 0, 9, 1), out, 0), 0u);
}
