// The smart-item search over three items of a small scene whose item trees
// come from the sample's "AI/ItemActions", with a fake component answering
// the character's smart-item questions: the intro item, the probability
// test and weighted pick (against Tests/scripts/smart_item_draws.py), the
// previous item as a fallback, the tags and "RunningItem" record of a run,
// no entity left behind by many runs; and the guitar listeners and the
// block task.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
class OstrakBTTaskSmartItemsTest : public TaskTest::TaskFixture
{
protected:
    void SetUp() override
    {
        // The sample's managers first: starting them renews the scene.
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
        TaskFixture::SetUp();
        ItemTemplate.ItemActionBTreeTemplate = NameString("AI/ItemActions");
        ItemTemplate.ItemActionBTreeName = NameString("Search");
        const char* names[] = {"Stove", "Shelf", "Radio"};
        for (int i = 0; i < 3; ++i)
        {
            Items[i] = MakeItem(names[i], 2.0f * float(i + 1), true);
            ASSERT_NE(Items[i]->GetItemActionTreeEntity(), nullptr);
            Allowed[Items[i]] = true;
        }
        Weights = {{Items[0], 1.0f}, {Items[1], 2.0f}, {Items[2], 5.0f}};
        Character->GetHost().AddComponent(new TaskTest::Fake(
            {OSTRAK_EVENT_GETINTROSMARTITEM, OSTRAK_EVENT_GETSMARTITEMSPROBABILITY, OSTRAK_EVENT_ISSMARTITEMIGNORED},
            [this](uint32_t e, void* data) {
                if (e == OSTRAK_EVENT_GETINTROSMARTITEM)
                    *static_cast<Entity**>(data) = Intro;
                else if (e == OSTRAK_EVENT_GETSMARTITEMSPROBABILITY)
                    *static_cast<float*>(data) = Probability;
                else
                {
                    auto* query = static_cast<OstrakSmartItemQuery*>(data);
                    query->Allowed = Allowed[query->Item];
                    query->Weight = Weights[query->Item];
                }
            }));
        Node = Run(new BTTaskOstrakEntityFindAndRunSmartItem(), false);
        Node->ActionTag = NameString("Scavenge");  // the fixture's items offer this action
        Node->GetClosest = false;
    }
    void TearDown() override
    {
        for (TaskTest::Runner& listener : Listeners)
            listener.Stop();
        Flush();
        TaskFixture::TearDown();
        TestSupport::StopSampleManagers();
    }
    static void Flush()
    {
        gGame.MoveServerDelayedEntities(0);
        gGame.ProcessDelayedEntities(true);
    }
    Entity* Chosen()
    {
        if (Node->OnCheckCondition(&Context, 0) != BEHAVIOUR_SUCCESS)
            return nullptr;
        EXPECT_EQ(Node->OnStart(&Context, 0), BEHAVIOUR_RUNNING);
        Entity* chosen = Remembered();
        Node->OnFinish(&Context, 0, false);
        return chosen;
    }
    // The entity of the "RunningItem" record, or null without one.
    Entity* Remembered()
    {
        for (int i = 0; i < Memories().Size(); ++i)
            if (Memories()[i].Name == NameString("RunningItem"))
                return Memories()[i].Target.Get();
        return nullptr;
    }
    bool HasRecord()
    {
        for (int i = 0; i < Memories().Size(); ++i)
            if (Memories()[i].Name == NameString("RunningItem"))
                return true;
        return false;
    }

    OstrakItemEntity* Items[3] = {};
    std::map<Entity*, bool> Allowed;
    std::map<Entity*, float> Weights;
    Entity* Intro = nullptr;
    float Probability = 1.0f;
    BTTaskOstrakEntityFindAndRunSmartItem* Node = nullptr;
    // Their tree templates outlive the trees made from them.
    TaskTest::Runner Listeners[2];
};

