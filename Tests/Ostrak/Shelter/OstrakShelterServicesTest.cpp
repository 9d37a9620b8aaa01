// The shelter graph's services: cell occupancy with its notifications and the
// separation of characters standing on top of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
// Answers the character's walking node and conflict priority, and notes
// the enter and leave notifications it receives.
class CharacterProbe : public OstrakComponent
{
public:
    // The log may be null, in which case enter and leave events are dropped. Log and name are kept
    // as bare pointers, so both must outlive the probe; the tests pass string literals and a
    // vector declared before the characters.
    CharacterProbe(int32_t node, uint32_t priority, std::vector<std::string>* log, const char* name)
        : Node(node), Priority(priority), Log(log), Name(name)
    {
        // HandleEvent tells these four ids apart with a catch-all last branch, so an id added here
        // needs a branch of its own there.
        EventList.Add(OSTRAK_EVENT_GETOCCUPIEDWALKINGNODE);
        EventList.Add(OSTRAK_EVENT_GETCONCLICTRESOLUTIONPRIORITY);
        EventList.Add(OSTRAK_EVENT_DWELLERENTERSROOM);
        EventList.Add(OSTRAK_EVENT_DWELLERLEAVESROOM);
    }
    const char* GetClassName() const override { return "CharacterProbe"; }
    // The meaning of data depends on the id: for the two queries it points to the number to fill
    // in, for the two notifications it is the entity that entered or left.
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        if (id == OSTRAK_EVENT_GETOCCUPIEDWALKINGNODE)
            *static_cast<int32_t*>(data) = Node;
        else if (id == OSTRAK_EVENT_GETCONCLICTRESOLUTIONPRIORITY)
            *static_cast<uint32_t*>(data) = Priority;
        else if (Log)
        {
            const Entity* subject = static_cast<Entity*>(data);
            // Anything that isn't the enter event is written as a leave. The line reads listener,
            // action, subject, so "B leave A" means that B was told of A's leaving.
            Log->push_back(std::string(Name) + (id == OSTRAK_EVENT_DWELLERENTERSROOM ? " enter " : " leave ") +
                           subject->GetName().GetTextSafe());
        }
    }
    int32_t Node;
    uint32_t Priority;
    std::vector<std::string>* Log;
    const char* Name;
};

using ShelterTest::Link;

class OstrakShelterServicesTest : public ShelterTest::UnitCellFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        RoomTemplate.SetName("Rooms/Probe");
        CharacterTemplate.SetName("Chars/Probe");
        // A Simple walk along x 0..10 at z 0 of a room 0..10 x 0..8: nodes at
        // every whole x.
        RoomTemplate.RoomWalkLinks.Add(Link(0.0f, 0.0f, 1.0f, 0.0f, OSTRAK_LINK_SIMPLE));
        // The link's fractions are scaled by the box set on the next line: 0.0 to 1.0 of width 10
        // gives ten segments and eleven nodes. The box therefore has to be set before Graph.Build.
        Entity* room = gEntityManager.CreateEntity(&RoomTemplate, nullptr, Matrix::ONE, 0);
        room->SetLocalBoundingBox(BoundingBox4(Vector(0, -1, 0, 1), Vector(10, 1, 8, 1)));
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(room)));
        Graph.Build(Rooms);
    }

    // With false as first argument disabled nodes are found as well, so a test can still address a
    // node that it has switched off.
    int NodeAtX(float x) { return Graph.FindNearestNode2D(false, x, 0.0f); }
    // Position and node are independent: x is where the character stands, node is only what its
    // probe answers when asked, with -1 for none. The order of the calls is the order in
    // Characters, which decides who moves between equal priorities.
    OstrakGameEntity* Character(const char* name, float x, int32_t node, uint32_t priority = 0,
                                std::vector<std::string>* log = nullptr)
    {
        auto* e = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&CharacterTemplate, nullptr,
                                                                               Matrix::ONE, 0));
        e->SetName(name);
        e->SetGlobalPosition(Vector(x, 0.0f, 0.0f, 1.0f));
        e->GetHost().AddComponent(new CharacterProbe(node, priority, log, name));
        Characters.Add(SafePointer<OstrakGameEntity>(e));
        return e;
    }

    OstrakRoomEntityTemplate RoomTemplate;
    OstrakGameEntityTemplate CharacterTemplate;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    DynArray<SafePointer<OstrakGameEntity>> Characters;
    // This graph stands alone. Tests that need the scene build the scene's own graph from the same
    // Rooms, and node numbers or cells should be taken from the graph under test.
    Ostrak Graph;
};
}  // namespace

