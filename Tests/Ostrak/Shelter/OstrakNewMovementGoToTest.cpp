// The movement component's go-to requests (path search, corrections, the run
// rule, reservations, entrances, the temporary key), its stops and path
// queries, and its turning and locomotion animation choice, on a real shelter
// graph built from a room's walk links, with an item action run by a fixture
// Lua class.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakWalkingConfig.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Tests/Engine/Meshes/AnimationTestSupport.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
// One animation start, kept by value so a test can still look at the name and parameters after the
// component's call has returned.
struct RecordedAnimation
{
    std::string Name;
    AnimationParams Params;
};
// A global because the recorder is a plain function pointer with nowhere to carry a destination.
// SetUp empties it, and the tests empty it again just before the call they examine, so that index
// 0 belongs to that call.
std::vector<RecordedAnimation> gAnimations;
// Stands in for the component's animation hook. A null name is stored as an empty string, since
// building a std::string from null is undefined. The component argument is ignored, so starts of
// several walkers would mix in one list.
void RecordAnimation(OstrakNewMovementComponent*, const char* name, const AnimationParams& params, bool)
{
    gAnimations.push_back({name ? name : "", params});
}

// Writes down the item-action events its character receives, in order.
class ActionEventRecorder : public OstrakComponent
{
public:
    // The constructor subscribes to exactly two events, and HandleEvent relies on that: whatever
    // is not a begin is read as a finish record. A third event added here needs its own branch
    // there, or its data is cast to the wrong type.
    ActionEventRecorder()
    {
        EventList.Add(OSTRAK_EVENT_BEGINITEMACTION);
        EventList.Add(OSTRAK_EVENT_FINISHITEMACTION);
    }
    void HandleEvent(OstrakComponentHost*, uint32_t eventId, void* data, void*) override
    {
        // The completion code becomes part of the text, so a result of 0 is stored as "finish 0"
        // and an interrupt's 4 as "finish 4". One string comparison then checks both the kind of
        // event and its code.
        if (eventId == OSTRAK_EVENT_BEGINITEMACTION)
            Events.push_back("begin");
        else
            Events.push_back("finish " + std::to_string(static_cast<OstrakItemActionFinishRecord*>(data)->Result));
    }
    std::vector<std::string> Events;
};

// Refuses every begin of its item's actions.
class UseRefuser : public OstrakComponent
{
public:
    // With a single event subscribed, HandleEvent can cast the data without looking at the id. The
    // answer goes back through the sender's own record, whose Allowed field is cleared.
    UseRefuser() { EventList.Add(OSTRAK_EVENT_CAN_USE_ITEM); }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        static_cast<OstrakItemActionCanUseRecord*>(data)->Allowed = false;
    }
};

// Fixture for all tests below. Links are collected in the room template first, Build turns them
// into the graph once, and characters are placed and sent orders after that. State held in globals
// (timer, reservations, recorder) is set up and put back here, so that no test depends on the one
// before.
class OstrakNewMovementGoToTest : public ShelterTest::UnitCellFixture
{
protected:
    void SetUp() override
    {
        // Saved before the assertion below, because TearDown also runs when SetUp fails and would
        // otherwise restore a timer that was never filled in.
        SavedTimer = gGame.GameplayTimer;
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        RoomTemplate.SetName("Rooms/MoveProbe");
        ItemTemplate.SetName("Items/MoveProbe");
        // These tables are global and outlive the fixture, so entries left by one test's walkers
        // would be seen by the next. They are cleared before and after each test; sizeof covers a
        // whole table only while it is declared as an array, not as a pointer.
        std::memset(ReservedNodesVector, 0, sizeof(ReservedNodesVector));
        std::memset(OccupiedLinks, 0, sizeof(OccupiedLinks));
        gAnimations.clear();
        OstrakNewMovementComponent::AnimationRecorder = &RecordAnimation;
    }
    void TearDown() override
    {
        // The hook goes first, so nothing that happens while the components are taken down is
        // recorded.
        OstrakNewMovementComponent::AnimationRecorder = nullptr;
        // Components come off while the configuration and templates, which are fixture members,
        // still exist and before the base class clears up. The null check covers walkers a test
        // has already destroyed itself, as the hole test does.
        for (SafePointer<OstrakItemEntity>& character : Characters)
            if (OstrakItemEntity* c = character.Get())
                c->Host.RemoveAllComponents();
        UnitCellFixture::TearDown();
        std::memset(ReservedNodesVector, 0, sizeof(ReservedNodesVector));
        std::memset(OccupiedLinks, 0, sizeof(OccupiedLinks));
        gGame.GameplayTimer = SavedTimer;
    }

    // A link between two world points of the 16 x 16 room.
    void AddLink(float x0, float z0, float x1, float z1, uint32_t type)
    {
        // Links are stored as fractions of the room, so world units are divided by its 16-unit
        // width: the stairs' x 10 becomes 0.625 and x 14 becomes 0.875. The same 16 appears in the
        // room's bounding box, and the two must change together.
        RoomTemplate.RoomWalkLinks.Add(ShelterTest::Link(x0 / 16.0f, z0 / 16.0f, x1 / 16.0f, z1 / 16.0f, type));
    }
    // Creates the single room from the template and builds the graph from it. Every AddLink call
    // has to come earlier, because the graph is built just once here.
    Ostrak& Build()
    {
        Entity* e = gEntityManager.CreateEntity(&RoomTemplate, nullptr, Matrix::ONE, 0);
        e->SetName("Room");
        // The box matches AddLink's scale: 0 to 16 in x and z, with y from -5 to 5 around the
        // plane on which the characters stand.
        e->SetLocalBoundingBox(BoundingBox4(Vector(0, -5, 0, 1), Vector(16, 5, 16, 1)));
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(e)));
        Ostrak* graph = OstrakScene::Create(NameString(), NameString())->GetShelter();
        graph->Build(Rooms);
        return *graph;
    }
    // Two floors (z 0 and 4) joined by stairs from x 10 to x 14 and a ladder at x 2.
    Ostrak& BuildTwoFloors()
    {
        // Height between floors is measured along z here, while y stays 0. The floors meet only
        // through the stairs and the ladder, so an order from (8, 0) to (15, 4) has to use one of
        // them.
        AddLink(0, 0, 16, 0, OSTRAK_LINK_SIMPLE);
        AddLink(0, 4, 16, 4, OSTRAK_LINK_SIMPLE);
        AddLink(10, 0, 14, 4, OSTRAK_LINK_STAIRS);
        AddLink(2, 0, 2, 4, OSTRAK_LINK_LADDER);
        return Build();
    }
    // Creates an item without a parent and places it in world space. It is not added to
    // Characters, so a test that puts a movement component on one directly must add it there
    // itself, as the aim test does.
    OstrakItemEntity* MakeItem(const char* name, const Vector& position)
    {
        Entity* e = gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0);
        e->SetName(name);
        e->SetGlobalPosition(position);
        return static_cast<OstrakItemEntity*>(e);
    }
    // A dweller (or another character) with the movement component.
    OstrakNewMovementComponent* MakeCharacter(const Vector& position, bool dweller = true)
    {
        OstrakItemEntity* character = MakeItem("Walker", position);
        // The dweller bit is combined with the groups already set, and this happens before the
        // component is added, so the component meets its final owner from the start.
        if (dweller)
            character->SetGroup(character->GetGroup() | OSTRAK_GROUP_DWELLER);
        Characters.Add(SafePointer<OstrakItemEntity>(character));
        OstrakNewMovementComponent* movement = static_cast<OstrakNewMovementComponent*>(Walker.CreateComponent());
        character->Host.AddComponent(movement);
        return movement;
    }
    // Builds a request whose destination is an identity matrix with the point in its translation
    // row. Modes 0, 1 and 2 are walk, run and slow walk, as the locomotion test shows; the default
    // is therefore a walk.
    static MovementRequest Order(float x, float z, uint32_t moveMode = 0)
    {
        MovementRequest request;
        request.Destination = Matrix::ONE;
        request.Destination.v[3] = Vector(x, 0.0f, z, 1.0f);
        request.MoveMode = moveMode;
        return request;
    }
    // The request is passed by reference because the handler writes its answer into it: tests read
    // PathFound and FinalPosition afterwards. Sending through the host also checks that the
    // component receives the event, not only that its method works.
    static void Send(OstrakNewMovementComponent* movement, MovementRequest& request)
    {
        movement->GetMyHost()->SendEvent(OSTRAK_EVENT_GOTOCELL, &request, true);
    }

    OstrakRoomEntityTemplate RoomTemplate;
    OstrakItemEntityTemplate ItemTemplate;
    OstrakWalkerConfig Walker;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    DynArray<SafePointer<OstrakItemEntity>> Characters;
    ::GameTimer SavedTimer;
    // Filled in by the aim test only; characters from MakeCharacter have no mesh body.
    MeshTemplate BodyTemplate;
};

