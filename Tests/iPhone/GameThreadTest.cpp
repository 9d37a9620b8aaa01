// The game thread's start phases, loop, messages and close, run on a real
// thread with the engine's own start and stop left out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "Core/RTTIPropertyKinds.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Tests/Engine/Framework/GameTestSupport.h"
#include "iPhone/GameThread.h"
#include "iPhone/PlatformEnvironment.h"

namespace
{
// The game thread without the engine: the game starts on nothing but the Game.
class LightGameThread : public GameThread
{
public:
    using GameThread::GameThread;
    ~LightGameThread() override { Close(); }

protected:
    bool StartEngine(uint32_t, uint32_t) override { return true; }
    void CloseEngine() override {}
};

class GameThreadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ManualClock::Install(50.0);
        RTTIOwnedText::Assign(gProjectConfig.DefaultScene, "Start");
        Delegate.FixedStep = false;
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        Thread.Close();
        testing::internal::GetCapturedStderr();
        RTTIOwnedText::Free(gProjectConfig.DefaultScene);
        // The thread handed the delegate to the renderer; it dies with the fixture.
        gBrenilRenderer.SetGameDelegate(nullptr);
        gGame.Delegate = nullptr;
        gGame.SingleTouchLock = false;
        gGame.LockedTouchId = ~uint64_t(0);
        gGame.FirstGameplaySceneLoaded = false;
        gGame.MemoryWarningReceived = false;
        gGame.OverlayShown = gGame.AppInactive = false;
        gGame.ScreenWidth = 1280;
        gGame.ScreenHeight = 720;
        gGame.Input->ClearEvents();
        gGame.Input->EndAllTaps();
        gGame.Input->EndInputFrame();
        GameInput::SetInputBlocked(false);
        GameInput::SetTapMoveThreshold(0.0f);
        Game::SetTimeSource(nullptr, nullptr);
    }

    // Phases 1 and 2; returns once the loop has run a few frames.
    void Start()
    {
        testing::internal::CaptureStderr();
        Thread.InitPhase1(1024, 768, "12.4");
        Thread.InitPhase2();
        while (Thread.GetFrameCount() < 3)
            usleep(1000);
        testing::internal::GetCapturedStderr();
    }
    // Stops the frame loop (message 15) so that the test may look at the game.
    void Pause()
    {
        Thread.PauseOrOverlayOn(false);
        Delegate.Take();
    }
    void Resume()
    {
        Thread.ResumeOrOverlayOff(false);
        Thread.Flush();
    }
    std::string Posting(void (*post)(GameThread&))
    {
        testing::internal::CaptureStderr();
        post(Thread);
        Thread.Flush();
        return testing::internal::GetCapturedStderr();
    }

    static int CountEvents(uint32_t type)
    {
        int n = 0;
        for (const InputEvent& e : gGame.Input->GetEvents())
            n += e.Type == type;
        return n;
    }

    RecordingDelegate Delegate;
    LightGameThread Thread{"Ostrak", nullptr, &Delegate};
};
}  // namespace

TEST_F(GameThreadTest, PhasesStartTheGameLoadTheStartSceneAndLoop)
{
    Start();
    Pause();
    EXPECT_TRUE(Thread.IsGameInitialized());
    EXPECT_TRUE(gGame.IsActive());
    EXPECT_EQ(gGame.ScreenWidth, 1024u);
    EXPECT_TRUE(gGame.IsLastSwitchedSceneEqual("Start"));
    EXPECT_FALSE(gGame.IsSceneSwitchPending());
    EXPECT_EQ(gGame.PendingSceneFlags, 0);  // cleared after the switch
    EXPECT_FALSE(Thread.IsLooping());
    Resume();
    EXPECT_TRUE(Thread.IsLooping());

    testing::internal::CaptureStderr();
    Thread.Close();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Thread.IsRunning());
    EXPECT_FALSE(Thread.IsGameInitialized());
    EXPECT_FALSE(gGame.IsActive());
    const std::string log = Delegate.Take();
    EXPECT_NE(log.find("OnClose OnAfterClose"), std::string::npos) << log;
}

