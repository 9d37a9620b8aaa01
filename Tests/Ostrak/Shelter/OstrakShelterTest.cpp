// The shelter graph (cells, walk-link sampling, doors, pools), the room
// entity's construction queries and the scene's level initialisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Support/SampleDataTestSupport.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
// A copy of one console line, kept so that it can be searched after the call that wrote it has
// returned.
struct LogLine
{
    uint8_t Severity;
    std::string Text;
};
// Global because the console callback is a plain function without a context argument. SetUp
// empties it for each fixture test and the sample test does so itself.
std::vector<LogLine> gLines;
void RecordLine(uint8_t severity, uint8_t, const char* text) { gLines.push_back({severity, text}); }

// Counts the lines of one severity that begin with the given text. What follows the prefix is
// ignored, so a check needn't spell out the variable rest of a message.
int CountLines(const std::string& start, uint8_t severity)
{
    int count = 0;
    for (const LogLine& line : gLines)
        if (line.Severity == severity && line.Text.compare(0, start.size(), start) == 0)
            ++count;
    return count;
}

using ShelterTest::Link;

class OstrakShelterTest : public ShelterTest::UnitCellFixture
{
protected:
    // The callback is installed last, so lines written while the base fixture starts up are not
    // counted by a test.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        RoomTemplate.SetName("Rooms/Probe");
        ItemTemplate.SetName("Items/Probe");
        gLines.clear();
        GameConsole::SetCallback(&RecordLine);
    }
    void TearDown() override
    {
        // Removed before the base fixture shuts down, so lines written during the shutdown don't
        // reach the recorder.
        GameConsole::SetCallback(nullptr);
        UnitCellFixture::TearDown();
    }

    // A room whose own box spans x0..x1, y -1..1, z0..z1 (no "~Base").
    OstrakRoomEntity* MakeRoom(float x0, float z0, float x1, float z1, OstrakRoomEntityTemplate* t = nullptr)
    {
        // Without a template of its own the room uses the shared RoomTemplate, so links added to
        // that one count for each such room in the test.
        Entity* e = gEntityManager.CreateEntity(t ? t : &RoomTemplate, nullptr, Matrix::ONE, 0);
        e->SetName("Room");
        e->SetLocalBoundingBox(BoundingBox4(Vector(x0, -1, z0, 1), Vector(x1, 1, z1, 1)));
        // Graph.Build and the scene tests' checks work from this list; its index is the creation
        // order, so Rooms[0] is the first room made.
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(e)));
        return static_cast<OstrakRoomEntity*>(e);
    }
    // The item gets neither a local box nor a tag here; tests that depend on those set them
    // afterwards.
    OstrakItemEntity* MakeItem(const char* name, const Vector& position)
    {
        Entity* e = gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0);
        e->SetName(name);
        e->SetGlobalPosition(position);
        return static_cast<OstrakItemEntity*>(e);
    }
    // Nearest node by x and z, disabled ones included. The index goes into GetNode unchecked, so
    // call this only on a graph that has nodes: an empty one answers -1.
    static const OstrakWalkingNode& NodeAt(Ostrak& graph, float x, float z)
    {
        return graph.GetNode(graph.FindNearestNode2D(false, x, z));
    }

    OstrakRoomEntityTemplate RoomTemplate;
    OstrakItemEntityTemplate ItemTemplate;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
};

