// The game delegate's defaults and the Lua delegate: which hook reaches which
// Lua class with which arguments, hooks a script leaves out, answers read back
// from Lua, the main script and the per-scene scripts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Core/Container/ContainerTestSupport.h"
#include "Core/FileSystem.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaUnicodeString.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LuaGameDelegate.h"
#include "Engine/Framework/LuaProfiler.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Support/ExpectedAssertions.h"

using namespace ContainerTestSupport;

namespace
{
// The game's own delegate names its own Lua class.
class TestGameDelegate : public LuaGameDelegate
{
public:
    // This name selects the Lua class table in which the delegate's own hooks are looked up; hooks
    // that belong to Game are not affected by it.
    const char* GetLuaTableName() override { return "TestGameDelegate"; }
};

// Every hook that reaches Lua appends "<hook> <class of self> <arguments>" to
// the global list `calls`.
const char* const kRecorder =
    "calls = {}\n"
    "function record(class, name)\n"
    "  class[name] = function(self, ...)\n"
    "    local parts = {name, tolua.type(self)}\n"
    "    for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
    "    calls[#calls + 1] = table.concat(parts, ' ')\n"
    "  end\n"
    "end\n"
    "for _, n in ipairs({'OnQuit', 'OnCancelCurrentGame', 'OnGameCenterMatchingCompleted',\n"
    "    'OnMultiplayerRoomCreated', 'OnMultiplayerRoomJoined', 'OnTick', 'OnSmoothTick', 'OnAfterTick',\n"
    "    'OnPauseTick', 'OnTickInput', 'OnInputEvent', 'OnChatMessage', 'OnLobbyUpdated',\n"
    "    'OnLobbyJoinRequested', 'OnLobbyGameStartRequest', 'OnLobbyError', 'OnGameHosted', 'OnGameJoined',\n"
    "    'OnGameDisconnected', 'OnPlayerConnected', 'OnPlayerReady', 'OnPlayerDisconnected',\n"
    "    'OnPlayerConnectionStall', 'OnPlayerConnectionResume'}) do\n"
    "  record(LuaGameDelegate, n)\n"
    "end\n"
    "for _, n in ipairs({'OnInit', 'OnAfterInit', 'OnClose', 'OnAfterClose', 'OnSwitchScene',\n"
    "    'OnSwitchSceneAfterNetEntitiesDestroyed', 'OnDuringSwitchScene', 'OnAfterSwitchScene', 'OnAppActivate',\n"
    "    'OnAppDeactivate', 'OnInputConfigChanged', 'OnScreenResolutionChanged', 'OnBackPressed',\n"
    "    'OnXBoxLiveLoginFinished'}) do\n"
    "  record(Game, n)\n"
    "end\n";

// Gives each test a fresh Lua state with the recorder installed, and a temporary directory mounted
// as "common" and "scenes", so script lookups go through FileSystem to files the test wrote
// itself.
class LuaGameDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Root = MakeTempDir();
        // With an empty Root the paths below would become /common and /scenes at the root of the
        // host's file system, so set-up ends here.
        ASSERT_FALSE(Root.empty());
        // mkdir makes one level at a time, so "common" has to exist before "common/scripts".
        mkdir((Root + "/common").c_str(), 0777);
        mkdir((Root + "/common/scripts").c_str(), 0777);
        mkdir((Root + "/scenes").c_str(), 0777);
        // Mounts are global state; those left by earlier tests must not answer lookups meant for
        // this directory.
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/common").c_str()));
        ASSERT_TRUE(FileSystem::MountDirectory("scenes", (Root + "/scenes").c_str()));
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
        // The recorder writes into the LuaGameDelegate and Game tables, so it can only run once
        // Init has made them.
        ASSERT_EQ(gLua.Execute(kRecorder), 1);
    }
    void TearDown() override
    {
        // The scene name, the variation list and the chosen variation live in globals that outlast
        // the fixture. Left alone, they would steer script selection in the next test.
        gEntityManager.SetSceneFileName(nullptr);
        gProjectConfig.SceneVariations.Reset();
        gGame.SceneVariation = 0;
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        // The directories are unmounted before they are deleted, so no mount is left pointing at a
        // path that is gone.
        FileSystem::UnmountAll();
        RemoveTree(Root);
    }

    // The calls recorded since the last look, joined by "|".
    static std::string Calls()
    {
        if (gLua.Execute("result = table.concat(calls, '|') calls = {}") != 1)
            return "<script failed>";
        lua_State* L = gLua.GetState();
        lua_getglobal(L, "result");
        // The text is copied before the pop, since Lua may free the string once it is off the
        // stack.
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
    // Reads a global as text. Nil gives "nil", and a value lua_tostring can't convert, a boolean
    // or table for example, gives "?". Scripts that want to show a boolean therefore store
    // tostring(value).
    static std::string Global(const char* name)
    {
        lua_State* L = gLua.GetState();
        lua_getglobal(L, name);
        std::string text = lua_isnil(L, -1) ? "nil" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_pop(L, 1);
        return text;
    }

    std::string Root;
};

