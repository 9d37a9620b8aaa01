// The logged-in profile's script hooks and the morning's save: log-in runs
// the profile's Lua "OnInit" before the records are read, entering the day
// begin hands the day to the profile (history, log, saved game written), and
// the delegate's shutdown runs "OnRelease".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/GamerProfile.h"
#include "Engine/Framework/LuaWrapper.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakFlowStateDayBegin.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakSavedGameHash.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Flow/OstrakMorningTestSupport.h"

namespace
{
// Two independent traces check the hooks. The Lua global Hooks gathers the calls in order over the
// whole test, while the line printed by OnInit fixes that hook's place in the console log.
TEST(OstrakFlowStateDayBeginTest, ProfileHooksAndTheMorningSave)
{
    const MorningTest::MorningRestored morning;
    const std::string root = TestSupport::MakeTempDir("daybegin");
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(FileSystem::MountDirectory("project", root.c_str()));
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    LuaBindings::OpenGame(gLua.GetState());
    // This must come after OpenGame, since the functions are added to the QVOstrakGamerProfile
    // table and a missing table would make the chunk fail, and before the log-in that calls
    // OnInit. Execute gives 1 for a chunk that ran.
    ASSERT_EQ(gLua.Execute("Hooks = ''\n"
                           "function QVOstrakGamerProfile:OnInit()\n"
                           "  Hooks = Hooks .. 'init '\n"
                           "  GameConsole:Print('hook OnInit')\n"
                           "end\n"
                           "function QVOstrakGamerProfile:OnRelease() Hooks = Hooks .. 'release ' end\n"),
              1);
    const uint32_t savedDay = gOstrakGlobalState.CurrentDay;
    const OstrakCurrentDateTime savedClock = gOstrakCurrentDateTime;

    ASSERT_TRUE(gOstrakGameDelegate.AddProfile("Tester"));
    testing::internal::CaptureStderr();
    const bool loggedIn = gOstrakGameDelegate.LogIn("Tester", 0);
    // Flush while the capture is still open, so that buffered console lines land in the captured
    // text. The log-in result is asserted only after the capture ends, because returning early
    // would leave it open and the next CaptureStderr would abort.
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
    // The day is set before the state is entered because the save takes the day as it stands on
    // entry. The second test shows the counter moving on afterwards.
    gOstrakGlobalState.CurrentDay = 3;
    {
        // Nothing steps the flow between SwitchTo and Stop, so the save and log checked below come
        // from entering the state and not from later frames.
        OstrakGameFlow flow;
        ASSERT_NE(dynamic_cast<OstrakFlowStateDayBegin*>(flow.GetState(OstrakGameFlow::STATE_DAY_BEGIN)), nullptr);
        flow.SwitchTo(OstrakGameFlow::STATE_DAY_BEGIN);
        EXPECT_EQ(flow.GetCurrentState()->GetStep(), 0);
        EXPECT_FALSE(flow.GetCurrentState()->RunsScene());
        flow.Stop();
    }
    ASSERT_TRUE(profile->HasSavedGame());
    // The save is applied to a separate state, so the 3 read back comes from the saved buffer and
    // not from the live counter.
    OstrakGlobalState scratch;
    ASSERT_TRUE(profile->GetCurrentSave()->Apply(scratch));
    EXPECT_EQ(scratch.CurrentDay, 3u);
    ASSERT_EQ(profile->GetGameLog().Playthroughs.Size(), 1);
    EXPECT_EQ(profile->GetGameLog().Playthroughs[0].DaysSurvived, 3u);
    // Files are written in the background, so the stat has to wait for pending saves or it could
    // run before the file exists.
    GamerProfile::WaitForPendingSaves();
    struct stat info;
    EXPECT_EQ(stat((root + "/Tester/narrelsavedgames_cloud_release").c_str(), &info), 0);

    // Shutdown has to come before gLua.Close, since OnRelease runs in that Lua state and Hooks is
    // read from it just after.
    TestSupport::Stderr([] { gOstrakGameDelegate.Shutdown(); });
    GamerProfile::WaitForPendingSaves();
    // The exact string proves one OnInit and one OnRelease in that order; the refused second Init
    // would have added another 'init '. Passing Hooks as the assert message shows the real
    // sequence on failure.
    ASSERT_EQ(gLua.Execute("assert(Hooks == 'init release ', Hooks)"), 1);
    gOstrakGlobalState.CurrentDay = savedDay;
    gOstrakGlobalState.Clear();
    gOstrakCurrentDateTime = savedClock;
    testing::internal::CaptureStderr();
    gLua.Close();
    testing::internal::GetCapturedStderr();
    FileSystem::UnmountAll();
    TestSupport::RemoveTree(root);
}

// The morning's save as an independent reader sees the files: the first
// morning writes "narrelsavedgames_cloud_release", the next one its ".alt"
// copy; each holds the whole saved-games record with one saved game. A save
// whose first entry is empty counts as none, and a damaged one does not load.
TEST(OstrakFlowStateDayBeginTest, TheMorningSaveAsFilesAndItsLoad)
{
    const MorningTest::MorningRestored morning;
    const std::string root = TestSupport::MakeTempDir("daybeginsave");
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(FileSystem::MountDirectory("project", root.c_str()));
    const uint32_t savedDay = gOstrakGlobalState.CurrentDay;
    const OstrakCurrentDateTime savedClock = gOstrakCurrentDateTime;
    const NameString savedTimeline = gOstrakGlobalState.GameSetup.ActiveTimelineName;
    const char* user = OstrakGameDelegate::DEFAULT_PROFILE;
    ASSERT_TRUE(gOstrakGameDelegate.AddProfile(user));
    testing::internal::CaptureStderr();
    const bool loggedIn = gOstrakGameDelegate.LogIn(user, 0);
    GameConsole::Flush();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loggedIn);
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    ASSERT_NE(profile, nullptr);
    profile->ClearSavesAndAddPlaythrough();
    gOstrakGlobalState.CurrentDay = 0;
    gOstrakGlobalState.GameSetup.ActiveTimelineName = NameString("SampleTimeline");

