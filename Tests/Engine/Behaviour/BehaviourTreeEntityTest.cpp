/*
 * Tests the entity that runs one tree of a template: choosing the tree by name, ticking, pausing,
 * restarting and destroying. The fixture prepares gEntityManager and a template with the tree
 * "Work", and the entities made from it share the template's nodes while their state lives in
 * separate contexts. Hook counts in a shared node therefore add up over the entities, and a node's
 * state has to be read through one entity's context. When BRENIL_SAMPLE_DATA_DIR is defined, a
 * second fixture also loads a tree template from the sample data and ticks it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RandomSeed.h"
#include "Engine/Behaviour/BehaviourTestSupport.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/ResourcePreloadList.h"
#include "Engine/Scene/TemplateManager.h"
#include "Support/SampleDataTestSupport.h"

using namespace BehaviourTest;

namespace
{
const BehaviourStatus S = BEHAVIOUR_SUCCESS;
const BehaviourStatus F = BEHAVIOUR_FAILURE;
const BehaviourStatus R = BEHAVIOUR_RUNNING;

class BehaviourTreeEntityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Output from clearing and setting up the manager is captured and dropped. Clear comes
        // first because the manager is global and may still hold entities of an earlier test.
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        Template.SetName("Templates/AI/Test");

        // "Work": a rotating selector over a running task and a random selector.
        auto* root = new BTTaskRotateSelector();
        Running = Add(root, new Task("running"));
        Running->S.Update = R;
        // With a single child the random choice is certain, so these tests need no fixed seed.
        Random = Add(root, new BTTaskRandomSelector());
        Random->AvoidPreviousResult = true;
        Add(Random, new Task("r0"));
        auto* work = new BehaviourTree();
        work->TreeName = NameString("Work");
        work->Root = root;
        Rotate = root;
        Template.Trees.Add(work);
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        // The entities have to go while Template still exists: releasing a context calls OnFinish
        // on running tasks, and those nodes are reached through the fixture's template, which is
        // destroyed after TearDown.
        gEntityManager.Clear();
        testing::internal::GetCapturedStderr();
    }

    BehaviourTreeEntity* Make()
    {
        Entity* entity = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0);
        // The cast gives null both for no entity and for one of another type. The first test
        // asserts on this; the later ones use the result directly.
        return dynamic_cast<BehaviourTreeEntity*>(entity);
    }

    BehaviourTreeTemplate Template;
    // These three point at nodes of the "Work" tree, so that tests can change their answers and
    // read their state through a context.
    BTTaskRotateSelector* Rotate = nullptr;
    BTTaskRandomSelector* Random = nullptr;
    Task* Running = nullptr;
};
}  // namespace

TEST_F(BehaviourTreeEntityTest, TheTemplateIsEntityType14AndMakesTreeEntities)
{
    EXPECT_STREQ(TemplateRegister::GetInstance().GetClassName(ENTITY_BEHAVIOUR_TREE), "BehaviourTreeTemplate");
    EXPECT_EQ(TemplateRegister::GetInstance().GetParentType(ENTITY_BEHAVIOUR_TREE), uint32_t(ENTITY_NULL));
    EXPECT_STREQ(Template.GetEntityClassName(), "BehaviourTreeEntity");
    BehaviourTreeEntity* entity = Make();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(Template.FindTree("Work"), Template.Trees[0]);
    // The lookup is case-sensitive, and an empty name finds no tree.
    EXPECT_EQ(Template.FindTree("work"), nullptr);
    EXPECT_EQ(Template.FindTree(""), nullptr);
}

TEST_F(BehaviourTreeEntityTest, WithoutATreeNothingRuns)
{
    BehaviourTreeEntity* entity = Make();
    EXPECT_TRUE(entity->IsTreeInterruptible());
    EXPECT_EQ(entity->CheckTreeCondition(), F);
    EXPECT_EQ(entity->Tick(), F);
    // Pausing has no effect without a tree. A pause that stuck would carry over to the tree set
    // below, since SetTree keeps it.
    entity->Pause();
    EXPECT_FALSE(entity->IsPaused());
    entity->SetTree("Missing");
    // The name is kept even though no such tree exists, so HasTree and not the name tells whether
    // there is one to run.
    EXPECT_EQ(entity->GetTreeName(), NameString("Missing"));
    EXPECT_FALSE(entity->HasTree());
    EXPECT_EQ(entity->Tick(), F);
    entity->SetTree("Work");
    EXPECT_EQ(entity->Tick(), R);
}

TEST_F(BehaviourTreeEntityTest, PausingKeepsTheContextUntouched)
{
    BehaviourTreeEntity* entity = Make();
    entity->SetTree("Work");
    EXPECT_EQ(entity->Tick(), R);
    entity->Pause();
    // A copy of the node data of the whole tree, so one comparison below covers the state of all
    // its nodes.
    const DynArray<uint8_t> before = entity->GetContext()->Data;
    const int updates = Running->S.Updates;
    // A paused entity answers FAILURE without running the tree, while LastStatus in the context
    // keeps the RUNNING of the last real tick.
    EXPECT_EQ(entity->Tick(), F);
    EXPECT_EQ(Running->S.Updates, updates);
    EXPECT_EQ(std::memcmp(before.GetData(), entity->GetContext()->Data.GetData(), before.Size()), 0);
    EXPECT_EQ(entity->GetContext()->LastStatus, R);
    // SetTree keeps a paused entity paused.
    entity->SetTree("Work");
    EXPECT_TRUE(entity->IsPaused());
    entity->Resume();
    EXPECT_EQ(entity->Tick(), R);
    // Unlike SetTree, ClearTree also ends the pause.
    entity->ClearTree();
    EXPECT_FALSE(entity->IsPaused());
    EXPECT_EQ(entity->Tick(), F);
}

TEST_F(BehaviourTreeEntityTest, RestartAbortsRunningTasksAndResetsRotationAndRandomState)
{
    BehaviourTreeEntity* entity = Make();
    entity->SetTree("Work");
    EXPECT_EQ(entity->Tick(), R);
    // Let the running task succeed, then run the random branch once.
    Running->S.Update = S;
    EXPECT_EQ(entity->Tick(), S);
    // With Running not ready, this tick has to end in the random branch. LastIndex is then 1, the
    // place of Random under Rotate, and PreviousChoice is 0, its only child.
    Running->S.Condition = F;
    EXPECT_EQ(entity->Tick(), S);
    BehaviourTreeContext* context = entity->GetContext();
    EXPECT_EQ(Rotate->GetOwnData<BTTaskSelectorData>(context, 0)->LastIndex, 1);
    EXPECT_EQ(Random->GetOwnData<BTTaskRandomSelectorData>(context, 0)->PreviousChoice, 0);

    Running->S.Condition = S;
    Running->S.Update = R;
    // The rotation wraps from 1 back to 0, so Running is in progress again when the tree is
    // restarted.
    EXPECT_EQ(entity->Tick(), R);
    entity->Pause();
    const int aborts = Running->S.Aborts;
    entity->RestartTree();
    EXPECT_EQ(Running->S.Aborts, aborts + 1);
    EXPECT_FALSE(entity->IsPaused());
    // Fetched again, so that the checks do not depend on the restart keeping the same context
    // object.
    context = entity->GetContext();
    EXPECT_EQ(context->LastStatus, F);
    // -1 stands for no choice yet, so both selectors begin again as in a new context.
    EXPECT_EQ(Rotate->GetOwnData<BTTaskSelectorData>(context, 0)->LastIndex, -1);
    EXPECT_EQ(Random->GetOwnData<BTTaskRandomSelectorData>(context, 0)->PreviousChoice, -1);
}

TEST_F(BehaviourTreeEntityTest, TwoEntitiesOfOneTemplateKeepSeparateContexts)
{
    BehaviourTreeEntity* first = Make();
    BehaviourTreeEntity* second = Make();
    first->SetTree("Work");
    second->SetTree("Work");
    EXPECT_EQ(first->Tick(), R);
    // One shared node is read through two contexts: it is running (1) in the first and idle (-1)
    // in the second, which has not ticked.
    EXPECT_EQ(Running->GetNodeData(first->GetContext(), 0)->State, 1);
    EXPECT_EQ(Running->GetNodeData(second->GetContext(), 0)->State, -1);
    second->Destroy();
    // Running was not started in the second context, so destroying that entity aborts nothing; in
    // the first it is in progress.
    EXPECT_EQ(Running->S.Aborts, 0);
    first->Destroy();
    EXPECT_EQ(Running->S.Aborts, 1);
}

TEST_F(BehaviourTreeEntityTest, TicksAllocateNothing)
{
    // A mixed tree: priority selector, change-property decorator, random
    // selector and monitors over running and finishing tasks.
    auto* root = new BTTaskPrioritySelector();
    auto* gate = Add(root, new Task("gate"));
    // The gate is not ready in any tick, so the priority selector asks it and goes on to the
    // second branch.
    gate->S.Condition = F;
    auto* change = Add(root, new BTTaskChangePropertyDecorator());
    auto* speaker = new BehaviourTreePropertySpeaker();
    speaker->Listener = NameString("Busy");
    speaker->Value = NameString("0");
    change->Speakers.Add(speaker);
    auto* sequence = Add(change, new BTTaskSequence());
    auto* random = Add(sequence, new BTTaskRandomSelector());
    for (int i = 0; i < 3; ++i)
        Add(random, new Task("pick"));
    auto* monitor = Add(sequence, new Monitor("watch"));
    monitor->S.Update = R;
    auto* counted = Add(monitor, new Task("count"));
    auto* tree = new BehaviourTree();
    tree->TreeName = NameString("Mixed");
    tree->Root = root;
    Template.Trees.Add(tree);

    BehaviourTreeEntity* entity = Make();
    entity->SetTree("Mixed");
    // Ticks for warming up, so that anything allocated once on first use falls before the measured
    // stretch.
    for (int i = 0; i < 10; ++i)
        entity->Tick();
    ResetFrameAllocationCounters();
    for (int i = 0; i < 1000; ++i)
    {
        counted->S.Update = (i % 3 == 2) ? S : R;
        entity->Tick();
    }
    // A reset closes the current count and makes it the last frame's. The reset before the loop
    // starts the measured stretch, and this one ends it, so that the call below returns the loop's
    // allocations.
    ResetFrameAllocationCounters();
    uint32_t count = 0, bytes = 0;
    GetLastFrameAllocationCount(count, bytes);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(bytes, 0u);
    // The child finishes when i leaves remainder 2, at 2, 5 and so on up to 998, which is 333
    // times in the loop. The bound shows that the measured ticks really included starts and
    // finishes.
    EXPECT_GT(counted->S.Finishes, 300);
}

// ---------------------------------------------------------------------------
// The sample data set's tree template, compiled by the data tools.

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
class SampleTreeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed mount is fatal: GoogleTest then skips the test body but still calls TearDown.
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
    }
    void TearDown() override { TestSupport::StopSampleManagers(); }
};
}  // namespace

TEST_F(SampleTreeTest, TheSampleCharacterTreeLoadsAndTicks)
{
    EntityTemplate* loaded = gTemplateManager.FindTemplateByName("AI/SampleCharacter", true);
    // A null template stays null through the cast, so the check below covers both a missing
    // template and one of another type.
    auto* treeTemplate = dynamic_cast<BehaviourTreeTemplate*>(loaded);
    ASSERT_NE(treeTemplate, nullptr);
    BehaviourTree* tree = treeTemplate->FindTree("Idle");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->Root, nullptr);
    EXPECT_STREQ(tree->Root->GetClassName(), "BTTaskSequence");
    ASSERT_NE(treeTemplate->FindTree("LookAround"), nullptr);

    Entity* entity = gEntityManager.CreateEntity(treeTemplate, nullptr, Matrix::ONE, 0);
    auto* trees = dynamic_cast<BehaviourTreeEntity*>(entity);
    ASSERT_NE(trees, nullptr);
    trees->SetTree("Idle");
    ASSERT_TRUE(trees->HasTree());
    testing::internal::CaptureStderr();
    std::vector<BehaviourStatus> results;
    for (int i = 0; i < 4; ++i)
        results.push_back(trees->Tick());
    // Flushed before the capture ends, so that pending console text is part of the searched
    // output.
    GameConsole::Flush();
    const std::string out = testing::internal::GetCapturedStderr();
    // The dweller stands a while first: the tree runs on, and says nothing
    // on its quiet ticks.
    EXPECT_EQ(results, (std::vector<BehaviourStatus>{R, R, R, R}));
    EXPECT_EQ(out.find("-> Action"), std::string::npos) << out;
    EXPECT_EQ(out.find("closes a cycle"), std::string::npos) << out;
    EXPECT_EQ(out.find("Assertion"), std::string::npos) << out;
}

#endif