// Needs no Lua state or mounts, hence a plain TEST. These answers are what a game gets for the
// hooks it doesn't override, so changing one changes the behaviour of such games.
TEST(GameDelegateTest, DefaultsOfADelegateThatOverridesNothing)
{
    GameDelegate d;
    EXPECT_TRUE(d.UsesFixedTimeStep());
    EXPECT_TRUE(d.OnSceneRequest("AnyScene"));
    EXPECT_TRUE(d.CanClose());
    EXPECT_TRUE(d.CanSleep());
    EXPECT_FALSE(d.CanUnloadResourcesOnMemoryWarning());
    EXPECT_FALSE(d.IsLuaEnabled());
    EXPECT_FALSE(d.IsAnalyticsEnabled());
    EXPECT_FALSE(d.IsGameCenterEnabled());  // nobody is signed in on this host
    EXPECT_FALSE(d.IsSteamEnabled() || d.IsXBoxLiveEnabled() || d.IsXBoxLiveSignedIn() ||
                 d.IsXBoxLiveAgeRestricted() || d.IsScoreloopEnabled());
    EXPECT_FALSE(d.OnPlayerConnecting(1));
    EXPECT_FALSE(d.OnOutlinePass());
    EXPECT_EQ(d.GetConfigFileCount(0), 0u);
    EXPECT_EQ(d.GetConfigFileName(0, 0), nullptr);
    EXPECT_EQ(d.GetLeaderboardViewer(), nullptr);
    DynArray<EditableConfig> configs;
    EXPECT_EQ(d.GetEditableConfigs(configs), nullptr);
    // A null scene argument is accepted here, and the parameters come back filled with zeros.
    const SceneRenderParams params = d.GetSceneRenderParams(nullptr, 0);
    for (uintptr_t value : params.Values)
        EXPECT_EQ(value, 0u);
}