TEST_F(OstrakShelterTest, TheGridCoversTheRoomsWidenedBy100)
{
    Ostrak empty;
    // Building from no rooms is allowed and leaves a grid of 0 by 0 cells, in which each lookup
    // below has to answer null or -1 instead of reading a cell.
    empty.Build(Rooms);
    EXPECT_EQ(empty.GetCellCountX(), 0);
    EXPECT_EQ(empty.GetCellCountZ(), 0);
    EXPECT_EQ(empty.GetCellAt(0, 0, true), nullptr);
    EXPECT_EQ(empty.GetCellSafe(0, 0), nullptr);
    EXPECT_EQ(empty.FindNearestNode(false, 0, 0, 0), -1);
    EXPECT_EQ(empty.GetUsedNodeCount(), 0);

    MakeRoom(0, 0, 10, 8);
    Ostrak graph;
    graph.Build(Rooms);
    EXPECT_EQ(graph.GetOrigin(), Vector(-100, 0, -100, 1));
    // Width 10 plus 100 on either side gives 210 columns; depth 8 gives 208 rows in the same way.
    EXPECT_EQ(graph.GetCellCountX(), 210);
    EXPECT_EQ(graph.GetCellCountZ(), 208);
    // Both coordinates are 100.5 from the origin, so column and row are 100, and the index is row
    // * columns + column = 100 * 210 + 100 = 21100.
    EXPECT_EQ(graph.GetCellIndexAt(0.5f, 0.5f, false), 21100);
    // Unclamped indices leave the grid; clamped ones stay on its border.
    EXPECT_EQ(graph.GetCellIndexXAt(-150.0f), -50);
    // Clamping changes only the column here, from -50 to 0; the row stays 100.
    EXPECT_EQ(graph.GetCellIndexAt(-150.0f, 0.5f, true), 0 + 210 * 100);
    EXPECT_EQ(graph.GetCellAt(-150.0f, 0.5f, false), nullptr);
    ASSERT_NE(graph.GetCellAt(0.5f, 0.5f, false), nullptr);
    EXPECT_EQ(graph.GetCellAt(0.5f, 0.5f, false)->GetCenter(), Vector(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(graph.GetCellSafe(210, 0), nullptr);
    // The parameters are unsigned, so -1 arrives as a huge number and is rejected like the column
    // just past the end.
    EXPECT_EQ(graph.GetCellSafe(static_cast<uint32_t>(-1), 0), nullptr);
    // The bounds are inclusive and cover y as well: the box's y 1 widened by 100 gives 101, and
    // this point lies exactly on the corner.
    EXPECT_TRUE(graph.IsInBoundsOfOstrak(Vector(110, 101, 108, 1)));
    EXPECT_FALSE(graph.IsInBoundsOfOstrak(Vector(110.5f, 0, 0, 1)));

    // Outermost: a room cell with a side neighbour lacking a room.
    OstrakRoomEntity* room = Rooms[0].Get();
    // Two groups in row 5: cells 0 and 1 at the grid's border, and cells 100 to 102 in its middle.
    // Rows 4 and 6 stay without rooms.
    graph.GetCellSafe(0, 5)->SetRoom(room);
    graph.GetCellSafe(1, 5)->SetRoom(room);
    graph.GetCellSafe(100, 5)->SetRoom(room);
    graph.GetCellSafe(101, 5)->SetRoom(room);
    graph.GetCellSafe(102, 5)->SetRoom(room);
    EXPECT_TRUE(graph.IsOutermostCell(0, 5));
    EXPECT_TRUE(graph.IsOutermostCell(1, 5));
    // Cell 101 has rooms left and right, and the roomless cells above and below it don't count.
    // Cell 50 has no room itself, and -1 is outside the grid, so neither is outermost.
    EXPECT_FALSE(graph.IsOutermostCell(101, 5));
    EXPECT_FALSE(graph.IsOutermostCell(50, 5));
    EXPECT_FALSE(graph.IsOutermostCell(-1, 5));
}

TEST_F(OstrakShelterTest, WalkLinksAreSampledInOneUnitSteps)
{
    // Room 0..10 in x, 0..8 in z: fractions times (10, 2, 8).
    RoomTemplate.RoomWalkLinks.Add(Link(0.1f, 0.0f, 0.36f, 0.0f, OSTRAK_LINK_SIMPLE, 4, true));  // 2.6 units
    RoomTemplate.RoomWalkLinks.Add(Link(0.9f, 0.0f, 0.9f, 0.5f, OSTRAK_LINK_LADDER));            // vertical
    RoomTemplate.RoomWalkLinks.Add(Link(0.6f, 0.25f, 0.64f, 0.25f, OSTRAK_LINK_SIMPLE));         // 0.4 units
    RoomTemplate.RoomDisablePoints.Add(OstrakRoomDisablePoint());
    // The point is a fraction of the box too: (0.9, 0.5, 0.5) becomes x 9, y 0, z 4, which is the
    // upper end of the ladder.
    RoomTemplate.RoomDisablePoints[0].DisablePoint = Vector(0.9f, 0.5f, 0.5f, 0);
    MakeRoom(0, 0, 10, 8);
    Ostrak graph;
    graph.Build(Rooms);

    // Nodes at x 1, 2, 3, 4 (0.4 beyond LinkTo), handed out 0, 1023, 1022, 1021.
    const int expected[] = {0, 1023, 1022, 1021};
    for (int k = 0; k < 4; ++k)
    {
        const int node = graph.FindNearestNode2D(false, 1.0f + static_cast<float>(k), 0.0f);
        EXPECT_EQ(node, expected[k]) << k;
        EXPECT_FLOAT_EQ(graph.GetNode(node).Position[0], 1.0f + static_cast<float>(k));
    }
    const OstrakWalkingNode& first = graph.GetNode(0);
    // The walk's first node has only the edge onwards. Mask, mandatory flag and class come from
    // the link; the cost is the length of one step.
    ASSERT_EQ(first.EdgeCount, 1);
    EXPECT_EQ(first.Edges[0].Target, 1023);
    EXPECT_EQ(first.Edges[0].Mask, 4u);
    EXPECT_EQ(first.Edges[0].Mandatory, 1);
    EXPECT_EQ(first.Edges[0].Cost, 1.0f);
    const OstrakWalkingNode& second = graph.GetNode(1023);
    ASSERT_EQ(second.EdgeCount, 2);
    // The edge back to the previous node is stored before the edge onwards. Both directions of one
    // segment share a link index, while the next segment gets another.
    EXPECT_EQ(second.Edges[0].Target, 0);
    EXPECT_EQ(second.Edges[0].LinkIndex, first.Edges[0].LinkIndex);
    EXPECT_NE(second.Edges[1].LinkIndex, first.Edges[0].LinkIndex);
    OstrakEdgeRecord* record = graph.GetEdgeRecord(first.Edges[0].EdgeRecordIndex);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->OwnerRoom.Get(), Rooms[0].Get());
    EXPECT_EQ(graph.GetEdgeRecord(-1), nullptr);

    // The ladder is one segment from z 0 to z 4; its top node is disabled.
    const OstrakWalkingNode& bottom = NodeAt(graph, 9.0f, 0.0f);
    ASSERT_EQ(bottom.EdgeCount, 1);
    EXPECT_EQ(bottom.Edges[0].LinkClass, static_cast<uint32_t>(OSTRAK_LINK_LADDER));
    const OstrakWalkingNode& top = graph.GetNode(bottom.Edges[0].Target);
    EXPECT_FLOAT_EQ(top.Position[2], 4.0f);
    EXPECT_EQ(top.DisabledCount, 1);
    // With true as first argument disabled nodes are skipped, so even a search at the ladder's
    // exact top finds a different node.
    EXPECT_NE(graph.FindNearestNode(true, 9.0f, 0.0f, 4.0f), bottom.Edges[0].Target);
    // The 0.4-unit link rounds to no step in x: both ends of its one
    // segment are the start point, one node and no edge to itself.
    const OstrakWalkingNode& shortStart = NodeAt(graph, 6.0f, 2.0f);
    EXPECT_FLOAT_EQ(shortStart.Position[0], 6.0f);
    EXPECT_EQ(shortStart.EdgeCount, 0);
    // Four on the first link, two on the ladder and one for the short link. The count is taken
    // before the calls below, which add nodes of their own.
    EXPECT_EQ(graph.GetUsedNodeCount(), 7);

    // Ends 0.3 apart share a node, 0.4 apart do not.
    const int a = graph.FindOrCreateNode(5.0f, 0.0f, 6.0f);
    // FindOrCreateNode reuses a node that is close enough, which is how separate links whose ends
    // meet become connected.
    EXPECT_EQ(graph.FindOrCreateNode(5.3f, 0.0f, 6.0f), a);
    EXPECT_NE(graph.FindOrCreateNode(5.0f, 0.0f, 6.4f), a);
}

TEST_F(OstrakShelterTest, LinkIndicesAreSharedOnlyAlongStairs)
{
    RoomTemplate.RoomWalkLinks.Add(Link(0.0f, 0.0f, 0.3f, 0.0f, OSTRAK_LINK_SIMPLE));    // x 0..3: 3 segments
    // The three flights of stairs start where the simple link ends and continue each other, each
    // rising one unit: 0.125 of depth 8 is 1.
    RoomTemplate.RoomWalkLinks.Add(Link(0.3f, 0.0f, 0.4f, 0.125f, OSTRAK_LINK_STAIRS));  // x 3..4, z 0..1
    RoomTemplate.RoomWalkLinks.Add(Link(0.4f, 0.125f, 0.5f, 0.25f, OSTRAK_LINK_STAIRS));
    RoomTemplate.RoomWalkLinks.Add(Link(0.5f, 0.25f, 0.6f, 0.375f, OSTRAK_LINK_STAIRS));
    MakeRoom(0, 0, 10, 8);
    Ostrak graph;
    graph.Build(Rooms);
    std::vector<uint32_t> simple;
    for (int k = 0; k < 3; ++k)
    {
        const OstrakWalkingNode& node = NodeAt(graph, static_cast<float>(k), 0.0f);
        // The last edge is the one leading onwards, since the edge back is added first; for k = 0
        // it is the only edge.
        simple.push_back(node.Edges[node.EdgeCount - 1].LinkIndex);
    }
    EXPECT_NE(simple[0], simple[1]);
    EXPECT_NE(simple[1], simple[2]);
    EXPECT_NE(simple[0], simple[2]);
    // Every stairs segment keeps the last Simple segment's index.
    for (int k = 3; k < 6; ++k)
    {
        // The stairs' lower ends lie at (3, 0), (4, 1) and (5, 2), so z is k - 3.
        const OstrakWalkingNode& node = NodeAt(graph, static_cast<float>(k), static_cast<float>(k - 3));
        const OstrakWalkingEdge& up = node.Edges[node.EdgeCount - 1];
        EXPECT_EQ(up.LinkClass, static_cast<uint32_t>(OSTRAK_LINK_STAIRS)) << k;
        EXPECT_EQ(up.LinkIndex, simple[2]) << k;
    }
    // Six segments use three indices in all, one for each simple segment, because the stairs take
    // none from the pool.
    EXPECT_EQ(graph.GetFreeLinkIndexCount(), 8192 - 3);
}

TEST_F(OstrakShelterTest, ANinthEdgeIsDroppedWithAnError)
{
    // Nine links from the centre (5, 4) outwards.
    const float ends[9][2] = {{0.6f, 0.5f}, {0.4f, 0.5f}, {0.5f, 0.625f}, {0.5f, 0.375f}, {0.6f, 0.625f},
                              {0.4f, 0.625f}, {0.6f, 0.375f}, {0.4f, 0.375f}, {0.5f, 0.75f}};
    // Ladder links make a single segment whatever their length, so each of the nine adds exactly
    // one edge at the centre, even the last one, which is two units long.
    for (const auto& end : ends)
        RoomTemplate.RoomWalkLinks.Add(Link(0.5f, 0.5f, end[0], end[1], OSTRAK_LINK_LADDER));
    MakeRoom(0, 0, 10, 8);
    Ostrak graph;
    graph.Build(Rooms);
    const OstrakWalkingNode& centre = NodeAt(graph, 5.0f, 4.0f);
    // A node holds at most eight edges. The links are added in the order of the table, so it is
    // the last, to (5, 6), that finds no room.
    EXPECT_EQ(centre.EdgeCount, 8);
    EXPECT_EQ(CountLines("Too many edges in a single graph node", 4), 1);
    // The ninth link exists one way only: from its far end back to the centre.
    const OstrakWalkingNode& far = NodeAt(graph, 5.0f, 6.0f);
    ASSERT_EQ(far.EdgeCount, 1);
    EXPECT_EQ(graph.GetNode(far.Edges[0].Target).Position[2], 4.0f);
}

TEST_F(OstrakShelterTest, DoorsTurnSimpleLinksIntoDoorLinks)
{
    RoomTemplate.RoomWalkLinks.Add(Link(0.0f, 0.0f, 0.2f, 0.0f, OSTRAK_LINK_SIMPLE));    // x 0..2
    RoomTemplate.RoomWalkLinks.Add(Link(0.5f, 0.0f, 0.6f, 0.125f, OSTRAK_LINK_STAIRS));  // x 5..6
    MakeRoom(0, 0, 10, 8);
    Ostrak graph;
    graph.Build(Rooms);
    // Both doors stand at the middle node of the simple link, x 1, to show what a second
    // registration does.
    OstrakItemEntity* door = MakeItem("DoorA", Vector(1, 0, 0, 1));
    OstrakItemEntity* second = MakeItem("DoorB", Vector(1, 0, 0, 1));
    const int middle = graph.FindNearestNode2D(false, 1.0f, 0.0f);
    graph.RegisterDoor(middle, door);
    const OstrakWalkingNode& node = graph.GetNode(middle);
    ASSERT_EQ(node.EdgeCount, 2);
    // The two neighbours are the walk's ends with one edge each, so their Edges[0] is the edge
    // back to the door node. Edges leaving the door node become door-out links, edges arriving
    // there door-in links.
    for (int e = 0; e < 2; ++e)
    {
        EXPECT_EQ(node.Edges[e].LinkClass, static_cast<uint32_t>(OSTRAK_LINK_DOOROUT));
        EXPECT_EQ(node.Edges[e].Mandatory, 1);
        EXPECT_EQ(node.Edges[e].Mask & OSTRAK_WALKGRAPHLINK_DOOR, static_cast<uint32_t>(OSTRAK_WALKGRAPHLINK_DOOR));
        const OstrakWalkingNode& other = graph.GetNode(node.Edges[e].Target);
        EXPECT_EQ(other.Edges[0].LinkClass, static_cast<uint32_t>(OSTRAK_LINK_DOORIN));
        EXPECT_EQ(other.Edges[0].Mandatory, 1);
    }
    EXPECT_EQ(graph.GetNodeRecordIfAny(static_cast<uint32_t>(middle))->Door.Get(), door);

    graph.RegisterDoor(middle, second);
    // The message names the newcomer first and the registered door second. The registration itself
    // doesn't change: the first door keeps the node.
    EXPECT_EQ(CountLines("Multiple door entities found at 1.000000,0.000000. First: DoorB, second: DoorA", 4), 1);
    EXPECT_EQ(graph.GetNodeRecordIfAny(static_cast<uint32_t>(middle))->Door.Get(), door);

    const int stairs = graph.FindNearestNode2D(false, 5.0f, 0.0f);
    // A door needs simple links around it. At the foot of the stairs the call only logs, and the
    // edge keeps its class and an empty mask.
    graph.RegisterDoor(stairs, second);
    EXPECT_EQ(CountLines("Door DoorB is leading directly to a non-simple movement node.", 4), 1);
    EXPECT_EQ(graph.GetNode(stairs).Edges[0].LinkClass, static_cast<uint32_t>(OSTRAK_LINK_STAIRS));
    EXPECT_EQ(graph.GetNode(stairs).Edges[0].Mask, 0u);
}

TEST_F(OstrakShelterTest, ScriptNodeEditingActsOnTheNearestNode)
{
    RoomTemplate.RoomWalkLinks.Add(Link(0.0f, 0.0f, 0.2f, 0.0f, OSTRAK_LINK_SIMPLE));
    MakeRoom(0, 0, 10, 8);
    Ostrak graph;
    graph.Build(Rooms);
    // The point needn't hit the node: 1.1 resolves to the node at x 1, and asking at 1.0 finds the
    // same one.
    graph.EnableClosestWalkingNode(1.1f, 0.0f, false);
    EXPECT_FALSE(graph.IsClosestWalkingNodeEnabled(1.0f, 0.0f));
    graph.EnableClosestWalkingNode(1.1f, 0.0f, true);
    EXPECT_TRUE(graph.IsClosestWalkingNodeEnabled(1.0f, 0.0f));
    // False here means that no node is near enough, not that one was disabled; a caller can't tell
    // the two apart.
    EXPECT_FALSE(graph.IsClosestWalkingNodeEnabled(50.0f, 50.0f));
    graph.AddMaskToClosestWalkingNode(1.0f, 0.0f, 0x300);
    const OstrakWalkingNode& node = NodeAt(graph, 1.0f, 0.0f);
    // The mask lands on both edges that leave the node, towards x 0 and towards x 2.
    EXPECT_EQ(node.Edges[0].Mask, 0x300u);
    EXPECT_EQ(node.Edges[1].Mask, 0x300u);
    graph.SetSpecialNodeType(2.0f, 0.0f, 7);
    EXPECT_EQ(graph.GetNodeRecordIfAny(static_cast<uint32_t>(graph.FindNearestNode2D(false, 2, 0)))->SpecialNodeType,
              7);
    graph.SetSpecialNodeType(60.0f, 60.0f, 7);  // no node: nothing
}

TEST_F(OstrakShelterTest, TheNodePoolLimitStopsTheRoomAndNamesIt)
{
    // 40 rows of 40 one-unit segments: 1640 points, more than the 1024 nodes.
    for (int row = 0; row < 40; ++row)
    {
        const float z = static_cast<float>(row) / 40.0f;
        // The room is 40 by 40, so the rows lie one unit apart, too far for nodes of different
        // rows to merge. Each row has 41 points.
        RoomTemplate.RoomWalkLinks.Add(Link(0.0f, z, 1.0f, z, OSTRAK_LINK_SIMPLE));
    }
    OstrakRoomEntity* room = MakeRoom(0, 0, 40, 40);
    room->SetName("CrowdedRoom");
    Ostrak graph;
    graph.Build(Rooms);
    // The pool is used up to its last node, and the error is written once, not for each of the 616
    // points left over.
    EXPECT_EQ(graph.GetUsedNodeCount(), 1024);
    EXPECT_EQ(CountLines("Shelter walking graph is full", 4), 1);
    for (const LogLine& line : gLines)
    {
        if (line.Severity == 4)
        {
            // The recorded severity 4 lines must name the room, since that tells a level designer
            // which one to thin out.
            EXPECT_NE(line.Text.find("CrowdedRoom"), std::string::npos) << line.Text;
        }
    }
    // Every edge leads to a node in use and has a way back.
    for (int n = 0; n < 1024; ++n)
    {
        const OstrakWalkingNode& node = graph.GetNode(n);
        for (int e = 0; e < node.EdgeCount; ++e)
        {
            ASSERT_TRUE(graph.IsNodeInUse(node.Edges[e].Target));
            const OstrakWalkingNode& target = graph.GetNode(node.Edges[e].Target);
            // When the pool runs dry in the middle of a segment, no one-way edge may remain: for
            // each edge from n to a target, the target must have one to n.
            bool back = false;
            for (int b = 0; b < target.EdgeCount; ++b)
                back = back || target.Edges[b].Target == n;
            EXPECT_TRUE(back) << n;
        }
    }
}

// ---------------------------------------------------------------------------
// Construction

TEST_F(OstrakShelterTest, ConstructionSettingsCombineTheRoomAndItsTemplate)
{
    RoomTemplate.ConstructionOffset = Vector(0, 2, 0, 0);
    OstrakRoomEntity* room = MakeRoom(-1, 0, 1, 4);
    room->LocalConstructionOffset = Vector(1, 0, 0, 0);
    // The template's offset and the room's own are added: (0, 2, 0) + (1, 0, 0) = (1, 2, 0).
    EXPECT_EQ(room->GetConstructionOffset(), Vector(1, 2, 0, 0));
    EXPECT_EQ(room->GetTypeId(), 770u);
    EXPECT_NE(room->GetGroup() & OSTRAK_GROUP_ROOM, 0u);
    EXPECT_EQ(room->GetGroup() & OSTRAK_GROUP_VISIBLETOSENSORS, 0u);
    EXPECT_EQ(room->GetBaseEntity(), room);
    RTTIPropertyManager* templateManager = RoomTemplate.GetPropertyManager();
    for (const char* text : {"Face", "Wall", "None", "Box"})
        templateManager->SetPropertyFromText(&RoomTemplate, "Occlusion type", text);
    // Each text replaces the value set by the one before, so the last in the list, Box, is what
    // remains.
    EXPECT_EQ(RoomTemplate.OcclusionType, static_cast<uint32_t>(OSTRAK_OCCLUSION_BOX));

    // The override has three states: 0 follows the template, 1 switches construction on and 2
    // switches it off, whatever the template says.
    const struct
    {
        bool TemplateSetting;
        const char* Override;
        bool Expected;
    } cases[] = {{false, "0", false}, {true, "0", true}, {false, "1", true}, {true, "2", false}};
    for (const auto& c : cases)
    {
        // The room already exists when the template changes, so the answer has to combine both at
        // the time of the call instead of using a value stored at creation.
        RoomTemplate.EnableConstruction = c.TemplateSetting;
        ASSERT_TRUE(room->GetPropertyManager()->SetPropertyFromText(room, "EnableConstruction", c.Override));
        EXPECT_EQ(room->IsConstructionEnabled(), c.Expected) << c.Override;
    }
    room->ConstructionTags.Add(NameString("Bench"));
    EXPECT_TRUE(room->HasConstructionTag(NameString("Bench")));
    EXPECT_FALSE(room->HasConstructionTag(NameString("Bed")));
}

TEST_F(OstrakShelterTest, ConstructionNeighboursAreStrictlyWithinTheCubeOfTheWidth)
{
    RoomTemplate.EnableConstruction = true;
    // Width 4: the best distance starts at 4^3 = 64, that is x distance 8.
    OstrakRoomEntity* room = MakeRoom(-2, 0, 2, 4);
    OstrakRoomEntity* right = MakeRoom(-5, 0, 5, 4);  // wide enough to be gathered at x 8
    right->SetGlobalPosition(Vector(8.0f, 0, 0, 1));
    OstrakRoomEntity* left = MakeRoom(-1, 0, 1, 4);
    left->SetGlobalPosition(Vector(-2.0f, 0, 0, 1));
    OstrakRoomEntity* farther = MakeRoom(-1, 0, 1, 4);
    farther->SetGlobalPosition(Vector(-3.0f, 0, 0, 1));
    // Squared distances are compared: left at -2 gives 4, farther at -3 gives 9, and both are
    // below 64, so the nearer one wins.
    EXPECT_EQ(room->FindConstructionNeighbourLeft(NameString()), left);
    // At x 8 the squared distance is 64, which isn't less than the starting 64. At 7.5 below it is
    // 56.25 and the room is found.
    EXPECT_EQ(room->FindConstructionNeighbourRight(NameString()), nullptr);
    right->SetGlobalPosition(Vector(7.5f, 0, 0, 1));
    EXPECT_EQ(room->FindConstructionNeighbourRight(NameString()), right);
    // An empty tag accepts any neighbour; a given tag must be among the neighbour's construction
    // tags.
    EXPECT_EQ(room->FindConstructionNeighbourRight(NameString("Bench")), nullptr);
    right->ConstructionTags.Add(NameString("Bench"));
    EXPECT_EQ(room->FindConstructionNeighbourRight(NameString("Bench")), right);
    // A neighbour exactly at the room's x counts on both sides.
    right->SetGlobalPosition(Vector(0.0f, 0, 0, 1));
    // With a squared distance of 0 it also beats the room at -2 on the left side.
    EXPECT_EQ(room->FindConstructionNeighbourRight(NameString()), right);
    EXPECT_EQ(room->FindConstructionNeighbourLeft(NameString()), right);
    // The room's own override takes it out of the search although the template allows
    // construction, so the next best on the left is found again.
    right->EnableConstruction = OstrakRoomEntity::CONSTRUCTION_FALSE;
    EXPECT_EQ(room->FindConstructionNeighbourLeft(NameString()), left);
    // The gatherer keeps its result in static state, so each search has to release it before it
    // returns, also when it finds nothing.
    EXPECT_FALSE(NearEntitiesGatherer::IsInUse());
}

TEST_F(OstrakShelterTest, TheFirstOverlappingOccupantInGatheringOrderWins)
{
    // The room reaches from x -2 to 2 and z -1 to 3, so the three one-unit boxes below, centred at
    // z 1, lie well inside it.
    OstrakRoomEntity* room = MakeRoom(-2, -1, 2, 3);
    OstrakItemEntity* first = MakeItem("First", Vector(0, 0, 1, 1));
    OstrakItemEntity* second = MakeItem("Second", Vector(0.5f, 0, 1, 1));
    OstrakItemEntity* dweller = MakeItem("Dweller", Vector(0, 0, 1, 1));
    for (OstrakItemEntity* item : {first, second, dweller})
    {
        item->SetLocalBoundingBox(BoundingBox4(Vector(-0.5f, -0.5f, -0.5f, 1), Vector(0.5f, 0.5f, 0.5f, 1)));
        item->SetCollidingWithConstruction(true);
    }
    // The dweller keeps its item group and gets the dweller group as well, so it is excluded by
    // the added bit, not by missing from the gathering.
    dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
    // The occupant is worked out only here; GetConstructionOccupant returns the stored result
    // until the next update.
    room->UpdateConstructionOccupant();
    OstrakItemEntity* occupant = room->GetConstructionOccupant();
    ASSERT_TRUE(occupant == first || occupant == second);
    // The gathering's own order decides: the first of the two it lists.
    {
        // The block ends the gatherer's life before the later updates, since its result is shared
        // static state.
        NearEntitiesGatherer gatherer;
        Vector extents;
        // The extents passed on are the full size of the room's box, here 4, 2 and 4.
        room->GetLocalBoundingBox().GetSize(extents);
        gatherer.InitWithEntitiesWhoseBoxIsWithinExtents(OSTRAK_GROUP_ITEM, room->GetGlobalPosition(), extents);
        Entity* expected = nullptr;
        // The loop stops at the first match. The room's neighbours in the list, such as the
        // dweller, are passed over without ending it.
        for (int i = 0; i < NearEntitiesGatherer::GetEntitiesNumber() && !expected; ++i)
            if (NearEntitiesGatherer::GetEntity(i) == first || NearEntitiesGatherer::GetEntity(i) == second)
                expected = NearEntitiesGatherer::GetEntity(i);
        EXPECT_EQ(occupant, expected);
    }
    first->SetCollidingWithConstruction(false);
    second->SetCollidingWithConstruction(false);
    room->UpdateConstructionOccupant();
    EXPECT_EQ(room->GetConstructionOccupant(), nullptr);  // the dweller never occupies
    first->SetCollidingWithConstruction(true);
    // Now the flag is set but the item's box spans x 9.5 to 10.5, outside the room: both the flag
    // and the overlap are needed.
    first->SetGlobalPosition(Vector(10, 0, 1, 1));
    room->UpdateConstructionOccupant();
    EXPECT_EQ(room->GetConstructionOccupant(), nullptr);
}
}  // namespace

