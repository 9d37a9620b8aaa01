// The script character controller: placement, path walking over a walk map
// within the search budget, path smoothing beside a numpy model
// (Tests/scripts/smooth_path_model.py), and sliding inside constraint boxes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Behaviour/CharacterController.h"
#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Tests/Engine/Meshes/MeshCollisionFixtures.h"
#include "Tests/Core/MathTestSupport.h"
#include "Tests/Engine/Scene/EntityTestSupport.h"
#ifdef BRENIL_SAMPLE_DATA_DIR
#include "Support/OstrakLocationTestSupport.h"
#endif

namespace
{
class CharacterControllerTest : public EntitySceneTest
{
protected:
    void SetUp() override
    {
        EntitySceneTest::SetUp();
        SavedGame = gGame.SmoothGameTimer;
        SavedGameplay = gGame.SmoothGameplayTimer;
    }
    void TearDown() override
    {
        gEntityManager.SetTileMap(nullptr);
        gGame.SmoothGameTimer = SavedGame;
        gGame.SmoothGameplayTimer = SavedGameplay;
        EntitySceneTest::TearDown();
    }
    // One frame of the smooth clocks.
    static void Frame(float seconds)
    {
        gGame.SmoothGameTimer.Tick(seconds);
        gGame.SmoothGameplayTimer.Tick(seconds);
    }
    // A map from rows of '#' and '.', tile size 1, origin (0, 0, 0).
    static TileMap* LoadMap(const std::vector<std::string>& rows)
    {
        const uint32_t width = static_cast<uint32_t>(rows[0].size()), height = static_cast<uint32_t>(rows.size());
        std::vector<char> out(TileMap::HeaderSize);
        const uint32_t head[4] = {TileMap::TileMapFileMagic, TileMap::TileMapFileVersion, width, height};
        const float tail[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
        std::memcpy(out.data(), head, 16);
        std::memcpy(out.data() + 16, tail, 20);
        for (const std::string& row : rows)
            for (char c : row)
                out.push_back(c == '.' ? 1 : 0);
        auto* map = new TileMap();
        EXPECT_EQ(map->Load(out.data(), out.data() + out.size(), false), out.size());
        gEntityManager.SetTileMap(map);
        return map;
    }

    GameTimer SavedGame, SavedGameplay;
    // Outlives the entities, which the manager clears at the end.
    MeshTemplate Wall;
};

void ExpectNear(const Vector& a, const Vector& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A constraint box: half axes along x, y, z and its centre.
Matrix Box(float hx, float hy, float hz, const Vector& centre)
{
    return Matrix(Vector(hx, 0, 0, 0), Vector(0, hy, 0, 0), Vector(0, 0, hz, 0), centre);
}
}  // namespace

TEST_F(CharacterControllerTest, PlacesItsSphereAboveTheFootPoint)
{
    Entity* e = Make("walker", nullptr, TranslationMatrix(3, 1, -2));
    VerySimpleCharacterController c(e, 0.5f);
    EXPECT_EQ(c.GetPosition(), Vector(3, 1.5f, -2, 1));
    c.SetPosition(Vector(7, 2, 4, 1));
    EXPECT_EQ(c.GetPosition(), Vector(7, 2.5f, 4, 1));
    EXPECT_EQ(e->GetGlobalPosition(), Vector(7, 2, 4, 1));

    // The height freeze keeps the stored height; SetPosition still places
    // the entity where asked.
    c.FreezeYPosition(true);
    c.SetPosition(Vector(0, 9, 0, 1));
    EXPECT_EQ(c.GetPosition().y, 2.5f);
    EXPECT_EQ(e->GetGlobalPosition().y, 9.0f);

    // A radius that is not a positive number is replaced, with a warning,
    // and a move with it ends.
    for (float bad : {0.0f, -1.0f, NAN, INFINITY})
    {
        testing::internal::CaptureStderr();
        VerySimpleCharacterController odd(nullptr, bad);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(odd.GetRadius(), 0.25f);
        EXPECT_NE(err.find("radius"), std::string::npos) << err;
        odd.SetMoveConstraints(Box(1, 1, 1, Vector(0, 0, 0, 1)));
        odd.SetPosition(Vector(0, -0.25f, 0, 1));
        Frame(0.1f);
        odd.Move(Vector(30, 0, 0, 0));
        EXPECT_NEAR(odd.GetPosition().x, 0.75f, 0.01f);
    }
}

TEST_F(CharacterControllerTest, APushOutOfASphereFallsForItsFrame)
{
    // Nothing below the sphere: after the push it drops by the step height
    // and the frame's fall, having been lifted by the step height first.
    const struct
    {
        const char* Label;
        Vector Centre;
        float ExtraRadius;
        Vector Expected;  // the sphere centre afterwards
    } cases[] = {
        {"pushed from its own centre", Vector(0, 0.5f, 0, 1), 0.0f, Vector(0.5f, -0.5f, 0, 1)},
        {"pushed from behind", Vector(-0.25f, 0.5f, 0, 1), 0.0f, Vector(0.25f, -0.5f, 0, 1)},
        {"outside the sphere", Vector(-2, 0.5f, 0, 1), 0.0f, Vector(0, 0.5f, 0, 1)},
        {"inside the larger sphere", Vector(-1, 0.5f, 0, 1), 1.0f, Vector(0.5f, -0.5f, 0, 1)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Label);
        VerySimpleCharacterController controller(nullptr, 0.5f);
        controller.SetPosition(Vector(0, 0, 0, 1));
        Frame(0.1f);
        controller.MoveAwayFromMySphere(c.Centre, Vector(1, 0, 0, 0), c.ExtraRadius, nullptr);
        ExpectNear(controller.GetPosition(), c.Expected, 1e-4f);
    }
}

TEST_F(CharacterControllerTest, WalksAPathFoundOnTheWalkMap)
{
    LoadMap({
        "##########",
        "#........#",
        "#.######.#",
        "#.#....#.#",
        "#........#",
        "##########",
    });
    Entity* e = Make("walker", nullptr, TranslationMatrix(1, 0, 1));
    VerySimpleCharacterController c(e, 0.25f);
    c.SetPathMovementVelocity(2.0f);

    // Without a pathfinder nothing starts.
    c.MoveToPoint(Vector(6, 0, 3, 1), 400.0f);
    EXPECT_TRUE(c.IsIdle());
    c.InitPathfinder();
    c.MoveToPoint(Vector(6, 0, 3, 1), 400.0f);
    EXPECT_EQ(c.GetState(), VerySimpleCharacterController::STATE_SEARCHING);
    Frame(0.1f);
    c.Tick();
    ASSERT_EQ(c.GetState(), VerySimpleCharacterController::STATE_FOLLOWING);
    const Vector end = c.GetPath().Last();
    EXPECT_EQ(end.x, 6.0f);
    EXPECT_EQ(end.z, 3.0f);

    int frames = 0;
    while (!c.IsIdle() && frames < 200)
    {
        Frame(0.1f);
        c.Tick();
        ++frames;
        if (!c.IsIdle())
        {
            EXPECT_TRUE(c.HasBeenFollowingPathRecently(0.3f));
            // The entity stands on the path's height and faces along it.
            EXPECT_NEAR(e->GetGlobalPosition().y, 0.0f, 1e-4f);
        }
    }
    EXPECT_LT(frames, 200);
    ExpectNear(e->GetGlobalPosition(), Vector(6, 0, 3, 1), 0.02f);
    ExpectNear(c.GetPosition(), Vector(6, 0.25f, 3, 1), 0.02f);
    // Gameplay time past the last walk.
    EXPECT_TRUE(c.HasBeenFollowingPathRecently(0.3f));
    Frame(0.2f);
    EXPECT_TRUE(c.HasBeenFollowingPathRecently(0.3f));
    Frame(0.2f);
    EXPECT_FALSE(c.HasBeenFollowingPathRecently(0.3f));

    // A reachability test ends at the tile of the point, without walking.
    c.TestReachability(Vector(4.2f, 0, 3, 1), 400.0f);
    EXPECT_EQ(c.GetState(), VerySimpleCharacterController::STATE_TESTING);
    c.Tick();
    EXPECT_TRUE(c.IsIdle());
    EXPECT_TRUE(c.GetReachabilityTestResult());
    EXPECT_EQ(c.GetReachablePoint(), Vector(4, 0, 3, 1));
    ExpectNear(c.GetPosition(), Vector(6, 0.25f, 3, 1), 0.02f);
    // ... and walking there afterwards follows the kept path.
    c.MoveToLastReachablePoint();
    EXPECT_EQ(c.GetState(), VerySimpleCharacterController::STATE_FOLLOWING);
    EXPECT_FALSE(c.GetReachabilityTestResult());
    for (int i = 0; i < 100 && !c.IsIdle(); ++i)
    {
        Frame(0.1f);
        c.Tick();
    }
    ExpectNear(e->GetGlobalPosition(), Vector(4, 0, 3, 1), 0.02f);
    // A move with no speed still cancels.
    c.MoveToPoint(Vector(1, 0, 1, 1), 400.0f);
    c.Move(Vector(0, 0, 0, 0));
    EXPECT_TRUE(c.IsIdle());
}

TEST_F(CharacterControllerTest, ASearchSpendsItsBudgetOverSeveralTicks)
{
    // 120 x 120 free tiles and a walled-off destination: the search floods
    // every reachable tile, 2049 a Tick at most.
    std::vector<std::string> rows(120, std::string(120, '.'));
    for (auto& row : rows)
        row[0] = row[119] = row[110] = '#';
    rows[0] = rows[119] = std::string(120, '#');
    LoadMap(rows);
    VerySimpleCharacterController c(nullptr, 0.25f);
    c.InitPathfinder();
    c.SetPosition(Vector(5, 0, 5, 1));
    c.MoveToPoint(Vector(115, 0, 60, 1), 100000.0f);
    int ticks = 0;
    while (c.GetState() == VerySimpleCharacterController::STATE_SEARCHING && ticks < 100)
    {
        Frame(0.1f);
        c.Tick();
        ++ticks;
    }
    const int reachable = 118 * 109;
    EXPECT_GE(ticks, reachable / 2049);
    EXPECT_LE(ticks, reachable / 2049 + 2);
    ASSERT_EQ(c.GetState(), VerySimpleCharacterController::STATE_FOLLOWING);
    EXPECT_NEAR(c.GetPath().Last().x, 109.0f, 1e-4f);
}

TEST_F(CharacterControllerTest, SmoothsPathsAsTheNumpyModel)
{
    // A 12-point zig-zag with a sharp turn back in the middle.
    std::vector<Vector> points;
    for (int i = 0; i < 12; ++i)
        points.push_back(Vector(static_cast<float>(i), 0.1f * i, (i % 2) ? 1.0f : 0.0f, static_cast<float>(100 + i)));
    points[6] = Vector(2, 0, 0, 106);
    std::ostringstream arg;
    for (size_t i = 0; i < points.size(); ++i)
        arg << (i ? ";" : "") << points[i].x << "," << points[i].y << "," << points[i].z;
    const auto lines = MathTest::SplitLines(MathTest::RunPythonScript("smooth_path_model.py", "'" + arg.str() + "'"));
    ASSERT_EQ(lines.size(), 13u);
    // The weights are the normal density of sigma 3.2.
    EXPECT_NEAR(std::stod(lines[0][1]), 0.12467, 1e-5);
    EXPECT_NEAR(std::stod(lines[0][10]), 0.0023883, 1e-7);

    DynArray<Vector> path;
    for (const Vector& p : points)
        path.Add(p);
    VerySimpleCharacterController::SmoothPath(path);
    ASSERT_EQ(path.Size(), 12);
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(path[i], Vector(std::stof(lines[i + 1][1]), std::stof(lines[i + 1][2]), std::stof(lines[i + 1][3]), 1),
                   1e-5f);
        EXPECT_EQ(path[i].w, points[i].w);
    }
    EXPECT_EQ(path[0], points[0]);
    EXPECT_EQ(path[11], points[11]);