TEST_F(OstrakShelterServicesTest, EnteringAndLeavingACellTellEveryOccupantAndTheFirstWatcher)
{
    std::vector<std::string> log;
    // Cells are one unit wide, so x 2.2 and 2.4 both fall into the cell from 2 to 3.
    OstrakGameEntity* a = Character("A", 2.2f, -1, 0, &log);
    OstrakGameEntity* b = Character("B", 2.4f, -1, 0, &log);
    OstrakGameEntity* watcher = Character("W", 0.0f, -1, 0, &log);
    OstrakCellDescriptor* cell = Graph.GetCellAt(2.2f, 0.5f, false);
    ASSERT_NE(cell, nullptr);
    // The watcher is put on the list directly and never enters the cell, so it shows up in the log
    // without counting as an occupant.
    cell->Watchers.Add(SafePointer<Entity>(watcher));

    Graph.EnterCell(a, 2.2f, 0.5f);
    Graph.EnterCell(b, 2.4f, 0.5f);
    EXPECT_EQ(a->OccupiedCell, cell);
    EXPECT_EQ(b->OccupiedCell, cell);
    ASSERT_EQ(cell->Occupants.Size(), 2);
    Graph.LeaveCell(a, cell);
    // The order matters. An entrant is already registered when the occupants are told, so A hears
    // of its own entry; a leaver is told before it is taken out, so A also hears of its own
    // leaving. The watcher comes after the occupants each time.
    EXPECT_EQ((std::vector<std::string>{"A enter A", "W enter A", "A enter B", "B enter B", "W enter B",
                                        "A leave A", "B leave A", "W leave A"}),
              log);
    ASSERT_EQ(cell->Occupants.Size(), 1);
    EXPECT_EQ(cell->Occupants[0].Get(), b);

    // Outside the grid nothing is registered.
    OstrakGameEntity* far = Character("F", 0.0f, -1);
    // The grid reaches 100 units beyond the room, so its left border is at x -100 and -500 has no
    // cell.
    Graph.EnterCell(far, -500.0f, 0.0f);
    EXPECT_EQ(far->OccupiedCell, nullptr);
}

TEST_F(OstrakShelterServicesTest, ADestroyedEntityLeavesItsCellThroughTheScene)
{
    OstrakScene::Create(NameString(), NameString());
    std::vector<std::string> log;
    OstrakGameEntity* a = Character("A", 2.2f, -1, 0, &log);
    OstrakGameEntity* b = Character("B", 2.4f, -1, 0, &log);
    // Destroying an entity can only reach a cell through the global scene, so the characters must
    // enter cells of the scene's graph, not of the fixture's.
    Ostrak* graph = gOstrakScene->GetShelter();
    graph->Build(Rooms);
    graph->EnterCell(a, 2.2f, 0.5f);
    graph->EnterCell(b, 2.4f, 0.5f);
    OstrakCellDescriptor* cell = static_cast<OstrakCellDescriptor*>(b->OccupiedCell);
    // Drops the enter lines of A and B, so that the comparison below sees only what the
    // destruction causes.
    log.clear();
    gEntityManager.DestroyEntity(b);
    // B's own components are gone by then: only A hears of it.
    EXPECT_EQ((std::vector<std::string>{"A leave B"}), log);
    ASSERT_EQ(cell->Occupants.Size(), 1);
    // The graph goes first: A forgets its cell.
    OstrakScene::Destroy();
    EXPECT_EQ(a->OccupiedCell, nullptr);
}

