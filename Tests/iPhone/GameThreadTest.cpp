// The game thread's start phases, loop, messages and close, run on a real
// thread with the engine's own start and stop left out.
#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

#include <cstring>
#include <string>

#include "Core/RTTIPropertyKinds.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/ActiveTouchTable.h"
#include "Engine/UI/UIScreen.h"
#include "Tests/Engine/Framework/GameTestSupport.h"
#include "iPhone/AutoReleasePool.h"
#include "iPhone/GameCenter.h"
#include "Tests/Support/TestFiles.h"
#include "Tests/Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"
#include "iPhone/GameThread.h"
#include "iPhone/GamepadDevice.h"
#include "iPhone/PlatformEnvironment.h"

namespace
{
// The game thread without the engine: the game starts on nothing but the Game.
class LightGameThread : public GameThread
{
public:
    using GameThread::GameThread;
    // The close has to happen in this destructor. Once the base destructor runs, virtual calls no
    // longer reach the overrides below, and a game thread still running would call into an object
    // whose derived part is gone.
    ~LightGameThread() override { Close(); }

    // The language side records what message 28 does with it.
    uint32_t Mask = ~0u;
    // These fields stand in for stored settings. The overrides below read and write them while a
    // language message is handled, so a test changes them only when the queue has been flushed.
    uint32_t Configured = LANGUAGE_DEFAULT;
    uint32_t SystemSlot = LANGUAGE_ENGLISH;
    // The calls in the order they were made, each entry ending in a space. Expected strings must
    // end in that space too.
    std::string LanguageCalls;

protected:
    // Reporting success lets the start carry on with the game's own set-up, which this class does
    // not override.
    bool InitEngine() override { return true; }
    void ChangeScreenResolution(uint32_t, uint32_t) override {}
    void CloseEngine() override {}
    uint32_t GetLanguageMask() override { return Mask; }
    uint32_t GetConfiguredLanguage() override { return Configured; }
    void SetConfiguredLanguage(uint32_t slot) override
    {
        LanguageCalls += "SetLanguage(" + std::to_string(slot) + ") ";
        // The slot is stored as well as logged, so a later GetConfiguredLanguage() returns the new
        // choice.
        Configured = slot;
    }
    int32_t GetSystemLanguage() override { return static_cast<int32_t>(SystemSlot); }
    void SetSystemLanguage(uint32_t slot) override
    {
        LanguageCalls += "System(" + std::to_string(slot) + ") ";
        SystemSlot = slot;
    }
    void NotifyLanguageChanged() override { LanguageCalls += "Changed "; }
};

class GameThreadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ManualClock::Install(50.0);
        // The start scene's name must be in place before phase 1, because the start switches to
        // it. The text is owned by the config and is released in TearDown.
        RTTIOwnedText::Assign(gProjectConfig.DefaultScene, "Start");
        Delegate.FixedStep = false;
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // Closing comes first: the resets below touch globals that a running game thread also
        // uses. A test may have closed the thread already, and the thread's destructor closes it
        // once more, so Close() has to accept repeated calls.
        Thread.Close();
        testing::internal::GetCapturedStderr();
        RTTIOwnedText::Free(gProjectConfig.DefaultScene);
        // The thread handed the delegate to the renderer; it dies with the fixture.
        gBrenilRenderer.SetGameDelegate(nullptr);
        // The game keeps its own pointer to the delegate, so it is cleared separately from the
        // renderer's.
        gGame.Delegate = nullptr;
        gGame.SingleTouchLock = false;
        // The locked id is reset together with the lock flag; otherwise a finger id left by one
        // test could decide which touch the next one accepts.
        gGame.LockedTouchId = ~uint64_t(0);
        gGame.FirstGameplaySceneLoaded = false;
        gGame.MemoryWarningReceived = false;
        gGame.OverlayShown = gGame.AppInactive = false;
        gGame.ScreenWidth = 1280;
        gGame.ScreenHeight = 720;
        gGame.Input->ClearEvents();
        gGame.Input->EndAllTaps();
        gGame.Input->EndInputFrame();
        // The block and the move threshold are static state of GameInput, shared by all tests in
        // the process. Left set, they would make later touches vanish or stay unmoved.
        GameInput::SetInputBlocked(false);
        GameInput::SetTapMoveThreshold(0.0f);
        // The manual clock installed in SetUp is taken out last, when no game thread is left to
        // ask for the time.
        Game::SetTimeSource(nullptr, nullptr);
    }

    // Phases 1 and 2; returns once the loop has run a few frames.
    void Start()
    {
        // Google Test allows one stderr capture at a time, so Start() must not be called while a
        // test is capturing.
        testing::internal::CaptureStderr();
        Thread.InitPhase1(1024, 768, "12.4");
        Thread.InitPhase2();
        // The frames are counted on the game thread, so the test polls. Reaching three shows that
        // the loop is turning, not just that phase 2 was posted.
        while (Thread.GetFrameCount() < 3)
            usleep(1000);
        testing::internal::GetCapturedStderr();
    }
    // Stops the frame loop (message 15) so that the test may look at the game.
    void Pause()
    {
        // False means a pause, true an overlay. There is no Flush here: callers look at the game
        // straight afterwards, which relies on this call returning once the loop has stopped.
        Thread.PauseOrOverlayOn(false);
        // The callbacks recorded so far, the pause's own among them, are thrown away so that the
        // next Take() begins with what the test causes.
        Delegate.Take();
    }
    void Resume()
    {
        Thread.ResumeOrOverlayOff(false);
        // Unlike pausing, resuming is followed by a Flush, so that the message has been handled
        // when a caller checks IsLooping().
        Thread.Flush();
    }
    // Runs the given function on the test's thread, waits until the game thread has emptied its
    // queue and returns what was written to stderr in between. The parameter is a plain function
    // pointer, so only lambdas without captures fit, and the function must not start a stderr
    // capture of its own.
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

    // The delegate is declared before the thread on purpose. Members are destroyed in reverse
    // order, so the thread closes while the delegate it calls is still alive.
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
    // Close() has stopped the thread, so the record is complete. Only the order of the two closing
    // callbacks is checked; others may stand before them.
    const std::string log = Delegate.Take();
    EXPECT_NE(log.find("OnClose OnAfterClose"), std::string::npos) << log;
}