// ---------------------------------------------------------------------------
// Level initialisation

namespace
{
// An occluder from its four edges; z is the vertical axis, so bottom and top are z values.
OstrakOccluder Rect(float left, float bottom, float right, float top)
{
    OstrakOccluder occluder;
    occluder.Left = left;
    occluder.Bottom = bottom;
    occluder.Right = right;
    occluder.Top = top;
    return occluder;
}

// Lists the x ranges of a level's rooms in their stored order. A level that doesn't exist gives
// "none", one without rooms an empty string, and the tests rely on this difference.
std::string RoomsText(const OstrakScene& scene, int level)
{
    std::string text;
    const OstrakSceneLevel* rooms = scene.GetLevel(level);
    if (!rooms)
        return "none";
    // A level holds indices into the scene's single room list, not the rooms themselves.
    for (int32_t index : rooms->Rooms)
    {
        const BoundingBox4& box = scene.GetRooms()[index].Box;
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "[%g,%g]", box.Min.x, box.Max.x);
        text += buffer;
    }
    return text;
}

TEST_F(OstrakShelterTest, TouchingOccludersMerge)
{
    DynArray<OstrakOccluder> list;
    list.Add(Rect(0, 0, 1, 4));
    list.Add(Rect(1.05f, 0.02f, 2, 4.05f));  // same height within 0.1
    list.Add(Rect(5, 0, 6, 1));
    list.Add(Rect(5, 1, 6, 2));  // stacked on the previous one
    // The text is a format for the counts before and after merging. The list is shortened in
    // place.
    OstrakScene::MergeOccluders(list, "Ostrak box occluder optimization. Initial: %d, final: %d");
    EXPECT_EQ(CountLines("Ostrak box occluder optimization. Initial: 4, final: 2", 0), 1);
    ASSERT_EQ(list.Size(), 2);
    // The first pair joins sideways across a gap of 0.05; the second joins upwards, because left
    // and right are the same. Four occluders become two.
    EXPECT_EQ(list[0].Left, 0.0f);
    EXPECT_EQ(list[0].Right, 2.0f);
    EXPECT_EQ(list[1].Bottom, 0.0f);
    EXPECT_EQ(list[1].Top, 2.0f);
}

