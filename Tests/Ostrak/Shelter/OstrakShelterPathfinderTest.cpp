// The shelter pathfinder (nearest edges, Dijkstra, FindPath's corrections,
// GetPathCost, SmoothPath) against networkx on random shelters, the script
// link evaluators through the real Lua bindings, the walking path query and
// the go-to request records.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/QVOstrakWalkingLinkEvaluator.h"
#include "Ostrak/Shelter/WalkingPathQuery.h"
#include "Ostrak/Tasks/MovementRequest.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/Shelter/OstrakShelterTestSupport.h"

namespace
{
// The console callback is a plain function pointer with no context argument, so the recorded lines
// live in a global. SetUp empties it before the callback is installed.
std::vector<std::string> gLines;
void RecordLine(uint8_t, uint8_t, const char* text) { gLines.push_back(text); }

bool Logged(const std::string& text)
{
    for (const std::string& line : gLines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// The room every fixture uses: x 0..W, y -5..5, z 0..H in world units.
struct RoomBox
{
    // AddLink and Disable divide by these sizes and Build uses them for the room's bounding box,
    // so a test that changes them must do so before its first AddLink.
    float W = 16.0f;
    float H = 16.0f;
};

// Tests describe a room with AddLink and Disable, then call Build once to turn it into a graph.
// Both helpers write to RoomTemplate, so what they add after Build is not part of the room that
// was built. The global cost parameters a test changes are put back in TearDown.
class OstrakShelterPathfinderTest : public ShelterTest::UnitCellFixture
{
protected:
    void SetUp() override
    {
        // The parameters are saved before the base SetUp runs. If that fails, the assertion
        // returns early, but gtest still calls TearDown, which would otherwise write uninitialised
        // values back into the globals.
        for (int i = 0; i < WALKLINK_CONNECTOR_COUNT; ++i)
        {
            SavedConnectors[i] = gOstrakMainParams.WalkLinkConnectorParams[i];
            SavedMultipliers[i] = gOstrakMainParams.ConnectorCostMultipliers[i];
        }
        for (int i = 0; i < WALK_OBSTACLE_COUNT; ++i)
            SavedObstacles[i] = gOstrakMainParams.WalkObstacleCostMultipliers[i];
        ASSERT_NO_FATAL_FAILURE(UnitCellFixture::SetUp());
        RoomTemplate.SetName("Rooms/PathProbe");
        ItemTemplate.SetName("Items/PathProbe");
        gLines.clear();
        GameConsole::SetCallback(&RecordLine);
    }
    void TearDown() override
    {
        GameConsole::SetCallback(nullptr);
        // The fixture's own graph is destroyed while the base fixture's world still exists. When
        // Build took the scene's graph instead, this pointer is empty and the reset does nothing.
        Graph.reset();
        UnitCellFixture::TearDown();
        for (int i = 0; i < WALKLINK_CONNECTOR_COUNT; ++i)
        {
            gOstrakMainParams.WalkLinkConnectorParams[i] = SavedConnectors[i];
            gOstrakMainParams.ConnectorCostMultipliers[i] = SavedMultipliers[i];
        }
        for (int i = 0; i < WALK_OBSTACLE_COUNT; ++i)
            gOstrakMainParams.WalkObstacleCostMultipliers[i] = SavedObstacles[i];
    }

    // A link between two world points of the room (y 0 unless given).
    void AddLink(float x0, float z0, float x1, float z1, uint32_t type, uint32_t mask = 0, bool mandatory = false,
                 float y0 = 0.0f, float y1 = 0.0f, const char* forward = nullptr, const char* backward = nullptr)
    {
        OstrakRoomWalkLink link;
        // Link ends are stored as fractions of the room box. With W 16, x 4 becomes 0.25; depth
        // runs from -5 to 5, so y 0 becomes 0.5 and y 3 becomes 0.8.
        link.LinkFrom = Vector(x0 / Box.W, (y0 + 5.0f) / 10.0f, z0 / Box.H, 0.0f);
        link.LinkTo = Vector(x1 / Box.W, (y1 + 5.0f) / 10.0f, z1 / Box.H, 0.0f);
        link.Type = type;
        link.Mask = mask;
        link.Mandatory = mandatory;
        if (forward)
            link.ForwardEvaluationScript = NameString(forward);
        if (backward)
            link.BackwardEvaluationScript = NameString(backward);
        RoomTemplate.RoomWalkLinks.Add(link);
    }
    void Disable(float x, float z)
    {
        OstrakRoomDisablePoint point;
        // The fraction 0.5 is depth 0, the depth at which AddLink places its links by default.
        point.DisablePoint = Vector(x / Box.W, 0.5f, z / Box.H, 0.0f);
        RoomTemplate.RoomDisablePoints.Add(point);
    }
    // Builds the graph (the scene's when withScene) from the one room.
    Ostrak& Build(bool withScene = false)
    {
        Entity* e = gEntityManager.CreateEntity(&RoomTemplate, nullptr, Matrix::ONE, 0);
        e->SetName("Room");
        // This box undoes the scaling in AddLink: a fraction of 0.25 in a room 16 wide lands on x
        // 4 again. The room is created with the identity matrix, so room and world coordinates
        // agree.
        e->SetLocalBoundingBox(BoundingBox4(Vector(0, -5, 0, 1), Vector(Box.W, 5, Box.H, 1)));
        Rooms.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(e)));
        Ostrak* graph;
        if (withScene)
        {
            // Here the scene holds the graph and Graph stays empty. Tests that reach the graph
            // through gOstrakScene or from Lua need this form.
            graph = OstrakScene::Create(NameString(), NameString())->GetShelter();
        }
        else
        {
            Graph.reset(new Ostrak());
            graph = Graph.get();
        }
        graph->Build(Rooms);
        return *graph;
    }
    OstrakItemEntity* MakeItem(const char* name, const Vector& position)
    {
        Entity* e = gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0);
        e->SetName(name);
        e->SetGlobalPosition(position);
        return static_cast<OstrakItemEntity*>(e);
    }
    // Returns the nearest node in x and z, not an exact match, so tests pass coordinates where a
    // node is known to lie. Links are cut into steps, and on a floor the nodes lie at whole x
    // values.
    static int Node(Ostrak& graph, float x, float z) { return graph.FindNearestNode2D(false, x, z); }
    // Reduces a path to its node indices for comparison. A last point that lies part way along an
    // edge carries the index of a node, so the same index can appear twice at the end.
    static std::vector<int> Nodes(const DynArray<OstrakPathPoint>& path)
    {
        std::vector<int> nodes;
        for (const OstrakPathPoint& p : path)
            nodes.push_back(p.NodeIndex);
        return nodes;
    }

    RoomBox Box;
    OstrakRoomEntityTemplate RoomTemplate;
    OstrakItemEntityTemplate ItemTemplate;
    DynArray<SafePointer<OstrakRoomEntity>> Rooms;
    std::unique_ptr<Ostrak> Graph;
    WalkLinkConnectorParam SavedConnectors[WALKLINK_CONNECTOR_COUNT];
    float SavedMultipliers[WALKLINK_CONNECTOR_COUNT];
    float SavedObstacles[WALK_OBSTACLE_COUNT];
};