TEST_F(GameThreadTest, OverlaysNestAndPausesStopTheLoopIndependently)
{
    Start();
    // Overlays are counted while a pause is a separate state, and the loop runs only when neither
    // holds. Here the count goes 2, 1, then 0 with a pause set in between, so the loop stays
    // stopped until Resume().
    Thread.PauseOrOverlayOn(true);
    Thread.PauseOrOverlayOn(true);  // a second overlay posts nothing
    EXPECT_EQ(Thread.GetOverlayCount(), 2);
    EXPECT_TRUE(Thread.IsOverlayActive());
    EXPECT_FALSE(Thread.IsLooping());
    std::string log = Delegate.Take();
    // The start and the frames may have left entries before the deactivation, so the text is
    // compared from its first occurrence to the end. A second callback from the second overlay
    // would make it longer and fail.
    EXPECT_EQ(log.substr(log.find("OnAppDeactivate")), "OnAppDeactivate(overlay) ");

    // Closing one of the two leaves the game stopped.
    Thread.ResumeOrOverlayOff(true);
    Thread.Flush();
    EXPECT_TRUE(Thread.IsOverlayActive());

    // A pause meanwhile: the last overlay closing leaves the loop asleep.
    Thread.PauseOrOverlayOn(false);
    EXPECT_TRUE(Thread.IsPaused());
    // The pause is reported to the delegate although the overlay had already stopped the loop.
    EXPECT_EQ(Delegate.Take(), "OnAppDeactivate ");
    Thread.ResumeOrOverlayOff(true);
    Thread.Flush();
    EXPECT_FALSE(Thread.IsOverlayActive());
    EXPECT_FALSE(Thread.IsLooping());
    // The end of the last overlay is reported even though the pause keeps the loop stopped. The
    // callback therefore does not mean that frames run again.
    EXPECT_EQ(Delegate.Take(), "OnAppActivate(overlay) ");
    EXPECT_EQ(Thread.GetOverlayCount(), 0);

    // Resume restarts it.
    const uint32_t frames = Thread.GetFrameCount();
    Resume();
    EXPECT_FALSE(Thread.IsPaused());
    EXPECT_TRUE(Thread.IsLooping());
    // The start value was read while the loop stood still, so two more frames prove that it really
    // turns and that not just the flag changed.
    while (Thread.GetFrameCount() < frames + 2)
        usleep(1000);
}

TEST_F(GameThreadTest, TouchesBeforePhaseTwoAreConsumedAndIgnored)
{
    testing::internal::CaptureStderr();
    Thread.InitPhase1(640, 480, "12");
    // The payload is sent raw and must be taken off the queue in full even though the touch is
    // ignored. Bytes left behind would be read as the start of the phase 2 message.
    const uint8_t touch[16] = {};
    Thread.PostRawMessage(GAMETHREADMESSAGE_TOUCH_BEGAN, touch, sizeof(touch));
    Thread.InitPhase2();
    // The pause also serves as a wait: it is handled after the messages posted before it, so the
    // log and the input lists are settled when they are read below.
    Thread.PauseOrOverlayOn(false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gGame.Input->GetTaps().Size(), 0);
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPBEGIN), 0);
    // The second phase is told by the game thread, after the first phase's
    // lines, whatever the posting thread did meanwhile.
    const size_t first = log.find("SetInitialScreenSize"), second = log.find("Start phase 2: rendering enabled");
    // Only the second position needs its own check. If the first line were missing, its position
    // would be npos, the largest value, and the comparison below would fail anyway.
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second) << log;
}

