// The sample dweller's tree, the task catalogue and the bandit's tree, as
// the data tools compile them.
#include <gtest/gtest.h>

#include <cstring>

#include <memory>

#include "Core/ClassFactory.h"
#include "Engine/Behaviour/BehaviourTreeDecorators.h"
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

TEST_F(OstrakSampleTreeTest, TheDwellerComesInFollowsMoveOrdersFightsNotesIntrudersEatsAndRestsOnceBeforeIdling)
{
    auto* treeTemplate =
        dynamic_cast<BehaviourTreeTemplate*>(gTemplateManager.FindTemplateByName("AI/SampleCharacter", true));
    ASSERT_NE(treeTemplate, nullptr);
    BehaviourTree* tree = treeTemplate->FindTree("Dweller");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->Root, nullptr);
    EXPECT_STREQ(tree->Root->GetClassName(), "BTTaskPrioritySelector");
    ASSERT_EQ(tree->Root->GetRawChildCount(), 7);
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
    // An enemy seen near (even one lost from sight a moment): close in and
    // fight it hand to hand.
    auto* enemy = dynamic_cast<BTTaskOstrakEntitySensorConditionDecorator*>(tree->Root->GetRawChild(2));
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->TargetTag, NameString("Enemy"));
    EXPECT_EQ(enemy->AtLeastVisibleEnemies, 1);
    EXPECT_FALSE(enemy->OnlyActiveTargets);
    EXPECT_TRUE(enemy->IgnoreCovers);
    EXPECT_TRUE(enemy->SaveLastSightedPos);
    EXPECT_TRUE(enemy->SaveAsRememberedEntityName.IsEmpty());
    ASSERT_EQ(enemy->GetRawChildCount(), 1);
    BehaviourNode* fight = enemy->GetRawChild(0);
    ASSERT_EQ(fight->GetRawChildCount(), 2);
    EXPECT_NE(dynamic_cast<BTTaskOstrakEntityGoTo*>(fight->GetRawChild(0)), nullptr);
    EXPECT_NE(dynamic_cast<BTTaskOstrakEntityCloseCombat*>(fight->GetRawChild(1)), nullptr);
    auto* sensor = dynamic_cast<BTTaskOstrakEntitySensorConditionDecorator*>(tree->Root->GetRawChild(3));
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->AtLeastVisibleEnemies, 1);
    EXPECT_EQ(sensor->MaxDistToVisibleEnemies, 12.0f);
    EXPECT_TRUE(sensor->SaveLastSightedPos);
    EXPECT_TRUE(sensor->FirstTimePerTarget);
    EXPECT_EQ(sensor->TargetTag, NameString("Enemy"));
    EXPECT_EQ(sensor->SaveAsRememberedEntityName, NameString("Intruder"));
    EXPECT_EQ(sensor->GetRawChildCount(), 1);
    // Very hungry (level 3, above every level the family starts with) while
    // the stores hold food, at most once in two game hours: the meal
    // shelves found, a debug line, the walk there and the meal.
    auto* needs = dynamic_cast<BTTaskOstrakCooldownDecorator*>(tree->Root->GetRawChild(4));
    ASSERT_NE(needs, nullptr);
    EXPECT_EQ(needs->CooldownTime, 160.0f);
    ASSERT_EQ(needs->GetRawChildCount(), 1);
    auto* hungry = dynamic_cast<BTTaskOstrakEntityCheckParameterLevelDecorator*>(needs->GetRawChild(0));
    ASSERT_NE(hungry, nullptr);
    EXPECT_EQ(hungry->Parameter, NameString("Hungry"));
    EXPECT_EQ(hungry->Level, 3);
    EXPECT_STREQ(OstrakBTTaskRegistration::RelationNames[hungry->Relation], "Greater Equal");
    ASSERT_EQ(hungry->GetRawChildCount(), 1);
    auto* food = dynamic_cast<BTTaskOstrakEntityCheckMultipleInventoryDecorator*>(hungry->GetRawChild(0));
    ASSERT_NE(food, nullptr);
    EXPECT_TRUE(food->CheckShelterItems);
    EXPECT_EQ(food->MinimalCount, 1);
    EXPECT_EQ(food->InventoryItemNames.Size(), 3);
    ASSERT_EQ(food->GetRawChildCount(), 1);
    BehaviourNode* eat = food->GetRawChild(0);
    ASSERT_EQ(eat->GetRawChildCount(), 4);
    auto* shelves = dynamic_cast<BTTaskOstrakFindItem*>(eat->GetRawChild(0));
    ASSERT_NE(shelves, nullptr);
    EXPECT_EQ(shelves->ActionTag, NameString("Eat"));
    EXPECT_TRUE(shelves->NotReservedAction);
    auto* say = dynamic_cast<BTTaskOstrakDebugMessage*>(eat->GetRawChild(1));
    ASSERT_NE(say, nullptr);
    EXPECT_EQ(say->Message, NameString("Dweller needs: a hungry dweller goes to eat"));
    auto* walk = dynamic_cast<BTTaskOstrakEntityGoTo*>(eat->GetRawChild(2));
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->WithItemActionReservation);
    EXPECT_NE(dynamic_cast<BTTaskOstrakWaitForActionCompletion*>(eat->GetRawChild(3)), nullptr);
    // Once (until "Rested" is written, kept in saves): a free stool, found
    // and reserved.
    auto* notRested = dynamic_cast<BTTaskOstrakCheckValueDecorator*>(tree->Root->GetRawChild(5));
    ASSERT_NE(notRested, nullptr);
    EXPECT_EQ(notRested->ValueName, NameString("Rested"));
    EXPECT_TRUE(notRested->Value.IsEmpty());
    ASSERT_EQ(notRested->GetRawChildCount(), 1);
    BehaviourNode* rest = notRested->GetRawChild(0);
    ASSERT_EQ(rest->GetRawChildCount(), 3);
    auto* find = dynamic_cast<BTTaskOstrakFindItem*>(rest->GetRawChild(0));
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->ActionTag, NameString("Rest"));
    EXPECT_EQ(find->ItemTag, NameString("Rest"));
    EXPECT_TRUE(find->NotReservedAction);
    EXPECT_TRUE(find->CheckPath);
    auto* once = dynamic_cast<BTTaskOstrakRememberValue*>(rest->GetRawChild(1));
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->ValueName, NameString("Rested"));
    EXPECT_EQ(once->Value, NameString("Yes"));
    EXPECT_TRUE(once->PreserveValue);
    auto* sit = dynamic_cast<BTTaskOstrakEntityGoTo*>(rest->GetRawChild(2));
    ASSERT_NE(sit, nullptr);
    EXPECT_FALSE(sit->InheritAllGoToData);
    EXPECT_TRUE(sit->WithItemActionReservation);
    EXPECT_STREQ(tree->Root->GetRawChild(6)->GetClassName(), "BTTaskRootDecorator");
}

