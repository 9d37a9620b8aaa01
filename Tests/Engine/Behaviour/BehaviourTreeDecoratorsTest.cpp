/*
 * Exercises decorators that change a child's condition, its status, the variables it sees or the
 * tree it belongs to. Variables travel through the context: a change-property decorator fills a
 * table from its speakers and makes it the context's ActiveSpeakers while its subtree is handled,
 * and a listener below ties a property of its node to a variable in that table. The linking test
 * works on a template with several trees instead, where BindTrees has to run before a context is
 * built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/MathTestSupport.h"
#include "Core/RandomSeed.h"
#include "Engine/Behaviour/BehaviourTestSupport.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Support/TestHelpers.h"

using namespace BehaviourTest;

namespace
{
const BehaviourStatus S = BEHAVIOUR_SUCCESS;
const BehaviourStatus F = BEHAVIOUR_FAILURE;
const BehaviourStatus R = BEHAVIOUR_RUNNING;

// Restores gRandomSeed at the end of the scope, so that a fixed state does not reach the tests
// that follow.
struct SavedSeed
{
    RandomSeed Saved = gRandomSeed;
    ~SavedSeed() { gRandomSeed = Saved; }
};

// Ties a property of the node to a variable, so that the property takes its value from the active
// speaker table. BindListeners comes after the Add because the new entry has to be in the list
// when the node binds.
void Bind(BehaviourNode* node, const char* property, const char* variable)
{
    auto* listener = new BehaviourTreePropertyListener();
    listener->Property = NameString(property);
    listener->Listener = NameString(variable);
    node->Listeners.Add(listener);
    node->BindListeners();
}

// The counterpart of Bind: the decorator gives the variable this value for its subtree. Values are
// passed as text, so a set flag is "1".
void Speak(BTTaskChangePropertyDecorator* decorator, const char* variable, const char* value)
{
    auto* speaker = new BehaviourTreePropertySpeaker();
    speaker->Listener = NameString(variable);
    speaker->Value = NameString(value);
    decorator->Speakers.Add(speaker);
    decorator->BindListeners();
}

BehaviourTree* NewTree(const char* name, BehaviourNode* root)
{
    auto* tree = new BehaviourTree();
    tree->TreeName = NameString(name);
    tree->Root = root;
    return tree;
}
}  // namespace

TEST(BehaviourDecorators, TheRandomDecoratorFollowsTheCongruentialModel)
{
    SavedSeed seed;
    const int checks = 20;
    const auto lines = MathTest::SplitLines(
        MathTest::RunPythonScript("random_seed_model.py", std::to_string(checks) + " 12345 0 0 0 0"));
    ASSERT_GE(lines.size(), 1u);
    ASSERT_EQ(lines[0][0], "lcg");

    auto* decorator = new BTTaskRandomDecorator();
    Add(decorator, new Task());
    Tree tree(decorator);
    tree.Build();
    // Only Words[0] matters to this decorator. It is set after Build, so that the first check
    // takes the first draw of the model.
    gRandomSeed.Words[0] = 12345;
    std::string expected, actual;
    for (int i = 0; i < checks; ++i)
    {
        const double v = std::stod(lines[0][1 + i]);
        // Probability is still at its default here, so the 50 also pins that default. A draw is
        // scaled to a percentage: 16384 gives 25 and passes, while 32768 gives exactly 50 and
        // fails.
        expected += v / 65536.0 * 100.0 < 50.0 ? 'P' : 'F';
        actual += decorator->CheckCondition(&tree.Context, 0) == S ? 'P' : 'F';
    }
    EXPECT_EQ(actual, expected);
    // The model's line holds the 20 draws at index 1 to 20 and the state after them at index 21.
    // Equal states show that the checks took no extra draws.
    EXPECT_EQ(gRandomSeed.Words[0], static_cast<uint32_t>(std::stoul(lines[0][1 + checks])));

    // 100 always passes, 0 never; a binding to "25" makes it 25.
    decorator->Probability = 100.0f;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(decorator->CheckCondition(&tree.Context, 0), S);
    decorator->Probability = 0.0f;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(decorator->CheckCondition(&tree.Context, 0), F);
    Bind(decorator, "Probability", "Chance");
    BehaviourTreeSpeakerValues values;
    values.Set(NameString("Chance"), NameString("25"));
    tree.Context.ActiveSpeakers = &values;
    // Probability and the fallback are both 0, so 25 can only come from the bound variable.
    EXPECT_EQ(decorator->ReadBoundFloat(&tree.Context, "Probability", 0.0f), 25.0f);
    // The table is a local that is destroyed before the tree, whose destructor still releases the
    // context, so the pointer must not stay behind.
    tree.Context.ActiveSpeakers = nullptr;
}

TEST(BehaviourDecorators, ChangeStateAndAlwaysTrueMapTheirChildsStatuses)
{
    auto* invert = new BTTaskChangeStateDecorator();
    invert->ExecutionReturnState = BTTaskChangeStateDecorator::STATE_INVERT;
    auto* child = Add(invert, new Task());
    child->S.Update = F;
    Tree tree(invert);
    tree.Build();
    EXPECT_EQ(invert->Execute(&tree.Context, 0), S);
    child->S.Update = R;
    // RUNNING has no opposite and passes through unchanged, and the decorator stays in its running
    // state, 1.
    EXPECT_EQ(invert->Execute(&tree.Context, 0), R);
    EXPECT_EQ(tree.State(invert), 1);

    invert->ConditionReturnState = BTTaskChangeStateDecorator::STATE_FAILURE;
    child->S.Condition = S;
    // The child is ready and still running from the call above, so the FAILURE comes from
    // ConditionReturnState. Condition and execution results are mapped by separate settings.
    EXPECT_EQ(invert->CheckCondition(&tree.Context, 0), F);

    auto* always = new BTTaskAlwaysTrueActionDecorator();
    auto* failing = Add(always, new Task());
    failing->S.Update = F;
    Tree second(always);
    second.Build();
    EXPECT_EQ(always->Execute(&second.Context, 0), S);
    failing->S.Condition = F;
    // Only the result of running is forced to SUCCESS. A child that is not ready still fails the
    // condition, so a parent can pass over the branch.
    EXPECT_EQ(always->CheckCondition(&second.Context, 0), F);
}

TEST(BehaviourDecorators, SpeakersDisableANodeOnlyInTheirContext)
{
    // Decorator speaking Hide=1 above a selector whose second child listens to it.
    const auto makeSubtree = [](Task*& hidden) {
        auto* selector = new BTTaskSelector();
        Add(selector, new Task("a"));
        hidden = Add(selector, new Task("b"));
        Bind(hidden, "Disabled", "Hide");
        return selector;
    };
    auto* change = new BTTaskChangePropertyDecorator();
    Speak(change, "Hide", "1");
    Task* hidden = nullptr;
    BehaviourNode* selector = Add(change, makeSubtree(hidden));
    Tree tree(change);
    tree.Build();
    // Children are counted per context: "b" drops out because Hide was 1 while this context was
    // built.
    EXPECT_EQ(selector->GetChildCount(&tree.Context, 0), 1);
    EXPECT_EQ(tree.Context.ActiveSpeakers, nullptr);  // restored after the reset

    Task* shown = nullptr;
    Tree plain(makeSubtree(shown));
    plain.Build();
    EXPECT_EQ(plain.Record.Root->GetChildCount(&plain.Context, 0), 2);
}

TEST(BehaviourDecorators, AListenerOfTheDecoratorForwardsAnOuterVariable)
{
    // outer sets B=1; inner forwards A <- B; the node below inner reads A.
    auto* outer = new BTTaskChangePropertyDecorator();
    Speak(outer, "B", "1");
    auto* inner = Add(outer, new BTTaskChangePropertyDecorator());
    // On a change-property decorator the first name is a variable to speak, not a property of the
    // node.
    Bind(inner, "A", "B");
    auto* selector = Add(inner, new BTTaskSelector());
    Add(selector, new Task("kept"));
    auto* reader = Add(selector, new Task("reader"));
    reader->S.Update = R;
    Bind(reader, "Disabled", "A");
    Tree tree(outer);
    tree.Build();
    EXPECT_EQ(selector->GetChildCount(&tree.Context, 0), 1);

    // At run time the subtree sees the decorator's own table only.
    BehaviourTreeSpeakerValues* seen = nullptr;
    // A local class cannot use the test's local variables, so the probe reports the table it saw
    // through a pointer.
    struct Probe : public BTTaskBase
    {
        BehaviourTreeSpeakerValues** Seen = nullptr;
        BehaviourStatus OnUpdate(BehaviourTreeContext* context, int) override
        {
            *Seen = context->ActiveSpeakers;
            return BEHAVIOUR_SUCCESS;
        }
    };
    auto* probe = new Probe();
    probe->Seen = &seen;
    selector->InsertChild(probe);
    Tree again(outer);  // rebuilt over the same nodes with the probe first
    tree.Release();
    // Leaves the second Tree as the only record that holds these nodes.
    tree.Record.Root = nullptr;
    again.Build();
    EXPECT_EQ(again.Tick(), S);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->GetBool("A"));
    EXPECT_FALSE(seen->Contains("B"));  // tables are not chained
    EXPECT_EQ(again.Context.ActiveSpeakers, nullptr);
}

TEST(BehaviourDecorators, RootDecoratorsLinkTreesAndCutCycles)
{
    BehaviourTreeTemplate source;
    // The trees end up as 0 Self, 1 A, 2 B, 3 Good and 4 Target, and the indices used below depend
    // on this order.
    auto* self = new BTTaskRootDecorator();
    self->TreeIndex = 0;  // links its own tree
    source.Trees.Add(NewTree("Self", self));
    auto* toB = new BTTaskRootLinkDecorator();
    // Names are resolved by BindTrees, so A can name B before B has been added.
    toB->LinkedTreeName = NameString("B");
    source.Trees.Add(NewTree("A", toB));
    auto* toA = new BTTaskRootLinkDecorator();
    toA->LinkedTreeName = NameString("A");
    source.Trees.Add(NewTree("B", toA));
    auto* good = new BTTaskRootDecorator();
    good->TreeIndex = 4;
    source.Trees.Add(NewTree("Good", good));
    auto* task = new Task("linked");
    source.Trees.Add(NewTree("Target", task));
    source.BindTrees();

    for (int i = 0; i < 3; ++i)
    {
        BehaviourTreeContext context;
        source.BindTrees();  // as a tree entity does before each context
        // The build reports the cycle on stderr and still leaves a context that can be ticked,
        // with FAILURE as the result.
        std::string err = TestSupport::Stderr([&] { source.Trees[i]->BuildContext(&context); });
        EXPECT_NE(err.find("closes a cycle"), std::string::npos) << i << err;
        EXPECT_EQ(source.Trees[i]->Tick(&context), F);
        source.Trees[i]->ReleaseContext(&context);
    }

    BehaviourTreeContext context;
    source.BindTrees();
    source.Trees[3]->BuildContext(&context);
    // Data is an array of bytes, so this pins the size of the node data and changes along with it.
    EXPECT_EQ(context.Data.Size(), 96);
    EXPECT_EQ(source.Trees[3]->Tick(&context), S);
    EXPECT_EQ(task->S.Finishes, 1);
    source.Trees[3]->ReleaseContext(&context);

    // Removing a tree renumbers the links after it.
    good->OnTreeRemoved(2);
    EXPECT_EQ(good->TreeIndex, 3);
    good->OnTreeRemoved(3);
    EXPECT_EQ(good->TreeIndex, -1);
    // ValidateRootLinks cuts a self link.
    DynArray<BehaviourNode*> visited;
    EXPECT_TRUE(self->ValidateRootLinks(visited));
    EXPECT_EQ(self->TreeIndex, -1);
}
