// The sample dweller's tree, the task catalogue and the bandit's tree, as
// the data tools compile them.
#include <gtest/gtest.h>

#include <cstring>

#include <memory>
#include <string>
#include <vector>

#include "Core/ClassFactory.h"
#include "Engine/Behaviour/BehaviourTreeComposites.h"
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
    // The order is walked with the pad or by a tap. With the pad: the gamepad
    // camera freed and the key taken, the walk set off, then a walk the
    // player ordered holds the pad's buttons (the checked-in-full sequence
    // writes the hold while the ordered walk is under way) and any other
    // waits for the stop; then the buttons let through, the key handed back
    // and the camera locked. By a tap: the walk, waited for, and the stop.
    BehaviourNode* walkOrder = orders->GetRawChild(0);
    EXPECT_STREQ(walkOrder->GetClassName(), "BTTaskSelector");
    ASSERT_EQ(walkOrder->GetRawChildCount(), 2);
    auto* withPad = dynamic_cast<BTTaskOstrakDwellerIsControlledWithGamepad*>(walkOrder->GetRawChild(0));
    ASSERT_NE(withPad, nullptr);
    EXPECT_FALSE(withPad->InvertCondition);
    ASSERT_EQ(withPad->GetRawChildCount(), 1);
    BehaviourNode* padWalk = withPad->GetRawChild(0);
    ASSERT_EQ(padWalk->GetRawChildCount(), 7);
    auto* freeCamera = dynamic_cast<BTTaskOstrakForceUnlockGamepadCamera*>(padWalk->GetRawChild(0));
    auto* takeKey = dynamic_cast<BTTaskOstrakEntityAddTagInTarget*>(padWalk->GetRawChild(1));
    auto* setOff = dynamic_cast<BTTaskOstrakEntityGoTo*>(padWalk->GetRawChild(2));
    BehaviourNode* waitForStop = padWalk->GetRawChild(3);
    auto* letThrough = dynamic_cast<BTTaskOstrakForceBlockGamepadInput*>(padWalk->GetRawChild(4));
    auto* keyBack = dynamic_cast<BTTaskOstrakEntityAddTagInTarget*>(padWalk->GetRawChild(5));
    auto* lockCamera = dynamic_cast<BTTaskOstrakForceUnlockGamepadCamera*>(padWalk->GetRawChild(6));
    ASSERT_TRUE(freeCamera && takeKey && setOff && letThrough && keyBack && lockCamera);
    EXPECT_TRUE(freeCamera->UnlockCamera);
    EXPECT_FALSE(lockCamera->UnlockCamera);
    EXPECT_EQ(takeKey->Tag, NameString("Key"));
    EXPECT_EQ(takeKey->Task, uint32_t(BTTaskOstrakEntityAddTagInTarget::TAG_ADD));
    EXPECT_EQ(keyBack->Tag, NameString("Key"));
    EXPECT_EQ(keyBack->Task, uint32_t(BTTaskOstrakEntityAddTagInTarget::TAG_REMOVE));
    EXPECT_TRUE(setOff->InheritAllGoToData);
    EXPECT_FALSE(setOff->WaitForCompletion);
    EXPECT_FALSE(letThrough->BlockInput);
    ASSERT_EQ(waitForStop->GetRawChildCount(), 2);
    auto* ordered = dynamic_cast<BTTaskSequence*>(waitForStop->GetRawChild(0));
    ASSERT_NE(ordered, nullptr);
    EXPECT_TRUE(ordered->FullConditionCheck);
    ASSERT_EQ(ordered->GetRawChildCount(), 2);
    EXPECT_NE(dynamic_cast<BTTaskOstrakEntityWaitWhileGamepadMovemement*>(ordered->GetRawChild(0)), nullptr);
    auto* hold = dynamic_cast<BTTaskOstrakForceBlockGamepadInput*>(ordered->GetRawChild(1));
    ASSERT_NE(hold, nullptr);
    EXPECT_TRUE(hold->BlockInput);
    EXPECT_NE(dynamic_cast<BTTaskOstrakEntityWaitWhileMovemement*>(waitForStop->GetRawChild(1)), nullptr);
    BehaviourNode* tapWalk = walkOrder->GetRawChild(1);
    ASSERT_EQ(tapWalk->GetRawChildCount(), 2);
    auto* goTo = dynamic_cast<BTTaskOstrakEntityGoTo*>(tapWalk->GetRawChild(0));
    ASSERT_NE(goTo, nullptr);
    EXPECT_TRUE(goTo->InheritAllGoToData);
    EXPECT_TRUE(goTo->WaitForCompletion);
    EXPECT_NE(dynamic_cast<BTTaskOstrakEntityWaitWhileMovemement*>(tapWalk->GetRawChild(1)), nullptr);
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

namespace
{
// The class names of a node's children in order.
std::vector<std::string> ChildClasses(BehaviourNode* node)
{
    std::vector<std::string> names;
    for (int i = 0; node && i < node->GetRawChildCount(); ++i)
        names.push_back(node->GetRawChild(i)->GetPropertyManager()->GetClassName());
    return names;
}
}  // namespace