// ---------------------------------------------------------------------------
// Go-to

TEST_F(OstrakNewMovementGoToTest, ShortRunOrdersWalkUnlessMovingCoverOrAllowed)
{
    BuildTwoFloors();
    struct Case
    {
        const char* What;
        bool AlreadyMoving;
        bool Allow;
        bool Cover;
        int32_t Expected;
    };
    // Each row asks for the same short run to x 8.9 and differs in one condition. The first row is
    // the baseline, where the run is turned into a walk (mode 0); each of the others has one
    // reason to keep the run (mode 1).
    const Case cases[] = {
        {"from standstill", false, false, false, 0},
        {"while moving", true, false, false, 1},
        {"allowed on short distances", false, true, false, 1},
        {"to a cover action", false, false, true, 1},
    };
    for (const Case& c : cases)
    {
        OstrakNewMovementComponent* movement = MakeCharacter(Vector(5.0f, 0.0f, 0.0f, 1.0f));
        OstrakItemEntity* cover = MakeItem("Cover", Vector(8.9f, 0.0f, 0.0f, 1.0f));
        // Made in every row, so the scene stays the same; only the last row hands the action to
        // the request.
        QVOstrakItemAction* action = cover->AddAction("CoverAction", Vector(0.0f, 0.0f, 0.0f, 1.0f));
        action->AddTag("Cover");
        if (c.AlreadyMoving)
        {
            // A walk, not a run, comes first. A result of mode 1 later must then come from the
            // second order and cannot be left over from this one. The assertion makes sure the
            // walker really is moving.
            MovementRequest first = Order(12.0f, 0.0f);
            Send(movement, first);
            ASSERT_TRUE(movement->MovingMarker) << c.What;
        }
        MovementRequest request = Order(8.9f, 0.0f, 1);
        request.AllowRunOnShortDistances = c.Allow;
        if (c.Cover)
            request.TargetAction = action;
        Send(movement, request);
        ASSERT_EQ(request.PathFound, 1) << c.What;
        ASSERT_GT(movement->Path.Size(), 0) << c.What;
        // Nodes lie one unit apart, so a walker at x 5 has its first point at x 6, which leaves
        // 8.9 - 6 = 2.9 units. That is the distance the run rule regards as short here.
        EXPECT_NEAR(movement->Path[0].RemainingDistance, 2.9f, 0.05f) << c.What;
        EXPECT_EQ(movement->MoveMode, c.Expected) << c.What;
        EXPECT_TRUE(movement->MovingMarker) << c.What;
    }
}

// The way from x 5 to x 7 is 2 units, less than the 5 at which the walker may stop, so it has
// arrived before taking a step. The path ends up empty, the state stays idle and the reported
// final position is the 5.0 where it stands, not the 7.0 it was sent to.
TEST_F(OstrakNewMovementGoToTest, PathShorterThanStoppingDistanceStopsAtOnce)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(5.0f, 0.0f, 0.0f, 1.0f));
    MovementRequest request = Order(7.0f, 0.0f);
    request.DistanceToStop = 5.0f;
    Send(movement, request);
    EXPECT_EQ(movement->Path.Size(), 0);
    EXPECT_FALSE(movement->MovingMarker);
    EXPECT_EQ(movement->MovementState, OSTRAKMOVEMENTSTATE_IDLE);
    EXPECT_NEAR(request.FinalPosition.x, 5.0f, 1e-4f);
}

TEST_F(OstrakNewMovementGoToTest, IdleUTurnDropsTheStandingNodeQuietly)
{
    Ostrak& graph = BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(5.4f, 0.0f, 0.0f, 1.0f));
    // The character last stood on node 5 and is sent left: the new path
    // begins with node 5, which it would turn back to first.
    movement->OccupiedNode = graph.FindNearestNode2D(false, 5.0f, 0.0f);
    MovementRequest request = Order(1.0f, 0.0f);
    // The standing node is dropped here for a character at rest, so the idle state is checked
    // before the order goes out.
    ASSERT_EQ(movement->MovementState, OSTRAKMOVEMENTSTATE_IDLE);
    // The order runs inside the capture, and the text is printed with a failure so the unexpected
    // line can be seen.
    const std::string log = ShelterTest::ConsoleOf([&] { Send(movement, request); });
    ASSERT_EQ(request.PathFound, 1);
    // A turn dropped is the walk's own business: no debugging line.
    EXPECT_EQ(log.find("DBG:"), std::string::npos) << log;
    ASSERT_GT(movement->Path.Size(), 0);
    EXPECT_NE(movement->Path[0].NodeIndex, movement->OccupiedNode);
}