// A query that counts its questions per link index and may refuse links.
struct CountingQuery : public OstrakPathQuery
{
    bool IsLinkAllowed(const OstrakWalkingEdge& edge, const OstrakWalkingNode&, const OstrakWalkingNode&) override
    {
        // Both directions of a link share its index and so share one counter. The question is
        // counted before the answer is given, so refused links are counted too.
        ++Asked[edge.LinkIndex];
        return Refused.count(edge.LinkIndex) == 0;
    }
    float GetLinkCostFactor(const OstrakWalkingEdge&, const OstrakWalkingNode&, const OstrakWalkingNode&) override
    {
        return 1.0f;
    }
    std::map<uint32_t, int> Asked;
    // Used as a set: a link is refused when its index is present, whatever the mapped number is.
    std::map<uint32_t, int> Refused;
};

// ---------------------------------------------------------------------------
// Against networkx

TEST_F(OstrakShelterPathfinderTest, CostsAndPathsMatchNetworkxOnRandomShelters)
{
    // Builds random shelters, writes each graph and the pathfinder's answers into one text file,
    // and lets a Python script work out the same costs and paths from the written graph. The graph
    // is dumped as built, so this test checks the searches and not how links become nodes.
    const std::string dir = TestSupport::MakeTempDir("ostrakpath");
    ASSERT_FALSE(dir.empty());
    std::ostringstream out;
    // The fixed seed gives the same shelters on repeated runs of one build, so a reported mismatch
    // can be reproduced by its shelter number.
    std::mt19937 random(46);
    // Both bounds are inclusive: pick(0, 2) gives 0, 1 or 2.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int ShelterCount = 120;
    int pathsFound = 0;
    for (int s = 0; s < ShelterCount; ++s)
    {
        // Each round starts from an empty template, room list, graph and entity manager. Without
        // the resets, the links and rooms of earlier shelters would pile up in the next one.
        RoomTemplate.RoomWalkLinks.Reset();
        RoomTemplate.RoomDisablePoints.Reset();
        Rooms.Reset();
        Graph.reset();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-256, -25, -256, 1), Vector(256, 200, 256, 1)), 16.0f);
        // Floors lie 4 units apart and the room is 4 * floors high. Three floors stand at z 0, 4
        // and 8 in a room of height 12, so no floor touches the top.
        const int floors = pick(2, 5);
        const int width = pick(6, 14);
        Box.W = static_cast<float>(width);
        Box.H = static_cast<float>(4 * floors);
        // Half of the entries are 0, so about half of the links carry no mask. The others have one
        // bit each, which the ignore masks from 0 to 7 drawn for the queries can match alone or
        // together.
        const uint32_t masks[] = {0, 0, 0, 1, 2, 4};
        // Gives move costs from 0.5 to 4.0 in steps of 0.25. These are set before Build, so that
        // the edges are priced with them.
        for (int i = 0; i < WALKLINK_CONNECTOR_COUNT; ++i)
            gOstrakMainParams.WalkLinkConnectorParams[i].MoveCost = 0.5f + 0.25f * static_cast<float>(pick(0, 14));
        for (int f = 0; f < floors; ++f)
        {
            const float z = static_cast<float>(4 * f);
            // The floor, sometimes in two links with their own masks.
            const int split = pick(1, width - 1);
            // The split lies between 1 and width - 1, so both halves are at least one unit long.
            AddLink(0, z, static_cast<float>(split), z, OSTRAK_LINK_SIMPLE, masks[pick(0, 5)]);
            AddLink(static_cast<float>(split), z, Box.W, z, OSTRAK_LINK_SIMPLE, masks[pick(0, 5)]);
            if (f + 1 < floors)
            {
                // Connectors to the floor above at distinct x.
                std::vector<int> used;
                const int count = pick(0, 3);
                for (int c = 0; c < count; ++c)
                {
                    const uint32_t type = static_cast<uint32_t>(pick(1, 5));
                    // Stairs run 4 units to the right while they climb, so they must start at
                    // width - 4 or earlier to end inside the room. The smallest width is 6, which
                    // leaves the starts 0 to 2.
                    const int x = pick(0, type == OSTRAK_LINK_STAIRS ? width - 4 : width);
                    bool taken = false;
                    // A connector is dropped if its column is in use, and stairs also if a used
                    // column lies within the 4 they cross. With a ladder at x 5, stairs starting
                    // at 2 would cover 3 to 6 and are skipped.
                    for (int u : used)
                        taken |= u == x || (type == OSTRAK_LINK_STAIRS && u > x && u <= x + 4);
                    // A clash is skipped and not drawn again, so a floor may get fewer connectors
                    // than count. Together with a count of 0 this leaves some floors cut off,
                    // which supplies the unreachable queries checked at the end.
                    if (taken)
                        continue;
                    used.push_back(x);
                    const float fx = static_cast<float>(x);
                    if (type == OSTRAK_LINK_STAIRS)
                    {
                        // Reserves the columns up to and including the landing, so that a later
                        // connector on this floor cannot start under the stairs.
                        for (int k = 1; k <= 4; ++k)
                            used.push_back(x + k);
                        AddLink(fx, z, fx + 4, z + 4, type, masks[pick(0, 5)]);
                    }
                    else
                        AddLink(fx, z, fx, z + 4, type, masks[pick(0, 5)]);
                }
            }
            // About one floor in three gets a disabled point, which may fall on the foot or head
            // of a connector.
            if (pick(0, 2) == 0)
                Disable(static_cast<float>(pick(0, width)), z);
        }
        Ostrak& graph = Build();
        // Doors on nodes whose links are all Simple, not next to each other.
        OstrakItemEntity* door = MakeItem("Door", Vector(0, 0, 0, 1));
        // The number of attempts, 0 to 2, is drawn once when the loop starts. An attempt whose
        // node does not qualify is not repeated.
        for (int d = pick(0, 2); d > 0; --d)
        {
            const int node = Node(graph, static_cast<float>(pick(1, width - 1)), static_cast<float>(4 * pick(0, floors - 1)));
            const OstrakWalkingNode& n = graph.GetNode(node);
            // A node without edges or with a node record already is no candidate. Registering a
            // door changes the class of the links leading into its node, so the class test below
            // also rejects the node beside an earlier door.
            bool simple = n.EdgeCount > 0 && !graph.GetNodeRecordIfAny(static_cast<uint32_t>(node));
            for (int e = 0; e < n.EdgeCount; ++e)
                simple &= n.Edges[e].LinkClass == OSTRAK_LINK_SIMPLE;
            if (simple)
                graph.RegisterDoor(node, door);
        }

        // Begins the text the Python script reads: a shelter header and its move costs, then node
        // and edge lines, then one cost line per query, followed by a path line where FindPath was
        // run.
        out << "shelter " << s << "\nmovecost";
        for (int i = 0; i < WALKLINK_CONNECTOR_COUNT; ++i)
            out << ' ' << gOstrakMainParams.WalkLinkConnectorParams[i].MoveCost;
        out << '\n';
        std::vector<int> standing;  // nodes with a Simple link
        char buffer[160];
        for (int i = 0; i < static_cast<int>(OSTRAK_MAX_WALKING_NODES); ++i)
        {
            if (!graph.IsNodeInUse(i))
                continue;
            const OstrakWalkingNode& n = graph.GetNode(i);
            // Nine significant digits are enough to restore a float exactly, so the script
            // computes with the same positions and costs as the graph.
            std::snprintf(buffer, sizeof(buffer), "node %d %.9g %.9g %.9g %d\n", i, n.Position[0], n.Position[1],
                          n.Position[2], n.DisabledCount);
            out << buffer;
            bool simple = false;
            for (int e = 0; e < n.EdgeCount; ++e)
            {
                const OstrakWalkingEdge& edge = n.Edges[e];
                // Edges are written from the node that holds them, with their target, so the two
                // directions of a link appear as separate lines.
                std::snprintf(buffer, sizeof(buffer), "edge %d %d %.9g %u %u\n", i, edge.Target, edge.Cost, edge.Mask,
                              edge.LinkClass);
                out << buffer;
                simple |= edge.LinkClass == OSTRAK_LINK_SIMPLE;
            }
            // Queries start and end on these nodes alone. A goal that has just ladders would be
            // extended to another node, and the path would no longer end where the plain shortest
            // path does.
            if (simple)
                standing.push_back(i);
        }
        // Guards the picks below, whose upper bound is the size minus one, and leaves room for a
        // start that differs from the goal.
        ASSERT_GE(standing.size(), 2u);
        for (int q = 0; q < 24; ++q)
        {
            const int a = standing[static_cast<size_t>(pick(0, static_cast<int>(standing.size()) - 1))];
            const int b = standing[static_cast<size_t>(pick(0, static_cast<int>(standing.size()) - 1))];
            // Every third query, 8 of the 24, ignores no mask. The rest draw a value from 0 to 7,
            // which can also be 0.
            const uint32_t ignore = q % 3 == 0 ? 0u : static_cast<uint32_t>(pick(0, 7));
            const OstrakWalkingNode& na = graph.GetNode(a);
            const OstrakWalkingNode& nb = graph.GetNode(b);
            // Costs are asked and written for all queries, including equal ends and disabled
            // goals, which is why the final count is exactly ShelterCount * 24.
            const float cost = graph.GetPathCost(na.Position[0], na.Position[2], nb.Position[0], nb.Position[2], ignore,
                                                 nullptr, nullptr);
            std::snprintf(buffer, sizeof(buffer), "cost %d %d %u %.9g\n", a, b, ignore, cost);
            out << buffer;
            // FindPath is compared for distinct ends and enabled goals only. A disabled goal is
            // trimmed from the path, so its node list would differ from the shortest path although
            // the cost agrees.
            if (a == b || nb.DisabledCount != 0)
                continue;
            DynArray<OstrakPathPoint> path;
            float pathCost = -1.0f;
            const Vector from(na.Position[0], na.Position[1], na.Position[2], 1.0f);
            const Vector to(nb.Position[0], nb.Position[1], nb.Position[2], 1.0f);
            const bool found = graph.FindPath(from, to, path, ignore, true, nullptr, -1.0f, nullptr, -1, &pathCost);
            out << "path " << a << ' ' << b << ' ' << ignore << ' ' << (found ? 1 : 0) << ' ';
            // The dash stands for an empty node list, so that a path line has the same number of
            // fields whether or not a path was found.
            if (path.IsEmpty())
                out << '-';
            for (int i = 0; i < path.Size(); ++i)
                out << (i ? "," : "") << path[i].NodeIndex;
            out << '\n';
            // FindPath and GetPathCost must agree on the price of the same trip. The tolerance is
            // relative for costs above 1: a cost of 30 may differ by 0.003.
            if (found)
            {
                ++pathsFound;
                EXPECT_NEAR(pathCost, cost, 1e-4f * std::max(1.0f, cost)) << "shelter " << s << " " << a << "->" << b;
            }
            else
                EXPECT_EQ(pathCost, OSTRAK_PATH_UNREACHED);
        }
    }
    const std::string file = dir + "/shelters.txt";
    TestSupport::WriteFile(file, out.str());
    int status = 0;
    // The quotes keep the path one argument if the temporary directory has spaces in its name.
    const std::string report = TestSupport::RunTestScript("shelter_path_reference.py", "\"" + file + "\"", &status);
    // Removed before the assertions, since a failing ASSERT returns at once and would leave the
    // directory behind.
    TestSupport::RemoveTree(dir);
    ASSERT_EQ(status, 0) << report;
    EXPECT_EQ(report.find("mismatch"), std::string::npos) << report;
    int costs = 0, paths = 0, unreachable = 0;
    // The summary is taken from the last "checked" in the report, and the three numbers must all
    // parse. An ASSERT is used because the checks below would otherwise compare zeros.
    ASSERT_EQ(std::sscanf(report.c_str() + report.rfind("checked"), "checked %d %d %d", &costs, &paths, &unreachable), 3)
        << report;
    // 120 shelters with 24 queries make 2880 costs. The path count has just a lower bound, 1200,
    // because queries with equal ends or a disabled goal write no path line.
    EXPECT_EQ(costs, ShelterCount * 24);
    EXPECT_GT(paths, ShelterCount * 10);
    // Both outcomes occur often enough to mean something.
    EXPECT_GT(unreachable, ShelterCount);
    EXPECT_GT(pathsFound, ShelterCount * 5);
}