TEST_F(OstrakShelterServicesTest, TheLowerPriorityMovesAndEqualPriorityMovesTheEarlier)
{
    struct Case
    {
        uint32_t PriorityA;
        uint32_t PriorityB;
        const char* Mover;
    };
    // The two stand 0.5 apart on one node. Equal priorities move A, created first; 1 against 2
    // moves A as the lower; 3 against 1 moves B.
    const Case cases[] = {{0, 0, "A"}, {1, 2, "A"}, {3, 1, "B"}};
    const int node = NodeAtX(5.0f);
    for (const Case& c : cases)
    {
        // This only empties the list. The entities of the previous case still exist, but
        // ResolveOverlaps looks at nothing beyond the list it is given.
        Characters.Clear();
        Character("A", 5.0f, node, c.PriorityA);
        Character("B", 5.5f, node, c.PriorityB);
        DynArray<OstrakPositionConflict> conflicts;
        Graph.ResolveOverlaps(Characters, conflicts, true);
        ASSERT_EQ(conflicts.Size(), 1) << c.Mover;
        EXPECT_STREQ(conflicts[0].Entity->GetName().GetTextSafe(), c.Mover);
        EXPECT_EQ(conflicts[0].Node, node);
        // A neighbour 1 or more from the claimer: B at 5.5 leaves only x 4.
        const float x = Graph.GetNode(conflicts[0].TargetNode).Position[0];
        if (c.Mover[0] == 'A')
        {
            EXPECT_EQ(x, 4.0f);
        }
        else
        {
            EXPECT_TRUE(x == 4.0f || x == 6.0f) << x;
        }
        EXPECT_EQ(conflicts[0].TargetPosition, Vector(x, 0.0f, 0.0f, 1.0f));
    }
}

TEST_F(OstrakShelterServicesTest, OnlyFlaggedCharactersTakePartUnlessForced)
{
    const int node = NodeAtX(5.0f);
    OstrakGameEntity* a = Character("A", 5.0f, node);
    OstrakGameEntity* b = Character("B", 5.5f, node);
    DynArray<OstrakPositionConflict> conflicts;
    Graph.ResolveOverlaps(Characters, conflicts, false);
    EXPECT_EQ(conflicts.Size(), 0);
    // One flagged character is not enough: both sides of a pair need the flag before a conflict is
    // reported.
    a->ResolvePositionConflicts = true;
    Graph.ResolveOverlaps(Characters, conflicts, false);
    EXPECT_EQ(conflicts.Size(), 0);
    b->ResolvePositionConflicts = true;
    Graph.ResolveOverlaps(Characters, conflicts, false);
    EXPECT_EQ(conflicts.Size(), 1);

    // Adjacent nodes 1.5 apart are no conflict; 0.9 apart are.
    Characters.Clear();
    Character("C", 5.0f, node);
    Character("D", 6.5f, NodeAtX(6.0f));
    // The list still holds the conflict found above, so it is emptied before the next count.
    conflicts.Clear();
    Graph.ResolveOverlaps(Characters, conflicts, true);
    EXPECT_EQ(conflicts.Size(), 0);
    Characters.Clear();
    // Being on different nodes doesn't help here: 6.1 - 5.2 = 0.9 is below the distance of 1,
    // whereas 5.0 and 6.5 above were 1.5 apart.
    Character("C", 5.2f, node);
    Character("D", 6.1f, NodeAtX(6.0f));
    Graph.ResolveOverlaps(Characters, conflicts, true);
    EXPECT_EQ(conflicts.Size(), 1);
}

