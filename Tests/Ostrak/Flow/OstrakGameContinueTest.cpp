// A game from its start to the second morning and back after a restart, on
// the sample data's configurations with a short day: the command line's new
// game begins it, the first morning saves it, the day ends by time, the
// evening's "NoScavengeButton" sends nobody out, the second morning saves
// again; a new session on
// the same documents folder continues it through the command line's
// continue and resumes at day 2.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "Core/FileSystem.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GamerProfile.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakFlowStateAskForScavenge.h"
#include "Ostrak/Flow/OstrakFlowStateShelterDay.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStart.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanel.h"
#include "Ostrak/UI/OstrakUIPanelMainMenu.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Flow/OstrakMorningTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
std::string Snapshot(RTTIPropertiesBase& object)
{
    std::string bytes(object.SolidSerialize(nullptr, 0), '\0');
    object.SolidSerialize(bytes.empty() ? nullptr : &bytes[0], 0);
    return bytes;
}

void Restore(RTTIPropertiesBase& object, const std::string& bytes)
{
    object.SolidDeserialize(bytes.data(), bytes.data() + bytes.size(), 0);
}

class OstrakGameContinueTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Root = TestSupport::MakeTempDir("continue");
        ASSERT_FALSE(Root.empty());
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountContainer(
            "common", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/common.dat").c_str(), 1, 0x5BD1E995, 8));
        ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
        SavedParams = Snapshot(gOstrakMainParams);
        SavedScenarios = Snapshot(gOstrakScenariosConfig);
        SavedClock = gOstrakCurrentDateTime;
        SavedDay = gOstrakGlobalState.CurrentDay;
        ASSERT_EQ(gOstrakMainParams.Load(), 1);
        ASSERT_EQ(gOstrakScenariosConfig.Load(), 1);
        gOstrakMainParams.DayDurationInSeconds = 30.0f;
    }
    void TearDown() override
    {
        EndSession();
        gOstrakScenariosConfig.Clear();
        Restore(gOstrakScenariosConfig, SavedScenarios);
        Restore(gOstrakMainParams, SavedParams);
        gOstrakCurrentDateTime = SavedClock;
        gOstrakGlobalState.Clear();
        gOstrakGlobalState.CurrentDay = SavedDay;
        gOstrakDiary.Clear();
        gOstrakScavengeReturnSystem.Reset();
        SceneFixture::TearDown();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }

    // A session of the game: its states and the default profile logged in
    // from the documents folder.
    QVOstrakGamerProfile* StartSession()
    {
        QVOstrakGamerProfile* profile = nullptr;
        TestSupport::Stderr([&] {
            gOstrakGameDelegate.CreateGameStates();
            gOstrakGameDelegate.AddProfile(OstrakGameDelegate::DEFAULT_PROFILE);
            if (gOstrakGameDelegate.LogIn(OstrakGameDelegate::DEFAULT_PROFILE, 0))
                profile = gOstrakGameDelegate.GetLoggedInProfile();
        });
        return profile;
    }
    void EndSession()
    {
        Flow.Stop();
        TestSupport::Stderr([] {
            gOstrakGameDelegate.DestroyGameStates();
            gOstrakGameDelegate.Shutdown();
        });
        GamerProfile::WaitForPendingSaves();
        gGame.SceneRequestPending = false;
    }
    // The command line's start, as the menu runs it.
    void Start(OstrakGameStart::Kind kind, const char* scenario)
    {
        OstrakGameStart::Request(kind, scenario);
        bool ran = false;
        TestSupport::Stderr([&] { ran = OstrakGameStart::RunPending(); });
        ASSERT_TRUE(ran);
    }
    // The shelter's scene exists: the game state starts the flow for it,
    // and the night state hands over to the morning. As in the sample's
    // shelter, the scene has a home keeping its climate, and each dweller
    // has its record in the diary (a dweller's personality adds it when it
    // joins; the fixture's dwellers have none). A new session's scene comes
    // with its level, as the delegate creates it once the level is loaded
    // (the session before took its scene along when its states closed).
    void EnterShelter()
    {
        if (!gOstrakScene)
            TestSupport::Stderr([] { OstrakScene::Create(NameString(), NameString()); });
        if (!gOstrakScene->GetHomeEntity())
        {
            OstrakItemEntity* home = MakeItem("Home", 0.0f);
            home->FindParameterIndex(NameString("OutsideTemperature"), true);
            home->FindParameterIndex(NameString("Heat"), true);
        }
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
            if (const OstrakGameEntity* dweller = gOstrakScene->GetDweller(i))
                if (!gOstrakDiary.FindCharacterByGuid(dweller->GetGUID()))
                {
                    OstrakPersonalInfo record;
                    record.Name = NameString(dweller->GetNameText());
                    record.CharacterGUID = dweller->GetGUID();
                    gOstrakDiary.AddCharacter(record);
                }
        bool (*hasHome)() = OstrakGameFlow::SceneHasHome;
        OstrakGameFlow::SceneHasHome = [] { return true; };
        TestSupport::Stderr([&] {
            Flow.StartForScene();
            Flow.SceneCreated();
        });
        OstrakGameFlow::SceneHasHome = hasHome;
    }
    // The morning, played until the shelter day takes over.
    void PlayMorning()
    {
        ASSERT_EQ(Flow.GetCurrentIndex(), int(OstrakGameFlow::STATE_DAY_BEGIN));
        for (int i = 0; i < 20 && Flow.GetCurrentIndex() == OstrakGameFlow::STATE_DAY_BEGIN; ++i)
        {
            Flow.GetCurrentState()->AddTime(0.5f, 0.5f);
            TestSupport::Stderr([&] { Flow.GetCurrentState()->Tick(); });
        }
        ASSERT_EQ(Flow.GetCurrentIndex(), int(OstrakGameFlow::STATE_SHELTER_DAY));
    }
    // The shelter day runs on gameplay time until the evening, a frame at a
    // time, and the scene keeps its climate each frame as the game's frames
    // do: the next morning rolls illness on the day's hourly samples.
    void PlayDay()
    {
        auto* day = dynamic_cast<OstrakFlowStateShelterDay*>(Flow.GetCurrentState());
        ASSERT_NE(day, nullptr);
        const float frame = 1.0f / 35.0f;
        TestSupport::Stderr([&] {
            for (int i = 0; i < 200 * 35 && Flow.GetCurrentIndex() == OstrakGameFlow::STATE_SHELTER_DAY; ++i)
            {
                gOstrakScene->TickHeat(frame);
                day->Advance(frame, frame);
            }
        });
        ASSERT_EQ(Flow.GetCurrentIndex(), int(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE));
    }
    std::string SaveFile(const char* suffix) const { return RecordFile(QVOstrakGamerProfile::SAVED_GAMES_FILE_NAME, suffix); }
    std::string RecordFile(const char* name, const char* suffix) const
    {
        return Root + "/" + OstrakGameDelegate::DEFAULT_PROFILE + "/" + name + suffix;
    }
    // A new game played to its second morning: the first morning saved it
    // to the base copy (stamp 1, day 0), the second to ".alt" (stamp 2, day 1).
    void PlayTwoMornings()
    {
        OstrakItemEntity* dweller = MakeItem("SampleDweller", 1.0f);
        for (const char* p : {"Wounded", "Sick", "Morale"})
            dweller->FindParameterIndex(NameString(p), true);
        gOstrakScene->AddDweller(dweller);
        QVOstrakGamerProfile* profile = StartSession();
        ASSERT_NE(profile, nullptr);
        Start(OstrakGameStart::NEW_GAME, "SampleScenario");
        EnterShelter();
        PlayMorning();
        PlayDay();
        auto* evening = dynamic_cast<OstrakFlowStateAskForScavenge*>(Flow.GetCurrentState());
        ASSERT_NE(evening, nullptr);
        TestSupport::Stderr([&] {
            evening->Advance(1.5f, 1.5f);
            evening->OnNoScavengeButton();
            evening->Advance(0.1f, 0.1f);
        });
        PlayMorning();
        ASSERT_EQ(gOstrakGlobalState.CurrentDay, 2u);
        EndSession();
        gOstrakGlobalState.Clear();
        gOstrakDiary.Clear();
        gOstrakCurrentDateTime = OstrakCurrentDateTime();
        // A new process: the stamps come from the files again.
        QVOstrakGamerProfile::SavedGamesStamp = 0;
    }
    uint32_t StampOf(const char* suffix) const
    {
        const std::string raw = TestSupport::ReadFile(SaveFile(suffix));
        uint32_t stamp = 0;
        if (raw.size() >= 12)
            std::memcpy(&stamp, raw.data() + 8, 4);
        return stamp;
    }
    // Writes `target` as the independent writer's spoiled copy of `source`.
    void Spoil(const char* source, uint32_t stamp, const char* kind, const char* target)
    {
        int status = 0;
        const std::string out = TestSupport::RunTestScript(
            "gamer_profile_fixture.py",
            "spoil '" + SaveFile(source) + "' " + std::to_string(stamp) + " " + kind + " '" + SaveFile(target) + "'",
            &status);
        ASSERT_EQ(status, 0) << out;
    }
    // Every record file of the profile, by name.
    std::map<std::string, std::string> RecordFiles() const
    {
        std::map<std::string, std::string> files;
        for (const char* name : {QVOstrakGamerProfile::SAVED_GAMES_FILE_NAME, QVOstrakGamerProfile::GAME_HISTORY_FILE_NAME,
                                 QVOstrakGamerProfile::GAME_LOG_FILE_NAME, QVOstrakGamerProfile::ACHIEVEMENTS_FILE_NAME})
            for (const char* suffix : {"", ".alt"})
                files[std::string(name) + suffix] = TestSupport::ReadFile(RecordFile(name, suffix));
        return files;
    }
    // The active panel of the "Game" state's overlay.
    static OstrakUIPanel* ActivePanel()
    {
        OstrakGameStateBase* game = gOstrakGameDelegate.FindGameState(NameString("Game"));
        OstrakPanelScreen* screen = game ? game->GetOverlayScreen() : nullptr;
        return screen ? screen->GetActiveUIPanel() : nullptr;
    }

    OstrakGameFlow Flow;
    std::string Root;
    std::string SavedParams;
    std::string SavedScenarios;
    OstrakCurrentDateTime SavedClock;
    uint32_t SavedDay = 0;
    // Its sessions begin days.
    const MorningTest::MorningRestored Morning;
};
class OstrakGameContinueSpoiledTest : public OstrakGameContinueTest, public testing::WithParamInterface<const char*>
{
};
}  // namespace