// The upper floor at z 3 reaches the lower one only through a hole three units deep. With nodes a
// unit apart such a drop can yield several hole points in a row, and the walker must get a single
// one to fall through.
TEST_F(OstrakNewMovementGoToTest, ARunOfHolesBecomesOnePoint)
{
    AddLink(0, 0, 16, 0, OSTRAK_LINK_SIMPLE);
    AddLink(0, 3, 4, 3, OSTRAK_LINK_SIMPLE);
    AddLink(4, 3, 4, 0, OSTRAK_LINK_HOLE);
    Build();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(1.0f, 0.0f, 3.0f, 1.0f));
    MovementRequest request = Order(9.0f, 0.0f);
    Send(movement, request);
    ASSERT_EQ(request.PathFound, 1);
    int holes = 0;
    for (const OstrakPathPoint& point : movement->Path)
        holes += point.LinkType == OSTRAK_LINK_HOLE;
    EXPECT_EQ(holes, 1);
}

// An action tagged as an entrance extends the path beyond the searched route. Walking starts at x
// 3, so fifteen further units to the right always pass the room's edge at 16, which shows that
// these points are added and not found in the graph.
TEST_F(OstrakNewMovementGoToTest, EntranceAddsFifteenPointsOneUnitApart)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(3.0f, 0.0f, 0.0f, 1.0f));
    OstrakItemEntity* door = MakeItem("Entrance", Vector(12.0f, 0.0f, 0.0f, 1.0f));
    QVOstrakItemAction* action = door->AddAction("Leave", Vector(0.0f, 0.0f, 0.0f, 1.0f));
    action->AddTag("UseEntrance");
    action->AddTag("NoExactPositionRequired");
    MovementRequest request = Order(12.0f, 0.0f);
    request.TargetAction = action;
    Send(movement, request);
    ASSERT_EQ(request.PathFound, 1);
    const DynArray<OstrakPathPoint>& path = movement->Path;
    ASSERT_GT(path.Size(), 15);
    // Index of the last point before the added ones: with 20 points, base is 4 and the added ones
    // are 5 to 19. The size check above keeps base from going negative, 16 points being the
    // smallest case with base 0.
    const int base = path.Size() - 16;
    for (int i = 1; i <= 15; ++i)
        EXPECT_NEAR(path[base + i].Position.x - path[base + i - 1].Position.x, 1.0f, 1e-4f) << i;
    // The action waits until the walk is over, and the final flag has to sit on the last added
    // point; on the searched route's end it would finish the walk at the door.
    EXPECT_EQ(movement->PendingAction.Get(), action);
    EXPECT_TRUE(path[path.Size() - 1].Flags & OSTRAKPATHPOINT_FINAL);
}

// The search sees the key as a tag on the character itself, so the component has to take it off
// again afterwards. The second half checks the other side: removal must depend on who added the
// tag, or a character would lose a key it owned.
TEST_F(OstrakNewMovementGoToTest, UnlockingLendsTheKeyOnlyForTheSearch)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(3.0f, 0.0f, 0.0f, 1.0f));
    OstrakGameEntity* character = movement->GetGameEntity();
    MovementRequest request = Order(9.0f, 0.0f);
    request.DoorMode = 512 | 16;
    Send(movement, request);
    EXPECT_EQ(request.PathFound, 1);
    EXPECT_FALSE(character->HasTag("Key"));
    // A character that has its own key keeps it.
    character->AddTag(NameString("Key"));
    // Sent while the first walk is still under way, with a different destination, so the key rule
    // is also exercised for an order that replaces another.
    MovementRequest again = Order(11.0f, 0.0f);
    again.DoorMode = 512 | 16;
    Send(movement, again);
    EXPECT_TRUE(character->HasTag("Key"));
    EXPECT_TRUE(movement->HasStoredRequest);
}

// Start and destination both lie between nodes 5 and 6. With an exact destination the path shrinks
// to one point at 5.7 itself, so the walker neither goes back to 5 nor overshoots to 6 first.
TEST_F(OstrakNewMovementGoToTest, DestinationNearTheStartLeavesOnePoint)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(5.5f, 0.0f, 0.0f, 1.0f));
    MovementRequest request = Order(5.7f, 0.0f);
    request.ExactDestination = 1;
    Send(movement, request);
    ASSERT_EQ(request.PathFound, 1);
    EXPECT_EQ(movement->Path.Size(), 1);
    EXPECT_NEAR(request.FinalPosition.x, 5.7f, 1e-4f);
}

TEST_F(OstrakNewMovementGoToTest, PendingActionAtTheEndBeginsAndItsScriptCompletes)
{
    BuildTwoFloors();
    // The class is registered and its functions defined before AddAction names it, so the new
    // action finds its script ready. Its OnUpdate completes with 0 at once, which is where the
    // expected "finish 0" comes from.
    gLua.RegisterClass("FixtureUse", "QVOstrakItemAction");
    ASSERT_EQ(gLua.Execute("function FixtureUse:OnInit() end\n"
                           "function FixtureUse:IsEnabled(user) return true end\n"
                           "function FixtureUse:OnBegin(user) end\n"
                           "function FixtureUse:OnComplete(result) end\n"
                           "function FixtureUse:OnAfterLastAnimation(user) end\n"
                           "function FixtureUse:OnUpdate() self:Complete(0) end\n"),
              1);
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(4.0f, 0.0f, 0.0f, 1.0f));
    ActionEventRecorder* recorder = new ActionEventRecorder();
    movement->GetGameEntity()->Host.AddComponent(recorder);
    // Placed at 6.05, just off the node at 6, so the check of FinalPoint can tell the requested
    // position from the nearest node.
    OstrakItemEntity* bench = MakeItem("Bench", Vector(6.05f, 0.0f, 0.0f, 1.0f));
    QVOstrakItemAction* action = bench->AddAction("FixtureUse", Vector(0.0f, 0.0f, 0.0f, 1.0f));
    MovementRequest request = Order(6.05f, 0.0f);
    request.TargetAction = action;
    Send(movement, request);
    ASSERT_EQ(request.PathFound, 1);
    EXPECT_NEAR(movement->FinalPoint.x, 6.05f, 1e-4f);
    // The 200 steps of 1/30 second are a limit of about 6.7 seconds, so a failure ends the loop
    // instead of hanging. The way is 2.05 units, about one second at the walking speed of 2, and
    // the loop leaves as soon as both events are in.
    for (int step = 0; step < 200 && recorder->Events.size() < 2; ++step)
    {
        // Update is given 0, so the walk advances by the gameplay timer, which must be ticked
        // first. No game loop runs here, hence the action is updated by hand too, even before it
        // has begun; the expected order shows that those early updates report nothing.
        gGame.GameplayTimer.Tick(1.0f / 30.0f);
        movement->Update(0.0f);
        action->OnUpdate();
    }
    ASSERT_EQ(recorder->Events.size(), 2u);
    EXPECT_EQ(recorder->Events[0], "begin");
    EXPECT_EQ(recorder->Events[1], "finish 0");
    EXPECT_EQ(action->GetUser(), movement->GetGameEntity());
}

