// OstrakScene: level initialisation (occluders, the shelter graph, levels,
#include <algorithm>
#include <iterator>
// rooms and exits, doors, dweller placement).
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/EntityTriggerSupport.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Scene/TriggerEntity.h"
#include "Ostrak/Components/OstrakTriggerEntity.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakTriggerConfig.h"
#include "Ostrak/Entities/OstrakCameraLimiterEntity.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"

namespace
{
// Edges closer together than this, in world units, count as one line when MergeOccluders compares
// rectangles.
const float OCCLUDER_TOLERANCE = 0.1f;
// The 0.25f factors in BuildLevelsAndRooms are the reciprocal of this height, so they have to
// change together with it.
const float LEVEL_HEIGHT = 4.0f;
// Pair 49 is the last one looked up and asks for nodes Occlusion99 and Occlusion100, since %02d
// pads short numbers but does not cut long ones.
const int MAX_OCCLUSION_PAIRS = 50;

bool Same(float a, float b) { return std::fabs(a - b) < OCCLUDER_TOLERANCE; }

bool IsGameEntity(const Entity* e) { return TemplateRegister::GetInstance().IsA(e->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY); }

// Gives the scene as seen from the front: world x becomes left and right, world z becomes bottom
// and top, and y is dropped. A rotated mesh gets the upright rectangle around its turned box.
OstrakOccluder RectangleOf(const BoundingBox4& local, const Matrix& world)
{
    BoundingBox4 box = BoundingBox4::INVALID;
    box.Expand3D(local, world);
    OstrakOccluder occluder;
    occluder.Left = box.Min.x;
    occluder.Bottom = box.Min.z;
    occluder.Right = box.Max.x;
    occluder.Top = box.Max.z;
    return occluder;
}

// A level index from a height; far-away heights give -1.
int LevelIndex(float value)
{
    // The negated comparison makes NaN fail as well. The cast cuts toward zero, so -0.5 gives
    // level 0 rather than -1, and the upper limit keeps the value within the range of int.
    if (!(value > -1.0f) || value > 1.0e6f)
        return -1;
    return static_cast<int>(value);
}
}  // namespace

// Joins two rectangles when they touch along a whole side, so that the result is again a
// rectangle. For example, 0 to 2 and 2.05 to 5 across, both 0 to 0.2 high, become one piece from 0
// to 5. A shared corner or part of a side is not enough. The order of the list is not kept. Each
// join takes one record out, so the passes come to an end.
void OstrakScene::MergeOccluders(DynArray<OstrakOccluder>& list, const char* message)
{
    const int initial = list.Size();
    bool merged = true;
    while (merged && !list.IsEmpty())
    {
        merged = false;
        for (int i = 0; i < list.Size(); ++i)
        {
            int j = i + 1;
            while (j < list.Size())
            {
                OstrakOccluder& a = list[i];
                const OstrakOccluder b = list[j];
                bool joined = true;
                if (Same(a.Right, b.Left) && Same(a.Bottom, b.Bottom) && Same(a.Top, b.Top))
                    a.Right = b.Right;
                else if (Same(a.Left, b.Right) && Same(a.Bottom, b.Bottom) && Same(a.Top, b.Top))
                    a.Left = b.Left;
                else if (Same(a.Top, b.Bottom) && Same(a.Left, b.Left) && Same(a.Right, b.Right))
                    a.Top = b.Top;
                else if (Same(a.Bottom, b.Top) && Same(a.Left, b.Left) && Same(a.Right, b.Right))
                    a.Bottom = b.Bottom;
                else
                    joined = false;
                if (joined)
                {
                    // Asks for another full pass. It is needed because the grown rectangle may now
                    // fit one that was already compared, and because the record moved into the gap
                    // has not been compared with it yet.
                    merged = true;
                    list[j] = list.Last();
                    list.Resize(list.Size() - 1);
                }
                // The record moved into j's place waits for the next pass.
                ++j;
            }
        }
    }
    // The message must take two integers, the count before and the count after merging. A null
    // message merges silently.
    if (message)
        GameConsole::Print(0, 4, message, initial, list.Size());
}

