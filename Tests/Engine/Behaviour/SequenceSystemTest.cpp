/*
 * Drives the global sequence system in passes of 0.1 s and checks what it does through two text
 * records: Trace() for action hooks and delegate calls, Lines() for console output. A test
 * registers sequences with Add, fills their tracks with Put, starts one and then calls Pass.
 * Starting reports "started" at once, but the first action hook comes only with the next pass, so
 * the number of passes is part of what is tested. The sequence system, the timers and both records
 * are global state, which the base fixture resets before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Engine/Behaviour/SequenceTestSupport.h"

using namespace SequenceTest;

namespace
{
// Adds nothing to the base; TEST_F takes the suite's name from the class.
class SequenceSystemTest : public Fixture
{
};

// Lets a whole trace be compared with a list written in place. The parentheses in Lines_t({...})
// keep the commas of the list from splitting the arguments of the EXPECT macro.
typedef std::vector<std::string> Lines_t;
}  // namespace

TEST_F(SequenceSystemTest, AnActionEndsInThePassItsTimeHasElapsedAndTheNextStartsOnThatPassClock)
{
    Sequence* s = Add("Quarter", 1);
    auto* a = Put(s, 0, new Recorder("a"), 0.25f);
    auto* b = Put(s, 0, new Recorder("b"), 1.0f);
    ASSERT_EQ(gSequenceSystem.StartSequence("Quarter", false), s);
    // The start itself calls no action hook; "a" has to wait for the first pass.
    EXPECT_EQ(Trace(), Lines_t({"started Quarter"}));

    Pass();  // 0.1: a starts
    EXPECT_TRUE(Has("a:start"));
    EXPECT_EQ(a->StartTime.Ticks, gGame.GameTimer.GetGameTime().Ticks);
    Pass();  // 0.2: 0.1 elapsed
    Pass();  // 0.3: 0.2 elapsed
    EXPECT_FALSE(Has("a:finish"));
    // The update is given the time since the action's start, not since the sequence's: at clock
    // 0.3 with a start at 0.1 that is 0.2. The tolerance allows for rounding in the clock.
    EXPECT_NEAR(a->LastTime, 0.2f, 1e-4f);
    Pass();  // 0.4: 0.3 elapsed >= 0.25
    EXPECT_TRUE(Has("a:finish"));
    // The last update gets the time cut to the duration, 0.25, although 0.3 had elapsed. An action
    // that blends over its time therefore ends exactly on its end value.
    EXPECT_FLOAT_EQ(a->LastTime, 0.25f);
    EXPECT_TRUE(Has("b:start"));
    // The overrun is not carried: b starts at this pass's clock.
    EXPECT_EQ(b->StartTime.Ticks, gGame.GameTimer.GetGameTime().Ticks);
    // The track's index of the action now running: 0 was "a", 1 is "b".
    EXPECT_EQ(s->Tracks[0]->ActiveSequenceIndex, 1);
}

TEST_F(SequenceSystemTest, ActionsOfNoTimeAllRunInOnePass)
{
    Sequence* s = Add("Zero", 1);
    for (const char* label : {"a", "b", "c"})
        Put(s, 0, new Recorder(label));
    gSequenceSystem.StartSequence("Zero", false);
    Pass();
    // Each action finishes before the next one starts, and the sequence stops in the same pass as
    // its last action.
    EXPECT_EQ(Trace(), Lines_t({"started Zero", "a:start", "a:finish", "b:start", "b:finish", "c:start", "c:finish",
                                "stopped Zero"}));
    EXPECT_EQ(s->State, SEQSTATE_IDLE);
    EXPECT_TRUE(gSequenceSystem.ActiveSequences.IsEmpty());
}

TEST_F(SequenceSystemTest, ASequenceWithoutTracksStopsInTheNextPass)
{
    Add("Empty", 0);
    gSequenceSystem.StartSequence("Empty", false);
    // Having nothing to play does not end the sequence inside StartSequence; the stop is left to
    // the next pass.
    EXPECT_EQ(Trace(), Lines_t({"started Empty"}));
    Pass();
    EXPECT_EQ(Trace(), Lines_t({"started Empty", "stopped Empty"}));
}

TEST_F(SequenceSystemTest, AGameplayClockSequenceStandsWhileGameplayIsPaused)
{
    Sequence* s = Add("Play", 1);
    Put(s, 0, new Recorder("a"), 0.25f);
    Put(s, 0, new Recorder("b"), 1.0f);
    // The second argument selects the gameplay clock, the one that is paused below while the game
    // clock goes on.
    gSequenceSystem.StartSequence("Play", true);
    Pass();
    gGame.GameplayTimer.Pause(true);
    // Ten passes are 1.0 s on the game clock, four times the length of "a". If the sequence read
    // the wrong clock, "a" would have finished here.
    for (int i = 0; i < 10; ++i)
        Pass();
    EXPECT_FALSE(Has("a:finish"));
    gGame.GameplayTimer.Pause(false);
    // "a" started in the pass before the pause. These two passes bring it to 0.2 s, still short of
    // 0.25; the third brings it to 0.3 s and ends it.
    Pass();
    Pass();
    EXPECT_FALSE(Has("a:finish"));
    Pass();
    EXPECT_TRUE(Has("a:finish"));
}

TEST_F(SequenceSystemTest, LocalSemaphoresStayInsideTheirSequenceAndAreEmptiedOnRestart)
{
    Sequence* a = Add("A", 2);
    // The raise is on track 0 and the wait on track 1. Tracks are updated in order, so the wait
    // finds the semaphore already raised in the first pass.
    Put(a, 0, new SequenceActionRaiseSemaphore())->Semaphore = NameString("S");
    Put(a, 1, new SequenceActionWaitForSemaphore())->Semaphore = NameString("S");
    Put(a, 1, new Recorder("a-after"));
    Sequence* b = Add("B", 1);
    Put(b, 0, new SequenceActionWaitForSemaphore())->Semaphore = NameString("S");
    gSequenceSystem.StartSequence("A", false);
    gSequenceSystem.StartSequence("B", false);
    Pass();
    // The other track of A saw it in the same pass; B never does.
    EXPECT_TRUE(Has("a-after:finish"));
    EXPECT_EQ(a->State, SEQSTATE_IDLE);
    for (int i = 0; i < 5; ++i)
        Pass();
    EXPECT_EQ(b->State, SEQSTATE_ACTIVE);
    // "S" was raised inside A only, so the global set does not know it either.
    EXPECT_FALSE(gSequenceSystem.IsGlobalSemaphoreRaised(NameString("S")));

    // The stopped sequence keeps its semaphores until it starts again.
    EXPECT_TRUE(a->IsSemaphoreRaised(NameString("S")));
    gSequenceSystem.StartSequence("A", false);
    // Emptied by StartSequence itself; no pass has run since.
    EXPECT_FALSE(a->IsSemaphoreRaised(NameString("S")));
}

TEST_F(SequenceSystemTest, ACountingWaitEndsInThePassOfTheThirdIncrease)
{
    Sequence* s = Add("Count", 3);
    // Each increase adds its default amount of 1 as it starts and then holds its track for 0.1 s,
    // so the counter reads 1, 2, 3 after the first three passes.
    for (int i = 0; i < 3; ++i)
        Put(s, 0, new SequenceActionIncreaseGlobalCountingSemaphore(), 0.1f)->Semaphore = NameString("Bell");
    // Placed on a later track than the increases, so it sees the third one in the very pass that
    // makes it.
    auto* wait = Put(s, 1, new SequenceActionWaitForGlobalCountingSemaphoreToReach());
    wait->Semaphore = NameString("Bell");
    wait->Value = 3;
    Put(s, 1, new Recorder("rang"), 5.0f);
    // A wait for 0 on a counter never increased ends at once.
    auto* none = Put(s, 2, new SequenceActionWaitForGlobalCountingSemaphoreToReach());
    none->Semaphore = NameString("Never");
    none->Value = 0;
    Put(s, 2, new Recorder("zero"), 5.0f);

    gSequenceSystem.StartSequence("Count", false);
    Pass();
    EXPECT_TRUE(Has("zero:start"));
    EXPECT_EQ(gSequenceSystem.GetGlobalCountingSemaphore(NameString("Bell")), 1);
    Pass();
    EXPECT_EQ(gSequenceSystem.GetGlobalCountingSemaphore(NameString("Bell")), 2);
    EXPECT_FALSE(Has("rang:start"));
    Pass();
    EXPECT_EQ(gSequenceSystem.GetGlobalCountingSemaphore(NameString("Bell")), 3);
    EXPECT_TRUE(Has("rang:start"));
    // The counter grows by exactly one entry per name.
    EXPECT_EQ(gSequenceSystem.GlobalCountingSemaphores.GetMaxSize(), 1);

    // A negative amount lowers it.
    gSequenceSystem.IncreaseGlobalCountingSemaphore(NameString("Bell"), -5);
    // 3 - 5 = -2: the counter is not held at zero.
    EXPECT_EQ(gSequenceSystem.GetGlobalCountingSemaphore(NameString("Bell")), -2);
}

TEST_F(SequenceSystemTest, AStopActionOnItsOwnSequenceEndsItInTheSamePass)
{
    Sequence* s = Add("Self", 2);
    // Written in lower case on purpose: the stop action finds "Self" all the same.
    Put(s, 0, new SequenceActionStopSequence())->SequenceName = NameString("self");
    // On the second track, which would have its turn right after the stop. It must not start any
    // more in this pass.
    Put(s, 1, new Recorder("later"));
    Sequence* other = Add("Zother", 1);
    Put(other, 0, new Recorder("other"), 5.0f);
    gSequenceSystem.StartSequence("Self", false);
    gSequenceSystem.StartSequence("Zother", false);
    Pass();
    EXPECT_FALSE(Has("later:start"));
    EXPECT_EQ(s->State, SEQSTATE_IDLE);
    // "Zother" still gets its turn in this pass: taking a sequence off the active list in the
    // middle of an update must not skip the one behind it.
    EXPECT_EQ(Trace(), Lines_t({"started Self", "started Zother", "stopped Self", "other:start"}));
    EXPECT_EQ(gSequenceSystem.ActiveSequences.Size(), 1);
}

TEST_F(SequenceSystemTest, ACheckOfAGlobalSemaphoreLooksOnlyWhenItStarts)
{
    Sequence* s = Add("Check", 1);
    // IfNo stays unset, so a failed check starts nothing and, as the empty console record below
    // shows, prints nothing.
    auto* check = Put(s, 0, new SequenceActionCheckGlobalSemaphore());
    check->Semaphore = NameString("G");
    check->IfYes = NameString("Yes");
    Put(s, 0, new Recorder("hold"), 5.0f);
    Sequence* yes = Add("Yes", 1);
    Put(yes, 0, new Recorder("yes"), 5.0f);
    gSequenceSystem.StartSequence("Check", false);
    Pass();
    // Raised one pass too late: the check has already been made and the track has moved on to
    // "hold".
    gSequenceSystem.RaiseGlobalSemaphore(NameString("G"));
    Pass();
    Pass();
    EXPECT_EQ(yes->State, SEQSTATE_IDLE);
    EXPECT_TRUE(Lines().empty());

    // Raised as it starts: IfYes starts in the same pass.
    gSequenceSystem.StopAllSequences(false, false, NameString());
    // The immediate stop was told not to clear the global semaphores, so "G" is still raised when
    // the check runs for the second time.
    gSequenceSystem.StartSequence("Check", false);
    Pass();
    EXPECT_EQ(yes->State, SEQSTATE_ACTIVE);
    EXPECT_TRUE(Has("yes:start"));
}

TEST_F(SequenceSystemTest, ASkipPassesSkippableWaitsAndHoldsAtOthers)
{
    for (const bool skippable : {false, true})
    {
        SCOPED_TRACE(skippable);
        // Both rounds use the same sequence name, which the registry would refuse a second time,
        // and the trace of the first round would satisfy the checks of the next.
        gSequenceSystem.Clear();
        Trace().clear();
        Sequence* s = Add("Intro", 1);
        s->Skippable = true;
        Put(s, 0, new Recorder("long"), 30.0f);
        auto* wait = Put(s, 0, new SequenceActionWaitForGlobalSemaphore());
        wait->Semaphore = NameString("Never");
        // The only difference between the rounds. With false, the skip finishes "long" and stops
        // at the wait, leaving the sequence active; with true, it goes through the wait and "end"
        // and the sequence is over.
        wait->Skippable = skippable;
        Put(s, 0, new Recorder("end"), 30.0f);
        gSequenceSystem.StartSequence("Intro", false);
        Pass();
        ASSERT_TRUE(gSequenceSystem.SkipSequence("intro"));
        Pass();
        EXPECT_TRUE(Has("long:finish"));
        EXPECT_EQ(Has("end:finish"), skippable);
        EXPECT_EQ(s->State, skippable ? SEQSTATE_IDLE : SEQSTATE_ACTIVE);
        // The request is used up by the pass that handles it, even when the skip got stuck at a
        // wait. The rest then plays at normal speed.
        EXPECT_FALSE(s->SkipRequested);
    }
    // A sequence that was not skippable when it started cannot be skipped.
    Sequence* plain = Add("Plain", 1);
    Put(plain, 0, new Recorder("p"), 30.0f);
    gSequenceSystem.StartSequence("Plain", false);
    EXPECT_FALSE(gSequenceSystem.SkipSequence("Plain"));
}

TEST_F(SequenceSystemTest, ASkippableAfterSkipSequenceIsSkippedInTheSamePass)
{
    Sequence* x = Add("X", 1);
    x->Skippable = true;
    x->AfterSkip = NameString("Y");
    Put(x, 0, new Recorder("x"), 30.0f);
    Sequence* y = Add("Y", 1);
    y->Skippable = true;
    Put(y, 0, new Recorder("y"), 30.0f);
    Put(y, 0, new SequenceActionRaiseGlobalSemaphore())->Semaphore = NameString("AfterY");
    gSequenceSystem.StartSequence("X", false);
    Pass();
    gSequenceSystem.SkipSequence("X");
    Pass();
    // X starts its follow-up before it reports its own stop. Y then runs through its 30 s action
    // at once, although SkipSequence named only X: the skip carries over because Y is skippable
    // too.
    EXPECT_EQ(Trace(), Lines_t({"started X", "x:start", "x:finish", "started Y", "stopped X", "y:start", "y:finish",
                                "stopped Y"}));
    // Actions passed by a skip still take effect.
    EXPECT_TRUE(gSequenceSystem.IsGlobalSemaphoreRaised(NameString("AfterY")));
}

TEST_F(SequenceSystemTest, ADeferredStopAllStopsEverythingNextPassAndStartsItsFollowUp)
{
    Sequence* a = Add("A", 1);
    Put(a, 0, new Recorder("a"), 30.0f);
    Sequence* x = Add("X", 1);
    Put(x, 0, new Recorder("x"), 30.0f);
    gSequenceSystem.StartSequence("A", false);
    Pass();
    gSequenceSystem.RaiseGlobalSemaphore(NameString("G"));
    // The first argument puts the stop off to the next pass, the second clears the global
    // semaphores as well, and the name is the sequence to start afterwards.
    gSequenceSystem.StopAllSequences(true, true, NameString("X"));
    EXPECT_EQ(a->State, SEQSTATE_ACTIVE);
    Pass();
    EXPECT_EQ(a->State, SEQSTATE_IDLE);
    EXPECT_TRUE(Has("a:stop"));
    EXPECT_EQ(x->State, SEQSTATE_ACTIVE);
    // The pass that carries out the stop only starts X; its first action waits for the pass after
    // that, just as with a direct start.
    EXPECT_FALSE(Has("x:start"));
    EXPECT_FALSE(gSequenceSystem.IsGlobalSemaphoreRaised(NameString("G")));
    Pass();
    EXPECT_TRUE(Has("x:start"));
    // The follow-up runs on the game clock.
    EXPECT_EQ(x->UsesGameplayTime, false);
}

TEST_F(SequenceSystemTest, RefusedStartsPrintOnTheGameChannel)
{
    Sequence* off = Add("Off", 0);
    off->UnusedEditorFlag = true;
    Sequence* on = Add("On", 1);
    Put(on, 0, new Recorder("on"), 30.0f);
    // An empty name is refused silently: there are four refusals in this test but only three
    // console lines.
    EXPECT_EQ(gSequenceSystem.StartSequence("", false), nullptr);
    EXPECT_EQ(gSequenceSystem.StartSequence("Nope", false), nullptr);
    EXPECT_EQ(gSequenceSystem.StartSequence("Off", false), nullptr);
    // Found in spite of the case. The later message prints the sequence's registered name.
    EXPECT_EQ(gSequenceSystem.StartSequence("on", false), on);
    Pass();
    EXPECT_EQ(gSequenceSystem.StartSequence("On", false), nullptr);
    EXPECT_EQ(Lines(), Lines_t({"4|Sequence Nope cannot be found!", "3|Skipping sequence Off (disabled in editor).",
                                "4|Sequence On already started!"}));
    // The running one went on where it was.
    EXPECT_EQ(on->Tracks[0]->ActiveSequenceIndex, 0);
}

TEST_F(SequenceSystemTest, TheDumpPrintsItsLinesWithTheirTabs)
{
    Sequence* s = Add("Golden", 2);
    // Its 5 s keep the sequence active, since the dump shows only active ones. The semaphore is
    // raised as the action starts, so it is already listed after one pass.
    Put(s, 0, new SequenceActionRaiseSemaphore(), 5.0f)->Semaphore = NameString("L");
    Put(s, 1, new SequenceActionWaitForGlobalSemaphore())->Semaphore = NameString("Never");
    Put(s, 1, new SequenceActionClearGlobalSemaphore());
    gSequenceSystem.RaiseGlobalSemaphore(NameString("GS"));
    gSequenceSystem.StartSequence("Golden", false);
    Pass();
    // Drops anything printed so far, so that the comparison covers the dump alone.
    Lines().clear();
    gSequenceSystem.Log(0, 4);
    // Every action of a track is listed, reached or not: the clear action stands behind a wait
    // that never ends. The last word of each action line comes from the class's default, since the
    // test sets no Skippable.
    const Lines_t golden = {
        "0|//===== Active Sequences Begin ======//",
        "0|\t\t//===== Sequence: Golden Begin",
        "0|\t\t\t//===== Active Semaphores Begin",
        "0|\t\t\tSemaphore: L",
        "0|\t\t\t//===== Active Semaphores End",
        "0|\t\t\t\t//===== Track Begin",
        "0|\t\t\t\t\t\tActiveSequenceIndex: 0",
        "0|\t\t\t\t\t\t0.) Action: SequenceActionRaiseSemaphore, skippable: true",
        "0|\t\t\t\t//===== Track End",
        "0|\t\t\t\t//===== Track Begin",
        "0|\t\t\t\t\t\tActiveSequenceIndex: 0",
        "0|\t\t\t\t\t\t0.) Action: SequenceActionWaitForGlobalSemaphore, skippable: false",
        "0|\t\t\t\t\t\t1.) Action: SequenceActionClearGlobalSemaphore, skippable: true",
        "0|\t\t\t\t//===== Track End",
        "0|\t\t//===== Sequence: Golden End",
        "0|//===== Active Sequences End ======//",
        "0|//===== Raised Global Semaphores Begin ======//",
        "0|Semaphore: GS",
        "0|//===== Raised Global Semaphores End ======//",
        "0|//=====================================//",
    };
    EXPECT_EQ(Lines(), golden);
}

TEST_F(SequenceSystemTest, DisabledActionsTakeNoTimeAndGetNoCalls)
{
    Sequence* s = Add("Dis", 1);
    // The 30 s of a disabled action do not count: "on" starts in the very first pass.
    Put(s, 0, new Recorder("off"), 30.0f)->EditorFlags = SequenceAction::EDITORFLAG_DISABLED;
    Put(s, 0, new Recorder("on"), 30.0f);
    gSequenceSystem.StartSequence("Dis", false);
    Pass();
    EXPECT_EQ(Trace(), Lines_t({"started Dis", "on:start"}));
    gSequenceSystem.StopAllSequences(false, false, NameString());
    // An action cut off while running gets OnStop, and no OnFinish.
    EXPECT_TRUE(Has("on:stop"));
}

TEST_F(SequenceSystemTest, LookupIgnoresCaseAndFindsSequencesAppendedOutOfOrder)
{
    Add("Beta", 0);
    Add("Delta", 0);
    // Spawned later, out of name order: the binary search misses it.
    Add("Alpha", 0);
    EXPECT_NE(gSequenceSystem.FindSequence("ALPHA"), nullptr);
    EXPECT_NE(gSequenceSystem.FindSequence("delta"), nullptr);
    EXPECT_EQ(gSequenceSystem.FindSequence("Gamma"), nullptr);
    // Appended at the end, not sorted in: the index follows the order of adding.
    EXPECT_EQ(gSequenceSystem.GetSequenceIndex("Alpha"), 2);
    // Unlike FindSequence, the index lookup needs the exact case.
    EXPECT_EQ(gSequenceSystem.GetSequenceIndex("alpha"), -1);
    // A second sequence of exactly the same name is refused.
    auto* twin = new Sequence();
    twin->Name = NameString("Beta");
    EXPECT_FALSE(gSequenceSystem.AddSequence(twin));
    // A refused sequence stays with the caller, who has to delete it. The tests do not delete the
    // ones that were accepted.
    delete twin;
}

TEST_F(SequenceSystemTest, EnableKeepsTheRegistryAndSetEnabledClearsIt)
{
    Sequence* s = Add("Run", 1);
    Put(s, 0, new Recorder("r"), 0.05f);
    gSequenceSystem.StartSequence("Run", false);
    // Only halts the updates. "Run" stays registered and active, and its action starts in the
    // first pass after Enable(true).
    gSequenceSystem.Enable(false);
    Pass();
    Pass();
    EXPECT_FALSE(Has("r:start"));
    gSequenceSystem.Enable(true);
    Pass();
    EXPECT_TRUE(Has("r:start"));
    // Clears even when the system is enabled already, which is what the fixture relies on to reset
    // it. The running action still gets its OnStop; the pointer s must not be used afterwards.
    gSequenceSystem.SetEnabled(true);
    EXPECT_TRUE(Has("r:stop"));
    EXPECT_EQ(gSequenceSystem.GetSequenceCount(), 0);
}

TEST_F(SequenceSystemTest, StartActionsAskTheDelegateFirst)
{
    Sequence* s = Add("Asks", 2);
    auto* start = Put(s, 0, new SequenceActionStartSequence());
    start->SequenceName = NameString("Target");
    // Set on the start action alone, which is why only the first of the two requests in the trace
    // says "gameplay".
    start->GameplayTime = true;
    auto* choose = Put(s, 1, new SequenceActionConditionalSequence());
    choose->IfYes = NameString("Target");
    Sequence* target = Add("Target", 1);
    Put(target, 0, new Recorder("t"), 30.0f);

    // The delegate answers a sequence: the actions leave the start to it.
    Delegate.Answer = target;
    gSequenceSystem.StartSequence("Asks", false);
    Pass();
    // Any sequence in the answer counts as handled, so the system does not start Target itself and
    // it stays idle.
    EXPECT_EQ(Trace(), Lines_t({"started Asks", "request Target gameplay", "request Target", "stopped Asks"}));
    EXPECT_EQ(target->State, SEQSTATE_IDLE);

    // It answers none: the system starts it on the clock the action names.
    Delegate.Answer = nullptr;
    Trace().clear();
    gSequenceSystem.StartSequence("Asks", false);
    Pass();
    EXPECT_EQ(target->State, SEQSTATE_ACTIVE);
    // Track 0 gets there first and starts Target on the gameplay clock; the later request without
    // that clock does not change it.
    EXPECT_TRUE(target->UsesGameplayTime);
    // The conditional's start found it running.
    EXPECT_EQ(Lines(), Lines_t({"4|Sequence Target already started!"}));
}
