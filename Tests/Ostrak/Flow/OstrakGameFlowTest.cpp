// The game flow and the flow-state and game-state bases: the transitions of
// a new scene, re-entry, stopping, the scene's step, the two ending states
// and the promotion of the input controller that claims the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Ostrak/Flow/OstrakFlowState.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/UI/OstrakFlowStateEnding.h"
#include "Ostrak/UI/OstrakFlowStateWarStart.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Flow/OstrakMorningTestSupport.h"

namespace
{
// The hooks are plain functions without arguments for these answers, so the tests steer them
// through file-level variables. SetUp puts them back to their defaults before each test.
bool gHasHome = false;
bool gBinary = true;
std::vector<std::string> gSceneTicks;

bool TestSceneHasHome() { return gHasHome; }
bool TestBinaryDataMode() { return gBinary; }
// Replaces the real scene step and notes which kind was asked for, so a test can check that the
// scene ran without having one.
void TestTickScene(bool paused) { gSceneTicks.push_back(paused ? "paused" : "tick"); }

// A flow state that lets the scene run or not and records its steps.
class RecordingFlowState : public OstrakFlowState
{
public:
    // The log is held by reference and must outlive the state. The tests declare the log before
    // the flow, so it is destroyed after it.
    RecordingFlowState(bool runsScene, std::vector<std::string>& log) : Runs(runsScene), Log(log) {}
    void Enter() override
    {
        // Enter is the one override that also runs the base version; the other three only write to
        // the log.
        OstrakFlowState::Enter();
        Log.push_back("Enter");
    }
    void Leave() override { Log.push_back("Leave"); }
    void Tick() override { Log.push_back("Tick"); }
    void PausedTick() override { Log.push_back("PausedTick"); }
    // Decides whether the flow steps the scene while this state is current; the state's own ticks
    // do not depend on it.
    bool RunsScene() const override { return Runs; }

private:
    bool Runs;
    std::vector<std::string>& Log;
};

// The seams of the flow and the delegate, and the global state's flags, put
// back afterwards.
class OstrakGameFlowTest : public testing::Test
{
protected:
    // Redirects the scene query, the scene step and the data mode to the functions above, so that
    // a flow can run here without a loaded scene.
    void SetUp() override
    {
        gHasHome = false;
        gBinary = true;
        gSceneTicks.clear();
        OstrakGameFlow::SceneHasHome = &TestSceneHasHome;
        OstrakGameFlow::TickScene = &TestTickScene;
        OstrakGameDelegate::BinaryDataMode = &TestBinaryDataMode;
        SavedClock = gOstrakCurrentDateTime;
    }
    // The hooks and the global state are shared by the whole process, so all of them return to
    // their defaults even when a test stopped early.
    void TearDown() override
    {
        gOstrakCurrentDateTime = SavedClock;
        OstrakGameFlow::SceneHasHome = &OstrakGameFlow::DefaultSceneHasHome;
        OstrakGameFlow::TickScene = &OstrakGameFlow::DefaultTickScene;
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        gOstrakGlobalState.Finished = false;
        gOstrakGlobalState.Victory = false;
        gOstrakGlobalState.Clear();
    }

    // The morning starts the day clock.
    OstrakCurrentDateTime SavedClock;
    // The war start's tests run into a real morning.
    const MorningTest::MorningRestored Morning;
};

// An input controller that claims the input or not.
class ClaimingController : public OstrakInputController
{
public:
    ClaimingController(const char* name, bool claims) : Name(name), Claims(claims) {}
    // The answer is fixed at construction and is the only thing overridden, so a controller's
    // claim in the promotion test rests on this value alone.
    bool IsTouchActive() const override { return Claims; }
    const char* Name;
    bool Claims;
};
}  // namespace

