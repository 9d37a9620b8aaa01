#include <gtest/gtest.h>

#include <string>

#include "Core/CoreConfig.h"
#include "Core/CoreInit.h"
#include "Core/FileSystem.h"
#include "Core/Semaphore.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/SampleDataTestSupport.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/ConsoleScreen.h"
#include "Engine/UI/UITextBase.h"
#include "Tests/Engine/Framework/GameTestSupport.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "iPhone/ExternalAnalyticsEvent.h"

namespace
{
// The device's settings: compiled binary data.
class BinaryDataConfig : public CoreConfig
{
public:
    bool IsStandaloneBuild() override { return true; }
};

class GameLifecycleTest : public GameFixture
{
protected:
    void SetUp() override
    {
        PreviousConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        GameFixture::SetUp();
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        // A switch without a started entity manager still made a scene root;
        // it goes with the test.
        if (!gEntityManager.IsInitialized())
            gEntityManager.Clear();
        SetCoreConfig(PreviousConfig);
    }

    // The log of a block of code (the console writes straight to stderr).
    template <class F>
    std::string LogOf(F&& f)
    {
        testing::internal::CaptureStderr();
        f();
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }

    BinaryDataConfig Config;
    CoreConfig* PreviousConfig = nullptr;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

TEST_F(GameLifecycleTest, InitRunsItsHooksWithInputBlocked)
{
    EXPECT_EQ(gBrenilRenderer.GetGameDelegate(), &Delegate);
    LogOf([] { gGame.Close(); });
    Delegate.Take();
    EXPECT_FALSE(gGame.IsActive());
    // A renderer started after the game closed must not reach its delegate.
    EXPECT_EQ(gBrenilRenderer.GetGameDelegate(), nullptr);
    LogOf([this] { gGame.Init(nullptr, 640, 480, &Delegate, 0, 0); });
    EXPECT_EQ(gBrenilRenderer.GetGameDelegate(), &Delegate);
    // Entities left live by earlier scenes are initialised between the two.
    std::string log = Delegate.Take();
    const size_t created = log.find("Created ");
    if (created != std::string::npos)
        log.erase(created, 8);
    EXPECT_EQ(log, "OnLoadMainScript OnInit OnAfterInit ");
    EXPECT_TRUE(Delegate.BlockedDuringInit);
    EXPECT_FALSE(GameInput::IsInputBlocked());
    EXPECT_TRUE(gGame.IsActive());
    EXPECT_FALSE(gGame.HardwareCursorEnabled);
    EXPECT_EQ(gGame.ScreenWidth, 640u);
    // The UI learns the drawable's size before the scripts build screens.
    EXPECT_EQ(UIScreen::GetPhysicalScreenResolution().x, 640.0f);
    EXPECT_EQ(UIScreen::GetPhysicalScreenResolution().y, 480.0f);
    EXPECT_NE(gGame.CameraController, nullptr);
    EXPECT_NE(gGame.ScriptCallScheduler, nullptr);
    EXPECT_EQ(gGame.GetLogicStepCounter(), 0u);
}

TEST_F(GameLifecycleTest, SceneRequestsAreLimitedToTheProjectsVariations)
{
    const struct
    {
        int VariationCount;
        uint32_t Requested;
        uint32_t Stored;
    } cases[] = {{3, 7, 2}, {3, 1, 1}, {3, 255, 255}, {0, 4, 255}};
    for (const auto& c : cases)
    {
        gProjectConfig.SceneVariations.Clear();
        for (int i = 0; i < c.VariationCount; ++i)
            gProjectConfig.SceneVariations.Add(NameString("Winter"));
        gGame.SwitchScene("Somewhere", 0, c.Requested, nullptr);
        EXPECT_EQ(gGame.PendingSceneVariation, c.Stored) << c.VariationCount << " " << c.Requested;
    }
    gProjectConfig.SceneVariations.Clear();
    EXPECT_TRUE(gGame.IsSceneSwitchPending());
    EXPECT_TRUE(gGame.IsLastSwitchedSceneEqual("Somewhere"));
    EXPECT_EQ(Delegate.Take(), "OnSceneRequest(Somewhere) OnSceneRequest(Somewhere) OnSceneRequest(Somewhere) "
                               "OnSceneRequest(Somewhere) ");
    gGame.SceneRequestPending = false;
}

TEST_F(GameLifecycleTest, ARefusedRequestLeavesNoSceneName)
{
    Delegate.AcceptScenes = false;
    gGame.SwitchScene("Elsewhere", 0, 255, nullptr);
    EXPECT_FALSE(gGame.IsSceneSwitchPending());
    EXPECT_EQ(gGame.GetPendingSceneName(), nullptr);
    EXPECT_TRUE(gGame.IsLastSwitchedSceneEqual(""));
}

TEST_F(GameLifecycleTest, SwitchWithoutSceneDataStillRunsEveryHookAndAFrameOfNoLogic)
{
    gGame.SwitchScene("NoSuchScene", 0, 255, nullptr);
    Delegate.Take();
    ManualClock::Advance(0.5);
    const std::string log = LogOf([] { gGame.Tick(); });
    EXPECT_EQ(Delegate.Take(),
              "OnSwitchScene(NoSuchScene) OnSwitchSceneAfterNetEntitiesDestroyed OnDuringSwitchScene Created "
              "OnAfterSwitchScene OnFirstGameplaySceneLoaded OnSceneSwitchFinished "
              "OnTickInput OnSmoothTick OnEndOfTick ");
    EXPECT_EQ(gEntityManager.GetSceneFileName(), nullptr);
    EXPECT_TRUE(Contains(log, "Scene switched in")) << log;
    EXPECT_FALSE(gGame.IsSceneSwitchPending());
    EXPECT_EQ(gGame.PendingSceneFlags, 0);

    // The first gameplay scene is reported once; a scene marked as not
    // gameplay does not count.
    gGame.SwitchScene("NoSuchScene", 0, 255, nullptr);
    LogOf([] { gGame.Tick(); });
    EXPECT_FALSE(Contains(Delegate.Take(), "OnFirstGameplaySceneLoaded"));
}

TEST_F(GameLifecycleTest, TheFrameThatSwitchedRunsOneStepOfNoTimeInSubStepMode)
{
    Delegate.FixedStep = false;
    gGame.SwitchScene("NoSuchScene", 0, 255, nullptr);
    ManualClock::Advance(0.3);
    Delegate.Steps.clear();
    LogOf([] { gGame.Tick(); });
    ASSERT_EQ(Delegate.Steps.size(), 1u);
    EXPECT_EQ(Delegate.Steps[0], 0.0f);
}

TEST_F(GameLifecycleTest, KeepLoadingScreenAfterSwitchLeavesItShown)
{
    UIScreen loading;
    gGame.SetLoadingUIScreen(&loading, false, true, false);
    Semaphore start;
    start.Create(1);  // the platform has already let go
    gGame.SwitchScene("NoSuchScene", NEWSCENEREQUEST_KEEPLOADINGSCREENAFTERSWITCH, 255, &start);
    LogOf([] { gGame.Tick(); });
    EXPECT_TRUE(gGame.IsLoadingScreenShown());
    gGame.TurnLoadingScreenOff();

    // Without the flag a semaphore not yet signalled takes the screen down first.
    start.Signal();
    gGame.SwitchScene("NoSuchScene", 0, 255, &start);
    LogOf([] { gGame.Tick(); });
    EXPECT_FALSE(gGame.IsLoadingScreenShown());
    gGame.SetLoadingUIScreen(nullptr, false, true, false);
    start.Destroy();
}

TEST_F(GameLifecycleTest, QuitTwiceQuitsOnce)
{
    const std::string log = LogOf([] {
        gGame.Quit();
        gGame.Quit();
    });
    EXPECT_EQ(Delegate.Take(), "OnQuit ");
    EXPECT_TRUE(gGame.IsQuitRequested());
    EXPECT_NE(log.find("gGame::Quit"), log.rfind("gGame::Quit"));  // logged both times
    gGame.QuitRequested = false;
}

TEST_F(GameLifecycleTest, CloseWaitsForTheDelegateBySleepingThenGivesUp)
{
    Delegate.RefusedCloses = 3;
    const Time before = Game::Now();
    LogOf([] { gGame.Close(); });
    EXPECT_EQ(Delegate.CanCloseCalls, 4);
    EXPECT_EQ(Delegate.Take(), "OnClose OnAfterClose ");
    EXPECT_GE((Game::Now() - before).ToMilliseconds(), 29.0f);  // slept between the polls
    EXPECT_FALSE(gGame.IsActive());
    EXPECT_EQ(gGame.CameraController, nullptr);
    EXPECT_EQ(gGame.ScriptCallScheduler, nullptr);

    // A delegate that never agrees holds the close up for ten seconds only.
    LogOf([this] { gGame.Init(nullptr, 1280, 720, &Delegate, 0, 0); });
    Delegate.RefusedCloses = 1 << 30;
    Delegate.CanCloseCalls = 0;
    const Time start = Game::Now();
    LogOf([] { gGame.Close(); });
    // On the fixture's manual clock, which only the close's own sleeps move:
    // ten seconds of 10 ms polls, whatever the machine is doing meanwhile.
    const float waited = (Game::Now() - start).ToSeconds();
    EXPECT_FLOAT_EQ(waited, 10.0f);
    EXPECT_EQ(Delegate.CanCloseCalls, 1001);
    EXPECT_FALSE(gGame.IsActive());
    Delegate.RefusedCloses = 0;
    LogOf([this] { gGame.Init(nullptr, 1280, 720, &Delegate, 0, 0); });
}

TEST_F(GameLifecycleTest, OverlaysAndPausesDeactivateOnce)
{
    gGame.OnDeactivate(true);
    gGame.OnDeactivate(true);
    EXPECT_EQ(Delegate.Take(), "OnAppDeactivate(overlay) ");
    const std::string log = LogOf([] {
        gGame.OnDeactivate(false);
        gGame.OnDeactivate(false);
    });
    EXPECT_EQ(Delegate.Take(), "OnAppDeactivate ");
    EXPECT_TRUE(Contains(log, "Deactivating the app"));
    EXPECT_TRUE(gGame.OverlayShown && gGame.AppInactive);

    gGame.OnActivate(true);
    EXPECT_EQ(Delegate.Take(), "OnAppActivate(overlay) ");
    LogOf([] { gGame.OnActivate(false); });
    EXPECT_EQ(Delegate.Take(), "OnAppActivate ");
    gGame.OnActivate(false);
    EXPECT_EQ(Delegate.Take(), "");
}

// Analytics events are not built while the application is in the background;
// an overlay alone does not pause them.
TEST_F(GameLifecycleTest, AnalyticsEventsPauseWhileTheAppIsInactive)
{
    const bool wasEnabled = ExternalAnalyticsEvent::IsEnabled();
    ExternalAnalyticsEvent::SetEnabled(true);
    const struct
    {
        const char* Step;
        void (*Run)();
        const char* EventName;
    } cases[] = {
        {"overlay shown", [] { gGame.OnDeactivate(true); }, "a"},
        {"overlay gone", [] { gGame.OnActivate(true); }, "b"},
        {"inactive", [] { gGame.OnDeactivate(false); }, ""},
        {"active again", [] { gGame.OnActivate(false); }, "d"},
    };
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
    {
        cases[i].Run();
        ExternalAnalyticsEvent::End();
        ExternalAnalyticsEvent::Begin(names[i]);
        EXPECT_STREQ(ExternalAnalyticsEvent::GetEventName(), cases[i].EventName) << cases[i].Step;
        ExternalAnalyticsEvent::End();
    }
    Delegate.Take();
    ExternalAnalyticsEvent::SetEnabled(wasEnabled);
}

// Closing the game empties the shared text values in place: texts bound to
// the body see it empty, and the container keeps the same body.
TEST_F(GameLifecycleTest, CloseEmptiesTheSharedTextValuesKeepingTheirBody)
{
    gDefaultReplacementContainer.AddInt(NameString("DayOfWar"), 12);
    StringReplacementData* body = gDefaultReplacementContainer.GetBody();
    LogOf([] { gGame.Close(); });
    EXPECT_EQ(gDefaultReplacementContainer.Find(NameString("DayOfWar")), nullptr);
    EXPECT_EQ(gDefaultReplacementContainer.GetBody(), body);
    LogOf([this] { gGame.Init(nullptr, 1280, 720, &Delegate, 0, 0); });
    Delegate.Take();
}

TEST_F(GameLifecycleTest, MemoryWarningWhileActiveWaitsForTheNextDeactivation)
{
    std::string log = LogOf([] { gGame.OnMemoryWarning(); });
    EXPECT_TRUE(Contains(log, "Memory warning!")) << log;
    EXPECT_TRUE(gGame.MemoryWarningReceived);
    EXPECT_FALSE(gGame.ResourcesUnloaded);

    // The next deactivation (not an overlay) unloads without a loading screen.
    log = LogOf([] { gGame.OnDeactivate(false); });
    EXPECT_TRUE(gGame.ResourcesUnloaded);
    EXPECT_FALSE(Contains(log, "Unloading resources on deactivation")) << log;

    // An overlay shown while inactive does not reload when it goes away.
    gGame.OnDeactivate(true);
    log = LogOf([] { gGame.OnActivate(true); });
    EXPECT_TRUE(gGame.ResourcesUnloaded);
    EXPECT_FALSE(Contains(log, "Loading unloaded resources"));
    log = LogOf([] { gGame.OnActivate(false); });
    EXPECT_FALSE(gGame.ResourcesUnloaded);
    EXPECT_TRUE(Contains(log, "Loading unloaded resources")) << log;
}

TEST_F(GameLifecycleTest, MemoryWarningWhileInactiveUnloadsAtOnceWhenTheDelegateAgrees)
{
    LogOf([] { gGame.OnDeactivate(false); });
    Delegate.CanUnload = false;
    LogOf([] { gGame.OnMemoryWarning(); });
    EXPECT_FALSE(gGame.ResourcesUnloaded);
    Delegate.CanUnload = true;
    LogOf([] { gGame.OnMemoryWarning(); });
    EXPECT_TRUE(gGame.ResourcesUnloaded);
    LogOf([] { gGame.OnActivate(false); });
}

TEST_F(GameLifecycleTest, ScriptHelpers)
{
    gGame.OutlineMask = 7;
    gGame.SetOutlineMaskStr("ff");
    EXPECT_EQ(gGame.OutlineMask, 255u);
    gGame.SetOutlineMaskStr("zz");
    EXPECT_EQ(gGame.OutlineMask, 255u);
    gGame.OutlineMask = 0xFFFFFFFFu;

    gGame.RequestScreenResoultionChange(1280, 0);
    uint32_t w = 1, h = 1;
    gGame.GetRequestedScreenResolution(w, h);
    EXPECT_EQ(w, 0u);
    gGame.RequestScreenResoultionChange(1024, 768);
    gGame.GetRequestedScreenResolution(w, h);
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(h, 768u);
    LogOf([] { gGame.OnScreenResolutionChanged(1, 800, 600, true); });
    gGame.GetRequestedScreenResolution(w, h);
    EXPECT_EQ(w, 0u);
    EXPECT_FLOAT_EQ(gGame.GetScreenAspect(), 800.0f / 600.0f);
    EXPECT_EQ(Delegate.Take(), "OnScreenResolutionChanged ");

    gGame.SetUserPause(true);
    gGame.SetUserPause(true);  // no change, no second pause
    EXPECT_TRUE(gGame.IsPaused() && gGame.IsGameplayPaused());
    gGame.SetUserPause(false);
    EXPECT_FALSE(gGame.IsPaused() || gGame.IsGameplayPaused());
}

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// The compiled sample data mounted from its containers, with the services a
// scene switch loads through.
class SampleSceneSwitchTest : public GameLifecycleTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        GameLifecycleTest::SetUp();
    }
    void TearDown() override
    {
        GameLifecycleTest::TearDown();
        // The switch loaded the scene's lightmaps, which the scene parameters
        // hold until the next scene's: released here, so the resource
        // manager closes instead of staying open for the next test.
        testing::internal::CaptureStderr();
        gSceneParameters.LoadLightmaps(nullptr, 255);
        testing::internal::GetCapturedStderr();
        TestSupport::StopSampleManagers();
    }
};
}  // namespace

