// The script interface of the Lua class "Game", called the way scripts call it.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "Core/Vector.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Tests/Engine/Framework/GameTestSupport.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ScriptScheduler.h"

namespace
{
// Runs Lua chunks against the global gGame and checks both what a script reads back and what the
// C++ fields hold afterwards. A chunk leaves its answer in the Lua global "result", which Run
// turns into text, so booleans, numbers and strings are all compared as strings. The Lua state and
// gGame last through a test, so a chunk builds on the ones before it. The Lua host opens after the
// base fixture is set up and closes before that fixture is torn down.
class GameScriptFunctionsTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // Both schedulers are emptied while the Lua state is still open, so no call queued by one
        // test is left for the next.
        gGame.ScriptCallScheduler->Clear();
        gGame.GameplayScriptCallScheduler->Clear();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        GameFixture::TearDown();
    }

    // Runs the chunk; the value of the global "result" as text.
    std::string Run(const char* chunk)
    {
        // GoogleTest allows one standard error capture at a time, so Run must not be called inside
        // another capture.
        testing::internal::CaptureStderr();
        const int ok = gLua.Execute(chunk);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, 1) << chunk << "\n" << err;
        lua_State* L = gLua.GetState();
        lua_getglobal(L, "result");
        lua_getglobal(L, "tostring");
        // The function has to lie below its argument for lua_call, hence the swap. Going through
        // Lua's tostring matters because lua_tostring alone gives null for a boolean or nil.
        // "result" outlives the chunk, so a chunk without an answer of its own sets it to 0.
        lua_insert(L, -2);
        lua_call(L, 1, 1);
        // The text is copied before the pop, since Lua may free the string once it is off the
        // stack.
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
};
}  // namespace

TEST_F(GameScriptFunctionsTest, SwitchSceneDefaultsToNoFlagsAndNoVariation)
{
    EXPECT_EQ(Run("gGame:SwitchScene('Shelter') result = gGame:IsLastSwitchedSceneEqual('Shelter')"), "true");
    EXPECT_EQ(gGame.PendingSceneFlags, 0);
    EXPECT_EQ(gGame.PendingSceneVariation, 255);
    EXPECT_EQ(Run("gGame:SwitchScene('Other', NEWSCENEREQUEST_KEEPLOADINGSCREENAFTERSWITCH) result = 0"), "0");
    EXPECT_EQ(gGame.PendingSceneFlags, 8);
    // The request is withdrawn by hand, so that no scene switch stays pending.
    gGame.SceneRequestPending = false;
    EXPECT_EQ(Run("result = gGame:GetSceneVariation()"), std::to_string(gGame.SceneVariation));
    EXPECT_EQ(Run("result = gGame:IsFinalBuild() and gGame:IsActive()"), "true");
}

TEST_F(GameScriptFunctionsTest, PauseCountsAndDisablePause)
{
    // Two pauses and one release leave one pause open (1, 2, 1), so the game is still paused.
    // Pause and Pause2 feed the same count.
    EXPECT_EQ(Run("gGame:Pause(true) gGame:Pause2(true) gGame:Pause(false) result = gGame:IsPaused()"), "true");
    // IsPaused answers false here although one pause has not been released.
    EXPECT_EQ(Run("gGame:DisablePause(true) result = gGame:IsPaused()"), "false");
    EXPECT_EQ(Run("gGame:DisablePause(false) gGame:Pause(false) result = gGame:IsPaused()"), "false");
    EXPECT_EQ(Run("gGame:PauseGameplay(true) result = gGame:GetGameplayTimer():IsPaused()"), "true");
    EXPECT_EQ(Run("gGame:PauseGameplay2(false) result = gGame:IsGameplayPaused()"), "false");
}

