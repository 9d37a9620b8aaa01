// Ostrak: services of the shelter graph built on its grid and walking graph:
// cell occupancy with enter and leave notifications, the per-step
// separation of characters standing on top of each other, and the nodes and
// rooms a character can reach.
#include <cstdlib>

#include "Core/GameConsole.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"

namespace
{
// Characters closer than this (x and z) stand on top of each other.
const float OVERLAP_DISTANCE = 1.0f;
// Node claims hold a character's list index; 16 bits, so long lists work.
const uint16_t NODE_FREE = 0xFFFF;

OstrakGameEntity* AsGameEntity(Entity* entity)
{
    // The static_cast below has no check of its own, so the template test has to come first. Null
    // and entities of other templates both come out as null, and the callers need only that one
    // test.
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
        return nullptr;
    return static_cast<OstrakGameEntity*>(entity);
}

void Notify(Entity* receiver, uint32_t eventId, Entity* subject)
{
    // Occupants and watchers are kept as plain entities, so a receiver that is null or no game
    // entity is passed over silently.
    if (OstrakGameEntity* gameEntity = AsGameEntity(receiver))
        gameEntity->GetHost().SendEvent(eventId, subject, false);
}

// Tells every occupant (in order) and the first watcher of the cell.
void NotifyCell(OstrakCellDescriptor& cell, uint32_t eventId, Entity* subject)
{
    SafePointer<Entity> alive(subject);
    // Size() is read anew on each pass because a handler may change the list while it is walked.
    // An occupant added by a handler is told as well.
    for (int i = 0; i < cell.Occupants.Size(); ++i)
        Notify(cell.Occupants[i].Get(), eventId, subject);
    if (!cell.Watchers.IsEmpty())
        Notify(cell.Watchers[0].Get(), eventId, subject);
}

float DistanceSquared2D(const Vector& a, float x, float z)
{
    // Compared squared to save the root: offsets of 0.6 and 0.6 give 0.72, under the limit of 1,
    // while 0.8 and 0.8 give 1.28 and count as apart. The y axis plays no part.
    const float dx = a.x - x;
    const float dz = a.z - z;
    return dx * dx + dz * dz;
}

// Node numbers come from events, edge targets and searches, where -1 can mean none. They have to
// pass this test before they index a claim table or a bit set.
bool ValidNode(int32_t node) { return node >= 0 && node < static_cast<int32_t>(OSTRAK_MAX_WALKING_NODES); }
}  // namespace

void Ostrak::EnterCell(Entity* entity, float x, float z)
{
    OstrakGameEntity* gameEntity = AsGameEntity(entity);
    OstrakCellDescriptor* cell = GetCellAt(x, z, false);
    if (!gameEntity || !cell)
        return;
    // An entity stands in one cell at a time. LeaveCell does not reset OccupiedCell, so its caller
    // has to clear the pointer before the entity enters another cell.
    BR_ASSERT(!gameEntity->OccupiedCell);
    gameEntity->OccupiedCell = cell;
    // Added before the notification, so the entering entity is itself among the occupants told,
    // after those already there.
    cell->Occupants.Add(SafePointer<Entity>(entity));
    NotifyCell(*cell, OSTRAK_EVENT_DWELLERENTERSROOM, entity);
}

void Ostrak::LeaveCell(Entity* entity, OstrakCellDescriptor* cell)
{
    if (!cell)
        return;
    int index = -1;
    for (int i = 0; i < cell->Occupants.Size(); ++i)
        if (cell->Occupants[i].Get() == entity)
        {
            index = i;
            break;
        }
    BR_ASSERT(index >= 0);
    // Sent while the entity is still listed, so it hears of its own leaving and handlers still
    // find it among the occupants.
    NotifyCell(*cell, OSTRAK_EVENT_DWELLERLEAVESROOM, entity);
    // The notifications may have changed the list: find the entry again.
    for (int i = 0; i < cell->Occupants.Size(); ++i)
        if (cell->Occupants[i].Get() == entity)
        {
            cell->Occupants.Remove(i);
            break;
        }
}

void Ostrak::ForgetOccupants()
{
    if (!Cells)
        return;
    const int count = CellCountX * CellCountZ;
    // Only the back pointers are cleared; the occupant lists stay as they are. An entity whose
    // OccupiedCell already names another cell keeps it.
    for (int c = 0; c < count; ++c)
        for (const SafePointer<Entity>& entry : Cells[c].Occupants)
            if (OstrakGameEntity* gameEntity = AsGameEntity(entry.Get()))
                if (gameEntity->OccupiedCell == &Cells[c])
                    gameEntity->OccupiedCell = nullptr;
}