// StartForScene picks the first state from two answers: whether the scene has a home, and whether
// the game runs on binary data.
TEST_F(OstrakGameFlowTest, ANewSceneStartsTheNightInTheShelterAndTheEveningElsewhere)
{
    struct Case
    {
        bool Home, Binary;
        int State;
        bool AtLocation;
    } cases[] = {
        {true, true, OstrakGameFlow::STATE_SCAVENGE_NIGHT, true},
        {false, true, OstrakGameFlow::STATE_ASK_FOR_SCAVENGE, false},
        // An editor run outside the shelter: state 4 reports being at a location.
        {false, false, OstrakGameFlow::STATE_ASK_FOR_SCAVENGE, true},
    };
    for (const Case& c : cases)
    {
        gHasHome = c.Home;
        gBinary = c.Binary;
        // A new flow for each row, so an override set by one row cannot reach the next.
        OstrakGameFlow flow;
        flow.Init();
        flow.StartForScene();
        EXPECT_EQ(flow.GetCurrentIndex(), c.State) << c.Home << c.Binary;
        // Of these rows only the last runs without binary data, and only it sets the override. It
        // turns the same state's answer from false, as in the second row, to true.
        EXPECT_EQ(flow.HasAtLocationOverride(), !c.Binary);
        EXPECT_EQ(flow.IsAtLocation(), c.AtLocation);
        // Every switch clears the override.
        flow.SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY);
        EXPECT_FALSE(flow.HasAtLocationOverride());
    }
    // With no current state, at a location means the scene has no "Home".
    OstrakGameFlow empty;
    gHasHome = true;
    EXPECT_FALSE(empty.IsAtLocation());
    gHasHome = false;
    EXPECT_TRUE(empty.IsAtLocation());
}

// Covers the time counters of a state, a switch to the state that is already current, and Stop
// before and after Init.
TEST_F(OstrakGameFlowTest, SwitchingLeavesAndReentersAndStopOnlyActsWhenStarted)
{
    std::vector<std::string> log;
    OstrakGameFlow flow;
    // Puts the recorder in place of the flow's own state at index 3; the test never deletes it.
    flow.SetState(3, new RecordingFlowState(true, log));
    OstrakFlowState* state = flow.GetState(3);
    flow.SwitchTo(3);
    // The first argument is real time, the second gameplay time. Real time: 2.0 + 0.5 = 2.5 for
    // the state, but only the 0.5 after NextStep for the step. Gameplay time: 1.0 + 0.5 = 1.5,
    // across the step change.
    state->AddTime(2.0f, 1.0f);
    state->NextStep();
    state->AddTime(0.5f, 0.5f);
    EXPECT_EQ(state->GetStep(), 1);
    EXPECT_FLOAT_EQ(state->GetStepTime(), 0.5f);
    EXPECT_FLOAT_EQ(state->GetStepGameplayTime(), 1.5f);  // NextStep restarts only the real step time
    EXPECT_FLOAT_EQ(state->GetStateTime(), 2.5f);
    // Switching to the current index is not skipped: the state is left and entered again, and its
    // step and state time start from zero.
    flow.SwitchTo(3);
    EXPECT_EQ(state->GetStep(), 0);
    EXPECT_FLOAT_EQ(state->GetStateTime(), 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"Enter", "Leave", "Enter"}));

    // Never started: Stop leaves the state current.
    flow.Stop();
    EXPECT_EQ(flow.GetCurrentIndex(), 3);
    // SwitchTo alone does not count as starting the flow; Init does. The same Stop that did
    // nothing before now leaves the state and sets the index to 0, which means no state.
    flow.Init();
    flow.Stop();
    EXPECT_EQ(flow.GetCurrentIndex(), 0);
    EXPECT_FALSE(flow.IsRunning());
    EXPECT_EQ(log.back(), "Leave");
    // Indices outside 1..7 select no state.
    flow.SwitchTo(8);
    EXPECT_EQ(flow.GetCurrentIndex(), 0);
    EXPECT_EQ(flow.GetCurrentState(), nullptr);
    EXPECT_FALSE(flow.TakesInput());
    EXPECT_FALSE(flow.CanOpenInGameMenu());
}

// Separates two things that happen in one flow tick: the state's own tick, which both recorders
// log, and the scene's step, which needs the state's consent.
TEST_F(OstrakGameFlowTest, TheSceneStepsOnlyWhileTheStateRunsIt)
{
    std::vector<std::string> log;
    OstrakGameFlow flow;
    flow.SetState(3, new RecordingFlowState(true, log));
    flow.SetState(4, new RecordingFlowState(false, log));
    // The expected scene log in order: "tick" with no state, then "tick" and "paused" from state
    // 3. State 4 adds nothing to it, although its own Tick and PausedTick appear in the other log.
    flow.Tick();  // no state: the scene still steps
    flow.SwitchTo(3);
    flow.Tick();
    flow.PausedTick();
    flow.SwitchTo(4);
    flow.Tick();
    flow.PausedTick();
    EXPECT_EQ(gSceneTicks, (std::vector<std::string>{"tick", "tick", "paused"}));
    EXPECT_EQ(log, (std::vector<std::string>{"Enter", "Tick", "PausedTick", "Leave", "Enter", "Tick", "PausedTick"}));
}