    // One or two points stay as they are.
    DynArray<Vector> two;
    two.Add(Vector(0, 0, 0, 1));
    two.Add(Vector(5, 0, 1, 1));
    VerySimpleCharacterController::SmoothPath(two);
    EXPECT_EQ(two[1], Vector(5, 0, 1, 1));
}

TEST_F(CharacterControllerTest, ConstraintBoxesKeepTheSphereInside)
{
    VerySimpleCharacterController c(nullptr, 0.5f);
    c.SetAutoStepHeight(0.0f);
    c.SetMoveConstraints(Box(4, 2, 3, Vector(10, 2, 0, 1)));
    c.SetPosition(Vector(10, 1.5f, 0, 1));  // centre at (10, 2, 0)

    // Head on into the x face: it stops short of it and does not slide.
    for (int i = 0; i < 10; ++i)
    {
        Frame(0.1f);
        c.Move(Vector(5, 0, 0, 0));
    }
    ExpectNear(c.GetPosition(), Vector(13.5f, 2, 0, 1), 0.01f);
    EXPECT_LE(c.GetPosition().x, 13.5f);

    // At an angle it slides along the face, and stops in the corner.
    for (int i = 0; i < 10; ++i)
    {
        Frame(0.1f);
        c.Move(Vector(5, 0, 5, 0));
    }
    ExpectNear(c.GetPosition(), Vector(13.5f, 2, 2.5f, 1), 0.01f);

    // Placed outside, it comes back in freely but goes no farther out.
    c.SetPosition(Vector(20, 1.5f, 0, 1));
    Frame(0.1f);
    c.Move(Vector(10, 0, 0, 0));
    EXPECT_NEAR(c.GetPosition().x, 20.0f, 0.01f);
    Frame(0.1f);
    c.Move(Vector(-10, 0, 0, 0));
    EXPECT_NEAR(c.GetPosition().x, 19.0f, 0.01f);

    // A flat box keeps only its two faces with area.
    c.SetMoveConstraints(Box(4, 0, 3, Vector(10, 2, 0, 1)));
    EXPECT_EQ(c.GatherCollisionTriangles(BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1)), nullptr), 1);
    EXPECT_EQ(c.GetCollisionTriangles().Size(), 4);
    for (const CollisionTriangle& t : c.GetCollisionTriangles())
        EXPECT_TRUE(std::isfinite(t.Plane.x) && std::isfinite(t.Plane.w));
    c.ResetMoveConstaints();
    EXPECT_EQ(c.GatherCollisionTriangles(BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1)), nullptr), 0);
}

