#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Engine/Behaviour/TileMap.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LuaGameDelegate.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/ScriptScheduler.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/UI/UIScreen.h"
#include "Tests/Engine/Framework/GameTestSupport.h"

namespace
{
int Count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++n;
    return n;
}

class GameFrameTest : public GameFixture
{
};

// A visible screen that covers the scene or pauses gameplay, as asked.
class TestScreen : public UIScreen
{
public:
    bool& Covers = BlocksSceneRendering;
    bool& Stops = PausesGameplay;
};
}  // namespace

TEST_F(GameFrameTest, FixedStepsRunWholeTenthsFromTheAccumulator)
{
    // Frames of 0.15 s: 1 step (0.05 left), then 0.2 -> 2, then 1, then 2.
    const int expected[] = {1, 2, 1, 2};
    for (int steps : expected)
    {
        Frame(0.15);
        EXPECT_EQ(Count(Delegate.Take(), "OnTick "), steps);
    }
    EXPECT_EQ(gGame.GetLogicStepCounter(), 6u);
    for (float step : Delegate.Steps)
        EXPECT_FLOAT_EQ(step, 0.1f);
}

TEST_F(GameFrameTest, FixedModeHookOrder)
{
    Frame(0.2);
    EXPECT_EQ(Delegate.Take(), "OnTickInput OnSmoothTick OnTick OnAfterTick OnTick OnAfterTick OnEndOfTick ");
    // A frame shorter than a step still takes input and smooth ticks, and ends the frame.
    Frame(0.05);
    EXPECT_EQ(Delegate.Take(), "OnTickInput OnSmoothTick OnEndOfTick ");
}

TEST_F(GameFrameTest, SubStepsCutTheAveragedFrameTime)
{
    Delegate.FixedStep = false;
    // Frames are clamped to 0.2 s, so the longest smooth frame time comes
    // from the time multiplier.
    const struct
    {
        double FrameTime;
        float Multiplier;
        std::vector<float> Steps;
    } cases[] = {
        {0.117, 2.0f, {0.1f, 0.1f, 0.034f}},
        {0.105, 1.0f, {0.1f}},   // the remainder 0.005 is not above 0.01
        {0.004, 1.0f, {0.004f}}, // at least one step
        {0.2, 1.0f, {0.1f, 0.1f}},
    };
    for (const auto& c : cases)
    {
        gGame.SetTimeMultiplier(c.Multiplier, 0.0f);
        // Four equal frames fill the average.
        for (int i = 0; i < 4; ++i)
        {
            Delegate.Steps.clear();
            Frame(c.FrameTime);
        }
        ASSERT_EQ(Delegate.Steps.size(), c.Steps.size()) << c.FrameTime;
        for (size_t i = 0; i < c.Steps.size(); ++i)
            EXPECT_NEAR(Delegate.Steps[i], c.Steps[i], 1e-5f) << c.FrameTime << " step " << i;
        EXPECT_EQ(gGame.SubStepIndex, c.Steps.size());
    }
}

TEST_F(GameFrameTest, SubStepModeHookOrder)
{
    Delegate.FixedStep = false;
    for (int i = 0; i < 4; ++i)
        Frame(0.2);
    Delegate.Take();
    Frame(0.2);
    EXPECT_EQ(Delegate.Take(), "OnTickInput OnTick OnAfterTick OnTickInput OnTick OnAfterTick OnEndOfTick ");

    // A paused game clock calls OnPauseTick instead, and never OnSmoothTick.
    gGame.Pause(true);
    Frame(0.2);
    EXPECT_EQ(Delegate.Take(), "OnTickInput OnPauseTick OnTickInput OnPauseTick OnEndOfTick ");
    gGame.Pause(false);
}

