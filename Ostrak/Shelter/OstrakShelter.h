// Ostrak: the shelter graph, the shelter's spatial index and walking
// network. A regular grid of cells over the shelter's cross-section (x along
// the shelter, z height) and a graph of walking nodes joined by directed
// edges, both built once from the rooms' walk links when the level starts.
// Nodes live in fixed storage of 1024 entries with a free list, edges inline
// in their node (8 at most); both directions of a segment share one of 8192
// link indices. Owned by the scene; game thread only.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Scene/Entity.h"
#include "Ostrak/Shelter/OstrakShelterPathfinder.h"

class Entity;
class OstrakGameEntity;
class OstrakRoomEntity;
class QVOstrakWalkingLinkEvaluator;

enum : uint32_t
{
    OSTRAK_MAX_WALKING_NODES = 1024,
    OSTRAK_MAX_NODE_EDGES = 8,
    OSTRAK_MAX_LINK_INDICES = 8192,
    OSTRAK_NO_RECORD = 0xFFFF,
    OSTRAK_NO_LINK = 0xFFFFFFFFu,
    // Edge mask bit of every door link.
    OSTRAK_WALKGRAPHLINK_DOOR = 0x80,
};

// Special types of walking nodes (the node record's SpecialNodeType): a
// crate or rubble that a character must clear to pass.
enum OstrakSpecialNodeType : int32_t
{
    OSTRAK_SPECIALNODETYPE_NONE = 0,
    OSTRAK_SPECIALNODETYPE_CRATE = 1,
    OSTRAK_SPECIALNODETYPE_RUBBLE = 2,
    OSTRAK_SPECIALNODETYPE_MAX = 3,
};

// Link classes: indices into the main parameters' walk-link connectors.
enum OstrakLinkClass : uint32_t
{
    OSTRAK_LINK_SIMPLE = 0,
    OSTRAK_LINK_STAIRS = 1,
    OSTRAK_LINK_LADDER = 2,
    OSTRAK_LINK_EDGELEFT = 3,
    OSTRAK_LINK_EDGERIGHT = 4,
    OSTRAK_LINK_HOLE = 5,
    OSTRAK_LINK_DOORIN = 6,
    OSTRAK_LINK_DOOROUT = 7,
    OSTRAK_LINK_SIMPLENONSTOP = 8,
};

struct OstrakWalkingEdge
{
    int32_t Target = -1;
    float Cost = 1.0f;
    uint32_t Mask = 0;
    uint32_t LinkClass = 0;
    uint32_t LinkIndex = OSTRAK_NO_LINK;
    int16_t EdgeRecordIndex = -1;
    uint8_t Mandatory = 0;
};

struct OstrakWalkingNode
{
    OstrakWalkingEdge Edges[OSTRAK_MAX_NODE_EDGES];
    float Position[3] = {0.0f, 0.0f, 0.0f};
    // 0: enabled; otherwise impassable except as a goal.
    int32_t DisabledCount = 0;
    uint16_t EdgeCount = 0;
    uint16_t NodeRecordIndex = OSTRAK_NO_RECORD;

    void Reset() { *this = OstrakWalkingNode(); }
};

struct OstrakNodeRecord
{
    SafePointer<Entity> Door;
    int32_t SpecialNodeType = 0;
};

struct OstrakEdgeRecord
{
    // Script evaluators guarding the link; the graph deletes those still
    // alive when it is destroyed. Released ones read null and are skipped.
    DynArray<SafePointer<QVOstrakWalkingLinkEvaluator>> Evaluators;
    SafePointer<OstrakRoomEntity> OwnerRoom;
};

// One cell of the grid: its centre, the walking nodes made in it, the room
// scripts assign to it and the game entities standing in it.
class OstrakCellDescriptor
{
public:
    void SetCenter(const Vector& center) { Center = center; }
    const Vector& GetCenter() const { return Center; }
    // Appends the entity's first game-entity ancestor (itself included);
    // nothing when there is none.
    void AddEntity(Entity* entity);
    void RemoveEntity(Entity* entity);
    void ClearEntities() { Entities.Clear(); }
    int GetEntityCount() const { return Entities.Size(); }
    Entity* GetEntity(int index) const { return index >= 0 && index < Entities.Size() ? Entities[index].Get() : nullptr; }