TEST_F(GameThreadTest, OverlaysNestAndPausesStopTheLoopIndependently)
{
    Start();
    Thread.PauseOrOverlayOn(true);
    Thread.PauseOrOverlayOn(true);  // a second overlay posts nothing
    EXPECT_EQ(Thread.GetOverlayCount(), 2);
    EXPECT_TRUE(Thread.IsOverlayActive());
    EXPECT_FALSE(Thread.IsLooping());
    std::string log = Delegate.Take();
    EXPECT_EQ(log.substr(log.find("OnAppDeactivate")), "OnAppDeactivate(overlay) ");

    // Closing one of the two leaves the game stopped.
    Thread.ResumeOrOverlayOff(true);
    Thread.Flush();
    EXPECT_TRUE(Thread.IsOverlayActive());

    // A pause meanwhile: the last overlay closing leaves the loop asleep.
    Thread.PauseOrOverlayOn(false);
    EXPECT_TRUE(Thread.IsPaused());
    EXPECT_EQ(Delegate.Take(), "OnAppDeactivate ");
    Thread.ResumeOrOverlayOff(true);
    Thread.Flush();
    EXPECT_FALSE(Thread.IsOverlayActive());
    EXPECT_FALSE(Thread.IsLooping());
    EXPECT_EQ(Delegate.Take(), "OnAppActivate(overlay) ");
    EXPECT_EQ(Thread.GetOverlayCount(), 0);

    // Resume restarts it.
    const uint32_t frames = Thread.GetFrameCount();
    Resume();
    EXPECT_FALSE(Thread.IsPaused());
    EXPECT_TRUE(Thread.IsLooping());
    while (Thread.GetFrameCount() < frames + 2)
        usleep(1000);
}

TEST_F(GameThreadTest, TouchesBeforePhaseTwoAreConsumedAndIgnored)
{
    testing::internal::CaptureStderr();
    Thread.InitPhase1(640, 480, "12");
    const uint8_t touch[16] = {};
    Thread.PostRawMessage(GAMETHREADMESSAGE_TOUCH_BEGAN, touch, sizeof(touch));
    Thread.InitPhase2();
    Thread.PauseOrOverlayOn(false);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gGame.Input->GetTaps().Size(), 0);
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPBEGIN), 0);
}

TEST_F(GameThreadTest, TouchesReachGameInput)
{
    Start();
    Pause();
    gGame.Input->ClearEvents();
    gGame.RequestedFrameRate = 20.0f;

    // A tap that begins and ends before the next frame still counts.
    Posting([](GameThread& t) {
        t.PostTouchBegan(11, 0.25f, 0.5f);
        t.PostTouchesEnded(11, 0.25f, 0.5f);
    });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPBEGIN), 1);
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPEND), 1);
    const uint32_t tap = gGame.Input->GetNewTap();
    ASSERT_NE(tap, 0u);
    EXPECT_FALSE(gGame.Input->IsTapStillActive(tap));
    EXPECT_FLOAT_EQ(gGame.GetRequestedFrameRate(), 60.0f);  // a new touch asks for 60
    gGame.Input->ClearEvents();

    // With the single-touch lock only the first finger makes taps.
    gGame.SingleTouchLock = true;
    Posting([](GameThread& t) {
        t.PostTouchBegan(21, 0.1f, 0.1f);
        t.PostTouchBegan(22, 0.9f, 0.9f);
    });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPBEGIN), 1);
    Posting([](GameThread& t) {
        t.PostTouchesEnded(22, 0.9f, 0.9f);
        t.PostTouchesEnded(21, 0.1f, 0.1f);
    });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPEND), 1);
    gGame.SingleTouchLock = false;
    gGame.Input->ClearEvents();

    // Moves within the drag threshold stay on the platform's side.
    GameInput::SetTapMoveThreshold(0.1f);
    Posting([](GameThread& t) {
        t.PostTouchBegan(31, 0.5f, 0.5f);
        t.PostTouchesMoved(31, 0.55f, 0.5f);
    });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPMOVE), 0);
    Posting([](GameThread& t) {
        t.PostTouchesMoved(31, 0.7f, 0.5f);
        t.PostTouchesMoved(31, 0.72f, 0.5f);  // dragging: every move now
    });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPMOVE), 2);
    Posting([](GameThread& t) { t.PostTouchesCancelled(31, 0.72f, 0.5f); });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPEND), 1);
    gGame.Input->ClearEvents();

    // While input is blocked new touches never leave the platform.
    GameInput::SetInputBlocked(true);
    const std::string log = Posting([](GameThread& t) { t.PostTouchBegan(41, 0.5f, 0.5f); });
    GameInput::SetInputBlocked(false);
    EXPECT_NE(log.find("Ignoring click due to blocked input"), std::string::npos);
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPBEGIN), 0);

    // Force touch.
    Posting([](GameThread& t) { t.PostForceTouch(0.5f, 6.0f); });
    EXPECT_FLOAT_EQ(gGame.ForceTouch[0], 0.5f);
    EXPECT_FLOAT_EQ(gGame.ForceTouch[1], 6.0f);
}