TEST_F(GameThreadTest, TouchesReachGameInput)
{
    Start();
    Pause();
    gGame.Input->ClearEvents();
    // Set to a value other than 60 so that the rate checked below must come from the touch.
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
    // The tap is already over but GetNewTap() still hands it out, so a touch shorter than a frame
    // is not lost.
    EXPECT_FALSE(gGame.Input->IsTapStillActive(tap));
    EXPECT_FLOAT_EQ(gGame.GetRequestedFrameRate(), 60.0f);  // a new touch asks for 60
    gGame.Input->ClearEvents();

    // With the single-touch lock only the first finger makes taps.
    gGame.SingleTouchLock = true;
    Posting([](GameThread& t) {
        // Finger 21 comes first and takes the lock, so 22 produces no tap begin.
        t.PostTouchBegan(21, 0.1f, 0.1f);
        t.PostTouchBegan(22, 0.9f, 0.9f);
    });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPBEGIN), 1);
    Posting([](GameThread& t) {
        // The ignored finger is lifted first. Its end must neither produce an event nor release
        // the lock held by 21, whose own end then gives the single tap end.
        t.PostTouchesEnded(22, 0.9f, 0.9f);
        t.PostTouchesEnded(21, 0.1f, 0.1f);
    });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPEND), 1);
    gGame.SingleTouchLock = false;
    gGame.Input->ClearEvents();

    // Moves within the drag threshold stay on the platform's side.
    GameInput::SetTapMoveThreshold(0.1f);
    Posting([](GameThread& t) {
        // The move covers 0.05, less than the threshold of 0.1, so no event is posted.
        t.PostTouchBegan(31, 0.5f, 0.5f);
        t.PostTouchesMoved(31, 0.55f, 0.5f);
    });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPMOVE), 0);
    Posting([](GameThread& t) {
        // This point is 0.2 from the start and begins the drag. The next step is only 0.02 long,
        // but the threshold no longer holds back a touch that is dragging, which makes two events.
        t.PostTouchesMoved(31, 0.7f, 0.5f);
        t.PostTouchesMoved(31, 0.72f, 0.5f);  // dragging: every move now
    });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPMOVE), 2);
    // A cancelled touch ends its tap like a lifted one, so no tap is left active.
    Posting([](GameThread& t) { t.PostTouchesCancelled(31, 0.72f, 0.5f); });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPEND), 1);
    gGame.Input->ClearEvents();

    // While input is blocked new touches never leave the platform.
    GameInput::SetInputBlocked(true);
    const std::string log = Posting([](GameThread& t) { t.PostTouchBegan(41, 0.5f, 0.5f); });
    // The block is lifted only after Posting() has flushed, so the touch met it both when it was
    // posted and when the queue was emptied.
    GameInput::SetInputBlocked(false);
    EXPECT_NE(log.find("Ignoring click due to blocked input"), std::string::npos);
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPBEGIN), 0);

    // Force touch.
    Posting([](GameThread& t) { t.PostForceTouch(0.5f, 6.0f); });
    EXPECT_FLOAT_EQ(gGame.ForceTouch[0], 0.5f);
    EXPECT_FLOAT_EQ(gGame.ForceTouch[1], 6.0f);

    // The pointer, held or not, reaches the engine input's cursor (clamped).
    const Vector savedCursor = gGame.Input->GetCursorPosition();
    Posting([](GameThread& t) { t.PostPointerPosition(0.25f, 0.75f); });
    EXPECT_EQ(gGame.Input->GetCursorPosition(), Vector(0.25f, 0.75f, 0, 0));
    Posting([](GameThread& t) { t.PostPointerPosition(1.5f, -2.0f); });
    // Each coordinate is clamped to the range 0 to 1 on its own: 1.5 becomes 1 and -2 becomes 0.
    EXPECT_EQ(gGame.Input->GetCursorPosition(), Vector(1.0f, 0.0f, 0, 0));
    // The input object is shared with other tests and TearDown does not reset the cursor, so it is
    // put back here.
    gGame.Input->SetCursorPosition(savedCursor);
}

