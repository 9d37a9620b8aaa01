// The physics interface as the game drives it: started and closed once each
// with the game, never initialised, and a thread that exists but never runs.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Effects/Physics.h"
#include "Engine/Framework/GameTestSupport.h"

namespace
{
// The game's start and close around each test, counted.
class PhysicsGameTest : public GameFixture
{
protected:
    void SetUp() override
    {
        InitsBefore = gPhysics.GetInitCount();
        ClosesBefore = gPhysics.GetCloseCount();
        GameFixture::SetUp();
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        EXPECT_EQ(gPhysics.GetInitCount(), InitsBefore + 1);
        EXPECT_EQ(gPhysics.GetCloseCount(), ClosesBefore + 1);
        EXPECT_FALSE(gPhysics.IsInitialized());
    }
    uint32_t InitsBefore = 0;
    uint32_t ClosesBefore = 0;
};
}  // namespace

TEST_F(PhysicsGameTest, AGameStartedAndClosedInitialisesAndClosesPhysicsOnceEach)
{
    EXPECT_EQ(gPhysics.GetInitCount(), InitsBefore + 1);
    EXPECT_EQ(gPhysics.GetCloseCount(), ClosesBefore);
    EXPECT_FALSE(gPhysics.IsInitialized());
    Frame(0.1);
    Frame(0.1);
    EXPECT_FALSE(gPhysics.IsInitialized());
}

TEST(PhysicsTest, OperationsInAnyOrderChangeNothingAndTheThreadNeverRuns)
{
    Physics physics;
    testing::internal::CaptureStderr();
    physics.Close();
    physics.Step(0.1f);
    physics.ResetWorldDynamics();
    physics.SetEffectsFadeOutScaling(true);
    physics.OnSceneLoaded();
    physics.Init();
    physics.Init();  // not initialised, so no report either
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(physics.IsInitialized());

    EXPECT_STREQ(gPhysicsThread.GetName(), "Physics");
    EXPECT_FALSE(gPhysicsThread.IsRunning());
}
