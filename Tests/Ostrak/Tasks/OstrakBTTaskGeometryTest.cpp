// Target geometry: the distance change relations, saved distances measured
// from me or from a remembered entity, remembered targets, the weapon range
// and a remembered item's action as the destination.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Tasks/OstrakBTTaskGeometry.h"
#include "Tests/Ostrak/Tasks/OstrakTaskFixture.h"

namespace
{
class OstrakBTTaskGeometryTest : public TaskTest::TaskFixture
{
protected:
    void Remember(Entity* entity, const char* name)
    {
        AIRememberedEnemy memory;
        memory.Target = SafePointer<Entity>(entity);
        memory.Name = NameString(name);
        Memories().Add(memory);
    }
    float& Saved() { return Board().GetSavedDistance(NameString("SavedDistance"))->Value; }

    // Outlives the entities, which the scene clears at the end.
    MeshTemplate BodyTemplate;
};
}  // namespace

TEST(OstrakBTTaskGeometryRelation, TheRelationsMatchAPythonTable)
{
    // Changes of the distance, against D = 2 and D = 0; the expected rows were
    // printed by Python from the relations' definitions:
    //   [x<0 and m>d, x<=0 and m>=d, m<0.00001, x>d, x>=d] with m = abs(x).
    const float changes[] = {-3.0f, -2.0f, -1.0f, 0.0f, 0.000005f, 1.0f, 2.0f, 3.0f};
    struct Row
    {
        float D;
        uint32_t Relation;
        const char* Holds;
    };
    const Row rows[] = {
        {2.0f, 0, "10000000"}, {2.0f, 1, "11000000"}, {2.0f, 2, "00011000"}, {2.0f, 3, "00000001"},
        {2.0f, 4, "00000011"}, {0.0f, 0, "11100000"}, {0.0f, 1, "11110000"}, {0.0f, 2, "00011000"},
        {0.0f, 3, "00001111"}, {0.0f, 4, "00011111"},
    };
    for (const Row& row : rows)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator::Holds(row.Relation, changes[i], row.D),
                      row.Holds[i] == '1')
                << "relation " << row.Relation << " D " << row.D << " x " << changes[i];
}