    const std::string file = root + "/" + user + "/" + QVOstrakGamerProfile::SAVED_GAMES_FILE_NAME;
    // The day counter carries over between passes: the first morning saves day 0 and leaves 1, the
    // second saves day 1 and leaves 2. The path is the suffix of the file that morning writes.
    const struct
    {
        const char* path;
        uint32_t dayAfter;
    } mornings[] = {{"", 1}, {".alt", 2}};
    for (const auto& morning : mornings)
    {
        SCOPED_TRACE(morning.path);
        {
            // A new flow for each pass makes the state get entered afresh.
            OstrakGameFlow flow;
            testing::internal::CaptureStderr();
            flow.SwitchTo(OstrakGameFlow::STATE_DAY_BEGIN);
            flow.Stop();
            GameConsole::Flush();
            testing::internal::GetCapturedStderr();
        }
        GamerProfile::WaitForPendingSaves();
        EXPECT_EQ(gOstrakGlobalState.CurrentDay, morning.dayAfter);
        EXPECT_EQ(gOstrakCurrentDateTime.DayOfWar, morning.dayAfter);
        EXPECT_TRUE(gOstrakCurrentDateTime.Day);
        ASSERT_TRUE(profile->HasSavedGame());
        const OstrakSavedGameData* save = profile->GetCurrentSave();
        // 16 bytes make 32 hex digits plus the terminator. Each write puts two digits and a zero
        // at 2 * i, and the next write covers that zero.
        char guid[33] = {};
        for (int i = 0; i < 16; ++i)
            std::snprintf(guid + 2 * i, 3, "%02x", save->GUID.Bytes[i]);
        // Starts as a failure value, so a status that is never set cannot pass for success.
        int status = -1;
        const std::string facts =
            TestSupport::RunTestScript("ostrak_saved_games_fixture.py", "read '" + file + morning.path + "'", &status);
        ASSERT_EQ(status, 0) << facts;
        char hash[16];
        std::snprintf(hash, sizeof hash, "hash %08x", unsigned(OstrakSavedGameHash(*save)));
        // Sizes come from the save in memory, in the order the reader prints them, so the file
        // must agree with it. The literal 0 is a buffer expected to be empty.
        const std::string sizes = std::to_string(save->GlobalStateBuffer.Size()) + " " +
                                  std::to_string(save->DiaryBuffer.Size()) + " 0 " +
                                  std::to_string(save->CurrentDateTimeBuffer.Size()) + " " +
                                  std::to_string(save->ShelterAttackSystemBuffer.Size()) + " " +
                                  std::to_string(save->ScavengeReturnSystemBuffer.Size()) + " " +
                                  std::to_string(save->TraumaSystemBuffer.Size()) + " " +
                                  std::to_string(save->VisitSystemBuffer.Size());
        // The literals are wrapped in std::string because a braced list in a range-for needs a
        // single element type. Searching with the newline keeps "saves 1" from matching "saves
        // 10". One save after the second morning too means it replaces the first.
        for (const std::string& line :
             {std::string("id BABEFACE"), std::string("streamend 1"), std::string("crc 1"), std::string("dwellers 0"),
              std::string("wrapper 0dd0adde02000000"), std::string("saves 1"), std::string("present 1"),
              std::string("savedgame 0dd0adde03000000"), "buffers " + sizes, std::string("flags 00000000"),
              std::string("guid ") + guid, std::string(hash), std::string("timeline SampleTimeline"),
              std::string("consumed 1")})
            EXPECT_NE(facts.find(line + "\n"), std::string::npos) << line << "\n" << facts;
        const size_t raw = facts.find("rawsize ");
        ASSERT_NE(raw, std::string::npos);
        // The start values differ, so the equality below cannot hold by default.
        unsigned rawSize = 0, payload = 1;
        ASSERT_EQ(std::sscanf(facts.c_str() + raw, "rawsize %u payload %u", &rawSize, &payload), 2);
        EXPECT_EQ(rawSize, payload);
    }

