// The character-controller package through the generated tolua++ bindings:
// construction with its defaults, the idle answers without a pathfinder, and
// controllers owned by Lua destroyed once by collection or delete.
#include <gtest/gtest.h>

#include <tolua++.h>

#include "Engine/Behaviour/CharacterController.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Tests/LuaPackages/LuaPackageTestSupport.h"

namespace
{
class CharacterControllerPackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        testing::internal::CaptureStderr();
        gEntityManager.Init(BoundingBox4(Vector(-100, -10, -100, 1), Vector(100, 100, 100, 1)), 50.0f);
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
        LuaPackageTest::TearDown();
    }
    template <typename T>
    const T* Global(const char* name)
    {
        lua_getglobal(L(), name);
        const T* value = static_cast<const T*>(tolua_tousertype(L(), -1, nullptr));
        lua_pop(L(), 1);
        EXPECT_NE(value, nullptr) << name;
        return value;
    }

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
    MustRun("c = VerySimpleCharacterController:Instance(e) p = c:GetPosition()");
    const auto* c = Global<VerySimpleCharacterController>("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetRadius(), 0.25f);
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
    EXPECT_EQ(*Global<Vector>("r"), Vector(0, 0, 0, 1));
    MustRun("c:SetPosition(Vector:Instance(1, 1, 1, 1)) p = c:GetPosition() c = VerySimpleCharacterController:Instance(nil, 0.5)");
    EXPECT_EQ(*Global<Vector>("p"), Vector(1, 1.25f, 1, 1));
    EXPECT_EQ(Global<VerySimpleCharacterController>("c")->GetRadius(), 0.5f);
}

TEST_F(CharacterControllerPackageTest, CollectedAndDeletedControllersGoOnce)
{
    MustRun("for i = 1, 1000 do local c = VerySimpleCharacterController:Instance(nil, 0.3) c:InitPathfinder() end "
            "collectgarbage('collect') "
            "local d = VerySimpleCharacterController:Instance(nil) d:InitPathfinder() d:delete() "
            "collectgarbage('collect')");
}