TEST_F(OstrakShelterTest, InitLevelBuildsLevelsRoomsExitsAndPlacesDwellers)
{
    RoomTemplate.RoomWalkLinks.Add(Link(0.0f, 0.0f, 1.0f, 0.0f, OSTRAK_LINK_SIMPLE));  // x 0..10 at z 0
    MakeRoom(0, 0, 10, 8);
    OstrakItemEntity* stays = MakeItem("Stays", Vector(2.2f, 0.5f, 0.3f, 1));
    OstrakItemEntity* moves = MakeItem("Moves", Vector(2.2f, 0.5f, 0.3f, 1));
    // This tag keeps the dweller where it is. The second item, at the same spot and without the
    // tag, shows what happens otherwise.
    stays->AddTag(NameString("NOREPOSITION"));
    OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
    scene->AddDweller(stays);
    scene->AddDweller(moves);
    scene->InitLevel();

    EXPECT_EQ(CountLines("Ostrak box occluder optimization. Initial: 0, final: 0", 0), 1);
    // Without a scene file to give its limits the box has this wide default.
    EXPECT_EQ(scene->GetSceneBox(), BoundingBox4(Vector(-9999, -9999, -9999, 1), Vector(9999, 9999, 9999, 1)));
    EXPECT_TRUE(scene->IsLevelInitialised());
    EXPECT_EQ(scene->GetRoomEntityCount(), 1);
    EXPECT_EQ(scene->GetShelter()->GetUsedNodeCount(), 11);
    EXPECT_EQ(scene->GetLevelCount(), 0u);  // no floors yet
    EXPECT_EQ(stays->GetGlobalPosition(), Vector(2.2f, 0.5f, 0.3f, 1));
    // Placed on the nearest node, x 2 at height 0: the y of 0.5 and the z of 0.3 are replaced as
    // well, not just x.
    EXPECT_EQ(moves->GetGlobalPosition(), Vector(2, 0, 0, 1));

    // Floors at z 0, 4 and 8; walls at x 3 and 7 on level 0.
    DynArray<OstrakOccluder>& occluders = scene->GetStaticOccluders();
    // Each floor is 0.2 thick and centred on its level, so the levels come out as 0, 4 and 8.
    for (float z : {0.0f, 4.0f, 8.0f})
        occluders.Add(Rect(-1, z - 0.1f, 11, z + 0.1f));
    occluders.Add(Rect(2.9f, 0.2f, 3.1f, 3.8f));
    occluders.Add(Rect(6.9f, 0.2f, 7.1f, 3.8f));
    occluders.Add(Rect(-5.1f, 0.2f, -4.9f, 3.8f));  // beyond the walking range: bounds nothing
    scene->BuildLevelsAndRooms();
    EXPECT_EQ(scene->GetLevelCount(), 3u);
    // The outer bounds are those of the nodes, 0 and 10, not those of the floors, which reach from
    // -1 to 11.
    EXPECT_EQ(RoomsText(*scene, 0), "[0,3][3,7][7,10]");
    // The level exists because of its floor, but with no nodes at its height it has no walking
    // range and so no rooms.
    EXPECT_EQ(RoomsText(*scene, 1), "");
    const OstrakSceneRoom& first = scene->GetRooms()[0];
    // In z a room reaches from its floor to the next one, in y from -2 to 2.
    EXPECT_EQ(first.Box, BoundingBox4(Vector(0, -2, 0, 1), Vector(3, 2, 4, 1)));
    EXPECT_EQ(first.Nodes.Size(), 4);  // x 0, 1, 2 and 3 (the border belongs to the first room)
    ASSERT_EQ(first.Exits.Size(), 1);
    EXPECT_EQ(first.Exits[0].Room, 1);
    // The exit's position is the first node on the other side of the wall: the border node at x 3
    // belongs to room 0, so it is x 4.
    EXPECT_EQ(first.Exits[0].Position, Vector(4, 0, 0, 1));
    EXPECT_EQ(scene->GetRooms()[1].Exits.Size(), 2);

    // A node at z 5.9 counts for level 1; walls 2.0 and 2.08 there are one;
    // a wall centred at z 3.9 belongs to level 0.
    Ostrak& graph = *scene->GetShelter();
    // Two nodes without edges are enough to give level 1 a walking range from 0 to 10.
    graph.FindOrCreateNode(0.0f, 0.0f, 5.9f);
    graph.FindOrCreateNode(10.0f, 0.0f, 5.9f);
    occluders.Add(Rect(1.9f, 4.2f, 2.1f, 7.6f));
    occluders.Add(Rect(1.98f, 4.2f, 2.18f, 7.6f));
    // This wall reaches from 0.2 to 7.6 but is assigned by its centre, so it splits level 0 only
    // and level 1 has no border at x 6.
    occluders.Add(Rect(5.9f, 0.2f, 6.1f, 7.6f));
    // The rooms are built anew, not added to: the former [3,7] is replaced by [3,6] and [6,7].
    // References into the old list, such as first, must not be used after this.
    scene->BuildLevelsAndRooms();
    EXPECT_EQ(RoomsText(*scene, 0), "[0,3][3,6][6,7][7,10]");
    EXPECT_EQ(RoomsText(*scene, 1), "[0,2][2,10]");
    EXPECT_EQ(RoomsText(*scene, 2), "");
    EXPECT_EQ(scene->GetMinLevel(), 0.0f);
    EXPECT_EQ(scene->GetMaxLevel(), 8.0f);
    // Room indices run on from level to level. The point lies in [7,10], the fourth room of level
    // 0.
    EXPECT_EQ(scene->FindRoomIndexAt(8.0f, 1.0f), 3);
    EXPECT_EQ(scene->FindRoomIndexAt(8.0f, 20.0f), -1);
}