void OstrakScene::MergeStaticOccluders()
{
    MergeOccluders(StaticOccluders, "Ostrak box occluder optimization. Initial: %d, final: %d");
}

void OstrakScene::MergeFallOccluders()
{
    MergeOccluders(FallOccluders, "Ostrak FALL occluders optimization. Initial: %d, final: %d");
}

// Turns one mesh into blocking rectangles. Pairs of marker nodes named Occlusion01 and
// Occlusion02, Occlusion03 and Occlusion04 and so on each give two opposite corners; a mesh
// without a first pair gives its whole bounding box instead.
void OstrakScene::ExtractHierarchyOccluders(Entity* e)
{
    if (!e || !TemplateRegister::GetInstance().IsA(e->GetTypeId(), ENTITY_MESH))
        return;
    MeshEntity* mesh = static_cast<MeshEntity*>(e);
    const MeshTemplate* meshTemplate = mesh->GetMeshTemplate();
    bool dynamic = false;
    // Both conditions are needed for the dynamic list: the template flag and a game entity
    // somewhere above the mesh. The walk starts at the parent, so the type of the mesh itself
    // plays no part.
    if (meshTemplate && meshTemplate->DynamicPlayerCollision)
        for (Entity* parent = e->GetParent(); parent; parent = parent->GetParent())
            if (IsGameEntity(parent))
            {
                dynamic = true;
                break;
            }
    DynArray<OstrakOccluder>& list = dynamic ? DynamicOccluders : StaticOccluders;
    const Matrix& world = e->GetGlobalLocationMatrix();
    bool found = false;
    if (const MeshHierarchy* hierarchy = mesh->GetCurrentHierarchy())
        for (int pair = 0; pair < MAX_OCCLUSION_PAIRS; ++pair)
        {
            char first[64];
            char second[64];
            std::snprintf(first, sizeof(first), "Occlusion%02d", 2 * pair + 1);
            std::snprintf(second, sizeof(second), "Occlusion%02d", 2 * pair + 2);
            const int32_t a = hierarchy->FindNode(NameString(first));
            const int32_t b = hierarchy->FindNode(NameString(second));
            // Pairs must be numbered without gaps. If Occlusion03 is missing, the search ends
            // there and Occlusion05 and Occlusion06 are not used.
            if (a < 0 || b < 0)
                break;
            Matrix ma;
            Matrix mb;
            ma.Mul(hierarchy->GetNodeModelMatrix(a), world);
            mb.Mul(hierarchy->GetNodeModelMatrix(b), world);
            OstrakOccluder occluder;
            // Row 3 of the matrix is the node's world position. Taking minimum and maximum lets
            // the two nodes mark the corners in either order.
            occluder.Left = std::fmin(ma.v[3].x, mb.v[3].x);
            occluder.Bottom = std::fmin(ma.v[3].z, mb.v[3].z);
            occluder.Right = std::fmax(ma.v[3].x, mb.v[3].x);
            occluder.Top = std::fmax(ma.v[3].z, mb.v[3].z);
            list.Add(occluder);
            found = true;
        }
    if (!found)
        list.Add(RectangleOf(e->GetLocalBoundingBox(), world));
}

void OstrakScene::AddFallOccluder(Entity* e)
{
    // Fall occluders take the whole bounding box; marker nodes are not consulted here.
    if (e)
        FallOccluders.Add(RectangleOf(e->GetLocalBoundingBox(), e->GetGlobalLocationMatrix()));
}

OstrakRoomEntity* OstrakScene::GetRoomEntity(int index) const
{
    return index >= 0 && index < RoomEntities.Size() ? RoomEntities[index].Get() : nullptr;
}

int OstrakScene::FindRoomIndexAt(float x, float z) const
{
    // A height of 0 in y lies inside the room boxes, which BuildLevelsAndRooms makes from -2 to 2
    // deep.
    return FindRoomIndexAt(Vector(x, 0.0f, z, 1.0f));
}