// The action is begun directly, without a walk, to tell two endings apart. An interrupt of a
// running action is announced to the character with code 4, while a refused begin leaves only code
// 3 on the action and no event at all.
TEST_F(OstrakNewMovementGoToTest, RefusedBeginsAndInterruptsReportTheirCodes)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(4.0f, 0.0f, 0.0f, 1.0f));
    ActionEventRecorder* recorder = new ActionEventRecorder();
    movement->GetGameEntity()->Host.AddComponent(recorder);
    gLua.RegisterClass("BenchUse", "QVOstrakItemAction");
    // Four empty functions are filled in by a loop. None of them completes the action, so it keeps
    // running until the test interrupts it.
    ASSERT_EQ(gLua.Execute("for _, m in ipairs({'OnInit', 'OnBegin', 'OnComplete', 'OnInterrupt'}) do\n"
                           "  BenchUse[m] = function(self) end\n"
                           "end\n"
                           "function BenchUse:IsEnabled(user) return true end\n"),
              1);
    OstrakItemEntity* bench = MakeItem("Bench", Vector(6.0f, 0.0f, 0.0f, 1.0f));
    QVOstrakItemAction* action = bench->AddAction("BenchUse", Vector(0.0f, 0.0f, 0.0f, 1.0f));
    // An idle action ignores an interrupt.
    action->Interrupt();
    EXPECT_TRUE(recorder->Events.empty());
    action->Begin(movement->GetGameEntity());
    ASSERT_TRUE(action->GetIsRunning());
    action->Interrupt();
    EXPECT_FALSE(action->GetIsRunning());
    EXPECT_EQ(action->GetCompletionResult(), QVOstrakItemAction::OSTRAK_ACTIONCOMPLETE_INTERRUPT);
    // The first entry is the begin and the second the interrupt's finish. The interrupt sent
    // earlier to the idle action has added nothing.
    ASSERT_EQ(recorder->Events.size(), 2u);
    EXPECT_EQ(recorder->Events[1], "finish 4");
    // A refused begin completes with code 3 at once and sends no finish.
    recorder->Events.clear();
    // The refuser sits on the bench, not on the walker: it is the item's own host that is asked
    // whether its action may be used.
    bench->Host.AddComponent(new UseRefuser());
    action->Begin(movement->GetGameEntity());
    EXPECT_FALSE(action->GetIsRunning());
    EXPECT_EQ(action->GetCompletionResult(), QVOstrakItemAction::OSTRAK_ACTIONCOMPLETE_REFUSED);
    EXPECT_TRUE(recorder->Events.empty());
    EXPECT_EQ(action->GetUser(), movement->GetGameEntity());
}

// ---------------------------------------------------------------------------
// Stops and path queries

TEST_F(OstrakNewMovementGoToTest, StairsStopGoesOnNearTheTopAndBackNearTheBottom)
{
    BuildTwoFloors();
    struct Case
    {
        float X;
        float Z;
        float ExpectedX;
        float ExpectedZ;
    };
    // On the stairs from (10, 0) to (14, 4), walking up.
    const Case cases[] = {{13.2f, 3.2f, 14.0f, 4.0f}, {10.6f, 0.6f, 10.0f, 0.0f}};
    for (const Case& c : cases)
    {
        OstrakNewMovementComponent* movement = MakeCharacter(Vector(8.0f, 0.0f, 0.0f, 1.0f));
        MovementRequest request = Order(15.0f, 4.0f);
        Send(movement, request);
        ASSERT_EQ(request.PathFound, 1);
        int stairs = -1;
        // Finds the stairs point the walker is heading for by rounding its x up: 13.2 gives the
        // point at 14 and 10.6 the one at 11. PathIndex is set to it below.
        for (int i = 0; i < movement->Path.Size(); ++i)
            if (movement->Path[i].LinkType == OSTRAK_LINK_STAIRS &&
                std::fabs(movement->Path[i].Position.x - std::ceil(c.X)) < 0.01f)
                stairs = i;
        ASSERT_GE(stairs, 0);
        // The walk is not played through; position, path index, state and last walkable point are
        // set to what they would be halfway up. All four have to agree, and the last walkable
        // point is the foot of the stairs, where the second case returns.
        movement->GetGameEntity()->SetGlobalPosition(Vector(c.X, 0.0f, c.Z, 1.0f));
        movement->PathIndex = stairs;
        movement->SetMovementState(OSTRAKMOVEMENTSTATE_WALK);
        movement->LastWalkablePoint = Vector(10.0f, 0.0f, 0.0f, 1.0f);
        OstrakStopRecord stop;
        movement->GetMyHost()->SendEvent(OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE, &stop, true);
        // The walker cannot stand on the stairs, so the stop is accepted but not carried out at
        // once: the path is rewritten to a new end and the request stays marked.
        EXPECT_EQ(stop.StoppedAtOnce, 0);
        ASSERT_GT(movement->Path.Size(), 0);
        const Vector end = movement->Path[movement->Path.Size() - 1].Position;
        EXPECT_NEAR(end.x, c.ExpectedX, 0.05f) << c.X;
        EXPECT_NEAR(end.z, c.ExpectedZ, 0.05f) << c.X;
        EXPECT_TRUE(movement->StopRequested);
    }
}

// An exact stop on a ladder is finished upwards. At z 0.5 the foot is half a unit away and the top
// 3.5, yet the path must end at the top, unlike the stairs stop, which picks the nearer end.
TEST_F(OstrakNewMovementGoToTest, LadderStopExactlyEndsAtTheLadderEnd)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(4.0f, 0.0f, 0.0f, 1.0f));
    MovementRequest request = Order(4.0f, 4.0f);
    Send(movement, request);
    ASSERT_EQ(request.PathFound, 1);
    int ladder = -1;
    for (int i = 0; i < movement->Path.Size() && ladder < 0; ++i)
        if (movement->Path[i].LinkType == OSTRAK_LINK_LADDER)
            ladder = i;
    ASSERT_GE(ladder, 0);
    // The end of the ladder: the last point before the next standing link.
    Vector p = movement->Path[movement->Path.Size() - 1].Position;
    for (int i = ladder + 1; i < movement->Path.Size(); ++i)
        if (OstrakNewMovementComponent::IsStoppableLink(movement->Path[i].LinkType))
        {
            p = movement->Path[i - 1].Position;
            break;
        }
    // Low on the ladder, where walking back would be shorter.
    movement->GetGameEntity()->SetGlobalPosition(Vector(2.0f, 0.0f, 0.5f, 1.0f));
    movement->PathIndex = ladder;
    // State and last walkable point are set by hand to match a climb in progress, with the foot of
    // the ladder as the place to fall back to.
    movement->SetMovementState(OSTRAKMOVEMENTSTATE_SPECIAL_PLAY);
    movement->LastWalkablePoint = Vector(2.0f, 0.0f, 0.0f, 1.0f);
    OstrakStopRecord stop;
    stop.StopExactly = 1;
    movement->StopWhenPossible(&stop);
    ASSERT_GT(movement->Path.Size(), 0);
    const Vector end = movement->Path[movement->Path.Size() - 1].Position;
    EXPECT_NEAR(end.x, p.x, 1e-3f);
    EXPECT_NEAR(end.z, p.z, 1e-3f);
}

