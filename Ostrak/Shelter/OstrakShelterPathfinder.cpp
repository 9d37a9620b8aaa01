// The shelter pathfinder: nearest edges, Dijkstra over the walking graph
// with per-link costs, masks and script-filtered links, the path points the
// movement component follows and their smoothing.
#include "Ostrak/Shelter/OstrakShelterPathfinder.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/OstrakShelterGeometry.h"
#include "Ostrak/Shelter/QVOstrakWalkingLinkEvaluator.h"

namespace
{
// Compared with a squared distance, so the radius is about 0.32.
const float START_TOLERANCE_SQUARED = 0.1f;
const float DEPTH_TOLERANCE = 0.1f;
const float FLOOR_MISMATCH = 1.0f;
// Serves both as the allowed z difference between neighbouring points and as the bound on the
// cosine of a turn; as a cosine it accepts angles from about 84 to 96 degrees.
const float CORNER_TOLERANCE = 0.1f;
const int32_t ROOMLINKCLASS_SIMPLE = OSTRAK_LINK_SIMPLE;

// Null for a class outside the table. The helpers below turn that into not stoppable, not walkable
// and a neutral cost of 1.
const WalkLinkConnectorParam* Connector(uint32_t linkClass)
{
    return linkClass < WALKLINK_CONNECTOR_COUNT ? &gOstrakMainParams.WalkLinkConnectorParams[linkClass] : nullptr;
}
bool IsStoppable(uint32_t linkClass)
{
    const WalkLinkConnectorParam* c = Connector(linkClass);
    return c && c->Flag2 != 0;
}
bool IsWalkable(uint32_t linkClass)
{
    const WalkLinkConnectorParam* c = Connector(linkClass);
    return c && c->Flag4 != 0;
}
float MoveCost(uint32_t linkClass)
{
    const WalkLinkConnectorParam* c = Connector(linkClass);
    return c ? c->MoveCost : 1.0f;
}

Vector NodePosition(const OstrakWalkingNode& node)
{
    return Vector(node.Position[0], node.Position[1], node.Position[2], 1.0f);
}

float Distance3D(const Vector& a, const Vector& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A fixed set of bits, one per node or link index.
template <uint32_t Bits>
struct BitSet
{
    // The division truncates, so Bits has to be a multiple of 32. Index 37 is bit 5 of word 1.
    // Test and Set do no range check; the index must be below Bits.
    uint32_t Words[Bits / 32];
    void Clear() { std::memset(Words, 0, sizeof(Words)); }
    bool Test(uint32_t i) const { return (Words[i >> 5] >> (i & 31)) & 1u; }
    void Set(uint32_t i) { Words[i >> 5] |= 1u << (i & 31); }
};

// Distance is the node's distance at the time of insertion. A node that gets a shorter route is
// taken out and inserted again, so the list stays sorted.
struct OpenEntry
{
    int32_t Node;
    float Distance;
};

void RemovePoint(DynArray<OstrakPathPoint>& path, int index)
{
    path.Remove(index);
}
}  // namespace

// The lists of one search. Searches nest when a script evaluator asks for a
// path from inside a search; each depth has its own workspace.
struct Ostrak::SearchWorkspace
{
    // Only the entries of existing nodes are reset at the start of a search. Parent and Reach are
    // not reset at all and hold meaning just where the node's Reached bit is set.
    float Distance[OSTRAK_MAX_WALKING_NODES];
    int32_t Parent[OSTRAK_MAX_WALKING_NODES];
    OstrakSearchEntry Reach[OSTRAK_MAX_WALKING_NODES];
    BitSet<OSTRAK_MAX_WALKING_NODES> Reached;
    BitSet<OSTRAK_MAX_WALKING_NODES> Visited;
    BitSet<OSTRAK_MAX_LINK_INDICES> LinkChecked;
    BitSet<OSTRAK_MAX_LINK_INDICES> LinkAllowed;
    // Sorted by distance from OpenHead on; each node is taken at most once,
    // so twice the node count always suffices.
    OpenEntry Open[2 * OSTRAK_MAX_WALKING_NODES];
    // Nodes are marked visited when they are put in, not when they are taken out, so each one
    // enters at most once per pass.
    int32_t WorkList[OSTRAK_MAX_WALKING_NODES];
    // The result list of FindPath and GetPathCost at this depth.
    DynArray<OstrakSearchEntry> Result;
};

// Hands out the workspace of the current depth and creates it the first time that depth is
// reached. The array holds pointers, so growing it leaves references held by outer searches valid.
// The contents are those of the last search at this depth, so users clear what they read. Each
// call needs a matching LeaveSearch on every way out.
Ostrak::SearchWorkspace& Ostrak::EnterSearch()
{
    if (SearchDepth >= SearchWorkspaces.Size())
        SearchWorkspaces.Add(new SearchWorkspace());
    return *SearchWorkspaces[SearchDepth++];
}

// Must not run during a search: the references that EnterSearch returned would dangle.
void Ostrak::FreeSearchWorkspaces()
{
    for (SearchWorkspace* workspace : SearchWorkspaces)
        delete workspace;
    SearchWorkspaces.Reset();
}

// Identifies the node by its address inside WalkingNodes, so a copy of a node gives -1 even when
// its contents are equal.
int Ostrak::GetNodeIndex(const OstrakWalkingNode& node) const
{
    if (WalkingNodes.IsEmpty())
        return -1;
    const OstrakWalkingNode* first = &WalkingNodes[0];
    if (&node < first || &node >= first + WalkingNodes.Size())
        return -1;
    return static_cast<int>(&node - first);
}

// ---------------------------------------------------------------------------
// Nearest edge

void Ostrak::FindNearestEdge(float x, float y, float z, int& nodeA, int& nodeB, Vector& point, bool walkableOnly,
                             bool simpleOnly, bool ignoreDepth)
{
    // Floods the graph from the nearest node and keeps the closest edge that passes the filters.
    // The flood also spreads across edges that fail them, so an unwalkable link does not hide what
    // lies behind it. When nothing qualifies both nodes are -1, and `point` must not be used.
    nodeA = nodeB = -1;
    const int start = FindNearestNode(false, x, y, z);
    if (start < 0)
        return;
    SearchWorkspace& ws = EnterSearch();
    const Vector target(x, y, z, 1.0f);
    for (int pass = 0; pass < 2; ++pass)
    {
        float best = FLT_MAX;
        ws.Visited.Clear();
        ws.Visited.Set(static_cast<uint32_t>(start));
        int count = 0;
        ws.WorkList[count++] = start;
        while (count > 0)
        {
            // The last entry fills the gap, which removes a node without shifting the list; the
            // order of visits is therefore not first in, first out.
            const int n = ws.WorkList[0];
            ws.WorkList[0] = ws.WorkList[--count];
            const OstrakWalkingNode& node = WalkingNodes[n];
            for (int e = 0; e < node.EdgeCount; ++e)
            {
                const OstrakWalkingEdge& edge = node.Edges[e];
                const int t = edge.Target;
                if (t < 0 || t >= static_cast<int>(OSTRAK_MAX_WALKING_NODES) || ws.Visited.Test(static_cast<uint32_t>(t)))
                    continue;
                const bool passes =
                    (!walkableOnly || IsWalkable(edge.LinkClass)) && (!simpleOnly || edge.LinkClass == OSTRAK_LINK_SIMPLE);
                if (passes)
                {
                    const Vector c = ClosestPointOnSegment(target, NodePosition(node), NodePosition(WalkingNodes[t]), true);
                    const float dx = c.x - x, dy = c.y - y, dz = c.z - z;
                    // Squared distances suffice for comparing. Say edge A is off by 3 in y and
                    // edge B by 2 in z: the first pass takes B (4 against 9), sees the z mismatch
                    // of 2, and the second pass, without y, takes A (0 against 4).
                    const float distance = ignoreDepth ? dx * dx + dz * dz : dx * dx + dy * dy + dz * dz;
                    if (distance < best)
                    {
                        best = distance;
                        nodeA = n;
                        nodeB = t;
                        point = c;
                    }
                }
                ws.Visited.Set(static_cast<uint32_t>(t));
                ws.WorkList[count++] = t;
            }
        }
        // A point on another floor than the nearest node in 3D: match again
        // in x and z only.
        if (nodeA < 0 || ignoreDepth || !(std::fabs(point.z - z) > FLOOR_MISMATCH))
            break;
        // Also ends the loop after the second pass, since the test above breaks once this is set.
        ignoreDepth = true;
        nodeA = nodeB = -1;
    }
    LeaveSearch();
}

// ---------------------------------------------------------------------------
// Dijkstra

bool Ostrak::RunDijkstra(int start, int goal, DynArray<OstrakSearchEntry>& result, uint32_t ignoreMask,
                         float& goalDistance, float maskCostMultiplier, const DynArray<float>* maskMultiplierTable,
                         OstrakPathQuery* query)
{
    // On success the result runs from start to goal, and each entry carries the link that leads
    // into its node; the start's entry keeps its default link data. Equal start and goal succeed
    // with an empty result and distance 0, so callers that need nodes must test for that.
    result.Clear();
    const int nodeCount = WalkingNodes.Size();
    if (!BR_CHECK(start >= 0 && start < nodeCount && goal >= 0 && goal < nodeCount))
    {
        goalDistance = OSTRAK_PATH_UNREACHED;
        return false;
    }
    if (start == goal)
    {
        goalDistance = 0.0f;
        return true;
    }
    // Entered after the early returns, which therefore need no LeaveSearch.
    SearchWorkspace& ws = EnterSearch();
    for (int i = 0; i < nodeCount; ++i)
        ws.Distance[i] = OSTRAK_PATH_UNREACHED;
    ws.Distance[start] = 0.0f;
    ws.Reached.Clear();
    if (query)
    {
        ws.LinkChecked.Clear();
        ws.LinkAllowed.Clear();
    }
    int head = 0;
    int tail = 0;
    ws.Open[tail++] = {start, 0.0f};

    while (head < tail)
    {
        // With no negative steps, the entry with the smallest distance can no longer be improved,
        // so a node taken here is final. The loop goes on until the list is empty, not just until
        // the goal is taken.
        const OpenEntry current = ws.Open[head++];
        const int n = current.Node;
        const float d = current.Distance;
        const OstrakWalkingNode& node = WalkingNodes[n];
        for (int e = 0; e < node.EdgeCount; ++e)
        {
            const OstrakWalkingEdge& edge = node.Edges[e];
            const int t = edge.Target;
            if (t < 0 || t >= nodeCount)
                continue;
            float c = edge.Cost;
            // One shared bit is enough. A negative multiplier closes the edge; otherwise it scales
            // the cost, so cost 2 with multiplier 3 counts as 6.
            if ((edge.Mask & ignoreMask) != 0)
            {
                if (maskCostMultiplier < 0.0f)
                    continue;
                c *= maskCostMultiplier;
            }
            const OstrakWalkingNode& targetNode = WalkingNodes[t];
            // A disabled node cannot be passed through but may be the goal. FindPathWith takes
            // such nodes off the end of the path afterwards.
            if (targetNode.DisabledCount != 0 && t != goal)
                continue;
            if (query)
            {
                const uint32_t link = edge.LinkIndex;
                if (link < OSTRAK_MAX_LINK_INDICES)
                {
                    // The query is asked once per link index and search, and the answer holds for
                    // all edges sharing that index, whichever edge came up first. The cost factor
                    // below is asked for again on each edge that gets that far.
                    if (!ws.LinkChecked.Test(link))
                    {
                        ws.LinkChecked.Set(link);
                        if (query->IsLinkAllowed(edge, node, targetNode))
                            ws.LinkAllowed.Set(link);
                    }
                    if (!ws.LinkAllowed.Test(link))
                        continue;
                }
                else
                {
                    // Indices beyond the bit sets have no slot to remember an answer, so the query
                    // is asked for every such edge.
                    const int linkIndex = static_cast<int>(link);
                    BR_CHECK(linkIndex>=0);
                    if (!query->IsLinkAllowed(edge, node, targetNode))
                        continue;
                }
            }
            // Here the mask is a table index and not a set of bits: mask 4 takes entry 4. A mask
            // beyond the table leaves the cost as it is.
            if (maskMultiplierTable && edge.Mask < static_cast<uint32_t>(maskMultiplierTable->Size()))
                c *= (*maskMultiplierTable)[static_cast<int>(edge.Mask)];
            const float f = query ? query->GetLinkCostFactor(edge, node, targetNode) : 1.0f;
            // Edge cost 2, class cost 1.5 and query factor 2 make a step of 6.
            float step = c * (MoveCost(edge.LinkClass) * f);
            // Costs come from data: a NaN link is unusable and a negative one
            // free, so the search always ends.
            if (std::isnan(step))
                continue;
            if (step < 0.0f)
                step = 0.0f;
            const float next = d + step;
            // On a tie the route found first stays. The start has distance 0 and steps are not
            // negative, so it never gets a parent or a Reached bit; the walk back from the goal
            // relies on this to recognise it.
            if (next >= ws.Distance[t])
                continue;
            // Drop t's entry from the open list (it holds the old distance).
            if (ws.Distance[t] < OSTRAK_PATH_UNREACHED || ws.Reached.Test(static_cast<uint32_t>(t)))
            {
                const float old = ws.Distance[t];
                int lo = head, hi = tail;
                // Finds the first entry with the old distance. Several nodes can share that
                // distance, so the scan after it looks for t among the equal ones.
                while (lo < hi)
                {
                    const int mid = (lo + hi) / 2;
                    if (ws.Open[mid].Distance < old)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                for (int i = lo; i < tail && ws.Open[i].Distance == old; ++i)
                    if (ws.Open[i].Node == t)
                    {
                        std::memmove(&ws.Open[i], &ws.Open[i + 1], sizeof(OpenEntry) * static_cast<size_t>(tail - i - 1));
                        --tail;
                        break;
                    }
            }
            // Insert after every entry of equal or smaller distance.
            int lo = head, hi = tail;
            // With open distances 1, 3, 3, 7 and next = 3, the new entry goes before the 7, so
            // nodes at equal distance are taken in the order they were inserted.
            while (lo < hi)
            {
                const int mid = (lo + hi) / 2;
                if (ws.Open[mid].Distance <= next)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            if (tail >= static_cast<int>(2 * OSTRAK_MAX_WALKING_NODES))
            {
                // Cannot happen with non-negative costs; keep the search bounded.
                BR_CHECK(tail < static_cast<int>(2 * OSTRAK_MAX_WALKING_NODES));
                continue;
            }
            std::memmove(&ws.Open[lo + 1], &ws.Open[lo], sizeof(OpenEntry) * static_cast<size_t>(tail - lo));
            ws.Open[lo] = {t, next};
            ++tail;
            // Written after the removal above, which needs the old distance to find the entry.
            // Parent, Reach and Reached have to change together with it, or the walk back would
            // mix two routes.
            ws.Distance[t] = next;
            ws.Parent[t] = n;
            ws.Reach[t] = {t, edge.LinkIndex, edge.LinkClass, edge.EdgeRecordIndex, edge.Mandatory};
            ws.Reached.Set(static_cast<uint32_t>(t));
        }
    }

    // From the goal back to the start, then reversed.
    int n = goal;
    // Follows the parents to the first node without a Reached bit, which is the start. A goal that
    // was not reached has no bit either, so the list ends with that single entry and the size test
    // below reports failure. The guard bounds the walk by the node count.
    for (int guard = 0; guard <= nodeCount; ++guard)
    {
        if (ws.Reached.Test(static_cast<uint32_t>(n)))
        {
            result.Add(ws.Reach[n]);
            n = ws.Parent[n];
        }
        else
        {
            OstrakSearchEntry entry;
            entry.Node = n;
            result.Add(entry);
            break;
        }
    }
    for (int i = 0, j = result.Size() - 1; i < j; ++i, --j)
    {
        const OstrakSearchEntry swap = result[i];
        result[i] = result[j];
        result[j] = swap;
    }
    goalDistance = ws.Distance[goal];
    LeaveSearch();
    if (result.Size() >= 2)
        return true;
    result.Clear();
    return false;
}

// ---------------------------------------------------------------------------
// Paths

namespace
{
// The link data of the first edge from `from` to `to`; none when there is none.
struct LinkData
{
    bool Found = false;
    uint32_t LinkIndex = OSTRAK_NO_LINK;
    uint32_t LinkClass = 0;
    int32_t EdgeRecordIndex = -1;
    uint8_t Mandatory = 0;
};

// Looks in the edges of `from` only, so the direction matters. A negative node gives the defaults
// with Found false; the upper bound is left to the caller.
LinkData FindLink(const Ostrak& graph, int from, int to)
{
    LinkData data;
    if (from < 0 || to < 0)
        return data;
    const OstrakWalkingNode& node = graph.GetNode(from);
    for (int e = 0; e < node.EdgeCount; ++e)
        if (node.Edges[e].Target == to)
        {
            data.Found = true;
            data.LinkIndex = node.Edges[e].LinkIndex;
            data.LinkClass = node.Edges[e].LinkClass;
            data.EdgeRecordIndex = node.Edges[e].EdgeRecordIndex;
            data.Mandatory = node.Edges[e].Mandatory;
            break;
        }
    return data;
}

void ApplyLink(OstrakPathPoint& point, const LinkData& link)
{
    point.LinkIndex = link.LinkIndex;
    point.LinkType = static_cast<int32_t>(link.LinkClass);
    point.EdgeRecordIndex = link.EdgeRecordIndex;
    point.Mandatory = link.Mandatory;
}
}  // namespace

// Holds a workspace for the whole call so that the result list survives the searches inside, which
// use deeper ones. Keeping the work in FindPathWith lets its several early returns share this one
// LeaveSearch.
bool Ostrak::FindPath(const Vector& from, const Vector& to, DynArray<OstrakPathPoint>& path, uint32_t ignoreMask,
                      bool goalWalkableOnly, const DynArray<float>* maskMultiplierTable, float maskCostMultiplier,
                      OstrakPathQuery* query, int preferredGoalNode, float* cost)
{
    SearchWorkspace& ws = EnterSearch();
    const bool found = FindPathWith(ws.Result, from, to, path, ignoreMask, goalWalkableOnly, maskMultiplierTable,
                                    maskCostMultiplier, query, preferredGoalNode, cost);
    LeaveSearch();
    return found;
}

// Picks a start and a goal edge, searches between their nodes, then corrects both ends, because
// the two positions lie along edges and not on nodes. Points are appended to `path`, and a false
// return leaves it as it was. True can still come with nothing appended when the trimming at the
// end removes every new point. `cost` is written once a search has run, even a failed one.
bool Ostrak::FindPathWith(DynArray<OstrakSearchEntry>& result, const Vector& from, const Vector& to,
                          DynArray<OstrakPathPoint>& path, uint32_t ignoreMask, bool goalWalkableOnly,
                          const DynArray<float>* maskMultiplierTable, float maskCostMultiplier, OstrakPathQuery* query,
                          int preferredGoalNode, float* cost)
{
    result.Clear();
    int sA, sB;
    Vector startPoint;
    // The start may lie on any walkable class of link, while the goal edge must be a simple one.
    FindNearestEdge(from.x, from.y, from.z, sA, sB, startPoint, true, false, false);
    if (sA < 0 || sB < 0)
        return false;
    int gA, gB;
    Vector goalPoint;
    FindNearestEdge(to.x, to.y, to.z, gA, gB, goalPoint, goalWalkableOnly, true, false);
    if (gA < 0)
        return false;
    // Moves the goal to the preferred node, paired with its first neighbour that is not on the
    // start edge. If there is no such neighbour, the edge found above stays.
    if (preferredGoalNode >= 0 && preferredGoalNode < WalkingNodes.Size() && preferredGoalNode != gA &&
        preferredGoalNode != gB)
    {
        const OstrakWalkingNode& p = WalkingNodes[preferredGoalNode];
        for (int e = 0; e < p.EdgeCount; ++e)
            if (p.Edges[e].Target != sA && p.Edges[e].Target != sB)
            {
                gA = preferredGoalNode;
                gB = p.Edges[e].Target;
                break;
            }
    }

    // The two ends of an edge differ, so this keeps the start from being the goal; RunDijkstra
    // would return an empty list for that, which counts as no path below.
    const int start = sA == gA ? sB : sA;
    float goalDistance = OSTRAK_PATH_UNREACHED;
    const bool reached =
        RunDijkstra(start, gA, result, ignoreMask, goalDistance, maskCostMultiplier, maskMultiplierTable, query);
    if (cost)
        *cost = goalDistance;
    if (!reached || result.IsEmpty())
        return false;

    // The search's nodes become the path's points.
    const int firstNew = path.Size();
    bool hasSA = false, hasSB = false, hasGA = false, hasGB = false;
    for (const OstrakSearchEntry& entry : result)
    {
        OstrakPathPoint point;
        point.Position = NodePosition(WalkingNodes[entry.Node]);
        point.NodeIndex = entry.Node;
        point.LinkType = static_cast<int32_t>(entry.LinkClass);
        point.LinkIndex = entry.LinkIndex;
        point.EdgeRecordIndex = entry.EdgeRecordIndex;
        point.Mandatory = entry.Mandatory;
        path.Add(point);
        hasSA |= entry.Node == sA;
        hasSB |= entry.Node == sB;
        hasGA |= entry.Node == gA;
        hasGB |= entry.Node == gB;
    }

    // Start: the character stands between sA and sB and must not step back
    // to the far end.
    if (hasSA && hasSB)
        RemovePoint(path, firstNew);
    else
    {
        // z is the end of the start edge that the route uses, y the other. If the route held both,
        // as 4, 5, 6 does for the edge 4-5, node 4 was dropped above so that the character heads
        // straight for 5.
        const int z = hasSA ? sA : sB;
        const int y = hasSA ? sB : sA;
        const Vector zPosition = NodePosition(WalkingNodes[z]);
        const LinkData yToZ = FindLink(*this, y, z);
        if (path.Size() > firstNew && path[firstNew].LinkType == OSTRAK_LINK_SIMPLE)
        {
            // The first point has no incoming link from the search, so it takes that of the y to z
            // edge the character is standing on. Within the tolerance the character counts as
            // being at z already, and the point goes.
            const float dx = from.x - zPosition.x, dy = from.y - zPosition.y, dz = from.z - zPosition.z;
            if (dx * dx + dy * dy + dz * dz > START_TOLERANCE_SQUARED)
                ApplyLink(path[firstNew], yToZ);
            else
                RemovePoint(path, firstNew);
        }
        if (std::fabs(from.y - zPosition.y) > DEPTH_TOLERANCE && path.Size() > firstNew &&
            path[firstNew].LinkType == OSTRAK_LINK_DOORIN && yToZ.Found)
        {
            // Before a door, a character off z's depth first gets a point on its own edge, the
            // nearest one to where it stands. Being mandatory, it is not removed by SmoothPath.
            OstrakPathPoint entry = path[firstNew];
            entry.Position = ClosestPointOnSegment(from, NodePosition(WalkingNodes[y]), zPosition, true);
            entry.LinkType = OSTRAK_LINK_SIMPLE;
            entry.LinkIndex = yToZ.LinkIndex;
            entry.EdgeRecordIndex = -1;
            entry.Mandatory = 1;
            path.Insert(firstNew, entry);
        }
    }

    // Goal: end on the goal edge's nearest point, or beyond a goal on a link
    // one cannot stand on.
    const int m = path.Size() > firstNew ? path.Last().NodeIndex : -1;
    // h to g is the direction in which the goal edge is walked. For a route 2, 3, 4 with gA = 4
    // and gB = 3, the goal point lies between 3 and 4: point 4 is removed and the link from 3 to 4
    // is used.
    int h = gA, g = gB;
    if (hasGA && hasGB)
    {
        if (path.Size() > firstNew && path.Last().NodeIndex == gA)
        {
            h = gB;
            g = gA;
        }
        if (path.Size() > firstNew)
            RemovePoint(path, path.Size() - 1);
        // Kept in step with the path: the walk beyond the goal starts at the last node of this
        // list, and the dropped node must not count as visited there.
        result.Resize(result.Size() - 1);
    }
    const LinkData goalLink = FindLink(*this, h, g);
    if (IsStoppable(goalLink.LinkClass))
    {
        OstrakPathPoint point;
        point.Position = goalPoint;
        point.Position.w = 1.0f;
        point.NodeIndex = m;
        ApplyLink(point, goalLink);
        path.Add(point);
    }
    else if (!result.IsEmpty())
    {
        // Walks on from the route's last node to the first node with a stoppable edge. Marking the
        // route's nodes as visited keeps the walk from turning back and from adding the last node
        // twice.
        SearchWorkspace& ws = EnterSearch();
        ws.Visited.Clear();
        for (const OstrakSearchEntry& entry : result)
            ws.Visited.Set(static_cast<uint32_t>(entry.Node));
        Vector direction(to.x - from.x, to.y - from.y, to.z - from.z, 0.0f);
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        if (length > 0.0f)
            direction = Vector(direction.x / length, direction.y / length, direction.z / length, 0.0f);
        int current = result.Last().Node;
        LinkData reachedBy;
        for (int guard = 0; guard <= WalkingNodes.Size(); ++guard)
        {
            const OstrakWalkingNode& node = WalkingNodes[current];
            if (!ws.Visited.Test(static_cast<uint32_t>(current)))
            {
                ws.Visited.Set(static_cast<uint32_t>(current));
                OstrakPathPoint point;
                point.Position = NodePosition(node);
                point.NodeIndex = current;
                ApplyLink(point, reachedBy);
                path.Add(point);
            }
            // Tested before any step is chosen, so nothing is added when the route's last node
            // already has a stoppable edge.
            bool stoppable = false;
            for (int e = 0; e < node.EdgeCount; ++e)
                stoppable |= IsStoppable(node.Edges[e].LinkClass);
            if (stoppable)
                break;
            int chosen = -1;
            bool chosenWalkable = false;
            float chosenDot = 0.0f;
            for (int e = 0; e < node.EdgeCount; ++e)
            {
                const OstrakWalkingEdge& edge = node.Edges[e];
                if (edge.Target < 0 || edge.Target >= WalkingNodes.Size() ||
                    ws.Visited.Test(static_cast<uint32_t>(edge.Target)))
                    continue;
                const OstrakWalkingNode& target = WalkingNodes[edge.Target];
                float dx = target.Position[0] - node.Position[0];
                float dz = target.Position[2] - node.Position[2];
                const float planar = std::sqrt(dx * dx + dz * dz);
                if (planar > 0.0f)
                {
                    dx /= planar;
                    dz /= planar;
                }
                const float dot = dx * direction.x + dz * direction.z;
                // Skips edges that lead away from the overall direction of travel, and NaN. When
                // start and target coincide the direction is zero, and every finite edge passes
                // with 0.
                if (!(dot >= 0.0f))
                    continue;
                const bool walkable = IsWalkable(edge.LinkClass);
                // A walkable edge beats any other, then the better aligned one wins: walkable at
                // 0.2 beats unwalkable at 0.9, but loses to walkable at 0.7. On a full tie the
                // later edge is taken.
                if (chosen < 0 || (walkable && !chosenWalkable) || (walkable == chosenWalkable && dot >= chosenDot))
                {
                    chosen = e;
                    chosenWalkable = walkable;
                    chosenDot = dot;
                }
            }
            if (chosen < 0)
                break;
            const OstrakWalkingEdge& edge = node.Edges[chosen];
            // Kept for the next round, where the point for the target node is added and needs the
            // link that led to it.
            reachedBy.Found = true;
            reachedBy.LinkIndex = edge.LinkIndex;
            reachedBy.LinkClass = edge.LinkClass;
            reachedBy.EdgeRecordIndex = edge.EdgeRecordIndex;
            reachedBy.Mandatory = edge.Mandatory;
            current = edge.Target;
        }
        LeaveSearch();
    }

    // Disabled nodes at the end are the goal's own; the character stops before them.
    while (path.Size() > firstNew)
    {
        const int node = path.Last().NodeIndex;
        if (node < 0 || node >= WalkingNodes.Size() || WalkingNodes[node].DisabledCount == 0)
            break;
        RemovePoint(path, path.Size() - 1);
    }

    if (path.Size() > firstNew)
    {
        // Done after the trimming, so the distances count to the real last point. Summed from the
        // back: legs of 3 and 4 give 7, 4 and 0. Points that were in the path before keep their
        // values.
        path.Last().RemainingDistance = 0.0f;
        for (int i = path.Size() - 2; i >= firstNew; --i)
            path[i].RemainingDistance = path[i + 1].RemainingDistance + Distance3D(path[i].Position, path[i + 1].Position);
    }
    if (gAssertionsEnabled)
        for (int i = firstNew; i < path.Size(); ++i)
        {
            BR_CHECK(path[i].LinkIndex != (unsigned)-1);
            if (i > firstNew)
                BR_CHECK(fabsf(path[i-1].Position.z-path[i].Position.z)<1.0f || path[i].LinkType!=ROOMLINKCLASS_SIMPLE);
        }
    return true;
}

// Measures from node to node, using the first node of the nearest edge at each end, so the pieces
// between the positions and those nodes are not counted. Two positions that resolve to the same
// node cost 0. Edges matching ignoreMask are closed, as the multiplier passed is -1. Every failure
// returns FLT_MAX.
float Ostrak::GetPathCost(float fromX, float fromZ, float toX, float toZ, uint32_t ignoreMask,
                          const DynArray<float>* maskMultiplierTable, OstrakPathQuery* query)
{
    int goal, other;
    Vector point;
    FindNearestEdge(toX, 0.0f, toZ, goal, other, point, true, true, false);
    if (goal < 0)
        return FLT_MAX;
    int start;
    FindNearestEdge(fromX, 1.0f, fromZ, start, other, point, true, true, false);
    if (start < 0)
        return FLT_MAX;
    SearchWorkspace& ws = EnterSearch();
    float distance = OSTRAK_PATH_UNREACHED;
    const bool reached =
        RunDijkstra(start, goal, ws.Result, ignoreMask, distance, -1.0f, maskMultiplierTable, query);
    LeaveSearch();
    if (!reached)
        return FLT_MAX;
    return distance < FLT_MAX ? distance : FLT_MAX;
}

// Recomputes the remaining distances of the whole path, then removes the middle of three points
// where the path makes a right-angled turn on one floor.
void Ostrak::SmoothPath(DynArray<OstrakPathPoint>& path)
{
    if (path.IsEmpty())
        return;
    path.Last().RemainingDistance = 0.0f;
    for (int i = path.Size() - 2; i >= 0; --i)
        path[i].RemainingDistance = path[i + 1].RemainingDistance + Distance3D(path[i].Position, path[i + 1].Position);

    // Looks at three neighbouring points ending at k. After a removal k stays, so the shortened
    // leg is tested against the next point; paths of fewer than three points pass through
    // unchanged.
    for (int k = 2; k < path.Size();)
    {
        const OstrakPathPoint& a = path[k - 2];
        const OstrakPathPoint& b = path[k - 1];
        const OstrakPathPoint& c = path[k];
        bool guarded = false;
        // A live evaluator on the link into b keeps the point, so that the link is still walked as
        // its own step.
        if (OstrakEdgeRecord* record = GetEdgeRecord(b.EdgeRecordIndex))
            for (const SafePointer<QVOstrakWalkingLinkEvaluator>& evaluator : record->Evaluators)
                guarded |= evaluator.Get() != nullptr;
        bool corner = false;
        if (!b.Mandatory && !c.Mandatory && !guarded && std::fabs(b.Position.z - a.Position.z) < CORNER_TOLERANCE &&
            std::fabs(c.Position.z - b.Position.z) < CORNER_TOLERANCE)
        {
            const float ux = b.Position.x - a.Position.x, uy = b.Position.y - a.Position.y,
                        uz = b.Position.z - a.Position.z;
            const float vx = c.Position.x - b.Position.x, vy = c.Position.y - b.Position.y,
                        vz = c.Position.z - b.Position.z;
            // From (0, 0, 0) over (2, 0, 0) to (2, 3, 0) the cosine is 0 and the middle point
            // goes; straight on to (5, 0, 0) it is 1 and the point stays. Two equal points make it
            // NaN, which fails the test below and keeps the point.
            const float cosine =
                (ux * vx + uy * vy + uz * vz) / (std::sqrt(ux * ux + uy * uy + uz * uz) * std::sqrt(vx * vx + vy * vy + vz * vz));
            corner = std::fabs(cosine) < CORNER_TOLERANCE;
        }
        if (corner)
        {
            // The direct leg from a to c now stands for the walk that led to b, so c takes over
            // b's link before b is removed.
            path[k].LinkIndex = path[k - 1].LinkIndex;
            path[k].LinkType = path[k - 1].LinkType;
            path.Remove(k - 1);
        }
        else
            ++k;
    }
}