TEST_F(OstrakShelterTest, InitLevelRegistersDoorsNearNodes)
{
    RoomTemplate.RoomWalkLinks.Add(Link(0.0f, 0.0f, 0.3f, 0.0f, OSTRAK_LINK_SIMPLE));  // x 0..3
    MakeRoom(0, 0, 10, 8);
    // Its distance to the node at x 1 is the root of 0.04 + 0.01, about 0.22, which is close
    // enough.
    OstrakItemEntity* door = MakeItem("Door", Vector(1.2f, 0.0f, 0.1f, 1));
    OstrakItemEntity* far = MakeItem("FarDoor", Vector(2.4f, 0.0f, 0.0f, 1));
    // The tag is what marks an item as a door; both come from the same template as the other
    // items.
    door->AddTag(NameString("Door"));
    far->AddTag(NameString("Door"));
    OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
    scene->InitLevel();  // initialises the items, which join the scene's item list
    Ostrak& graph = *scene->GetShelter();
    const int near = graph.FindNearestNode2D(false, 1.0f, 0.0f);
    const int away = graph.FindNearestNode2D(false, 2.0f, 0.0f);
    ASSERT_NE(graph.GetNodeRecordIfAny(static_cast<uint32_t>(near)), nullptr);
    EXPECT_EQ(graph.GetNodeRecordIfAny(static_cast<uint32_t>(near))->Door.Get(), door);
    EXPECT_EQ(graph.GetNode(near).Edges[0].LinkClass, static_cast<uint32_t>(OSTRAK_LINK_DOOROUT));
    EXPECT_EQ(graph.GetNodeRecordIfAny(static_cast<uint32_t>(away)), nullptr);  // 0.4 away: too far
}
}  // namespace