    // The saved game loads, and the live systems written again hash as the
    // save; one with a damaged buffer does not load, and says so.
    {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(profile->LoadCurrentSave());
        GameConsole::Flush();
        const std::string loaded = testing::internal::GetCapturedStderr();
        char line[80];
        const unsigned hash = OstrakSavedGameHash(*profile->GetCurrentSave());
        // The live systems are hashed after the load, as the message reports them. Day 1 is
        // expected although the counter had reached 2, because the second morning saved before
        // advancing.
        std::snprintf(line, sizeof line, "Saved game: hash %08x loaded on day 1, %08x as read",
                      OstrakLoadedGameHash(*profile->GetCurrentSave()), hash);
        EXPECT_NE(loaded.find(line), std::string::npos) << loaded;
    }
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 1u);
    OstrakSavedGameData* save = profile->GetCurrentSave();
    // Cuts three bytes from the buffer in memory only. LoadCurrentSave works from this object, so
    // the files on disk play no part in the failure.
    save->GlobalStateBuffer.Resize(save->GlobalStateBuffer.Size() - 3);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile->LoadCurrentSave());
    GameConsole::Flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("LoadCurrentSave [iPhoneDefUser]: the saved game does not read"), std::string::npos) << log;

    // An empty first entry counts as no save; the next save fills it.
    DynArray<OstrakSavedGameData*>& saves = profile->GetSavedGames().Save.Saves;
    delete saves[0];
    // The array owns its entries through raw pointers, so the slot is nulled right after the
    // delete. The array keeps its size of 1, and the next save must fill this slot instead of
    // appending a second entry.
    saves[0] = nullptr;
    EXPECT_FALSE(profile->HasSavedGame());
    EXPECT_FALSE(profile->LoadCurrentSave());
    TestSupport::Stderr([profile] { profile->SaveCurrentGame(); });
    ASSERT_EQ(saves.Size(), 1);
    ASSERT_NE(saves[0], nullptr);
    EXPECT_TRUE(profile->LoadCurrentSave());

    TestSupport::Stderr([] { gOstrakGameDelegate.Shutdown(); });
    GamerProfile::WaitForPendingSaves();
    // Clear comes before the saved fields are put back, so it cannot wipe them. The diary and
    // scavenge system are emptied too, as they are global and would carry state into later tests.
    gOstrakGlobalState.Clear();
    gOstrakGlobalState.CurrentDay = savedDay;
    gOstrakGlobalState.GameSetup.ActiveTimelineName = savedTimeline;
    gOstrakCurrentDateTime = savedClock;
    gOstrakDiary.Clear();
    gOstrakScavengeReturnSystem.Reset();
    FileSystem::UnmountAll();
    TestSupport::RemoveTree(root);
}
}  // namespace