TEST_F(OstrakShelterServicesTest, TheSearchForAFreeNodeCrossesOnlySimpleAndDoorOutLinks)
{
    // The first link out of x 0 gets each class; x 1 is too close to the
    // claimer at 0.3, so the mover lands on x 2 or nowhere.
    struct Case
    {
        uint32_t LinkClass;
        bool Found;
    };
    const Case cases[] = {{OSTRAK_LINK_SIMPLE, true},  {OSTRAK_LINK_DOOROUT, true}, {OSTRAK_LINK_STAIRS, false},
                          {OSTRAK_LINK_LADDER, false}, {OSTRAK_LINK_DOORIN, false}, {OSTRAK_LINK_HOLE, false}};
    const int start = NodeAtX(0.0f);
    OstrakWalkingNode& node = Graph.GetNode(start);
    // The walk's end node has a single edge, so changing the class of Edges[0] controls the only
    // way out of x 0.
    ASSERT_EQ(node.EdgeCount, 1);
    for (const Case& c : cases)
    {
        // Only the outgoing direction changes; the edge from x 1 back to x 0 keeps its class. Each
        // case overwrites the class left by the one before.
        node.Edges[0].LinkClass = c.LinkClass;
        Characters.Clear();
        Character("A", 0.0f, start);
        Character("B", 0.3f, start);
        DynArray<OstrakPositionConflict> conflicts;
        Graph.ResolveOverlaps(Characters, conflicts, true);
        // If no free node can be reached, the overlap yields no entry at all, rather than an entry
        // without a target.
        ASSERT_EQ(conflicts.Size(), c.Found ? 1 : 0) << c.LinkClass;
        if (c.Found)
        {
            EXPECT_STREQ(conflicts[0].Entity->GetName().GetTextSafe(), "A");
            // Distances from B at 0.3 are 0.7 for x 1 and 1.7 for x 2, so the search has to pass
            // through x 1 although it can't stop there.
            EXPECT_EQ(conflicts[0].TargetNode, NodeAtX(2.0f));
        }
    }
}

TEST_F(OstrakShelterServicesTest, ThreeHundredCharactersOnOneNode)
{
    // More characters than a byte can number: every claim stays distinct.
    const int node = NodeAtX(5.0f);
    // Positions run from 5.0 to 5.299, so every pair is closer than 1. Priorities cycle through 0,
    // 1 and 2, which mixes the priority rule with the rule for equals.
    for (int i = 0; i < 300; ++i)
        Character("C", 5.0f + 0.001f * static_cast<float>(i), node, static_cast<uint32_t>(i % 3));
    DynArray<OstrakPositionConflict> conflicts;
    Graph.ResolveOverlaps(Characters, conflicts, true);
    // Each of the other 299 moves to a neighbour 1 or more from the claimer.
    ASSERT_EQ(conflicts.Size(), 299);
    for (const OstrakPositionConflict& conflict : conflicts)
    {
        ASSERT_NE(conflict.Entity, nullptr);
        const float x = Graph.GetNode(conflict.TargetNode).Position[0];
        EXPECT_TRUE(x == 4.0f || x == 6.0f) << x;
    }
}

