// The building search on a small building: four floors 4 units apart, each
// split by a wall at x 5 into two rooms, joined by a ladder at x 10. The
// searcher stays where it started, so walking distances are measured from
// there. The path test walks to each room's centre, two units above its
// floor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Tasks/OstrakBTTaskBuildingSearch.h"
#include "Ostrak/Tasks/OstrakBTTasks.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
using ShelterTest::Link;

class OstrakBTTaskBuildingSearchTest : public ShelterTest::UnitCellFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        // Cells two units high: a room's centre, two units above its floor,
        // finds the floor's nodes among the cells next to its own.
        gOstrakMainParams.CellSizeZ = 2.0f;
        OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
        RoomTemplate.SetName("Rooms/Building");
        CharacterTemplate.SetName("Chars/Searcher");
        // The building's box is x 0..10, z 0..16: floors at fractions 0, 0.25, 0.5, 0.75.
        for (int f = 0; f < 4; ++f)
        {
            const float z = 0.25f * float(f);
            RoomTemplate.RoomWalkLinks.Add(Link(0.0f, z, 1.0f, z, OSTRAK_LINK_SIMPLE));
            if (f < 3)
                RoomTemplate.RoomWalkLinks.Add(Link(1.0f, z, 1.0f, z + 0.25f, OSTRAK_LINK_LADDER));
        }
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
        ASSERT_EQ(scene->GetRoomCountOnLevel(1), 2u);
    }
    void TearDown() override
    {
        for (std::unique_ptr<Searcher>& s : Searchers)
        {
            s->Record.ReleaseContext(&s->Context);
            s->Record.Root = nullptr;
        }
        Searchers.clear();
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

    // A character at (x, z) running a tree whose root is one node; the
    // nodes share no state but the blackboard.
    struct Searcher
    {
        OstrakGameEntity* Character = nullptr;
        BehaviourTreeEntity* Tree = nullptr;
        BehaviourTree Record;
        BehaviourTreeContext Context;
    };
    Searcher& AddSearcher(const char* name, float x, float z)
    {
        Searchers.emplace_back(new Searcher());
        Searcher& s = *Searchers.back();
        s.Character = static_cast<OstrakGameEntity*>(
            gEntityManager.CreateEntity(&CharacterTemplate, nullptr, Matrix::ONE, 0));
        s.Character->SetName(name);
        s.Character->SetGlobalPosition(Vector(x, 0.0f, z, 1.0f));
        gOstrakScene->AddEntity(s.Character);
        s.Tree = static_cast<BehaviourTreeEntity*>(
            gEntityManager.CreateEntity(&TreeTemplate, s.Character, Matrix::ONE, 0));
        s.Context.Owner = SafePointer<BehaviourTreeEntity>(s.Tree);
        s.Record.Root = &Next;
        s.Record.BuildContext(&s.Context);
        return s;
    }
    AILevelData& Data(Searcher& s) { return *s.Character->GetBlackboard().GetLevelData(NameString("LevelData")); }
    Vector Destination(Searcher& s)
    {
        return s.Character->GetBlackboard().GetDestination(NameString("GoToDestination"))->Transform.v[3];
    }
    // The (level, room) steps of the search until it answers SUCCESS.
    std::vector<std::pair<int, int>> Walk(Searcher& s)
    {
        std::vector<std::pair<int, int>> steps;
        for (int i = 0; i < 20; ++i)
        {
            if (Next.OnStart(&s.Context, 0) == BEHAVIOUR_SUCCESS)
                return steps;
            steps.emplace_back(Data(s).Level, Data(s).Room);
        }
        ADD_FAILURE() << "the search does not end";
        return steps;
    }
    static std::string Show(const std::vector<std::pair<int, int>>& steps)
    {
        std::string text;
        for (const auto& step : steps)
            text += std::to_string(step.first) + ":" + std::to_string(step.second) + " ";
        return text;
    }

    OstrakRoomEntityTemplate RoomTemplate;
    OstrakGameEntityTemplate CharacterTemplate;
    BehaviourTreeTemplate TreeTemplate;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    std::vector<std::unique_ptr<Searcher>> Searchers;
    BTTaskOstrakEntityLookForEnemyGetFirstLevelAndRoom First;
    BTTaskOstrakEntityLookForEnemyGetNextRoomAtLevel Next;
};
}  // namespace

TEST_F(OstrakBTTaskBuildingSearchTest, TheStartFloorNearestFirstThenUpwardsThenDownwards)
{
    Searcher& s = AddSearcher("Searcher", 2.0f, 4.0f);
    ASSERT_EQ(First.OnStart(&s.Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Data(s).Level, 1);
    EXPECT_EQ(Data(s).Room, 0);
    EXPECT_EQ(Data(s).StartLevel, 1);
    ASSERT_NE(LevelSearchRegistry::Find(Data(s).SearchId), nullptr);
    EXPECT_EQ(Destination(s).z, 4.5f);

    // Up the ladder at x 10, the east room of each floor is entered first.
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {2, 0}, {3, 1}, {3, 0}, {0, 1}, {0, 0}};
    const std::vector<std::pair<int, int>> steps = Walk(s);
    EXPECT_EQ(steps, expected) << Show(steps);
    // Over: the search is gone, and asking again still answers SUCCESS.
    EXPECT_EQ(LevelSearchRegistry::Find(Data(s).SearchId), nullptr);
    EXPECT_EQ(OstrakBTTask::GetLevelSearchRecordPool()->Size(), 0);
    EXPECT_EQ(Next.OnStart(&s.Context, 0), BEHAVIOUR_SUCCESS);
}