// Runs the hooks one at a time and compares the single line each leaves behind. The class in that
// line shows the routing: life-cycle, scene and application hooks mostly go to Game, while ticks,
// lobby and player hooks go to the delegate's class.
TEST_F(LuaGameDelegateTest, HooksReachTheirLuaClassWithTheirArguments)
{
    LuaGameDelegate d;
    EXPECT_TRUE(d.IsLuaEnabled());
    struct Case
    {
        std::function<void()> Hook;
        const char* Expected;
    };
    // Expected holds the hook name, the class of self and then the arguments as tostring prints
    // them. The flags given to OnAppActivate and OnAppDeactivate don't appear, as they are not
    // passed on to Lua. 4000000000 is above the signed 32-bit maximum of 2147483647, so it shows
    // that the value arrives unsigned.
    const std::vector<Case> cases = {
        {[&] { d.OnInit(); }, "OnInit Game"},
        {[&] { d.OnAfterInit(); }, "OnAfterInit Game"},
        {[&] { d.OnQuit(); }, "OnQuit LuaGameDelegate"},
        {[&] { d.OnClose(); }, "OnClose Game"},
        {[&] { d.OnAfterClose(); }, "OnAfterClose Game"},
        {[&] { d.OnSwitchScene("Shelter"); }, "OnSwitchScene Game Shelter"},
        {[&] { d.OnSwitchScene(nullptr); }, "OnSwitchScene Game nil"},
        {[&] { d.OnSwitchSceneAfterNetEntitiesDestroyed(); }, "OnSwitchSceneAfterNetEntitiesDestroyed Game"},
        {[&] { d.OnDuringSwitchScene(); }, "OnDuringSwitchScene Game"},
        {[&] { d.OnAfterSwitchScene(); }, "OnAfterSwitchScene Game"},
        {[&] { d.OnAppActivate(true); }, "OnAppActivate Game"},
        {[&] { d.OnAppDeactivate(false); }, "OnAppDeactivate Game"},
        {[&] { d.OnCancelCurrentGame(); }, "OnCancelCurrentGame LuaGameDelegate"},
        {[&] { d.OnGameCenterMatchingCompleted(true); }, "OnGameCenterMatchingCompleted LuaGameDelegate true"},
        {[&] { d.OnMultiplayerRoomCreated(); }, "OnMultiplayerRoomCreated LuaGameDelegate"},
        {[&] { d.OnMultiplayerRoomJoined(); }, "OnMultiplayerRoomJoined LuaGameDelegate"},
        {[&] { d.OnTick(); }, "OnTick LuaGameDelegate"},
        {[&] { d.OnSmoothTick(); }, "OnSmoothTick LuaGameDelegate"},
        {[&] { d.OnAfterTick(); }, "OnAfterTick LuaGameDelegate"},
        {[&] { d.OnPauseTick(); }, "OnPauseTick LuaGameDelegate"},
        {[&] { d.OnTickInput(); }, "OnTickInput LuaGameDelegate"},
        {[&] { d.OnInputEvent(2, 4000000000u); }, "OnInputEvent LuaGameDelegate 2 4000000000"},
        {[&] { d.OnInputConfigChanged(); }, "OnInputConfigChanged Game"},
        {[&] { d.OnScreenResolutionChanged(); }, "OnScreenResolutionChanged Game"},
        {[&] { d.OnBackPressed(); }, "OnBackPressed Game"},
        {[&] { d.OnXBoxLiveLoginFinished(); }, "OnXBoxLiveLoginFinished Game"},
        {[&] { d.OnLobbyUpdated(); }, "OnLobbyUpdated LuaGameDelegate"},
        {[&] { d.OnLobbyJoinRequested(); }, "OnLobbyJoinRequested LuaGameDelegate"},
        {[&] { d.OnLobbyGameStartRequest(7, -2, true, false); },
         "OnLobbyGameStartRequest LuaGameDelegate 7 -2 true false"},
        {[&] { d.OnLobbyError(5); }, "OnLobbyError LuaGameDelegate 5"},
        {[&] { d.OnGameHosted(1); }, "OnGameHosted LuaGameDelegate 1"},
        {[&] { d.OnGameJoined(2); }, "OnGameJoined LuaGameDelegate 2"},
        {[&] { d.OnGameDisconnected(3); }, "OnGameDisconnected LuaGameDelegate 3"},
        // No "Player" class is bound in this build: the player arrives as nil.
        {[&] { d.OnPlayerConnected(nullptr); }, "OnPlayerConnected LuaGameDelegate nil"},
        {[&] { d.OnPlayerReady(nullptr); }, "OnPlayerReady LuaGameDelegate nil"},
        {[&] { d.OnPlayerDisconnected(nullptr, 9); }, "OnPlayerDisconnected LuaGameDelegate nil 9"},
        {[&] { d.OnPlayerConnectionStall(nullptr); }, "OnPlayerConnectionStall LuaGameDelegate nil"},
        {[&] { d.OnPlayerConnectionResume(nullptr); }, "OnPlayerConnectionResume LuaGameDelegate nil"},
    };
    for (const Case& c : cases)
    {
        c.Hook();
        // Calls() empties the list, so a hook that fired twice or set off another one would show
        // up in its own case as "a|b".
        EXPECT_EQ(Calls(), c.Expected);
    }
    EXPECT_EQ(gLua.GetErrorCount(), 0);
    // Game hooks run on gGame itself.
    ASSERT_EQ(gLua.Execute("function Game:OnInit() sameGame = tostring(rawequal(self, gGame)) end"), 1);
    // Replacing Game.OnInit after the delegate exists still takes effect, so the hook is looked up
    // when it is called. rawequal compares identity without metamethods: self has to be the very
    // value held in gGame.
    d.OnInit();
    EXPECT_EQ(Global("sameGame"), "true");
}

