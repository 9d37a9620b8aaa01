// OstrakNewMovementComponent, gamepad walking: the stick read against the
// walking graph around the dweller and turned into one forced destination.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Engine/Behaviour/BehaviourTree.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"

namespace
{
// Compared with the stick after it has been scaled to length 1, so it measures direction and not
// force: about 60 degrees either side of an axis passes. Diagonals can pass for both axes, and the
// order of the tests in MoveWithGamepad then decides.
const float StickThreshold = 0.49999997f;
// Compared with the squared stick length, so full tilt begins at a deflection of about 0.9.
const float FullTilt = 0.80999994f;
// Also a squared length, so a deflection up to about 0.1 counts as released. The hole test reuses
// it as a squared distance, which means within about 0.1 units of the node.
const float Released = 0.010000001f;
const float SameLevel = 0.1f;

// Walk and run rank above the slow walk: a slower stick is obeyed late.
int SpeedRank(int32_t mode)
{
    // A higher rank is a faster gait. Mode 1 ranks 2 and mode 0 ranks 1, so going from 1 to 0 is
    // delayed while 0 to 1 is immediate. Modes outside the table rank 0.
    static const int ranks[8] = {1, 2, 0, 1, 1, 2, 2, 0};
    return mode >= 0 && mode < 8 ? ranks[mode] : 0;
}

bool IsSpecialLinkState(int32_t state) { return state >= 3 && state <= 10; }

// One bit per walking node.
class NodeSet
{
public:
    NodeSet() { std::memset(Bits, 0, sizeof(Bits)); }
    // Node 37 lives in word 1, bit 5. An index out of range reads as absent, and Add ignores it,
    // so a caller cannot rely on the set alone to end a loop over such indices.
    bool Has(int node) const { return node >= 0 && node < Size && (Bits[node >> 5] >> (node & 31)) & 1u; }
    void Add(int node)
    {
        if (node >= 0 && node < Size)
            Bits[node >> 5] |= 1u << (node & 31);
    }

private:
    static const int Size = OSTRAK_MAX_WALKING_NODES;
    // The division rounds down, so the node limit has to be a multiple of 32 for the highest nodes
    // to have a word.
    uint32_t Bits[OSTRAK_MAX_WALKING_NODES / 32];
};

// The result is the squared distance. It may be compared with other results of this function or
// with a squared limit, not with a length in units.
float Distance3(const Vector& a, const float* node)
{
    const float dx = a.x - node[0], dy = a.y - node[1], dz = a.z - node[2];
    return dx * dx + dy * dy + dz * dz;
}

Vector NodePosition(const OstrakWalkingNode& node)
{
    return Vector(node.Position[0], node.Position[1], node.Position[2], 1.0f);
}

// What the graph around the dweller offers the stick.
struct GamepadCandidates
{
    // Up and Down are the nodes to walk to, while UpStart and DownStart are the nodes where the
    // link is entered, used for the HUD hints. -1 means none. A stair chain without an end sets
    // the start but leaves the destination at -1, so test the one you are about to use.
    int Up = -1, UpStart = -1, Down = -1, DownStart = -1;
    float UpDistance = FLT_MAX, DownDistance = FLT_MAX;
    // HoleSide has the sign of the stick's x that leads into the hole: -1 when the hole's target
    // is left of the dweller, otherwise 1, and 0 while no hole has been seen.
    int Hole = -1, HoleSide = 0;
    float HoleDistance = FLT_MAX;
    int PlainLeft = -1, PlainRight = -1, DoorLeft = -1, DoorRight = -1;
    // The stair goes away from the dweller's side: the stick's X reads reversed.
    bool Reversed = false;
    bool SearchDone = false;
};

// The DoorOut links of the door node on its own level that go on in the
// horizontal direction `fromX` -> door; the first one, or -1.
int DoorExit(Ostrak& graph, int door, float fromX)
{
    const OstrakWalkingNode& d = graph.GetNode(door);
    for (int k = 0; k < d.EdgeCount; ++k)
    {
        const OstrakWalkingEdge& edge = d.Edges[k];
        if (edge.LinkClass != OSTRAK_LINK_DOOROUT || edge.Target < 0)
            continue;
        const OstrakWalkingNode& out = graph.GetNode(edge.Target);
        if (std::fabs(out.Position[2] - d.Position[2]) >= SameLevel)
            continue;
        if ((d.Position[0] - fromX) * (out.Position[0] - d.Position[0]) > 0.0f)
            return edge.Target;
    }
    return -1;
}

// The end of a stair chain entered at `node`: the first node reached over a
// stopping (Simple) link; -1 when the chain runs out of unvisited nodes.
int FollowStairs(Ostrak& graph, int node, NodeSet& visited)
{
    // The visited set normally ends the walk. The guard bounds it even where the set cannot record
    // an index.
    for (int guard = 0; guard < static_cast<int>(OSTRAK_MAX_WALKING_NODES); ++guard)
    {
        const OstrakWalkingNode& n = graph.GetNode(node);
        int next = -1;
        for (int k = 0; k < n.EdgeCount; ++k)
        {
            const OstrakWalkingEdge& edge = n.Edges[k];
            if (edge.Target < 0 || visited.Has(edge.Target))
                continue;
            visited.Add(edge.Target);
            if (edge.LinkClass == OSTRAK_LINK_SIMPLE)
                return edge.Target;
            // The first unvisited link is remembered but not taken yet, because a Simple link
            // later in the same node's list still ends the chain at once.
            if (next < 0)
                next = edge.Target;
        }
        if (next < 0)
            return -1;
        node = next;
    }
    return -1;
}

void FindCandidates(Ostrak& graph, const Vector& me, int start, int32_t speedMode, GamepadCandidates& c)
{
    const OstrakWalkingNode& s = graph.GetNode(start);
    const float sx = s.Position[0];
    // First pass: the direct neighbours of the start node on its own level, sorted into left and
    // right. When several links of a kind lead to the same side, the last one in the edge list
    // wins.
    for (int k = 0; k < s.EdgeCount; ++k)
    {
        const OstrakWalkingEdge& edge = s.Edges[k];
        if (edge.Target < 0)
            continue;
        const OstrakWalkingNode& t = graph.GetNode(edge.Target);
        if (std::fabs(t.Position[2] - s.Position[2]) >= SameLevel)
            continue;
        const bool left = t.Position[0] < sx;
        switch (edge.LinkClass)
        {
        case OSTRAK_LINK_SIMPLE:
        case OSTRAK_LINK_SIMPLENONSTOP:
            (left ? c.PlainLeft : c.PlainRight) = edge.Target;
            break;
        case OSTRAK_LINK_DOOROUT:
            (left ? c.DoorLeft : c.DoorRight) = edge.Target;
            break;
        case OSTRAK_LINK_DOORIN:
        {
            // A door node is no place to stop, so the candidate is the node beyond it. A door
            // without an exit in the walking direction adds nothing.
            const int exit = DoorExit(graph, edge.Target, sx);
            if (exit >= 0)
                (t.Position[0] > sx ? c.DoorRight : c.DoorLeft) = exit;
            break;
        }
        default:
            break;
        }
    }

    struct Entry
    {
        int Node;
        int Depth;
    };
    DynArray<Entry> queue;
    queue.SetMaxSize(16);
    NodeSet visited;
    visited.Add(start);
    // Second pass: a breadth-first search over floor links and door exits. The start has depth 4
    // and each queued node one less. A node with depth 0 still has its links examined but queues
    // nothing, so the search reaches links that begin up to four steps away.
    queue.Add({start, 4});
    for (int head = 0; head < queue.Size(); ++head)
    {
        // Taken by value because the loop adds to the queue while this entry is still in use.
        const Entry entry = queue[head];
        const OstrakWalkingNode& n = graph.GetNode(entry.Node);
        // Candidates compete by the distance from the dweller to the node where the link begins,
        // not to where it leads. Among stairs, ladders and ledges, the nearest entry wins for each
        // direction.
        const float d = Distance3(me, n.Position);
        for (int k = 0; k < n.EdgeCount; ++k)
        {
            const OstrakWalkingEdge& edge = n.Edges[k];
            const int target = edge.Target;
            if (target < 0 || visited.Has(target))
                continue;
            // Marked on first sight, whatever the link class, so a node reachable over two links
            // is judged by the first one met.
            visited.Add(target);
            const OstrakWalkingNode& t = graph.GetNode(target);
            switch (edge.LinkClass)
            {
            case OSTRAK_LINK_SIMPLE:
            case OSTRAK_LINK_DOOROUT:
            case OSTRAK_LINK_SIMPLENONSTOP:
                if (entry.Depth != 0)
                    queue.Add({target, entry.Depth - 1});
                break;
            case OSTRAK_LINK_STAIRS:
            {
                // Run before the distance test, so the chain's nodes are marked visited even when
                // this stair loses to a nearer one. The far end is not queued, which keeps the
                // search from continuing on the floor it leads to.
                const int end = FollowStairs(graph, target, visited);
                if (t.Position[2] <= me.z)
                {
                    if (d < c.DownDistance)
                    {
                        c.DownDistance = d;
                        c.DownStart = entry.Node;
                        c.Down = end;
                        // A stair descending to the right is the same slope as one climbing to the
                        // left, so both set the flag. MoveWithGamepad then negates x, and up-left
                        // on the stick reads as up, down-right as down.
                        c.Reversed = me.x < t.Position[0];
                    }
                }
                else if (d < c.UpDistance)
                {
                    c.UpDistance = d;
                    c.UpStart = entry.Node;
                    c.Up = end;
                    c.Reversed = t.Position[0] < me.x;
                }
                break;
            }
            case OSTRAK_LINK_LADDER:
                if (t.Position[2] > me.z)
                {
                    if (d < c.UpDistance)
                        c.UpDistance = d, c.UpStart = entry.Node, c.Up = target;
                }
                else if (d < c.DownDistance)
                    c.DownDistance = d, c.DownStart = entry.Node, c.Down = target;
                break;
            case OSTRAK_LINK_EDGELEFT:
            case OSTRAK_LINK_EDGERIGHT:
                // A target at the dweller's own height counts as up here, whereas for stairs and
                // ladders it counts as down. Going up a ledge also needs a climbable item beside
                // the node where the link starts.
                if (t.Position[2] < me.z)
                {
                    if (d < c.DownDistance)
                        c.DownDistance = d, c.DownStart = entry.Node, c.Down = target;
                }
                else if (d < c.UpDistance && gOstrakScene &&
                         gOstrakScene->IsThereAClimableItemNextTo(n.Position[0], n.Position[2]))
                    c.UpDistance = d, c.UpStart = entry.Node, c.Up = target;
                break;
            case OSTRAK_LINK_HOLE:
                if (d < c.HoleDistance || c.Hole < 0)
                {
                    c.Hole = target;
                    c.HoleDistance = d;
                }
                c.HoleSide = me.x > t.Position[0] ? -1 : 1;
                break;
            case OSTRAK_LINK_DOORIN:
                if (speedMode == 1)
                {
                    const int exit = DoorExit(graph, target, me.x);
                    if (exit >= 0)
                        (t.Position[0] > me.x ? c.DoorRight : c.DoorLeft) = exit;
                    // At running speed a door in reach clears the plain neighbours on both sides,
                    // so the floor step in MoveWithGamepad takes the door branch on a side that
                    // has a door exit.
                    c.PlainLeft = c.PlainRight = -1;
                }
                break;
            default:
                break;
            }
        }
    }
    c.SearchDone = true;
}
}  // namespace

