// The random room search in a small building: four floors 4 units apart,
// each split by a wall at x 5 into two rooms, with a ladder at x 10 between
// floors 0 and 1 only, so the two upper floors cannot be reached. A
// character in the lower left room picks, over many draws, only among the
// three other reachable rooms, and a tagged item keeps it out of a room.
// The retired flanking search picks its point among the same rooms' walking
// points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
using ShelterTest::Link;

class OstrakBTTaskRandomRoomTest : public ShelterTest::UnitCellFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        gOstrakMainParams.CellSizeZ = 2.0f;
        OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
        RoomTemplate.SetName("Rooms/Building");
        CharacterTemplate.SetName("Chars/Wanderer");
        ItemTemplate.SetName("Items/Crate");
        for (int f = 0; f < 4; ++f)
        {
            const float z = 0.25f * float(f);
            RoomTemplate.RoomWalkLinks.Add(Link(0.0f, z, 1.0f, z, OSTRAK_LINK_SIMPLE));
        }
        RoomTemplate.RoomWalkLinks.Add(Link(1.0f, 0.0f, 1.0f, 0.25f, OSTRAK_LINK_LADDER));
        Entity* room = gEntityManager.CreateEntity(&RoomTemplate, nullptr, Matrix::ONE, 0);
        room->SetLocalBoundingBox(BoundingBox4(Vector(0, -1, 0, 1), Vector(10, 1, 16, 1)));
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(room)));
        scene->GetShelter()->Build(Rooms);
        for (int f = 0; f < 4; ++f)
        {
            const float z = 4.0f * float(f);
            scene->GetStaticOccluders().Add(Rectangle(0.0f, z - 0.1f, 10.0f, z + 0.1f));
            scene->GetStaticOccluders().Add(Rectangle(4.95f, z + 0.5f, 5.05f, z + 3.5f));
        }
        scene->BuildLevelsAndRooms();
        ASSERT_EQ(scene->GetLevelCount(), 4u);

        Me = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        Me->SetGlobalPosition(Vector(2.0f, 0.0f, 0.5f, 1.0f));
        scene->AddEntity(Me);
        Tree = static_cast<BehaviourTreeEntity*>(gEntityManager.CreateEntity(&TreeTemplate, Me, Matrix::ONE, 0));
        Context.Owner = SafePointer<BehaviourTreeEntity>(Tree);
        Record.Root = &Node;
        Record.BuildContext(&Context);
    }
    void TearDown() override
    {
        Record.ReleaseContext(&Context);
        Record.Root = nullptr;
        UnitCellFixture::TearDown();
    }
    static OstrakOccluder Rectangle(float left, float bottom, float right, float top)
    {
        OstrakOccluder o;
        o.Left = left;
        o.Bottom = bottom;
        o.Right = right;
        o.Top = top;
        return o;
    }
    // The destinations of many searches, as (x, z) of the room points.
    std::set<std::pair<float, float>> Choices(int draws)
    {
        std::set<std::pair<float, float>> seen;
        for (int i = 0; i < draws; ++i)
        {
            if (Node.OnCheckCondition(&Context, 0) != BEHAVIOUR_SUCCESS)
                continue;
            EXPECT_EQ(Node.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
            const Vector at = Me->GetBlackboard().GetDestination(NameString("GoToDestination"))->Transform.v[3];
            seen.insert({at.x, at.z});
        }
        return seen;
    }

    OstrakRoomEntityTemplate RoomTemplate;
    OstrakGameEntityTemplate CharacterTemplate;
    OstrakItemEntityTemplate ItemTemplate;
    BehaviourTreeTemplate TreeTemplate;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    OstrakGameEntity* Me = nullptr;
    BehaviourTreeEntity* Tree = nullptr;
    BehaviourTree Record;
    BehaviourTreeContext Context;
    BTTaskOstrakEntityFindRandomRoom Node;
};
}  // namespace

// Every room the shelter lists as reachable other than my own is chosen at
// some draw, each room's point one unit above its floor; the upper floors,
// beyond the last ladder, never are.
TEST_F(OstrakBTTaskRandomRoomTest, OnlyReachableRoomsAreChosen)
{
    DynArray<int32_t> reachable;
    gOstrakScene->GetShelter()->CollectReachableRooms(0, reachable, nullptr, 2.0f, 0.5f);
    std::set<std::pair<float, float>> expected;
    for (int32_t i : reachable)
    {
        const BoundingBox4& box = gOstrakScene->GetRooms()[i].Box;
        if (box.Min.x < 2.0f && box.Min.z < 0.5f)
            continue;  // mine
        EXPECT_LT(box.Min.z, 8.0f) << "an upper floor listed as reachable";
        expected.insert({(box.Min.x + box.Max.x) * 0.5f, box.Min.z + 1.0f});
    }
    ASSERT_FALSE(expected.empty());
    std::srand(7);
    const std::set<std::pair<float, float>> seen = Choices(60);
    EXPECT_EQ(seen, expected);
}