TEST_F(GameFrameTest, PausedGameClockInFixedModeStillTicksTheClocksAndTheGameplayScheduler)
{
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    // One gameplay call due in each of the two steps.
    gGame.ScheduleScriptCall("gameplayCalls = (gameplayCalls or 0) + 1", SCRIPTCALL_GAMEPLAYTIME, 0.05f);
    gGame.ScheduleScriptCall("gameplayCalls = (gameplayCalls or 0) + 10", SCRIPTCALL_GAMEPLAYTIME, 0.15f);
    gGame.ScheduleScriptCall("gameCalls = (gameCalls or 0) + 1", SCRIPTCALL_GAMETIME, 0.0f);
    gGame.Pause(true);
    const uint32_t frames = gGame.GameTimer.GetCurrentFrame();
    Frame(0.2);
    EXPECT_EQ(Count(Delegate.Take(), "OnTick "), 0);
    // One zero tick before the steps, then one per step; the time stands still.
    EXPECT_EQ(gGame.GameTimer.GetCurrentFrame(), frames + 3);
    EXPECT_EQ(gGame.GameTimer.GetGameTime().Ticks, 0);
    lua_State* L = gLua.GetState();
    lua_getglobal(L, "gameplayCalls");
    lua_getglobal(L, "gameCalls");
    EXPECT_EQ(lua_tonumber(L, -2), 11);  // the gameplay scheduler ran in both steps
    EXPECT_TRUE(lua_isnil(L, -1));      // the game scheduler did not
    lua_pop(L, 2);
    gGame.Pause(false);
    testing::internal::CaptureStderr();
    gGame.ScriptCallScheduler->Clear();
    gGame.GameplayScriptCallScheduler->Clear();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}

TEST_F(GameFrameTest, GameSchedulerRunsBeforeOnTickOfTheSameStep)
{
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    gGame.ScheduleScriptCall("scheduled = true", SCRIPTCALL_GAMETIME, 0.05f);
    struct Probe : RecordingDelegate
    {
        void OnTick() override
        {
            lua_getglobal(gLua.GetState(), "scheduled");
            SeenAtTick.push_back(lua_toboolean(gLua.GetState(), -1) != 0);
            lua_pop(gLua.GetState(), 1);
        }
        std::vector<bool> SeenAtTick;
    } probe;
    gGame.Delegate = &probe;
    Frame(0.1);
    Frame(0.1);
    gGame.Delegate = &Delegate;
    // Due at 0.05 s: the first step (game time 0.1) already sees it.
    EXPECT_EQ(probe.SeenAtTick, (std::vector<bool>{true, true}));
    testing::internal::CaptureStderr();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}

TEST_F(GameFrameTest, LongFramesAreClampedAndTheFrameTimeAveragedOverFour)
{
    // 0.35 s: clamped to 0.2, the logic time skips 0.15, so two steps run.
    Frame(0.35);
    EXPECT_EQ(Count(Delegate.Take(), "OnTick "), 2);
    Frame(0.0);
    EXPECT_EQ(Count(Delegate.Take(), "OnTick "), 0);
    // History: 0.2, 0.0, then 0.1 and 0.05.
    Frame(0.1);
    Frame(0.05);
    EXPECT_NEAR(gGame.SmoothFrameTime, (0.2 + 0.0 + 0.1 + 0.05) / 4, 1e-6);
    // A fifth frame pushes the oldest out.
    Frame(0.15);
    EXPECT_NEAR(gGame.SmoothFrameTime, (0.0 + 0.1 + 0.05 + 0.15) / 4, 1e-6);
}

TEST_F(GameFrameTest, TimeMultiplierEasesLinearlyOverEngineTime)
{
    gGame.SetTimeMultiplier(2.0f, 1.0f);
    const float expected[] = {1.25f, 1.5f, 1.75f, 2.0f, 2.0f};
    for (float value : expected)
    {
        Frame(0.25);
        EXPECT_NEAR(gGame.FrameTimeScale, value, 1e-4f);
    }
    // Half speed at once: frames of 0.2 s give one step each and the steps'
    // game time stays 0.1 s.
    gGame.SetTimeMultiplier(0.5f, 0.0f);
    Frame(0.2);
    Delegate.Take();
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.2);
        EXPECT_EQ(Count(Delegate.Take(), "OnTick "), 1);
    }
    EXPECT_FLOAT_EQ(gGame.FrameTimeScale, 0.5f);
}

TEST_F(GameFrameTest, RequestedFrameRateHoldsUntilItsDeadlineThenDecays)
{
    gGame.RequestedFrameRate = 30.0f;
    gGame.RequestFrameRate(60.0f, 2.0f);
    gGame.RequestFrameRate(45.0f, 1.0f);  // lower and shorter: changes nothing
    EXPECT_FLOAT_EQ(gGame.GetRequestedFrameRate(), 60.0f);
    Frame(1.0);
    Frame(0.9);
    EXPECT_FLOAT_EQ(gGame.GetRequestedFrameRate(), 60.0f);
    Frame(0.2);  // past the deadline
    Frame(0.1);
    EXPECT_NEAR(gGame.GetRequestedFrameRate(), 59.6f, 1e-4f);
    for (int i = 0; i < 400; ++i)
        Frame(0.01);
    EXPECT_FLOAT_EQ(gGame.GetRequestedFrameRate(), 1.0f);  // never below 1
}