// Derives levels and rooms from the merged static occluders and the walking nodes. Flat rectangles
// are floors and set the range of levels, upright ones are walls that cut a level into rooms, and
// the nodes tell how far a level can be walked. It therefore has to run after the merging and
// after Shelter->Build.
void OstrakScene::BuildLevelsAndRooms()
{
    Rooms.Reset();
    Levels.Reset();
    LevelCount = 0;

    // These point into StaticOccluders, so that list must not change while the walls are in use.
    DynArray<const OstrakOccluder*> walls;
    float minLevel = FLT_MAX;
    float maxLevel = -FLT_MAX;
    bool floors = false;
    for (const OstrakOccluder& occluder : StaticOccluders)
    {
        // A piece 6 wide and 0.2 high is a floor, one 0.2 wide and 4 high a wall. A square counts
        // as a wall.
        if (occluder.Right - occluder.Left > occluder.Top - occluder.Bottom)
        {
            const float height = (occluder.Bottom + occluder.Top) * 0.5f;
            minLevel = std::fmin(minLevel, height);
            maxLevel = std::fmax(maxLevel, height);
            floors = true;
        }
        else
            walls.Add(&occluder);
    }
    // Without a floor there is nothing to measure levels from: rooms and levels stay empty and
    // LevelCount stays 0.
    if (!floors)
        return;
    BR_ASSERT(minLevel<FLT_MAX && maxLevel>-FLT_MAX && maxLevel >= minLevel);
    // Rounds the distance to whole levels. Floors at 0 and 8.1 give 8.1 * 0.25 + 0.5 = 2.525, cut
    // to 2, so three levels; a single floor gives one. A distance LevelIndex rejects gives 0 and
    // fails the check below.
    const int levelCount = LevelIndex((maxLevel - minLevel) * 0.25f + 0.5f) + 1;
    if (!BR_CHECK(levelCount > 0 && levelCount <= 4096))
        return;
    LevelCount = static_cast<uint32_t>(levelCount);
    Levels.Resize(levelCount);
    DynArray<DynArray<float>> wallPositions;
    wallPositions.Resize(levelCount);
    DynArray<float> rangeMin;
    DynArray<float> rangeMax;
    for (int j = 0; j < levelCount; ++j)
    {
        // The range starts inside out, so that the first node sets both ends. A level without
        // nodes stays that way and is skipped when rooms are made.
        rangeMin.Add(3.4028235e38f);
        rangeMax.Add(-3.4028235e38f);
    }

    for (int n = 0; n < static_cast<int>(OSTRAK_MAX_WALKING_NODES); ++n)
    {
        if (!Shelter->IsNodeInUse(n))
            continue;
        const OstrakWalkingNode& node = Shelter->GetNode(n);
        // The half rounds a node to the nearest floor: one standing 3.9 above the lowest floor
        // gives 1.475 and so belongs to level 1.
        const int level = LevelIndex((node.Position[2] - minLevel) * 0.25f + 0.5f);
        if (level < 0 || level >= levelCount)
            continue;
        rangeMin[level] = std::fmin(rangeMin[level], node.Position[0]);
        rangeMax[level] = std::fmax(rangeMax[level], node.Position[0]);
    }

    for (const OstrakOccluder* wall : walls)
    {
        const float x = (wall->Left + wall->Right) * 0.5f;
        // No half is added here, because the middle of a wall lies between two floors. A wall from
        // 0 to 4 has its middle at 2, which gives 0.5 and level 0; rounding would put it on level
        // 1.
        const int level = LevelIndex(((wall->Bottom + wall->Top) * 0.5f - minLevel) * 0.25f);
        if (level < 0 || level >= levelCount)
            continue;
        DynArray<float>& sorted = wallPositions[level];
        // Finds the first position not less than x, so that the list stays sorted. The room
        // cutting below relies on walls running from left to right.
        int lo = 0;
        int hi = sorted.Size();
        while (lo < hi)
        {
            const int mid = (lo + hi) / 2;
            if (sorted[mid] < x)
                lo = mid + 1;
            else
                hi = mid;
        }
        // In a sorted list the two neighbours are the nearest walls, so checking them is enough to
        // drop a wall that repeats another within 0.1.
        if ((lo > 0 && std::fabs(sorted[lo - 1] - x) <= 0.1f) ||
            (lo < sorted.Size() && std::fabs(sorted[lo] - x) <= 0.1f))
            continue;
        sorted.Insert(lo, x);
    }

    for (int j = 0; j < levelCount; ++j)
    {
        // Skips levels with no nodes and levels whose nodes share a single x, since neither has
        // any width to divide.
        if (!(rangeMin[j] < rangeMax[j]))
            continue;
        const float bottom = minLevel + LEVEL_HEIGHT * static_cast<float>(j);
        const float top = minLevel + LEVEL_HEIGHT * static_cast<float>(j + 1);
        // Left edge of the next room. With a range of 0 to 10 and walls at 0.3, 4 and 9.8, the
        // wall at 0.3 is too close to the start and is passed over, and the rooms become 0 to 4
        // and 4 to 9.8.
        float start = rangeMin[j];
        // Reads start when it is called, so start may move on only after the room has been added.
        // Levels refer to rooms by index, which stays valid while Rooms grows.
        auto addRoom = [&](float end) {
            Rooms.Resize(Rooms.Size() + 1);
            OstrakSceneRoom& room = Rooms.Last();
            room.Box.Set(Vector(start, -2.0f, bottom, 1.0f), Vector(end, 2.0f, top, 1.0f));
            room.Level = j;
            room.Discovered = false;
            room.Lit = false;
            Levels[j].Rooms.Add(Rooms.Size() - 1);
        };
        // Walls beyond the level's walking range bound no room of it (left
        // in, they would make boxes running backwards from the range's end).
        for (float x : wallPositions[j])
            if (x > rangeMin[j] && x < rangeMax[j] && std::fabs(start - x) >= 0.5f)
            {
                addRoom(x);
                start = x;
            }
        // Closes the level with the piece after the last wall, unless it is narrower than 0.5. In
        // the example above, the 0.2 left after 9.8 gets no room.
        if (std::fabs(start - rangeMax[j]) >= 0.5f)
            addRoom(rangeMax[j]);
    }
    MinLevel = minLevel;
    MaxLevel = maxLevel;

    for (int n = 0; n < static_cast<int>(OSTRAK_MAX_WALKING_NODES); ++n)
    {
        if (!Shelter->IsNodeInUse(n))
            continue;
        const OstrakWalkingNode& node = Shelter->GetNode(n);
        // Nodes in no room give -1 and are left out. The others join their room in ascending order
        // of index.
        const int room = FindRoomIndexAt(node.Position[0], node.Position[2]);
        if (room >= 0)
            Rooms[room].Nodes.Add(static_cast<uint32_t>(n));
    }

    static const char* const HelperTemplate = "HelperObjects/Empty";
    EntityTemplate* helperTemplate = gTemplateManager.IsInitialized()
                                         ? gTemplateManager.FindTemplateByName(HelperTemplate, true)
                                         : nullptr;
    for (OstrakSceneRoom& room : Rooms)
    {
        if (!helperTemplate)
            break;
        Vector center;
        room.Box.GetCenter(center);
        Matrix placement = Matrix::ONE;
        // Centred in x and y, but one unit above the room's floor instead of at half its height.
        placement.v[3] = Vector(center.x, center.y, room.Box.Min.z + 1.0f, center.w);
        room.Helper = gEntityManager.CreateEntity(helperTemplate, nullptr, placement, 0);
    }

    // Exits: a flood fill from each room's first node that stops at nodes
    // of other rooms (or of none).
    uint32_t visited[OSTRAK_MAX_WALKING_NODES / 32];
    DynArray<int32_t> work;
    for (int r = 0; r < Rooms.Size(); ++r)
    {
        OstrakSceneRoom& room = Rooms[r];
        int start;
        if (!room.Nodes.IsEmpty())
            start = static_cast<int>(room.Nodes[0]);
        else
        {
            Vector center;
            room.Box.GetCenter(center);
            // A room without nodes starts from the node nearest to its centre. If that one lies
            // outside the room, it becomes the room's single exit.
            start = Shelter->FindNearestNode(true, center.x, center.y, center.z);
        }
        if (start < 0 || start >= static_cast<int>(OSTRAK_MAX_WALKING_NODES))
            continue;
        std::fill(std::begin(visited), std::end(visited), 0u);
        work.Clear();
        // Nodes are marked when they are queued, not when they are handled. A node reachable over
        // several edges thus enters the list once and cannot become an exit of this room twice.
        visited[start >> 5] |= 1u << (start & 31);
        work.Add(start);
        while (!work.IsEmpty())
        {
            // The last entry fills the gap at the front. This changes the order in which nodes are
            // visited and exits are listed, but not which ones are found.
            const int32_t current = work[0];
            work[0] = work.Last();
            work.Resize(work.Size() - 1);
            const OstrakWalkingNode& node = Shelter->GetNode(current);
            const int in = FindRoomIndexAt(node.Position[0], node.Position[2]);
            if (in != r)
            {
                OstrakRoomExit exit;
                exit.Position = Vector(node.Position[0], 0.0f, node.Position[2], 1.0f);
                exit.Node = current;
                // Is -1 when the node lies in no room. Two nodes leading into the same neighbour
                // give two exits.
                exit.Room = in;
                room.Exits.Add(exit);
                continue;
            }
            for (int e = 0; e < node.EdgeCount; ++e)
            {
                const int32_t target = node.Edges[e].Target;
                // Checked before the bit lookup, which would otherwise reach outside the visited
                // array.
                if (target < 0 || target >= static_cast<int32_t>(OSTRAK_MAX_WALKING_NODES))
                    continue;
                if (visited[target >> 5] & (1u << (target & 31)))
                    continue;
                visited[target >> 5] |= 1u << (target & 31);
                work.Add(target);
            }
        }
    }
}