// The bandit, by priority: a grown dweller in sight is remembered, alarmed
// at, chased and fought until it leaves sight; a remembered intruder out of
// sight is searched for room by room and then forgotten; otherwise the
// bandit walks its patrol, looking around where a node asks; last, it stands
// guard.
TEST_F(OstrakSampleTreeTest, TheBanditFightsWhatItSeesSearchesForWhatItLostAndOtherwisePatrols)
{
    auto* treeTemplate = dynamic_cast<BehaviourTreeTemplate*>(gTemplateManager.FindTemplateByName("AI/Bandit", true));
    ASSERT_NE(treeTemplate, nullptr);
    BehaviourTree* tree = treeTemplate->FindTree("Bandit");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->Root, nullptr);
    EXPECT_STREQ(tree->Root->GetClassName(), "BTTaskPrioritySelector");
    EXPECT_EQ(ChildClasses(tree->Root),
              (std::vector<std::string>{"BTTaskOstrakEntitySensorConditionDecorator",
                                        "BTTaskOstrakEntityRememberedEnemyDecorator", "BTTaskSequence",
                                        "BTTaskOstrakWait"}));

    auto* sight = dynamic_cast<BTTaskOstrakEntitySensorConditionDecorator*>(tree->Root->GetRawChild(0));
    ASSERT_NE(sight, nullptr);
    EXPECT_EQ(sight->TargetTag, NameString("Adult"));
    EXPECT_TRUE(sight->SaveLastSightedPos);
    EXPECT_TRUE(sight->BreakOnTargetOutOfRange) << "a dweller out of sight ends the attack";
    EXPECT_TRUE(sight->SaveAsRememberedEntityName.IsEmpty()) << "the sighted dweller must become the target";
    BehaviourNode* attack = sight->GetRawChild(0);
    EXPECT_EQ(ChildClasses(attack),
              (std::vector<std::string>{"BTTaskOstrakDebugMessage", "BTTaskOstrakEntityRememberedEnemy",
                                        "BTTaskAlwaysTrueActionDecorator", "BTTaskOstrakDebugMessage",
                                        "BTTaskSequence"}));
    // The alarm's animation, cut short by a movement, still lets the chase
    // begin.
    EXPECT_EQ(ChildClasses(attack->GetRawChild(2)), (std::vector<std::string>{"BTTaskOstrakEntityPlayAnimation"}));
    // The chase and the fight repeat while the intruder is in sight or just
    // lost from it: a pass ends failed, so the sequence starts over when the
    // sight check admits it again, and otherwise ends the branch.
    auto* fight = dynamic_cast<BTTaskSequence*>(attack->GetRawChild(4));
    ASSERT_NE(fight, nullptr);
    EXPECT_TRUE(fight->ForceCompletion);
    auto* inSight = dynamic_cast<BTTaskOstrakEntityIsRememberedEnemyInSightDecorator*>(fight->GetRawChild(0));
    ASSERT_NE(inSight, nullptr);
    EXPECT_FALSE(inSight->OnlyActiveTargets) << "a dweller just lost from sight is still chased";
    ASSERT_EQ(inSight->OnlyRememberedWithNames.Size(), 1);
    EXPECT_EQ(inSight->OnlyRememberedWithNames[0], NameString("Intruder"));
    BehaviourNode* pass = inSight->GetRawChild(0);
    EXPECT_EQ(ChildClasses(pass), (std::vector<std::string>{"BTTaskOstrakEntityChaseTarget",
                                                            "BTTaskOstrakEntityCloseCombat",
                                                            "BTTaskChangeStateDecorator"}));
    auto* again = dynamic_cast<BTTaskChangeStateDecorator*>(pass->GetRawChild(2));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ExecutionReturnState, uint32_t(BTTaskChangeStateDecorator::STATE_FAILURE));
    auto* remember = dynamic_cast<BTTaskOstrakEntityRememberedEnemy*>(attack->GetRawChild(1));
    ASSERT_NE(remember, nullptr);
    EXPECT_EQ(remember->Task, uint32_t(BTTaskOstrakEntityRememberedEnemy::TASK_REMEMBER));
    EXPECT_EQ(remember->WithName, NameString("Intruder"));

    auto* memory = dynamic_cast<BTTaskOstrakEntityRememberedEnemyDecorator*>(tree->Root->GetRawChild(1));
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->OnlyRememberedWithNames.Size(), 1);
    EXPECT_EQ(memory->OnlyRememberedWithNames[0], NameString("Intruder"));
    BehaviourNode* search = memory->GetRawChild(0);
    ASSERT_NE(dynamic_cast<BTTaskOstrakEntityLookForEnemyDecorator*>(search), nullptr);
    BehaviourNode* steps = search->GetRawChild(0);
    const std::vector<std::string> searchSteps = ChildClasses(steps);
    ASSERT_EQ(searchSteps.size(), 5u);
    EXPECT_EQ(searchSteps[1], "BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom");
    auto* rooms = dynamic_cast<BTTaskSequence*>(steps->GetRawChild(2));
    ASSERT_NE(rooms, nullptr);
    EXPECT_TRUE(rooms->ForceCompletion) << "the room loop ends only when the next-room step succeeds";
    EXPECT_EQ(ChildClasses(rooms), (std::vector<std::string>{"BTTaskOstrakEntityGoTo",
                                                             "BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel"}));
    auto* forget = dynamic_cast<BTTaskOstrakEntityRememberedEnemy*>(steps->GetRawChild(3));
    ASSERT_NE(forget, nullptr);
    EXPECT_EQ(forget->Task, uint32_t(BTTaskOstrakEntityRememberedEnemy::TASK_FORGET));

    BehaviourNode* patrol = tree->Root->GetRawChild(2);
    EXPECT_EQ(ChildClasses(patrol), (std::vector<std::string>{"BTTaskOstrakEntityEnemyChoosePatrolNode",
                                                              "BTTaskOstrakEntityGoTo", "BTTaskSelector"}));
    auto* lookAround = dynamic_cast<BTTaskOstrakEntityEnemyExecutePatrolNode*>(
        patrol->GetRawChild(2)->GetRawChild(0)->GetRawChild(0));
    ASSERT_NE(lookAround, nullptr);
    EXPECT_EQ(lookAround->ActionName, NameString("LookAround"));
    EXPECT_FALSE(patrol->Disabled);
}

#endif