// Works in two passes. The first gives each character a claim on its node or records a conflict
// with an earlier claimant; the second looks for a free node for the one who has to move. New
// conflicts are appended and the entries the caller already had are left alone. With force,
// characters that have ResolvePositionConflicts off take part too.
void Ostrak::ResolveOverlaps(const DynArray<SafePointer<OstrakGameEntity>>& characters,
                             DynArray<OstrakPositionConflict>& conflicts, bool force)
{
    const int count = characters.Size();
    // A list index must never equal NODE_FREE, or a claimed node would read as free. The largest
    // index let through is 65534.
    if (!BR_CHECK(count < NODE_FREE))
        return;
    // Maps a node to the list index of its holder: claims[12] == 3 means that characters[3] holds
    // node 12.
    uint16_t claims[OSTRAK_MAX_WALKING_NODES];
    for (uint16_t& claim : claims)
        claim = NODE_FREE;
    const float limit = OVERLAP_DISTANCE * OVERLAP_DISTANCE;
    const int firstConflict = conflicts.Size();

    for (int i = 0; i < count; ++i)
    {
        OstrakGameEntity* character = characters[i].Get();
        if (!character)
            continue;
        int32_t node = -1;
        // The node stays -1 when nobody answers the event, and the test below then leaves the
        // character out: it neither claims a node nor counts as a rival.
        character->GetHost().SendEvent(OSTRAK_EVENT_GETOCCUPIEDWALKINGNODE, &node, true);
        if (!(force || character->ResolvePositionConflicts) || !ValidNode(node) || !IsNodeInUse(node))
            continue;
        const Vector& position = character->GetGlobalPosition();
        const OstrakWalkingNode& walkingNode = GetNode(node);
        int rival = -1;
        auto consider = [&](int32_t candidate) {
            if (!ValidNode(candidate))
                return;
            const uint16_t claim = claims[candidate];
            if (claim == NODE_FREE || claim == i)
                return;
            OstrakGameEntity* other = characters[claim].Get();
            if (other && DistanceSquared2D(other->GetGlobalPosition(), position.x, position.z) < limit)
                rival = claim;
        };
        // Two characters can overlap while claiming neighbouring nodes, so the link targets are
        // looked at as well as the node itself. When several holders are close enough, the last
        // one found becomes the rival.
        consider(node);
        for (int e = 0; e < walkingNode.EdgeCount; ++e)
            consider(walkingNode.Edges[e].Target);
        if (rival < 0)
        {
            claims[node] = static_cast<uint16_t>(i);
            continue;
        }
        OstrakGameEntity* other = characters[rival].Get();
        // Both priorities start at 0, which is what a character that does not answer keeps.
        uint32_t mine = 0;
        uint32_t theirs = 0;
        character->GetHost().SendEvent(OSTRAK_EVENT_GETCONCLICTRESOLUTIONPRIORITY, &mine, true);
        other->GetHost().SendEvent(OSTRAK_EVENT_GETCONCLICTRESOLUTIONPRIORITY, &theirs, true);
        OstrakPositionConflict conflict;
        // This is the current character's node even when the rival is the one to move, so the
        // search for a free place starts here in both cases.
        conflict.Node = node;
        // On a tie the earlier claimant moves: 0 against 0 makes the rival the mover and gives the
        // node to the current character. With 1 against 3 the current character moves and claims
        // nothing.
        if (theirs <= mine)
        {
            claims[node] = static_cast<uint16_t>(i);
            conflict.Entity = other;
        }
        else
            conflict.Entity = character;
        conflicts.Add(conflict);
    }

    // A free node for each mover: breadth-first over Simple and DoorOut links.
    uint32_t visited[OSTRAK_MAX_WALKING_NODES / 32];
    DynArray<int32_t> work;
    int c = firstConflict;
    while (c < conflicts.Size())
    {
        OstrakPositionConflict& conflict = conflicts[c];
        for (uint32_t& word : visited)
            word = 0;
        work.Clear();
        // One bit per node, 32 to a word: node 70 is bit 6 of word 2. Marking a node when it is
        // queued, not when it is taken out, keeps it from being queued twice.
        visited[conflict.Node >> 5] |= 1u << (conflict.Node & 31);
        work.Add(conflict.Node);
        int32_t found = -1;
        for (int w = 0; w < work.Size() && found < 0; ++w)
        {
            const int32_t n = work[w];
            const OstrakWalkingNode& walkingNode = GetNode(n);
            // A free node is unclaimed, not disabled, and has no holder of a neighbouring node
            // standing within the overlap distance of it. A node that fails is still searched
            // through, even a disabled one.
            bool free = claims[n] == NODE_FREE && walkingNode.DisabledCount == 0;
            for (int e = 0; free && e < walkingNode.EdgeCount; ++e)
            {
                const int32_t target = walkingNode.Edges[e].Target;
                if (!ValidNode(target) || claims[target] == NODE_FREE)
                    continue;
                OstrakGameEntity* holder = characters[claims[target]].Get();
                if (holder && DistanceSquared2D(holder->GetGlobalPosition(), walkingNode.Position[0],
                                                walkingNode.Position[2]) < limit)
                    free = false;
            }
            if (free)
            {
                found = n;
                break;
            }
            // The links are walked from either end at random, so that among equally near nodes the
            // choice is not always the same.
            const bool backwards = (std::rand() & 1) != 0;
            for (int k = 0; k < walkingNode.EdgeCount; ++k)
            {
                const OstrakWalkingEdge& edge = walkingNode.Edges[backwards ? walkingNode.EdgeCount - 1 - k : k];
                if (edge.LinkClass != OSTRAK_LINK_SIMPLE && edge.LinkClass != OSTRAK_LINK_DOOROUT)
                    continue;
                const int32_t target = edge.Target;
                if (!ValidNode(target) || (visited[target >> 5] & (1u << (target & 31))))
                    continue;
                visited[target >> 5] |= 1u << (target & 31);
                work.Add(target);
            }
        }
        if (found < 0)
        {
            // The last entry takes the place of the conflict without a solution, and c stays put
            // so that the moved entry is handled next. Only entries from firstConflict onwards can
            // be moved.
            conflicts[c] = conflicts.Last();
            conflicts.Resize(conflicts.Size() - 1);
            continue;
        }
        const OstrakWalkingNode& target = GetNode(found);
        conflict.TargetNode = found;
        conflict.TargetPosition = Vector(target.Position[0], target.Position[1], target.Position[2], 1.0f);
        ++c;
    }
}