// ---------------------------------------------------------------------------
// FindPath's cases

TEST_F(OstrakShelterPathfinderTest, StartAndGoalOnOneSimpleEdgeGiveTheGoalsProjection)
{
    AddLink(0, 0, 6, 0, OSTRAK_LINK_SIMPLE);
    Ostrak& graph = Build();
    // The link from 0 to 6 is cut at whole x values, so the start at 2.4 and both goals lie on the
    // edge between these two nodes.
    const int n2 = Node(graph, 2, 0);
    const int n3 = Node(graph, 3, 0);
    // Each start lies on the same edge as the goal; the goal's edge is
    // found from its nearest node.
    const float goals[] = {2.3f, 2.8f};
    for (float gx : goals)
    {
        DynArray<OstrakPathPoint> path;
        // The goal is placed 0.5 off the floor in depth, yet the path point comes back at y 0.
        // That shows the result is the projection on the edge and not the position passed in.
        ASSERT_TRUE(graph.FindPath(Vector(2.4f, 0, 0, 1), Vector(gx, 0.5f, 0, 1), path, 0, true, nullptr, -1.0f,
                                   nullptr, -1, nullptr));
        // One point is enough here: start and goal share an edge, so no node has to be visited in
        // between.
        ASSERT_EQ(path.Size(), 1) << gx;
        EXPECT_NEAR(path[0].Position.x, gx, 1e-5f);
        EXPECT_NEAR(path[0].Position.y, 0.0f, 1e-5f);
        EXPECT_EQ(path[0].Position.w, 1.0f);
        // NodeIndex is the goal edge's first node, the end nearer the goal.
        EXPECT_EQ(path[0].NodeIndex, gx < 2.5f ? n2 : n3) << gx;
        EXPECT_EQ(path[0].LinkType, 0);
        EXPECT_NE(path[0].LinkIndex, OSTRAK_NO_LINK);
        EXPECT_EQ(path[0].RemainingDistance, 0.0f);
    }
}