// An intro item runs without a draw: the generator does not move.
TEST_F(OstrakBTTaskSmartItemsTest, AnIntroItemBypassesTheDraw)
{
    Intro = Items[1];
    Probability = 0.0f;
    Seed(12345, 1, 1);
    ASSERT_EQ(Node->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(gRandomSeed.Words[0], 12345u);
    EXPECT_EQ(Node->OnStart(&Context, 0), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Remembered(), Items[1]);
    Node->OnFinish(&Context, 0, false);
}

// The rows come from Tests/scripts/smart_item_draws.py (weights 1, 2, 5):
// seed, probability, chosen index (-1: the draw failed), state afterwards.
TEST_F(OstrakBTTaskSmartItemsTest, TheDrawsMatchAnIndependentGenerator)
{
    struct Row
    {
        uint32_t seed;
        float probability;
        int chosen;
        uint32_t after;
    } rows[] = {
        {0x00000000u, 1.00f, 0, 0x1E278E7Au},  {0x00000001u, 1.00f, 0, 0xC823F683u},
        {0x00003039u, 1.00f, 2, 0x4ADC687Bu},  {0x80000000u, 1.00f, 2, 0x9E278E7Au},
        {0xDEADBEEFu, 1.00f, 2, 0x42185CE1u},  {0x3ADE68B1u, 1.00f, 2, 0x71BD24B3u},
        {0x00007A69u, 1.00f, 2, 0x2042842Bu},  {0x7FFF0000u, 1.00f, 1, 0x361E8E7Au},
        {0x00000000u, 0.60f, 0, 0x1E278E7Au},  {0x00000001u, 0.60f, 0, 0xC823F683u},
        {0x00003039u, 0.60f, 2, 0x4ADC687Bu},  {0x80000000u, 0.60f, 2, 0x9E278E7Au},
        {0xDEADBEEFu, 0.60f, -1, 0xC7A1DDF6u}, {0x3ADE68B1u, 0.60f, 2, 0x71BD24B3u},
        {0x00007A69u, 0.60f, 2, 0x2042842Bu},  {0x7FFF0000u, 0.60f, 1, 0x361E8E7Au},
        {0x00000000u, 0.25f, 0, 0x1E278E7Au},  {0x00000001u, 0.25f, 0, 0xC823F683u},
        {0x00003039u, 0.25f, 2, 0x4ADC687Bu},  {0x80000000u, 0.25f, -1, 0x80269EC3u},
        {0xDEADBEEFu, 0.25f, -1, 0xC7A1DDF6u}, {0x3ADE68B1u, 0.25f, 2, 0x71BD24B3u},
        {0x00007A69u, 0.25f, 2, 0x2042842Bu},  {0x7FFF0000u, 0.25f, -1, 0x3C299EC3u},
    };
    for (const Row& row : rows)
    {
        Probability = row.probability;
        Seed(row.seed, 1, 1);
        const bool passed = Node->OnCheckCondition(&Context, 0) == BEHAVIOUR_SUCCESS;
        EXPECT_EQ(gRandomSeed.Words[0], row.after) << std::hex << row.seed << " " << row.probability;
        ASSERT_EQ(passed, row.chosen >= 0) << std::hex << row.seed << " " << row.probability;
        if (!passed)
            continue;
        EXPECT_EQ(Node->OnStart(&Context, 0), BEHAVIOUR_RUNNING);
        EXPECT_EQ(Remembered(), Items[row.chosen]) << std::hex << row.seed << " " << row.probability;
        Node->OnFinish(&Context, 0, false);
    }
    // Items refused by the component, or weighing nothing, never come up;
    // with none left the check fails.
    Probability = 1.0f;
    Allowed[Items[2]] = false;
    Weights[Items[1]] = 0.0f;
    for (uint32_t seed : {0u, 0x3ADE68B1u, 0x7FFF0000u})
    {
        Seed(seed, 1, 1);
        EXPECT_EQ(Chosen(), Items[0]);
    }
    Allowed[Items[0]] = false;
    EXPECT_EQ(Chosen(), nullptr);
}

// The item run last time is taken only when nothing else qualifies.
TEST_F(OstrakBTTaskSmartItemsTest, ThePreviousItemIsOnlyAFallback)
{
    Node->AvoidPreviousItem = true;
    Allowed[Items[1]] = Allowed[Items[2]] = false;
    EXPECT_EQ(Chosen(), Items[0]);  // the only one: run, and remembered as last
    Allowed[Items[2]] = true;
    for (uint32_t seed : {0u, 1u, 0x7FFF0000u, 0x80000000u})
    {
        Seed(seed, 1, 1);
        EXPECT_EQ(Chosen(), Items[2]);  // now Items[2] is the previous one...
        Seed(seed, 1, 1);
        EXPECT_EQ(Chosen(), Items[0]);  // ...and so Items[0] comes up again
    }
    Allowed[Items[0]] = false;
    EXPECT_EQ(Chosen(), Items[2]);
    EXPECT_EQ(Chosen(), Items[2]);  // the fallback, being the only one
}

// During a run the item carries "RunningSmart" and the record names it; the
// end takes the tag off and puts the earlier record back, or removes it.
TEST_F(OstrakBTTaskSmartItemsTest, ARunTagsTheItemAndRestoresTheRecord)
{
    OstrakItemEntity* earlier = MakeItem("Earlier", 30.0f);
    AIRememberedEnemy record;
    record.Name = NameString("RunningItem");
    record.Target = SafePointer<Entity>(earlier);
    Memories().Add(record);
    Allowed[Items[0]] = Allowed[Items[1]] = false;

    ASSERT_EQ(Node->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Remembered(), earlier);  // the check puts it back
    ASSERT_EQ(Node->OnStart(&Context, 0), BEHAVIOUR_RUNNING);
    EXPECT_TRUE(Items[2]->HasTag(NameString("RunningSmart")));
    EXPECT_EQ(Remembered(), Items[2]);
    Node->OnFinish(&Context, 0, true);
    EXPECT_FALSE(Items[2]->HasTag(NameString("RunningSmart")));
    EXPECT_EQ(Remembered(), earlier);

    Memories().Clear();
    ASSERT_EQ(Node->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_FALSE(HasRecord());  // the check's temporary record is gone
    ASSERT_EQ(Node->OnStart(&Context, 0), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Remembered(), Items[2]);
    Items[2]->AddTag(NameString("RunningSmart"));
    Node->OnFinish(&Context, 0, false);
    EXPECT_FALSE(HasRecord());

    Items[2]->AddTag(NameString("RunningSmart"));
    EXPECT_EQ(Node->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
}

// Every run's runner entity goes with the run, aborted or not.
TEST_F(OstrakBTTaskSmartItemsTest, ManyRunsLeaveTheEntityCountUnchanged)
{
    Flush();
    const uint32_t before = gEntityManager.GetLiveEntityCount();
    TestSupport::Stderr([&] {
        for (int i = 0; i < 1000; ++i)
        {
            ASSERT_EQ(Node->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
            ASSERT_EQ(Node->OnStart(&Context, 0), BEHAVIOUR_RUNNING);
            Node->OnUpdate(&Context, 0);
            Node->OnFinish(&Context, 0, (i & 1) != 0);
            if (i % 100 == 99)
                Flush();
        }
        Flush();
    });
    EXPECT_EQ(gEntityManager.GetLiveEntityCount(), before);
    for (OstrakItemEntity* item : Items)
        EXPECT_FALSE(item->HasTag(NameString("RunningSmart")));
}
// Two listeners of one node keep their own player: the second start does
// not redirect the first; a player who stops ends the listening.
TEST_F(OstrakBTTaskSmartItemsTest, EachListenerKeepsItsOwnGuitarPlayer)
{
    OstrakGameEntity* players[2] = {MakeCharacter("PlayerA", 10.0f), MakeCharacter("PlayerB", 12.0f)};
    bool playing[2] = {true, true};
    for (int i = 0; i < 2; ++i)
        players[i]->GetHost().AddComponent(new TaskTest::Fake(
            {OSTRAK_EVENT_CANLISTENTOGUITARPLAY},
            [&playing, i](uint32_t, void* data) { *static_cast<uint8_t*>(data) = playing[i] ? 1 : 0; }));
    auto* listen = new BTTaskOstrakEntityCanListenToGuitarPlayDecorator();
    ASSERT_TRUE(listen->AddChild(new TaskTest::Hold()));
    OstrakGameEntity* second = MakeCharacter("Second", 11.0f);
    TaskTest::Runner& first = Listeners[0];
    TaskTest::Runner& other = Listeners[1];
    first.Start(Character, listen);
    other.Context.Owner = SafePointer<BehaviourTreeEntity>(static_cast<BehaviourTreeEntity*>(
        gEntityManager.CreateEntity(&other.TreeTemplate, second, Matrix::ONE, 0)));
    other.Record.Root = listen;
    other.Record.BuildContext(&other.Context);
    Character->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(players[0]);
    Character->GetBlackboard().GetTarget(NameString("ConditionAttackTarget"))->Target = SafePointer<Entity>(players[0]);
    second->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(players[1]);
    second->GetBlackboard().GetTarget(NameString("ConditionAttackTarget"))->Target = SafePointer<Entity>(players[1]);
    EXPECT_EQ(first.Tick(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(other.Record.Tick(&other.Context), BEHAVIOUR_RUNNING);
    playing[1] = false;  // the second player stops: only his listener ends
    EXPECT_EQ(first.Tick(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(other.Record.Tick(&other.Context), BEHAVIOUR_FAILURE);
    playing[0] = false;
    EXPECT_EQ(first.Tick(), BEHAVIOUR_FAILURE);
    other.Record.ReleaseContext(&other.Context);
    other.Record.Root = nullptr;  // the first runner owns the node
}

// Blocking sends the target the two bytes {Block, StopMovement}.
TEST_F(OstrakBTTaskSmartItemsTest, BlockingSendsBothBytes)
{
    OstrakGameEntity* target = MakeCharacter("Target", 3.0f);
    std::vector<std::pair<int, int>> sent;
    target->GetHost().AddComponent(new TaskTest::Fake({OSTRAK_EVENT_BLOCKENTITY}, [&](uint32_t, void* data) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({bytes[0], bytes[1]});
    }));
    BTTaskOstrakEntityBlockTarget block;
    EXPECT_EQ(block.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);  // no target: nothing sent
    Board().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(target);
    block.StopMovement = true;
    EXPECT_EQ(block.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    block.Block = false;
    block.StopMovement = false;
    EXPECT_EQ(block.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{1, 1}, {0, 0}}));
}

}  // namespace

#endif