// Collects up to eight nodes in a row along the floor and returns the last in endNode. Just the
// sign of direction.x matters, and 0 counts as right. It returns false with endNode -1 when there
// is no graph, no nearest node or nothing ahead.
bool OstrakNewMovementComponent::ProbeWalk(int32_t kind, const Vector& direction, WalkProbe (&probes)[8],
                                           int32_t& count, const Vector& start, int32_t& endNode)
{
    (void)kind;  // walking and running follow the same floor
    count = 0;
    endNode = -1;
    Ostrak* graph = GetShelter();
    if (!graph)
        return false;
    int node = graph->FindNearestNode(true, start.x, start.y, start.z);
    if (node < 0)
        return false;
    const float side = direction.x < 0.0f ? -1.0f : 1.0f;
    float fromX = start.x;
    while (count < 8)
    {
        const OstrakWalkingNode& n = graph->GetNode(node);
        int next = -1;
        // This can hold on the first round only, since fromX is afterwards the node's own x and
        // the difference is 0. With nodes at 2, 3 and 4 and a walk to the right, a start at 2.6
        // takes 3 as its first probe; a start at 2.3 has 2 as nearest, which lies behind, and goes
        // on to its neighbour 3.
        if (side * (n.Position[0] - fromX) > 0.0f)
            next = node;  // the nearest node itself lies ahead
        else
            for (int k = 0; k < n.EdgeCount && next < 0; ++k)
            {
                const OstrakWalkingEdge& edge = n.Edges[k];
                if (edge.Target < 0 ||
                    (edge.LinkClass != OSTRAK_LINK_SIMPLE && edge.LinkClass != OSTRAK_LINK_SIMPLENONSTOP))
                    continue;
                const OstrakWalkingNode& t = graph->GetNode(edge.Target);
                // Every step must move strictly in the chosen direction, so the walk cannot turn
                // back or circle. Disabled nodes and changes of level end it, unless another link
                // of the node qualifies.
                if (graph->GetNode(edge.Target).DisabledCount != 0 ||
                    std::fabs(t.Position[2] - n.Position[2]) >= SameLevel ||
                    side * (t.Position[0] - n.Position[0]) <= 0.0f)
                    continue;
                next = edge.Target;
            }
        if (next < 0)
            break;
        probes[count].Node = next;
        probes[count].Position = NodePosition(graph->GetNode(next));
        ++count;
        fromX = graph->GetNode(next).Position[0];
        node = next;
    }
    if (count == 0)
        return false;
    endNode = probes[count - 1].Node;
    return true;
}