TEST_F(OstrakShelterPathfinderTest, APathAlongAFloorAndUpAStairsEndsOnTheGoalPoint)
{
    AddLink(0, 0, 8, 0, OSTRAK_LINK_SIMPLE);
    AddLink(4, 0, 8, 4, OSTRAK_LINK_STAIRS);
    AddLink(8, 4, 16, 4, OSTRAK_LINK_SIMPLE);
    Ostrak& graph = Build();
    DynArray<OstrakPathPoint> path;
    float cost = 0.0f;
    // The start at 1.2 is nearest to node 1, from which the cost is counted, but the path itself
    // begins with node 2, the next one towards the goal.
    ASSERT_TRUE(graph.FindPath(Vector(1.2f, 0, 0, 1), Vector(10.5f, 0, 4, 1), path, 0, true, nullptr, -1.0f, nullptr,
                               -1, &cost));
    // 2, 3, 4 on the floor, four stairs steps to (8, 4), 9, 10 and the goal
    // point at 10.5 on the edge from 10 to 11 (NodeIndex: the last node).
    std::vector<int> expected = {Node(graph, 2, 0), Node(graph, 3, 0), Node(graph, 4, 0), Node(graph, 5, 1),
                                 Node(graph, 6, 2), Node(graph, 7, 3), Node(graph, 8, 4), Node(graph, 9, 4),
                                 Node(graph, 10, 4), Node(graph, 10, 4)};
    EXPECT_EQ(Nodes(path), expected);
    // Of the two last entries with the same node, the first is the node at x 10 and the second the
    // goal point at 10.5.
    EXPECT_NEAR(path.Last().Position.x, 10.5f, 1e-5f);
    EXPECT_EQ(path[4].LinkType, static_cast<int>(OSTRAK_LINK_STAIRS));
    EXPECT_EQ(path[4].LinkIndex, path[3].LinkIndex);  // the stairs share one link
    EXPECT_FLOAT_EQ(cost, 3.0f + 4.0f + 2.0f);       // from node 1 to node 10
    // RemainingDistance: the path's 3D length from each point on.
    EXPECT_EQ(path.Last().RemainingDistance, 0.0f);
    // From (2, 0) there are 2 units of floor, four diagonal steps of about 1.414 each, and 2.5
    // units from x 8 to 10.5, about 10.157 in all. The cost above differs because a stairs step
    // costs 1 whatever its length, and because it covers node 1 to node 10.
    EXPECT_NEAR(path[0].RemainingDistance, 2.0f + 4.0f * std::sqrt(2.0f) + 2.5f, 1e-4f);
}

TEST_F(OstrakShelterPathfinderTest, AGoalOnALadderIsExtendedToAStandingNode)
{
    // Two ladder links up from (4, 0): the middle node (4, 2) stands on
    // ladders only; its first link leads up.
    AddLink(0, 0, 8, 0, OSTRAK_LINK_SIMPLE);
    // The upper ladder is added before the lower one on purpose: this puts the upward link first
    // at node (4, 2). The extension follows that link, so swapping the two lines could send the
    // path's end down to the floor.
    AddLink(4, 2, 4, 4, OSTRAK_LINK_LADDER);
    AddLink(4, 0, 4, 2, OSTRAK_LINK_LADDER);
    AddLink(4, 4, 8, 4, OSTRAK_LINK_SIMPLE);
    Ostrak& graph = Build();
    const int middle = Node(graph, 4, 2);
    const int top = Node(graph, 4, 4);
    DynArray<OstrakPathPoint> path;
    // The goal position at z 3.6 is closer to the top node than to the middle one. Passing the
    // middle node as the preferred goal makes the search end there, and the extension then adds
    // the top.
    ASSERT_TRUE(graph.FindPath(Vector(1, 0, 0, 1), Vector(4, 0, 3.6f, 1), path, 0, true, nullptr, -1.0f, nullptr,
                               middle, nullptr));
    // Needed before the next line, which reads the entry before the last.
    ASSERT_GE(path.Size(), 2);
    EXPECT_EQ(path[path.Size() - 2].NodeIndex, middle);
    EXPECT_EQ(path.Last().NodeIndex, top);
    EXPECT_EQ(path.Last().LinkType, static_cast<int>(OSTRAK_LINK_LADDER));
    EXPECT_FLOAT_EQ(path.Last().Position.z, 4.0f);
}