TEST_F(CharacterControllerTest, MeshCollisionBoxesStopTheSphere)
{
    MeshTemplate& wall = Wall;
    wall.Type = ENTITY_MESH;
    wall.PlayerCollisionType = 1;  // "Box"
    wall.CollisionBoundingBox = wall.CollisionBoundingBoxNonSource =
        BoundingBox4(Vector(-0.5f, -5, -5, 1), Vector(0.5f, 5, 5, 1));
    Entity* e = gEntityManager.CreateEntity(&wall, nullptr, TranslationMatrix(5, 0, 0),
                                            ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->IsMesh());

    const struct
    {
        const char* Label;
        uint32_t CollisionType;
        bool Ghost;
        float EndX;
    } cases[] = {
        {"box", 1, false, 4.0f},
        {"ghost", 1, true, 8.0f},
        {"no collision", 0, false, 8.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Label);
        wall.PlayerCollisionType = c.CollisionType;
        if (c.Ghost)
            e->GhostModeOn();
        else
            e->GhostModeOff();
        VerySimpleCharacterController walker(nullptr, 0.5f);
        walker.SetAutoStepHeight(0.0f);
        walker.SetPosition(Vector(0, 0.5f, 0, 1));
        for (int i = 0; i < 8; ++i)
        {
            Frame(0.1f);
            walker.Move(Vector(10, 0, 0, 0));
        }
        EXPECT_NEAR(walker.GetPosition().x, c.EndX, 0.01f);
        EXPECT_EQ(walker.GetPosition().z, 0.0f);
    }
}