// Decides in order: speed, candidates, hints, release, destination, order. The stick's
// MovementMode is also an output, lowered to 0 when there is too little floor to run. The early
// returns before the order leave the current path alone, apart from the stop on release.
void OstrakNewMovementComponent::MoveWithGamepad(OstrakGamepadMove& stick)
{
    OstrakGameEntity* self = GetGameEntity();
    if (!self)
        return;
    float x = stick.Sticks[0], y = stick.Sticks[1];
    const float tilt = x * x + y * y;
    const Time now = GetNow();

    // Speed: a faster stick is obeyed at once, a slower one after 0.5 s.
    const int32_t wanted = tilt > FullTilt ? 1 : 0;
    if (SpeedRank(wanted) < SpeedRank(LastGamepadMode))
    {
        stick.MovementMode = LastGamepadMode;
        // The timer starts when the slower mode is first seen. After a run, a deflection of 0.8
        // gives tilt 0.64 and asks for mode 0, but mode 1 is kept until 0.5 s have passed. Pushing
        // fully again clears the pending mode, so the next slowdown waits from the start.
        if (wanted != PendingGamepadMode)
        {
            PendingGamepadMode = wanted;
            PendingGamepadTime = now;
        }
        else if ((now - PendingGamepadTime).ToSeconds() >= 0.5f)
            stick.MovementMode = wanted;
    }
    else
    {
        stick.MovementMode = wanted;
        PendingGamepadMode = -1;
    }

    // What the graph offers.
    const Vector me = GetPosition();
    GamepadCandidates c;
    Ostrak* graph = gOstrakScene ? GetShelter() : nullptr;
    if (graph)
    {
        if (IsSpecialLinkState(MovementState) && HasCurrentPoint())
        {
            // On a special link the choice is limited to its two ends: the point just left, or the
            // occupied node at the start of the path, and the point being approached. At equal
            // heights Up is the end ahead and Down the one behind. The hint starts stay -1, so
            // both hints go off.
            const int a = PathIndex > 0 ? Path[PathIndex - 1].NodeIndex : OccupiedNode;
            const int b = Path[PathIndex].NodeIndex;
            if (graph->IsNodeInUse(a) && graph->IsNodeInUse(b))
            {
                const bool aHigher = graph->GetNode(a).Position[2] > graph->GetNode(b).Position[2];
                c.Up = aHigher ? a : b;
                c.Down = aHigher ? b : a;
            }
        }
        else
        {
            const int start = graph->FindNearestNode(true, me.x, me.y, me.z);
            if (start >= 0)
                FindCandidates(*graph, me, start, stick.MovementMode, c);
        }
    }

    // Hints for the HUD.
    HasGamepadUpHint = c.UpStart >= 0;
    HasGamepadDownHint = c.DownStart >= 0;
    // A start node is found only through the graph search, so graph cannot be null here.
    if (HasGamepadUpHint)
        GamepadUpHint = NodePosition(graph->GetNode(c.UpStart));
    if (HasGamepadDownHint)
        GamepadDownHint = NodePosition(graph->GetNode(c.DownStart));

    // The path just ahead.
    bool climbAhead = false, stairsAhead = false, holeAhead = false;
    // Looks at the current point and the three after it. A negative PathIndex starts at the first
    // point.
    for (int i = PathIndex < 0 ? 0 : PathIndex; i < Path.Size() && i < (PathIndex < 0 ? 0 : PathIndex) + 4; ++i)
    {
        const int32_t link = Path[i].LinkType;
        climbAhead |= link == OSTRAK_LINK_STAIRS || link == OSTRAK_LINK_LADDER;
        stairsAhead |= link == OSTRAK_LINK_STAIRS;
        holeAhead |= link == OSTRAK_LINK_HOLE;
    }
    AIBlackboard& board = self->GetBlackboard();
    MovementRequest* forced = board.GetMovementRequest(NameString("ForcedDestination"));

    // Released: a floor walk the stick started stops.
    if (tilt <= Released)
    {
        OstrakRunningItemActionInfo running;
        self->GetHost().SendEvent(OSTRAK_EVENT_ISRUNNINGITEMACTION, &running, true);
        // The 0.2 s wait lets the stick cross its centre, as when it is flipped from left to
        // right, without stopping the walk. A stair or ladder close ahead, an item action or a
        // walk the stick did not start also prevents the stop.
        if (!running.Running && !(forced && forced->TargetAction) && !climbAhead && Path.Size() > 0 &&
            !CurrentAction.Get() && !PendingAction.Get() && (now - LastStickInputTime).ToSeconds() > 0.2f &&
            GamepadDriven)
        {
            OstrakStopRecord record;
            NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
            StopWhenPossible(&record);
        }
        // Remembered until the next order is issued: a fresh push may interrupt a running item
        // action, a stick that was merely kept held may not.
        StickReleased = 1;
        return;
    }

    // Held.
    GamepadMoving = 1;
    LastStickInputTime = now;
    // Cannot be zero, because tilts up to Released have already returned. From here on x and y
    // carry direction alone; the force was used up in choosing the speed.
    const float length = std::sqrt(tilt);
    x /= length;
    y /= length;

    int destination = -1;
    if (stairsAhead && graph)
    {
        // On or about to take stairs: the stick along the stair.
        const float cosT = std::cos(gOstrakMainParams.GamepadTurnBackOnStairsAngle * 0.017453292f);
        MeshEntity* mesh = self->GetCollidableChild();
        const Matrix& m = mesh ? mesh->GetGlobalLocationMatrix() : self->GetGlobalLocationMatrix();
        const float myZ = m.v[3].z;
        const float facingX = m.v[2].x;
        // A target two or more height units away counts as far along the stair. The dweller then
        // may not turn against its facing to reach it, but nearer ends are accepted whichever way
        // it faces.
        auto steep = [&](int node) { return std::fabs(graph->GetNode(node).Position[2] - myZ) >= 2.0f; };
        const float sx = c.Reversed ? -x : x;
        if (sx > 0.0f && y > cosT && c.Up >= 0 && !(steep(c.Up) && (c.Reversed ? facingX > 0.0f : facingX < 0.0f)))
            destination = c.Up;
        else if (-sx > 0.0f && -y > cosT && c.Down >= 0 &&
                 !(steep(c.Down) && (c.Reversed ? facingX < 0.0f : facingX > 0.0f)))
            destination = c.Down;
    }
    else if (graph)
    {
        // Standing on a hole with the stick to its side.
        if (!OnStairsLink && c.Hole >= 0 && !holeAhead && c.HoleDistance < Released &&
            ((x < -StickThreshold && c.HoleSide == -1) || (x > StickThreshold && c.HoleSide == 1)))
            destination = c.Hole;
        // Up or down (on a special link, straight to its end).
        if (destination < 0 && !OnStairsLink)
        {
            if (y > StickThreshold && c.Up >= 0)
                destination = c.Up;
            else if (y < -StickThreshold && c.Down >= 0)
                destination = c.Down;
        }
        // Along the floor.
        if (destination < 0 && std::fabs(x) > StickThreshold && !IsSpecialLinkState(MovementState))
        {
            const float side = x > StickThreshold ? 1.0f : -1.0f;
            const int plain = side > 0.0f ? c.PlainRight : c.PlainLeft;
            const int door = side > 0.0f ? c.DoorRight : c.DoorLeft;
            const Vector from(me.x, me.y, me.z, 1.0f);
            const Vector direction(side, 0.0f, 0.0f, 1.0f);
            WalkProbe probes[8];
            int32_t count = 0, end = -1;
            if (plain >= 0 || door < 0)
            {
                bool found = false;
                // Running needs at least two nodes ahead. With a single one, the second probe
                // accepts the same node and the mode drops to walking.
                if (stick.MovementMode == 1)
                    found = ProbeWalk(3, direction, probes, count, from, end) && count >= 2;
                if (!found)
                {
                    found = ProbeWalk(1, direction, probes, count, from, end);
                    stick.MovementMode = 0;
                    if (!found)
                    {
                        // Nothing ahead on the floor: the nearest node a step on, if it is ahead.
                        const int near = graph->FindNearestNode(false, me.x + side, me.y, me.z);
                        if (near >= 0 && side * (graph->GetNode(near).Position[0] - me.x) > 0.0f)
                            end = near;
                        else
                            end = -1;
                    }
                }
                destination = end;
            }
            else
            {
                destination = door;
                if (stick.MovementMode == 1)
                {
                    if (ProbeWalk(3, direction, probes, count, from, end) && count >= 2)
                        destination = end;
                    else
                        stick.MovementMode = 0;
                }
            }
        }
    }

    // The order.
    MovementRequest request;
    // The whole matrix is copied first to keep the dweller's orientation; the position row is
    // replaced once a destination is known.
    request.Destination = self->GetGlobalLocationMatrix();
    request.MoveMode = static_cast<uint32_t>(stick.MovementMode);
    request.GamepadDriven = 1;
    request.ControllerFlag1 = 1;
    request.ControllerFlag2 = stick.MovementMode == 1;
    if (destination < 0)
        return;  // nothing to go to
    request.Destination.v[3] = NodePosition(graph->GetNode(destination));
    // A held stick comes through here repeatedly, so an order for the same end at the same speed
    // is dropped instead of restarting the path. A change of speed alone still passes.
    if (Path.Size() > 0 && Path.Last().NodeIndex == destination && stick.MovementMode == LastGamepadMode)
        return;

    // Issued as a tapped order would be.
    if (!self->HasTag("CanBeMoved"))
        return;
    const DynArray<SafePointer<BehaviourTreeEntity>>& trees = self->GetBehaviourTrees();
    if (trees.Size() > 0 && trees[0].Get() && trees[0].Get()->CheckTreeCondition() == BEHAVIOUR_FAILURE)
        return;
    OstrakRunningItemActionInfo running;
    self->GetHost().SendEvent(OSTRAK_EVENT_ISRUNNINGITEMACTION, &running, true);
    if (!((!running.Running && !(forced && forced->TargetAction)) || StickReleased))
        return;
    // Done after the checks above, so a refused order leaves the combat target in place.
    if (AIForcedTarget* target = board.GetForcedTarget(NameString("ForcedCloseCombatTarget")))
        target->Target = nullptr;
    StickReleased = 0;
    if (forced)
    {
        // Read before the assignment, which overwrites the whole record including the counter. The
        // stored request thus keeps counting up from one stick order to the next.
        const uint32_t counter = forced->RequestCounter + 1;
        *forced = request;
        forced->RequestCounter = counter;
        forced->GamepadDriven = 1;
    }
    GoToCell(request);
    // Updated for issued orders alone. Both the slowdown delay and the repeat check compare
    // against this value, so a refused order must not change it.
    LastGamepadMode = static_cast<int32_t>(request.MoveMode);
    // A played stick's walk shows in the log as a tapped order's does.
    GameConsole::Print(1, 4, "Gamepad: %s goes to (%.2f, %.2f), speed mode %d", self->GetName().GetTextSafe(),
                       double(request.Destination.v[3].x), double(request.Destination.v[3].z),
                       static_cast<int>(request.MoveMode));
}