TEST_F(OstrakGameContinueTest, ANewGameSavedOnItsSecondMorningContinuesThereAfterARestart)
{
    OstrakItemEntity* dweller = MakeItem("SampleDweller", 1.0f);
    for (const char* p : {"Wounded", "Sick", "Morale"})
        dweller->FindParameterIndex(NameString(p), true);
    gOstrakScene->AddDweller(dweller);

    QVOstrakGamerProfile* profile = StartSession();
    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(profile->HasSavedGame());
    Start(OstrakGameStart::NEW_GAME, "SampleScenario");
    EXPECT_STREQ(gOstrakGlobalState.GameSetup.Info.ScenarioName.GetText(), "SampleScenario");
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 0u);

    // Day 1: saved at its morning, ended by time.
    EnterShelter();
    PlayMorning();
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 1u);
    ASSERT_TRUE(profile->HasSavedGame());
    const SimpleGUID game = profile->GetCurrentSave()->GUID;
    PlayDay();

    // The evening sends nobody out: the night passes at home.
    auto* evening = dynamic_cast<OstrakFlowStateAskForScavenge*>(Flow.GetCurrentState());
    ASSERT_NE(evening, nullptr);
    TestSupport::Stderr([&] { evening->Advance(1.5f, 1.5f); });
    ASSERT_EQ(evening->GetStep(), int(OstrakFlowStateAskForScavenge::STEP_CHOOSE));
    TestSupport::Stderr([&] {
        evening->OnNoScavengeButton();
        evening->Advance(0.1f, 0.1f);
    });

    // Day 2 begins and is saved.
    PlayMorning();
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 2u);
    // The diary as the second morning saved it.
    OstrakDiary savedDiary;
    const DynArray<uint8_t>& diaryBuffer = profile->GetCurrentSave()->DiaryBuffer;
    ASSERT_TRUE(
        savedDiary.Apply(reinterpret_cast<const char*>(diaryBuffer.GetData()), uint32_t(diaryBuffer.Size()), 1));
    ASSERT_GE(savedDiary.GetEntryCount(), 1);
    GamerProfile::WaitForPendingSaves();
    struct stat info;
    EXPECT_EQ(stat(SaveFile("").c_str(), &info), 0);
    EXPECT_EQ(stat(SaveFile(".alt").c_str(), &info), 0);
    EndSession();

    // A new session on the same documents folder: nothing of the old game
    // is live any more.
    gOstrakGlobalState.Clear();
    gOstrakDiary.Clear();
    gOstrakCurrentDateTime = OstrakCurrentDateTime();
    profile = StartSession();
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->HasSavedGame());
    EXPECT_EQ(profile->GetCurrentSave()->GUID, game);
    Start(OstrakGameStart::CONTINUE, nullptr);
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 1u);
    EXPECT_STREQ(gOstrakGlobalState.GameSetup.Info.ScenarioName.GetText(), "SampleScenario");
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), savedDiary.GetEntryCount());
    EXPECT_EQ(gOstrakDiary.GetEntry(0)->EventGUID, savedDiary.GetEntry(0)->EventGUID);
    EnterShelter();
    PlayMorning();
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 2u);
    EXPECT_EQ(profile->GetCurrentSave()->GUID, game);
}