// ---------------------------------------------------------------------------
// Scripts

namespace
{
// Reads a global as a number and pops it again, so the Lua stack keeps its height. A missing
// global reads as 0, which is why the scripts store 1 for the expected outcome where they can.
double LuaNumber(const char* name)
{
    lua_getglobal(gLua.GetState(), name);
    const double value = lua_tonumber(gLua.GetState(), -1);
    lua_pop(gLua.GetState(), 1);
    return value;
}

TEST_F(OstrakShelterTest, ScriptsReachTheShelterThroughGScene)
{
    RoomTemplate.RoomWalkLinks.Add(Link(0.0f, 0.0f, 0.3f, 0.0f, OSTRAK_LINK_SIMPLE));  // x 0..3
    MakeRoom(0, 0, 10, 8);
    OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
    scene->InitLevel();
    Ostrak& graph = *scene->GetShelter();
    // Only this cell gets a room, so its side neighbours have none and the script should find it
    // outermost.
    graph.GetCellSafe(100, 100)->SetRoom(Rooms[0].Get());
    // The results are globals, without local, so that LuaNumber can read them after the script has
    // ended. GetCellIndexAt has two forms: with a boolean it returns one index, with two numbers
    // it returns column and row unclamped.
    ASSERT_EQ(gLua.Execute("local o = gScene:GetOstrakObject()\n"
                           "countX = o:GetCellCountX()\n"
                           "countZ = o:GetCellCountZ()\n"
                           "outermost = o:IsOutermostCell(100, 100) and 1 or 0\n"
                           "inner = o:IsOutermostCell(50, 50) and 1 or 0\n"
                           "clamped = o:GetCellIndexAt(-150.5, 0.5, true)\n"
                           "rawI, rawJ = o:GetCellIndexAt(-150.5, 0.5, 0, 0)\n"
                           "cx, cz = o:GetPositionOfCell(100, 101, 0, 0)\n"
                           "missing = o:GetCellAt(1000, 0, false) == nil and 1 or 0\n"
                           "o:AddMaskToClosestWalkingNode(1.1, 0, 1024)\n"
                           "o:SetSpecialNodeType(2, 0, 5)\n"
                           "o:EnableClosestWalkingNode(3, 0, false)\n"
                           "enabled = o:IsClosestWalkingNodeEnabled(3, 0) and 1 or 0\n"
                           "local cell = o:GetCellSafe(100, 100)\n"
                           "hasRoom = cell.Room ~= nil and 1 or 0\n"
                           "noStub = cell.StubRoom == nil and 1 or 0\n"
                           "cell.StubRoom = cell.Room\n"
                           "o:GetCellSafe(101, 100).Room = cell.Room\n"),
              1);
    EXPECT_EQ(LuaNumber("countX"), graph.GetCellCountX());
    EXPECT_EQ(LuaNumber("countZ"), graph.GetCellCountZ());
    EXPECT_EQ(LuaNumber("outermost"), 1.0);
    EXPECT_EQ(LuaNumber("inner"), 0.0);
    EXPECT_EQ(LuaNumber("clamped"), graph.GetCellIndexAt(-150.5f, 0.5f, true));
    // The offset from the origin is -50.5 and is rounded down to -51; cutting off the fraction
    // would give -50.
    EXPECT_EQ(LuaNumber("rawI"), -51.0);
    EXPECT_EQ(LuaNumber("rawJ"), 100.0);
    // A cell's position is its centre: -100 + 100 + 0.5 in x, and one cell further in z.
    EXPECT_EQ(LuaNumber("cx"), 0.5);
    EXPECT_EQ(LuaNumber("cz"), 1.5);
    EXPECT_EQ(LuaNumber("missing"), 1.0);
    EXPECT_EQ(LuaNumber("enabled"), 0.0);
    EXPECT_EQ(LuaNumber("hasRoom"), 1.0);
    EXPECT_EQ(LuaNumber("noStub"), 1.0);
    // Assigning to the fields in the script has to reach the C++ cell itself, not a copy made for
    // Lua.
    EXPECT_EQ(graph.GetCellSafe(100, 100)->GetStubRoom(), Rooms[0].Get());
    EXPECT_EQ(graph.GetCellSafe(101, 100)->GetRoom(), Rooms[0].Get());
    const OstrakWalkingNode& node = NodeAt(graph, 1.0f, 0.0f);
    EXPECT_EQ(node.Edges[0].Mask, 1024u);
    EXPECT_EQ(node.Edges[1].Mask, 1024u);
    EXPECT_EQ(graph.GetNodeRecordIfAny(static_cast<uint32_t>(graph.FindNearestNode2D(false, 2, 0)))->SpecialNodeType,
              5);

    OstrakScene::Destroy();
    // Scripts could otherwise reach a deleted scene, so destroying it has to clear the global. The
    // local reference graph is no longer valid from here on either.
    ASSERT_EQ(gLua.Execute("sceneGone = gScene == nil and 1 or 0"), 1);
    EXPECT_EQ(LuaNumber("sceneGone"), 1.0);
}
}  // namespace