// Rooms start unlit and are lit here, never darkened. Outside scavenging that means all of them;
// during scavenging, those whose box meets the oriented box of an entity tagged DarknessRemover.
// Rooms and Entities must be filled before.
void OstrakScene::MarkLitRooms()
{
    const bool scavenge = gOstrakGameDelegate.IsScavenge();
    DynArray<Entity*> removers;
    if (scavenge)
    {
        const NameString tag("DarknessRemover");
        for (const SafePointer<OstrakGameEntity>& entry : Entities)
            if (OstrakGameEntity* entity = entry.Get())
                if (entity->HasTag(tag))
                    removers.Add(entity);
    }
    for (OstrakSceneRoom& room : Rooms)
    {
        if (!scavenge)
        {
            room.Lit = true;
            continue;
        }
        for (Entity* remover : removers)
        {
            BoundingBox4 local = remover->GetLocalBoundingBox();
            if (room.Box.CollidesWithOrientedBox(remover->GetGlobalLocationMatrix(), local))
            {
                room.Lit = true;
                break;
            }
        }
    }
}

void OstrakScene::RegisterDoors()
{
    const NameString tag("Door");
    for (const SafePointer<OstrakGameEntity>& entry : ItemEntities)
    {
        OstrakGameEntity* door = entry.Get();
        if (!door || !door->HasTag(tag))
            continue;
        const Vector& position = door->GetGlobalPosition();
        const int node = Shelter->FindNearestNode2D(false, position.x, position.z);
        if (node < 0)
            continue;
        const OstrakWalkingNode& walkingNode = Shelter->GetNode(node);
        const float dx = walkingNode.Position[0] - position.x;
        const float dz = walkingNode.Position[2] - position.z;
        // The distance is squared, so the limit is about 0.32 units. An offset of 0.3 in x alone
        // gives 0.09 and registers the door; 0.3 and 0.2 together give 0.13 and do not.
        if (dx * dx + dz * dz < 0.1f)
            Shelter->RegisterDoor(node, door);
    }
}