// From x 6 facing right, the first point is 5 units on at 11 and the second 10 further at 21, past
// the room's edge at 16. The event carries no data, so the direction comes from FacingSide alone.
TEST_F(OstrakNewMovementGoToTest, GetOutOfLevelLeavesAlongTheFacingSide)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(6.0f, 0.0f, 0.0f, 1.0f));
    movement->FacingSide = 1;
    movement->GetMyHost()->SendEvent(OSTRAK_EVENT_GETOUTOFLEVEL, nullptr, true);
    ASSERT_EQ(movement->Path.Size(), 2);
    EXPECT_NEAR(movement->Path[0].Position.x, 11.0f, 1e-4f);
    EXPECT_NEAR(movement->Path[1].Position.x, 21.0f, 1e-4f);
    EXPECT_EQ(movement->NextMovementState, OSTRAKMOVEMENTSTATE_LEAVELEVEL);
    // With a path it only appends one point ten units further.
    movement->GetMyHost()->SendEvent(OSTRAK_EVENT_GETOUTOFLEVEL, nullptr, true);
    ASSERT_EQ(movement->Path.Size(), 3);
    EXPECT_NEAR(movement->Path[2].Position.x, 31.0f, 1e-4f);
}

// Standing exactly on the point must count as reached whatever the state, or a walker already
// there would never move on to its next point. The loop runs over all values below
// OSTRAKMOVEMENTSTATE_NONE, so a state added before it is covered too.
TEST_F(OstrakNewMovementGoToTest, PointReachedAtZeroDistanceInEveryState)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(6.0f, 0.0f, 0.0f, 1.0f));
    OstrakPathPoint point;
    point.Position = Vector(6.0f, 0.0f, 0.0f, 1.0f);
    movement->Path.Add(point);
    movement->PathIndex = 0;
    for (int32_t state = 0; state < OSTRAKMOVEMENTSTATE_NONE; ++state)
    {
        // Assigned directly and not through SetMovementState, so nothing that entering a state
        // sets off can disturb the path under test.
        movement->MovementState = state;
        EXPECT_TRUE(movement->PointReached()) << state;
    }
    // Returns the component to rest before teardown, with the index reset first so that it never
    // points into an emptied path.
    movement->MovementState = OSTRAKMOVEMENTSTATE_IDLE;
    movement->PathIndex = -1;
    movement->Path.Clear();
}

// ---------------------------------------------------------------------------
// Turning and locomotion animation choice

TEST_F(OstrakNewMovementGoToTest, LocomotionAnimationsFollowTheMoveMode)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(6.0f, 0.0f, 0.0f, 1.0f));
    struct Case
    {
        int32_t MoveMode;
        const char* Name;
        int32_t Code;
        int32_t GroupMask;
    };
    // Each move mode has its own name, id and group mask, while the sync mask checked below is the
    // same for all three.
    const Case cases[] = {{0, "walk", 0x10002, 64}, {1, "run", 0x10008, 8}, {2, "slowwalk", 0x10005, 512}};
    for (const Case& c : cases)
    {
        gAnimations.clear();
        movement->MoveMode = c.MoveMode;
        movement->ChooseLocomotionAnimation();
        ASSERT_EQ(gAnimations.size(), 1u);
        EXPECT_EQ(gAnimations[0].Name, c.Name);
        EXPECT_EQ(gAnimations[0].Params.Id, c.Code);
        EXPECT_EQ(gAnimations[0].Params.GroupMask, c.GroupMask);
        EXPECT_EQ(gAnimations[0].Params.SyncMask, 74747);
    }
    // A kind outside the known ones yields a speed of exactly 0 instead of reading past the table
    // or keeping an earlier value.
    EXPECT_EQ(movement->GetSpeed(7), 0.0f);
    EXPECT_FLOAT_EQ(movement->GetSpeed(OSTRAKMOVEMENTKIND_WALK), 2.0f);
}

// Without a target the aim angles ease back to zero at a rate that depends on elapsed time, not on
// the number of updates. This needs a character with a mesh, so the test builds a body with a
// single bone instead of calling MakeCharacter.
TEST_F(OstrakNewMovementGoToTest, AimAnglesDecayAtRate400WithoutATarget)
{
    BuildTwoFloors();
    BodyTemplate.Type = ENTITY_MESH;
    auto* data = new MeshTemplateRenderingData();
    data->ShaderPresetDefinitions.Resize(1);
    data->ShaderPresetDefinitions[0].Name = NameString("Default");
    data->BoneCount = 1;
    BodyTemplate.SetLevel(
        0, data, AnimationTestSupport::MakeHierarchy({{"being", 255, 0, Vector(0, 0, 0, 1)}}, 1, {{"root", 0, 1, -1, -1, -1}}));
    OstrakItemEntity* character = MakeItem("Aimer", Vector(6.0f, 0.0f, 0.0f, 1.0f));
    // The body is attached to the character before the movement component is added, and GetMesh is
    // checked before any angle is set.
    Entity* body = gEntityManager.CreateEntity(&BodyTemplate, character, Matrix::ONE, 0);
    body->RaiseFlags(ENTITYFLAG_COMPOUNDCHILD, false);
    Characters.Add(SafePointer<OstrakItemEntity>(character));
    auto* movement = static_cast<OstrakNewMovementComponent*>(Walker.CreateComponent());
    character->Host.AddComponent(movement);
    ASSERT_NE(movement->GetMesh(), nullptr);
    movement->AimYaw = 40.0f;
    movement->AimPitch = -20.0f;
    const float step = 1.0f / 30.0f;
    for (int i = 0; i < 3; ++i)
    {
        gGame.GameplayTimer.Tick(step);
        movement->UpdateAimAngles();
    }
    // Each update multiplies by 0.98 to the power of 400 times the elapsed time. For 1/30 second
    // that is about 0.764, and three updates keep about 0.446, so 40 falls to roughly 17.8 and -20
    // to -8.9.
    const float keep = std::pow(std::pow(0.98f, 400.0f * gGame.GameplayTimer.GetElapsedGameTime()), 3.0f);
    EXPECT_NEAR(movement->AimYaw, 40.0f * keep, 1e-3f);
    EXPECT_NEAR(movement->AimPitch, -20.0f * keep, 1e-3f);
    // Guards the two checks above: with an elapsed time of zero, keep would be 1 and they would
    // pass although nothing had decayed.
    EXPECT_LT(movement->AimYaw, 40.0f * 0.5f);
}