TEST_F(GameThreadTest, MessagesOfTheTable)
{
    Start();
    Pause();

    // Reserved payloads are skipped whole: the key after them arrives intact.
    const uint32_t taken = Thread.GetMessagesTaken();
    // Nine messages are posted: four reserved ones, the key, back, the cloud change, the memory
    // warning and the accelerometer. The count checked below rises by exactly nine, so the Flush
    // inside Posting() does not count as a message.
    std::string log = Posting([](GameThread& t) {
        // The buffer is as long as the largest reserved payload, 32 bytes. The sizes passed below
        // must equal what the game thread skips for each id, or it would lose its place in the
        // queue.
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
    // One character event with the value 'k' shows that the four skips ended on the right byte.
    // ASSERT stops the test here because Last() below needs an event.
    ASSERT_EQ(CountEvents(INPUTEVENT_KEYBOARD_CHAR), 1);
    EXPECT_EQ(gGame.Input->GetEvents().Last().Value, uint32_t('k'));
    EXPECT_EQ(Delegate.Take(), "OnBackPressed OnCloudKeyValueChanged ");
    EXPECT_NE(log.find("Memory warning!"), std::string::npos);
    EXPECT_TRUE(gGame.MemoryWarningReceived);
    EXPECT_EQ(gGame.Input->GetAccelerometer(), Vector(1, 2, 3, 4));
    // Every message taken counts, those without an effect too.
    EXPECT_EQ(Thread.GetMessagesTaken(), taken + 9);

    // The language code arrives cut to eight characters and is logged.
    log = Posting([](GameThread& t) { t.PostLanguage("zh-Hant-TW"); });
    // Sixteen bytes are more than the cut code needs, so the loss of "TW" comes from the
    // eight-character limit and not from this buffer.
    char code[16];
    GetSystemLanguageCode(code, sizeof(code));
    EXPECT_STREQ(code, "zh-Hant-");
    EXPECT_NE(log.find("[zh-Hant-]"), std::string::npos) << log;
    log = Posting([](GameThread& t) { t.PostLanguage(""); });
    EXPECT_EQ(log.find("System language"), std::string::npos);

    // A played stick becomes controller 0's reading at the next input update,
    // clamped; a reading that is not a number is dropped.
    Posting([](GameThread& t) {
        // The second axis is out of range and must come out as -1. The bad reading is posted after
        // the good one, so the good one surviving shows that the bad one was dropped and not
        // stored as zero.
        const float stick[2] = {0.5f, -3.0f};
        t.PostRawMessage(GAMETHREADMESSAGE_CONTROLLER_STICK, stick, 8);
        const float bad[2] = {std::nanf(""), 1.0f};
        t.PostRawMessage(GAMETHREADMESSAGE_CONTROLLER_STICK, bad, 8);
    });
    GamepadDevice& pad = gGame.Input->GetGamepadDevice();
    // With the loop paused no frame updates the pad, so the test does it. Posted readings become
    // visible only through this call.
    pad.Update();
    EXPECT_TRUE(pad.IsControllerPresent(0));
    EXPECT_EQ(pad.GetAnalogInput(0), Vector(0.5f, -1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(pad.IsKeyPressed(0, GamepadDevice::BUTTON_A));
    // With its held buttons after the stick: pressed at the next update.
    Posting([](GameThread& t) {
        // Two floats followed by the 32-bit button mask make 12 bytes; the same message without
        // buttons has 8. Copying with memcpy avoids writing floats and integers through a
        // misaligned byte pointer.
        uint8_t reading[12];
        const float stick[2] = {0.0f, 0.25f};
        const uint32_t buttons = GamepadDevice::BUTTON_A;
        std::memcpy(reading, stick, 8);
        std::memcpy(reading + 8, &buttons, 4);
        t.PostRawMessage(GAMETHREADMESSAGE_CONTROLLER_STICK, reading, 12);
    });
    pad.Update();
    // True because the previous update saw the button up. A further update with the button held
    // would no longer count as the first press.
    EXPECT_TRUE(pad.IsKeyPressedForTheFirstTime(0, GamepadDevice::BUTTON_A));
    EXPECT_EQ(pad.GetAnalogInput(0), Vector(0.0f, 0.25f, 0.0f, 0.0f));
    // The pad belongs to the shared input, so the played state is replaced by an empty one, and
    // the update after it makes the release visible.
    pad.SetPlatformState(0, GamepadState());
    pad.Update();

    // Cancelling the game runs one frame at once.
    const uint32_t frame = gGame.GetBigFrameIndex();
    // The loop is paused, so the frame index can only move through this message. It must move by
    // exactly one.
    Posting([](GameThread& t) { t.PostRawMessage(GAMETHREADMESSAGE_CANCEL_GAME, nullptr, 0); });
    EXPECT_EQ(gGame.GetBigFrameIndex(), frame + 1);
}

TEST_F(GameThreadTest, SystemLanguageSelectsASlotFromTheCodeAndTheMask)
{
    Start();
    Pause();
    // One bit for each language slot. The shift relies on LANGUAGE_COUNT being smaller than the 32
    // bits of the mask.
    const uint32_t all = (1u << LANGUAGE_COUNT) - 1;
    struct Case
    {
        const char* Code;
        uint32_t Mask;
        uint32_t Configured;
        const char* Calls;
        const char* Log;
    };
    // An empty Calls means that the slot found equals the current one, so nothing is set or
    // announced. "zh-Hans-CN" with bit 7 set gives slot 7 and all three calls; with bit 7 cleared
    // it falls back to 1, the slot each case starts from, and only the log line remains.
    const Case cases[] = {
        // Traditional Chinese: English whatever the mask and the configuration.
        {"zh-Hant-TW", 0, 3, "SetLanguage(1) System(1) Changed ", "System language (1) [zh-Hant-]"},
        {"zh-Hans-CN", 1u << 7, LANGUAGE_DEFAULT, "System(7) SetLanguage(7) Changed ", "System language (7) [zh-Hans-]"},
        {"zh-Hans-CN", all & ~(1u << 7), LANGUAGE_DEFAULT, "", "System language (1) [zh-Hans-]"},
        // Brazilian without its bit; the other Portuguese only by the two letters.
        {"pt-BR", 0, LANGUAGE_DEFAULT, "System(12) SetLanguage(12) Changed ", "System language (12) [pt-BR]"},
        {"pt", 1u << 12, LANGUAGE_DEFAULT, "System(12) SetLanguage(12) Changed ", "System language (12) [pt]"},
        {"pt-PT", all, LANGUAGE_DEFAULT, "System(12) SetLanguage(12) Changed ", "System language (12) [pt-PT]"},
        {"pt-PT", 1u << 9, LANGUAGE_DEFAULT, "", "System language (1) [pt-PT]"},
        {"pt", all & ~(1u << 12), LANGUAGE_DEFAULT, "", "System language (1) [pt]"},
        // A configured language stays; only the system slot follows the code.
        {"DE-at", all, 3, "System(2) Changed ", "System language (2) [DE-at]"},
        {"xx", all, LANGUAGE_DEFAULT, "", "System language (1) [xx]"},
    };
    for (const Case& c : cases)
    {
        // The Flush that ended the previous case, or the pause before the first, leaves no
        // language message waiting, so the fields can be changed from this thread.
        Thread.Mask = c.Mask;
        Thread.Configured = c.Configured;
        // Each case starts from English again; otherwise the slot set by the case before would
        // decide whether a call is made.
        Thread.SystemSlot = LANGUAGE_ENGLISH;
        Thread.LanguageCalls.clear();
        testing::internal::CaptureStderr();
        Thread.PostLanguage(c.Code);
        // The call record is a plain string written on the game thread, so it may be read only
        // after this Flush.
        Thread.Flush();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Thread.LanguageCalls, c.Calls) << c.Code;
        EXPECT_NE(log.find(c.Log), std::string::npos) << c.Code << ": " << log;
    }
}

TEST_F(GameThreadTest, MovesLeaveTheTapCircleShiftedBackAndEndsInsideItReturnToTheStart)
{
    Start();
    Pause();
    GameInput::SetTapMoveThreshold(0.1f);
    // Returns a copy of the newest tap. It is also used after a touch has ended, when the tap must
    // still be in the list.
    auto lastTap = [] { return gGame.Input->GetTaps().Last(); };

    // A touch that leaves the circle: moves are shifted back by the threshold.
    Posting([](GameThread& t) {
        t.PostTouchBegan(1, 0.5f, 0.5f);
        t.PostTouchesMoved(1, 0.55f, 0.5f);
    });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPMOVE), 0);
    EXPECT_FLOAT_EQ(lastTap().Position.x, 0.5f);
    Posting([](GameThread& t) { t.PostTouchesMoved(1, 0.8f, 0.5f); });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPMOVE), 1);
    // The point lies 0.3 to the right of the start, outside the circle of 0.1. Shifted back by
    // that radius, 0.8 becomes 0.7, so the tap does not jump when dragging begins.
    EXPECT_NEAR(lastTap().Position.x, 0.7f, 1e-6f);
    EXPECT_NEAR(lastTap().Position.y, 0.5f, 1e-6f);
    // The UI's touch points follow the filtered position.
    uint64_t touchId = 0;
    Vector point;
    // The table is filled from the filtered moves, so it holds 0.7 and not the raw 0.8. One entry
    // is the capacity passed and also the number of touches expected.
    ASSERT_EQ(ActiveTouchTable::GetTouches(&touchId, &point, 1), 1);
    EXPECT_EQ(touchId, 1u);
    EXPECT_NEAR(point.x, 0.7f, 1e-6f);
    EXPECT_EQ(point.w, 1.0f);
    Posting([](GameThread& t) { t.PostTouchesEnded(1, 0.9f, 0.6f); });
    EXPECT_NEAR(lastTap().Position.x, 0.8f, 1e-6f);
    // The shift is fixed when the touch leaves the circle, here 0.1 along x only. So (0.9, 0.6)
    // becomes (0.8, 0.6); a shift worked out anew from the current direction would also lower y,
    // to about 0.576.
    EXPECT_NEAR(lastTap().Position.y, 0.6f, 1e-6f);
    // The end removes the touch both from the thread's records and from the UI's table. A leftover
    // would go on counting as a finger on the screen.
    EXPECT_EQ(Thread.GetActiveTouchCount(), 0);
    EXPECT_EQ(ActiveTouchTable::GetTouches(nullptr, nullptr, 0), 0);

    // A touch that wanders inside the circle ends at its start.
    Posting([](GameThread& t) {
        // The two later points are about 0.058 and 0.067 from the start, both within 0.1. The
        // touch never becomes a drag, and its end is reported at (0.2, 0.3).
        t.PostTouchBegan(2, 0.2f, 0.3f);
        t.PostTouchesMoved(2, 0.25f, 0.33f);
        t.PostTouchesCancelled(2, 0.26f, 0.27f);
    });
    EXPECT_FLOAT_EQ(lastTap().Position.x, 0.2f);
    EXPECT_FLOAT_EQ(lastTap().Position.y, 0.3f);

    // A touch without a record is left as it is.
    float x = 0.1f, y = 0.1f;
    // The coordinates are passed by reference and filtered in place. False tells the caller that
    // no record existed and that they are unchanged.
    EXPECT_FALSE(Thread.ApplyTapMoveThreshold(3, x, y));  // no record
    EXPECT_FLOAT_EQ(x, 0.1f);
    Thread.Flush();

    // A touch that began while input was blocked: no record, its moves are
    // dropped and its end is posted unfiltered.
    gGame.Input->ClearEvents();
    GameInput::SetInputBlocked(true);
    const std::string log = Posting([](GameThread& t) { t.PostTouchBegan(4, 0.5f, 0.5f); });
    EXPECT_NE(log.find("Ignoring click due to blocked input"), std::string::npos);
    // The block is lifted before the moves are posted, so it is the missing record, and not the
    // block, that drops them.
    GameInput::SetInputBlocked(false);
    Posting([](GameThread& t) {
        t.PostTouchesMoved(4, 0.9f, 0.9f);
        t.PostTouchesEnded(4, 0.52f, 0.5f);
    });
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPBEGIN), 0);
    EXPECT_EQ(CountEvents(INPUTEVENT_TOUCH_TAPMOVE), 0);
    EXPECT_EQ(Thread.GetActiveTouchCount(), 0);
}