// Snaps dwellers to the nearest walking node and to 0 in y. Those tagged NOREPOSITION stay where
// they were placed, as do those for whom no node is found.
void OstrakScene::RepositionDwellers()
{
    const NameString tag("NOREPOSITION");
    for (const SafePointer<OstrakGameEntity>& entry : Dwellers)
    {
        OstrakGameEntity* dweller = entry.Get();
        if (!dweller || dweller->HasTag(tag))
            continue;
        const Vector& position = dweller->GetGlobalPosition();
        const int node = Shelter->FindNearestNode(true, position.x, position.y, position.z);
        if (node < 0)
            continue;
        const OstrakWalkingNode& walkingNode = Shelter->GetNode(node);
        dweller->SetGlobalPosition(Vector(walkingNode.Position[0], 0.0f, walkingNode.Position[2], 1.0f));
    }
}

// An entity named CameraCenter decides; without one, the middle of the shelter's bounding box is
// used, which is why InitLevel asks after the shelter is built.
Vector OstrakScene::GetCameraCenter() const
{
    if (Entity* center = gEntityManager.FindEntityByName("CameraCenter"))
        return center->GetGlobalPosition();
    Vector center;
    Shelter->GetBoundingBox().GetCenter(center);
    return center;
}

void OstrakScene::ApplyGlobalItemModifiers()
{
    // A loaded game's dwellers and home hold them as they were saved.
    if (gOstrakGlobalState.HomeCarriesItemModifiers)
    {
        // The flag counts for one call. Left set, it would also keep the modifiers from later
        // level starts that need them.
        gOstrakGlobalState.HomeCarriesItemModifiers = false;
        return;
    }
    for (int i = 0; i < Dwellers.Size(); ++i)
        if (OstrakGameEntity* dweller = Dwellers[i].Get())
            gOstrakGlobalState.ApplyGlobalItemModifiers(dweller, false);
    if (OstrakGameEntity* home = GetHomeEntity())
        gOstrakGlobalState.ApplyGlobalItemModifiers(home, false);
}

