// The character-controller package through the generated tolua++ bindings:
// construction with its defaults, the idle answers without a pathfinder, and
// controllers owned by Lua destroyed once by collection or delete.
#include <gtest/gtest.h>

#include <tolua++.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Behaviour/CharacterController.h"
#include "Engine/Behaviour/TileMap.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Tests/LuaPackages/LuaPackageTestSupport.h"

namespace
{
// Runs Lua snippets against entities placed in the global entity manager and reads the results
// back through Lua globals. Walker puts an entity in the global e, which a script then wraps in a
// controller; LoadMap supplies the walkable grid for the test that needs real pathfinding. Tests
// without a map see how a controller answers when no search can succeed. The entity manager and
// the game timers are process-wide state, so SetUp and TearDown both empty the manager to keep one
// test's entities out of the next.
class CharacterControllerPackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        testing::internal::CaptureStderr();
        // The manager outlives the fixture, so whatever is left in it goes before Init sets the
        // new world box. Whatever the two calls print is captured and dropped.
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-100, -10, -100, 1), Vector(100, 100, 100, 1)), 50.0f);
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        // Detaches the map a test may have loaded, so the next test starts without one; with no
        // map loaded this changes nothing.
        gEntityManager.SetTileMap(nullptr);
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        LuaPackageTest::TearDown();
    }
    // The binding hands back the raw userdata pointer without comparing types, so T must be the
    // type the script stored. A nil global gives null; the EXPECT names it but does not stop the
    // test, so null still reaches the caller.
    template <typename T>
    const T* Global(const char* name)
    {
        lua_getglobal(L(), name);
        const T* value = static_cast<const T*>(tolua_tousertype(L(), -1, nullptr));
        lua_pop(L(), 1);
        EXPECT_NE(value, nullptr) << name;
        return value;
    }

    // A walk map from rows of '#' (blocked) and '.', tile size 1, origin 0.
    static void LoadMap(const std::vector<std::string>& rows)
    {
        // The width comes from the first row alone, so rows must be non-empty and all of one
        // length. A row's index is z and a character's index is x.
        const uint32_t width = static_cast<uint32_t>(rows[0].size()), height = static_cast<uint32_t>(rows.size());
        std::vector<char> out(TileMap::HeaderSize);
        // Four 32-bit values fill bytes 0 to 15 and five floats bytes 16 to 35; the tiles follow
        // from HeaderSize on, one byte each, row by row.
        const uint32_t head[4] = {TileMap::TileMapFileMagic, TileMap::TileMapFileVersion, width, height};
        const float tail[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
        std::memcpy(out.data(), head, 16);
        std::memcpy(out.data() + 16, tail, 20);
        for (const std::string& row : rows)
            for (char c : row)
                out.push_back(c == '.' ? 1 : 0);
        auto* map = new TileMap();
        // Load answers the number of bytes it consumed, so a size that disagrees with the header
        // shows up here. A failed ASSERT leaves only this helper, before the map is installed; the
        // calling test runs on.
        ASSERT_EQ(map->Load(out.data(), out.data() + out.size(), false), out.size());
        gEntityManager.SetTileMap(map);
    }
    // Rebinds the Lua global e on each call, so a script run afterwards sees the newest walker.
    Entity* Walker(float x, float y, float z)
    {
        Matrix at;
        at.LoadTranslation(Vector(x, y, z, 1));
        Entity* e = gEntityManager.CreateEntity(&Plain, nullptr, at, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
        gLua.PushEntity(e);
        lua_setglobal(L(), "e");
        return e;
    }

    // A member rather than a local, so it is still alive when TearDown clears the entities created
    // from it.
    EntityTemplate Plain;
};
}  // namespace

