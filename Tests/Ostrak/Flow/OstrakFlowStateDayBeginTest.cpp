// The logged-in profile's script hooks and the morning's save: log-in runs
// the profile's Lua "OnInit" before the records are read, entering the day
// begin hands the day to the profile (history, log, saved game written), and
// the delegate's shutdown runs "OnRelease".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/GamerProfile.h"
#include "Engine/Framework/LuaWrapper.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Flow/OstrakFlowStateDayBegin.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
TEST(OstrakFlowStateDayBeginTest, ProfileHooksAndTheMorningSave)
{
    const std::string root = TestSupport::MakeTempDir("daybegin");
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(FileSystem::MountDirectory("project", root.c_str()));
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    LuaBindings::OpenGame(gLua.GetState());
    ASSERT_EQ(gLua.Execute("Hooks = ''\n"
                           "function QVOstrakGamerProfile:OnInit()\n"
                           "  Hooks = Hooks .. 'init '\n"
                           "  GameConsole:Print('hook OnInit')\n"
                           "end\n"
                           "function QVOstrakGamerProfile:OnRelease() Hooks = Hooks .. 'release ' end\n"),
              1);
    const uint32_t savedDay = gOstrakGlobalState.CurrentDay;

    ASSERT_TRUE(gOstrakGameDelegate.AddProfile("Tester"));
    testing::internal::CaptureStderr();
    const bool loggedIn = gOstrakGameDelegate.LogIn("Tester", 0);
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loggedIn);
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    ASSERT_NE(profile, nullptr);
    // The hook first, then the records.
    const size_t hook = log.find("hook OnInit");
    const size_t records = log.find("QVOstrakGamerProfile::LoadRecords [Tester]");
    ASSERT_NE(hook, std::string::npos) << log;
    ASSERT_NE(records, std::string::npos) << log;
    EXPECT_LT(hook, records);
    EXPECT_FALSE(profile->HasSavedGame());
    // A second initialisation fails and calls no hook.
    EXPECT_FALSE(profile->Init(NameString("Tester")));

    // The morning of day 3: the game history, the game log and a saved game
    // of the running game, written to the profile's files.
    profile->ClearSavesAndAddPlaythrough();
    gOstrakGlobalState.CurrentDay = 3;
    {
        OstrakGameFlow flow;
        ASSERT_NE(dynamic_cast<OstrakFlowStateDayBegin*>(flow.GetState(OstrakGameFlow::STATE_DAY_BEGIN)), nullptr);
        flow.SwitchTo(OstrakGameFlow::STATE_DAY_BEGIN);
        EXPECT_EQ(flow.GetCurrentState()->GetStep(), 0);
        EXPECT_TRUE(flow.GetCurrentState()->RunsScene());
        flow.Stop();
    }
    ASSERT_TRUE(profile->HasSavedGame());
    OstrakGlobalState scratch;
    ASSERT_TRUE(profile->GetCurrentSave()->Apply(scratch));
    EXPECT_EQ(scratch.CurrentDay, 3u);
    ASSERT_EQ(profile->GetGameLog().Playthroughs.Size(), 1);
    EXPECT_EQ(profile->GetGameLog().Playthroughs[0].DaysSurvived, 3u);
    GamerProfile::WaitForPendingSaves();
    struct stat info;
    EXPECT_EQ(stat((root + "/Tester/narrelsavedgames_cloud_release").c_str(), &info), 0);

    TestSupport::Stderr([] { gOstrakGameDelegate.Shutdown(); });
    GamerProfile::WaitForPendingSaves();
    ASSERT_EQ(gLua.Execute("assert(Hooks == 'init release ', Hooks)"), 1);
    gOstrakGlobalState.CurrentDay = savedDay;
    gOstrakGlobalState.Clear();
    testing::internal::CaptureStderr();
    gLua.Close();
    testing::internal::GetCapturedStderr();
    FileSystem::UnmountAll();
    TestSupport::RemoveTree(root);
}
}  // namespace
