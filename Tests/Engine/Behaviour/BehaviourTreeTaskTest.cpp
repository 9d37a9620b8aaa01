/*
 * Pins the protocol of tasks, decorators and monitors: which hooks a call fires, which status
 * comes back and which state stays in the context. Scripted nodes answer as told and count their
 * hooks, and the tests change those answers between calls to take a node from its start to a
 * finish or an abort. State is -1 for a node that is not running and 1 for a leaf or decorator
 * that is. Interrupt requests travel through a flag in the context, which both the caller and the
 * asked task may change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Behaviour/BehaviourTestSupport.h"

using namespace BehaviourTest;

namespace
{
const BehaviourStatus S = BEHAVIOUR_SUCCESS;
const BehaviourStatus F = BEHAVIOUR_FAILURE;
const BehaviourStatus R = BEHAVIOUR_RUNNING;
}  // namespace

// Every row of the task's state table, plus the interrupt variants.
TEST(BehaviourTaskProtocol, LeafTasksFollowTheStateTable)
{
    const struct Row
    {
        const char* What;
        bool Running;  // started in an earlier tick
        bool Request;
        bool Interruptible;
        BehaviourStatus Start, Update;
        BehaviourStatus Result;
        // Counts for the measured call alone. A task whose OnStart ends at once has no finish:
        // OnFinish belongs to a start that answered RUNNING.
        int Starts, Updates, Finishes, Aborts;
        int32_t State;
        // A running task that gives way leaves the request set, while one that refuses clears it,
        // so the flag tells the two apart. A task that is only starting leaves it untouched.
        bool RequestAfter;
    } rows[] = {
        {"start ends at once", false, false, true, S, S, S, 1, 0, 0, 0, -1, false},
        {"start fails at once", false, false, true, F, S, F, 1, 0, 0, 0, -1, false},
        {"start and update run", false, false, true, R, R, R, 1, 1, 0, 0, 1, false},
        {"start runs, update ends", false, false, true, R, F, F, 1, 1, 1, 0, -1, false},
        {"running, update runs", true, false, true, R, R, R, 0, 1, 0, 0, 1, false},
        {"running, update ends", true, false, true, R, S, S, 0, 1, 1, 0, -1, false},
        {"running, interrupted", true, true, true, R, R, F, 0, 0, 0, 1, -1, true},
        {"running, refuses the interrupt", true, true, false, R, S, S, 0, 1, 1, 0, -1, false},
        {"a request does not stop a start", false, true, true, R, R, R, 1, 1, 0, 0, 1, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.What);
        auto* task = new Task("t");
        task->Interrupted = row.Interruptible;
        Tree tree(task);
        tree.Build();
        if (row.Running)
        {
            // One real call brings the task into its running state. The new Script then drops the
            // counts of that call; it also resets the answers, which is why the row's Start and
            // Update are set after it.
            task->S.Update = R;
            ASSERT_EQ(task->Execute(&tree.Context, 0), R);
            task->S = Script();
        }
        task->S.Start = row.Start;
        task->S.Update = row.Update;
        tree.Context.InterruptRequested = row.Request;
        EXPECT_EQ(task->Execute(&tree.Context, 0), row.Result);
        EXPECT_EQ(task->S.Starts, row.Starts);
        EXPECT_EQ(task->S.Updates, row.Updates);
        EXPECT_EQ(task->S.Finishes, row.Finishes);
        EXPECT_EQ(task->S.Aborts, row.Aborts);
        EXPECT_EQ(tree.State(task), row.State);
        EXPECT_EQ(tree.Context.InterruptRequested, row.RequestAfter);
        // Cleared first, so that an abort counted below comes from the release and not from the
        // request.
        tree.Context.InterruptRequested = false;

        // The last row of the table: releasing a running task aborts it.
        const bool running = tree.State(task) == 1;
        const int aborts = task->S.Aborts;
        tree.Release();
        EXPECT_EQ(task->S.Aborts, aborts + (running ? 1 : 0));
    }
}

TEST(BehaviourTaskProtocol, ConditionsOfRunningTasksAndDecorators)
{
    auto* decorator = new Decorator("d");
    auto* child = Add(decorator, new Task("c"));
    Tree tree(decorator);
    tree.Build();
    // A decorator whose condition passes but whose child's fails rejects once.
    child->S.Condition = F;
    EXPECT_EQ(decorator->CheckCondition(&tree.Context, 0), F);
    EXPECT_EQ(decorator->S.Rejections, 1);
    child->S.Condition = S;
    child->S.Update = R;
    EXPECT_EQ(tree.Tick(), R);
    // A running task answers SUCCESS without its hook; the decorator always asks its own.
    const int childChecks = child->S.Checks;
    const int decoratorChecks = decorator->S.Checks;
    EXPECT_EQ(child->CheckCondition(&tree.Context, 0), S);
    EXPECT_EQ(decorator->CheckCondition(&tree.Context, 0), S);
    EXPECT_EQ(child->S.Checks, childChecks);
    EXPECT_EQ(decorator->S.Checks, decoratorChecks + 1);
    // The decorator's own OnUpdate ran once, at its start.
    EXPECT_EQ(tree.Tick(), R);
    EXPECT_EQ(decorator->S.Updates, 1);
    child->S.Update = S;
    // The decorator ends together with its child and takes over the child's SUCCESS, although its
    // own OnUpdate answers RUNNING.
    EXPECT_EQ(tree.Tick(), S);
    EXPECT_EQ(decorator->S.Finishes, 1);
    EXPECT_EQ(tree.State(decorator), -1);
}

TEST(BehaviourTaskProtocol, ADecoratorWithoutAnEnabledChildFails)
{
    auto* decorator = new Decorator("d");
    // Disabled is set before Build, so the context is built without this child.
    Add(decorator, new Task("c"))->Disabled = true;
    Tree tree(decorator);
    tree.Build();
    EXPECT_EQ(decorator->CheckCondition(&tree.Context, 0), F);
    // Execute does not depend on the failed condition above: the decorator starts, updates once,
    // finds no child and still calls OnFinish, so start and finish stay paired.
    EXPECT_EQ(decorator->Execute(&tree.Context, 0), F);
    EXPECT_EQ(decorator->S.Starts, 1);
    EXPECT_EQ(decorator->S.Updates, 1);
    EXPECT_EQ(decorator->S.Finishes, 1);
}

TEST(BehaviourTaskProtocol, AMonitorThatFailsGivesItsChildOneInterruptedTick)
{
    for (bool childInterruptible : {true, false})
    {
        SCOPED_TRACE(childInterruptible ? "interruptible child" : "child refuses");
        auto* monitor = new Monitor("m");
        monitor->S.Update = R;
        auto* child = Add(monitor, new Task("c"));
        child->S.Update = R;
        child->Interrupted = childInterruptible;
        Tree tree(monitor);
        tree.Build();
        EXPECT_EQ(tree.Tick(), R);
        EXPECT_EQ(tree.Tick(), R);
        // A plain decorator's OnUpdate is called once at its start, but a monitor is asked again
        // while its child runs.
        EXPECT_EQ(monitor->S.Updates, 2);  // every tick

        // The monitor now ends while its child is running, so the child is asked to give way. If
        // it does, the monitor finishes with its own FAILURE; if it refuses, the monitor stays
        // open and the branch goes on.
        monitor->S.Update = F;
        if (childInterruptible)
        {
            EXPECT_EQ(tree.Tick(), F);  // the monitor's own status
            EXPECT_EQ(child->S.Aborts, 1);
            EXPECT_EQ(monitor->S.Finishes, 1);
            EXPECT_EQ(tree.State(monitor), -1);
        }
        else
        {
            EXPECT_EQ(tree.Tick(), R);
            EXPECT_EQ(child->S.Aborts, 0);
            // Two updates came before the request and one in the same tick as it: a child that
            // refuses is still updated.
            EXPECT_EQ(child->S.Updates, 3);
            EXPECT_EQ(monitor->S.Finishes, 0);
        }
        // The request lasts for this tick only, whichever way the child answered.
        EXPECT_FALSE(tree.Context.InterruptRequested);
    }
}

TEST(BehaviourTaskProtocol, ReleasingAContextAbortsChildrenBeforeParents)
{
    // Declared before the Tree, so it still exists if the Tree's destructor is what releases the
    // context and the hooks write to it.
    std::vector<std::string> trace;
    auto* root = new Decorator("outer");
    auto* inner = Add(root, new Decorator("inner"));
    auto* leaf = Add(inner, new Task("leaf"));
    leaf->S.Update = R;
    for (Script* s : {&root->S, &inner->S, &leaf->S})
        s->Trace = &trace;
    Tree tree(root);
    tree.Build();
    EXPECT_EQ(tree.Tick(), R);
    // Drops the start and update lines, so that the trace holds only what the release writes.
    trace.clear();
    // Released by hand because the check needs the result now. Release clears Built, so the
    // destructor does not release a second time.
    tree.Release();
    EXPECT_EQ(trace, (std::vector<std::string>{"leaf:abort", "inner:abort", "outer:abort"}));
}

TEST(BehaviourTaskProtocol, BranchInterruptibilityFollowsTheRunningPath)
{
    auto* root = new BTTaskSequence();
    auto* decorator = Add(root, new Decorator("d"));
    auto* leaf = Add(decorator, new Task("leaf"));
    leaf->S.Update = R;
    Tree tree(root);
    tree.Build();
    // Nothing is running yet, so no node can refuse.
    EXPECT_TRUE(tree.Record.IsInterruptible(&tree.Context));
    EXPECT_EQ(tree.Tick(), R);
    EXPECT_TRUE(tree.Record.IsInterruptible(&tree.Context));
    // The running path is the sequence, "d" and the leaf, and one refusing node on it is enough,
    // first at the bottom and then at the top. The flags are read when the question is asked, so
    // no tick is needed between the changes.
    leaf->Interrupted = false;
    EXPECT_FALSE(tree.Record.IsInterruptible(&tree.Context));
    leaf->Interrupted = true;
    root->Interrupted = false;
    EXPECT_FALSE(tree.Record.IsInterruptible(&tree.Context));
}