// A script may leave out any hook of either class. The call then logs the variable and class names
// and returns, and later hooks still run.
TEST_F(LuaGameDelegateTest, MissingHookIsReportedAndSkipped)
{
    LuaGameDelegate d;
    // The recorder filled both entries, so they have to be cleared to stand for a script that
    // never defined them.
    ASSERT_EQ(gLua.Execute("LuaGameDelegate.OnPauseTick = nil Game.OnBackPressed = nil"), 1);
    testing::internal::CaptureStderr();
    d.OnPauseTick();
    d.OnBackPressed();
    d.OnTick();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Variable \"OnPauseTick\" is not function but nil in LuaGameDelegate class"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Variable \"OnBackPressed\" is not function but nil in Game class"), std::string::npos) << log;
    EXPECT_EQ(Calls(), "OnTick LuaGameDelegate");
    // The skipped calls must also take the nil and any pushed arguments off the stack; leftovers
    // would pile up in a state that lives as long as the game.
    EXPECT_EQ(lua_gettop(gLua.GetState()), 0);
}

// Covers the two hooks whose boolean answer the engine uses. They fall back differently when Lua
// gives no answer: CanSleep to true, OnPlayerConnecting to false.
TEST_F(LuaGameDelegateTest, AnswersComeBackFromLua)
{
    // The "return nil" case hands back something that is not a boolean, so the check named here is
    // expected to fail during this test.
    const TestSupport::ExpectedAssertions assertionsExpected{"lua_isboolean(L, index)"};
    LuaGameDelegate d;
    // Without a function: CanSleep answers true, OnPlayerConnecting false.
    testing::internal::CaptureStderr();
    // The recorder defines neither of these two functions, so both are still nil at this point.
    EXPECT_TRUE(d.CanSleep());
    EXPECT_FALSE(d.OnPlayerConnecting(1));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\"CanSleep\""), std::string::npos) << log;

    struct Case
    {
        const char* Script;
        bool CanSleep;
        bool Connecting;
    };
    // Nil reads as false for both hooks, whereas a script error counts as no answer and brings
    // back the default. CanSleep is thus false for "return nil" but true for error('broken').
    for (const Case& c : {Case{"return false", false, false}, Case{"return true", true, true},
                          Case{"return nil", false, false}, Case{"error('broken')", true, false}})
    {
        SCOPED_TRACE(c.Script);
        // Both functions get the same body, so a case compares how the two hooks read one and the
        // same answer.
        const std::string script = std::string("function LuaGameDelegate:CanSleep() ") + c.Script +
                                   " end function LuaGameDelegate:OnPlayerConnecting() " + c.Script + " end";
        ASSERT_EQ(gLua.Execute(script.c_str()), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(d.CanSleep(), c.CanSleep);
        EXPECT_EQ(d.OnPlayerConnecting(1), c.Connecting);
        testing::internal::GetCapturedStderr();
        // Checked after each case because the error path and the normal return clear the stack in
        // different ways.
        EXPECT_EQ(lua_gettop(gLua.GetState()), 0);
    }
}

TEST_F(LuaGameDelegateTest, GameDelegateUsesItsOwnLuaClass)
{
    TestGameDelegate d;
    // Registration comes first: it creates the class table that the next script writes to, with
    // LuaGameDelegate as its parent.
    gLua.RegisterClass("TestGameDelegate", "LuaGameDelegate");
    ASSERT_EQ(gLua.Execute("record(TestGameDelegate, 'OnTick')"), 1);
    d.OnTick();
    d.OnSmoothTick();  // inherited from the LuaGameDelegate class table
    d.OnInit();
    // The inherited OnSmoothTick still sees self as TestGameDelegate, so the parent supplies the
    // function and not the type. OnInit goes to Game whatever the delegate's class is.
    EXPECT_EQ(Calls(), "OnTick TestGameDelegate|OnSmoothTick TestGameDelegate|OnInit Game");
}