// A finished and won game asks the delegate for the "Ending" state, but the flow still goes to its
// usual first state.
TEST_F(OstrakGameFlowTest, AWonGameRequestsTheEndingAndStillSwitches)
{
    OstrakGameDelegate& d = gOstrakGameDelegate;
    // The game states must exist first, because the request is expected to find one named
    // "Ending".
    d.CreateGameStates();
    gOstrakGlobalState.Finished = true;
    gOstrakGlobalState.Victory = true;
    gHasHome = true;
    OstrakGameFlow flow;
    flow.StartForScene();
    EXPECT_EQ(flow.GetCurrentIndex(), OstrakGameFlow::STATE_SCAVENGE_NIGHT);
    // The request only waits as pending here; nothing in this test makes it current. The assert
    // guards the dereference on the next line.
    ASSERT_NE(d.GetPendingState(), nullptr);
    EXPECT_STREQ(d.GetPendingState()->GetName().GetText(), "Ending");
    d.DestroyGameStates();
}

// Both endings run in the same flow, one after the other, so each row has to clear away what the
// previous one left.
TEST_F(OstrakGameFlowTest, EndingsFinishTheGameOnceAfterOneSecond)
{
    OstrakGameDelegate& d = gOstrakGameDelegate;
    d.CreateGameStates();
    OstrakGameStateBase* game = d.FindGameState(NameString("Game"));
    d.MakeCurrentState(game);
    OstrakGameFlow* flow = game->GetFlow();
    ASSERT_NE(flow, nullptr);

    struct Case
    {
        const char* How;
        int State;
        bool Victory;
    } cases[] = {{"EndGame(0)", OstrakGameFlow::STATE_ENDING_DEFEAT, false},
                 {"EndWar", OstrakGameFlow::STATE_ENDING_VICTORY, true}};
    for (const Case& c : cases)
    {
        gOstrakGlobalState.Finished = false;
        // Victory starts as the opposite of the expected result, so the later check passes only if
        // the ending really writes it. Finished is reset because the row before set it.
        gOstrakGlobalState.Victory = !c.Victory;
        TestSupport::Stderr([&] {
            if (c.State == OstrakGameFlow::STATE_ENDING_DEFEAT)
                d.EndGame(OstrakGameDelegate::ENDGAME_DEFEAT);
            else
                d.EndWar();
        });
        ASSERT_EQ(flow->GetCurrentIndex(), c.State) << c.How;
        // The cast relies on the index asserted just above.
        OstrakFlowStateEnding* ending = static_cast<OstrakFlowStateEnding*>(flow->GetCurrentState());
        // The limit is strict: at exactly 1.0 s nothing happens, and the next 0.01 s, 1.01 s in
        // all, finishes the game.
        ending->AddTime(1.0f, 1.0f);
        ending->Advance();
        EXPECT_FALSE(gOstrakGlobalState.Finished) << "not before one second";
        EXPECT_EQ(d.GetPendingState(), nullptr);
        ending->AddTime(0.01f, 0.01f);
        TestSupport::Stderr([&] { ending->Advance(); });
        EXPECT_EQ(gOstrakGlobalState.Victory, c.Victory) << c.How;
        EXPECT_TRUE(gOstrakGlobalState.Finished);
        ASSERT_NE(d.GetPendingState(), nullptr);
        EXPECT_STREQ(d.GetPendingState()->GetName().GetText(), "Ending");
        // Once per stay.
        d.RequestState("NoSuchState");
        ending->AddTime(5.0f, 5.0f);
        ending->Advance();
        EXPECT_EQ(d.GetPendingState(), nullptr);
    }
    // The state is left and closed while it still exists; after DestroyGameStates the pointer must
    // not be used.
    game->Leave(nullptr);
    game->Close(nullptr);
    d.DestroyGameStates();
}

