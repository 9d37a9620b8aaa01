/*
 * Runs the sequence and selector composites over small trees of scripted tasks and checks the tick
 * result, the children's hook counts and the state kept in the context. A test builds its nodes,
 * hands the root to a Tree, calls Build and then changes the scripted answers between ticks, so
 * one tree passes through several situations. Where the order of children matters, the tasks write
 * to a shared trace. The random selector draws from the global gRandomSeed, so the tests that use
 * it set that state and restore it on exit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/MathTestSupport.h"
#include "Core/RandomSeed.h"
#include "Engine/Behaviour/BehaviourTestSupport.h"

using namespace BehaviourTest;

namespace
{
// A bare S in a test is this status, while task->S is the Script member of a scripted task.
const BehaviourStatus S = BEHAVIOUR_SUCCESS;
const BehaviourStatus F = BEHAVIOUR_FAILURE;
const BehaviourStatus R = BEHAVIOUR_RUNNING;

// Puts the shared random state back after a test that sets it.
struct SavedSeed
{
    // Copied on construction, so the object has to be declared before the test changes
    // gRandomSeed. The destructor also runs when an ASSERT leaves the test early.
    RandomSeed Saved = gRandomSeed;
    ~SavedSeed() { gRandomSeed = Saved; }
};

// Children named "0", "1", ... sharing one trace.
template <class C>
C* WithTasks(C* composite, int count, std::vector<Task*>& tasks, std::vector<std::string>* trace = nullptr)
{
    // Children are added in index order, so tasks[i] is child i as long as the vector came in
    // empty.
    for (int i = 0; i < count; ++i)
    {
        Task* task = Add(composite, new Task(std::to_string(i).c_str()));
        task->S.Trace = trace;
        tasks.push_back(task);
    }
    return composite;
}
}  // namespace

TEST(BehaviourComposites, ASequenceRunsItsChildrenInOneTickUntilOneFails)
{
    std::vector<Task*> t;
    auto* sequence = WithTasks(new BTTaskSequence(), 3, t);
    Tree tree(sequence);
    tree.Build();
    EXPECT_EQ(tree.Tick(), S);
    for (Task* task : t)
        EXPECT_EQ(task->S.Finishes, 1);

    // A child that is not ready fails the sequence without running it.
    t[1]->S.Condition = F;
    EXPECT_EQ(tree.Tick(), F);
    // Both counts are still those of the first tick: child 1 was turned away before OnStart, and
    // child 2 was not reached.
    EXPECT_EQ(t[1]->S.Starts, 1);
    EXPECT_EQ(t[2]->S.Starts, 1);
    // With a full check the sequence's own condition fails first, unless the child weighs 0.
    sequence->FullConditionCheck = true;
    EXPECT_EQ(sequence->CheckCondition(&tree.Context, 0), F);
    t[1]->Weight = 0;
    EXPECT_EQ(sequence->CheckCondition(&tree.Context, 0), S);
}

TEST(BehaviourComposites, AForceCompletionSequenceWaitsAndStartsOver)
{
    std::vector<Task*> t;
    auto* sequence = WithTasks(new BTTaskSequence(), 2, t);
    sequence->ForceCompletion = true;
    t[1]->S.Update = F;
    Tree tree(sequence);
    tree.Build();
    // Child 1 ends with FAILURE, yet the tick answers RUNNING, because ForceCompletion turns the
    // failure into a wait. The waiting state is numbered by the child count, here 2.
    EXPECT_EQ(tree.Tick(), R);
    EXPECT_EQ(tree.State(sequence), 2);  // waiting in State n
    EXPECT_TRUE(sequence->IsBranchInterruptible(&tree.Context, 0));
    // Next tick: child 0 is ready, the sequence starts over.
    EXPECT_EQ(tree.Tick(), R);
    EXPECT_EQ(t[0]->S.Starts, 2);
    // Child 0 not ready: FAILURE.
    t[0]->S.Condition = F;
    EXPECT_EQ(tree.Tick(), F);
    EXPECT_EQ(t[0]->S.Starts, 2);
    // An interrupt request ends the wait.
    t[0]->S.Condition = S;
    // A fresh pass brings the sequence back into the wait, which is where the request below has to
    // find it.
    EXPECT_EQ(tree.Tick(), R);
    tree.Context.InterruptRequested = true;
    EXPECT_EQ(sequence->Execute(&tree.Context, 0), F);
}

TEST(BehaviourComposites, ARotatingSequenceStartsAfterOrAtTheFailedChild)
{
    for (bool skip : {true, false})
    {
        SCOPED_TRACE(skip ? "SkipFailure" : "without SkipFailure");
        std::vector<std::string> trace;
        std::vector<Task*> t;
        auto* sequence = WithTasks(new BTTaskRotateSequence(), 3, t, &trace);
        sequence->SkipFailure = skip;
        t[1]->S.Update = F;
        Tree tree(sequence);
        tree.Build();
        EXPECT_EQ(tree.Tick(), F);
        // A new context remembers no failed child, so the first pass starts at child 0 in both
        // modes.
        EXPECT_EQ(trace.front(), "0:start");
        t[1]->S.Update = S;
        trace.clear();
        EXPECT_EQ(tree.Tick(), S);
        ASSERT_FALSE(trace.empty());
        // Child 1 failed in the first tick. With SkipFailure the next pass starts behind it and
        // goes 2, 0, 1; without it the pass starts at the failed child and goes 1, 2, 0.
        EXPECT_EQ(trace.front(), skip ? "2:start" : "1:start");
        // The pass went round once: three starts.
        int starts = 0;
        for (const std::string& line : trace)
            starts += line.find(":start") != std::string::npos;
        EXPECT_EQ(starts, 3);
    }

    // One child running for several ticks ends with SUCCESS and is not restarted.
    std::vector<Task*> one;
    auto* single = WithTasks(new BTTaskRotateSequence(), 1, one);
    one[0]->S.Update = R;
    Tree tree(single);
    tree.Build();
    EXPECT_EQ(tree.Tick(), R);
    EXPECT_EQ(tree.Tick(), R);
    one[0]->S.Update = S;
    EXPECT_EQ(tree.Tick(), S);
    // The child after the only child is that child again, so a single start shows that the pass
    // ended instead of going round.
    EXPECT_EQ(one[0]->S.Starts, 1);
}

TEST(BehaviourComposites, SelectorsTryTheNextReadyChildrenAndRotate)
{
    std::vector<Task*> t;
    auto* selector = WithTasks(new BTTaskSelector(), 3, t);
    t[0]->S.Update = F;
    t[1]->S.Condition = F;
    Tree tree(selector);
    tree.Build();
    EXPECT_EQ(tree.Tick(), S);
    EXPECT_EQ(t[0]->S.Finishes, 1);
    EXPECT_EQ(t[1]->S.Starts, 0);
    EXPECT_EQ(t[2]->S.Finishes, 1);

    std::vector<std::string> trace;
    std::vector<Task*> r;
    auto* rotate = WithTasks(new BTTaskRotateSelector(), 3, r, &trace);
    r[0]->S.Condition = F;
    Tree rotating(rotate);
    rotating.Build();
    EXPECT_EQ(rotating.Tick(), S);  // child 1 succeeds
    // Child 0 is ready again, so a start at child 2 can only come from the remembered index and
    // not from a rejected child 0.
    r[0]->S.Condition = S;
    trace.clear();
    EXPECT_EQ(rotating.Tick(), S);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "2:start");
}

TEST(BehaviourComposites, APrioritySelectorInterruptsForAnEarlierReadyChild)
{
    for (bool refuse : {false, true})
    {
        SCOPED_TRACE(refuse ? "branch refuses" : "branch interruptible");
        std::vector<Task*> t;
        auto* selector = WithTasks(new BTTaskPrioritySelector(), 3, t);
        t[0]->S.Condition = F;
        t[1]->S.Condition = F;
        t[0]->S.Update = R;
        t[2]->S.Update = R;
        // Interrupted says whether a running task may be interrupted; false makes it refuse the
        // request.
        t[2]->Interrupted = !refuse;
        Tree tree(selector);
        tree.Build();
        EXPECT_EQ(tree.Tick(), R);
        EXPECT_EQ(tree.State(selector), 2);
        t[0]->S.Condition = S;
        // The tick answers RUNNING in both cases, so only the counts and the state tell them
        // apart.
        EXPECT_EQ(tree.Tick(), R);
        if (refuse)
        {
            EXPECT_EQ(t[2]->S.Aborts, 0);
            EXPECT_EQ(t[2]->S.Updates, 2);
            EXPECT_EQ(t[0]->S.Starts, 0);
            EXPECT_EQ(tree.State(selector), 2);
        }
        else
        {
            EXPECT_EQ(t[2]->S.Aborts, 1);
            EXPECT_EQ(t[0]->S.Starts, 1);  // in the same tick
            EXPECT_EQ(tree.State(selector), 0);
        }
        // A task that gives way leaves the request set, so it has to be cleared within the tick,
        // or it could abort the newly started child later.
        EXPECT_FALSE(tree.Context.InterruptRequested);
    }
}

TEST(BehaviourComposites, RandomSelectorModes)
{
    SavedSeed seed;
    // A fixed seed makes the draws repeatable; the checks below hold whichever child is drawn
    // first.
    gRandomSeed.Init(987654321ull);

    // Pick only one: a chosen child that is not ready fails without another try.
    {
        std::vector<Task*> t;
        auto* random = WithTasks(new BTTaskRandomSelector(), 3, t);
        random->PickOnlyOne = true;
        for (Task* task : t)
            task->S.Condition = F;
        Tree tree(random);
        tree.Build();
        EXPECT_EQ(tree.Tick(), F);
        // The draw decides which child is asked, so the sum is checked: 1 means one draw and no
        // second try.
        EXPECT_EQ(t[0]->S.Checks + t[1]->S.Checks + t[2]->S.Checks, 1);
    }
    // Single check in tick: one failing child per tick, FAILURE on the third.
    {
        std::vector<Task*> t;
        auto* random = WithTasks(new BTTaskRandomSelector(), 3, t);
        random->SingleCheckInTick = true;
        for (Task* task : t)
            task->S.Update = F;
        Tree tree(random);
        tree.Build();
        EXPECT_EQ(tree.Tick(), R);
        EXPECT_EQ(tree.Tick(), R);
        EXPECT_EQ(tree.Tick(), F);
        for (Task* task : t)
            EXPECT_EQ(task->S.Starts, 1);
        EXPECT_EQ(tree.State(random), -1);
    }
    // Avoid previous result: the previous choice is taken again when it is the only ready one.
    {
        std::vector<Task*> t;
        auto* random = WithTasks(new BTTaskRandomSelector(), 2, t);
        random->AvoidPreviousResult = true;
        t[1]->S.Condition = F;
        Tree tree(random);
        tree.Build();
        EXPECT_EQ(tree.Tick(), S);
        EXPECT_EQ(tree.Tick(), S);
        EXPECT_EQ(t[0]->S.Starts, 2);
        EXPECT_EQ(random->GetOwnData<BTTaskRandomSelectorData>(&tree.Context, 0)->PreviousChoice, 0);
        // With both ready, the other one is chosen.
        t[1]->S.Condition = S;
        // PreviousChoice is 0 and child 1 is ready, so child 1 is the only choice left and the
        // result does not depend on the draw.
        EXPECT_EQ(tree.Tick(), S);
        EXPECT_EQ(t[1]->S.Starts, 1);
    }
}

TEST(BehaviourComposites, TheRandomSelectorPicksByTheMultiplyWithCarryModel)
{
    SavedSeed seed;
    const uint32_t z = 362436069u, w = 521288629u;
    const int ticks = 12;
    // The arguments are the number of draws and the start values of Words[0], Words[1] and
    // Words[2], followed by two zeros. Each output line begins with the generator's name, so the
    // draws start at index 1.
    const auto lines = MathTest::SplitLines(MathTest::RunPythonScript(
        "random_seed_model.py", std::to_string(ticks) + " 0 " + std::to_string(z) + " " + std::to_string(w) + " 0 0"));
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1][0], "mwc");
    // Two fixed draws check the script itself before its output serves as the expectation.
    EXPECT_EQ(lines[1][1], "820856226");
    EXPECT_EQ(lines[1][2], "2331188998");

    std::vector<Task*> t;
    auto* random = WithTasks(new BTTaskRandomSelector(), 3, t);
    const uint32_t weights[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i)
        t[i]->Weight = weights[i];
    Tree tree(random);
    tree.Build();
    // Set after Build, directly before the first tick, so that no earlier draw can shift the
    // series.
    gRandomSeed.Words[1] = z;
    gRandomSeed.Words[2] = w;
    for (int tick = 0; tick < ticks; ++tick)
    {
        const uint32_t value = static_cast<uint32_t>(std::stoul(lines[1][1 + tick]));
        // The weights add up to 6: remainder 0 picks child 0, 1 and 2 pick child 1, and 3 to 5
        // pick child 2. The second draw, 2331188998, leaves 4; taking off 1 and then 2 leaves 1,
        // which is below 3, so child 2 is expected.
        uint32_t k = value % 6;
        int expected = 0;
        while (k >= weights[expected])
            k -= weights[expected++];
        std::vector<int> before = {t[0]->S.Starts, t[1]->S.Starts, t[2]->S.Starts};
        EXPECT_EQ(tree.Tick(), S);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t[i]->S.Starts, before[i] + (i == expected ? 1 : 0)) << "tick " << tick;
    }
}