TEST_F(OstrakShelterPathfinderTest, DisabledNodesAreGoalsOnlyAndTrimmedFromTheEnd)
{
    AddLink(0, 0, 6, 0, OSTRAK_LINK_SIMPLE);
    AddLink(0, 4, 6, 4, OSTRAK_LINK_SIMPLE);
    AddLink(6, 0, 6, 4, OSTRAK_LINK_LADDER);
    // Node (6, 0) is also the foot of the one ladder, so disabling it tests both roles: as a goal
    // it can be reached, as a step on the way up it cannot.
    Disable(6, 0);
    Ostrak& graph = Build();
    // The goal node itself is disabled: reached, then trimmed.
    DynArray<OstrakPathPoint> path;
    float cost = 0.0f;
    ASSERT_TRUE(graph.FindPath(Vector(0, 0, 0, 1), Vector(6, 0, 0, 1), path, 0, true, nullptr, -1.0f, nullptr, -1,
                               &cost));
    // The path stops at node 5 while the cost remains 6, the price of all six unit edges. Trimming
    // shortens the point list and leaves the reported cost alone.
    EXPECT_EQ(path.Last().NodeIndex, Node(graph, 5, 0));
    EXPECT_FLOAT_EQ(cost, 6.0f);
    EXPECT_FLOAT_EQ(graph.GetPathCost(0, 0, 6, 0, 0, nullptr, nullptr), 6.0f);
    // On the way it blocks: the upper floor is out of reach.
    EXPECT_EQ(graph.GetPathCost(0, 0, 2, 4, 0, nullptr, nullptr), FLT_MAX);
    // Emptied so that the emptiness check below concerns the failed search and not the points left
    // from the first.
    path.Clear();
    EXPECT_FALSE(graph.FindPath(Vector(0, 0, 0, 1), Vector(2, 0, 4, 1), path, 0, true, nullptr, -1.0f, nullptr, -1,
                                &cost));
    // The two calls report a missing route in their own ways: GetPathCost returns FLT_MAX, while
    // FindPath returns false and writes OSTRAK_PATH_UNREACHED to its cost argument.
    EXPECT_EQ(cost, OSTRAK_PATH_UNREACHED);
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(OstrakShelterPathfinderTest, MaskedLinksAreBlockedOrRepriced)
{
    AddLink(0, 0, 3, 0, OSTRAK_LINK_SIMPLE);
    // The masked piece is a single unit edge in the middle of the floor, so there is no way round
    // it and the other edges on the route keep cost 1.
    AddLink(3, 0, 4, 0, OSTRAK_LINK_SIMPLE, 2);
    AddLink(4, 0, 8, 0, OSTRAK_LINK_SIMPLE);
    Ostrak& graph = Build();
    struct Case
    {
        uint32_t IgnoreMask;
        float Multiplier;
        bool Found;
        float Cost;
    };
    // The route from node 1 to node 7 has six unit edges, one of them masked with 2. If the ignore
    // mask shares that bit, a multiplier of -1 blocks the edge, 2 gives 5 + 2 = 7 and 0 gives 5 +
    // 0 = 5. Ignore mask 1 shares no bit with 2, so the cost stays 6.
    const Case cases[] = {{0, -1.0f, true, 6.0f}, {2, -1.0f, false, OSTRAK_PATH_UNREACHED},
                          {2, 2.0f, true, 7.0f},  {2, 0.0f, true, 5.0f},
                          {1, -1.0f, true, 6.0f}};
    for (const Case& c : cases)
    {
        DynArray<OstrakPathPoint> path;
        float cost = 0.0f;
        EXPECT_EQ(graph.FindPath(Vector(1, 0, 0, 1), Vector(7.5f, 0, 0, 1), path, c.IgnoreMask, true, nullptr,
                                 c.Multiplier, nullptr, -1, &cost),
                  c.Found)
            << c.IgnoreMask << " " << c.Multiplier;
        EXPECT_FLOAT_EQ(cost, c.Cost) << c.IgnoreMask << " " << c.Multiplier;
    }
    // A table per mask value prices masked links the same way.
    DynArray<float> table;
    // The table is indexed by the mask value, so the third entry prices mask 2: five plain edges
    // and one at 3 make 8. The ignore mask is 0 in this call, so the price comes from the table
    // alone.
    table.Add(1.0f);
    table.Add(1.0f);
    table.Add(3.0f);
    EXPECT_FLOAT_EQ(graph.GetPathCost(1, 0, 7, 0, 0, &table, nullptr), 8.0f);
}

TEST_F(OstrakShelterPathfinderTest, EachLinkIsAskedOncePerSearch)
{
    // A loop: both directions of every link are tried.
    AddLink(0, 0, 4, 0, OSTRAK_LINK_SIMPLE);
    AddLink(0, 0, 0, 4, OSTRAK_LINK_LADDER);
    AddLink(0, 4, 4, 4, OSTRAK_LINK_SIMPLE);
    AddLink(4, 0, 4, 4, OSTRAK_LINK_LADDER);
    Ostrak& graph = Build();
    CountingQuery query;
    DynArray<OstrakPathPoint> path;
    ASSERT_TRUE(graph.FindPath(Vector(1, 0, 0, 1), Vector(3, 0, 4, 1), path, 0, true, nullptr, -1.0f, &query, -1,
                               nullptr));
    // A floor link is cut into unit segments that have their own link index, while a ladder keeps
    // one index for its whole height. The size also shows that the search asked about all the
    // links and did not stop early.
    EXPECT_EQ(query.Asked.size(), 10u);  // 4 + 4 floor segments, 2 ladders
    for (const auto& entry : query.Asked)
        EXPECT_EQ(entry.second, 1) << entry.first;

    // A refused link is refused for the whole search, both directions.
    const OstrakWalkingNode& corner = graph.GetNode(Node(graph, 4, 0));
    // The corner at (4, 0) has one floor link and one ladder link, so the class alone finds the
    // ladder to refuse.
    for (int e = 0; e < corner.EdgeCount; ++e)
        if (corner.Edges[e].LinkClass == OSTRAK_LINK_LADDER)
            query.Refused[corner.Edges[e].LinkIndex] = 1;
    // Answers are remembered within a search and not between searches, so the counts must start
    // again for the next one.
    query.Asked.clear();
    // Round by the ladder at x 0 (move cost 3).
    EXPECT_FLOAT_EQ(graph.GetPathCost(3, 0, 3, 4, 0, nullptr, &query), 3.0f + 3.0f + 3.0f);
    for (const auto& entry : query.Asked)
        EXPECT_EQ(entry.second, 1) << entry.first;
}

TEST_F(OstrakShelterPathfinderTest, APositionOnAnotherFloorIsMatchedInXAndZ)
{
    // A floor at depth 0, z 0 and one at depth 3, z 2, joined by a ladder.
    AddLink(0, 0, 4, 0, OSTRAK_LINK_SIMPLE);
    AddLink(0, 2, 4, 2, OSTRAK_LINK_SIMPLE, 0, false, 3.0f, 3.0f);
    AddLink(4, 0, 4, 2, OSTRAK_LINK_LADDER, 0, false, 0.0f, 3.0f);
    Ostrak& graph = Build();
    int a, b;
    Vector point;
    // In 3D the lower floor is nearer (its point lies 1.2 below); in x and z
    // the upper one.
    graph.FindNearestEdge(2, 0, 1.2f, a, b, point, false, false, false);
    ASSERT_GE(a, 0);
    // At z 1.2 the lower floor is 1.2 away in 3D and the upper about 3.1, being 3 off in depth and
    // 0.8 in z. The 3D match is further than 1.0, so the edge is chosen again in x and z, where
    // 0.8 beats 1.2.
    EXPECT_FLOAT_EQ(point.z, 2.0f);
    EXPECT_FLOAT_EQ(point.x, 2.0f);
    EXPECT_FLOAT_EQ(point.y, 3.0f);
    // Within 1.0 the 3D match stands.
    graph.FindNearestEdge(2, 0, 0.9f, a, b, point, false, false, false);
    EXPECT_FLOAT_EQ(point.z, 0.0f);
    // Nothing near an empty graph.
    Ostrak empty;
    // Both indices still hold values from the earlier calls, so -1 shows that the call writes them
    // even when it finds nothing.
    empty.FindNearestEdge(0, 0, 0, a, b, point, false, false, false);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
}

TEST_F(OstrakShelterPathfinderTest, ASearchInsideASearchKeepsTheOuterOne)
{
    AddLink(0, 0, 8, 0, OSTRAK_LINK_SIMPLE);
    AddLink(0, 4, 8, 4, OSTRAK_LINK_SIMPLE);
    AddLink(8, 0, 8, 4, OSTRAK_LINK_STAIRS);
    Ostrak& graph = Build();
    // A query that asks for another path every time it is consulted.
    struct NestingQuery : public OstrakPathQuery
    {
        Ostrak* Graph = nullptr;
        int Inner = 0;
        bool IsLinkAllowed(const OstrakWalkingEdge&, const OstrakWalkingNode&, const OstrakWalkingNode&) override
        {
            DynArray<OstrakPathPoint> inner;
            // FindPath's result is added as 0 or 1, so Inner counts the inner searches that found
            // a path. The inner trip runs against the outer direction on the upper floor, so
            // search state shared between the two would disturb the outer result.
            Inner += Graph->FindPath(Vector(7, 0, 4, 1), Vector(1, 0, 4, 1), inner, 0, true, nullptr, -1.0f, nullptr,
                                     -1, nullptr);
            // GetPathCost is nested as well, since it also runs a search on the same graph.
            Graph->GetPathCost(0, 4, 3, 4, 0, nullptr, nullptr);
            // The query allows each link and keeps the factor at 1, so the nested run has to give
            // the same path as the run without a query.
            return true;
        }
        float GetLinkCostFactor(const OstrakWalkingEdge&, const OstrakWalkingNode&, const OstrakWalkingNode&) override
        {
            return 1.0f;
        }
    } nesting;
    nesting.Graph = &graph;
    DynArray<OstrakPathPoint> plain, nested;
    ASSERT_TRUE(graph.FindPath(Vector(1, 0, 0, 1), Vector(5, 0, 4, 1), plain, 0, true, nullptr, -1.0f, nullptr, -1,
                               nullptr));
    ASSERT_TRUE(graph.FindPath(Vector(1, 0, 0, 1), Vector(5, 0, 4, 1), nested, 0, true, nullptr, -1.0f, &nesting, -1,
                               nullptr));
    // Shows that the inner searches really ran and succeeded. Otherwise the comparison below would
    // prove nothing about nesting.
    EXPECT_GT(nesting.Inner, 0);
    EXPECT_EQ(Nodes(nested), Nodes(plain));
}

// ---------------------------------------------------------------------------
// SmoothPath

TEST_F(OstrakShelterPathfinderTest, SmoothingCutsRightAngleCornersOnOneLevel)
{
    // The graph is never built: SmoothPath gets its points from the caller.
    Ostrak graph;
    struct Case
    {
        Vector B, C;
        bool MandatoryB;
        int Size;
    };
    // B is dropped when the path turns at a right angle within one level and B is not mandatory.
    // The last case also turns at a right angle, but into z, so B stays.
    const Case cases[] = {
        {Vector(2, 0, 0, 1), Vector(2, 2, 0, 1), false, 2},  // right angle in depth: B goes
        {Vector(2, 0, 0, 1), Vector(4, 0, 0, 1), false, 3},  // straight on
        {Vector(2, 0, 0, 1), Vector(2, 2, 0, 1), true, 3},   // a mandatory B stays
        {Vector(2, 0, 0, 1), Vector(2, 0, 2, 1), false, 3},  // a corner up to another level
    };
    for (const Case& c : cases)
    {
        DynArray<OstrakPathPoint> path;
        OstrakPathPoint a, b, d;
        a.Position = Vector(0, 0, 0, 1);
        b.Position = c.B;
        b.Mandatory = c.MandatoryB ? 1 : 0;
        // B and C get different link numbers, so the checks below can tell whose link the
        // surviving point carries.
        b.LinkIndex = 17;
        b.LinkType = 3;
        d.Position = c.C;
        d.LinkIndex = 18;
        path.Add(a);
        path.Add(b);
        path.Add(d);
        graph.SmoothPath(path);
        ASSERT_EQ(path.Size(), c.Size);
        // The distances are those before any removal.
        EXPECT_FLOAT_EQ(path[0].RemainingDistance, 4.0f);
        if (c.Size == 2)
        {
            // The point after the removed corner keeps its own position and takes over the link
            // index and type of B.
            EXPECT_EQ(path[1].LinkIndex, 17u);
            EXPECT_EQ(path[1].LinkType, 3);
            EXPECT_EQ(path[1].Position, c.C);
        }
    }
    DynArray<OstrakPathPoint> empty;
    graph.SmoothPath(empty);
    EXPECT_TRUE(empty.IsEmpty());
}

// ---------------------------------------------------------------------------
// Script evaluators

TEST_F(OstrakShelterPathfinderTest, LuaEvaluatorsGuardLinksOfCheckingQueries)
{
    // Registered first, because the chunk below adds its functions to the PlanningGate table.
    gLua.RegisterClass("PlanningGate", "QVOstrakWalkingLinkEvaluator");
    // The gate refuses while planning is true and lets the mover through otherwise. It logs each
    // call as the planning flag and the type of the entity, for example 'true:nil' if no entity
    // had arrived. Init is counted to show how many gate objects were made.
    ASSERT_EQ(gLua.Execute("GateInits = 0\n"
                           "GateCalls = {}\n"
                           "function PlanningGate:Init() GateInits = GateInits + 1 end\n"
                           "function PlanningGate:Evaluate(entity, planning)\n"
                           "  GateCalls[#GateCalls + 1] = tostring(planning) .. ':' .. tolua.type(entity)\n"
                           "  return not planning\n"
                           "end\n"
                           "function PlanningGate:ShouldPerformPendingAction(entity) return entity == nil end\n"),
              1);
    // Floor x 0..4; the only way up is the ladder at x 4, guarded upwards.
    AddLink(0, 0, 4, 0, OSTRAK_LINK_SIMPLE);
    // The link runs from the bottom to the top, so the forward script guards the climb. The
    // backward script is null, which leaves the descent free.
    AddLink(4, 0, 4, 4, OSTRAK_LINK_LADDER, 0, false, 0, 0, "PlanningGate", nullptr);
    AddLink(4, 4, 8, 4, OSTRAK_LINK_SIMPLE);
    Ostrak& graph = Build(true);
    // One gate object was created and initialised during the build, for the one guarded direction.
    EXPECT_EQ(gLua.Execute("assert(GateInits == 1)"), 1);
    OstrakItemEntity* mover = MakeItem("Mover", Vector(1, 0, 0, 1));

    // Three queries differ in their flags. Evaluators are asked when CheckEvaluators is set,
    // SkipEvaluators is not and there is a mover; the plain query leaves CheckEvaluators at its
    // default.
    WalkingPathQuery checking;
    checking.CheckEvaluators = true;
    checking.Mover = mover;
    WalkingPathQuery plain;
    plain.Mover = mover;
    EXPECT_EQ(graph.GetPathCost(1, 0, 6, 4, 0, nullptr, &checking), FLT_MAX);
    // The gate was asked once in the whole search, and the entry must not be 'true:nil', so Lua
    // received an entity together with the planning flag.
    EXPECT_EQ(gLua.Execute("assert(#GateCalls == 1 and GateCalls[1] ~= 'true:nil', GateCalls[1])"), 1);
    const float open = graph.GetPathCost(1, 0, 6, 4, 0, nullptr, &plain);
    EXPECT_LT(open, FLT_MAX);
    // A search without a query costs the same as one whose query asks no evaluators.
    EXPECT_EQ(graph.GetPathCost(1, 0, 6, 4, 0, nullptr, nullptr), open);
    // Downwards the ladder is not guarded.
    EXPECT_LT(graph.GetPathCost(6, 4, 1, 0, 0, nullptr, &checking), FLT_MAX);
    // Without a live mover or with evaluators skipped nothing is asked.
    WalkingPathQuery skipping = checking;
    // The copy still has CheckEvaluators and the mover set, so this flag has to override them.
    skipping.SkipEvaluators = true;
    EXPECT_LT(graph.GetPathCost(1, 0, 6, 4, 0, nullptr, &skipping), FLT_MAX);
    DynArray<OstrakPathPoint> path;
    EXPECT_FALSE(graph.FindPath(Vector(1, 0, 0, 1), Vector(6, 0, 4, 1), path, 0, true, nullptr, -1.0f, &checking, -1,
                                nullptr));

    // The same answers asked directly; planning false lets one through.
    const OstrakWalkingNode& bottom = graph.GetNode(Node(graph, 4, 0));
    OstrakEdgeRecord* record = nullptr;
    // The evaluator is reached through the edge's record, which belongs to one direction. Starting
    // from the bottom node picks the upward edge, the one with a gate.
    for (int e = 0; e < bottom.EdgeCount; ++e)
        if (bottom.Edges[e].LinkClass == OSTRAK_LINK_LADDER)
            record = graph.GetEdgeRecord(bottom.Edges[e].EdgeRecordIndex);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->Evaluators.Size(), 1);
    QVOstrakWalkingLinkEvaluator* gate = record->Evaluators[0].Get();
    ASSERT_NE(gate, nullptr);
    EXPECT_STREQ(gate->GetLuaClassName(), "PlanningGate");
    EXPECT_TRUE(gate->Evaluate(mover, false));
    // The gate's answer depends on planning alone, so a null entity does not change it.
    // ShouldPerformPendingAction below is the one that looks at the entity.
    EXPECT_FALSE(gate->Evaluate(nullptr, true));
    EXPECT_TRUE(gate->ShouldPerformPendingAction(nullptr));
    EXPECT_FALSE(gate->ShouldPerformPendingAction(mover));

    // Scripts add a gate on every link into a node and release it again.
    EXPECT_EQ(gLua.Execute("local graph = gScene:GetOstrakObject()\n"
                           "Added = graph:AddLinkEvaluator(6, 4, 'PlanningGate')\n"
                           "assert(tolua.type(Added) == 'PlanningGate', tolua.type(Added))\n"
                           "assert(Added:Evaluate(nil) == true)\n"
                           "assert(graph:AddLinkEvaluator(100, 100, 'PlanningGate') == nil)\n"),
              1);
    // The walk from 8 to 5 on the upper floor has to enter node 6, which the added gate now
    // guards. The gate refuses during planning and there is no other way.
    EXPECT_EQ(graph.GetPathCost(8, 4, 5, 4, 0, nullptr, &checking), FLT_MAX);
    EXPECT_EQ(gLua.Execute("Added:Release()"), 1);
    // After the release the three unit edges are free again, without rebuilding the graph.
    EXPECT_FLOAT_EQ(graph.GetPathCost(8, 4, 5, 4, 0, nullptr, &checking), 3.0f);
    // Releasing the link's own gate opens the ladder too.
    gate->Release();
    // Releasing deletes the object, and the safe pointer in the record then reads null. The entry
    // itself stays in the list, so code that walks the evaluators has to expect null entries.
    EXPECT_EQ(record->Evaluators[0].Get(), nullptr);
    EXPECT_LT(graph.GetPathCost(1, 0, 6, 4, 0, nullptr, &checking), FLT_MAX);
    // Covers the whole test: the refusals above came from the gate's answers and not from failing
    // scripts.
    EXPECT_EQ(gLua.GetErrorCount(), 0);
}