TEST_F(OstrakBTTaskBuildingSearchTest, FloorLimitsATargetBelowAndASharedSearch)
{
    Searcher& s = AddSearcher("Searcher", 2.0f, 4.0f);
    Searcher& other = AddSearcher("Other", 8.0f, 8.0f);
    ASSERT_EQ(First.OnStart(&s.Context, 0), BEHAVIOUR_SUCCESS);
    ASSERT_EQ(First.OnStart(&other.Context, 0), BEHAVIOUR_SUCCESS);
    // The second joins the first one's search with its own start.
    EXPECT_EQ(Data(other).SearchId, Data(s).SearchId);
    EXPECT_EQ(Data(other).StartLevel, 2);
    EXPECT_EQ(Data(other).StartRoom, 1);
    EXPECT_EQ(LevelSearchRegistry::Find(Data(s).SearchId)->Searchers.Size(), 2);

    // The rooms the other one searches are not searched again; no floor up.
    Next.FloorsLimitUp = 0;
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {0, 1}, {0, 0}};
    const std::vector<std::pair<int, int>> steps = Walk(s);
    EXPECT_EQ(steps, expected) << Show(steps);
    // The search ended for everybody.
    EXPECT_EQ(Next.OnStart(&other.Context, 0), BEHAVIOUR_SUCCESS);
}

TEST_F(OstrakBTTaskBuildingSearchTest, ATargetBelowTurnsTheSearchDownwardsFirst)
{
    Searcher& s = AddSearcher("Searcher", 2.0f, 8.0f);
    Searcher& enemy = AddSearcher("Enemy", 2.0f, 0.0f);
    s.Character->GetBlackboard().GetTarget(NameString("AttackTarget"))->Target =
        SafePointer<Entity>(enemy.Character);
    ASSERT_EQ(First.OnStart(&s.Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Data(s).Direction, -1);
    Next.FloorsLimitDown = 1;
    const std::vector<std::pair<int, int>> expected = {{2, 1}, {1, 1}, {1, 0}, {3, 1}, {3, 0}};
    const std::vector<std::pair<int, int>> steps = Walk(s);
    EXPECT_EQ(steps, expected) << Show(steps);
}

TEST_F(OstrakBTTaskBuildingSearchTest, PositionsOutsideTheBuildingAreSafe)
{
    Searcher& s = AddSearcher("Lost", 40.0f, 90.0f);
    ASSERT_EQ(First.OnStart(&s.Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Data(s).Level, 3);
    // No path reaches the building from out there: the search runs dry.
    EXPECT_EQ(Walk(s).size(), 0u);
    s.Character->SetGlobalPosition(Vector(-40.0f, 0.0f, -90.0f, 1.0f));
    EXPECT_EQ(First.OnStart(&s.Context, 0), BEHAVIOUR_SUCCESS);
    EXPECT_EQ(Data(s).Level, 0);

    // A level past the tracked ones and a search that ended are harmless.
    Data(s).Level = 57;
    Data(s).Room = 33;
    EXPECT_EQ(Next.OnStart(&s.Context, 0), BEHAVIOUR_SUCCESS);
    LevelSearchRegistry::Remove(Data(s).SearchId);
    LevelSearchRegistry::Remove(Data(s).SearchId);
    EXPECT_EQ(Next.OnStart(&s.Context, 0), BEHAVIOUR_SUCCESS);
}

TEST_F(OstrakBTTaskBuildingSearchTest, TheDecoratorMarksTheRoomsPassedAndLeavesAtTheEnd)
{
    Searcher& s = AddSearcher("Searcher", 2.0f, 4.0f);
    ASSERT_EQ(First.OnStart(&s.Context, 0), BEHAVIOUR_SUCCESS);
    const int32_t id = Data(s).SearchId;
    BTTaskOstrakEntityLookForEnemyDecorator decorator;
    s.Character->SetGlobalPosition(Vector(8.0f, 0.0f, 8.0f, 1.0f));
    EXPECT_EQ(decorator.OnUpdate(&s.Context, 0), BEHAVIOUR_RUNNING);
    EXPECT_TRUE(LevelSearchRegistry::Find(id)->IsRoomVisited(2, 1));
    EXPECT_FALSE(LevelSearchRegistry::Find(id)->IsRoomVisited(2, 0));
    decorator.OnFinish(&s.Context, 0, true);
    EXPECT_EQ(LevelSearchRegistry::Find(id), nullptr);
    EXPECT_EQ(decorator.OnUpdate(&s.Context, 0), BEHAVIOUR_RUNNING);
}
