// The field of vision's game-thread half: the dark rooms' quads and the
// rooms the dwellers discover; the segment and sight-line tests across the
// walls and doors (checked against Shapely in
// Tests/scripts/sight_line_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/TestFiles.h"

namespace
{
// Each test runs against the one global field of vision, with a fresh scene around it. The fixture
// keeps a whole copy of that object and of the draw switch, so a test may replace, enable or
// rebuild the global freely without the next test seeing it.
class OstrakFieldOfVisionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Saved = gOstrakFieldOfVision;
        SavedDraw = gOstrakMainParams.DrawFieldOfVisionInShelter;
        OstrakScene::Create(NameString(), NameString());
    }
    void TearDown() override
    {
        // The scene goes before the saved object comes back, the reverse of the order in SetUp.
        OstrakScene::Destroy();
        gOstrakMainParams.DrawFieldOfVisionInShelter = SavedDraw;
        gOstrakFieldOfVision = Saved;
    }
    // A room whose box spans x0..x1 and z0..z1 (and y -1..1).
    static void AddRoom(float x0, float z0, float x1, float z1, bool discovered, bool lit)
    {
        OstrakSceneRoom room;
        room.Box = BoundingBox4(Vector(x0, -1.0f, z0, 1.0f), Vector(x1, 1.0f, z1, 1.0f));
        room.Discovered = discovered;
        room.Lit = lit;
        gOstrakScene->GetRooms().Add(room);
    }
    // Flattens the room quads into one list, eight floats for a quad: four corners as x, z pairs.
    // A size of 16 therefore means two dark rooms, 8 means one.
    static std::vector<float> Quads()
    {
        std::vector<float> out;
        for (const OstrakFieldOfVision::RoomQuad& quad : gOstrakFieldOfVision.GetRoomQuads())
            out.insert(out.end(), quad.Corners, quad.Corners + 8);
        return out;
    }

    OstrakFieldOfVision Saved;
    bool SavedDraw = false;
};
}  // namespace

// The rooms cover neither flag, discovered alone, lit alone, and neither flag again. Only the
// first and the last may give a quad, in the order in which the rooms were added.
TEST_F(OstrakFieldOfVisionTest, OnlyRoomsNeitherDiscoveredNorLitAreDark)
{
    AddRoom(0, 0, 4, 3, false, false);
    AddRoom(4, 0, 8, 3, true, false);
    AddRoom(8, 0, 12, 3, false, true);
    AddRoom(0, 4, 6, 7, false, false);
    // No Update runs in this test, so enabling alone must gather the quads from the scene's rooms.
    gOstrakFieldOfVision.SetEnabled(true, true);
    // The corners go round the box from (x0, z0): the room 0..4 by 0..3 gives 0,0 then 4,0 then
    // 4,3 then 0,3.
    EXPECT_EQ(Quads(), (std::vector<float>{0, 0, 4, 0, 4, 3, 0, 3, 0, 4, 6, 4, 6, 7, 0, 7}));
    // Switched off: no quads.
    gOstrakFieldOfVision.SetEnabled(false, true);
    EXPECT_TRUE(Quads().empty());
}

TEST_F(OstrakFieldOfVisionTest, ADwellersEyeDiscoversItsRoomAndTheQuadsFollow)
{
    AddRoom(-2, 0, 2, 3, false, false);  // the eye, 2 above the dweller, is here
    AddRoom(2, 0, 6, 3, false, false);
    OstrakGameEntity dweller;
    gOstrakScene->AddDweller(&dweller);

    // With the overlay not drawn the room is still discovered, but the two old quads (16 floats)
    // stay and the eye stays at z 0. With it drawn, one quad is left (8 floats) and the eye is
    // kept at z 2.
    struct Case
    {
        bool Draw;
        size_t QuadsAfter;  // floats
        float EyeZ;
    } cases[] = {{false, 16, 0.0f}, {true, 8, 2.0f}};
    for (const Case& c : cases)
    {
        // Discovery is written into the scene's room and outlasts the field of vision object, so
        // both must be put back before a case. The fresh object also supplies the eye height of 0
        // that the undrawn case expects.
        gOstrakScene->GetRooms()[0].Discovered = false;
        gOstrakMainParams.DrawFieldOfVisionInShelter = c.Draw;
        gOstrakFieldOfVision = OstrakFieldOfVision();
        gOstrakFieldOfVision.SetEnabled(true, true);
        // The starting count, two undiscovered rooms, must be seen before Update. Otherwise a quad
        // missing from the start would look like the effect of the discovery.
        ASSERT_EQ(Quads().size(), 16u);
        gOstrakFieldOfVision.Update();
        EXPECT_TRUE(gOstrakScene->GetRooms()[0].Discovered);
        EXPECT_FALSE(gOstrakScene->GetRooms()[1].Discovered);
        // Only a drawn overlay keeps the eye and submits the quads again.
        EXPECT_EQ(Quads().size(), c.QuadsAfter) << c.Draw;
        EXPECT_EQ(gOstrakFieldOfVision.GetEyePosition().z, c.EyeZ);
    }
}