// A one-step grab is only requested by the command. OnTick begins the step and OnAfterTick ends
// it, so a delegate has to run both, in this order, for the profiler to return to idle.
TEST_F(LuaGameDelegateTest, LogicStepBracketsTheLuaProfilerStep)
{
    LuaGameDelegate d;
    gLua.ProfilerCommand("grabOneTick");
    ASSERT_EQ(LuaProfiler::GetState(), LuaProfiler::STATE_ONE_STEP_REQUESTED);
    d.OnTick();
    EXPECT_EQ(LuaProfiler::GetState(), LuaProfiler::STATE_GRABBING_ONE_STEP);
    d.OnAfterTick();
    EXPECT_EQ(LuaProfiler::GetState(), LuaProfiler::STATE_IDLE);
    // The bracketing must not swallow the hooks themselves, so both still reach Lua.
    EXPECT_EQ(Calls(), "OnTick LuaGameDelegate|OnAfterTick LuaGameDelegate");
}

// The first load happens before the files exist and must do no more than log the path. The same
// delegate then loads them once they are written, so the earlier failure isn't remembered.
TEST_F(LuaGameDelegateTest, MainScriptRunsFromCommonScripts)
{
    LuaGameDelegate d;
    testing::internal::CaptureStderr();
    d.OnLoadMainScript();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Cannot load script file: common/scripts/Main.lua"), std::string::npos) << log;

    WriteFile(Root + "/common/scripts/Main.lua", "mainRan = 'yes'\n");
    WriteFile(Root + "/common/scripts/DistributionMain.lua", "distributionRan = 'yes'\n");
    testing::internal::CaptureStderr();
    d.OnLoadMainScript();
    d.OnDistributionInit();
    d.OnDistributionClose();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Global("mainRan"), "yes");
    EXPECT_EQ(Global("distributionRan"), "yes");
    // The distribution hooks reach Game's ordinary OnInit and OnClose, and loading the main script
    // adds no recorded call of its own.
    EXPECT_EQ(Calls(), "OnInit Game|OnClose Game");
}

// Each script stores its own name in `ran`, which tells the files apart. MainMenu_Winter exists on
// purpose: if main menus did follow variations, that file would run and the case would fail.
TEST_F(LuaGameDelegateTest, SceneScriptsFollowTheSceneAndItsVariation)
{
    for (const char* name : {"Shelter", "Shelter_Winter", "MainMenu", "MainMenu_Winter"})
        WriteFile(Root + "/scenes/" + name + ".lua", std::string("ran = '") + name + "'\n");
    // The order matters, because SceneVariation is an index into this list: 0 is Summer, 1 is
    // Winter and 2 is already past the end.
    gProjectConfig.SceneVariations.Add(NameString("Summer"));
    gProjectConfig.SceneVariations.Add(NameString("Winter"));

    LuaGameDelegate d;
    struct Case
    {
        const char* Scene;
        uint8_t Variation;
        const char* Ran;
    };
    // For {"Shelter", 1} the index picks "Winter" and the name becomes "Shelter_Winter". An index
    // without an entry falls back to the plain scene, but a valid index whose file is missing does
    // not: variation 0 runs nothing, although Shelter.lua exists.
    const Case cases[] = {
        {nullptr, 1, "nil"},                // no scene: nothing runs
        {"Shelter", 255, "Shelter"},        // no variation
        {"Shelter", 1, "Shelter_Winter"},   // the variation's name follows
        {"Shelter", 2, "Shelter"},          // past the list: the scene itself
        {"MainMenu", 1, "MainMenu"},        // main menus have no variations
        {"Shelter", 0, "nil"},              // "Shelter_Summer" does not exist
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Scene ? c.Scene : "(none)");
        // Without this reset the value of the previous case would remain, and a case that should
        // run nothing would read the old name.
        ASSERT_EQ(gLua.Execute("ran = nil"), 1);
        gEntityManager.SetSceneFileName(c.Scene);
        gGame.SceneVariation = c.Variation;
        testing::internal::CaptureStderr();
        d.RunSceneLocalLuaFiles();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Global("ran"), c.Ran);
        // A missing scene script is normal, so it must stay silent, unlike a missing Main.lua.
        EXPECT_EQ(log.find("Cannot load script file"), std::string::npos) << log;
    }

    // Scripts reach it through the delegate's Lua class.
    gEntityManager.SetSceneFileName("Shelter");
    gGame.SceneVariation = 1;
    gLua.PushObjectAs(&d, "LuaGameDelegate");
    // lua_setglobal pops the object pushed above, which leaves the stack empty again.
    lua_setglobal(gLua.GetState(), "gDelegate");
    ASSERT_EQ(gLua.Execute("ran = nil gDelegate:RunSceneLocalLuaFiles()"), 1);
    EXPECT_EQ(Global("ran"), "Shelter_Winter");
    ASSERT_EQ(gLua.Execute("flags = tostring(gDelegate:IsSteamEnabled()) .. tostring(gDelegate:IsGameCenterEnabled())"),
              1);
    // The two answers are joined without a separator, so two times false reads "falsefalse".
    EXPECT_EQ(Global("flags"), "falsefalse");
}