// One node of every task class, in the task list's order, each with every
// own setting off the class's default and, where it has one, a bound
// property.
TEST_F(OstrakSampleTreeTest, TheCatalogueHoldsEveryClassWithItsSettingsOffTheirDefaults)
{
    auto* treeTemplate =
        dynamic_cast<BehaviourTreeTemplate*>(gTemplateManager.FindTemplateByName("AI/TaskCatalogue", true));
    ASSERT_NE(treeTemplate, nullptr);
    int nodes = 0;
    int classes = 0;
    treeTemplate->CountNodes(nodes, classes);
    EXPECT_EQ(nodes, 173);
    EXPECT_EQ(classes, 173);
    BehaviourTree* tree = treeTemplate->FindTree("Catalogue");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->Root, nullptr);
    EXPECT_TRUE(tree->Root->Disabled);
    ASSERT_EQ(tree->Root->GetRawChildCount(), 172);
    int place = 0;
    for (int i = 0; i < tree->Root->GetRawChildCount(); ++i)
    {
        const BehaviourNode* node = tree->Root->GetRawChild(i);
        const RTTIPropertyManager* manager = node->GetPropertyManager();
        if (std::strcmp(OstrakBTTask::GetRegisteredClassName(place), "OstrakFindDwellerByParameterEntry") == 0)
            ++place;  // the embedded record is no node
        EXPECT_STREQ(manager->GetClassName(), OstrakBTTask::GetRegisteredClassName(place++));
        std::unique_ptr<RTTIPropertiesBase> fresh(ClassFactory::CreateObject(manager->GetClassName()));
        ASSERT_NE(fresh, nullptr) << manager->GetClassName();
        for (int p = 0; p < manager->GetPropertyCount(); ++p)
            EXPECT_FALSE(manager->GetProperty(p)->Equals(node, fresh.get()))
                << manager->GetClassName() << "." << manager->GetProperty(p)->GetName();
        DynArray<NameString> bindable;
        node->ListBindableProperties(bindable);
        const bool hasOwn = bindable.Size() > 3;  // more than the behaviour node's three
        ASSERT_LE(node->Listeners.Size(), 1) << manager->GetClassName();
        if (hasOwn)
            ASSERT_EQ(node->Listeners.Size(), 1) << manager->GetClassName();
        if (node->Listeners.Size() == 1)
            EXPECT_GE(node->FindListenerIndex(node->Listeners[0]->Property.GetTextSafe()), 0);
    }
}

// The bandit patrols once the patrol's logic lands; until then the branch is
// disabled through its bound speaker value and the bandit stands guard.
TEST_F(OstrakSampleTreeTest, TheBanditsPatrolIsBoundDisabledAheadOfStandingGuard)
{
    auto* treeTemplate = dynamic_cast<BehaviourTreeTemplate*>(gTemplateManager.FindTemplateByName("AI/Bandit", true));
    ASSERT_NE(treeTemplate, nullptr);
    BehaviourTree* tree = treeTemplate->FindTree("Bandit");
    ASSERT_NE(tree, nullptr);
    auto* speakers = dynamic_cast<BTTaskChangePropertyDecorator*>(tree->Root);
    ASSERT_NE(speakers, nullptr);
    ASSERT_EQ(speakers->Speakers.Size(), 1);
    EXPECT_EQ(speakers->Speakers[0]->Listener, NameString("PatrolPending"));
    EXPECT_EQ(speakers->Speakers[0]->Value, NameString("1"));
    BehaviourNode* choice = speakers->GetRawChild(0);
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->GetRawChildCount(), 2);
    BehaviourNode* patrol = choice->GetRawChild(0);
    const char* const steps[] = {"BTTaskOstrakEntityEnemyChoosePatrolNode", "BTTaskOstrakEntityGoTo",
                                 "BTTaskOstrakEntityEnemyExecutePatrolNode", "BTTaskOstrakEntityPlayAnimation",
                                 "BTTaskOstrakEntityRememberedEnemy"};
    ASSERT_EQ(patrol->GetRawChildCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(patrol->GetRawChild(i)->GetPropertyManager()->GetClassName(), steps[i]);
    EXPECT_FALSE(patrol->Disabled);
    BehaviourTreeContext context;
    auto* values = new BehaviourTreeSpeakerValues();
    values->Set(NameString("PatrolPending"), NameString("1"));
    context.ActiveSpeakers = values;
    EXPECT_TRUE(patrol->IsDisabled(&context));
    EXPECT_NE(dynamic_cast<BTTaskOstrakWait*>(choice->GetRawChild(1)), nullptr);
}

#endif