TEST_F(GameFrameTest, ScreensFreezeGameplayAndCoverTheScene)
{
    TestScreen screen;
    screen.Stops = true;
    gGame.AppendUIScreen(&screen);
    const Time gameplayBefore = gGame.GameplayTimer.GetGameTime();
    const Time gameBefore = gGame.GameTimer.GetGameTime();
    Frame(0.2);
    EXPECT_EQ(gGame.GameplayTimer.GetGameTime().Ticks, gameplayBefore.Ticks);  // frozen
    EXPECT_GT(gGame.GameTimer.GetGameTime().Ticks, gameBefore.Ticks);          // the game runs on
    EXPECT_EQ(Count(Delegate.Take(), "OnTick "), 2);
    const uint32_t uiFrames = gGame.GetUIFrameCounter();
    screen.Stops = false;
    Frame(0.2);
    EXPECT_GT(gGame.GameplayTimer.GetGameTime().Ticks, gameplayBefore.Ticks);
    EXPECT_EQ(gGame.GetUIFrameCounter(), uiFrames + 1);
    gGame.SetActiveUIScreen(nullptr);
}

TEST_F(GameFrameTest, InputEventsReachTheDelegateOnceInOrder)
{
    gGame.Input->OnKeyChar('a');
    gGame.Input->OnTapBegan(7, 0.5f, 0.5f);
    const std::string tap = std::to_string(gGame.Input->GetTaps().Last().TapId);
    Frame(0.05);
    EXPECT_EQ(Delegate.Take(),
              "OnTickInput OnInputEvent(1,97) OnInputEvent(2," + tap + ") OnSmoothTick OnEndOfTick ");
    Frame(0.05);
    EXPECT_EQ(Count(Delegate.Take(), "OnInputEvent"), 0);

    // Without a delegate the queue waits.
    gGame.Delegate = nullptr;
    gGame.Input->OnKeyChar('b');
    gGame.ProcessInput();
    EXPECT_EQ(gGame.Input->GetEvents().Size(), 1);
    gGame.Delegate = &Delegate;
    gGame.Input->OnTapEnded(7, 0.5f, 0.5f);
}

TEST_F(GameFrameTest, InputEventsReachTheLuaFunctionOnInputEvent)
{
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(gLua.Execute("events = ''\n"
                           "function LuaGameDelegate:OnInputEvent(t, v) events = events .. t .. ':' .. v .. ' ' end\n"
                           "function LuaGameDelegate:OnTickInput() end\n"
                           "function LuaGameDelegate:OnSmoothTick() end\n"),
              1);
    LuaGameDelegate luaDelegate;
    gGame.Delegate = &luaDelegate;
    gGame.Input->OnTapBegan(3, 0.25f, 0.75f);
    const std::string tap = std::to_string(gGame.Input->GetTaps().Last().TapId);
    gGame.Input->OnTapEnded(3, 0.25f, 0.75f);
    testing::internal::CaptureStderr();
    gGame.ProcessInput();
    testing::internal::GetCapturedStderr();
    lua_getglobal(gLua.GetState(), "events");
    EXPECT_EQ(std::string(lua_tostring(gLua.GetState(), -1)), "2:" + tap + " 3:" + tap + " ");
    lua_pop(gLua.GetState(), 1);
    gGame.Delegate = &Delegate;
    testing::internal::CaptureStderr();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}

TEST_F(GameFrameTest, ConsoleLinesFromAnyThreadWaitBoundedForTheGameThread)
{
    for (int i = 0; i < Game::MAX_CONSOLE_LINES + 10; ++i)
        gGame.QueueConsoleLine("line", Vector(1, 1, 1, 1));
    EXPECT_EQ(gGame.GetQueuedConsoleLineCount(), Game::MAX_CONSOLE_LINES);
    Frame(0.05);
    EXPECT_EQ(gGame.GetQueuedConsoleLineCount(), 0);
}

