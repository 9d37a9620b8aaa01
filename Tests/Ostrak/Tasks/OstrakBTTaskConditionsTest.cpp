// The condition decorators on a dweller of a small scene: the cooldown on
// the gameplay clock (its random spans against an independent model of the
// linear generator), parameter levels and their changes, the inventory
// bounds against a table written from their rules, and the character's
// state: distance, triggers, animation tags, visitor requests, movement,
// combat mode and compound elements.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Core/RandomSeed.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Engine/Scene/TriggerTemplate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Tasks/OstrakBTTaskConditions.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/Tasks/OstrakConditionTaskFixture.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFakes.h"

using TaskTest::Instant;

namespace
{
class OstrakBTTaskConditionsTest : public TaskTest::ConditionTaskFixture
{
protected:
    // A cooldown over a leaf that succeeds at once.
    BTTaskOstrakCooldownDecorator* Cooldown(float time, float spread)
    {
        auto* cooldown = new BTTaskOstrakCooldownDecorator();
        cooldown->CooldownTime = time;
        cooldown->CooldownTimeVar = spread;
        Leaf = new Instant();
        EXPECT_TRUE(cooldown->AddChild(Leaf));
        return Build(cooldown);
    }
    void Hungry(int32_t level) { Dweller->SetParameterValue(NameString("Hungry"), level, float(level)); }

    Instant* Leaf = nullptr;
    // The dweller's collidable body, facing +x (its third row).
    MeshEntity* Body()
    {
        BodyTemplate.Type = ENTITY_MESH;
        Matrix facing = Matrix::ONE;
        facing.SetRows(Vector(0.0f, 0.0f, -1.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f, 0.0f), Vector(1.0f, 0.0f, 0.0f, 0.0f),
                       Vector(0.0f, 0.0f, 0.0f, 1.0f));
        Entity* body = gEntityManager.CreateEntity(&BodyTemplate, Dweller, facing, 0);
        body->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
        EXPECT_EQ(Dweller->GetCollidableChild(), body);
        return Dweller->GetCollidableChild();
    }

    // Outlive the scene's entities, which the fixture clears.
    TriggerTemplate Room;
    MeshTemplate BodyTemplate;
};
}  // namespace

// A span of 0 still refuses a second start in the same instant (0 is not
// greater than 0) and allows it one step later; a restart of the tree forgets
// the last start.
TEST_F(OstrakBTTaskConditionsTest, ACooldownOfZeroRefusesTheSameInstantAndARestartForgetsIt)
{
    Cooldown(0.0f, 0.0f);
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);
    EXPECT_EQ(Tick(0.1f), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Leaf->Starts, 2);

    Cooldown(100.0f, 0.0f);
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Tick(50.0f), BEHAVIOUR_FAILURE);
    Restart();
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Leaf->Starts, 2);
}

// Each start draws its span CooldownTime + CooldownTimeVar * (1 - 2r) from the
// linear generator: the branch is refused until just before it and admitted
// just after it, for the model's draws. The span runs on the gameplay clock,
// which a pause holds.
TEST_F(OstrakBTTaskConditionsTest, RandomSpansFollowTheModelsDrawsOnTheGameplayClock)
{
    const uint32_t seed = 0x2468ACE1u;
    const std::vector<uint32_t> draws = TestSupport::RandomSeedModel("lcg", 4, seed, 1, 1);
    ASSERT_EQ(draws.size(), 5u);
    gRandomSeed.Words[0] = seed;
    Cooldown(2.0f, 1.5f);
    ASSERT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    for (int i = 0; i < 3; ++i)
    {
        const float span = 2.0f + 1.5f * (1.0f - 2.0f * (float(draws[i]) / 65536.0f));
        EXPECT_EQ(Tick(span - 0.01f), BEHAVIOUR_FAILURE) << i;
        gGame.GameplayTimer.Pause(true);
        EXPECT_EQ(Tick(5.0f), BEHAVIOUR_FAILURE) << "paused " << i;
        gGame.GameplayTimer.Pause(false);
        EXPECT_EQ(Tick(0.02f), BEHAVIOUR_SUCCESS) << i;
    }
    // Four starts took four draws: the generator stands where the model's does.
    EXPECT_EQ(gRandomSeed.Words[0], draws[4]);
}