TEST_F(OstrakShelterPathfinderTest, AMissingEvaluatorClassIsReportedAndAnswersFalse)
{
    AddLink(0, 0, 4, 0, OSTRAK_LINK_SIMPLE, 0, false, 0, 0, "NoSuchGate", nullptr);
    Ostrak& graph = Build(true);
    // The missing class is reported while the graph is built, when the evaluator is initialised.
    // The build itself carries on.
    EXPECT_TRUE(Logged("Unknown LUA class NoSuchGate in a call to Init method"));
    OstrakItemEntity* mover = MakeItem("Mover", Vector(1, 0, 0, 1));
    WalkingPathQuery checking;
    checking.CheckEvaluators = true;
    checking.Mover = mover;
    // Drops the messages from the build, so the next check sees what the search logs.
    gLines.clear();
    // An evaluator that cannot run counts as a refusal, so a misspelt class name closes the link
    // in the guarded direction for checking queries.
    EXPECT_EQ(graph.GetPathCost(0, 0, 3, 0, 0, nullptr, &checking), FLT_MAX);
    EXPECT_TRUE(Logged("Unknown LUA class NoSuchGate in a call to Evaluate method"));
    // Backwards the link has no evaluator.
    EXPECT_FLOAT_EQ(graph.GetPathCost(3, 0, 0, 0, 0, nullptr, &checking), 3.0f);
}