TEST_F(GameFrameTest, ConsoleCommandRunsTrimmedInTheNextFrame)
{
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    gGame.SetConsoleCommandToExecute("   consoleRan = 42   \n");
    Frame(0.05);
    lua_getglobal(gLua.GetState(), "consoleRan");
    EXPECT_EQ(lua_tonumber(gLua.GetState(), -1), 42);
    lua_pop(gLua.GetState(), 1);
    EXPECT_EQ(gGame.ConsoleCommandToExecute, nullptr);
    testing::internal::CaptureStderr();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}

TEST_F(GameFrameTest, GamepadNavigationFoldsTheDPadIntoTheStickLaterTestsWinning)
{
    // The stack's stick sector shows the vector it was handed.
    UIScreen screen;
    gGame.AppendUIScreen(&screen);
    gProjectConfig.EnableController = true;
    GamepadState pad;
    pad.Connected = true;
    pad.StickX = 0.25f;
    pad.StickY = 0.5f;
    pad.Buttons = 4 | 8 | 2;  // left and right together, and down
    gGame.Input->GetGamepadDevice().SetPlatformState(0, pad);
    Frame(0.05);
    EXPECT_EQ(gGame.ScreenStack.GetNavigationSector(), 7);  // (1, -1): down right
    pad.Buttons = 0;
    gGame.Input->GetGamepadDevice().SetPlatformState(0, pad);
    Frame(0.05);
    EXPECT_EQ(gGame.ScreenStack.GetNavigationSector(), 1);  // (0.25, 0.5): up right
    gGame.Input->GetGamepadDevice().SetPlatformState(0, GamepadState());
    Frame(0.05);
    gProjectConfig.EnableController = false;
    gGame.SetActiveUIScreen(nullptr);
}

namespace
{
// The frame with a walk map under the scene: one row of four walkable tiles
// of 1 m centred on x = 0, 1, 2, 3 (z = 0), and a template for obstacles.
class GameFrameTileMapTest : public GameFrameTest
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-50, -25, -50, 1), Vector(50, 200, 50, 1)), 16.0f);
        testing::internal::GetCapturedStderr();
        GameFrameTest::SetUp();
        std::vector<char> block(TileMap::HeaderSize);
        // One walkable row inside the closed outer ring.
        const uint32_t head[4] = {TileMap::TileMapFileMagic, TileMap::TileMapFileVersion, 5, 3};
        const float origin[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
        std::memcpy(block.data(), head, sizeof(head));
        std::memcpy(block.data() + sizeof(head), origin, sizeof(origin));
        block.insert(block.end(), {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0});
        Map = new TileMap();
        ASSERT_EQ(Map->Load(block.data(), block.data() + block.size(), false), block.size());
        gEntityManager.SetTileMap(Map);
    }
    void TearDown() override
    {
        GameFrameTest::TearDown();
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
    }

    TileMap* Map = nullptr;  // owned by the entity manager
    EntityTemplate Obstacle;
};
}  // namespace

TEST_F(GameFrameTileMapTest, TheFrameMarksObstacleTilesOnceTheMapIsDirty)
{
    Matrix at;
    at.LoadTranslationXYZ(2.0f, 0.5f, 1.0f);
    Entity* box = gEntityManager.CreateEntity(&Obstacle, nullptr, at, 0);
    ASSERT_NE(box, nullptr);
    box->SetLocalBoundingBox(BoundingBox4(Vector(-0.4f, -0.5f, -0.4f, 1), Vector(0.4f, 0.5f, 0.4f, 1)));
    Map->AddObstacleEntity(box);
    ASSERT_TRUE(Map->IsDirty());
    EXPECT_TRUE(Map->IsFree(2, 1));

    // A frame too short for a logic step still rebuilds the map.
    Frame(0.05);
    EXPECT_FALSE(Map->IsDirty());
    EXPECT_TRUE(Map->IsFree(1, 1));
    EXPECT_FALSE(Map->IsFree(2, 1));
    EXPECT_TRUE(Map->IsFree(3, 1));

    // Moving the obstacle changes nothing until the map is marked dirty.
    at.LoadTranslationXYZ(3.0f, 0.5f, 1.0f);
    box->SetGlobalLocationMatrix(at);
    Frame(0.15);
    EXPECT_FALSE(Map->IsFree(2, 1));
    Map->MarkDirty();
    Frame(0.15);
    EXPECT_TRUE(Map->IsFree(2, 1));
    EXPECT_FALSE(Map->IsFree(3, 1));
}
