/*
 * Checks the behaviour tree engine from the memory layout of a running tree up to its stored
 * forms. Most runtime tests build nodes by hand, hang them under a root, let a build step lay out
 * the context, then tick and compare return values with the counters kept in the test tasks. Node
 * objects hold the shared definition, while running state lives in the context, so a test has to
 * say which block of the context it reads. Named text values, called speakers, can override node
 * properties through listeners. The last tests write a template as XML and as compact bytes, load
 * it again and compare the XML text.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/MathTestSupport.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Engine/Behaviour/BehaviourTestSupport.h"

using namespace BehaviourTest;

namespace
{
// Makes the node's property follow a named speaker value. The listener joins the node's list
// before BindListeners runs, so the binding pass already sees it, and a second call for the same
// property adds another listener instead of replacing the first.
BehaviourTreePropertyListener* Bind(BehaviourNode* node, const char* property, const char* variable)
{
    auto* listener = new BehaviourTreePropertyListener();
    listener->Property = NameString(property);
    listener->Listener = NameString(variable);
    node->Listeners.Add(listener);
    node->BindListeners();
    return listener;
}

// The writing counterpart of Bind: it gives the decorator a variable name and the text to set for
// it. As in Bind, the entry is added before BindListeners is called.
BehaviourTreePropertySpeaker* Speak(BTTaskChangePropertyDecorator* decorator, const char* variable, const char* value)
{
    auto* speaker = new BehaviourTreePropertySpeaker();
    speaker->Listener = NameString(variable);
    speaker->Value = NameString(value);
    decorator->Speakers.Add(speaker);
    decorator->BindListeners();
    return speaker;
}

// Turns an object into text so that two objects can be compared with one string comparison. A
// difference in a property that the XML leaves out does not show up here.
std::string XmlOf(RTTIPropertiesBase& object)
{
    TiXmlElement root("Template");
    object.WriteXML(&root, 0);
    TiXmlPrinter printer;
    root.Accept(&printer);
    return printer.CStr();
}
}  // namespace

// ---------------------------------------------------------------------------
// Context layout

TEST(BehaviourTreeContext, BlocksAreNumberedDepthFirstIn16ByteSteps)
{
    auto* root = new BTTaskSequence();
    auto* a = Add(root, new BTTaskAction());
    auto* b = Add(root, new BTTaskAction());
    Tree tree(root);
    // The index stays at -1 until the context is built, so a node's block can be looked up only
    // after Build.
    EXPECT_EQ(root->ContextDataIndex, -1);
    tree.Build();
    EXPECT_EQ(root->ContextDataIndex, 0);
    EXPECT_EQ(a->ContextDataIndex, 48);
    EXPECT_EQ(b->ContextDataIndex, 96);
    // Three nodes at 48 bytes each give 144, with the blocks starting at 0, 48 and 96 in
    // depth-first order.
    EXPECT_EQ(tree.Context.Data.Size(), 144);
    EXPECT_EQ(root->GetTreeDataSize(), 144);
    EXPECT_EQ(tree.Context.LastStatus, BEHAVIOUR_FAILURE);
    // A state of -1 marks a node that has not been started; building the context alone starts
    // nothing.
    EXPECT_EQ(tree.State(root), -1);
    EXPECT_EQ(tree.State(b), -1);

    // A random selector keeps one Tried byte per child after its 56 bytes.
    auto* random = new BTTaskRandomSelector();
    for (int i = 0; i < 9; ++i)
        Add(random, new Task());
    // Nine children make 56 + 9 = 65 bytes, and rounding up to the next multiple of 16 gives 80.
    EXPECT_EQ(random->DpGetDataSize(), 65);
    EXPECT_EQ(random->GetAlignedDataSize(), 80);
    delete random;
}

TEST(BehaviourTreeContext, RootDecoratorsPlaceEachLinkAfterTheTreesOwnBlocks)
{
    BehaviourTreeTemplate source;
    auto* mainTree = new BehaviourTree();
    mainTree->TreeName = NameString("Main");
    auto* sequence = new BTTaskSequence();
    auto* first = Add(sequence, new BTTaskRootDecorator());
    auto* second = Add(sequence, new BTTaskRootDecorator());
    // Index 1 means the second entry of Trees, so it depends on the order of the two Trees.Add
    // calls below. Both links share one linked tree, which is what makes separate areas necessary.
    first->TreeIndex = second->TreeIndex = 1;
    mainTree->Root = sequence;
    auto* linkedTree = new BehaviourTree();
    linkedTree->TreeName = NameString("Linked");
    auto* linkedRoot = new BTTaskSequence();
    auto* running = Add(linkedRoot, new Task("running"));
    running->S.Update = BEHAVIOUR_RUNNING;
    Add(linkedRoot, new Task("after"));
    linkedTree->Root = linkedRoot;
    source.Trees.Add(mainTree);
    source.Trees.Add(linkedTree);
    source.BindTrees();

    BehaviourTreeContext context;
    mainTree->BuildContext(&context);
    EXPECT_EQ(first->GetAlignedDataSize(), 48);
    EXPECT_EQ(linkedRoot->GetTreeDataSize(), 144);
    // The main tree's own three blocks take 3 * 48 = 144 bytes. Each of the two links then adds a
    // full copy of the linked tree's 144 bytes, which makes 144 + 2 * 144 = 432.
    EXPECT_EQ(context.Data.Size(), 432);
    EXPECT_EQ(first->ContextDataIndex, 48);
    EXPECT_EQ(second->ContextDataIndex, 96);
    // Indices inside the linked tree count from that tree's own start, not from the start of the
    // context. The area offset has to be added: the running task lies at 144 + 48 = 192 under the
    // first link and at 288 + 48 = 336 under the second.
    EXPECT_EQ(linkedRoot->ContextDataIndex, 0);
    EXPECT_EQ(running->ContextDataIndex, 48);
    const int firstArea = first->GetOwnData<BTTaskRootDecoratorData>(&context, 0)->LinkedOffset;
    const int secondArea = second->GetOwnData<BTTaskRootDecoratorData>(&context, 0)->LinkedOffset;
    EXPECT_EQ(firstArea, 144);
    EXPECT_EQ(secondArea, 288);

    // The first link runs and keeps running; the same task under the second
    // link has a block of its own. With "Force completion" off the sequence
    // stays on the first link.
    EXPECT_EQ(mainTree->Tick(&context), BEHAVIOUR_RUNNING);
    // State 1 is the running one, and -1 shows that the second area is still untouched even though
    // both areas belong to the same task object.
    EXPECT_EQ(running->GetNodeData(&context, firstArea)->State, 1);
    EXPECT_EQ(running->GetNodeData(&context, secondArea)->State, -1);
    // Run the second link on its own while the first still runs.
    EXPECT_EQ(second->Execute(&context, 0), BEHAVIOUR_RUNNING);
    EXPECT_EQ(running->GetNodeData(&context, firstArea)->State, 1);
    EXPECT_EQ(running->GetNodeData(&context, secondArea)->State, 1);
    // The counters sit in the task object and not in the context, so they add up the starts made
    // through both links.
    EXPECT_EQ(running->S.Starts, 2);
    mainTree->ReleaseContext(&context);
    // Releasing the context aborts what still runs in it, once for each link's area.
    EXPECT_EQ(running->S.Aborts, 2);
}

TEST(BehaviourTreeContext, ATreeWithoutARootTicksFailureAndTouchesNothing)
{
    BehaviourTree tree;
    BehaviourTreeContext context;
    tree.BuildContext(&context);
    EXPECT_EQ(context.Data.Size(), 0);
    // Set to a value that differs from the result of Tick, so that a write to LastStatus would be
    // noticed. Tick returns failure here but leaves the stored status alone.
    context.LastStatus = BEHAVIOUR_RUNNING;
    EXPECT_EQ(tree.Tick(&context), BEHAVIOUR_FAILURE);
    EXPECT_EQ(context.LastStatus, BEHAVIOUR_RUNNING);
    EXPECT_TRUE(tree.IsInterruptible(&context));
    EXPECT_EQ(tree.CheckCondition(&context), BEHAVIOUR_FAILURE);
    tree.ReleaseContext(&context);
}

TEST(BehaviourTreeContext, TheRootsConditionIsCheckedOnlyWhileTheTreeDoesNotRun)
{
    auto* root = new Task("root");
    root->S.Condition = BEHAVIOUR_FAILURE;
    Tree tree(root);
    tree.Build();
    EXPECT_EQ(tree.Tick(), BEHAVIOUR_FAILURE);
    EXPECT_EQ(root->S.Starts, 0);
    root->S.Condition = BEHAVIOUR_SUCCESS;
    root->S.Update = BEHAVIOUR_RUNNING;
    EXPECT_EQ(tree.Tick(), BEHAVIOUR_RUNNING);
    root->S.Condition = BEHAVIOUR_FAILURE;  // no longer asked while it runs
    EXPECT_EQ(tree.Tick(), BEHAVIOUR_RUNNING);
    // The first tick asks and is refused, the second asks and starts the task, and the third only
    // updates it. That makes two checks and two updates over three ticks.
    EXPECT_EQ(root->S.Checks, 2);
    EXPECT_EQ(root->S.Updates, 2);

    // Released while it runs and built again on the same context: the
    // instance starts over, so its first tick asks the condition again.
    tree.Release();
    // Raised by hand so that the check below proves that Build clears a request left over from the
    // earlier run.
    tree.Context.InterruptRequested = true;
    tree.Build();
    EXPECT_EQ(tree.Context.LastStatus, BEHAVIOUR_FAILURE);
    EXPECT_FALSE(tree.Context.InterruptRequested);
    EXPECT_EQ(tree.Tick(), BEHAVIOUR_FAILURE);
    // The condition still fails, so the new first tick asks a third time and goes no further, and
    // the start count stays at 1.
    EXPECT_EQ(root->S.Checks, 3);
    EXPECT_EQ(root->S.Starts, 1);
}

// ---------------------------------------------------------------------------
// Child order and bindings

TEST(BehaviourTreeContext, DisabledChildrenAreLeftOutOfTheChildOrder)
{
    auto* root = new BTTaskSelector();
    Add(root, new Task("a"));
    // The flag is set before Build because the child order read below is already fixed once Build
    // returns, without a tick.
    Add(root, new Task("b"))->Disabled = true;
    auto* c = Add(root, new Task("c"));
    Tree tree(root);
    tree.Build();
    const BehaviourNodeData* data = root->GetNodeData(&tree.Context, 0);
    EXPECT_EQ(data->EnabledChildCount, 2);
    ASSERT_NE(data->ChildOrder, nullptr);
    // The array maps a position among the enabled children to an index in Children. With the
    // middle child out, positions 0 and 1 lead to children 0 and 2, which is why GetChild at
    // position 1 returns c.
    EXPECT_EQ(data->ChildOrder[0], 0);
    EXPECT_EQ(data->ChildOrder[1], 2);
    EXPECT_EQ(root->GetChild(&tree.Context, 0, 1), c);

    // Without a disabled child there is no order array.
    auto* plain = new BTTaskSelector();
    Add(plain, new Task());
    Add(plain, new Task());
    Tree other(plain);
    other.Build();
    EXPECT_EQ(plain->GetNodeData(&other.Context, 0)->ChildOrder, nullptr);
    EXPECT_EQ(plain->GetNodeData(&other.Context, 0)->EnabledChildCount, 2);
}

// Disabling one child forces an order array whose entries go beyond 255. An index kept in a single
// byte would wrap, turning 299 into 43.
TEST(BehaviourTreeContext, MoreThan255ChildrenKeepTheirOrder)
{
    auto* root = new BTTaskSequence();
    std::vector<Task*> tasks;
    for (int i = 0; i < 300; ++i)
        tasks.push_back(Add(root, new Task()));
    tasks[3]->Disabled = true;
    Tree tree(root);
    tree.Build();
    EXPECT_EQ(root->GetChildCount(&tree.Context, 0), 299);
    // Positions 0 to 2 match the child indices, and from position 3 on each is one behind because
    // child 3 is left out. The last position, 298, therefore leads to child 299.
    EXPECT_EQ(root->GetChild(&tree.Context, 0, 298), tasks[299]);
    EXPECT_EQ(tree.Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(tasks[299]->S.Finishes, 1);
    EXPECT_EQ(tasks[3]->S.Starts, 0);
}

TEST(BehaviourTreeContext, BoundPropertiesReadTheActiveSpeakers)
{
    Task node;
    BehaviourTreeContext context;
    BehaviourTreeSpeakerValues speakers;
    // No listener: the node's own fields.
    context.ActiveSpeakers = &speakers;
    speakers.Set(NameString("Off"), NameString("true"));
    // A speaker called Off exists already, but without a listener nothing ties it to the node, so
    // the node's own fields decide.
    EXPECT_FALSE(node.IsDisabled(&context));
    EXPECT_TRUE(node.IsInterruptible(&context));
    EXPECT_EQ(node.GetWeight(&context), 1u);

    Bind(&node, "Disabled", "Off");
    Bind(&node, "Disabled", "Other");  // only the first listener of a property counts
    Bind(&node, "Weight", "W");
    EXPECT_TRUE(node.IsDisabled(&context));
    // A bound property whose variable has no entry falls back to the node's own field, here the
    // weight of 1.
    EXPECT_EQ(node.GetWeight(&context), 1u);  // W is not set
    speakers.Set(NameString("W"), NameString("7"));
    EXPECT_EQ(node.GetWeight(&context), 7u);
    for (const char* text : {"True", "yes", "0"})
    {
        speakers.Set(NameString("Off"), NameString(text));
        EXPECT_FALSE(node.IsDisabled(&context)) << text;
    }
    speakers.Set(NameString("Off"), NameString("1"));
    EXPECT_TRUE(node.IsDisabled(&context));
    // Without a context, or with a context that has no active speakers, the listener has nothing
    // to read and the node's own Disabled field counts again.
    EXPECT_FALSE(node.IsDisabled(nullptr));
    context.ActiveSpeakers = nullptr;
    EXPECT_FALSE(node.IsDisabled(&context));
}

// ---------------------------------------------------------------------------
// Speaker values

TEST(BehaviourTreeSpeakerValues, NamesDifferingInCaseStayTwoEntries)
{
    BehaviourTreeSpeakerValues values;
    values.Set(NameString("Alert"), NameString("1"));
    values.Set(NameString("alert"), NameString("2"));
    values.Set(NameString("Busy"), NameString("x"));
    values.Set(NameString(""), NameString("e"));
    values.Set(NameString("Busy"), NameString("y"));
    // Five calls leave four entries: the second value for Busy replaces the first, while Alert and
    // alert stay apart because storing distinguishes case.
    ASSERT_EQ(values.Size(), 4);
    // The empty name was set fourth yet stands first, so the position in the list does not follow
    // the order of the Set calls.
    EXPECT_EQ(values[0].Name, NameString(""));
    // Lookup ignores case, unlike storing. Both Alert and alert match here, and the one at the
    // lower index wins, so GetBool reads its value "1" and not the "2" of the other.
    EXPECT_EQ(values.Find("ALERT"), 1);
    EXPECT_TRUE(values.GetBool("ALERT"));
    EXPECT_EQ(values[2].Value, NameString("2"));
    EXPECT_EQ(values.GetNameString("busy"), NameString("y"));
    // The whole name has to match; the beginning of Busy is not enough.
    EXPECT_EQ(values.Find("Bus"), -1);
    EXPECT_EQ(values.Find(""), 0);
    EXPECT_FALSE(values.Contains("Missing"));
}

TEST(BehaviourTreeSpeakerValues, BoolsAreOneAndTrueOnly)
{
    BehaviourTreeSpeakerValues values;
    // The text is compared whole and with its case. Even a trailing space after the 1 makes it
    // false, and "2" does not count as a non-zero number.
    const struct
    {
        const char* Text;
        bool Expected;
    } cases[] = {{"1", true}, {"true", true}, {"TRUE", false}, {"True", false}, {"yes", false}, {"2", false},
                 {"1 ", false}};
    for (const auto& c : cases)
    {
        values.Set(NameString("B"), NameString(c.Text));
        EXPECT_EQ(values.GetBool("B"), c.Expected) << c.Text;
    }
}

TEST(BehaviourTreeSpeakerValues, NumbersFollowTheCLibrary)
{
    const std::vector<std::string> texts = {"12abc", " 7", "-3", "0x10", "1e3", "", "3.5e-1", "+2"};
    // Each text is put in quotes so that the leading blank of " 7" and the empty text reach the
    // script as arguments of their own and the output rows keep matching the inputs.
    std::string arguments;
    for (const std::string& t : texts)
        arguments += " '" + t + "'";
    const auto lines = MathTest::SplitLines(MathTest::RunPythonScript("c_number_parse.py", arguments));
    ASSERT_EQ(lines.size(), texts.size());
    BehaviourTreeSpeakerValues values;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        values.Set(NameString("N"), NameString(texts[i].c_str()));
        std::string err = TestSupport::Stderr([&] {
            // Column 0 of a row is the integer reading and column 1 the floating-point one. They
            // can differ for the same text: "1e3" stops at the e and gives 1 as an integer, but
            // 1000 as a float.
            EXPECT_EQ(values.GetInt("N"), std::stoi(lines[i][0])) << texts[i];
            // A negative number wraps around when read as unsigned, so "-3" is expected as
            // 4294967293.
            EXPECT_EQ(values.GetUnsigned("N"), static_cast<uint32_t>(std::stoi(lines[i][0]))) << texts[i];
            EXPECT_EQ(values.GetFloat("N"), static_cast<float>(std::stod(lines[i][1]))) << texts[i];
        });
        // Only the empty text may produce a message; the other texts, including "12abc" with its
        // unparsed tail, have to be read silently.
        if (texts[i].empty())
            EXPECT_NE(err.find("Speaker: \"N\" has NULL value"), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
    }
}

TEST(BehaviourTreeSpeakerValues, AnEmptyValueOfABoundPropertyReadsAsFalseWithAMessage)
{
    Task node;
    // The node's own field says true, so the false result below can only come from the bound
    // value. An entry that is present but empty still overrides the field, unlike a missing entry.
    node.Interrupted = true;
    Bind(&node, "Interrupted", "Calm");
    BehaviourTreeSpeakerValues values;
    values.Set(NameString("Calm"), NameString(""));
    BehaviourTreeContext context;
    context.ActiveSpeakers = &values;
    bool interruptible = true;
    const std::string err = TestSupport::Stderr([&] { interruptible = node.IsInterruptible(&context); });
    EXPECT_FALSE(interruptible);
    EXPECT_NE(err.find("Speaker: \"Calm\" has NULL value"), std::string::npos) << err;
    context.ActiveSpeakers = nullptr;
}

TEST(BehaviourTreeSpeakerValues, ListsAreSplitAtEachCommaWithoutALengthLimit)
{
    BehaviourTreeSpeakerValues values;
    values.Set(NameString("L"), NameString("a,,b,"));
    DynArray<NameString> list = values.GetNameStringList("L");
    // Three commas cut the text into four pieces, and the empty ones between and after the commas
    // are kept, so positions in the list stay meaningful.
    ASSERT_EQ(list.Size(), 4);
    EXPECT_EQ(list[0], NameString("a"));
    EXPECT_TRUE(list[1].IsEmpty());
    EXPECT_EQ(list[2], NameString("b"));
    EXPECT_TRUE(list[3].IsEmpty());

    // Each call gives the caller a list of its own.
    std::string longValue;
    for (int i = 0; i < 200; ++i)
        longValue += "name" + std::to_string(i) + ",";
    longValue += "last";
    values.Set(NameString("Long"), NameString(longValue.c_str()));
    DynArray<NameString> longList = values.GetNameStringList("Long");
    // The 200 names each end in a comma and "last" follows them, which gives 201 pieces.
    ASSERT_EQ(longList.Size(), 201);
    EXPECT_EQ(longList[200], NameString("last"));
    EXPECT_EQ(list.Size(), 4);

    values.Set(NameString("E"), NameString(""));
    // An empty value has no comma and so counts as one piece; the list does not come back empty.
    EXPECT_EQ(values.GetNameStringList("E").Size(), 1);

    // The null entry ends the list of names, as no count is passed along.
    const char* const modes[] = {"Walk", "Run", nullptr};
    values.Set(NameString("M"), NameString("Run"));
    EXPECT_EQ(values.GetEnumIndex("M", modes), 1u);
    values.Set(NameString("M"), NameString("run"));
    // Names are matched with their case, and a text that matches none gives 0. The caller cannot
    // tell that result from a real match with the first name.
    EXPECT_EQ(values.GetEnumIndex("M", modes), 0u);
}

// ---------------------------------------------------------------------------
// Editing operations

TEST(BehaviourNode, ChildInsertionRefusesCyclesAndMovesNodesBetweenParents)
{
    auto* root = new BTTaskSequence();
    auto* middle = Add(root, new BTTaskSequence());
    auto* leaf = Add(middle, new Task());
    // The leaf sits two levels down, so the refusal covers the whole subtree and not just direct
    // children.
    EXPECT_FALSE(root->InsertChild(leaf));  // already below
    EXPECT_FALSE(root->AddChild(root));
    EXPECT_FALSE(root->AddChild(nullptr));
    EXPECT_TRUE(root->IsAncestorOf(leaf));
    EXPECT_FALSE(leaf->IsAncestorOf(root));

    // A node with another parent leaves that parent's list.
    auto* other = new BTTaskSelector();
    EXPECT_TRUE(other->InsertChild(leaf));
    EXPECT_EQ(middle->Children.Size(), 0);
    EXPECT_EQ(leaf->Parent, other);
    // The leaf now hangs under this selector, so the two trees are separate and are deleted one
    // after the other.
    delete other;
    delete root;

    // A decorator puts the new child between itself and its current child.
    auto* decorator = new BTTaskDummyDecorator();
    auto* below = Add(decorator, new Task());
    auto* between = new BTTaskSequence();
    // A decorator keeps a single child. Inserting therefore lengthens the chain, from decorator
    // and below to decorator, between and below, and no node is dropped.
    EXPECT_TRUE(decorator->InsertChild(between));
    ASSERT_EQ(decorator->Children.Size(), 1);
    EXPECT_EQ(decorator->Children[0], between);
    ASSERT_EQ(between->Children.Size(), 1);
    EXPECT_EQ(between->Children[0], below);
    EXPECT_EQ(below->Parent, between);
    delete decorator;
}

// ---------------------------------------------------------------------------
// Data

namespace
{
// A template holding every engine class once.
BehaviourTreeTemplate* MakeEveryClassTemplate()
{
    // The caller owns the result; both tests that use it hold it in a unique_ptr. Many fields are
    // given distinct values so that a property lost on the way shows up in the XML comparison.
    auto* result = new BehaviourTreeTemplate();
    auto* tree = new BehaviourTree();
    tree->TreeName = NameString("Main");
    auto* root = new BTTaskPrioritySelector();
    root->Name = NameString("Root");
    auto* sequence = Add(root, new BTTaskSequence());
    sequence->ForceCompletion = true;
    sequence->Weight = 3;
    Add(sequence, new BTTaskAction())->Name = NameString("Act");
    auto* rotate = Add(root, new BTTaskRotateSequence());
    rotate->SkipFailure = false;
    Add(rotate, new BehaviourNode());
    Add(root, new BTTaskSelector());
    Add(root, new BTTaskRotateSelector());
    auto* random = Add(root, new BTTaskRandomSelector());
    random->AvoidPreviousResult = true;
    random->Interrupted = false;
    auto* dummy = Add(random, new BTTaskDummyDecorator());
    auto* chance = Add(dummy, new BTTaskRandomDecorator());
    chance->Probability = 12.5f;
    auto* state = Add(chance, new BTTaskChangeStateDecorator());
    state->ConditionReturnState = 3;
    state->ExecutionReturnState = 1;
    auto* always = Add(state, new BTTaskAlwaysTrueActionDecorator());
    auto* change = Add(always, new BTTaskChangePropertyDecorator());
    Speak(change, "Alert", "1");
    auto* leaf = Add(change, new BTTaskAction());
    Bind(leaf, "Disabled", "Alert");
    auto* rootLink = Add(root, new BTTaskRootLinkDecorator());
    rootLink->LinkedTreeName = NameString("Other");
    Add(root, new BTTaskRootDecorator())->TreeIndex = 1;
    tree->Root = root;
    result->Trees.Add(tree);
    auto* other = new BehaviourTree();
    other->TreeName = NameString("Other");
    result->Trees.Add(other);
    // An empty slot is part of the data: the loaded template has to have three entries with the
    // last one null.
    result->Trees.Add(nullptr);
    return result;
}
}  // namespace

TEST(BehaviourTreeData, EveryEngineClassRoundTripsThroughTheXmlAndCompactForms)
{
    std::unique_ptr<BehaviourTreeTemplate> original(MakeEveryClassTemplate());
    const std::string xml = XmlOf(*original);

    // XML form.
    TiXmlDocument document;
    document.Parse(xml.c_str());
    ASSERT_NE(document.RootElement(), nullptr);
    BehaviourTreeTemplate fromXml;
    // Writing the loaded object out again and comparing the text covers each property that the XML
    // holds without naming them one by one.
    fromXml.ReadXML(document.RootElement(), 0);
    EXPECT_EQ(XmlOf(fromXml), xml);

    // Compact form.
    const uint32_t size = original->SolidSerialize(nullptr, 0);
    std::vector<char> bytes(size);
    ASSERT_EQ(original->SolidSerialize(bytes.data(), 0), size);
    BehaviourTreeTemplate fromBinary;
    // The return value is the number of bytes read, so equality with the size shows that nothing
    // was left over.
    ASSERT_EQ(fromBinary.SolidDeserialize(bytes.data(), bytes.data() + size, 0), size);
    EXPECT_EQ(XmlOf(fromBinary), xml);

    // Parents are linked after loading; the data runs.
    ASSERT_EQ(fromBinary.Trees.Size(), 3);
    EXPECT_EQ(fromBinary.Trees[2], nullptr);
    BehaviourNode* root = fromBinary.Trees[0]->Root;
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetClassName(), "BTTaskPrioritySelector");
    EXPECT_EQ(root->Children[0]->Parent, root);
    EXPECT_EQ(root->Children[0]->Weight, 3u);
    // Index 4 follows the order in which the template adds the root's children: sequence, rotating
    // sequence, selector, rotating selector, then this one.
    auto* random = dynamic_cast<BTTaskRandomSelector*>(root->Children[4]);
    ASSERT_NE(random, nullptr);
    EXPECT_TRUE(random->AvoidPreviousResult);
    EXPECT_FALSE(random->Interrupted);

    // A truncated copy fails cleanly.
    BehaviourTreeTemplate truncated;
    std::string err = TestSupport::Stderr([&] {
        // Only half of the bytes are offered. The reader has to notice the end pointer, return the
        // failure code and report it on stderr.
        EXPECT_EQ(truncated.SolidDeserialize(bytes.data(), bytes.data() + size / 2, 0), RTTI_READ_FAILED);
    });
    EXPECT_NE(err, "");
}

TEST(BehaviourTreeData, EditorStateIsStoredInNeitherFormAndCommentsOnlyInXml)
{
    std::unique_ptr<BehaviourTreeTemplate> original(MakeEveryClassTemplate());
    BehaviourNode* root = original->Trees[0]->Root;
    root->Collapsed = true;
    root->Breakpoint = 3;
    root->DevComments = NameString("Chooses what to do");

    const std::string dir = TestSupport::MakeTempDir("btdata");
    ASSERT_FALSE(dir.empty());
    TiXmlDocument document;
    auto* element = new TiXmlElement("Template");
    original->WriteXML(element, 0);
    // The document takes ownership of the element here, so it is not deleted separately.
    document.LinkEndChild(element);
    ASSERT_TRUE(document.SaveFile((dir + "/tree.xml").c_str()));
    // The file is read back by a separate script, so the check does not rely on the engine's own
    // XML reader.
    const std::string dump = TestSupport::RunTestScript("xml_property_dump.py", dir + "/tree.xml");
    TestSupport::RemoveTree(dir);
    EXPECT_NE(dump.find("Properties ClassName=BTTaskSequence"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Properties ClassName=BTTaskPrioritySelector"), std::string::npos);
    EXPECT_NE(dump.find("Prop Name=Dev comments Value=Chooses what to do"), std::string::npos);
    EXPECT_EQ(dump.find("Name=Collapsed"), std::string::npos);
    EXPECT_EQ(dump.find("Name=Breakpoint"), std::string::npos);

    const uint32_t size = original->SolidSerialize(nullptr, 0);
    std::vector<char> bytes(size);
    original->SolidSerialize(bytes.data(), 0);
    BehaviourTreeTemplate copy;
    ASSERT_EQ(copy.SolidDeserialize(bytes.data(), bytes.data() + size, 0), size);
    BehaviourNode* loaded = copy.Trees[0]->Root;
    EXPECT_FALSE(loaded->Collapsed);
    EXPECT_EQ(loaded->Breakpoint, 0u);
    // The comment text was found in the XML dump above but is left out of the compact form, while
    // the node's name is kept in it.
    EXPECT_TRUE(loaded->DevComments.IsEmpty());
    EXPECT_EQ(loaded->Name, NameString("Root"));
}

TEST(BehaviourTreeData, BindablePropertiesAreListedOwnClassFirst)
{
    const auto names = [](const BehaviourNode& node) {
        DynArray<NameString> list;
        node.ListBindableProperties(list);
        std::string joined;
        for (const NameString& n : list)
            joined += std::string(n.GetTextSafe()) + ",";
        return joined;
    };
    EXPECT_EQ(names(BTTaskAction()), "Interrupted,Disabled,Weight,");
    // The decorator's own property comes before the three it shares with other nodes, so the order
    // runs from the derived class to the base.
    EXPECT_EQ(names(BTTaskRandomDecorator()), "Probability,Interrupted,Disabled,Weight,");

    // The listener's editor choices come from its owner.
    BTTaskAction owner;
    BehaviourTreePropertyListener* listener = Bind(&owner, "Disabled", "X");
    DynArray<NameString> choices;
    listener->GetChoicesForProperty("Property", choices);
    EXPECT_EQ(choices.Size(), 3);
    // This listener was not added to a node, so it has no owner to ask and offers the single entry
    // "Error" in place of a list.
    BehaviourTreePropertyListener orphan;
    DynArray<NameString> error;
    orphan.GetChoicesForProperty("Property", error);
    ASSERT_EQ(error.Size(), 1);
    EXPECT_EQ(error[0], NameString("Error"));
}