TEST_F(SampleSceneSwitchTest, SwitchLoadsTheSceneThroughItsOrderedSteps)
{
    // Something of the old scene, with a destruction still queued.
    Entity* old = gEntityManager.CreateEntity("Props/Crate", nullptr, Matrix::ONE, 0);
    ASSERT_NE(old, nullptr);
    SafePointer<Entity> oldRef(old);
    gGame.ScheduleDelayedEntityOperation(old, DELAYEDENTITYOPERATION_DESTROY);

    gGame.SwitchScene("SampleShelter", 0, 255, nullptr);
    EXPECT_EQ(Delegate.Take(), "OnSceneRequest(SampleShelter) ");
    ManualClock::Advance(2.0);
    const std::string log = LogOf([] { gGame.Tick(); });

    EXPECT_EQ(Delegate.Take(),
              "OnSwitchScene(SampleShelter) OnSwitchSceneAfterNetEntitiesDestroyed OnDuringSwitchScene Created "
              "OnAfterSwitchScene OnFirstGameplaySceneLoaded OnSceneSwitchFinished "
              "OnTickInput OnSmoothTick OnEndOfTick ");
    EXPECT_TRUE(Delegate.BlockedDuringSwitch);
    EXPECT_FALSE(GameInput::IsInputBlocked());
    EXPECT_EQ(oldRef.Get(), nullptr);
    EXPECT_EQ(gGame.DelayedEntities.Size(), 0);
    EXPECT_EQ(gGame.ServerDelayedEntities.Size(), 0);

    // The scene's entities exist and were each initialised.
    Entity* shelter = gEntityManager.FindEntityByName("Shelter");
    ASSERT_NE(shelter, nullptr);
    EXPECT_NE(gEntityManager.FindEntityByName("Lamp"), nullptr);
    // Variation 255 loads the entities of every variation.
    EXPECT_NE(gEntityManager.FindEntityByName("CrateOutside"), nullptr);
    EXPECT_STREQ(gEntityManager.GetSceneFileName(), "SampleShelter");
    EXPECT_GE(Delegate.EntitiesCreated, 5);
    EXPECT_EQ(gGame.SceneVariation, 255);

    // The switch's own time reached neither the clocks nor the logic.
    EXPECT_EQ(gGame.GameTimer.GetGameTime().Ticks, 0);
    EXPECT_EQ(gGame.GetLogicStepCounter(), 0u);

    for (const char* line : {"Resource preloaded in", "Optimized templates loaded in", "Scene deserialized in",
                             "Scene data loaded in", "Scene switched in"})
        EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
    EXPECT_LT(log.find("Scene data loaded in"), log.find("Scene switched in"));

    // The next frame measures from the end of the switch.
    Frame(0.1);
    EXPECT_EQ(Delegate.Take(), "OnTickInput OnSmoothTick OnTick OnAfterTick OnEndOfTick ");
}