// A spread larger than the time can draw a negative span: the next start is
// then allowed at once, even in the same instant.
TEST_F(OstrakBTTaskConditionsTest, ANegativeSpanAlwaysAllows)
{
    // The state's upper half 0xC000 draws r = 0.75: 0.5 + 3 * (1 - 1.5) = -1.
    const uint32_t seed = 0xC0000000u;
    const std::vector<uint32_t> draws = TestSupport::RandomSeedModel("lcg", 1, seed, 1, 1);
    ASSERT_EQ(draws[0], 0xC000u);
    gRandomSeed.Words[0] = seed;
    Cooldown(0.5f, 3.0f);
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    gRandomSeed.Words[0] = seed;
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Leaf->Starts, 2);
}

// The change decorator admits its branch once per level change that fits the
// pattern; two changes between evaluations count as one (only the latest id
// and the current and previous levels are seen).
TEST_F(OstrakBTTaskConditionsTest, ALevelChangeAdmitsTheBranchOnceAndTwoChangesCountAsOne)
{
    auto* change = new BTTaskOstrakEntityCheckParameterLevelChangeDecorator();
    change->Parameter = NameString("Hungry");
    change->Direction = 1;  // "Up"
    change->To = 2;
    change->UseTo = true;
    Leaf = new Instant();
    ASSERT_TRUE(change->AddChild(Leaf));
    Build(change);

    // Never changed: the change id 0 was already seen.
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);
    Hungry(1);
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE) << "up, but not to 2";
    Hungry(2);
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE) << "the same change again";
    // A write that keeps the level is no new change.
    Dweller->SetParameterValue(NameString("Hungry"), 2, 2.5f);
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);
    // 2 -> 1 -> 2 between two evaluations: seen as one change up from 1.
    Hungry(1);
    Hungry(2);
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);
    EXPECT_EQ(Leaf->Starts, 2);

    // Down from 2 never fits "Up".
    Hungry(0);
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);
}

// The level decorator admits its branch while the relation holds and ends it
// with FAILURE at the first tick after a write breaks it; writes that keep
// it let the branch go on. A parameter the dweller lacks reads level 0.
TEST_F(OstrakBTTaskConditionsTest, TheLevelDecoratorEndsItsBranchWhenAWriteBreaksTheRelation)
{
    auto* level = new BTTaskOstrakEntityCheckParameterLevelDecorator();
    level->Parameter = NameString("Hungry");
    level->Level = 2;
    level->Relation = 4;  // "Greater Equal"
    Child = new TaskTest::Hold();
    ASSERT_TRUE(level->AddChild(Child));
    Build(level);

    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);
    Hungry(3);
    EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
    Hungry(2);
    EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
    Hungry(1);
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);

    // The defaults ("Equal", 0) pass for a parameter the dweller lacks.
    auto* missing = new BTTaskOstrakEntityCheckParameterLevelDecorator();
    missing->Parameter = NameString("Thirsty");
    ASSERT_TRUE(missing->AddChild(new Instant()));
    Build(missing);
    EXPECT_EQ(Tick(), BEHAVIOUR_SUCCESS);
}