TEST_F(OstrakShelterPathfinderTest, TheGraphDeletesItsEvaluatorsOnce)
{
    gLua.RegisterClass("CountedGate", "QVOstrakWalkingLinkEvaluator");
    // Only Init is defined, because nothing here runs a search that would call Evaluate.
    ASSERT_EQ(gLua.Execute("function CountedGate:Init() end\n"), 1);
    AddLink(0, 0, 4, 0, OSTRAK_LINK_SIMPLE, 0, false, 0, 0, "CountedGate", "CountedGate");
    // These are declared outside the block so that they outlive the graph. A safe pointer turns
    // null when its object is deleted, which makes the deletion visible afterwards.
    SafePointer<QVOstrakWalkingLinkEvaluator> shared, own;
    {
        Ostrak& graph = Build();
        EXPECT_EQ(graph.GetNode(Node(graph, 2, 0)).EdgeCount, 2);
        // One object guards both links into the node.
        shared = graph.AddLinkEvaluator(2, 0, "CountedGate");
        // Takes a gate that came from the link's own script, as opposed to the one added by call,
        // so that both kinds are checked. A gate held by several records must still be deleted a
        // single time.
        OstrakEdgeRecord* record = graph.GetEdgeRecord(graph.GetNode(Node(graph, 1, 0)).Edges[0].EdgeRecordIndex);
        ASSERT_NE(record, nullptr);
        own = record->Evaluators[0];
        // Without this, a gate that was never created would also read null after the reset and
        // pass.
        ASSERT_NE(shared.Get(), nullptr);
    }
    Graph.reset();
    EXPECT_EQ(shared.Get(), nullptr);
    EXPECT_EQ(own.Get(), nullptr);
}

// ---------------------------------------------------------------------------
// The walking path query