namespace
{
// The game's thread with every engine operation recorded instead of run.
class RecordingGameThread : public OstrakGameThread
{
public:
    RecordingGameThread() : OstrakGameThread(nullptr, nullptr) {}
    // The closing steps still append to Log, a member of this class, so the thread must have
    // stopped before that member is destroyed.
    ~RecordingGameThread() override { Close(); }

    // The swap empties the record, so each call returns only the steps since the last one. No lock
    // guards it: call it after a Flush or once the thread has closed.
    std::string Take()
    {
        std::string taken;
        taken.swap(Log);
        return taken;
    }

protected:
    void Add(const std::string& entry) { Log += entry + " "; }
    static std::string Size(uint32_t width, uint32_t height)
    {
        return std::to_string(width) + "x" + std::to_string(height);
    }

    // Only the request is recorded, so a start that asks for 1000 milliseconds does not hold up
    // the test.
    void SleepMilliseconds(uint32_t milliseconds) override { Add("Sleep(" + std::to_string(milliseconds) + ")"); }
    void SetInitialScreen(uint32_t width, uint32_t height, int32_t osMajor, int32_t osMinor) override
    {
        // The prefix is added if pool 0 exists at this step, which shows that the thread created
        // it before touching the screen.
        Add(std::string(AutoReleasePool::IsCreated(0) ? "Pool0 " : "") + "InitialScreen(" + Size(width, height) +
            ", " + std::to_string(osMajor) + "." + std::to_string(osMinor) + ")");
    }
    bool InitEngine() override
    {
        Add("InitEngine");
        return true;
    }
    void ChangeScreenResolution(uint32_t width, uint32_t height) override
    {
        Add("ChangeScreenResolution(" + Size(width, height) + ")");
    }
    void InitGame(uint32_t width, uint32_t height) override { Add("InitGame(" + Size(width, height) + ")"); }
    void SwitchToStartScene() override { Add("SwitchScene"); }
    // Only the start's tick is recorded; the loop's ticks are counted by the thread.
    void TickGame() override
    {
        // The start's tick runs before the game counts as initialized. Loop ticks are left out
        // because their number depends on timing and would make the expected strings
        // unpredictable.
        if (!IsGameInitialized())
            Add("Tick");
    }
    void RenderGame() override {}
    void DisableProfiler() override { Add("DisableProfiler"); }
    void SetThreadPriorities(int render, int sound, int game) override
    {
        Add("Priorities(" + std::to_string(render) + "," + std::to_string(sound) + "," + std::to_string(game) + ")");
    }
    void ApplyGraphicsSettings() override { Add("ApplySeriousGFXSettings"); }
    void CloseGame() override { Add("CloseGame"); }
    void CloseEngine() override { Add("CloseEngine"); }

private:
    std::string Log;  // game thread; read after a Flush
};
}  // namespace