#ifdef BRENIL_SAMPLE_DATA_DIR
// The compiled sample shelter: its two-storey room, slabs and door.
TEST(OstrakShelterSampleTest, TheSampleShelterBuildsItsGraphRoomsAndDoor)
{
    ASSERT_TRUE(TestSupport::MountSampleContainers());
    // Hides what opening the bindings prints. Google Test allows one capture at a time, so this
    // one is closed before the next begins.
    testing::internal::CaptureStderr();
    gLua.Init();
    LuaBindings::OpenGame(gLua.GetState());
    testing::internal::GetCapturedStderr();
    TestSupport::StartSampleManagers();
    gLines.clear();
    GameConsole::SetCallback(&RecordLine);
    testing::internal::CaptureStderr();
    // The scene file is loaded first, because InitLevel builds the graph from the entities that
    // exist by then.
    gEntityManager.LoadBinarySceneFile("SampleShelter", "scenes", SCENELOADFLAG_KEEPTILEMAP, 0, 0);
    OstrakScene* scene = OstrakScene::Create(NameString(), NameString());
    scene->InitLevel();
    // Hands over lines still waiting in the console before the callback is taken away, so that the
    // counts below are complete.
    GameConsole::Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    GameConsole::SetCallback(nullptr);

    EXPECT_EQ(CountLines("Ostrak box occluder optimization. Initial: ", 0), 1) << err;
    // The shelter's rooms, and the ground floor's two free construction
    // bays.
    ASSERT_EQ(scene->GetRoomEntityCount(), 3);
    OstrakRoomEntity* room = scene->GetRoomEntity(0);
    EXPECT_STREQ(room->GetNameText(), "ShelterRooms");
    EXPECT_STREQ(scene->GetRoomEntity(1)->GetNameText(), "ShelfBay");
    EXPECT_STREQ(scene->GetRoomEntity(2)->GetNameText(), "StairBay");
    ASSERT_NE(room->GetRoomTemplate(), nullptr);
    EXPECT_EQ(room->GetRoomTemplate()->RoomWalkLinks.Size(), 4);
    EXPECT_EQ(room->GetRoomTemplate()->OcclusionType, static_cast<uint32_t>(OSTRAK_OCCLUSION_BOX));
    EXPECT_TRUE(room->IsConstructionEnabled());
    Ostrak& graph = *scene->GetShelter();
    EXPECT_EQ(graph.GetUsedNodeCount(), 26);  // 12 per storey and 2 on the stairs
    // The upper storey's first node is disabled; the ladder joins the storeys.
    EXPECT_NE(graph.GetNode(graph.FindNearestNode2D(false, -5.4f, -36.0f)).DisabledCount, 0);
    // Nodes are one unit apart from x -5.4, so -4.4 is the second one on the ground floor and 0.6
    // below is the seventh.
    const OstrakWalkingNode& ladderFoot = graph.GetNode(graph.FindNearestNode2D(false, -4.4f, -40.0f));
    bool ladder = false;
    // Searches all edges, since the ladder's place among them depends on the order of the links.
    for (int e = 0; e < ladderFoot.EdgeCount; ++e)
        ladder = ladder || ladderFoot.Edges[e].LinkClass == OSTRAK_LINK_LADDER;
    EXPECT_TRUE(ladder);
    const int doorNode = graph.FindNearestNode2D(false, 0.6f, -40.0f);
    ASSERT_NE(graph.GetNodeRecordIfAny(static_cast<uint32_t>(doorNode)), nullptr);
    // The door is held through a pointer on the node's record, and a record exists only for nodes
    // that needed one, so both are checked before use.
    Entity* door = graph.GetNodeRecordIfAny(static_cast<uint32_t>(doorNode))->Door.Get();
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->GetNameText(), "GroundDoor");
    // The ground floor is the lowest: storeys at z -40 and -36 are levels
    // 0 and 1, split by their walls at x 0 and 2.
    EXPECT_EQ(scene->GetMinLevel(), -40.0f);
    EXPECT_EQ(RoomsText(*scene, 0), "[-5.4,0][0,5.6]");
    EXPECT_EQ(RoomsText(*scene, 1), "[-5.4,2][2,5.6]");
    const int groundLeft = scene->FindRoomIndexAt(-1.0f, -40.0f);
    ASSERT_GE(groundLeft, 0);
    // Room boxes hold their bounds: the nodes on the upper floor (z -36)
    // count for the ground-floor room below them too (the first one wins).
    const OstrakSceneRoom& left = scene->GetRooms()[groundLeft];
    // Six nodes per storey lie left of x 0, from -5.4 to -0.4; the ground floor's six and the six
    // above them make twelve.
    EXPECT_EQ(left.Nodes.Size(), 12);
    bool doorway = false;
    for (const OstrakRoomExit& exit : left.Exits)
        doorway = doorway || (std::fabs(exit.Position.x - 0.6f) < 1e-4f && exit.Position.z == -40.0f && exit.Room >= 0);
    EXPECT_TRUE(doorway);
    // The walk of a shelter day: from the workbench in the workshop through
    // the door and up the stairs to the heater; the door's links are door
    // links.
    Entity* workbench = gEntityManager.FindEntityByName("Workbench");
    Entity* heater = gEntityManager.FindEntityByName("Heater");
    ASSERT_NE(workbench, nullptr);
    ASSERT_NE(heater, nullptr);
    DynArray<OstrakPathPoint> path;
    float cost = 0.0f;
    // The path is checked by what it passes, not by its length or the exact order of its points,
    // so small changes to the sample's layout don't break it.
    ASSERT_TRUE(graph.FindPath(workbench->GetGlobalPosition(), heater->GetGlobalPosition(), path, 0, true, nullptr,
                               -1.0f, nullptr, -1, &cost));
    bool throughDoor = false;
    bool upStairs = false;
    for (const OstrakPathPoint& point : path)
    {
        throughDoor = throughDoor || point.NodeIndex == doorNode;
        upStairs = upStairs || point.LinkType == OSTRAK_LINK_STAIRS;
    }
    EXPECT_TRUE(throughDoor);
    EXPECT_TRUE(upStairs);
    EXPECT_EQ(graph.GetNode(path.Last().NodeIndex).Position[2], -36.0f);
    // Nodes are one unit apart, so the nearest one can be at most 0.5 from the heater.
    EXPECT_NEAR(graph.GetNode(path.Last().NodeIndex).Position[0], heater->GetGlobalPosition().x, 0.5f);
    // Each room has its helper one unit above its floor.
    Entity* helper = left.Helper.Get();
    ASSERT_NE(helper, nullptr);
    // The helper stands in the middle of the room's x range: (-5.4 + 0) / 2 = -2.7.
    EXPECT_NEAR(helper->GetGlobalPosition().x, -2.7f, 1e-4f);
    EXPECT_EQ(helper->GetGlobalPosition().z, -39.0f);

    testing::internal::CaptureStderr();
    // The scene goes before Lua because destroying it still clears gScene in the Lua state. The
    // sample managers stop last.
    OstrakScene::Destroy();
    gLua.Close();
    testing::internal::GetCapturedStderr();
    TestSupport::StopSampleManagers();
    // The refresh list is static and would otherwise carry this test's entries into the next one.
    OstrakItemEntity::GetRefreshList().Reset();
}
#endif