// Of the files a scene may have, those present are reported by their mounted path, not by their
// place on disk. The "_hard" script is listed beside the plain one.
TEST_F(LuaGameDelegateTest, LocalSceneResourcesListWhatExists)
{
    WriteFile(Root + "/scenes/Shelter.SceneSequences", "x");
    WriteFile(Root + "/scenes/Shelter.lua", "x");
    WriteFile(Root + "/scenes/Shelter_hard.lua", "x");
    LuaGameDelegate d;
    DistributionResourceList list;
    d.ReportLocalSceneResources("Shelter", list);
    d.ReportLocalSceneResources("Shelter", list);  // nothing twice
    // Three files exist and the report ran twice; without a check for duplicates the list would
    // hold six.
    ASSERT_EQ(list.Files.Size(), 3);
    EXPECT_STREQ(list.Files[0].GetText(), "scenes/Shelter.SceneSequences");
    EXPECT_STREQ(list.Files[1].GetText(), "scenes/Shelter.lua");
    EXPECT_STREQ(list.Files[2].GetText(), "scenes/Shelter_hard.lua");
}
}  // namespace

TEST_F(LuaGameDelegateTest, ChatLinesAndJoinRequestsReachTheScript)
{
    LuaGameDelegate d;
    // Replaces the recorder's OnChatMessage, which would print the line as an object instead of
    // showing its type and length.
    ASSERT_EQ(gLua.Execute("function LuaGameDelegate:OnChatMessage(flag, kind, line)\n"
                           "  chat = tostring(flag) .. ' ' .. kind .. ' ' .. tolua.type(line) .. ' ' .. line:GetLength()\n"
                           "end\n"
                           "function LuaGameDelegate:OnPlayerConnecting(peer) asked = peer return peer == 1 end"),
              1);
    // The string is a temporary that dies at the end of this statement. The script therefore uses
    // it during the call and keeps just the text it builds, in which 5 is the length of "hello".
    d.OnChatMessage(true, 2, LuaUnicodeString(u"hello"));
    ASSERT_EQ(gLua.Execute("assert(chat == 'true 2 LuaUnicodeString 5', chat)"), 1);
    // The default answer is false, so true for peer 1 can only come from the script; peer 2 then
    // shows that the argument decides.
    EXPECT_TRUE(d.OnPlayerConnecting(1));
    EXPECT_FALSE(d.OnPlayerConnecting(2));
    ASSERT_EQ(gLua.Execute("assert(asked == 2)"), 1);
    EXPECT_EQ(lua_gettop(gLua.GetState()), 0);
}