TEST(OstrakGameThreadTest, StartPhasesAndCloseRunTheEngineStepsInOrder)
{
    // A pool left by an earlier test would produce the Pool0 prefix by itself, so it is drained
    // before the thread starts.
    AutoReleasePool::Drain(0);
    RecordingGameThread thread;
    testing::internal::CaptureStderr();
    thread.InitPhase1(1136, 640, "12.4");
    thread.Flush();
    // The version text "12.4" arrives split into major 12 and minor 4, and the same width and
    // height reach all three steps that take a size.
    EXPECT_EQ(thread.Take(),
              "Sleep(1000) Pool0 InitialScreen(1136x640, 12.4) InitEngine ChangeScreenResolution(1136x640) "
              "InitGame(1136x640) SwitchScene Tick DisableProfiler ");
    EXPECT_FALSE(thread.IsLooping());

    thread.InitPhase2();
    thread.Flush();
    // The loop is already running while this is read. That works because its ticks and renders add
    // nothing to the record.
    EXPECT_EQ(thread.Take(), "Priorities(95,90,80) ApplySeriousGFXSettings ");
    EXPECT_TRUE(thread.IsLooping());
    // Every frame drains pool 0 and creates it again.
    const uint32_t drains = AutoReleasePool::GetDrainCount();
    // The wait gives up after 5000 rounds of a millisecond, about five seconds, and the check
    // below then reports the failure. Two drains are asked for because the first may belong to a
    // frame already under way.
    for (int waited = 0; waited < 5000 && AutoReleasePool::GetDrainCount() < drains + 2; ++waited)
        usleep(1000);
    EXPECT_GE(AutoReleasePool::GetDrainCount(), drains + 2);

    thread.Close();
    testing::internal::GetCapturedStderr();
    // The game is closed before the engine it runs on.
    EXPECT_EQ(thread.Take(), "CloseGame CloseEngine ");
    // The final drain is not followed by a new pool, unlike the drain in each frame.
    EXPECT_FALSE(AutoReleasePool::IsCreated(0));
    EXPECT_FALSE(thread.IsRunning());
}