// Flood fill from the node nearest to the given point. nodeSet must have room for
// OSTRAK_MAX_WALKING_NODES / 32 words; it is cleared first and stays empty when no start node is
// found.
void Ostrak::CollectReachableNodes(uint32_t excludeMask, uint32_t* nodeSet, OstrakPathQuery* filter, float x, float z)
{
    for (uint32_t i = 0; i < OSTRAK_MAX_WALKING_NODES / 32; ++i)
        nodeSet[i] = 0;
    const int start = FindNearestNode(true, x, 0.0f, z);
    if (!ValidNode(start))
        return;
    DynArray<int32_t> work;
    nodeSet[start >> 5] |= 1u << (start & 31);
    work.Add(start);
    while (!work.IsEmpty())
    {
        const int32_t current = work[0];
        // The last entry fills the gap at the front, which avoids shifting the list. The order of
        // visits does not matter, since only membership in the set is reported.
        work[0] = work.Last();
        work.Resize(work.Size() - 1);
        const OstrakWalkingNode& node = GetNode(current);
        // A disabled node that was reached stays in the set, but nothing is reached through it.
        if (node.DisabledCount != 0)
            continue;
        for (int e = 0; e < node.EdgeCount; ++e)
        {
            const OstrakWalkingEdge& edge = node.Edges[e];
            const int32_t target = edge.Target;
            if (!ValidNode(target) || (edge.Mask & excludeMask) != 0)
                continue;
            if (nodeSet[target >> 5] & (1u << (target & 31)))
                continue;
            // Asked last, after the cheap tests. A refused target stays unmarked, so another link
            // may still reach it.
            if (filter && !filter->IsLinkAllowed(edge, node, GetNode(target)))
                continue;
            nodeSet[target >> 5] |= 1u << (target & 31);
            work.Add(target);
        }
    }
}

// Adds to roomIndices without clearing it; rooms the caller already listed are not added twice.
void Ostrak::CollectReachableRooms(uint32_t excludeMask, DynArray<int32_t>& roomIndices, OstrakPathQuery* filter,
                                   float x, float z)
{
    uint32_t nodeSet[OSTRAK_MAX_WALKING_NODES / 32];
    CollectReachableNodes(excludeMask, nodeSet, filter, x, z);
    if (!gOstrakScene)
        return;
    const DynArray<OstrakSceneRoom>& rooms = gOstrakScene->GetRooms();
    for (int n = 0; n < static_cast<int>(OSTRAK_MAX_WALKING_NODES); ++n)
    {
        if (!(nodeSet[n >> 5] & (1u << (n & 31))))
            continue;
        const OstrakWalkingNode& node = GetNode(n);
        const int room = gOstrakScene->FindRoomIndexAt(Vector(node.Position[0], 0.0f, node.Position[2], 1.0f));
        if (room < 0)
            continue;
        Vector centre;
        rooms[room].Box.GetCenter(centre);
        // No node has the number -1, so an end left at this value cannot match n.
        int a = -1;
        int b = -1;
        Vector point;
        FindNearestEdge(centre.x, centre.y, rooms[room].Box.Min.z + 1.0f, a, b, point, true, true, false);
        // Standing on some reachable node inside the room is not enough: the node must be an end
        // of the edge found nearest to the room's centre.
        if (a != n && b != n)
            continue;
        bool listed = false;
        for (int32_t index : roomIndices)
            listed |= index == room;
        if (!listed)
            roomIndices.Add(room);
    }
}