TEST_F(GameThreadTest, MessagesOfTheTable)
{
    Start();
    Pause();

    // Reserved payloads are skipped whole: the key after them arrives intact.
    std::string log = Posting([](GameThread& t) {
        uint8_t reserved[32] = {};
        t.PostRawMessage(GAMETHREADMESSAGE_RESERVED30, reserved, 1);
        t.PostRawMessage(GAMETHREADMESSAGE_RESERVED32, reserved, 5);
        t.PostRawMessage(GAMETHREADMESSAGE_RESERVED33, reserved, 32);
        t.PostRawMessage(GAMETHREADMESSAGE_RESERVED40, reserved, 5);
        const int8_t key = 'k';
        t.PostRawMessage(GAMETHREADMESSAGE_KEY_CHAR, &key, 1);
        t.PostRawMessage(GAMETHREADMESSAGE_BACK, nullptr, 0);
        t.PostCloudDataChanged();
        t.PostMemoryWarning();
        const float accelerometer[4] = {1, 2, 3, 4};
        t.PostRawMessage(GAMETHREADMESSAGE_ACCELEROMETER, accelerometer, 16);
    });
    ASSERT_EQ(CountEvents(INPUTEVENT_KEYBOARD_CHAR), 1);
    EXPECT_EQ(gGame.Input->GetEvents().Last().Value, uint32_t('k'));
    EXPECT_EQ(Delegate.Take(), "OnBackPressed OnCloudKeyValueChanged ");
    EXPECT_NE(log.find("Memory warning!"), std::string::npos);
    EXPECT_TRUE(gGame.MemoryWarningReceived);
    EXPECT_EQ(gGame.Input->GetAccelerometer(), Vector(1, 2, 3, 4));

    // The language code arrives cut to eight characters and is logged.
    log = Posting([](GameThread& t) { t.PostLanguage("zh-Hant-TW"); });
    char code[16];
    GetSystemLanguageCode(code, sizeof(code));
    EXPECT_STREQ(code, "zh-Hant-");
    EXPECT_NE(log.find("[zh-Hant-]"), std::string::npos) << log;
    log = Posting([](GameThread& t) { t.PostLanguage(""); });
    EXPECT_EQ(log.find("System language"), std::string::npos);

    // Cancelling the game runs one frame at once.
    const uint32_t frame = gGame.GetBigFrameIndex();
    Posting([](GameThread& t) { t.PostRawMessage(GAMETHREADMESSAGE_CANCEL_GAME, nullptr, 0); });
    EXPECT_EQ(gGame.GetBigFrameIndex(), frame + 1);
}