TEST(OstrakGameThreadTest, MessagesWithoutAMeaningAssert)
{
    // These two assertions are provoked on purpose and are announced before the thread starts.
    const TestSupport::ExpectedAssertions assertionsExpected{"false @ GameThread.cpp", "poolId<THREAD_POOL_MAX"};
    RecordingGameThread thread;
    testing::internal::CaptureStderr();
    thread.InitPhase1(640, 480, nullptr);
    thread.InitPhase2();
    thread.PauseOrOverlayOn(false);
    // The three ids are sent without a payload, so each is taken whole and the next is read from
    // the right place. One assertion each makes the three counted below.
    for (uint32_t id : {29u, 36u, 38u})
        thread.PostRawMessage(id, nullptr, 0);
    thread.Flush();
    // THREAD_POOL_MAX is the first index past the pools. Both calls must refuse it, and
    // IsCreated() below answers false for it.
    AutoReleasePool::Create(THREAD_POOL_MAX);
    AutoReleasePool::Drain(THREAD_POOL_MAX);
    const std::string log = testing::internal::GetCapturedStderr();
    size_t count = 0;
    for (size_t at = log.find("Assertion failed! (false)"); at != std::string::npos;
         at = log.find("Assertion failed! (false)", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << log;
    EXPECT_NE(log.find("Assertion failed! (poolId<THREAD_POOL_MAX)"), std::string::npos) << log;
    EXPECT_FALSE(AutoReleasePool::IsCreated(THREAD_POOL_MAX));
}

namespace
{
// Writes each posted id followed by a space, so "13 14 " stands for two posts in that order. The
// user pointer must be the std::string handed over with the observer.
void RecordPost(uint32_t id, const void*, uint32_t, void* user)
{
    static_cast<std::string*>(user)->append(std::to_string(id) + " ");
}
}  // namespace

TEST_F(GameThreadTest, GameCenterOffDoesNothing)
{
    std::string posts;
    Thread.SetPostObserver(RecordPost, &posts);
    GameThread::SetCurrent(&Thread);
    Start();
    // The start posts messages of its own; clearing them leaves only what Game Center sends.
    posts.clear();
    GameCenter::AuthenticateAsync();
    GameCenter::ReportAchievement("ACH_ONE", true);
    GameCenter::ShowAchievements();
    // Requests meant for the main thread would wait until this call, so the empty list is checked
    // only after it has run.
    GameCenter::RunMainThreadRequests();
    EXPECT_FALSE(GameCenter::IsAuthenticated());
    EXPECT_EQ(GameCenter::GetSentReportCount(), 0u);
    EXPECT_EQ(GameCenter::GetUnlockedAchievementCount(), 0u);
    EXPECT_EQ(posts, "");
    GameThread::SetCurrent(nullptr);
    // The observer points to a string local to this test, while the thread lives on into TearDown,
    // where closing may post again. It has to be removed before the string goes out of scope.
    Thread.SetPostObserver(nullptr, nullptr);
}

TEST_F(GameThreadTest, GameCenterFakeSignsInHandsTheListOverWithMessage37AndShowsAnOverlay)
{
    const std::string documents = TestSupport::MakeTempDir("gamecenter");
    TestSupport::WriteFile(documents + "/GameCenterAchievements.txt", "ACH_FIRST\nACH_SECOND\n");
    std::string posts;
    Thread.SetPostObserver(RecordPost, &posts);
    GameThread::SetCurrent(&Thread);
    // The fake is switched on before Init() and is given the folder whose file lists the
    // achievements already unlocked.
    GameCenter::EnableFake(documents.c_str());
    TestSupport::Stderr([] { GameCenter::Init(); });
    Start();
    posts.clear();

    GameCenter::AuthenticateAsync();
    // The sign-in finishes asynchronously, so the test waits for it, for 5000 at most. ASSERT ends
    // the test if it never comes, since the rest depends on it.
    ASSERT_TRUE(GameCenter::WaitForSignIn(5000));
    EXPECT_TRUE(GameCenter::IsAuthenticated());
    // The list is rebuilt aside: readers on the game thread see it only
    // once message 37 is handled.
    EXPECT_EQ(GameCenter::GetUnlockedAchievementCount(), 0u);
    // The finished sign-in leaves a request for the main thread. Running it posts message 37, and
    // the Flush waits until the game thread has taken over the new list.
    GameCenter::RunMainThreadRequests();
    Thread.Flush();
    EXPECT_EQ(posts, "37 ");
    // ASSERT keeps the lookup of index 1 below from reaching past a shorter list. The entries keep
    // the order of the file.
    ASSERT_EQ(GameCenter::GetUnlockedAchievementCount(), 2u);
    EXPECT_STREQ(GameCenter::GetUnlockedAchievement(1), "ACH_SECOND");

    // Two reports of one achievement send two; the file keeps it once.
    GameCenter::ReportAchievement("ACH_THIRD", true);
    GameCenter::ReportAchievement("ACH_THIRD", false);
    EXPECT_EQ(GameCenter::GetSentReportCount(), 2u);
    EXPECT_EQ(TestSupport::ReadFile(documents + "/GameCenterAchievements.txt"), "ACH_FIRST\nACH_SECOND\nACH_THIRD\n");

    posts.clear();
    GameCenter::ShowAchievements();
    GameCenter::RunMainThreadRequests();
    Thread.Flush();
    // Message 13 switches the overlay on and 14 switches it off. The fake does both within one run
    // of the requests, so no overlay is active afterwards.
    EXPECT_EQ(posts, "13 14 ");
    EXPECT_FALSE(Thread.IsOverlayActive());

    // The three requests are logged as they are made. RunMainThreadRequests() is deliberately not
    // called after them, so none has been carried out when the recording state is checked.
    const std::string log = TestSupport::Stderr([] {
        GameCenter::StartGameplayRecording();
        GameCenter::StopGameplayRecording();
        GameCenter::DisplayGameplayRecording();
    });
    EXPECT_NE(log.find("[ReplayKit] Start gameplay video recording"), std::string::npos);
    EXPECT_NE(log.find("[ReplayKit] Display recorded gameplay video"), std::string::npos);
    // The steps wait for the main thread: nothing records yet.
    EXPECT_FALSE(GameCenter::IsCurrentlyRecording());

    TestSupport::Stderr([] { GameCenter::Close(); });
    GameCenter::DisableFake();
    EXPECT_FALSE(GameCenter::IsAuthenticated());
    GameThread::SetCurrent(nullptr);
    Thread.SetPostObserver(nullptr, nullptr);
    // The folder is deleted last, once Game Center is closed and the fake that writes its file is
    // switched off.
    TestSupport::RemoveTree(documents);
}