TEST_F(OstrakBTTaskGeometryTest, DistancesAreSavedAndComparedInTheCrossSectionFromMeOrAMemory)
{
    OstrakGameEntity* target = MakeCharacter("Target", 6.0f);
    // Far away in depth: depth never counts.
    target->SetGlobalPosition(Vector(6.0f, 50.0f, 0.0f, 1.0f));
    OstrakGameEntity* first = MakeCharacter("First", 2.0f);
    OstrakGameEntity* second = MakeCharacter("Second", 5.0f);
    BTTaskOstrakEntitySaveDistanceToTarget* save = Run(new BTTaskOstrakEntitySaveDistanceToTarget(), false);

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(save->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Not specified target for BTTaskOstrakEntitySaveDistanceToTarget"), std::string::npos);

    SetTarget("ConditionAttackTarget", target);
    SetTarget("AttackTarget", target);
    EXPECT_EQ(save->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(save->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_FLOAT_EQ(Saved(), 6.0f);

    // From the first memory of the name only.
    save->RememberedInsteadOfMeName = NameString("Friend");
    EXPECT_EQ(save->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    Remember(first, "Friend");
    Remember(second, "Friend");
    EXPECT_EQ(save->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_FLOAT_EQ(Saved(), 4.0f);

    // The change decorator passes when any memory of the name passes:
    // from First the distance is unchanged, from Second it shrank by 3.
    BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator check;
    check.RememberedInsteadOfMeName = NameString("Friend");
    check.Relation = 0;  // "Less": came closer by more than Distance
    check.Distance = 2.5f;
    EXPECT_EQ(check.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    check.Distance = 3.5f;
    EXPECT_EQ(check.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    check.Relation = 2;  // "Equal"
    EXPECT_EQ(check.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    // From me: 6 now against the saved 4.
    check.RememberedInsteadOfMeName = NameString();
    EXPECT_EQ(check.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    check.Relation = 4;  // "Greater Equal"
    check.Distance = 2.0f;
    EXPECT_EQ(check.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}

TEST_F(OstrakBTTaskGeometryTest, IsTargetRememberedComparesEntitiesAndFailsWithoutATarget)
{
    OstrakGameEntity* target = MakeCharacter("Target", 6.0f);
    BTTaskOstrakEntityIsTargetRememberedDecorator check;
    for (bool invert : {false, true})
    {
        check.InvertCondition = invert;
        SetTarget("ConditionAttackTarget", nullptr);
        EXPECT_EQ(check.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE) << invert;
        SetTarget("ConditionAttackTarget", target);
        Memories().Clear();
        EXPECT_EQ(check.OnCheckCondition(&Context, 0), invert ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE) << invert;
        Remember(target, "Anything");
        EXPECT_EQ(check.OnCheckCondition(&Context, 0), invert ? BEHAVIOUR_FAILURE : BEHAVIOUR_SUCCESS) << invert;
    }
}

TEST_F(OstrakBTTaskGeometryTest, TheWeaponRangeGatesTheBranchAndCanBreakIt)
{
    OstrakGameEntity* target = MakeCharacter("Target", 3.0f);
    OstrakItemElementConfig rifle;
    rifle.WeaponRange = 4.0f;
    BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator* check =
        Run(new BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator(), true);
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    SetTarget("ConditionAttackTarget", target);
    SetTarget("AttackTarget", target);
    // No weapon: passes unless FailOnNoWeapon.
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    check->FailOnNoWeapon = true;
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    Board().GetCarriedItem(NameString("CarriedItem"))->ItemConfig = &rifle;
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);

    check->BreakOnConditionChange = true;
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    // Exactly at the range is inside.
    target->SetGlobalPosition(Vector(4.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_RUNNING);
    target->SetGlobalPosition(Vector(4.5f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Record.Tick(&Context), BEHAVIOUR_FAILURE);
    // A negative range is unlimited.
    rifle.WeaponRange = -1.0f;
    EXPECT_EQ(check->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}

TEST_F(OstrakBTTaskGeometryTest, ARememberedItemsTaggedActionBecomesTheDestination)
{
    OstrakItemEntity* plain = MakeItem("Plain", 2.0f);
    OstrakItemEntity* crate = MakeItem("Crate", 5.0f, true);
    OstrakGameEntity* character = MakeCharacter("NotAnItem", 1.0f);
    BTTaskOstrakEntitySetDestinationAction* task = Run(new BTTaskOstrakEntitySetDestinationAction(), false);
    task->RememberedItemName = NameString("Loot");
    task->ActionTag = NameString("Scavenge");
    task->OverrideActionAnimation = NameString("Dig");

    EXPECT_EQ(task->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    // A character and an item without the action are passed over.
    Remember(character, "Loot");
    Remember(plain, "Loot");
    EXPECT_EQ(task->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    Remember(crate, "Loot");
    ASSERT_EQ(task->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(task->OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
    const AIDestination& destination = Destination("GoToDestination");
    EXPECT_EQ(destination.Action, crate->GetActionWithTag("Scavenge"));
    EXPECT_EQ(destination.TargetEntity, crate);
    ASSERT_NE(destination.AnimationOverride, nullptr);
    EXPECT_STREQ(destination.AnimationOverride->GetTextSafe(), "Dig");
    EXPECT_EQ(Destination("ConditionGoToDestination").TargetEntity, crate);

    // Without a name the target is asked.
    task->RememberedItemName = NameString();
    EXPECT_EQ(task->OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
    SetTarget("ConditionAttackTarget", crate);
    EXPECT_EQ(task->OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}

TEST_F(OstrakBTTaskGeometryTest, ADestinationOutsideEveryRoomPassesThePositionCheck)
{
    MakeItem("Bomb", 3.0f)->AddTag(NameString("Danger"));
    BTTaskOstrakCheckPositionDecorator check;
    check.ExcludeRoomsWithEntityTags.Add(NameString("Danger"));
    Destination("ConditionGoToDestination").Transform.v[3].x = 3.0f;
    EXPECT_EQ(check.OnCheckCondition(&Context, 0), BEHAVIOUR_SUCCESS);
}

// The turn towards a target behind me is decided from my own position: a
// body that stands ahead of me does not make a target between us count as
// behind.
TEST_F(OstrakBTTaskGeometryTest, TheTargetBehindMeIsJudgedFromMyOwnPosition)
{
    BodyTemplate.Type = ENTITY_MESH;
    // The body faces +x (its third row) and stands 3 units ahead of me.
    Matrix place = Matrix::ONE;
    place.v[0] = Vector(0.0f, 0.0f, -1.0f, 0.0f);
    place.v[2] = Vector(1.0f, 0.0f, 0.0f, 0.0f);
    place.v[3] = Vector(3.0f, 0.0f, 0.0f, 1.0f);
    Entity* body = gEntityManager.CreateEntity(&BodyTemplate, Character, place, 0);
    body->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
    ASSERT_EQ(static_cast<Entity*>(Character->GetCollidableChild()), body);
    int turns = 0;
    Character->GetHost().AddComponent(new TaskTest::Answer(OSTRAK_EVENT_TURNTOWARDSPOINT, [&](void*) { ++turns; }));
    auto* rotate = Run(new BTTaskOstrakEntityRotateTowardsTargetDecorator(), true);
    const struct
    {
        float TargetX;
        int Turns;
    } cases[] = {{1.5f, 0}, {6.0f, 0}, {-1.0f, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.TargetX);
        turns = 0;
        SetTarget("AttackTarget", MakeCharacter("Target", c.TargetX));
        EXPECT_EQ(rotate->OnUpdate(&Context, 0), BEHAVIOUR_RUNNING);
        EXPECT_EQ(turns, c.Turns);
    }
}