// Controllers are added as A, B, C, with C on top and not claiming. The search starts at the
// bottom, so A is found before B, and A and C trade places: C, B, A. It is a swap, not a shift,
// since B keeps index 1.
TEST_F(OstrakGameFlowTest, TheFirstClaimingControllerChangesPlacesWithTheTop)
{
    OstrakGameStateBase state("Test");
    ClaimingController* a = new ClaimingController("A", true);
    ClaimingController* b = new ClaimingController("B", true);
    ClaimingController* c = new ClaimingController("C", false);
    state.AddInputController(a);
    state.AddInputController(b);
    state.AddInputController(c);
    state.PromoteInputController();
    EXPECT_EQ(state.GetInputController(0), c);
    EXPECT_EQ(state.GetInputController(1), b);
    EXPECT_EQ(state.GetInputController(2), a);
    // The active one claims: nothing moves.
    state.PromoteInputController();
    EXPECT_EQ(state.GetInputController(1), b);
    EXPECT_EQ(state.GetInputController(2), a);

    // Without controllers the default one is added and activated once; a
    // second call reactivates it.
    OstrakGameStateBase empty("Empty");
    empty.ActivateInputControllers();
    empty.ActivateInputControllers();
    EXPECT_EQ(empty.GetInputControllerCount(), 1);
    EXPECT_EQ(empty.GetInputController(0)->GetInputMode(), -1);
}

// Counts how many fixed steps the introduction takes with and without messages, then checks the
// shortcut by a tap.
TEST_F(OstrakGameFlowTest, TheWarStartShowsItsMessagesThenBeginsTheDay)
{
    OstrakMainParams& params = gOstrakMainParams;
    // A copy and not a reference, because the loop empties and refills the original list.
    const DynArray<NameString> savedMessages = params.GameplayIntroMessages;
    const float savedShown = params.GameplayIntroMessageDuration;
    const float savedGap = params.GameplayIntroNoMessageDuration;
    params.GameplayIntroMessageDuration = 2.0f;
    params.GameplayIntroNoMessageDuration = 0.5f;

    // The limits are strict, so more than 3 s takes 4 steps of 1 s, and more than 1.5 s takes 2.
    // Each limit lies one second above the duration set here, 2.0 and 0.5. Two messages pass
    // through both phases twice: 2 * (4 + 2) = 12.
    struct Case
    {
        int Messages;
        float StepLength;
        int StepsToDay;
    } cases[] = {
        // Steps of 1 s. No message: more than 3 s of message time (4 steps),
        // more than 1.5 s of gap (2 steps), then the day.
        {0, 1.0f, 6},
        // Two messages: 4 + 2 steps, the second message, 4 + 2 steps.
        {2, 1.0f, 12},
    };
    for (const Case& c : cases)
    {
        params.GameplayIntroMessages.Reset();
        for (int i = 0; i < c.Messages; ++i)
            params.GameplayIntroMessages.Add(NameString(("Intro/Message" + std::to_string(i)).c_str()));
        OstrakGameFlow flow;
        flow.SwitchTo(OstrakGameFlow::STATE_WAR_START);
        OstrakFlowStateWarStart* start = static_cast<OstrakFlowStateWarStart*>(flow.GetCurrentState());
        // Entering the state already shows the first message, so the index is 1 by then; with an
        // empty list it stays at 0.
        EXPECT_EQ(start->GetMessageIndex(), c.Messages > 0 ? 1 : 0);
        int steps = 0;
        // The bound of 100 steps turns a state that never ends into a failed check instead of an
        // endless loop.
        while (flow.GetCurrentIndex() == OstrakGameFlow::STATE_WAR_START && steps < 100)
        {
            start->AddTime(c.StepLength, c.StepLength);
            start->Advance(false);
            ++steps;
        }
        EXPECT_EQ(flow.GetCurrentIndex(), OstrakGameFlow::STATE_DAY_BEGIN) << c.Messages;
        EXPECT_EQ(steps, c.StepsToDay) << c.Messages;
        // A tap jumps to the day at once.
        flow.SwitchTo(OstrakGameFlow::STATE_WAR_START);
        // The pointer from before is still valid: the flow keeps its state objects and enters the
        // same one again.
        start->Advance(true);
        EXPECT_EQ(flow.GetCurrentIndex(), OstrakGameFlow::STATE_DAY_BEGIN);
    }
    // The fixture does not save these parameters, so the test restores them itself.
    params.GameplayIntroMessages = savedMessages;
    params.GameplayIntroMessageDuration = savedShown;
    params.GameplayIntroNoMessageDuration = savedGap;
}