    // Script properties "Room" and "StubRoom".
    OstrakRoomEntity* GetRoom() const { return Room.Get(); }
    void SetRoom(OstrakRoomEntity* room) { Room = room; }
    OstrakRoomEntity* GetStubRoom() const { return StubRoom.Get(); }
    void SetStubRoom(OstrakRoomEntity* room) { StubRoom = room; }

    Vector Center{0.0f, 0.0f, 0.0f, 1.0f};
    DynArray<int32_t> NodeIndices;
    SafePointer<OstrakRoomEntity> Room;
    SafePointer<OstrakRoomEntity> StubRoom;
    DynArray<SafePointer<Entity>> Entities;
    // The game entities registered in the cell (EnterCell / LeaveCell).
    DynArray<SafePointer<Entity>> Occupants;
    // Further entities; the first one is told of every entry and exit.
    DynArray<SafePointer<Entity>> Watchers;
};

// A character that has to step aside: found by ResolveOverlaps at Node; the
// free node it should go to and that node's position (w = 1).
struct OstrakPositionConflict
{
    OstrakGameEntity* Entity = nullptr;
    int32_t Node = -1;
    int32_t TargetNode = -1;
    Vector TargetPosition{0.0f, 0.0f, 0.0f, 0.0f};
};

class Ostrak : public SafePointerRoot
{
public:
    Ostrak() = default;
    ~Ostrak() override;
    Ostrak(const Ostrak&) = delete;
    Ostrak& operator=(const Ostrak&) = delete;

    // ---- Build (once, on a fresh object).
    // Grid over the rooms' base boxes widened by 100, then every room's
    // item initialisation, its walk links and OSTRAK_EVENT_ONADDTOOSTRAK.
    void Build(const DynArray<SafePointer<OstrakRoomEntity>>& rooms);
    void ResetNodePools();
    // Samples the room's links into one-unit segments. Past the node or
    // link-index pool the rest of the room is dropped and the room reported.
    void AddRoomWalkLinks(OstrakRoomEntity* room, bool zeroMasks);
    // The node within squared distance 0.1 near the point, else a new one
    // (0, 1023, 1022, ...); -1 when the point has no cell or the pool is empty.
    int FindOrCreateNode(float x, float y, float z);
    OstrakNodeRecord* GetNodeRecord(uint32_t node, bool create);
    OstrakNodeRecord* GetNodeRecordIfAny(uint32_t node) { return GetNodeRecord(node, false); }
    OstrakEdgeRecord* GetOrCreateEdgeRecord(OstrakWalkingEdge& edge, bool create);
    OstrakEdgeRecord* GetEdgeRecord(int index);
    // The index of a node of this graph's storage; -1 for any other node.
    int GetNodeIndex(const OstrakWalkingNode& node) const;
    // Turns the node's Simple links into door links (DoorOut away from the
    // node, DoorIn back to it, mandatory, mask 0x80).
    void RegisterDoor(int node, Entity* door);
    // An out-of-range index is reported and gives a neutral empty node.
    const OstrakWalkingNode& GetNode(int index) const;
    OstrakWalkingNode& GetNode(int index);
    // Nodes handed out so far.
    int GetUsedNodeCount() const { return WalkingNodes.Size() - FreeWalkingNodes.Size(); }
    bool IsNodeInUse(int index) const
    {
        return index >= 0 && index < static_cast<int>(OSTRAK_MAX_WALKING_NODES) && NodeInUse[index];
    }
    int GetFreeLinkIndexCount() const { return FreeLinkIndices.Size(); }