// A turn from standstill leaves a start phase for the walk that follows. The test takes it through
// its whole life: set to 0.5 by the turn, handed to the next locomotion animation, then cleared so
// that later walks begin at the start of their cycle.
TEST_F(OstrakNewMovementGoToTest, IdleTurnRightStartsTheWalkAtHalfItsCycle)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(6.0f, 0.0f, 0.0f, 1.0f));
    movement->FacingSide = 1;
    movement->StartedFromStandstill = 1;
    movement->MovementKind = OSTRAKMOVEMENTKIND_WALK;
    gAnimations.clear();
    // The turn may show itself through the return value or through TurnStarted, and either is
    // accepted; the animation recorded below is what proves it.
    EXPECT_TRUE(movement->BeginTurn(Vector(-1.0f, 0.0f, 0.0f, 0.0f), false) || movement->TurnStarted);
    ASSERT_FALSE(gAnimations.empty());
    EXPECT_EQ(gAnimations[0].Name, "idle-turn-right");
    EXPECT_EQ(gAnimations[0].Params.Id, 0x10021);
    EXPECT_EQ(movement->FacingSide, -1);
    EXPECT_FLOAT_EQ(movement->LocomotionStartPhase, 0.5f);
    gAnimations.clear();
    movement->MoveMode = 0;
    movement->ChooseLocomotionAnimation();
    ASSERT_EQ(gAnimations.size(), 1u);
    EXPECT_FLOAT_EQ(gAnimations[0].Params.StartProgress, 0.5f);
    EXPECT_FLOAT_EQ(movement->LocomotionStartPhase, 0.0f);
    // Toward the side it already faces nothing starts.
    gAnimations.clear();
    EXPECT_FALSE(movement->BeginTurn(Vector(-1.0f, 0.0f, 0.0f, 0.0f), false));
    EXPECT_TRUE(gAnimations.empty());
}
// ---------------------------------------------------------------------------
// Gamepad walking

// The stick held at (x, y) for one pass, `seconds` after the last one; the
// speed the order used comes back.
int32_t Stick(OstrakNewMovementComponent* movement, float x, float y, float seconds = 0.0f)
{
    // With the default of 0 the timer is left alone, so a first push happens at the current
    // moment. Otherwise time moves before the event, since the run rule compares the timer at the
    // moment the stick is read.
    if (seconds > 0.0f)
        gGame.GameplayTimer.Tick(seconds);
    OstrakGamepadMove move;
    move.Sticks[0] = x;
    move.Sticks[1] = y;
    movement->GetMyHost()->SendEvent(OSTRAK_EVENT_MOVEWITHGAMEPAD, &move, true);
    return move.MovementMode;
}

// The cast holds because the walkers here are all created from the fixture's item template.
OstrakItemEntity* Owner(OstrakNewMovementComponent* movement)
{
    return static_cast<OstrakItemEntity*>(movement->GetMyHost()->GetOwnerEntity());
}

// Reads the order the stick has written to the character's blackboard. The entry can be read even
// when no order was made, and its RequestCounter is then 0, as the test of the unmovable character
// checks.
const MovementRequest& Forced(OstrakNewMovementComponent* movement)
{
    return *Owner(movement)->GetBlackboard().GetMovementRequest(NameString("ForcedDestination"));
}

TEST_F(OstrakNewMovementGoToTest, EasingTheStickRunsHalfASecondMoreThenWalks)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(5.0f, 0.0f, 0.0f, 1.0f));
    // Without this tag the stick is ignored, and the checks below would fail for that reason and
    // not because of the run rule.
    Owner(movement)->AddTag(NameString("CanBeMoved"));
    EXPECT_EQ(Stick(movement, 1.0f, 0.0f), 1);
    EXPECT_EQ(Forced(movement).MoveMode, 1u);
    EXPECT_TRUE(Forced(movement).GamepadDriven);
    EXPECT_GT(Forced(movement).Destination.v[3].x, 6.0f);  // along the floor to the right
    EXPECT_TRUE(movement->MovingMarker);
    // Half tilt: still running until half a second has passed since it was asked for.
    EXPECT_EQ(Stick(movement, 0.6f, 0.0f, 0.1f), 1);
    EXPECT_EQ(Stick(movement, 0.6f, 0.0f, 0.3f), 1);
    EXPECT_EQ(Stick(movement, 0.6f, 0.0f, 0.25f), 0);
    EXPECT_EQ(Forced(movement).MoveMode, 0u);
    // Back to full tilt: running at once.
    EXPECT_EQ(Stick(movement, 1.0f, 0.0f, 0.05f), 1);
    EXPECT_EQ(Forced(movement).MoveMode, 1u);
}

// On the edge of a hole the direction of the stick decides between dropping and walking. Being on
// the hole means within 0.01 of it, and the side that counts depends on which side of it the
// character stands.
TEST_F(OstrakNewMovementGoToTest, StandingOnAHoleTheStickTowardsItsSideDrops)
{
    AddLink(0, 0, 16, 0, OSTRAK_LINK_SIMPLE);
    AddLink(1, 3, 4, 3, OSTRAK_LINK_SIMPLE);
    AddLink(1, 3, 1, 0, OSTRAK_LINK_HOLE);
    Build();
    struct Case
    {
        float X;
        float Stick;
        bool Drops;
    } cases[] = {
        {1.0f, 1.0f, true},     // on the hole: its side is +1
        {1.0f, -1.0f, false},   // the stick away from that side
        {1.005f, -1.0f, true},  // within 0.01, right of it: side -1
        {1.1f, -1.0f, false},   // 0.1 away: a walk to the hole's edge
    };
    for (const Case& c : cases)
    {
        OstrakNewMovementComponent* movement = MakeCharacter(Vector(c.X, 0.0f, 3.0f, 1.0f));
        OstrakItemEntity* owner = Owner(movement);
        owner->AddTag(NameString("CanBeMoved"));
        Stick(movement, c.Stick, 0.0f);
        bool hole = false;
        for (const OstrakPathPoint& point : movement->Path)
            hole |= point.LinkType == OSTRAK_LINK_HOLE;
        EXPECT_EQ(hole, c.Drops) << c.X << " " << c.Stick;
        if (c.Drops)
            EXPECT_NEAR(Forced(movement).Destination.v[3].z, 0.0f, 1e-4f) << c.X;
        // Every row stands at almost the same spot, so its walker is removed before the next one
        // comes. Components go first, as in TearDown, which later finds the pointer empty and
        // skips it.
        owner->Host.RemoveAllComponents();
        gEntityManager.DestroyEntity(owner);
    }
}