// Both inventory decorators against the table that the rules give for an
// absent item, an empty element, 1 and 5 units, under every pair of bounds;
// in the dweller's equipment and in the shelter's stock.
TEST_F(OstrakBTTaskConditionsTest, InventoryBoundsMatchTheTableOfTheirRules)
{
    int status = -1;
    const std::string table = TestSupport::RunTestScript("inventory_bounds_table.py", "", &status);
    ASSERT_EQ(status, 0);
    auto* single = new BTTaskOstrakEntityCheckInventoryDecorator();
    single->InventoryItemName = NameString("Wood");
    Build(single);
    auto* multiple = new BTTaskOstrakEntityCheckMultipleInventoryDecorator();
    // "Nails" holds 9 units, above every bound but the open ones.
    multiple->InventoryItemNames.Add(NameString("Nails"));
    multiple->InventoryItemNames.Add(NameString("Wood"));
    Roots.emplace_back(multiple);

    // The stock's "Wood" as the row says: no element, an element without
    // units, or that many units.
    const auto fill = [](OstrakInventoryContainer& c, const std::string& state) {
        const int index = c.FindElementIndex(NameString("Wood"), false);
        if (index >= 0)
            c.RemoveItemsAt(index, -1, false);
        if (state == "empty")
            c.FindElementIndex(NameString("Wood"), true);
        else if (state != "absent")
            c.AddItems(NameString("Wood"), std::stoi(state));
        const int now = c.FindElementIndex(NameString("Wood"), false);
        if (state == "absent")
            return now < 0;
        return now >= 0 && c.GetElement(now).GetCount() == (state == "empty" ? 0 : std::stoi(state));
    };
    int rows = 0;
    for (bool shelter : {false, true})
    {
        OstrakInventoryContainer& stock = shelter ? gOstrakGlobalState.GlobalInventory : Dweller->EquipmentContainer;
        stock.AddItems(NameString("Nails"), 9);
        single->CheckShelterItems = multiple->CheckShelterItems = shelter;
        std::istringstream lines(table);
        std::string state;
        int minimal = 0, maximal = 0, passes = 0;
        while (lines >> state >> minimal >> maximal >> passes)
        {
            ASSERT_TRUE(fill(stock, state)) << state;
            single->MinimalCount = multiple->MinimalCount = minimal;
            single->MaximalCount = multiple->MaximalCount = maximal;
            const bool nailsPass = (minimal < 0 || 9 >= minimal) && (maximal < 0 || 9 <= maximal);
            EXPECT_EQ(single->OnCheckCondition(&Context, 0), passes ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE)
                << state << " " << minimal << " " << maximal << (shelter ? " shelter" : " own");
            EXPECT_EQ(multiple->OnCheckCondition(&Context, 0),
                      passes || nailsPass ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE)
                << state << " " << minimal << " " << maximal;
            ++rows;
        }
        stock.RemoveItems(NameString("Nails"), 9, false);
        fill(stock, "absent");
    }
    EXPECT_EQ(rows, 2 * 4 * 36);
    // An empty list passes for nothing.
    multiple->InventoryItemNames.Clear();
    multiple->MinimalCount = multiple->MaximalCount = -1;
    EXPECT_EQ(multiple->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
}

// Distances are measured in x and z only: with the defaults (10, "Less") a
// target 9.99 away passes whatever the depth between them; the relation and
// the remembered entities' form read the same measure.
TEST_F(OstrakBTTaskConditionsTest, DistanceToTheTargetIgnoresDepth)
{
    auto* distance = Build(new BTTaskOstrakEntityCheckDistanceToTargetDecorator());
    Log = TestSupport::Stderr([&] { EXPECT_EQ(distance->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE); });
    EXPECT_NE(Log.find("Not specified target for BTTaskOstrakEntityCheckDistanceToTargetDecorator"),
              std::string::npos)
        << Log;
    OstrakGameEntity* target = MakeCharacter("Target", 0.0f);
    SetTarget("ConditionAttackTarget", target);
    struct Case
    {
        Vector At;
        uint32_t Relation;
        bool Passes;
    } cases[] = {
        {Vector(9.99f, 0.0f, 0.0f, 1.0f), 0, true},
        {Vector(9.99f, 500.0f, 0.0f, 1.0f), 0, true},
        {Vector(6.0f, -300.0f, 7.99f, 1.0f), 0, true},   // 6-8-10 less a little
        {Vector(6.0f, 0.0f, 8.0f, 1.0f), 0, false},      // exactly 10
        {Vector(6.0f, 0.0f, 8.0f, 1.0f), 1, true},       // "Less Equal"
        {Vector(10.01f, 0.0f, 0.0f, 1.0f), 3, true},     // "Greater"
        {Vector(0.0f, 0.0f, 0.0f, 1.0f), 7, false},      // no such relation
    };
    for (const Case& c : cases)
    {
        target->SetGlobalPosition(c.At);
        distance->Relation = c.Relation;
        EXPECT_EQ(distance->OnCheckCondition(&Context, 0), c.Passes ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE)
            << c.At.x << " " << c.At.y << " " << c.At.z << " relation " << c.Relation;
    }

    // From a remembered entity of that name instead of the dweller.
    distance->Relation = 0;
    target->SetGlobalPosition(Vector(50.0f, 0.0f, 0.0f, 1.0f));
    distance->RememberedInsteadOfMeName = NameString("Shooter");
    EXPECT_EQ(distance->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    OstrakGameEntity* far = MakeCharacter("Far", 100.0f);
    OstrakGameEntity* near = MakeCharacter("Near", 45.0f);
    for (OstrakGameEntity* e : {far, near})
    {
        AIRememberedEnemy memory;
        memory.Target = SafePointer<Entity>(e);
        memory.Name = NameString("Shooter");
        Memories().Add(memory);
    }
    EXPECT_EQ(distance->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}

// Inside a named trigger: the check, its inversion, and the break switches
// that end the running branch when the character leaves - with SUCCESS when
// that switch is set (both set: SUCCESS).
TEST_F(OstrakBTTaskConditionsTest, InsideATriggerAndTheBreakSwitches)
{
    auto* trigger = static_cast<TriggerEntity*>(
        gEntityManager.CreateEntity(&Room, nullptr, Matrix::ONE, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT));
    trigger->SetName("Kitchen");
    auto* inside = new BTTaskOstrakEntityIsInTriggerDecorator();
    inside->TriggerName = NameString("Kitchen");
    Child = new TaskTest::Hold();
    ASSERT_TRUE(inside->AddChild(Child));
    Build(inside);

    EXPECT_EQ(inside->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    inside->InvertCondition = true;
    EXPECT_EQ(inside->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    inside->TriggerName = NameString("Cellar");
    EXPECT_EQ(inside->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE) << "no such trigger, inverted or not";
    inside->TriggerName = NameString("Kitchen");
    inside->InvertCondition = false;
    TestSupport::Stderr([&] { trigger->OnEnter(Dweller); });
    ASSERT_EQ(inside->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    TestSupport::Stderr([&] { trigger->OnExit(Dweller); });

    struct Case
    {
        bool WithSuccess;
        bool WithFailure;
        BehaviourStatus AfterLeaving;
    } cases[] = {{false, false, BEHAVIOUR_RUNNING},
                 {false, true, BEHAVIOUR_FAILURE},
                 {true, false, BEHAVIOUR_SUCCESS},
                 {true, true, BEHAVIOUR_SUCCESS}};
    for (const Case& c : cases)
    {
        Restart();
        inside->BreakOnConditionBreakWithSuccess = c.WithSuccess;
        inside->BreakOnConditionBreakWithFailure = c.WithFailure;
        TestSupport::Stderr([&] { trigger->OnEnter(Dweller); });
        EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
        EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
        TestSupport::Stderr([&] { trigger->OnExit(Dweller); });
        EXPECT_EQ(Tick(), c.AfterLeaving) << c.WithSuccess << c.WithFailure;
    }
}

// Animation tags are read from the collidable child's mesh; a character
// without one has none, and the inversion then passes.
TEST_F(OstrakBTTaskConditionsTest, AnimationTagsNeedACollidableChild)
{
    auto* tag = Build(new BTTaskOstrakEntityCheckAnimationTagDecorator());
    tag->Tag = NameString("Sitting");
    EXPECT_EQ(tag->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    tag->InvertCondition = true;
    EXPECT_EQ(tag->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    tag->CheckTargetInsteadOfMe = true;
    Log = TestSupport::Stderr([&] { EXPECT_EQ(tag->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE); });
    EXPECT_NE(Log.find("No attack target set"), std::string::npos) << Log;
}

// The trigger-message decorator reads the int value of that name; the empty
// name reads 0.
TEST_F(OstrakBTTaskConditionsTest, TriggerMessagesAreIntValues)
{
    auto* message = Build(new BTTaskOstrakEntityCheckTriggerDecorator());
    EXPECT_EQ(message->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    message->TriggerMessage = NameString("InKitchen");
    EXPECT_EQ(message->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    Board().SetInt(NameString("InKitchen"), 2);
    EXPECT_EQ(message->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}

// A visitor's request in progress holds the branch; when it ends, the branch
// is stopped with SUCCESS (the default) or FAILURE.
TEST_F(OstrakBTTaskConditionsTest, ARequestInProgressHoldsItsBranch)
{
    auto* request = new BTTaskOstrakEntityIsDuringNPCRequestDecorator();
    Child = new TaskTest::Hold();
    ASSERT_TRUE(request->AddChild(Child));
    Build(request);
    AINPCRequestState& state = *Board().GetNPCRequestState(NameString("LastNPCRequestState"));
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);
    for (bool successOnBreak : {true, false})
    {
        request->ReturnSuccessOnBreak = successOnBreak;
        state.State = 1;
        EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
        state.State = 0;
        EXPECT_EQ(Tick(), successOnBreak ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE);
    }

    // The last request's result counts only after a request.
    auto* result = Build(new BTTaskOstrakEntityCheckLastNPCRequestResultDecorator());
    Board().GetNPCRequestResult(NameString("LastNPCRequestResult"))->Value = 1;
    EXPECT_EQ(result->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    Board().SetBool(NameString("WasNPCRequest"), true);
    EXPECT_EQ(result->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    result->CheckSuccess = 2;
    EXPECT_EQ(result->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
}

// The movement answers of the character's components: a ladder climb and a
// stairs walk tell apart by the two switches; standing still is neither.
TEST_F(OstrakBTTaskConditionsTest, SpecialMovementTellsLaddersFromStairs)
{
    IsDuringMovementAnswer answer;
    auto* legs = new TaskTest::Fake({OSTRAK_EVENT_ISDURINGMOVEMENT}, nullptr);
    legs->RespondInResult = [&](uint32_t, void*, void* result) {
        *static_cast<IsDuringMovementAnswer*>(result) = answer;
    };
    Dweller->GetHost().AddComponent(legs);
    auto* special = Build(new BTTaskOstrakEntityIsDuringSpecialMovementDecorator());
    special->CheckStairs = false;
    struct Case
    {
        uint8_t Moving, ClimbingUp, OnStairs;
        bool Invert;
        bool Passes;
    } cases[] = {
        {1, 1, 0, false, true},   // on a ladder
        {1, 0, 1, false, false},  // on stairs: not asked for
        {0, 1, 0, false, false},  // not moving
        {1, 0, 1, true, true},
        {1, 1, 0, true, false},
        {0, 0, 0, true, true},
    };
    for (const Case& c : cases)
    {
        answer.Moving = c.Moving;
        answer.ClimbingUp = c.ClimbingUp;
        answer.OnStairs = c.OnStairs;
        special->InvertCondition = c.Invert;
        EXPECT_EQ(special->OnCheckCondition(&Context, 0), c.Passes ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE)
            << int(c.Moving) << int(c.ClimbingUp) << int(c.OnStairs) << c.Invert;
    }
    auto* moving = Build(new BTTaskOstrakEntityIsDuringMovementDecorator());
    answer = IsDuringMovementAnswer();
    EXPECT_EQ(moving->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    answer.Moving = 1;
    EXPECT_EQ(moving->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}

// Combat mode counts only with something in the hands; the target form
// needs a target.
TEST_F(OstrakBTTaskConditionsTest, CombatModeNeedsACarriedItem)
{
    bool combat = true;
    auto* controller = new TaskTest::Fake({OSTRAK_EVENT_ISINCOMBATMODE}, [&](uint32_t, void* data) {
        *static_cast<bool*>(data) = combat;
    });
    Dweller->GetHost().AddComponent(controller);
    auto* mode = Build(new BTTaskOstrakEntityCheckIfIsInCombatModeDecorator());
    EXPECT_EQ(mode->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE) << "empty hands";
    static const int pistol = 0;
    Board().GetCarriedItem(NameString("CarriedItem"))->ItemConfig = &pistol;
    EXPECT_EQ(mode->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    combat = false;
    EXPECT_EQ(mode->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);

    auto* target = Build(new BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator());
    target->InvertCondition = true;
    EXPECT_EQ(target->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE) << "no target";
    SetTarget("ConditionAttackTarget", MakeCharacter("Other", 2.0f));
    EXPECT_EQ(target->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}

// Hiding a compound element looks only at the direct children; the retired
// destination check fails whatever the destination.
TEST_F(OstrakBTTaskConditionsTest, HideCompoundElementFindsDirectChildrenOnly)
{
    OstrakItemEntity* lamp = MakeItem("Lamp", 0.0f, false, -1.0f, nullptr, Dweller);
    MakeItem("Bulb", 0.0f, false, -1.0f, nullptr, lamp);
    BTTaskOstrakHideCompoundElement hide;
    hide.ChildName = NameString("Bulb");
    hide.Hide = true;
    EXPECT_EQ(hide.OnUpdate(&Context, 0), BEHAVIOUR_FAILURE);
    hide.ChildName = NameString("Lamp");
    EXPECT_EQ(hide.OnUpdate(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_TRUE(lamp->IsHidden());
    hide.Hide = false;
    EXPECT_EQ(hide.OnUpdate(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_FALSE(lamp->IsHidden());

    auto* retired = Build(new BTTaskOstrakCheckGoToDestinationDecorator());
    Destination("ConditionGoToDestination").TargetEntity = lamp;
    EXPECT_EQ(retired->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
}

// Facing the target: the body's third row points along +x, so a target
// ahead passes, one behind fails, and one level with the dweller in x fails
// (the product is 0). While the branch runs with BreakOnConditionChange, a
// target that moves behind ends it.
TEST_F(OstrakBTTaskConditionsTest, FacingTheTargetAndLosingIt)
{
    auto* facing = new BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator();
    Child = new TaskTest::Hold();
    ASSERT_TRUE(facing->AddChild(Child));
    Build(facing);
    OstrakGameEntity* target = MakeCharacter("Target", 3.0f);
    SetTarget("ConditionAttackTarget", target);
    SetTarget("AttackTarget", target);
    EXPECT_EQ(facing->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE) << "no body";
    ASSERT_NE(Body(), nullptr);
    for (float x : {3.0f, 0.0f, -3.0f})
    {
        target->SetGlobalPosition(Vector(x, 0.0f, 5.0f, 1.0f));
        EXPECT_EQ(facing->OnCheckCondition(&Context, 0), x > 0.0f ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE) << x;
    }
    facing->BreakOnConditionChange = true;
    target->SetGlobalPosition(Vector(3.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
    EXPECT_EQ(Tick(), BEHAVIOUR_RUNNING);
    target->SetGlobalPosition(Vector(-3.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Tick(), BEHAVIOUR_FAILURE);

    // The body's animation tags.
    auto* tag = Build(new BTTaskOstrakEntityCheckAnimationTagDecorator());
    tag->Tag = NameString("Sitting");
    EXPECT_EQ(tag->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    Dweller->AddAnimationTag(NameString("Sitting"));
    EXPECT_EQ(tag->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}