namespace
{
// Points of the shelter's plane: x runs along it, z is the height, and y, the depth, stays 0.
Vector XZ(float x, float z) { return Vector(x, 0.0f, z, 1.0f); }

OstrakOccluder Rectangle(float left, float bottom, float right, float top, bool peep = false, bool enabled = true)
{
    OstrakOccluder o;
    o.Left = left;
    o.Bottom = bottom;
    o.Right = right;
    o.Top = top;
    o.Peep = peep;
    o.Enabled = enabled;
    return o;
}
}  // namespace

// Pins the three answers of IntersectSegments: 0 for no meeting, 1 for a single point, 2 for a
// collinear overlap, whose reported point is the overlap's far end in the direction p to q.
TEST_F(OstrakFieldOfVisionTest, SegmentsMeetWithinTheEndSlackAndAlongCollinearOverlaps)
{
    // U-V is the first segment and P-Q the second. On the unit segment 0..1 a wall at 1.0005 still
    // counts as met and one at 1.002 does not, so the slack lies between those two. For the
    // overlap of 0..4 with 2..6 the shared part is 2..4 and the answer's point is 4.
    const struct
    {
        const char* What;
        float U[2], V[2], P[2], Q[2];
        int Answer;
        float X, Z;
    } cases[] = {
        {"crossing", {0, 0}, {4, 4}, {0, 4}, {4, 0}, 1, 2, 2},
        {"end just beyond the slack", {0, 0}, {1, 0}, {1.002f, -1}, {1.002f, 1}, 0, 0, 0},
        {"end within the slack", {0, 0}, {1, 0}, {1.0005f, -1}, {1.0005f, 1}, 1, 1.0005f, 0},
        {"parallel apart", {0, 0}, {4, 0}, {0, 1}, {4, 1}, 0, 0, 0},
        {"collinear overlap: far end along p-q", {0, 0}, {4, 0}, {2, 0}, {6, 0}, 2, 4, 0},
        {"collinear, touching at one end", {0, 0}, {2, 0}, {2, 0}, {6, 0}, 1, 2, 0},
        {"collinear, apart", {0, 0}, {1, 0}, {2, 0}, {6, 0}, 0, 0, 0},
        {"collinear vertical", {0, 1}, {0, 3}, {0, 0}, {0, 2}, 2, 0, 2},
        {"wall of no length", {0, 0}, {4, 0}, {2, 0}, {2, 0}, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Starts at 9 in each component, so that the later checks for y 0 and w 1 prove that the
        // function wrote the whole point and did not merely leave it alone.
        Vector point(9, 9, 9, 9);
        const int answer = OstrakFieldOfVision::IntersectSegments(XZ(c.U[0], c.U[1]), XZ(c.V[0], c.V[1]),
                                                                  XZ(c.P[0], c.P[1]), XZ(c.Q[0], c.Q[1]), &point);
        EXPECT_EQ(answer, c.Answer) << c.What;
        // The point is judged only when the segments meet; for an answer of 0 nothing is expected
        // of it.
        if (answer)
        {
            EXPECT_NEAR(point.x, c.X, 1e-5f) << c.What;
            EXPECT_NEAR(point.z, c.Z, 1e-5f) << c.What;
            EXPECT_EQ(point.y, 0.0f);
            EXPECT_EQ(point.w, 1.0f);
        }
    }
}

// The sight lines run at height 1, inside the z span -1..3 of all four rectangles, so which of
// them are crossed depends on x alone.
TEST_F(OstrakFieldOfVisionTest, SightLinesStopAtWallsAndDoorsAndSeeThroughReportedDoors)
{
    // A wall at x 2 (its middle line), a closed door at x 4, a see-through
    // door at x 6, a door left open at x 8; all from z -1 to 3.
    gOstrakScene->GetStaticOccluders().Add(Rectangle(1.9f, -1, 2.1f, 3));
    gOstrakScene->GetDynamicOccluders().Add(Rectangle(3.9f, -1, 4.1f, 3));
    gOstrakScene->GetDynamicOccluders().Add(Rectangle(5.9f, -1, 6.1f, 3, true));
    gOstrakScene->GetDynamicOccluders().Add(Rectangle(7.9f, -1, 8.1f, 3, false, false));
    // Clear is the answer without a peep pointer, when a see-through door blocks like a closed
    // one; ClearReported is the answer with it. From 5 to 7 only the see-through door is crossed:
    // blocked, then clear with peep set. From 9 to 0 that door is crossed as well, but the wall
    // still blocks and peep stays false.
    const struct
    {
        float FromX, ToX;
        bool Clear, ClearReported, Peep;
        float HitX;  // nearest hit, 0 when clear
    } cases[] = {
        {0.0f, 1.5f, true, true, false, 0},   {0.0f, 3.0f, false, false, false, 2},
        {9.0f, 0.0f, false, false, false, 2}, {3.0f, 5.0f, false, false, false, 4},
        {5.0f, 7.0f, false, true, true, 6},   {7.0f, 9.0f, true, true, false, 0},
        {1.0f, 0.5f, true, true, false, 0},
    };
    for (const auto& c : cases)
    {
        const Vector from = XZ(c.FromX, 1), to = XZ(c.ToX, 1);
        EXPECT_EQ(gOstrakFieldOfVision.TestSightLine(from, to), c.Clear) << c.FromX << "->" << c.ToX;
        bool peep = false;
        EXPECT_EQ(gOstrakFieldOfVision.TestSightLine(from, to, &peep), c.ClearReported) << c.FromX << "->" << c.ToX;
        EXPECT_EQ(peep, c.Peep) << c.FromX << "->" << c.ToX;
        Vector hit(0, 0, 0, 0);
        gOstrakFieldOfVision.TestSightLine(from, to, nullptr, &hit);
        EXPECT_NEAR(hit.x, c.HitX, 1e-5f) << c.FromX << "->" << c.ToX;
    }
    // Walls come first: a wall behind a nearer door is the hit reported.
    Vector hit;
    EXPECT_FALSE(gOstrakFieldOfVision.TestSightLine(XZ(5, 1), XZ(0, 1), nullptr, &hit));
    EXPECT_NEAR(hit.x, 2.0f, 1e-5f);
    OstrakScene::Destroy();
    EXPECT_TRUE(gOstrakFieldOfVision.TestSightLine(XZ(0, 1), XZ(3, 1)));  // no scene
    // The scene is made again so that TearDown has one to destroy, as after the other tests.
    OstrakScene::Create(NameString(), NameString());
}

// Writes random walls, doors and lines to a text file together with the answers given here, and
// lets the script judge them. The script's report is then read for mismatches, for how many cases
// it judged and for how the outcomes are spread.
TEST_F(OstrakFieldOfVisionTest, SegmentAndSightLineAnswersAgreeWithShapelyOnRandomWallSets)
{
    std::mt19937 random(20261215u);
    std::uniform_real_distribution<float> place(-15.0f, 15.0f);
    std::uniform_real_distribution<float> length(1.0f, 8.0f);
    std::uniform_real_distribution<float> end(-16.0f, 16.0f);
    std::ostringstream out;
    // Nine significant digits are enough to bring a float back unchanged from text, so the script
    // works on the same coordinates as this test.
    out.precision(9);
    const int Sets = 1000;
    for (int set = 0; set < Sets; ++set)
    {
        DynArray<OstrakOccluder>& walls = gOstrakScene->GetStaticOccluders();
        DynArray<OstrakOccluder>& doors = gOstrakScene->GetDynamicOccluders();
        // The scene lives through all the sets, so each set must empty both lists first.
        walls.Reset();
        doors.Reset();
        // Thin rectangles standing or lying; a door is open, closed or see-through.
        auto slab = [&]() {
            const float x = place(random), z = place(random), l = length(random);
            return random() % 2 ? Rectangle(x - 0.1f, z, x + 0.1f, z + l) : Rectangle(x, z - 0.1f, x + l, z + 0.1f);
        };
        for (int i = 0; i < 6; ++i)
            walls.Add(slab());
        for (int i = 0; i < 3; ++i)
        {
            OstrakOccluder door = slab();
            door.Peep = random() % 3 == 0;
            door.Enabled = random() % 4 != 0;
            doors.Add(door);
        }
        out << "set " << set << "\n";
        std::vector<std::pair<Vector, Vector>> middles;
        // Takes the line through the middle of a rectangle along its longer side: 1.9..2.1 by
        // -1..3 is narrower than high and gives (2, -1) to (2, 3). The segment is kept for the
        // direct segment tests below and written out for the script.
        auto middle = [&](const OstrakOccluder& o, const char* kind) {
            Vector p, q;
            if (o.Right - o.Left <= o.Top - o.Bottom)
                p = XZ(0.5f * (o.Left + o.Right), o.Bottom), q = XZ(0.5f * (o.Left + o.Right), o.Top);
            else
                p = XZ(o.Left, 0.5f * (o.Bottom + o.Top)), q = XZ(o.Right, 0.5f * (o.Bottom + o.Top));
            middles.push_back({p, q});
            out << "wall " << p.x << " " << p.z << " " << q.x << " " << q.z << " " << kind << "\n";
        };
        for (const OstrakOccluder& o : walls)
            middle(o, "S");
        // Enabled is asked before Peep because the two are drawn independently: a switched-off
        // door may be see-through too and must still count as open.
        for (const OstrakOccluder& o : doors)
            middle(o, !o.Enabled ? "X" : o.Peep ? "P" : "D");
        // Eight lines against nine middles make 72 segment records and 8 line records a set, which
        // is where the totals demanded at the end come from.
        for (int l = 0; l < 8; ++l)
        {
            const Vector from = XZ(end(random), end(random)), to = XZ(end(random), end(random));
            for (const auto& m : middles)
            {
                Vector point(0, 0, 0, 1);
                const int answer = OstrakFieldOfVision::IntersectSegments(from, to, m.first, m.second, &point);
                out << "seg " << from.x << " " << from.z << " " << to.x << " " << to.z << " " << m.first.x << " "
                    << m.first.z << " " << m.second.x << " " << m.second.z << " " << answer << " " << point.x << " "
                    << point.z << "\n";
            }
            bool peep = false;
            Vector hit(0, 0, 0, 1);
            // The same line is asked in three ways, since the peep pointer changes the answer and
            // the hit pointer must not.
            const bool plain = gOstrakFieldOfVision.TestSightLine(from, to);
            const bool reported = gOstrakFieldOfVision.TestSightLine(from, to, &peep);
            const bool hitClear = gOstrakFieldOfVision.TestSightLine(from, to, nullptr, &hit);
            out << "line " << from.x << " " << from.z << " " << to.x << " " << to.z << " " << plain << " " << reported
                << " " << peep << " " << hitClear << " " << hit.x << " " << hit.z << "\n";
        }
    }
    const std::string dir = TestSupport::MakeTempDir("sightlines");
    const std::string file = dir + "/sets.txt";
    TestSupport::WriteFile(file, out.str());
    int status = 0;
    const std::string report = TestSupport::RunTestScript("sight_line_reference.py", "\"" + file + "\"", &status);
    // The files go before the first assertion, so a failing report leaves nothing behind on the
    // disk.
    TestSupport::RemoveTree(dir);
    ASSERT_EQ(status, 0) << report;
    EXPECT_EQ(report.find("mismatch"), std::string::npos) << report;
    int segs = 0, lines = 0, nearCases = 0;
    ASSERT_EQ(std::sscanf(report.c_str() + report.rfind("checked"), "checked %d %d %d", &segs, &lines, &nearCases), 3)
        << report;
    // Nearly every case is judged, and each outcome is common.
    EXPECT_GT(segs, Sets * 8 * 9 * 99 / 100);
    // More than 7600 of the 8000 lines, beside more than 71280 of the 72000 segment pairs.
    EXPECT_GT(lines, Sets * 8 * 95 / 100);
    int meeting = 0, blocked = 0, seeThrough = 0;
    ASSERT_EQ(std::sscanf(report.c_str() + report.rfind("outcomes"), "outcomes %d %d %d", &meeting, &blocked,
                          &seeThrough),
              3)
        << report;
    // Guards against a lopsided sample, in which agreement would prove little: with 8000 lines
    // judged, between 2000 and 6000 must be blocked and more than 80 seen through a door.
    EXPECT_GT(meeting, segs / 40) << report;
    EXPECT_GT(blocked, lines / 4) << report;
    EXPECT_LT(blocked, lines * 3 / 4) << report;
    EXPECT_GT(seeThrough, lines / 100) << report;
}

namespace
{
// The area the boundary encloses, summed over the eye's triangles.
float VisibleArea(const Vector& eye)
{
    // Half the cross product of the two edges from the eye gives one triangle's area. The absolute
    // value makes the direction of a segment unimportant.
    float area = 0.0f;
    for (const OstrakFieldOfVision::Segment& s : gOstrakFieldOfVision.GetSegments())
        area += 0.5f * std::fabs((s.X1 - eye.x) * (s.Z2 - eye.z) - (s.X2 - eye.x) * (s.Z1 - eye.z));
    return area;
}
}  // namespace

// At range 1 the boundary is a square reaching 3 units each way from the eye, so its area is 6 by
// 6, made of four triangles of 9.
TEST_F(OstrakFieldOfVisionTest, TheBoundaryIsTheRangeSquareCutByTheNearestWalls)
{
    const Vector eye = XZ(0, 0);
    DynArray<OstrakFieldOfVision::Segment> lines;
    gOstrakFieldOfVision.BuildVisibility(eye, 1.0f, lines);
    EXPECT_EQ(gOstrakFieldOfVision.GetSegments().Size(), 4);
    EXPECT_FLOAT_EQ(VisibleArea(eye), 36.0f);
    DynArray<float> vertices;
    DynArray<uint16_t> indices;
    gOstrakFieldOfVision.BuildFan(eye, vertices, indices);
    // One vertex for the eye and two for each of the four segments, three floats apiece; each
    // segment makes one triangle of three indices.
    EXPECT_EQ(vertices.Size(), 9 * 3);
    EXPECT_EQ(indices.Size(), 4 * 3);
    EXPECT_EQ(vertices[1], 2.0f);  // drawn at depth 2

    // A wall in front of the eye: the far side is hidden within its shadow
    // (x -1.5..1.5 at z 3) and its two flanking parts stay.
    lines.Add(OstrakFieldOfVision::Segment{-0.5f, 1.0f, 0.5f, 1.0f});
    gOstrakFieldOfVision.BuildVisibility(eye, 1.0f, lines);
    // The three untouched sides, the two flanking parts and the wall itself. The hidden stretch
    // takes away a triangle of 4.5 and the wall gives back one of 0.5, so 36 becomes 32.
    EXPECT_EQ(gOstrakFieldOfVision.GetSegments().Size(), 6);
    EXPECT_NEAR(VisibleArea(eye), 32.0f, 1e-4f);
    // A wall behind it changes nothing; one crossing the whole square cuts
    // the sides too.
    lines.Add(OstrakFieldOfVision::Segment{-0.2f, 2.0f, 0.2f, 2.0f});
    gOstrakFieldOfVision.BuildVisibility(eye, 1.0f, lines);
    EXPECT_NEAR(VisibleArea(eye), 32.0f, 1e-4f);
    lines.Reset();
    // Given from right to left and with both ends outside the square, so neither the direction nor
    // the overhang may matter. What is left spans z -1..3 over the full width of 6.
    lines.Add(OstrakFieldOfVision::Segment{5.0f, -1.0f, -5.0f, -1.0f});
    gOstrakFieldOfVision.BuildVisibility(eye, 1.0f, lines);
    EXPECT_NEAR(VisibleArea(eye), 6.0f * 4.0f, 1e-4f);
}

// BuildVisibility fills the segments that BuildFan turns into triangles, so the two are called in
// that order for each layout. The script receives the walls, the segments and the triangles and
// compares them with rays of its own.
TEST_F(OstrakFieldOfVisionTest, TheFanCoversWhatRaysFromTheEyeSeeOnRandomLayouts)
{
    std::mt19937 random(1215u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::ostringstream out;
    out.precision(9);
    const int Layouts = 150;
    DynArray<float> vertices;
    DynArray<uint16_t> indices;
    for (int id = 0; id < Layouts; ++id)
    {
        const Vector eye = XZ(-10.0f + 20.0f * unit(random), -10.0f + 20.0f * unit(random));
        const float range = 1.5f + 3.5f * unit(random);
        // The square reaches 3 ranges from the eye, so starting points within 3.5 ranges put some
        // walls partly or wholly outside it.
        const float reach = 3.5f * range;
        DynArray<OstrakFieldOfVision::Segment> lines;
        // The count runs from 0 to 12 and starts over; layouts 0, 13, 26 and so on have no wall at
        // all.
        const int count = id % 13;
        for (int i = 0; i < count; ++i)
        {
            const float x = eye.x - reach + 2.0f * reach * unit(random);
            const float z = eye.z - reach + 2.0f * reach * unit(random);
            const float length = 0.5f + 2.0f * range * unit(random);
            if (random() % 2)
                lines.Add(OstrakFieldOfVision::Segment{x, z, x + length, z});
            else
                lines.Add(OstrakFieldOfVision::Segment{x, z, x, z + length});
        }
        gOstrakFieldOfVision.BuildVisibility(eye, range, lines);
        gOstrakFieldOfVision.BuildFan(eye, vertices, indices);
        out << "layout " << id << " " << eye.x << " " << eye.z << " " << range << "\n";
        for (const OstrakFieldOfVision::Segment& s : lines)
            out << "line " << s.X1 << " " << s.Z1 << " " << s.X2 << " " << s.Z2 << "\n";
        for (const OstrakFieldOfVision::Segment& s : gOstrakFieldOfVision.GetSegments())
            out << "seg " << s.X1 << " " << s.Z1 << " " << s.X2 << " " << s.Z2 << "\n";
        for (int t = 0; t < indices.Size(); t += 3)
        {
            out << "tri";
            // Each vertex is x, depth, z; the depth is left out because the script works in the
            // plane.
            for (int k = 0; k < 3; ++k)
                out << " " << vertices[3 * indices[t + k]] << " " << vertices[3 * indices[t + k] + 2];
            out << "\n";
        }
    }
    const std::string dir = TestSupport::MakeTempDir("visibility");
    const std::string file = dir + "/layouts.txt";
    TestSupport::WriteFile(file, out.str());
    int status = 0;
    const std::string report = TestSupport::RunTestScript("visibility_reference.py", "\"" + file + "\"", &status);
    TestSupport::RemoveTree(dir);
    ASSERT_EQ(status, 0) << report;
    EXPECT_EQ(report.find("mismatch"), std::string::npos) << report;
    int checked = 0;
    float boundary = 1.0f, gaps = 1.0f, excess = 1.0f;
    ASSERT_EQ(std::sscanf(report.c_str() + report.rfind("checked"), "checked %d %f %f %f", &checked, &boundary, &gaps,
                          &excess),
              4)
        << report;
    EXPECT_EQ(checked, Layouts);
    EXPECT_LT(boundary, 0.01f) << report;
    EXPECT_LT(gaps, 0.001f) << report;  // the fan leaves nothing seen undrawn
    EXPECT_LT(excess, 0.05f) << report;  // only the slivers past the segments' ends
}

// Checks which occluders CollectLines turns into lines, and how a peep hole splits its line in two
// with a gap that widens as its time runs.
TEST_F(OstrakFieldOfVisionTest, LinesWithinReachAndPeepHolesThatOpenOverTime)
{
    const float saved[6] = {gOstrakMainParams.PeepSpeed,        gOstrakMainParams.PeepRangeStart,
                            gOstrakMainParams.PeepRangeEnd,     gOstrakMainParams.PeepStartWidth,
                            gOstrakMainParams.PeepCompleteWidth, gOstrakMainParams.PeepWidthChangeTime};
    gOstrakMainParams.PeepSpeed = 1.0f;
    gOstrakMainParams.PeepRangeStart = 0.2f;
    gOstrakMainParams.PeepRangeEnd = 0.8f;
    gOstrakMainParams.PeepStartWidth = 0.1f;
    gOstrakMainParams.PeepCompleteWidth = 0.3f;
    gOstrakMainParams.PeepWidthChangeTime = 2.0f;

    gOstrakScene->GetStaticOccluders().Add(Rectangle(1.9f, -1, 2.1f, 3));   // standing wall
    gOstrakScene->GetStaticOccluders().Add(Rectangle(50, 0, 52, 0.2f));     // out of reach
    gOstrakScene->GetStaticOccluders().Add(Rectangle(1, 1, 1, 1));          // no length
    gOstrakScene->GetDynamicOccluders().Add(Rectangle(-4, 1.9f, 6, 2.1f, false, false));  // switched off
    gOstrakScene->GetDynamicOccluders().Add(Rectangle(-4, 0.9f, 6, 1.1f, true));          // peep hole
    DynArray<OstrakFieldOfVision::Segment> lines;
    // Progress 0, the sine at its middle: the hole is 0.4..0.6 of the line.
    OstrakFieldOfVision::CollectLines(XZ(0, 0), 2.0f, 0.0f, 0.0f, lines);
    // The standing wall gives one line and the peep hole two, the parts either side of its gap.
    // The far wall, the one without length and the switched-off door give none. The hole's line
    // runs from -4 to 6, so the gap 0.4..0.6 lies at x 0 to 2.
    ASSERT_EQ(lines.Size(), 3);
    EXPECT_FLOAT_EQ(lines[0].X1, 2.0f);
    EXPECT_FLOAT_EQ(lines[0].Z2, 3.0f);
    EXPECT_FLOAT_EQ(lines[1].X1, -4.0f);
    EXPECT_NEAR(lines[1].X2, 0.0f, 1e-5f);
    EXPECT_NEAR(lines[2].X1, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(lines[2].X2, 6.0f);
    // Three seconds later it is fully open (progress capped at 2 s).
    OstrakFieldOfVision::CollectLines(XZ(0, 0), 2.0f, 3.0f, 0.0f, lines);
    // The opening time is kept in the occluder itself and carries over between calls. Three
    // seconds are cut to the 2 of PeepWidthChangeTime. The list still holds three lines
    // afterwards, so a call replaces the old content.
    EXPECT_FLOAT_EQ(gOstrakScene->GetDynamicOccluders()[1].PeepTime, 2.0f);
    ASSERT_EQ(lines.Size(), 3);
    // The complete width of 0.3 counts to either side of the middle 0.5, so the gap is 0.2..0.8 of
    // the line: x -2 to 4.
    EXPECT_NEAR(lines[1].X2, -4.0f + 10.0f * 0.2f, 1e-5f);
    EXPECT_NEAR(lines[2].X1, -4.0f + 10.0f * 0.8f, 1e-5f);

    // The fall boxes answer their own line test.
    gOstrakScene->GetFallOccluders().Add(Rectangle(3, -1, 3.2f, 1));
    gOstrakScene->GetFallOccluders().Add(Rectangle(5, -1, 5.2f, 1));
    Vector hit(0, 0, 0, 1);
    // The line to 2.5 crosses the standing wall at x 2 and is clear all the same: only the fall
    // boxes count here.
    EXPECT_TRUE(gOstrakFieldOfVision.TestFallLine(XZ(0, 0), XZ(2.5f, 0)));
    EXPECT_FALSE(gOstrakFieldOfVision.TestFallLine(XZ(0, 0), XZ(6, 0)));
    EXPECT_FALSE(gOstrakFieldOfVision.TestFallLine(XZ(6, 0), XZ(0, 0), &hit));
    // Coming from x 6 the box at 5.1 is met before the one at 3.1, although it was added second:
    // the hit is the one nearest the line's start.
    EXPECT_NEAR(hit.x, 5.1f, 1e-5f);

    gOstrakMainParams.PeepSpeed = saved[0];
    gOstrakMainParams.PeepRangeStart = saved[1];
    gOstrakMainParams.PeepRangeEnd = saved[2];
    gOstrakMainParams.PeepStartWidth = saved[3];
    gOstrakMainParams.PeepCompleteWidth = saved[4];
    gOstrakMainParams.PeepWidthChangeTime = saved[5];
}