// Letting go of the stick ends a floor walk early, but a climb goes on to its end because there is
// nowhere to stand in between.
TEST_F(OstrakNewMovementGoToTest, ReleasingTheStickStopsAFloorWalkButNotAClimb)
{
    BuildTwoFloors();
    // Walking along the floor: released, it stops at the next place it can.
    OstrakNewMovementComponent* walker = MakeCharacter(Vector(5.0f, 0.0f, 0.0f, 1.0f));
    Owner(walker)->AddTag(NameString("CanBeMoved"));
    Stick(walker, 1.0f, 0.0f);
    ASSERT_GT(walker->Path.Size(), 2);
    // The node at the end is remembered because the stop changes the path: it is either emptied or
    // cut to end elsewhere. The size is tested first below, since an empty path has no last point.
    const int farEnd = walker->Path.Last().NodeIndex;
    Stick(walker, 0.0f, 0.0f, 0.3f);
    EXPECT_TRUE(walker->Path.Size() == 0 || walker->Path.Last().NodeIndex != farEnd);

    // Up the ladder: letting go does not stop the climb.
    OstrakNewMovementComponent* climber = MakeCharacter(Vector(2.0f, 0.0f, 0.0f, 1.0f));
    Owner(climber)->AddTag(NameString("CanBeMoved"));
    Stick(climber, 0.0f, 1.0f);
    ASSERT_GT(climber->Path.Size(), 0);
    EXPECT_GT(Forced(climber).Destination.v[3].z, 0.5f);
    const int top = climber->Path.Last().NodeIndex;
    // For the climb the opposite is required, so both the number of points and the last node must
    // be unchanged after the release.
    const int steps = climber->Path.Size();
    Stick(climber, 0.0f, 0.0f, 0.3f);
    EXPECT_EQ(climber->Path.Size(), steps);
    EXPECT_EQ(climber->Path.Last().NodeIndex, top);
    EXPECT_TRUE(climber->MovingMarker);
}

TEST_F(OstrakNewMovementGoToTest, TheStickMovesOnlyACharacterThatMayBeMoved)
{
    BuildTwoFloors();
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(5.0f, 0.0f, 0.0f, 1.0f));
    Stick(movement, 1.0f, 0.0f);
    EXPECT_FALSE(movement->MovingMarker);
    // No order was written at all, which is more than the walker merely not moving.
    EXPECT_EQ(Forced(movement).RequestCounter, 0u);
    // A floor probe follows the floor up to eight nodes, on its level only.
    OstrakNewMovementComponent::WalkProbe probes[8];
    int32_t count = 0, end = -1;
    ASSERT_TRUE(movement->ProbeWalk(1, Vector(1.0f, 0.0f, 0.0f, 1.0f), probes, count,
                                    Vector(5.0f, 0.0f, 0.0f, 1.0f), end));
    // From x 5 the probes are the nodes at 6 to 13. Eight is also the size of the array, so the
    // walk must end there although the floor goes on to 16.
    EXPECT_EQ(count, 8);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_NEAR(probes[i].Position.x, 6.0f + i, 1e-3f) << i;
        EXPECT_NEAR(probes[i].Position.z, 0.0f, 1e-3f) << i;
    }
    EXPECT_EQ(end, probes[7].Node);
    // At x 16 the floor ends, so there is nothing to probe. The count still holds 8 from the first
    // call and has to be reset to 0 even though the probe fails.
    EXPECT_FALSE(movement->ProbeWalk(1, Vector(1.0f, 0.0f, 0.0f, 1.0f), probes, count,
                                     Vector(16.0f, 0.0f, 0.0f, 1.0f), end));
    EXPECT_EQ(count, 0);
}

}  // namespace

// Runs one stop event against a table of states. For instance, an aiming character keeps aiming
// when it stands but goes idle when it walks, and one already leaving its action gets no second
// request, so its StopRequested stays 0.
TEST_F(OstrakNewMovementGoToTest, AStopAnsweredByTheStateTheCharacterIsIn)
{
    BuildTwoFloors();
    struct Case
    {
        int32_t State;
        uint8_t Moving;
        int32_t ExpectedState;
        uint8_t ExpectedAtOnce;
        uint8_t ExpectedStopRequested;
    };
    // Standing still (no path); a character turning to a point stops there
    // whether or not it walks; leaving an action only reports it.
    const Case cases[] = {
        {OSTRAKMOVEMENTSTATE_TURNTOPOINT, 0, OSTRAKMOVEMENTSTATE_IDLE, 1, 1},
        {OSTRAKMOVEMENTSTATE_TURNTOPOINT, 1, OSTRAKMOVEMENTSTATE_IDLE, 1, 1},
        {OSTRAKMOVEMENTSTATE_AIM, 0, OSTRAKMOVEMENTSTATE_AIM, 1, 1},
        {OSTRAKMOVEMENTSTATE_AIM, 1, OSTRAKMOVEMENTSTATE_IDLE, 1, 1},
        {OSTRAKMOVEMENTSTATE_ACTION_LOOP, 0, OSTRAKMOVEMENTSTATE_ACTION_EXIT, 0, 1},
        {OSTRAKMOVEMENTSTATE_ACTION_EXIT, 0, OSTRAKMOVEMENTSTATE_ACTION_EXIT, 0, 0},
        // A simple animation without an exit part ends at once, as leaving
        // an action does.
        {OSTRAKMOVEMENTSTATE_SIMPLEANIMATION, 0, OSTRAKMOVEMENTSTATE_IDLE, 0, 0},
    };
    for (const Case& c : cases)
    {
        OstrakNewMovementComponent* movement = MakeCharacter(Vector(6.0f, 0.0f, 0.0f, 1.0f));
        movement->SetMovementState(c.State);
        // Written after the state has been set, so the row's value is the one in force when the
        // event arrives.
        movement->MovingMarker = c.Moving;
        OstrakStopRecord stop;
        movement->GetMyHost()->SendEvent(OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE, &stop, true);
        // The flag is converted to int because a uint8_t would be printed as a character.
        EXPECT_EQ(movement->MovementState, c.ExpectedState) << c.State << " moving " << int(c.Moving);
        EXPECT_EQ(stop.StoppedAtOnce, c.ExpectedAtOnce) << c.State << " moving " << int(c.Moving);
        EXPECT_EQ(movement->StopRequested, c.ExpectedStopRequested) << c.State << " moving " << int(c.Moving);
    }
}