TEST_F(SampleSceneSwitchTest, VariationsAndTemplateEviction)
{
    gProjectConfig.SceneVariations.Add(NameString("Winter"));
    gProjectConfig.SceneVariations.Add(NameString("Outside"));
    gGame.SwitchScene("SampleShelter", NEWSCENEREQUEST_NORESOURCEEVICTION, 0, nullptr);
    LogOf([] { gGame.Tick(); });
    EXPECT_EQ(gGame.SceneVariation, 0);
    EXPECT_EQ(gEntityManager.FindEntityByName("CrateOutside"), nullptr);
    gGame.SwitchScene("SampleShelter", NEWSCENEREQUEST_NORESOURCEEVICTION, 7, nullptr);
    LogOf([] { gGame.Tick(); });
    gProjectConfig.SceneVariations.Clear();
    EXPECT_EQ(gGame.SceneVariation, 1);  // the last of the two
    EXPECT_NE(gEntityManager.FindEntityByName("CrateOutside"), nullptr);

    // Kept templates stay loaded across a switch that asks for it.
    EntityTemplateStub* lamp = gTemplateManager.GetRoot()->FindStubByPath("Props/Lamp");
    ASSERT_NE(lamp, nullptr);
    gGame.SwitchScene("NoSuchScene", NEWSCENEREQUEST_NORESOURCEEVICTION, 255, nullptr);
    LogOf([] { gGame.Tick(); });
    EXPECT_NE(lamp->Template, nullptr);
    // Without the flag the unused templates go.
    gGame.SwitchScene("NoSuchScene", 0, 255, nullptr);
    LogOf([] { gGame.Tick(); });
    EXPECT_EQ(lamp->Template, nullptr);
}
#endif