TEST_F(CharacterControllerTest, MeshCollisionFacesStopTheSphere)
{
    // A wall of two triangles in the local plane x = 0 facing -x, at x = 4.5;
    // a third, marked with a bad index, is skipped.
    MeshTemplate& wall = Wall;
    wall.Type = ENTITY_MESH;
    wall.PlayerCollisionType = 2;  // "Face"
    wall.CollisionBoundingBox = wall.CollisionBoundingBoxNonSource =
        BoundingBox4(Vector(-0.1f, -5, -5, 1), Vector(0.1f, 5, 5, 1));
    const std::vector<float> corners = {0, -5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5};
    wall.SetLevel(0, MeshCollisionFixtures::MakeFloatData(corners, {0, 2, 1, 0, 3, 2, 0, 1, 7}, {{0, 3, 0}}), nullptr);
    Entity* e = gEntityManager.CreateEntity(&wall, nullptr, TranslationMatrix(4.5f, 0, 0),
                                            ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    ASSERT_NE(e, nullptr);

    VerySimpleCharacterController walker(nullptr, 0.5f);
    walker.SetAutoStepHeight(0.0f);
    walker.SetPosition(Vector(0, 0.5f, 0, 1));
    ASSERT_EQ(walker.GatherCollisionTriangles(BoundingBox4(Vector(0, -1, -1, 1), Vector(6, 2, 1, 1)), nullptr), 2);
    for (const CollisionTriangle& t : walker.GetCollisionTriangles())
    {
        EXPECT_EQ(t.V0.x, 4.5f);
        EXPECT_NEAR(t.Plane.x, -1.0f, 1e-6);
        EXPECT_NEAR(t.Plane.w, 4.5f, 1e-6);
    }
    for (int i = 0; i < 8; ++i)
    {
        Frame(0.1f);
        walker.Move(Vector(10, 0, 0, 0));
    }
    EXPECT_NEAR(walker.GetPosition().x, 4.0f, 0.01f);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// The compiled sample location keeps the walk map its scene authors: tiles of
// 0.5 from x -11.5 and z -0.4, free on the ground floor's top (row 1, z 0.1)
// and the upper floor's (row 9, z 4.1) from wall to wall and nowhere else. A
// controller on its dog walks from the yard route's first node to its last
// along the ground floor and stops on that node.
TEST(CharacterControllerSampleTest, TheSampleDogWalksTheYardRouteOverTheWalkMap)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    TestSupport::StartSampleManagers();
    testing::internal::CaptureStderr();
    gLua.Init();
    gOstrakItemConfig.Load();
    LocationTest::LoadSampleLocation();
    testing::internal::GetCapturedStderr();
    const GameTimer savedGame = gGame.SmoothGameTimer, savedGameplay = gGame.SmoothGameplayTimer;

    const TileMap* map = gEntityManager.GetTileMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetWidth(), 47u);
    EXPECT_EQ(map->GetHeight(), 19u);
    EXPECT_EQ(map->GetOrigin(), Vector(-11.5f, 0, -0.4f, 1));
    EXPECT_EQ(map->GetTileSize(), 0.5f);
    for (uint32_t z = 0; z < map->GetHeight(); ++z)
        for (uint32_t x = 0; x < map->GetWidth(); ++x)
            EXPECT_EQ(map->IsFree(x, z), (z == 1 || z == 9) && x >= 1 && x <= 45) << x << ", " << z;

    Entity* route = gEntityManager.FindEntityByName("YardRoute");
    Entity* dog = gEntityManager.FindEntityByName("Dog");
    ASSERT_NE(route, nullptr);
    ASSERT_NE(dog, nullptr);
    EXPECT_TRUE(route->IsGraph());
    ASSERT_EQ(route->GetChildrenCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(route->GetChild(i)->IsGraphNode()) << i;
    const Vector last = route->GetChild(2)->GetGlobalPosition();
    ExpectNear(dog->GetGlobalPosition(), route->GetChild(0)->GetGlobalPosition(), 1e-4f);

    VerySimpleCharacterController walker(dog, 0.2f);
    walker.InitPathfinder();
    walker.SetPathMovementVelocity(1.2f);
    walker.MoveToPoint(last, 400.0f);
    for (int i = 0; i < 100 && !walker.IsIdle(); ++i)
    {
        gGame.SmoothGameTimer.Tick(0.1f);
        gGame.SmoothGameplayTimer.Tick(0.1f);
        walker.Tick();
        // On the ground floor's top, at the depth of the walk map's origin.
        EXPECT_NEAR(dog->GetGlobalPosition().z, 0.1f, 1e-4f);
        EXPECT_NEAR(dog->GetGlobalPosition().y, 0.0f, 1e-4f);
        for (const Vector& p : walker.GetPath())
            EXPECT_NEAR(p.z, 0.1f, 1e-4f);
    }
    EXPECT_TRUE(walker.IsIdle());
    ExpectNear(dog->GetGlobalPosition(), last, 0.02f);

    gGame.SmoothGameTimer = savedGame;
    gGame.SmoothGameplayTimer = savedGameplay;
    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    testing::internal::GetCapturedStderr();
    LocationTest::CloseSampleLocation();
}
}  // namespace
#endif