TEST_F(GameScriptFunctionsTest, FieldsAndRequests)
{
    // The text is read as hexadecimal: 'ff' is 15 * 16 + 15 = 255. Text that does not start with a
    // hex digit leaves the mask as it was.
    Run("gGame:SetOutlineMaskStr('ff') result = 0");
    EXPECT_EQ(gGame.OutlineMask, 255u);
    Run("gGame:SetOutlineMaskStr('no digits here') result = 0");
    EXPECT_EQ(gGame.OutlineMask, 255u);
    gGame.OutlineMask = 0xFFFFFFFFu;

    Run("gGame:RequestScreenResoultionChange(1280) result = 0");
    // Both start at 1, so a width of 0 afterwards must have been written by the call.
    uint32_t w = 1, h = 1;
    gGame.GetRequestedScreenResolution(w, h);
    EXPECT_EQ(w, 0u);

    Run("gGame:ToggleSSAO() gGame:SetBlockRenderingMask(2) gGame:SetEnableUIRendering(false) result = 0");
    EXPECT_FALSE(gGame.SSAOEnabled);
    EXPECT_EQ(gGame.BlockRenderingMask, 2u);
    EXPECT_FALSE(gGame.EnableUIRendering);
    // gGame is a global, so the switches changed by the script are put back by hand.
    gGame.SSAOEnabled = gGame.EnableUIRendering = true;
    gGame.BlockRenderingMask = 0;

    Run("gGame:SetTimeMultiplier(0.5) result = 0");
    EXPECT_FLOAT_EQ(gGame.GetTimeMultiplier(), 0.5f);
    EXPECT_EQ(Run("result = math.abs(gGame:GetScreenAspect() - 1280 / 720) < 1e-6"), "true");
    EXPECT_EQ(Run("result = gGame:GetMouseDoubleClickTime() + gGame:GetMouseWheel()"), "0.5");
    EXPECT_EQ(Run("result = gGame:IsMouseButtonPressed(LEMB_LEFT)"), "false");
}

TEST_F(GameScriptFunctionsTest, ScheduledCallsTakeTextDelayAndFlags)
{
    Run("gGame:ScheduleScriptCall('later = 1', 0.25, SCRIPTCALL_GAMEPLAYTIME) result = 0");
    // The flag sends the call to the gameplay scheduler; the other one stays empty.
    ASSERT_EQ(gGame.GameplayScriptCallScheduler->GetCalls().Size(), 1);
    EXPECT_EQ(gGame.ScriptCallScheduler->GetCalls().Size(), 0);
    // DeleteScriptCalls leaves the gameplay scheduler alone.
    Run("gGame:DeleteScriptCalls('later = 1') result = 0");
    // One frame of 0.2 falls short of the 0.25 delay; the second brings the time to 0.4 and the
    // call runs.
    Frame(0.2);
    Frame(0.2);
    EXPECT_EQ(Run("result = later"), "1");
}

TEST_F(GameScriptFunctionsTest, TapPositionOfAnUnknownTap)
{
    Vector start(5, 5, 5, 5);
    // The userdata points at the local vector itself, so what the binding writes shows up in
    // start.
    tolua_pushusertype(gLua.GetState(), &start, "Vector");
    lua_setglobal(gLua.GetState(), "start");
    // For an unknown tap the distance passed in comes back (3), the time is 0 rather than the 9
    // passed, and start is zeroed.
    EXPECT_EQ(Run("local p, d, t = gGame:GetTapPosition(987654, start, 3, 9) result = d .. ' ' .. t"), "3 0");
    EXPECT_EQ(start, Vector(0, 0, 0, 0));

    gGame.Input->OnTapBegan(77, 0.25f, 0.5f);
    // Scripts ask by the engine's own TapId, not by the 77 given to OnTapBegan.
    const uint32_t tap = gGame.Input->GetTaps().Last().TapId;
    gGame.Input->OnTapMoved(77, 0.75f, 0.5f);
    // The start position comes back through the vector the script passed.
    const std::string chunk = "local p, d, t = gGame:GetTapPosition(" + std::to_string(tap) +
                              ", start, 0, 0) result = (d > 0) and (t >= 0)";
    EXPECT_EQ(Run(chunk.c_str()), "true");
    EXPECT_FLOAT_EQ(start.x, 0.25f);
    gGame.Input->OnTapEnded(77, 0.75f, 0.5f);
}

TEST_F(GameScriptFunctionsTest, ConstantsOfThePackage)
{
    EXPECT_EQ(Run("result = NEWSCENEREQUEST_NORESOURCEEVICTION + NEWSCENEREQUEST_MULTIPLAYER_CLIENT + "
                  "NEWSCENEREQUEST_DISPLAYLOADINGSCREENDURINGINITIALIZATION"),
              "7");
    EXPECT_EQ(Run("result = LEMB_LEFT .. ' ' .. LEMB_MAX .. ' ' .. CONTROLLERINDEX_ANY"), "65536 65542 256");
    EXPECT_EQ(Run("result = INPUTEVENT_TOUCH_TAPBEGIN .. INPUTEVENT_TOUCH_TAPEND .. INPUTEVENT_TOUCH_TAPMOVE"), "234");
    EXPECT_EQ(Run("result = PROPERTY_GROUP .. ' ' .. PROPERTY_FIRSTCUSTOMTYPE"), "1 51");
    // A timer made by the script counts its own frames: one Tick gives frame 1.
    EXPECT_EQ(Run("local t = GameTimer:Instance() t:Tick(0.5) result = t:GetCurrentFrame()"), "1");
}
