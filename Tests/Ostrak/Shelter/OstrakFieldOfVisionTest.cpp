// The field of vision's game-thread half: the dark rooms' quads and the
// rooms the dwellers discover; the segment and sight-line tests across the
// walls and doors (checked against Shapely in
// Tests/scripts/sight_line_reference.py).
#include <gtest/gtest.h>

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

TEST_F(OstrakFieldOfVisionTest, OnlyRoomsNeitherDiscoveredNorLitAreDark)
{
    AddRoom(0, 0, 4, 3, false, false);
    AddRoom(4, 0, 8, 3, true, false);
    AddRoom(8, 0, 12, 3, false, true);
    AddRoom(0, 4, 6, 7, false, false);
    gOstrakFieldOfVision.SetEnabled(true, true);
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

    struct Case
    {
        bool Draw;
        size_t QuadsAfter;  // floats
        float EyeZ;
    } cases[] = {{false, 16, 0.0f}, {true, 8, 2.0f}};
    for (const Case& c : cases)
    {
        gOstrakScene->GetRooms()[0].Discovered = false;
        gOstrakMainParams.DrawFieldOfVisionInShelter = c.Draw;
        gOstrakFieldOfVision = OstrakFieldOfVision();
        gOstrakFieldOfVision.SetEnabled(true, true);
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

TEST_F(OstrakFieldOfVisionTest, SegmentsMeetWithinTheEndSlackAndAlongCollinearOverlaps)
{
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
        Vector point(9, 9, 9, 9);
        const int answer = OstrakFieldOfVision::IntersectSegments(XZ(c.U[0], c.U[1]), XZ(c.V[0], c.V[1]),
                                                                  XZ(c.P[0], c.P[1]), XZ(c.Q[0], c.Q[1]), &point);
        EXPECT_EQ(answer, c.Answer) << c.What;
        if (answer)
        {
            EXPECT_NEAR(point.x, c.X, 1e-5f) << c.What;
            EXPECT_NEAR(point.z, c.Z, 1e-5f) << c.What;
            EXPECT_EQ(point.y, 0.0f);
            EXPECT_EQ(point.w, 1.0f);
        }
    }
}

TEST_F(OstrakFieldOfVisionTest, SightLinesStopAtWallsAndDoorsAndSeeThroughReportedDoors)
{
    // A wall at x 2 (its middle line), a closed door at x 4, a see-through
    // door at x 6, a door left open at x 8; all from z -1 to 3.
    gOstrakScene->GetStaticOccluders().Add(Rectangle(1.9f, -1, 2.1f, 3));
    gOstrakScene->GetDynamicOccluders().Add(Rectangle(3.9f, -1, 4.1f, 3));
    gOstrakScene->GetDynamicOccluders().Add(Rectangle(5.9f, -1, 6.1f, 3, true));
    gOstrakScene->GetDynamicOccluders().Add(Rectangle(7.9f, -1, 8.1f, 3, false, false));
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
    OstrakScene::Create(NameString(), NameString());
}

TEST_F(OstrakFieldOfVisionTest, SegmentAndSightLineAnswersAgreeWithShapelyOnRandomWallSets)
{
    std::mt19937 random(20261215u);
    std::uniform_real_distribution<float> place(-15.0f, 15.0f);
    std::uniform_real_distribution<float> length(1.0f, 8.0f);
    std::uniform_real_distribution<float> end(-16.0f, 16.0f);
    std::ostringstream out;
    out.precision(9);
    const int Sets = 1000;
    for (int set = 0; set < Sets; ++set)
    {
        DynArray<OstrakOccluder>& walls = gOstrakScene->GetStaticOccluders();
        DynArray<OstrakOccluder>& doors = gOstrakScene->GetDynamicOccluders();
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
        for (const OstrakOccluder& o : doors)
            middle(o, !o.Enabled ? "X" : o.Peep ? "P" : "D");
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
    TestSupport::RemoveTree(dir);
    ASSERT_EQ(status, 0) << report;
    EXPECT_EQ(report.find("mismatch"), std::string::npos) << report;
    int segs = 0, lines = 0, nearCases = 0;
    ASSERT_EQ(std::sscanf(report.c_str() + report.rfind("checked"), "checked %d %d %d", &segs, &lines, &nearCases), 3)
        << report;
    // Nearly every case is judged, and each outcome is common.
    EXPECT_GT(segs, Sets * 8 * 9 * 99 / 100);
    EXPECT_GT(lines, Sets * 8 * 95 / 100);
    int meeting = 0, blocked = 0, seeThrough = 0;
    ASSERT_EQ(std::sscanf(report.c_str() + report.rfind("outcomes"), "outcomes %d %d %d", &meeting, &blocked,
                          &seeThrough),
              3)
        << report;
    EXPECT_GT(meeting, segs / 40) << report;
    EXPECT_GT(blocked, lines / 4) << report;
    EXPECT_LT(blocked, lines * 3 / 4) << report;
    EXPECT_GT(seeThrough, lines / 100) << report;
}