    // ---- Cells.
    OstrakCellDescriptor* GetCellAt(float x, float z, bool clamp);
    OstrakCellDescriptor* GetCellSafe(uint32_t i, uint32_t j);
    void GetCellIndicesAt(float x, float z, bool clamp, int32_t& i, int32_t& j) const;
    int32_t GetCellIndexAt(float x, float z, bool clamp) const;
    // The unclamped indices (script form).
    void GetCellIndexAt(float x, float z, int32_t& i, int32_t& j) const { GetCellIndicesAt(x, z, false, i, j); }
    int32_t GetCellIndexXAt(float x) const;
    int32_t GetCellIndexZAt(float z) const;
    void GetPositionOfCell(int32_t i, int32_t j, float& x, float& z) const;
    float GetPositionXOfCell(int32_t i) const;
    float GetPositionZOfCell(int32_t j) const;
    bool IsOutermostCell(int32_t i, int32_t j);
    int32_t GetCellCountX() const { return CellCountX; }
    int32_t GetCellCountZ() const { return CellCountZ; }
    const BoundingBox4& GetBoundingBox() const { return Bounds; }
    const Vector& GetOrigin() const { return Origin; }
    bool IsInBoundsOfOstrak(const Vector& position) const { return Bounds.Inside3D(position); }

    // Nearest node over the nine cells around the point; -1 when none.
    int FindNearestNode(bool enabledOnly, float x, float y, float z);
    int FindNearestNode2D(bool enabledOnly, float x, float z);
    // ---- Cell occupancy, position conflicts and reachability.
    // Registers the game entity in the cell under (x, z) (nothing outside
    // the grid), sets its OccupiedCell and sends OSTRAK_EVENT_DWELLERENTERSROOM
    // to every occupant (itself included) and the cell's first watcher.
    void EnterCell(Entity* entity, float x, float z);
    // The reverse, with OSTRAK_EVENT_DWELLERLEAVESROOM sent before the
    // entity is removed; nothing for a null cell. The caller clears
    // OccupiedCell.
    void LeaveCell(Entity* entity, OstrakCellDescriptor* cell);
    // Finds characters of the list standing within 1.0 (x-z) of another on
    // the same or a linked node and appends one record per character that
    // has to move, with a free node found by a search outward over Simple
    // and DoorOut links (records without one are dropped). Unless force,
    // only characters with ResolvePositionConflicts set take part.
    void ResolveOverlaps(const DynArray<SafePointer<OstrakGameEntity>>& characters,
                         DynArray<OstrakPositionConflict>& conflicts, bool force);
    // The walking nodes reachable from the enabled node nearest to (x, z)
    // over links whose Mask misses excludeMask and that the filter (when
    // given) allows; disabled nodes are reached but not passed through.
    // nodeSet holds OSTRAK_MAX_WALKING_NODES / 32 words.
    void CollectReachableNodes(uint32_t excludeMask, uint32_t* nodeSet, OstrakPathQuery* filter, float x, float z);
    // Appends (once each) the scene rooms whose floor's nearest walking edge
    // has a reachable end.
    void CollectReachableRooms(uint32_t excludeMask, DynArray<int32_t>& roomIndices, OstrakPathQuery* filter,
                               float x, float z);

    // ---- Script node editing (nearest node at height 0 or 1; nothing
    // without one).
    void EnableClosestWalkingNode(float x, float z, bool enable);
    bool IsClosestWalkingNodeEnabled(float x, float z);
    void AddMaskToClosestWalkingNode(float x, float z, uint32_t mask);
    void SetSpecialNodeType(float x, float z, int32_t value);
    // One evaluator of the Lua class guarding every link into the node
    // nearest to (x, 1, z); null (and nothing made) when there is no node.
    QVOstrakWalkingLinkEvaluator* AddLinkEvaluator(float x, float z, const char* className);

    // ---- Path search (OstrakShelterPathfinder.cpp). Searches explore every
    // node reachable from the start; a search started from inside another
    // one (a script evaluator asking for a path) works on its own lists.

