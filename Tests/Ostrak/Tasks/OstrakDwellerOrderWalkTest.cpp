// A player's move order end to end: the sample dweller tree, as the data
// tools compile it, runs for a dweller with the real movement component on a
// one-floor shelter; the game entity's update ticks both, as in the game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/AIBlackboard.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakWalkingConfig.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Support/SampleDataTestSupport.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

#ifdef BRENIL_SAMPLE_DATA_DIR

namespace
{
// Writes down the go-to requests its character receives.
class GoToRecorder : public OstrakComponent
{
public:
    GoToRecorder() { EventList.Add(OSTRAK_EVENT_GOTOCELL); }
    const char* GetClassName() const override { return "GoToRecorder"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        Destinations.push_back(static_cast<MovementRequest*>(data)->Destination.v[3].x);
    }
    std::vector<float> Destinations;
};

class OstrakDwellerOrderWalkTest : public ShelterTest::UnitCellFixture
{
protected:
    void SetUp() override
    {
        SavedTimer = gGame.GameplayTimer;
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        std::memset(ReservedNodesVector, 0, sizeof(ReservedNodesVector));
        std::memset(OccupiedLinks, 0, sizeof(OccupiedLinks));
        ASSERT_TRUE(TestSupport::MountSampleContainers());
        testing::internal::CaptureStderr();
        gResourceManager.Init(true);
        gTemplateManager.Init(true);
        testing::internal::GetCapturedStderr();

        // One floor along z 0 of a 16 x 16 room.
        RoomTemplate.SetName("Rooms/OrderWalk");
        RoomTemplate.RoomWalkLinks.Add(ShelterTest::Link(0.0f, 0.0f, 1.0f, 0.0f, OSTRAK_LINK_SIMPLE));
        Entity* room = gEntityManager.CreateEntity(&RoomTemplate, nullptr, Matrix::ONE, 0);
        room->SetLocalBoundingBox(BoundingBox4(Vector(0, -5, 0, 1), Vector(16, 5, 16, 1)));
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(room)));
        OstrakScene::Create(NameString(), NameString())->GetShelter()->Build(Rooms);

        // The dweller: its tree child from the sample template, running "Dweller".
        DwellerTemplate.SetName("Chars/OrderWalker");
        DwellerTemplate.BehaviourTreeName = NameString("Dweller");
        Dweller = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
        Dweller->SetName("Walker");
        Dweller->SetGroup(Dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
        Dweller->SetGlobalPosition(Vector(3.0f, 0.0f, 0.0f, 1.0f));
        Dweller->Host.AddComponent(Walker.CreateComponent());
        Recorder = new GoToRecorder();
        Dweller->Host.AddComponent(Recorder);
        EntityTemplate* ai = gTemplateManager.FindTemplateByName("AI/SampleCharacter", true);
        ASSERT_NE(ai, nullptr);
        Entity* tree = gEntityManager.CreateEntity(ai, Dweller, Matrix::ONE, 0);
        tree->SetName("~BTree");
        Dweller->StartAI();
    }
    void TearDown() override
    {
        if (OstrakItemEntity* dweller = Dweller.Get())
        {
            dweller->StopAI();
            dweller->Host.RemoveAllComponents();
        }
        UnitCellFixture::TearDown();
        testing::internal::CaptureStderr();
        gTemplateManager.Close();
        gResourceManager.Close();
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
        std::memset(ReservedNodesVector, 0, sizeof(ReservedNodesVector));
        std::memset(OccupiedLinks, 0, sizeof(OccupiedLinks));
        gGame.GameplayTimer = SavedTimer;
    }

    // The player's order as the dweller controller gives it.
    void Order(float x)
    {
        MovementRequest* order = Dweller->GetBlackboard().GetMovementRequest(NameString("ForcedDestination"));
        order->Reset(true);
        order->Destination = Matrix::ONE;
        order->Destination.v[3] = Vector(x, 0.0f, 0.0f, 1.0f);
        order->GoalMustBeStandable = 1;
        order->ControllerFlag1 = order->ControllerFlag2 = 1;
        order->Issued = 1;
        ++order->RequestCounter;
    }
    // One game step: the clock, then the dweller's update (movement, then AI).
    void Step()
    {
        gGame.GameplayTimer.Tick(1.0f / 30.0f);
        Dweller->Update();
    }
    // Steps until the dweller stands still or the steps run out; the steps taken.
    int WalkUntilStill(int steps)
    {
        int taken = 0;
        do
        {
            Step();
            ++taken;
        } while (taken < steps && Dweller->IsDuringMovement());
        return taken;
    }
    float X() { return Dweller->GetGlobalPosition().x; }
    AIDestination* Destination() { return Dweller->GetBlackboard().GetDestination(NameString("GoToDestination")); }

    ::GameTimer SavedTimer;
    OstrakRoomEntityTemplate RoomTemplate;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    OstrakItemEntityTemplate DwellerTemplate;
    OstrakWalkerConfig Walker;
    SafePointer<OstrakItemEntity> Dweller;
    GoToRecorder* Recorder = nullptr;
};
}  // namespace

TEST_F(OstrakDwellerOrderWalkTest, TheDwellerWalksToTheOrderedPlaceAndANewerOrderTurnsItBack)
{
    // No order: the dweller idles where it stands.
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_TRUE(Recorder->Destinations.empty());
    EXPECT_FLOAT_EQ(X(), 3.0f);

    // An order to x 12: one go-to, the walk, the arrival.
    Order(12.0f);
    Step();
    ASSERT_EQ(Recorder->Destinations.size(), 1u);
    EXPECT_FLOAT_EQ(Recorder->Destinations[0], 12.0f);
    EXPECT_FLOAT_EQ(Destination()->Transform.v[3].x, 12.0f);
    EXPECT_TRUE(Dweller->IsDuringMovement());
    float before = X();
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_GT(X(), before);
    EXPECT_LT(X(), 12.0f);
    // Halfway a newer order (x 5) ends the branch; the next tick turns the
    // dweller back.
    Order(5.0f);
    Step();
    EXPECT_EQ(Recorder->Destinations.size(), 1u);
    Step();
    ASSERT_EQ(Recorder->Destinations.size(), 2u);
    EXPECT_FLOAT_EQ(Recorder->Destinations[1], 5.0f);
    WalkUntilStill(600);
    EXPECT_FALSE(Dweller->IsDuringMovement());
    EXPECT_NEAR(X(), 5.0f, 0.05f);

    // Arrived: the order is done and not walked again.
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(Recorder->Destinations.size(), 2u);
    EXPECT_NEAR(X(), 5.0f, 0.05f);

    // The next order walks all the way.
    Order(14.0f);
    const int steps = WalkUntilStill(900);
    EXPECT_LT(steps, 900);
    EXPECT_EQ(Recorder->Destinations.size(), 3u);
    EXPECT_NEAR(X(), 14.0f, 0.05f);
}

#endif
