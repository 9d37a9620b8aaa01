// The sample dweller's tree, as the data tools compile it.
#include <gtest/gtest.h>

#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/SampleDataTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
class OstrakSampleTreeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        TestSupport::StartSampleManagers();
    }
    void TearDown() override { TestSupport::StopSampleManagers(); }
};
}  // namespace

TEST_F(OstrakSampleTreeTest, TheDwellerComesInFollowsMoveOrdersAndNotesIntrudersBeforeIdling)
{
    auto* treeTemplate =
        dynamic_cast<BehaviourTreeTemplate*>(gTemplateManager.FindTemplateByName("AI/SampleCharacter", true));
    ASSERT_NE(treeTemplate, nullptr);
    BehaviourTree* tree = treeTemplate->FindTree("Dweller");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->Root, nullptr);
    EXPECT_STREQ(tree->Root->GetClassName(), "BTTaskPrioritySelector");
    ASSERT_EQ(tree->Root->GetRawChildCount(), 4);
    // First a scavenger back in the morning comes in: a wait, then the
    // homecoming tag comes off.
    auto* back = dynamic_cast<BTTaskOstrakEntityCheckTagDecorator*>(tree->Root->GetRawChild(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Tag, NameString("BackFromScavenge"));
    EXPECT_FALSE(back->InvertCondition);
    ASSERT_EQ(back->GetRawChildCount(), 1);
    BehaviourNode* comeIn = back->GetRawChild(0);
    ASSERT_EQ(comeIn->GetRawChildCount(), 2);
    auto* wait = dynamic_cast<BTTaskOstrakWait*>(comeIn->GetRawChild(0));
    ASSERT_NE(wait, nullptr);
    EXPECT_GT(wait->WaitTime - wait->WaitTimeVar, 0.0f);
    auto* home = dynamic_cast<BTTaskOstrakEntityAddTagInTarget*>(comeIn->GetRawChild(1));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->Tag, NameString("BackFromScavenge"));
    EXPECT_EQ(home->Task, uint32_t(BTTaskOstrakEntityAddTagInTarget::TAG_REMOVE));
    EXPECT_TRUE(home->UseMeInsteadOfTarget);
    auto* orders = dynamic_cast<BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator*>(tree->Root->GetRawChild(1));
    ASSERT_NE(orders, nullptr);
    ASSERT_EQ(orders->GetRawChildCount(), 1);
    auto* goTo = dynamic_cast<BTTaskOstrakEntityGoTo*>(orders->GetRawChild(0));
    ASSERT_NE(goTo, nullptr);
    EXPECT_TRUE(goTo->InheritAllGoToData);
    EXPECT_TRUE(goTo->WaitForCompletion);
    auto* sensor = dynamic_cast<BTTaskOstrakEntitySensorConditionDecorator*>(tree->Root->GetRawChild(2));
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->AtLeastVisibleEnemies, 1);
    EXPECT_EQ(sensor->MaxDistToVisibleEnemies, 12.0f);
    EXPECT_TRUE(sensor->SaveLastSightedPos);
    EXPECT_TRUE(sensor->FirstTimePerTarget);
    EXPECT_EQ(sensor->TargetTag, NameString("Enemy"));
    EXPECT_EQ(sensor->SaveAsRememberedEntityName, NameString("Intruder"));
    EXPECT_EQ(sensor->GetRawChildCount(), 1);
    EXPECT_STREQ(tree->Root->GetRawChild(3)->GetClassName(), "BTTaskRootDecorator");
}

#endif