    // The graph edge nearest to the point, searched over the connected part
    // of the graph around the nearest node, and the nearest point on it;
    // nodeA = nodeB = -1 when none. walkableOnly keeps Walkable link
    // classes, simpleOnly Simple links; ignoreDepth measures in x and z only.
    // A match more than 1.0 away in z is searched again in x and z.
    void FindNearestEdge(float x, float y, float z, int& nodeA, int& nodeB, Vector& point, bool walkableOnly,
                         bool simpleOnly, bool ignoreDepth);
    // Dijkstra from start to goal into result (start first); goalDistance is
    // OSTRAK_PATH_UNREACHED when the goal was never reached. Links whose Mask
    // meets ignoreMask are skipped when maskCostMultiplier < 0, otherwise
    // priced by it; a disabled node is entered only as the goal.
    // maskMultiplierTable, when given, multiplies the cost by the entry of
    // the edge's Mask (masks past its end count 1).
    bool RunDijkstra(int start, int goal, DynArray<OstrakSearchEntry>& result, uint32_t ignoreMask,
                     float& goalDistance, float maskCostMultiplier, const DynArray<float>* maskMultiplierTable,
                     OstrakPathQuery* query);
    // Appends to path the points of a walkable path between two positions
    // (callers empty it first). cost, when given, receives the search's goal
    // distance. False when no edge is near either end or the goal cannot be
    // reached (path then keeps what it held).
    bool FindPath(const Vector& from, const Vector& to, DynArray<OstrakPathPoint>& path, uint32_t ignoreMask,
                  bool goalWalkableOnly, const DynArray<float>* maskMultiplierTable, float maskCostMultiplier,
                  OstrakPathQuery* query, int preferredGoalNode, float* cost);
    // The cost of the cheapest path between two points of the x-z plane;
    // FLT_MAX when there is none.
    float GetPathCost(float fromX, float fromZ, float toX, float toZ, uint32_t ignoreMask,
                      const DynArray<float>* maskMultiplierTable, OstrakPathQuery* query);
    // Recomputes RemainingDistance and cuts right-angle corners on one level
    // (never at a mandatory point or a link guarded by an evaluator).
    void SmoothPath(DynArray<OstrakPathPoint>& path);

private:
    int FindNearest(bool enabledOnly, float x, float y, float z, bool use3D);
    // Appends one directed edge; false when the node is full or no link
    // index is left (L is taken from the pool when none).
    bool AddEdge(int from, int to, const struct OstrakRoomWalkLinkView& link, bool forward, bool zeroMasks,
                 uint32_t& linkIndex, OstrakRoomEntity* room);
    void ReportPoolLimit(OstrakRoomEntity* room, bool& reported);
    // Creates an evaluator of the class (when named) into the edge's record.
    void AttachEvaluator(OstrakWalkingEdge& edge, const NameString& className);

    // The lists of one search; one per nesting depth, kept between searches.
    struct SearchWorkspace;
    SearchWorkspace& EnterSearch();
    void LeaveSearch() { --SearchDepth; }
    void FreeSearchWorkspaces();
    bool FindPathWith(DynArray<OstrakSearchEntry>& result, const Vector& from, const Vector& to,
                      DynArray<OstrakPathPoint>& path, uint32_t ignoreMask, bool goalWalkableOnly,
                      const DynArray<float>* maskMultiplierTable, float maskCostMultiplier, OstrakPathQuery* query,
                      int preferredGoalNode, float* cost);

    // Entities still registered in a cell forget it (the cells go with the
    // graph).
    void ForgetOccupants();

    int32_t CellCountX = 0;
    int32_t CellCountZ = 0;
    OstrakCellDescriptor* Cells = nullptr;  // owned, CellCountX x CellCountZ in one block
    Vector Origin{0.0f, 0.0f, 0.0f, 1.0f};
    BoundingBox4 Bounds = BoundingBox4::INVALID;
    DynArray<OstrakWalkingNode> WalkingNodes;
    DynArray<OstrakNodeRecord> NodeRecords;
    DynArray<OstrakEdgeRecord> EdgeRecords;
    DynArray<int32_t> FreeWalkingNodes;
    DynArray<uint16_t> FreeLinkIndices;
    bool NodeInUse[OSTRAK_MAX_WALKING_NODES] = {};
    // Every evaluator the graph made; deleted with the graph unless released.
    DynArray<SafePointer<QVOstrakWalkingLinkEvaluator>> OwnedEvaluators;
    DynArray<SearchWorkspace*> SearchWorkspaces;  // owned
    int SearchDepth = 0;
};
