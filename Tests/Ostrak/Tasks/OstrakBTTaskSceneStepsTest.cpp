// Scripted scene steps and carrying on characters of a small scene: a
// teleport to a spawn point, fades that each character times for itself,
// the carry decorator putting away only what it took, and the state icon
// without its recipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Support/SampleDataTestSupport.h"
#include "Support/OstrakLocationTestSupport.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"
#include "Tests/Ostrak/Tasks/OstrakTaskTestSupport.h"

namespace
{
using TaskTest::Fake;
using TaskTest::Runner;

class OstrakBTTaskSceneStepsTest : public LocationTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SavedClock = gGame.GameplayTimer;
        gGame.GameplayTimer.Reset();
    }
    void TearDown() override
    {
        for (Runner& r : Runners)
            r.Stop();
        gGame.GameplayTimer = SavedClock;
        SceneFixture::TearDown();
    }

    GameTimer SavedClock;
    Runner Runners[2];
};

// The scene change is asked for in the tick the node runs, marked as
// scripted: the night then leads back to the evening's choice, not into the
// next day, once the new scene is there.
TEST_F(OstrakBTTaskSceneStepsTest, ChangeSceneAsksForTheSceneAsAScriptedChange)
{
    OstrakGameEntity* me = MakeCharacter("Me", 0.0f);
    auto* node = new BTTaskOstrakChangeScene();
    node->LevelName = NameString("SampleShelter");
    Runners[0].Start(me, node);
    gGame.SceneRequestPending = false;
    // A night at a location, where a scripted scene sends the scavenger home.
    OstrakGameFlow flow;
    TestSupport::Stderr([&] { flow.SwitchTo(OstrakGameFlow::STATE_SCAVENGE_NIGHT); });
    ASSERT_FALSE(gOstrakGlobalState.ReturnToEvening);

    EXPECT_EQ(Runners[0].Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_TRUE(gGame.IsSceneSwitchPending());
    EXPECT_STREQ(gGame.GetPendingSceneName(), "SampleShelter");
    EXPECT_TRUE(gOstrakGlobalState.ReturnToEvening);

    // Once the shelter's scene is there the night's flow state takes the
    // scripted path and clears the mark.
    OstrakGameFlow::SceneHasHome = [] { return true; };
    TestSupport::Stderr([&] { flow.SceneCreated(); });
    OstrakGameFlow::SceneHasHome = &OstrakGameFlow::DefaultSceneHasHome;
    EXPECT_EQ(flow.GetCurrentIndex(), int(OstrakGameFlow::STATE_ASK_FOR_SCAVENGE));
    EXPECT_FALSE(gOstrakGlobalState.ReturnToEvening);
    TestSupport::Stderr([&] { flow.Stop(); });
    gOstrakGlobalState.ReturnToEvening = false;
    gGame.SwitchScene("", 0, 255, nullptr);
    gGame.SceneRequestPending = false;
}

// The character takes the spawn point's position and, through the
// movement's rotation event, its rotation, in the tick the node runs; a
// missing spawn point fails.
TEST_F(OstrakBTTaskSceneStepsTest, TeleportCopiesTheSpawnPointsPositionAndRotation)
{
    OstrakGameEntity* me = MakeCharacter("Me", 0.0f);
    OstrakItemEntity* point = MakeSpawnPoint("Door", "Doors", 4.0f);
    point->SetGlobalPosition(Vector(4.0f, 1.0f, -2.0f, 1.0f));
    point->SetGlobalRotation3(0.0f, 90.0f, 0.0f);  // degrees
    std::vector<Vector> rotations;
    me->GetHost().AddComponent(new Fake({OSTRAK_EVENT_SET_ROTATION}, [&](uint32_t, void* data) {
        rotations.push_back(*static_cast<Vector*>(data));
    }));
    auto* node = new BTTaskOstrakTeleport();
    node->SpawnPointName = NameString("Door");
    Runners[0].Start(me, node);

    EXPECT_EQ(Runners[0].Tick(), BEHAVIOUR_SUCCESS);
    const Vector at = me->GetGlobalPosition();
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    EXPECT_FLOAT_EQ(at.z, -2.0f);
    ASSERT_EQ(rotations.size(), 1u);
    EXPECT_NEAR(rotations[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(rotations[0].y, 90.0f, 1e-3f);
    EXPECT_NEAR(rotations[0].z, 0.0f, 1e-3f);

    node->SpawnPointName = NameString("Nowhere");
    EXPECT_EQ(Runners[0].Tick(), BEHAVIOUR_FAILURE);
    EXPECT_EQ(rotations.size(), 1u);
    Runners[0].Stop();
}

// Time 0 ends in the first update; two characters on one node each take the
// whole time from their own start.
TEST_F(OstrakBTTaskSceneStepsTest, EachCharacterFadingOnOneNodeTakesTheWholeTime)
{
    OstrakGameEntity* a = MakeCharacter("A", 0.0f);
    OstrakGameEntity* b = MakeCharacter("B", 1.0f);
    auto* instant = new BTTaskOstrakFadeInOut();
    instant->Time = 0.0f;
    instant->FadeToDark = true;
    Runners[0].Start(a, instant);
    EXPECT_EQ(Runners[0].Tick(), BEHAVIOUR_SUCCESS);
    Runners[0].Stop();

    // The one node object, shared by both trees' records.
    auto* shared = new BTTaskOstrakFadeInOut();
    shared->Time = 1.0f;
    Runners[0].Start(a, shared);
    Runners[1].Tree = static_cast<BehaviourTreeEntity*>(
        gEntityManager.CreateEntity(&Runners[1].TreeTemplate, b, Matrix::ONE, 0));
    Runners[1].Context.Owner = SafePointer<BehaviourTreeEntity>(Runners[1].Tree);
    Runners[1].Record.Root = shared;
    Runners[1].Record.BuildContext(&Runners[1].Context);

    EXPECT_EQ(Runners[0].Tick(), BEHAVIOUR_RUNNING);  // A starts at 0
    int aEnded = 0, bEnded = 0;
    for (int step = 1; step <= 30 && !bEnded; ++step)
    {
        gGame.GameplayTimer.Tick(0.1f);
        if (!aEnded && Runners[0].Tick() == BEHAVIOUR_SUCCESS)
            aEnded = step;
        if (step >= 5 && Runners[1].Tick() == BEHAVIOUR_SUCCESS)  // B starts at 0.5 s
            bEnded = step;
    }
    // A second from each start (a float step later at most).
    EXPECT_GE(aEnded, 10);
    EXPECT_LE(aEnded, 11);
    EXPECT_GE(bEnded, 15);
    EXPECT_LE(bEnded, 16);
    Runners[1].Record.ReleaseContext(&Runners[1].Context);
    Runners[1].Record.Root = nullptr;
    Runners[0].Stop();
}

class OstrakBTTaskCarryTest : public OstrakBTTaskSceneStepsTest
{
protected:
    void SetUp() override
    {
        OstrakBTTaskSceneStepsTest::SetUp();
        SavedItems = gOstrakItemConfig.Entries;
        gOstrakItemConfig.Entries.Clear();
        for (const char* name : {"Pistol", "Rope"})
        {
            OstrakItemElementConfig item;
            item.Name = NameString(name);
            item.StackSize = 10;
            gOstrakItemConfig.Entries.Add(item);
        }
        Me = MakeItem("Me", 0.0f);
        Me->AddItemsToContainer(NameString("Pistol"), 1);
        Me->AddItemsToContainer(NameString("Rope"), 1);
        ASSERT_TRUE(Me->EquipItem(NameString("Pistol")));
        Me->GetHost().AddComponent(new Fake({OSTRAK_EVENT_CARRYITEM}, [this](uint32_t, void* data) {
            Carries.push_back(static_cast<OstrakCarryItemRequest*>(data)->ItemName.GetTextSafe());
        }));
    }
    void TearDown() override
    {
        OstrakBTTaskSceneStepsTest::TearDown();
        gOstrakItemConfig.Entries = SavedItems;
    }
    // The decorator over a held child; the child ended with success.
    std::string RunBranch(BTTaskOstrakEntityCarryItemDecorator* decorator, BehaviourStatus* status)
    {
        auto* child = new TaskTest::Hold();
        EXPECT_TRUE(decorator->AddChild(child));
        Runners[0].Stop();
        Runners[0].Start(Me, decorator);
        *status = Runners[0].Tick();
        if (*status == BEHAVIOUR_RUNNING)
        {
            child->Result = BEHAVIOUR_SUCCESS;
            *status = Runners[0].Tick();
        }
        std::string seen;
        for (const std::string& c : Carries)
            seen += "[" + c + "]";
        Carries.clear();
        return seen;
    }

    DynArray<OstrakItemElementConfig> SavedItems;
    OstrakItemEntity* Me = nullptr;
    std::vector<std::string> Carries;
};

// Taken on entry and put away on exit only when this run took it.
TEST_F(OstrakBTTaskCarryTest, TheDecoratorPutsAwayOnlyWhatItTook)
{
    struct Case
    {
        const char* item;
        bool carryOnEnter;
        bool failureWhenNoItem;
        BehaviourStatus status;
        const char* carries;
    } cases[] = {
        {"Pistol", true, true, BEHAVIOUR_SUCCESS, "[Pistol][]"},
        // Nothing taken, nothing put away.
        {"Pistol", false, true, BEHAVIOUR_SUCCESS, ""},
        // Owned but not equipped: the child runs with empty hands.
        {"Rope", true, false, BEHAVIOUR_SUCCESS, ""},
        {"Rope", true, true, BEHAVIOUR_FAILURE, ""},
    };
    for (const Case& c : cases)
    {
        auto* decorator = new BTTaskOstrakEntityCarryItemDecorator();
        decorator->ItemName = NameString(c.item);
        decorator->CarryOnEnter = c.carryOnEnter;
        decorator->FailureWhenNoItem = c.failureWhenNoItem;
        decorator->UnCarryOnExit = true;
        BehaviourStatus status = BEHAVIOUR_RUNNING;
        EXPECT_EQ(RunBranch(decorator, &status), c.carries) << c.item << " " << c.carryOnEnter;
        EXPECT_EQ(status, c.status) << c.item << " " << c.carryOnEnter;
    }
}

// CarryItem takes even an unequipped item; an empty name puts away.
TEST_F(OstrakBTTaskCarryTest, CarryItemTakesOrPutsAway)
{
    auto* node = new BTTaskOstrakEntityCarryItem();
    node->ItemName = NameString("Rope");
    Runners[0].Start(Me, node);
    EXPECT_EQ(node->OnCheckCondition(&Runners[0].Context, 0), BEHAVIOUR_FAILURE);
    EXPECT_EQ(node->OnStart(&Runners[0].Context, 0), BEHAVIOUR_SUCCESS);
    node->ItemName = NameString();
    EXPECT_EQ(Runners[0].Tick(), BEHAVIOUR_SUCCESS);
    ASSERT_EQ(Carries.size(), 2u);
    EXPECT_EQ(Carries[0], "Rope");
    EXPECT_EQ(Carries[1], "");
}

// The weapon's cooldown holds until the clock reaches it; the combat
// cooldown wait ends at once on a character nobody answers for.
TEST_F(OstrakBTTaskCarryTest, CooldownWaits)
{
    auto* wait = new BTTaskOstrakEntityWaitForCarriedItemCooldown();
    Runners[0].Start(Me, wait);
    gGame.GameplayTimer.Tick(1.0f);
    AICarriedItem* carried = Me->GetBlackboard().GetCarriedItem(NameString("CarriedItem"));
    carried->CooldownEnd = gGame.GameplayTimer.GetGameTime().Ticks + 10;
    EXPECT_EQ(Runners[0].Tick(), BEHAVIOUR_RUNNING);
    carried->CooldownEnd = gGame.GameplayTimer.GetGameTime().Ticks;
    EXPECT_EQ(Runners[0].Tick(), BEHAVIOUR_SUCCESS);
    Runners[0].Stop();

    Runners[0].Start(Me, new BTTaskOstrakEntityWaitForCombatCooldown());
    EXPECT_EQ(Runners[0].Tick(), BEHAVIOUR_SUCCESS);
}

// Without a HUD holding the named element the icon decorator fails, with
// the line that names it, and its child does not run.
TEST_F(OstrakBTTaskSceneStepsTest, AMissingIconRecipeIsLoggedAndFails)
{
    OstrakGameEntity* me = MakeCharacter("Me", 0.0f);
    auto* icon = new BTTaskOstrakEntityStateIconDecorator();
    icon->IconName = NameString("IconAlert");
    auto* child = new TaskTest::Hold();
    ASSERT_TRUE(icon->AddChild(child));
    Runners[0].Start(me, icon);
    BehaviourStatus status = BEHAVIOUR_RUNNING;
    const std::string log = TestSupport::Stderr([&] { status = Runners[0].Tick(); });
    EXPECT_EQ(status, BEHAVIOUR_FAILURE);
    EXPECT_NE(log.find("Icon recipe: IconAlert not found"), std::string::npos) << log;
}
}  // namespace