TEST_F(GameLifecycleTest, TheConsoleOpensWithItsKeyTakesLinesAndRunsCommands)
{
    // The fixture's game runs: it closes before it starts again with the
    // console.
    LogOf([] { gGame.Close(); });
    const int32_t assertions = gAssertionsEnabled;
    gAssertionsEnabled = 2;
    LogOf([this] { gGame.Init(nullptr, 640, 480, &Delegate, 0, 0); });
    gAssertionsEnabled = assertions;
    ASSERT_NE(gGame.ConsoleScreen, nullptr);
    ConsoleScreen* console = static_cast<ConsoleScreen*>(gGame.ConsoleScreen);
    EXPECT_FALSE(console->IsActive());
    gGame.OnKeyChar(96);
    EXPECT_TRUE(console->IsActive());
    // Queued lines reach the console's newest line.
    gGame.QueueConsoleLine("hello", Vector(1, 1, 1, 1));
    gGame.FlushConsoleLines();
    EXPECT_EQ(std::u16string(console->GetLine(0)->GetText()), u"hello");
    // Typed keys go to the command line, Enter makes the command pending.
    for (char c : std::string("ConsoleProbe = 42\r"))
        gGame.OnKeyChar(static_cast<uint8_t>(c));
    char command[64];
    ASSERT_TRUE(console->TakePendingCommand(command, sizeof(command)));
    EXPECT_STREQ(command, "ConsoleProbe = 42");
    gGame.OnKeyChar(96);
    EXPECT_FALSE(console->IsActive());
}