// A room holding an item with the avoided tag is left out; nothing left to
// choose fails and writes nothing.
TEST_F(OstrakBTTaskRandomRoomTest, ATaggedItemKeepsTheCharacterOut)
{
    const std::pair<float, float> places[] = {{7.0f, 0.5f}, {2.0f, 4.5f}, {7.0f, 4.5f}};
    for (const auto& at : places)
    {
        auto* crate =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
        crate->SetGlobalPosition(Vector(at.first, 0.0f, at.second, 1.0f));
        crate->AddTag(NameString("Dirty"));
        gOstrakScene->AddEntity(crate);
    }
    Node.AvoidEntityWithTag = NameString("Dirty");
    std::srand(7);
    const std::set<std::pair<float, float>> seen = Choices(40);
    EXPECT_TRUE(seen.empty()) << seen.size();
    EXPECT_EQ(Node.OnCheckCondition(&Context, 0), BEHAVIOUR_FAILURE);
}

namespace
{
// The same building serves the retired flanking search, which reads the
// walking points of a room in their order.
class OstrakBTTaskFlankingTest : public OstrakBTTaskRandomRoomTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OstrakBTTaskRandomRoomTest::SetUp());
        Foe = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        gOstrakScene->AddEntity(Foe);
    }
    void Place(Entity* who, float x, float z) { who->SetGlobalPosition(Vector(x, 0.0f, z, 1.0f)); }
    void Remember(float x, float z)
    {
        AIRememberedEnemy enemy;
        enemy.Target = SafePointer<Entity>(Foe);
        enemy.Position = Vector(x, 0.0f, z, 1.0f);
        enemy.Name = NameString("Enemy");
        Me->GetBlackboard().GetRememberedEnemies(NameString("RememberedEnemies"))->Add(enemy);
    }

    OstrakGameEntity* Foe = nullptr;
    BTTaskOstrakEntityFindFlankingPos Flank;
};
}  // namespace

// The first point of the enemy's room, in the room's order, beyond the
// enemy as seen from the target; the target's room when the enemy was
// remembered outside every room. The ground floor's rooms list their points
// from x 10 (or 5) down, the row at z 4 first.
TEST_F(OstrakBTTaskFlankingTest, ThePointBeyondTheEnemyBecomesTheDestination)
{
    struct Case
    {
        float TargetX;
        float EnemyX, EnemyZ;
        bool Found;
        float X, Z;  // the destination when found
    };
    const Case cases[] = {
        {1.0f, 7.0f, 0.5f, true, 10.0f, 4.0f},  // enemy right of the target: the right room's first point
        {8.0f, 3.0f, 0.5f, true, 0.0f, 0.0f},   // enemy left: the left room's points below x 3
        {9.0f, 6.0f, 0.5f, false, 0, 0},       // nothing in the right room lies left of x 6
        {1.0f, 4.5f, 30.0f, true, 5.0f, 4.0f},  // enemy outside every room: the target's room
        {1.0f, 7.0f, 30.0f, false, 0, 0},      // ... which has no point beyond x 7
        {1.0f, 7.0f, -30.0f, false, 0, 0},
    };
    Me->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(Foe);
    AIDestination* go = Me->GetBlackboard().GetDestination(NameString("GoToDestination"));
    AIDestination* held = Me->GetBlackboard().GetDestination(NameString("ConditionGoToDestination"));
    static const NameString Override("Crouch");
    for (const Case& c : cases)
    {
        Me->GetBlackboard().GetRememberedEnemies(NameString("RememberedEnemies"))->Clear();
        Remember(c.EnemyX, c.EnemyZ);
        Remember(c.TargetX, 0.5f);  // only the first memory counts
        Place(Foe, c.TargetX, 0.5f);
        go->Transform = Matrix::ONE;
        go->AnimationOverride = &Override;
        held->Transform.LoadTranslation(Vector(-1.0f, 0.0f, -1.0f, 1.0f));
        EXPECT_EQ(Flank.OnStart(&Context, 0), c.Found ? BEHAVIOUR_SUCCESS : BEHAVIOUR_FAILURE)
            << c.TargetX << " " << c.EnemyX << " " << c.EnemyZ;
        const Vector at = go->Transform.v[3];
        if (c.Found)
        {
            EXPECT_FLOAT_EQ(at.x, c.X);
            EXPECT_FLOAT_EQ(at.z, c.Z);
            EXPECT_EQ(go->AnimationOverride, nullptr);
        }
        else
        {
            EXPECT_FLOAT_EQ(at.x, 0.0f) << "a failed search writes nothing";
            EXPECT_EQ(go->AnimationOverride, &Override);
        }
        EXPECT_FLOAT_EQ(held->Transform.v[3].x, -1.0f);
    }
}

// No target or no remembered enemy fails before any room is looked at.
TEST_F(OstrakBTTaskFlankingTest, ItNeedsATargetAndARememberedEnemy)
{
    Remember(7.0f, 0.5f);
    EXPECT_EQ(Flank.OnStart(&Context, 0), BEHAVIOUR_FAILURE);
    Me->GetBlackboard().GetRememberedEnemies(NameString("RememberedEnemies"))->Clear();
    Me->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target = SafePointer<Entity>(Foe);
    EXPECT_EQ(Flank.OnStart(&Context, 0), BEHAVIOUR_FAILURE);
    Remember(7.0f, 0.5f);
    EXPECT_EQ(Flank.OnStart(&Context, 0), BEHAVIOUR_SUCCESS);
}