// The newest copy passes its checksum and inflates, but its game does not
// read (the independent writer's zeros, or the record with bytes behind it):
// continue takes the older copy's day, and the next save replaces the bad
// copy with a stamp above it, so the good copy stays.
TEST_P(OstrakGameContinueSpoiledTest, ANewestCopyThatDoesNotReadContinuesTheOlderDay)
{
    PlayTwoMornings();
    // The copy of the second morning (day 1) is the newer one; the other
    // becomes a newer copy that does not read.
    const bool altNewer = StampOf(".alt") > StampOf("");
    const char* good = altNewer ? ".alt" : "";
    const char* spoiled = altNewer ? "" : ".alt";
    const uint32_t newest = StampOf(good) + 1;
    Spoil(good, newest, GetParam(), spoiled);
    const std::string goodBytes = TestSupport::ReadFile(SaveFile(good));

    QVOstrakGamerProfile* profile = StartSession();
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->HasSavedGame());
    EXPECT_FALSE(profile->IsSavedGameUnreadable());
    EXPECT_EQ(QVOstrakGamerProfile::SavedGamesStamp, newest);
    Start(OstrakGameStart::CONTINUE, nullptr);
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 1u);
    EXPECT_EQ(ActivePanel(), nullptr);

    // The morning's save goes over the bad copy, above its stamp.
    EnterShelter();
    PlayMorning();
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 2u);
    GamerProfile::WaitForPendingSaves();
    EXPECT_TRUE(TestSupport::ReadFile(SaveFile(good)) == goodBytes);
    EXPECT_EQ(StampOf(spoiled), newest + 1);
    EndSession();

    QVOstrakGamerProfile::SavedGamesStamp = 0;
    gOstrakGlobalState.Clear();
    profile = StartSession();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(QVOstrakGamerProfile::SavedGamesStamp, newest + 1);
    Start(OstrakGameStart::CONTINUE, nullptr);
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 1u);
}
INSTANTIATE_TEST_SUITE_P(Kinds, OstrakGameContinueSpoiledTest, testing::Values("zeros", "trailing"));