TEST_F(CharacterControllerPackageTest, InstanceTakesItsDefaults)
{
    Matrix at;
    at.LoadTranslation(Vector(2, 3, 4, 1));
    Entity* e = gEntityManager.CreateEntity(&Plain, nullptr, at, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
    ASSERT_NE(e, nullptr);
    gLua.PushEntity(e);
    lua_setglobal(L(), "e");
    // p stays in a global because the checks further down read it again after the controller has
    // moved.
    MustRun("c = VerySimpleCharacterController:Instance(e) p = c:GetPosition()");
    const auto* c = Global<VerySimpleCharacterController>("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetRadius(), 0.25f);
    // The controller sits one radius above its entity: 3 + 0.25 = 3.25.
    EXPECT_EQ(*Global<Vector>("p"), Vector(2, 3.25f, 4, 1));

    // Without a pathfinder a move order leaves it idle; the defaults of the
    // other functions are accepted.
    MustRun("c:MoveToPoint(Vector:Instance(5, 0, 5, 1)) idle = c:IsIdle() "
            "recent = c:HasBeenFollowingPathRecently() c:Stop() c:FreezeYPosition() c:SetAutoStepHeight() "
            "c:SetPathMovementVelocity() c:TestReachability(Vector:Instance(1, 0, 1, 1)) "
            "reach = c:GetReachabilityTestResult() c:MoveAwayFromMySphere(c:GetPosition(), Vector:Instance(1, 0, 0, 0)) "
            "c:ResetMoveConstaints() c:InitPathfinder() c:Tick() d = c:GetLastPathSegmentDirection() "
            "r = c:GetReachablePoint()");
    EXPECT_TRUE(Bool("idle"));
    EXPECT_FALSE(Bool("reach"));
    // No map is loaded here, so the reachability test finds nothing even after InitPathfinder, and
    // the point is still the origin.
    EXPECT_EQ(*Global<Vector>("r"), Vector(0, 0, 0, 1));
    // The position handed out earlier is the controller's own: it follows.
    MustRun("c:SetPosition(Vector:Instance(1, 1, 1, 1))");
    // SetPosition adds the radius as well: a height of 1 reads back as 1.25.
    EXPECT_EQ(*Global<Vector>("p"), Vector(1, 1.25f, 1, 1));
    // p points into the old controller, so it is dropped before c is replaced and that controller
    // becomes garbage. A nil entity is accepted, and the second argument replaces the default
    // radius.
    MustRun("p = nil c = VerySimpleCharacterController:Instance(nil, 0.5)");
    EXPECT_EQ(Global<VerySimpleCharacterController>("c")->GetRadius(), 0.5f);
}

TEST_F(CharacterControllerPackageTest, CollectedAndDeletedControllersGoOnce)
{
    // There is nothing to compare: the test passes if the script runs through. The last collection
    // matters because d has already been deleted by then, so delete must also have taken it away
    // from the collector.
    MustRun("for i = 1, 1000 do local c = VerySimpleCharacterController:Instance(nil, 0.3) c:InitPathfinder() end "
            "collectgarbage('collect') "
            "local d = VerySimpleCharacterController:Instance(nil) d:InitPathfinder() d:delete() "
            "collectgarbage('collect')");
}

TEST_F(CharacterControllerPackageTest, FrozenHeightHoldsUnderAnUpwardMove)
{
    const struct
    {
        bool Frozen;
        bool Rises;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases)
    {
        // A fresh walker for each case, so both start from 1 + 0.25 = 1.25.
        Walker(0, 1, 0);
        // Gives the frame a non-zero elapsed time before the move, on both smooth timers.
        gGame.SmoothGameTimer.Tick(0.1f);
        gGame.SmoothGameplayTimer.Tick(0.1f);
        MustRun(std::string("c = VerySimpleCharacterController:Instance(e) c:FreezeYPosition(") +
                (c.Frozen ? "true" : "false") + ") c:Move(Vector:Instance(0.5, 5, 0, 0)) y = c:GetPosition().y");
        // The rise is checked for direction only, while the frozen height must be exactly
        // unchanged.
        if (c.Rises)
            EXPECT_GT(Number("y"), 1.25) << c.Frozen;
        else
            EXPECT_EQ(Number("y"), 1.25) << c.Frozen;
    }
}

TEST_F(CharacterControllerPackageTest, ReachabilityOfAWalledOffPoint)
{
    // The wall at x = 4 splits the floor into x 1 to 3 and x 5 to 7, with no gap between them.
    LoadMap({
        "#########",
        "#...#...#",
        "#...#...#",
        "#...#...#",
        "#########",
    });
    Walker(1, 0, 2);
    // near is a copy made by Vector:Instance, while held is the controller's own vector. The
    // second test therefore moves held to the new point but leaves near at the first answer.
    MustRun("c = VerySimpleCharacterController:Instance(e) c:InitPathfinder() "
            "c:TestReachability(Vector:Instance(6, 0, 2, 1)) testing = c:IsIdle() "
            "for i = 1, 10 do c:Tick() end walled = c:GetReachabilityTestResult() idle = c:IsIdle() "
            "near = Vector:Instance(c:GetReachablePoint()) held = c:GetReachablePoint() "
            "c:TestReachability(Vector:Instance(3, 0, 3, 1)) for i = 1, 10 do c:Tick() end "
            "open = c:GetReachabilityTestResult() p = c:GetReachablePoint()");
    EXPECT_EQ(*Global<Vector>("held"), *Global<Vector>("p")) << "a held reachable point follows the next test";
    // testing holds IsIdle taken straight after the request, before any Tick: false means the
    // search was still pending.
    EXPECT_FALSE(Bool("testing"));
    EXPECT_TRUE(Bool("idle"));
    // The walk map's search ends at the tile nearest the goal that it
    // reaches: beside the wall, on the walker's side.
    EXPECT_EQ(Number("near.x"), 3.0);
    EXPECT_EQ(Number("near.z"), 2.0);
    EXPECT_TRUE(Bool("open"));
    // The reachable point lies on the walker's side of the wall (x < 4).
    EXPECT_EQ(Number("p.x"), 3.0);
    EXPECT_EQ(Number("p.z"), 3.0);
}