TEST_F(OstrakShelterServicesTest, ReachableNodesStopAtExcludedLinksRefusalsAndDisabledNodes)
{
    // Refuses each link that leads into the node at x Refused. The default of -1 matches no node
    // on this walk, which starts at x 0.
    struct RefuseInto : public OstrakPathQuery
    {
        bool IsLinkAllowed(const OstrakWalkingEdge&, const OstrakWalkingNode&, const OstrakWalkingNode& to) override
        {
            return to.Position[0] != Refused;
        }
        float GetLinkCostFactor(const OstrakWalkingEdge&, const OstrakWalkingNode&, const OstrakWalkingNode&) override
        {
            return 1.0f;
        }
        float Refused = -1.0f;
    };
    // Runs the collection from (x, 0) and turns the resulting bit set into sorted x positions,
    // which are easier to compare than node numbers.
    auto reached = [&](uint32_t mask, OstrakPathQuery* filter, float x) {
        // One bit per node. The array is not initialised here, so CollectReachableNodes has to
        // write every word, including those without a reachable node.
        uint32_t set[OSTRAK_MAX_WALKING_NODES / 32];
        Graph.CollectReachableNodes(mask, set, filter, x, 0.0f);
        std::vector<int> xs;
        for (int n = 0; n < static_cast<int>(OSTRAK_MAX_WALKING_NODES); ++n)
            if (set[n >> 5] & (1u << (n & 31)))
                xs.push_back(static_cast<int>(Graph.GetNode(n).Position[0]));
        // Node numbers don't follow x, because after node 0 they are handed out downwards from
        // 1023; without sorting, x 10 would come right after x 0.
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    EXPECT_EQ(reached(0, nullptr, 0.2f).size(), 11u);
    // The link between x 5 and 6 carries mask 4 both ways.
    for (int from : {5, 6})
    {
        OstrakWalkingNode& node = Graph.GetNode(NodeAtX(static_cast<float>(from)));
        // 11 - from turns 5 into 6 and 6 into 5, so each pass marks the edge that leads to the
        // other side of the cut.
        for (int e = 0; e < node.EdgeCount; ++e)
            if (node.Edges[e].Target == NodeAtX(static_cast<float>(11 - from)))
                node.Edges[e].Mask = 4;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), reached(4, nullptr, 0.2f));
    // A link is excluded as soon as its mask shares one bit with the given mask: 4 | 1 still
    // blocks mask 4, while 1 alone in the next check blocks nothing.
    EXPECT_EQ((std::vector<int>{6, 7, 8, 9, 10}), reached(4 | 1, nullptr, 9.0f));
    EXPECT_EQ(reached(1, nullptr, 0.2f).size(), 11u);
    RefuseInto filter;
    filter.Refused = 3.0f;
    EXPECT_EQ((std::vector<int>{0, 1, 2}), reached(0, &filter, 0.2f));
    // A disabled node is in the set but not passed through; the start is the
    // nearest enabled node.
    Graph.GetNode(NodeAtX(2.0f)).DisabledCount = 1;
    EXPECT_EQ((std::vector<int>{0, 1, 2}), reached(0, nullptr, 0.2f));
    // The node at x 2 is nearest to 2.1 but disabled, so the search starts at x 3, 0.9 away,
    // rather than at x 1, 1.1 away. It then touches x 2 without passing it and ends at 5, before
    // the masked link.
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5}), reached(4, nullptr, 2.1f));
}

TEST_F(OstrakShelterServicesTest, AReachableRoomHasAReachableEndOfItsFloorsNearestEdge)
{
    OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
    Ostrak* graph = scene->GetShelter();
    graph->Build(Rooms);
    // A floor at z 0 and walls at x 3 and 7: rooms [0, 3], [3, 7], [7, 10].
    auto rectangle = [](float left, float bottom, float right, float top) {
        OstrakOccluder o;
        o.Left = left;
        o.Bottom = bottom;
        o.Right = right;
        o.Top = top;
        return o;
    };
    scene->GetStaticOccluders().Add(rectangle(0.0f, -0.1f, 10.0f, 0.1f));
    scene->GetStaticOccluders().Add(rectangle(2.95f, 0.5f, 3.05f, 3.5f));
    scene->GetStaticOccluders().Add(rectangle(6.95f, 0.5f, 7.05f, 3.5f));
    // Needs both the built graph and the occluders: floors give the levels, walls split them and
    // the nodes give the walking range.
    scene->BuildLevelsAndRooms();
    ASSERT_EQ(scene->GetRooms().Size(), 3);
    auto reachable = [&](uint32_t mask) {
        DynArray<int32_t> rooms;
        graph->CollectReachableRooms(mask, rooms, nullptr, 0.2f, 0.0f);
        std::vector<int> sorted(rooms.begin(), rooms.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    };
    EXPECT_EQ((std::vector<int>{0, 1, 2}), reachable(0));
    // Cut between x 5 and 6: the middle room still has its edge's end x 5.
    for (int from : {5, 6})
    {
        // The node is looked up in the scene's graph here; NodeAtX would answer for the fixture's
        // own one.
        OstrakWalkingNode& node = graph->GetNode(graph->FindNearestNode2D(false, static_cast<float>(from), 0.0f));
        for (int e = 0; e < node.EdgeCount; ++e)
            if (graph->GetNode(node.Edges[e].Target).Position[0] == static_cast<float>(11 - from))
                node.Edges[e].Mask = 4;
    }
    // Room 2 covers x 7 to 10, all beyond the cut, so none of its nodes can be reached from x 0.2.
    EXPECT_EQ((std::vector<int>{0, 1}), reachable(4));
}
