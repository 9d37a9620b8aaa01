/*
 * Drives a GameInput with made-up touch, key and gamepad reports and checks the tap records, the
 * event queue and the calls that reach a UI screen. The fixture installs a fresh GameInput in
 * gGame.Input and puts a recording screen on gGame.ScreenStack, so a reported touch passes through
 * the same globals the game uses. What the screen's handlers return decides whether moves and ends
 * are queued as events. Tests pick the platform touch ids freely, while GameInput numbers its taps
 * from 1. Records of ended taps stay readable until EndInputFrame, which is why many checks come
 * after OnTapEnded.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/GameProbe.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/UI/UIScreen.h"

namespace
{
// A screen that takes the touches it is told to and remembers what it saw.
class RecordingScreen : public UIScreen
{
public:
    // The log entry is the tap id, then the platform's touch id: "begin 1/10" is tap 1 made by
    // finger 10. The return value tells the input whether the UI took the touch.
    bool OnTouchBegin(const Vector& point, uint32_t tapId, uint64_t touchId) override
    {
        Seen.push_back("begin " + std::to_string(tapId) + "/" + std::to_string(touchId));
        LastPoint = point;
        return TakeBegins;
    }
    // Relies on the tap's record still existing when the screen hears of the end. MaxDistance is a
    // squared distance, hence the root: a finger that strayed 0.03 has 0.0009 stored and still
    // counts as a click. An end that matches no tap arrives with tap id 0, finds no record and
    // leaves WasClick as it was.
    bool OnTouchEnd(const Vector& point, uint32_t tapId, uint64_t touchId) override
    {
        Seen.push_back("end " + std::to_string(tapId) + "/" + std::to_string(touchId));
        LastPoint = point;
        // A click needs the touch to have stayed where it began.
        if (const Tap* tap = gGame.Input->FindTap(tapId))
            WasClick = std::sqrt(tap->MaxDistance) < 0.05f;
        return TakeEnds;
    }
    // No test sets TakeMoves, so a move that belongs to a tap is always declined here and ends up
    // in the event queue.
    bool OnTouchMove(const Vector& point, uint32_t tapId, uint64_t touchId) override
    {
        Seen.push_back("move " + std::to_string(tapId) + "/" + std::to_string(touchId));
        LastPoint = point;
        return TakeMoves;
    }
    // One candidate: element 7 covers the left half of the view.
    RecordingScreen()
    {
        // Corners run from -1 to 1 while touches run from 0 to 1. A touch at x = 0.2 is -0.6 here
        // and falls inside; one at 0.8 is 0.6 and falls outside.
        SelectionCandidate left;
        left.Corners[0] = Vector(-1.0f, 1.0f, 0.0f, 1.0f);
        left.Corners[1] = Vector(0.0f, 1.0f, 0.0f, 1.0f);
        left.Corners[2] = Vector(0.0f, -1.0f, 0.0f, 1.0f);
        left.Corners[3] = Vector(-1.0f, -1.0f, 0.0f, 1.0f);
        left.ElementId = 7;
        left.Flags = 0;
        SetSelectionCandidates(&left, 1);
    }

    bool TakeBegins = false, TakeEnds = false, TakeMoves = false;
    bool WasClick = false;
    Vector LastPoint;
    std::vector<std::string> Seen;
};

// Swaps the global input for a private one, so tap ids start at 1 in each test and no tap or event
// carries over to the next.
class GameInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        input = new GameInput();
        saved = gGame.Input;
        gGame.Input = input;  // the screen reads the taps through the Game
        gGame.ScreenStack.PushScreen(&screen);
        // The lock lives in the global Game, not in the GameInput, so a fresh input does not reset
        // it. It is cleared here and again in TearDown.
        gGame.SingleTouchLock = false;
        gGame.LockedTouchId = TOUCHID_NONE;
        testing::internal::CaptureStderr();  // "Inject Tap Begin" lines
    }
    void TearDown() override
    {
        // Ends the capture begun in SetUp. Google Test allows one stderr capture at a time, so a
        // test that needs its own must leave exactly one open for this call.
        testing::internal::GetCapturedStderr();
        // The screen is a member of the fixture, so the stack has to let go of it before the
        // fixture is destroyed.
        gGame.ScreenStack.Clear(false);
        gGame.SingleTouchLock = false;
        gGame.LockedTouchId = TOUCHID_NONE;
        // The old input goes back before the delete, so gGame.Input never points at a freed
        // object.
        gGame.Input = saved;
        delete input;
    }

    // Reads the queue without emptying it, so events pile up over a test until ClearEvents. The
    // second number is the tap id for touch events and the character code for key events.
    std::vector<std::pair<uint32_t, uint32_t>> Events() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const InputEvent& e : input->GetEvents())
            out.emplace_back(e.Type, e.Value);
        return out;
    }
    // A tap without a record gives 99 instead of a read through a null pointer.
    uint32_t Phase(uint32_t tapId) const
    {
        const Tap* tap = input->FindTap(tapId);
        return tap ? tap->Phase : 99;
    }

    GameInput* input = nullptr;
    GameInput* saved = nullptr;
    RecordingScreen screen;
};

// Expected lists are written in parentheses, (EventList{...}), because the preprocessor splits
// macro arguments at commas that only braces enclose.
typedef std::vector<std::pair<uint32_t, uint32_t>> EventList;
}  // namespace

// A touch shorter than a frame must not be lost. The phase goes from ENDEDNOTTAKEN to ENDEDTAKEN
// when GetNewTap hands the tap out, then to RELEASED when GetNextReleasedTap reports it, and
// EndInputFrame drops the record.
TEST_F(GameInputTest, ATapBegunAndEndedInOneFrameIsTakenOnceThenReleased)
{
    input->OnTapBegan(500, 0.25f, 0.5f);
    input->OnTapEnded(500, 0.25f, 0.5f);
    EXPECT_EQ(Events(), (EventList{{INPUTEVENT_TOUCH_TAPBEGIN, 1}, {INPUTEVENT_TOUCH_TAPEND, 1}}));
    EXPECT_EQ(Phase(1), uint32_t(TAPPHASE_ENDEDNOTTAKEN));

    uint64_t touch = 0;
    EXPECT_EQ(input->GetNewTap(&touch), 1u);
    EXPECT_EQ(touch, 500u);  // the platform's id it began with, though the touch is over
    EXPECT_EQ(Phase(1), uint32_t(TAPPHASE_ENDEDTAKEN));
    EXPECT_EQ(input->GetNewTap(), 0u);  // only once
    EXPECT_FALSE(input->IsTapStillActive(1));
    EXPECT_EQ(input->GetNextReleasedTap(), 1u);
    EXPECT_EQ(Phase(1), uint32_t(TAPPHASE_RELEASED));
    EXPECT_EQ(input->GetNextReleasedTap(), 0u);

    input->EndInputFrame();
    EXPECT_EQ(input->FindTap(1), nullptr);
    EXPECT_TRUE(input->GetTaps().IsEmpty());
}

TEST_F(GameInputTest, TapPhasesFollowTakingAndEnding)
{
    input->OnTapBegan(1, 0.1f, 0.1f);
    input->OnTapBegan(2, 0.2f, 0.2f);
    EXPECT_TRUE(input->IsTapDown(1));
    // Goes against its name: false while two taps wait to be taken, true once GetNewTap has handed
    // one out.
    EXPECT_FALSE(input->HasNewTap());
    EXPECT_EQ(input->GetNewTap(), 1u);
    EXPECT_TRUE(input->HasNewTap());
    EXPECT_TRUE(input->IsTapStillActive(1));
    // Marking tap 2 as retrieved counts as taking it, so the GetNewTap that follows finds nothing
    // although tap 2 was never handed out.
    input->MarkTapRetrieved(2);
    EXPECT_EQ(input->GetNewTap(), 0u);
    // Walks the records by id: 0 asks for the first, and the answer is 0 after the last one or for
    // an id that has no record.
    EXPECT_EQ(input->GetNextTapId(0), 1u);
    EXPECT_EQ(input->GetNextTapId(1), 2u);
    EXPECT_EQ(input->GetNextTapId(2), 0u);
    EXPECT_EQ(input->GetNextTapId(42), 0u);

    input->OnTapEnded(1, 0.1f, 0.1f);
    EXPECT_EQ(Phase(1), uint32_t(TAPPHASE_ENDEDTAKEN));
    input->EndInputFrame();  // the ended tap goes, the one still down stays
    EXPECT_EQ(input->FindTap(1), nullptr);
    EXPECT_TRUE(input->IsTapStillActive(2));
    EXPECT_TRUE(input->IsAnyTapDown());
}

// Finger 20 goes down while finger 10 holds the lock, so it gets no record, no event and no call
// to the screen. It does not use up a tap id either: when it comes down again after the release it
// becomes tap 2, not 3.
TEST_F(GameInputTest, SingleTouchLockLetsOnlyTheFirstFingerMakeTaps)
{
    gGame.SingleTouchLock = true;
    input->OnTapBegan(10, 0.1f, 0.1f);
    input->OnTapBegan(20, 0.9f, 0.9f);  // ignored entirely
    input->OnTapMoved(20, 0.8f, 0.8f);
    input->OnTapEnded(20, 0.8f, 0.8f);
    EXPECT_EQ(input->GetTaps().Size(), 1);
    EXPECT_EQ(gGame.LockedTouchId, 10u);
    EXPECT_EQ(screen.Seen, (std::vector<std::string>{"begin 1/10"}));

    input->OnTapEnded(10, 0.1f, 0.1f);  // releases the lock
    EXPECT_EQ(gGame.LockedTouchId, TOUCHID_NONE);
    input->OnTapBegan(20, 0.5f, 0.5f);  // the next touch may take it
    EXPECT_EQ(gGame.LockedTouchId, 20u);
    EXPECT_EQ(Events(), (EventList{{INPUTEVENT_TOUCH_TAPBEGIN, 1},
                                   {INPUTEVENT_TOUCH_TAPEND, 1},
                                   {INPUTEVENT_TOUCH_TAPBEGIN, 2}}));
}

// Begin, move and end are treated differently. The begin is queued although the screen takes it,
// the move because the screen declines it, and the end of tap 1 is not queued because the screen
// takes it. Touches without a record still reach the screen, with tap id 0, but queue nothing
// whatever it answers.
TEST_F(GameInputTest, EventsAreQueuedOnlyForWhatTheUIDidNotTake)
{
    screen.TakeBegins = true;  // a begin is queued whatever the UI did
    screen.TakeEnds = true;
    input->OnTapBegan(5, 0.3f, 0.3f);
    input->OnTapMoved(5, 0.35f, 0.3f);
    input->OnTapEnded(5, 0.35f, 0.3f);
    input->OnTapEnded(6, 0.5f, 0.5f);  // matches no record
    screen.TakeEnds = false;
    input->OnTapEnded(7, 0.5f, 0.5f);  // matches no record: no event either
    input->OnTapMoved(7, 0.5f, 0.5f);
    EXPECT_EQ(Events(), (EventList{{INPUTEVENT_TOUCH_TAPBEGIN, 1}, {INPUTEVENT_TOUCH_TAPMOVE, 1}}));
    EXPECT_EQ(screen.Seen, (std::vector<std::string>{"begin 1/5", "move 1/5", "end 1/5", "end 0/6", "end 0/7",
                                                     "move 0/7"}));
}

TEST_F(GameInputTest, DeactivationEndsDownTapsEvenWhenTheUITakesTheEnd)
{
    screen.TakeEnds = true;
    input->OnTapBegan(5, 0.3f, 0.4f);
    input->OnTapBegan(6, 0.6f, 0.8f);
    // Takes tap 1 only, so that cancelling shows both ended phases: ENDEDTAKEN for tap 1 and
    // ENDEDNOTTAKEN for tap 2.
    EXPECT_EQ(input->GetNewTap(), 1u);
    input->ClearEvents();

    input->CancelAllTaps(true);
    EXPECT_EQ(Events(), (EventList{{INPUTEVENT_TOUCH_TAPEND, 1}, {INPUTEVENT_TOUCH_TAPEND, 2}}));
    EXPECT_EQ(Phase(1), uint32_t(TAPPHASE_ENDEDTAKEN));
    EXPECT_EQ(Phase(2), uint32_t(TAPPHASE_ENDEDNOTTAKEN));
    const Tap* tap = input->FindTap(2);
    ASSERT_NE(tap, nullptr);
    // The cleared touch id is what cuts the tap off from its finger, so a later report for finger
    // 6 matches no record.
    EXPECT_EQ(tap->TouchId, TOUCHID_NONE);
    EXPECT_EQ(tap->Position, Vector());
    // Cancelling moves the tap to the zero position, which counts as travel: squared, from (0.6,
    // 0.8) that is 0.36 + 0.64 = 1.
    EXPECT_FLOAT_EQ(tap->MaxDistance, 0.6f * 0.6f + 0.8f * 0.8f);
    EXPECT_EQ(screen.LastPoint, Vector(0.0f, 0.0f, 0.0f, 1.0f));  // screens get (x, y, 0, 1)
    // The platform's late end of the finger changes nothing.
    input->OnTapEnded(6, 0.7f, 0.7f);
    EXPECT_EQ(input->GetEvents().Size(), 2);
}

TEST_F(GameInputTest, EndAllTapsEndsEveryFingerAtMinusAThousand)
{
    // Offset 0 and scale 1 leave points unchanged, so the expected -1000 does not depend on the
    // viewport mapping.
    input->SetViewportCorrection(0.0f, 0.0f, 1.0f, 1.0f);
    input->OnTapBegan(5, 0.3f, 0.4f);
    input->OnTapBegan(6, 0.6f, 0.8f);
    input->ClearEvents();
    input->EndAllTaps();
    EXPECT_EQ(Events(), (EventList{{INPUTEVENT_TOUCH_TAPEND, 1}, {INPUTEVENT_TOUCH_TAPEND, 2}}));
    EXPECT_EQ(input->FindTap(1)->Position, Vector(-1000.0f, -1000.0f, 0.0f, 0.0f));
    EXPECT_FALSE(input->IsAnyTapDown());
}

TEST_F(GameInputTest, CancelTapAsClickMakesTheUISeeADrag)
{
    input->OnTapBegan(5, 0.3f, 0.3f);
    input->OnTapEnded(5, 0.3f, 0.3f);
    EXPECT_TRUE(screen.WasClick);

    input->OnTapBegan(6, 0.3f, 0.3f);
    // The first touch of this test used up id 1, so finger 6 is tap 2. Cancelling raises its
    // stored distance to FLT_MAX, which no later move can lower, and the screen's 0.05 test then
    // fails.
    input->CancelTapAsClick(2);
    input->OnTapEnded(6, 0.3f, 0.3f);  // ended where it began, but no longer a click
    EXPECT_FALSE(screen.WasClick);
    Vector position;
    // Starts at -1 so that the check for at least 0 also proves GetTapPosition wrote it.
    float distance = 0.0f, duration = -1.0f;
    input->GetTapPosition(2, position, distance, duration);
    EXPECT_EQ(distance, std::sqrt(FLT_MAX));
    EXPECT_GE(duration, 0.0f);
}

TEST_F(GameInputTest, ViewportCorrectionAndTapPositionsAndDistances)
{
    input->SetViewportCorrection(-0.1f, 0.0f, 2.0f, 1.0f);  // p -> ((x - 0.1) * 2, y)
    input->OnTapBegan(5, 0.2f, 0.5f);
    EXPECT_NEAR(input->GetCursorPosition().x, 0.2f, 1e-6f);
    EXPECT_EQ(input->GetCursorPosition().y, 0.5f);
    input->OnTapMoved(5, 0.5f, 0.5f);  // at 0.8: 0.6 from the start
    input->OnTapMoved(5, 0.3f, 0.5f);  // back to 0.4: the largest distance stays
    Vector position;
    float distance = 0.0f, duration = 0.0f;
    input->GetTapPosition(1, position, distance, duration);
    EXPECT_NEAR(position.x, 0.4f, 1e-6f);
    EXPECT_NEAR(distance, 0.6f, 1e-6f);
    input->OnTapEnded(5, 0.3f, 0.5f);
    // With the finger up the cursor is parked far outside the 0 to 1 view.
    EXPECT_EQ(input->GetCursorPosition(), Vector(-10000.0f, -10000.0f, 0.0f, 0.0f));
    const Tap* tap = input->FindTap(1);
    input->GetTapPosition(1, position, distance, duration);
    // An ended tap's duration comes from its two recorded times, so the test compares against the
    // record rather than a fixed number.
    EXPECT_FLOAT_EQ(duration, (tap->EndTime - tap->StartTime).ToSeconds());

    input->GetTapPosition(99, position, distance, duration);  // unknown: zeros
    EXPECT_EQ(position, Vector());
    EXPECT_EQ(distance, 0.0f);
    EXPECT_EQ(duration, 0.0f);
}

// The search passes over older taps that lie outside the element and leaves them untaken: tap 2 is
// handed out first, and tap 1 is still there for GetNewTap at the end. Asking with an unknown
// element or a null screen takes nothing.
TEST_F(GameInputTest, NewTapForAUIElementTakesOnlyTapsInsideItsCandidate)
{
    input->OnTapBegan(5, 0.8f, 0.5f);  // right half
    input->OnTapBegan(6, 0.2f, 0.5f);  // left half: inside element 7
    EXPECT_EQ(input->GetNewTapForUIElement(&screen, 8), 0u);  // no such candidate
    EXPECT_EQ(input->GetNewTapForUIElement(nullptr, 7), 0u);
    EXPECT_EQ(input->GetNewTapForUIElement(&screen, 7), 2u);
    EXPECT_EQ(input->GetNewTapForUIElement(&screen, 7), 0u);  // taken already
    // Unlike the calls above, this one does not care that the tap was already taken.
    EXPECT_TRUE(input->IsTapWithinUIElement(2, &screen, 7));
    EXPECT_FALSE(input->IsTapWithinUIElement(1, &screen, 7));
    EXPECT_EQ(input->GetNewTap(), 1u);
}

TEST_F(GameInputTest, KeyCharactersAndTheInputFrame)
{
    input->OnKeyChar('x');
    EXPECT_EQ(Events(), (EventList{{INPUTEVENT_KEYBOARD_CHAR, uint32_t('x')}}));
    const uint32_t frame = input->GetInputFrameCounter();
    // An ignore is stored for a key and controller pair, and a query for any controller matches it
    // too.
    input->IgnoreKey(3, 0);
    EXPECT_TRUE(input->IsKeyIgnored(3, CONTROLLERINDEX_ANY));
    EXPECT_FALSE(input->BeginInputFrame());  // no controller came or went
    EXPECT_EQ(input->GetInputFrameCounter(), frame + 1);
    EXPECT_FALSE(input->IsKeyIgnored(3, 0));  // ignores last one input frame
    // Nothing on this platform presses keys or buttons.
    EXPECT_FALSE(input->IsKeyPressed('a'));
    EXPECT_FALSE(input->IsMouseButtonPressedForTheFirstTime(LEMB_LEFT));
    EXPECT_FALSE(input->IsKeyActive('a'));
    // IsKeyActive accepts mouse button values as well as key codes, including the end marker
    // LEMB_MAX.
    EXPECT_FALSE(input->IsKeyActive(LEMB_RIGHT));
    EXPECT_FALSE(input->IsKeyActive(LEMB_MAX));
    EXPECT_EQ(input->GetMouseDoubleClickTime(), 0.5f);
    // Each component is clamped to 0 to 1 on its own: -1 becomes 0, 2 becomes 1, and 0.5 and 0.25
    // pass through.
    input->SetCursorPosition(Vector(-1.0f, 0.5f, 2.0f, 0.25f));
    EXPECT_EQ(input->GetCursorPosition(), Vector(0.0f, 0.5f, 1.0f, 0.25f));
}

TEST_F(GameInputTest, ControllerQueriesAnswerNothingUnlessControllersAreEnabled)
{
    // The setting is global. The checks below are all EXPECT, which carries on after a failure, so
    // the line that restores it is still reached.
    const bool savedEnable = gProjectConfig.EnableController;
    GamepadState pad;
    pad.Connected = true;
    pad.StickX = 0.5f;
    pad.LeftTrigger = 0.25f;
    pad.Buttons = 4 | 8;
    // Controller 2 shares the buttons and left trigger of controller 0 and differs in the stick
    // and right trigger, which shows whose value an "any" query returns. Slot 1 stays empty.
    GamepadState other = pad;
    other.StickX = 0.0f;
    other.StickY = -0.9f;
    other.RightTrigger = 0.75f;
    input->GetGamepadDevice().SetPlatformState(0, pad);
    input->GetGamepadDevice().SetPlatformState(2, other);
    EXPECT_TRUE(input->BeginInputFrame());  // two controllers came

    gProjectConfig.EnableController = false;
    EXPECT_FALSE(input->IsXControllerPresent());
    EXPECT_EQ(input->GetXControllerAnalogInput(), Vector());
    EXPECT_EQ(input->GetXControllerLeftTriggerInput(), 0.0f);
    EXPECT_EQ(input->GetXControllerRightTriggerInput(), 0.0f);
    EXPECT_FALSE(input->IsXControllerKeyPressed(4));
    EXPECT_FALSE(input->IsXControllerKeyPressedForTheFirstTime(4));
    EXPECT_FALSE(input->RequestControllerVibration(0, 1.0f));

    gProjectConfig.EnableController = true;
    EXPECT_TRUE(input->IsXControllerPresent());    // any = controller 0
    EXPECT_FALSE(input->IsXControllerPresent(1));
    // The whole vector of one controller is returned, 0.9 long against 0.5, not the largest value
    // of each axis, which would be (0.5, -0.9).
    EXPECT_EQ(input->GetXControllerAnalogInput(), Vector(0.0f, -0.9f, 0.0f, 0.0f));  // the longest stick
    EXPECT_EQ(input->GetXControllerAnalogInput(0), Vector(0.5f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(input->GetXControllerLeftTriggerInput(), 0.25f);
    EXPECT_EQ(input->GetXControllerRightTriggerInput(), 0.75f);
    EXPECT_TRUE(input->IsXControllerKeyPressed(4));
    EXPECT_TRUE(input->IsXControllerKeyPressedForTheFirstTime(8, 0));
    // Ignoring the same pair twice must do no more than once; a single BeginInputFrame still lifts
    // it.
    input->IgnoreKey(4, 0);
    input->IgnoreKey(4, 0);
    EXPECT_FALSE(input->IsXControllerKeyPressed(4));     // any controller: the ignored pair matches
    EXPECT_FALSE(input->IsXControllerKeyPressed(4, 0));
    EXPECT_TRUE(input->IsXControllerKeyPressed(8, 0));
    // Returns false because no controller came or went, yet it lifts the ignores and makes the
    // held buttons count as old.
    EXPECT_FALSE(input->BeginInputFrame());
    EXPECT_TRUE(input->IsXControllerKeyPressed(4, 0));   // the ignore lasted one input frame
    EXPECT_FALSE(input->IsXControllerKeyPressedForTheFirstTime(4, 0));  // held since the last update
    gProjectConfig.EnableController = savedEnable;
}

// The game's delegate hands each queued event to the Lua function
// "OnInputEvent"; here the test plays the delegate's part.
TEST_F(GameInputTest, QueuedEventsReachTheScriptsInOrder)
{
    // Closes the fixture's capture and opens another, which leaves one open for TearDown to end.
    testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    gLua.Init();
    ASSERT_EQ(gLua.Execute("seen = '' function OnInputEvent(t, v) seen = seen .. t .. ':' .. v .. ' ' end"), 1);
    input->OnTapBegan(5, 0.3f, 0.3f);
    input->OnTapMoved(5, 0.4f, 0.3f);
    input->OnKeyChar(65);
    input->OnTapEnded(5, 0.4f, 0.3f);
    for (const InputEvent& e : input->GetEvents())
    {
        // Arguments are pushed in the order of the Lua parameters, type before value; the 2 and 0
        // in the call are the argument and result counts.
        gLua.PushUnsigned(e.Type);
        gLua.PushUnsigned(e.Value);
        EXPECT_EQ(gLua.CallGlobalFunction("OnInputEvent", 2, 0), 1);
    }
    input->ClearEvents();
    lua_getglobal(gLua.GetState(), "seen");
    // Copied into a std::string before the pop, since Lua may free the text once it is off the
    // stack.
    const std::string seen = lua_tostring(gLua.GetState(), -1);
    lua_pop(gLua.GetState(), 1);
    // In order: begin (2) and move (4) of tap 1, character (1) 65, and end (3) of tap 1. The key
    // event keeps its place between the touches.
    EXPECT_EQ(seen, "2:1 4:1 1:65 3:1 ");
    EXPECT_TRUE(input->GetEvents().IsEmpty());
    gLua.Close();
}

// A played script taps where the probe says an element is. With the output
// letterboxed or pillarboxed, the probe's answer must land, once the touch
// is mapped into the viewport, on the point the element was drawn at.
TEST_F(GameInputTest, AProbeAnswerTappedLandsOnItsViewportPointWhateverTheBars)
{
    const struct
    {
        // Fractions of the view. A 16:9 picture in a 4:3 view fills (4/3) / (16/9) = 0.75 of the
        // height, which leaves 0.125 above and below.
        float Left, Top, Width, Height;
    } layouts[] = {
        {0.0f, 0.0f, 1.0f, 1.0f},        // fills the view
        {0.0f, 0.125f, 1.0f, 0.75f},     // 16:9 in a 4:3 view: bars above and below
        {0.1f, 0.0f, 0.8f, 1.0f},        // bars left and right
    };
    for (const auto& l : layouts)
    {
        // The correction has to be the exact inverse of ViewportToView, shifting by the negative
        // origin and then scaling by 1 / size. For the third layout x = 0.3 becomes 0.1 + 0.3 *
        // 0.8 = 0.34 in the view, and (0.34 - 0.1) / 0.8 is 0.3 again.
        input->SetViewportCorrection(-l.Left, -l.Top, 1.0f / l.Width, 1.0f / l.Height);
        GameProbe::SetViewport(l.Left, l.Top, l.Width, l.Height);
        float x = 0.3f, y = 0.6f;  // where the element was drawn, in the viewport
        GameProbe::ViewportToView(x, y);
        input->OnTapBegan(7, x, y);
        const uint32_t tap = input->GetNewTap();
        // Must stop the test here, because tap id 0 has no record and the next lines read through
        // FindTap's result.
        ASSERT_NE(tap, 0u);
        EXPECT_NEAR(input->FindTap(tap)->Position.x, 0.3f, 1e-5f) << l.Top;
        EXPECT_NEAR(input->FindTap(tap)->Position.y, 0.6f, 1e-5f) << l.Top;
        input->OnTapEnded(7, x, y);
        // Releases and drops the tap, so the next layout can use finger 7 again with no old record
        // around.
        input->GetNextReleasedTap();
        input->EndInputFrame();
    }
    // The probe's viewport is static and outlives the fixture, so it is set back to the full view
    // for later tests.
    GameProbe::SetViewport(0.0f, 0.0f, 1.0f, 1.0f);
}
