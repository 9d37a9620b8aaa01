/*
 * Checks when a world message hands itself to the scene for removal: once its summed step times
 * reach five times the room walk duration. Each test sets that duration, makes a message item
 * carrying the component, and advances it with Step until the request appears. The game clock and
 * the walk duration are globals, which the fixture saves before and restores after each test.
 */
#include <gtest/gtest.h>

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Ostrak/Components/OstrakWorldMessageComponent.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/OstrakLocationTestSupport.h"

namespace
{
class OstrakWorldMessageComponentTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        LocationTest::SceneFixture::SetUp();
        SavedTimer = gGame.GameTimer;
        SavedWalk = gOstrakMainParams.RoomWalkDuration;
    }
    void TearDown() override
    {
        gGame.GameTimer = SavedTimer;
        gOstrakMainParams.RoomWalkDuration = SavedWalk;
        LocationTest::SceneFixture::TearDown();
    }
    static void Step(OstrakItemEntity* host, float seconds = 0.1f)
    {
        // The clock moves before the event goes out, so the update sees the length of its own
        // step.
        gGame.GameTimer.Tick(seconds);
        host->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, false);
    }

    OstrakItemEntity* MakeMessage()
    {
        OstrakItemEntity* message = MakeItem("Message", 0.0f);
        testing::internal::CaptureStderr();  // no recipe named: nothing to show
        message->GetHost().AddComponent(Config.CreateComponent());
        // Flushed while the capture is still on, so the expected complaint about the recipe stays
        // out of the test output.
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        return message;
    }

    GameTimer SavedTimer;
    float SavedWalk = 1.0f;
    OstrakWorldMessageConfig Config;
};
}  // namespace

TEST_F(OstrakWorldMessageComponentTest, TheMessageGoesAfterItsLivingTimeInWholeSteps)
{
    struct Case
    {
        float Walk;
        int Steps;
    } cases[] = {{1.0f, 50}, {2.0f, 100}, {0.5f, 25}};
    for (const Case& c : cases)
    {
        gOstrakMainParams.RoomWalkDuration = c.Walk;
        OstrakItemEntity* message = MakeMessage();
        // Starting at 1 makes this one step short: for a walk of 1.0 it runs 49 steps, 4.9 s, and
        // the step after the loop reaches 5.0 s.
        for (int i = 1; i < c.Steps; ++i)
            Step(message);
        EXPECT_FALSE(gOstrakScene->IsKillScheduled(message)) << c.Walk;
        Step(message);
        EXPECT_TRUE(gOstrakScene->IsKillScheduled(message)) << c.Walk;
        Step(message);  // handed again: the scene keeps one request
        EXPECT_TRUE(gOstrakScene->IsKillScheduled(message));
        message->GetHost().RemoveAllComponents();
    }
}

TEST_F(OstrakWorldMessageComponentTest, TheAgeSumsTheStepTimesWhenTheStepTimeChanges)
{
    // 2.5 s at 0.1 s a step, then 0.2 s steps: the 13th of those reaches 5.1.
    gOstrakMainParams.RoomWalkDuration = 1.0f;
    OstrakItemEntity* message = MakeMessage();
    for (int i = 0; i < 25; ++i)
        Step(message, 0.1f);
    // Twelve steps give 2.5 + 12 * 0.2 = 4.9 s, still below 5. The message goes after 38 steps in
    // all, where the constant 0.1 s step needed 50, so a plain step count would fail here.
    for (int i = 1; i < 13; ++i)
    {
        Step(message, 0.2f);
        EXPECT_FALSE(gOstrakScene->IsKillScheduled(message)) << i;
    }
    Step(message, 0.2f);
    EXPECT_TRUE(gOstrakScene->IsKillScheduled(message));
    message->GetHost().RemoveAllComponents();
}