TEST_F(OstrakShelterPathfinderTest, TheQueryPricesDoorsObstaclesAndClasses)
{
    AddLink(0, 0, 8, 0, OSTRAK_LINK_SIMPLE);
    AddLink(0, 0, 0, 4, OSTRAK_LINK_EDGELEFT);
    AddLink(0, 4, 8, 4, OSTRAK_LINK_SIMPLE);
    Ostrak& graph = Build(true);
    gOstrakMainParams.ConnectorCostMultipliers[OSTRAK_LINK_SIMPLE] = 2.0f;
    gOstrakMainParams.ConnectorCostMultipliers[OSTRAK_LINK_DOORIN] = 1.5f;
    // The entries are chosen so that the products below differ, and each expected factor points to
    // one obstacle and one link class.
    gOstrakMainParams.WalkObstacleCostMultipliers[0] = 1.0f;   // open door
    gOstrakMainParams.WalkObstacleCostMultipliers[1] = 3.0f;   // closed
    gOstrakMainParams.WalkObstacleCostMultipliers[2] = 7.0f;   // locked
    gOstrakMainParams.WalkObstacleCostMultipliers[5] = 11.0f;  // crate
    OstrakItemEntity* door = MakeItem("Door", Vector(4, 0, 0, 1));
    const int doorNode = Node(graph, 4, 0);
    // Registering the door turns the links into its node into DoorIn links, so the edge from 3 to
    // 4 uses the 1.5 set above and no longer the Simple 2.0.
    graph.RegisterDoor(doorNode, door);
    graph.SetSpecialNodeType(6, 0, 1);

    WalkingPathQuery query;
    // Looks up the edge between two neighbouring nodes and asks the query for its factor. It
    // returns -1 if they are not joined, a value none of the expectations has.
    auto factor = [&](float x0, float x1, float z) {
        const OstrakWalkingNode& from = graph.GetNode(Node(graph, x0, z));
        const int to = Node(graph, x1, z);
        for (int e = 0; e < from.EdgeCount; ++e)
            if (from.Edges[e].Target == to)
                return query.GetLinkCostFactor(from.Edges[e], from, graph.GetNode(to));
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(factor(1, 2, 0), 2.0f);
    EXPECT_FLOAT_EQ(factor(3, 4, 0), 1.5f);  // DoorIn, open
    door->AddTag(NameString("Closed"));
    // The class multiplier and the door's state multiply: 1.5 * 3 = 4.5.
    EXPECT_FLOAT_EQ(factor(3, 4, 0), 4.5f);
    door->AddTag(NameString("Locked"));  // the first matching tag wins
    // The door now has both tags, but one multiplier applies: 1.5 * 7 = 10.5. Locked therefore has
    // to be tested before Closed, and the two are not combined.
    EXPECT_FLOAT_EQ(factor(3, 4, 0), 10.5f);
    // 2 for the Simple link times 11 for the crate. The price hangs on the node being entered, so
    // it is the same from either side.
    EXPECT_FLOAT_EQ(factor(5, 6, 0), 22.0f);  // the crate on the node
    EXPECT_FLOAT_EQ(factor(7, 6, 0), 22.0f);

    // Climbing an edge needs a climbable item below; a kid never climbs up.
    const OstrakWalkingNode& low = graph.GetNode(Node(graph, 0, 0));
    const OstrakWalkingNode& high = graph.GetNode(Node(graph, 0, 4));
    const OstrakWalkingEdge* up = nullptr;
    const OstrakWalkingEdge* down = nullptr;
    for (int e = 0; e < low.EdgeCount; ++e)
        if (low.Edges[e].LinkClass == OSTRAK_LINK_EDGELEFT)
            up = &low.Edges[e];
    // The same link seen from the top. The query judges by the direction of travel, so the two
    // edges are fetched separately.
    for (int e = 0; e < high.EdgeCount; ++e)
        if (high.Edges[e].LinkClass == OSTRAK_LINK_EDGELEFT)
            down = &high.Edges[e];
    ASSERT_TRUE(up && down);
    OstrakItemEntity* kid = MakeItem("Kid", Vector(1, 0, 0, 1));
    kid->AddTag(NameString("Kid"));
    // The door serves as a mover without the Kid tag.
    query.Mover = door;
    EXPECT_FALSE(query.IsLinkAllowed(*up, low, high));
    EXPECT_TRUE(query.IsLinkAllowed(*down, high, low));
    OstrakItemEntityTemplate crateTemplate;
    crateTemplate.SetName("Items/Crate");
    crateTemplate.Climbable = true;
    Entity* crate = gEntityManager.CreateEntity(&crateTemplate, nullptr, Matrix::ONE, 0);
    // Half a unit from node (0, 0), which is close enough to count as standing below the edge. The
    // query finds the crate through the scene's item list, so it has to be added there too.
    crate->SetGlobalPosition(Vector(0.5f, 0, 0, 1));
    gOstrakScene->AddItemEntity(static_cast<OstrakGameEntity*>(crate));
    EXPECT_TRUE(query.IsLinkAllowed(*up, low, high));
    query.Mover = kid;
    // The crate is still in place, so the refusal comes from the Kid tag alone.
    EXPECT_FALSE(query.IsLinkAllowed(*up, low, high));
    EXPECT_TRUE(query.IsLinkAllowed(*down, high, low));
    // The crate leaves the scene's item list before it is destroyed, and both steps happen while
    // its local template still exists.
    gOstrakScene->RemoveItemEntity(static_cast<OstrakGameEntity*>(crate));
    gEntityManager.DestroyEntity(crate);
}

TEST_F(OstrakShelterPathfinderTest, ItemsOnANodeRefuseOrRepriceTheLinksIntoIt)
{
    // The four links form a ring, so there is a second way from x 1 to x 5 that does not enter
    // node 3. The three other sides are declared as stairs to give their steps that class.
    AddLink(0, 0, 6, 0, OSTRAK_LINK_SIMPLE);
    AddLink(0, 0, 0, 4, OSTRAK_LINK_STAIRS);
    AddLink(0, 4, 6, 4, OSTRAK_LINK_STAIRS);
    AddLink(6, 4, 6, 0, OSTRAK_LINK_STAIRS);
    Ostrak& graph = Build(true);
    // A trap stands 0.3 from node (3, 0), at another depth.
    OstrakItemEntity* trap = MakeItem("Trap", Vector(3.3f, 4.0f, 0, 1));
    // The trap matches although it is 4 away in depth: whether an item is on a node is judged in x
    // and z.
    trap->AddTag(NameString("Trap"));
    WalkingPathQuery query;
    EXPECT_FLOAT_EQ(graph.GetPathCost(1, 0, 5, 0, 0, nullptr, &query), 4.0f);
    query.AvoidWalkingNodeEntityTag = NameString("Trap");
    query.AvoidWalkingNodeCostMult = 5.0f;
    // Four unit edges, of which the one entering node 3 costs 5: 3 + 5 = 8. Leaving the node is
    // not charged. The way round costs 10, so the direct way still wins.
    EXPECT_FLOAT_EQ(graph.GetPathCost(1, 0, 5, 0, 0, nullptr, &query), 8.0f);
    query.AvoidWalkingNodeEntityTag = NameString();
    // Refused: the way round over the stairs (1 + 1 + 6 + 1 + 1).
    query.AddName(NameString("Mine"));
    // The matching name comes second, so the query has to look through the whole list and not stop
    // at the first name.
    query.AddName(NameString("Trap"));
    EXPECT_FLOAT_EQ(graph.GetPathCost(1, 0, 5, 0, 0, nullptr, &query), 10.0f);
    // An item 0.7 above the node is not on it.
    trap->SetGlobalPosition(Vector(3.0f, 0, 0.7f, 1));
    // The name list still holds Trap, so the cost falls from 10 back to 4 purely because the trap
    // has moved up.
    EXPECT_FLOAT_EQ(graph.GetPathCost(1, 0, 5, 0, 0, nullptr, &query), 4.0f);
}

TEST_F(OstrakShelterPathfinderTest, TheDefaultQueryAllowsEverythingAtClassCost)
{
    AddLink(0, 0, 4, 0, OSTRAK_LINK_SIMPLE);
    Ostrak& graph = Build(true);
    EXPECT_FLOAT_EQ(graph.GetPathCost(0, 0, 4, 0, 0, nullptr, &gOstrakDefaultPathQuery), 4.0f);
    // The default query is one global object used by several callers, so settings left in it by
    // one of them would change the searches of the others.
    EXPECT_TRUE(gOstrakDefaultPathQuery.IgnoreWalkingNodeEntityTags.IsEmpty());
    EXPECT_FALSE(gOstrakDefaultPathQuery.CheckEvaluators);
}

// ---------------------------------------------------------------------------
// Request records

TEST(MovementRequestTest, ResetRestoresTheInitialStateAndKeepsNamesWhenAsked)
{
    // The literal values below are the defaults that Reset has to bring back; a changed default
    // needs changing in both halves of this test.
    MovementRequest request;
    EXPECT_EQ(request.DoorMode, 7u);
    EXPECT_EQ(request.MayUseDoors, 1);
    EXPECT_EQ(request.AvoidEntityCostMult, 1.0f);
    EXPECT_EQ(request.AvoidWalkingNodeCostMult, 1.0f);
    EXPECT_EQ(request.PreferredGoalNode, -1);
    EXPECT_EQ(request.MaskCostMultiplier, -1.0f);
    EXPECT_EQ(request.Destination, Matrix::ZERO);
    EXPECT_EQ(request.RequestCounter, 0u);

    request.MoveMode = 1;
    request.DoorMode = 56 | 512;
    request.MaskCostMultiplier = 2.0f;
    request.PreferredGoalNode = 12;
    request.IsChase = request.Issued = request.PathFound = 1;
    request.AvoidEntityTag = NameString("Guard");
    request.IgnoreWalkingNodeEntityTags.Add(NameString("Trap"));
    request.RequestCounter = 3;
    // Taken while the fields are filled, so that the resets below can show whether the copy shares
    // anything with its source.
    MovementRequest copy = request;
    // With true, MoveMode survives while the door mode, mask multiplier, goal node and the three
    // flags return to their defaults. The request counter is kept as well.
    request.Reset(true);
    EXPECT_EQ(request.MoveMode, 1u);  // kept
    EXPECT_EQ(request.DoorMode, 7u);
    EXPECT_EQ(request.MaskCostMultiplier, -1.0f);
    EXPECT_EQ(request.PreferredGoalNode, -1);
    EXPECT_EQ(request.IsChase + request.Issued + request.PathFound, 0);
    EXPECT_EQ(request.RequestCounter, 3u);
    // The plain reset also clears MoveMode, which the call above had kept.
    request.Reset();
    EXPECT_EQ(request.MoveMode, 0u);
    // The copy is its own: names and list deep-copied.
    request.IgnoreWalkingNodeEntityTags.Clear();
    // An ASSERT, because the next line reads the first entry. Clearing the source's list must not
    // have emptied this one.
    ASSERT_EQ(copy.IgnoreWalkingNodeEntityTags.Size(), 1);
    EXPECT_STREQ(copy.IgnoreWalkingNodeEntityTags[0].GetText(), "Trap");
    EXPECT_STREQ(copy.AvoidEntityTag.GetText(), "Guard");
    EXPECT_EQ(copy.DoorMode, 56u | 512u);
}
}  // namespace