// Neighbouring rows often differ in one field, which shows what decides: in the idle state
// ShotInProgress turns a shot with result 0 into a refusal with 4, and while suffering
// SufferInterruptible does the reverse.
TEST_F(OstrakNewMovementGoToTest, AShotOrALeanAnsweredByTheStateTheCharacterIsIn)
{
    BuildTwoFloors();
    struct Case
    {
        uint32_t Event;
        int32_t State;
        uint8_t Interruptible;
        uint8_t ShotInProgress;
        int32_t ExpectedState;
        int32_t ExpectedResult;  // the shot record's; 4 also for the leans
    };
    // A character without a body: the target lies neither ahead nor behind.
    const Case cases[] = {
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_IDLE, 0, 0, OSTRAKMOVEMENTSTATE_SHOT, 0},
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_IDLE, 0, 1, OSTRAKMOVEMENTSTATE_IDLE, 4},
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_WALK, 0, 0, OSTRAKMOVEMENTSTATE_SHOT, 0},
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_ACTION_ENTER, 0, 0, OSTRAKMOVEMENTSTATE_ACTION_ENTER, 2},
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_ACTION_LOOP, 0, 0, OSTRAKMOVEMENTSTATE_ACTION_LOOP, 4},
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_COVER_BACKTOLOOP, 0, 0, OSTRAKMOVEMENTSTATE_COVER_LEANTOATTACK, 0},
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_COVER_ATTACKIDLE, 0, 0, OSTRAKMOVEMENTSTATE_COVER_ATTACK, 0},
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_ACTION_EXIT, 0, 0, OSTRAKMOVEMENTSTATE_ACTION_EXIT, 3},
        // The simple animation has no exit part: it ends and the shot follows.
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_SIMPLEANIMATION, 0, 0, OSTRAKMOVEMENTSTATE_SHOT, 0},
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_SUFFER, 0, 0, OSTRAKMOVEMENTSTATE_SUFFER, 4},
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_SUFFER, 1, 0, OSTRAKMOVEMENTSTATE_SHOT, 0},
        {OSTRAK_EVENT_SINGLESHOT, OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ANIM, 0, 0, OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ANIM, 4},
        {OSTRAK_EVENT_BEGINCOVERLEAN, OSTRAKMOVEMENTSTATE_COVER_BACKTOLOOP, 0, 0, OSTRAKMOVEMENTSTATE_COVER_LEAN, 4},
        {OSTRAK_EVENT_BEGINCOVERLEAN, OSTRAKMOVEMENTSTATE_ACTION_LOOP, 0, 0, OSTRAKMOVEMENTSTATE_ACTION_LOOP, 4},
    };
    // One target serves all rows, six units to the right of where each walker is placed.
    OstrakItemEntity* target = MakeItem("Target", Vector(12.0f, 0.0f, 0.0f, 1.0f));
    for (const Case& c : cases)
    {
        OstrakNewMovementComponent* movement = MakeCharacter(Vector(6.0f, 0.0f, 0.0f, 1.0f));
        movement->SetMovementState(c.State);
        movement->SufferInterruptible = c.Interruptible;
        movement->ShotInProgress = c.ShotInProgress;
        OstrakShotRecord shot;
        shot.Target = target;
        // The leans get no data, so the shot record stays as it was created. The 4 expected in
        // their rows is thus its initial value and not an answer.
        movement->GetMyHost()->SendEvent(c.Event, c.Event == OSTRAK_EVENT_SINGLESHOT ? &shot : nullptr, true);
        EXPECT_EQ(movement->MovementState, c.ExpectedState) << c.Event << " in " << c.State;
        EXPECT_EQ(shot.Result, c.ExpectedResult) << c.Event << " in " << c.State;
        // The target is remembered even in rows where the shot is refused and the state does not
        // change.
        if (c.Event == OSTRAK_EVENT_SINGLESHOT)
            EXPECT_EQ(movement->AimTarget.Get(), target) << c.State;
    }
}

// Two conditions must hold together: the action is running and the state counts as covered. The
// loop row passes only while running, and with a running action the lean still counts, but
// attacking or coming back to the loop does not.
TEST_F(OstrakNewMovementGoToTest, InCoverOnlyWhileTheCoverActionRunsAndTheCharacterDoesNotLeanOut)
{
    BuildTwoFloors();
    struct Case
    {
        int32_t State;
        bool Running;
        bool Expected;
    };
    const Case cases[] = {
        {OSTRAKMOVEMENTSTATE_ACTION_LOOP, true, true},       {OSTRAKMOVEMENTSTATE_ACTION_LOOP, false, false},
        {OSTRAKMOVEMENTSTATE_IDLE, true, false},             {OSTRAKMOVEMENTSTATE_COVER_ATTACK, true, false},
        {OSTRAKMOVEMENTSTATE_COVER_BACKTOLOOP, true, false}, {OSTRAKMOVEMENTSTATE_COVER_LEAN, true, true},
    };
    for (const Case& c : cases)
    {
        OstrakNewMovementComponent* movement = MakeCharacter(Vector(5.0f, 0.0f, 0.0f, 1.0f));
        OstrakItemEntity* cover = MakeItem("Cover", Vector(6.0f, 0.0f, 0.0f, 1.0f));
        QVOstrakItemAction* action = cover->AddAction("CoverAction", Vector(0.0f, 0.0f, 0.0f, 1.0f));
        action->AddTag("Cover");
        movement->SetCurrentAction(action);
        // The action, its cover flag and its running flag are all set directly, so the answer is
        // tested without a walk, a begin or a script.
        movement->CurrentActionIsCover = 1;
        action->SetIsRunning(c.Running);
        movement->SetMovementState(c.State);
        OstrakCoverInfo info;
        movement->GetMyHost()->SendEvent(OSTRAK_EVENT_ISINCOVER, &info, true);
        EXPECT_EQ(info.InCover, c.Expected) << c.State << " running " << c.Running;
        // Each row ends its action and detaches it from the walker, so no character goes into the
        // next row or teardown with a running action.
        action->SetIsRunning(false);
        movement->SetCurrentAction(nullptr);
    }
}

// Starting in the loop skips the way in but not the beginning itself: the action must run, know
// its user, call its script's OnBegin and count as cover at once.
TEST_F(OstrakNewMovementGoToTest, StartedInItsLoopACoverActionBeginsAndCoversTheCharacter)
{
    BuildTwoFloors();
    gLua.RegisterClass("LoopCover", "QVOstrakItemAction");
    ASSERT_EQ(gLua.Execute("function LoopCover:OnInit() end\n"
                           "function LoopCover:IsEnabled(user) return true end\n"
                           "function LoopCover:OnBegin(user) LoopCoverBegun = true end\n"),
              1);
    OstrakNewMovementComponent* movement = MakeCharacter(Vector(5.0f, 0.0f, 0.0f, 1.0f));
    OstrakItemEntity* cover = MakeItem("Cover", Vector(6.0f, 0.0f, 0.0f, 1.0f));
    QVOstrakItemAction* action = cover->AddAction("LoopCover", Vector(0.0f, 0.0f, 0.0f, 1.0f));
    // Marked as cover through its setter, without the "Cover" tag used elsewhere, and this is
    // enough for the cover query below.
    action->SetIsCover(true);
    ActionStartRequest start;
    start.Action = action;
    start.ThroughMovement = 1;
    start.StartInLoop = 1;
    movement->GetMyHost()->SendEvent(OSTRAK_EVENT_START_ACTION, &start, true);
    EXPECT_EQ(movement->MovementState, OSTRAKMOVEMENTSTATE_ACTION_LOOP);
    EXPECT_TRUE(action->GetIsRunning());
    EXPECT_EQ(action->GetUser(), movement->GetGameEntity());
    // Its script heard the beginning.
    ASSERT_EQ(gLua.Execute("assert(LoopCoverBegun == true)\n"), 1);
    OstrakCoverInfo info;
    movement->GetMyHost()->SendEvent(OSTRAK_EVENT_ISINCOVER, &info, true);
    EXPECT_TRUE(info.InCover);
    action->SetIsRunning(false);
    movement->SetCurrentAction(nullptr);
}