// Neither copy reads: the player is told, a new game begins, and no file of
// the profile changes until the message is closed, though the morning saves.
TEST_F(OstrakGameContinueTest, NoCopyThatReadsTellsThePlayerAndWritesNothingUntilTheMessageCloses)
{
    PlayTwoMornings();
    const uint32_t newest = std::max(StampOf(""), StampOf(".alt"));
    Spoil("", newest + 1, "zeros", "");
    Spoil(".alt", newest + 2, "trailing", ".alt");
    const std::map<std::string, std::string> before = RecordFiles();

    QVOstrakGamerProfile* profile = StartSession();
    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(profile->HasSavedGame());
    EXPECT_TRUE(profile->IsSavedGameUnreadable());
    Start(OstrakGameStart::CONTINUE, nullptr);
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 0u);
    // The state's screen comes with the scene (the host check sees the box);
    // here the writes wait for it.
    EXPECT_TRUE(profile->AreWritesHeld());

    EnterShelter();
    PlayMorning();
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 1u);
    GamerProfile::WaitForPendingSaves();
    EXPECT_TRUE(RecordFiles() == before);

    // The box closed: the new game's records are written, over the
    // unreadable copies.
    TestSupport::Stderr([&] { profile->ReleaseHeldWrites(); });
    EXPECT_FALSE(profile->AreWritesHeld());
    GamerProfile::WaitForPendingSaves();
    const std::map<std::string, std::string> after = RecordFiles();
    EXPECT_FALSE(after.at(QVOstrakGamerProfile::SAVED_GAMES_FILE_NAME) ==
                 before.at(QVOstrakGamerProfile::SAVED_GAMES_FILE_NAME));
    EXPECT_FALSE(after.at(std::string(QVOstrakGamerProfile::GAME_LOG_FILE_NAME)) ==
                 before.at(std::string(QVOstrakGamerProfile::GAME_LOG_FILE_NAME)));
    EndSession();
    gOstrakGlobalState.Clear();
    profile = StartSession();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->HasSavedGame());
    EXPECT_FALSE(profile->IsSavedGameUnreadable());
}