// The comment lines of the running game's timeline apply from level start.
void OstrakScene::ResetSpeakableCommentsAndTimeline()
{
    gOstrakSpeakableCommentsConfig.ResetForLevel();
    gOstrakTriggerConfig.SelectCurrentTimeline();
}

// Sets the level up in phases: sort the live entities into lists, build occluders, graph and rooms
// from them, initialise the entities, and then do what needs both the finished graph and
// initialised entities. Moving a step up can make it read lists that are still empty.
void OstrakScene::InitLevel()
{
    SceneCenter.Set(0.0f, 0.0f, 0.0f, 0.0f);
    // Kept to find out after the loop whether a camera limiter has replaced the box.
    const BoundingBox4 constructedBox = SceneBox;
    // The live list runs newest first: creation order is its reverse.
    DynArray<Entity*> all;
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        all.Add(e);
    const TemplateRegister& types = TemplateRegister::GetInstance();
    DynArray<SafePointer<OstrakGameEntity>> others;
    int count = 0;
    for (int k = all.Size() - 1; k >= 0; --k)
    {
        Entity* e = all[k];
        const uint32_t type = e->GetTypeId();
        const bool gameEntity = types.IsA(type, OSTRAK_ENTITY_GAMEENTITY);
        // Rooms are matched by exact type and kept out of others, so the Init and AfterInit calls
        // below pass them by.
        if (type == OSTRAK_ENTITY_ROOMENTITY)
            RoomEntities.Add(SafePointer<OstrakRoomEntity>(static_cast<OstrakRoomEntity*>(e)));
        else if (gameEntity)
            others.Add(SafePointer<OstrakGameEntity>(static_cast<OstrakGameEntity*>(e)));
        if (gameEntity)
            Entities.Add(SafePointer<OstrakGameEntity>(static_cast<OstrakGameEntity*>(e)));
        if (types.IsA(type, OSTRAK_ENTITY_TRIGGER))
        {
            static_cast<OstrakTriggerEntity*>(e)->PrewarmEffects();
            AddTrigger(e);
        }
        if (types.IsA(type, ENTITY_OSTRAK_CAMERALIMITER))
        {
            // Starts afresh for each limiter, so with several of them the last one created sets
            // the box.
            SceneBox = BoundingBox4::INVALID;
            SceneBox.Expand3D(e->GetLocalBoundingBox(), e->GetGlobalLocationMatrix());
        }
        if (types.IsA(type, ENTITY_MESH))
            if (const MeshTemplate* meshTemplate = static_cast<MeshEntity*>(e)->GetMeshTemplate())
            {
                if (meshTemplate->PlayerCollisionType == 1)
                    ExtractHierarchyOccluders(e);
                if (meshTemplate->ExpandsWalkableArea)
                    AddFallOccluder(e);
            }
        const Vector& position = e->GetGlobalPosition();
        // Sums the positions of every live entity, w included, to be averaged after the loop.
        SceneCenter.x += position.x;
        SceneCenter.y += position.y;
        SceneCenter.z += position.z;
        SceneCenter.w += position.w;
        ++count;
    }
    // With no entities the centre stays at zero and the division is avoided.
    if (count > 0)
    {
        const float inverse = 1.0f / static_cast<float>(count);
        SceneCenter.Set(SceneCenter.x * inverse, SceneCenter.y * inverse, SceneCenter.z * inverse,
                        SceneCenter.w * inverse);
    }
    // No limiter changed the box, so it is made wide enough to set practically no limit.
    if (SceneBox == constructedBox)
        SceneBox.Set(Vector(-9999.0f, -9999.0f, -9999.0f, 1.0f), Vector(9999.0f, 9999.0f, 9999.0f, 1.0f));

    // Merging has to come before the split into floors and walls. Pieces 0.3 wide and 0.2 high
    // would each pass for a floor, but twenty of them stacked merge into a wall 0.3 wide and 4
    // high.
    MergeStaticOccluders();
    MergeFallOccluders();
    Shelter->Build(RoomEntities);
    BuildLevelsAndRooms();
    const bool scavenge = gOstrakGameDelegate.IsScavenge();

    for (const SafePointer<OstrakGameEntity>& entry : others)
    {
        OstrakGameEntity* entity = entry.Get();
        if (!entity)
            continue;
        entity->Init();
        // Init may destroy the entity itself, so the pointer is checked again before its position
        // is read. The check above covers entities destroyed by an earlier one's Init.
        if (!entry.Get())
            continue;
        const Vector& position = entity->GetGlobalPosition();
        if (Shelter->IsInBoundsOfOstrak(position))
            Shelter->EnterCell(entity, position.x, position.z);
    }
    MarkLitRooms();
    gOstrakFieldOfVision.SetEnabled(scavenge ? gOstrakMainParams.DrawFieldOfVision
                                             : gOstrakMainParams.DrawFieldOfVisionInShelter,
                                    !scavenge);
    RegisterDoors();
    LevelInitialised = true;
    TriggerEntity::RecheckAllTriggers();
    EntityTriggerSupport::CheckTriggerTable();
    gOstrakShelterCameraController.SetPosition(GetCameraCenter());
    RepositionDwellers();
    gOstrakGameDelegate.GetFocusData()->Reset();
    if (Entity* box = gEntityManager.GetActiveSceneParamsEntity())
        if (types.IsA(box->GetTypeId(), ENTITY_SCENEPARAMBOX))
            SceneParamBox = box;
    if (!scavenge)
        ApplyGlobalItemModifiers();
    // A second round, so that AfterInit can count on the others having had their Init and on
    // rooms, doors and dweller positions being settled.
    for (const SafePointer<OstrakGameEntity>& entry : others)
        if (OstrakGameEntity* entity = entry.Get())
            entity->AfterInit();
    StartInventoryComfort();
    ResetSpeakableCommentsAndTimeline();

    int nodes = Shelter->GetUsedNodeCount();
    GameConsole::Print(0, 4, "Ostrak shelter graph: %d walking nodes, %d rooms, %u levels", nodes, Rooms.Size(),
                       LevelCount);
}