// Neither copy reads and the player comes through the menu: both menus offer
// to continue, and continue takes the game state's path, which begins a new
// game, tells the player and holds every write until the message closes.
TEST_F(OstrakGameContinueTest, TheMenusContinueALostGameAndThePlayerIsTold)
{
    PlayTwoMornings();
    const uint32_t newest = std::max(StampOf(""), StampOf(".alt"));
    Spoil("", newest + 1, "trailing", "");
    Spoil(".alt", newest + 2, "zeros", ".alt");
    const std::map<std::string, std::string> before = RecordFiles();

    QVOstrakGamerProfile* profile = StartSession();
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->IsSavedGameUnreadable());
    // The menus' panels come from the sample's templates.
    ASSERT_TRUE(FileSystem::MountContainer(
        "templates", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/templates.dat").c_str(), 4, 0x5BD1E995, 8));
    TestSupport::Stderr([] {
        ResourceList::InstallPreloader();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
    });
    OstrakGameStateBase* menuState = gOstrakGameDelegate.FindGameState(NameString("Menu"));
    ASSERT_NE(menuState, nullptr);
    TestSupport::Stderr([&] { gOstrakGameDelegate.MakeCurrentState(menuState); });
    OstrakPanelScreen* screen = menuState->GetOverlayScreen();
    ASSERT_NE(screen, nullptr);
    for (const char* name : {"NarrelModeMainMenu", "MainMenu"})
    {
        gOstrakGameDelegate.OpenUIPanel(name, nullptr, true);
        auto* menu = static_cast<OstrakUIPanelMainMenu*>(screen->GetPanel(NameString(name)));
        ASSERT_NE(menu, nullptr) << name;
        UIElement* label = menu->GetSurviveButton() ? menu->GetSurviveButton()->FindElementByName("BUTTON_NAME")
                                                    : nullptr;
        ASSERT_TRUE(label && label->IsUITextBase()) << name;
        EXPECT_STREQ(static_cast<UITextBase*>(label)->GetLocalizationKey().GetTextSafe(), "UI/Menu/Continue") << name;
    }

    // The classic menu is the one open now.
    auto* menu = static_cast<OstrakUIPanelMainMenu*>(screen->GetPanel(NameString("MainMenu")));
    gOstrakGlobalState.TownName = NameString("Town");
    TestSupport::Stderr([&] { menu->SimulateClick(menu->GetSurviveButton()); });
    EXPECT_EQ(gOstrakGlobalState.CurrentDay, 0u);
    EXPECT_TRUE(profile->AreWritesHeld());
    GamerProfile::WaitForPendingSaves();
    EXPECT_TRUE(RecordFiles() == before);
    gOstrakGameDelegate.MenuClickGuard = false;
    OstrakUIPanel::ClearCloseState();
    EndSession();
    TestSupport::Stderr([] {
        gTemplateManager.Close();
        gResourceManager.Close();
    });
}
#endif
