/*
 * Lays a grid over the rooms, samples their walk links into a graph of nodes and directed edges,
 * and answers position queries and script edits on the result. Build sizes the grid, fills the
 * index pools and then samples the rooms, in that order, because a node is filed in the cell under
 * it and is later found through that cell. Nodes, edges and records refer to one another by index.
 * Node storage is sized once, but the record arrays grow, so a record pointer holds only until the
 * next record is made. Cell size is read from the main parameters on each use and must not change
 * after Build.
 */
#include "Ostrak/Shelter/OstrakShelter.h"

#include <cfloat>
#include <cmath>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/QVOstrakWalkingLinkEvaluator.h"

// The fields of a walk link the sampling reads.
struct OstrakRoomWalkLinkView
{
    uint32_t Mask;
    uint32_t Type;
    bool Mandatory;
    // The evaluator classes of the two directions.
    const NameString* ForwardScript;
    // Either pointer may be null or name an empty class; in both cases that direction gets no
    // evaluator.
    const NameString* BackwardScript;
};

namespace
{
// Squared, so nodes merge within about 0.316 units. That is well under the one-unit sampling step,
// so neighbouring samples of a level link stay apart while link ends that nearly touch become one
// node.
const float NODE_MERGE_DISTANCE_SQUARED = 0.1f;

// A size of zero or less, or NaN, counts as 1, which keeps the divisions by the cell size defined.
float CellSizeX() { return gOstrakMainParams.CellSizeX > 0.0f ? gOstrakMainParams.CellSizeX : 1.0f; }
float CellSizeZ() { return gOstrakMainParams.CellSizeZ > 0.0f ? gOstrakMainParams.CellSizeZ : 1.0f; }

// Classes whose connector has Flag3 set keep one link index over successive segments. A class past
// the end of the table counts as not sharing, and the table is not read for it.
bool SharesLinkIndex(uint32_t linkClass)
{
    return linkClass < WALKLINK_CONNECTOR_COUNT && gOstrakMainParams.WalkLinkConnectorParams[linkClass].Flag3 != 0;
}

// Cell index along one axis; the float is bounded before the conversion so
// far-away points give a far-away index instead of undefined behaviour.
int32_t AxisIndex(float value, float origin, float size)
{
    const float f = std::floor((value - origin) / size);
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up here and not in the integer conversion.
    if (!(f > -1.0e9f))
        return -1000000000;
    if (f > 1.0e9f)
        return 1000000000;
    return static_cast<int32_t>(f);
}

// Stand-by node for out-of-range indices. It is one shared object, and with no edges a loop over
// its EdgeCount does nothing.
OstrakWalkingNode gNeutralNode;
}  // namespace

// ---------------------------------------------------------------------------
// Cells

void OstrakCellDescriptor::AddEntity(Entity* entity)
{
    const TemplateRegister& types = TemplateRegister::GetInstance();
    for (Entity* e = entity; e; e = e->GetParent())
        if (types.IsA(e->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
        {
            // Stores the ancestor that was found, which may differ from the entity passed in. The
            // walk stops there, so game entities further up are not added. Nothing checks for
            // duplicates.
            Entities.Add(SafePointer<Entity>(e));
            return;
        }
}

void OstrakCellDescriptor::RemoveEntity(Entity* entity)
{
    // Runs from the back so that a removal does not make the loop skip an entry; duplicates all
    // go. It compares with the stored entity itself and does not climb to a parent as AddEntity
    // does.
    for (int i = Entities.Size() - 1; i >= 0; --i)
        if (Entities[i].Get() == entity)
            Entities.Remove(i);
}

// ---------------------------------------------------------------------------
// Build

Ostrak::~Ostrak()
{
    // Has to come before the cells are deleted, since occupants still refer to them.
    ForgetOccupants();
    // Every evaluator the graph made and scripts did not release; the edge
    // records' references then read null.
    for (SafePointer<QVOstrakWalkingLinkEvaluator>& evaluator : OwnedEvaluators)
        if (QVOstrakWalkingLinkEvaluator* live = evaluator.Get())
            live->Release();
    OwnedEvaluators.Reset();
    FreeSearchWorkspaces();
    delete[] Cells;
    Cells = nullptr;
    WalkingNodes.Reset();
    NodeRecords.Reset();
    EdgeRecords.Reset();
    FreeWalkingNodes.Reset();
    FreeLinkIndices.Reset();
}

void Ostrak::Build(const DynArray<SafePointer<OstrakRoomEntity>>& rooms)
{
    // Starts from the invalid box, so with no live room it stays invalid and the grid ends up
    // empty.
    Bounds = BoundingBox4::INVALID;
    for (const SafePointer<OstrakRoomEntity>& entry : rooms)
        if (OstrakRoomEntity* room = entry.Get())
        {
            Entity* base = room->GetBaseEntity();
            Bounds.Expand3D(base->GetLocalBoundingBox(), base->GetGlobalLocationMatrix());
        }
    if (Bounds.IsValid())
    {
        const float cx = CellSizeX();
        const float cz = CellSizeZ();
        // Widens by 100 and rounds to the nearest multiple of the cell size, so the grid holds
        // whole cells. With cx = 1, a Min.x of 3.2 gives floor(-96.3) = -97 and a Max.x of 13.2
        // gives floor(113.7) = 113, which makes 210 columns.
        Bounds.Min.x = std::floor((Bounds.Min.x - 100.0f + cx * 0.5f) / cx) * cx;
        Bounds.Max.x = std::floor((Bounds.Max.x + 100.0f + cx * 0.5f) / cx) * cx;
        Bounds.Min.z = std::floor((Bounds.Min.z - 100.0f + cz * 0.5f) / cz) * cz;
        Bounds.Max.z = std::floor((Bounds.Max.z + 100.0f + cz * 0.5f) / cz) * cz;
        // Depth has no cells, so y is widened without rounding.
        Bounds.Min.y -= 100.0f;
        Bounds.Max.y += 100.0f;
        Bounds.Min.w -= 1.0f;
        Bounds.Max.w += 1.0f;
        // Origin is the corner of cell (0, 0) in x and z, the point the cell index calculations
        // measure from, but the middle of the box in y.
        Origin.Set(Bounds.Min.x, (Bounds.Min.y + Bounds.Max.y) * 0.5f, Bounds.Min.z, 1.0f);
        const float countX = std::fabs(Bounds.Max.x - Bounds.Min.x) / cx;
        const float countZ = std::fabs(Bounds.Max.z - Bounds.Min.z) / cz;
        // A grid of more than 16 million cells would be a broken room box.
        if (BR_CHECK(countX * countZ < 16777216.0f))
        {
            CellCountX = static_cast<int32_t>(countX);
            CellCountZ = static_cast<int32_t>(countZ);
        }
        // When the size check failed the counts are still 0 from construction, so no cells are
        // made, GetCellAt gives null and no node can be created.
        if (CellCountX > 0 && CellCountZ > 0)
            Cells = new OstrakCellDescriptor[static_cast<size_t>(CellCountX) * static_cast<size_t>(CellCountZ)];
        else
            CellCountX = CellCountZ = 0;
        // Cells are stored row by row, i + CellCountX * j. With an origin of -97 and a size of 1,
        // the centre of cell 0 lies at -96.5.
        for (int32_t j = 0; j < CellCountZ; ++j)
            for (int32_t i = 0; i < CellCountX; ++i)
                Cells[i + CellCountX * j].SetCenter(Vector(Origin.x + (static_cast<float>(i) + 0.5f) * cx, Origin.y,
                                                           Origin.z + (static_cast<float>(j) + 0.5f) * cz, 1.0f));
    }
    else
    {
        CellCountX = CellCountZ = 0;
    }

    ResetNodePools();
    // A loop of its own, so that every room is initialised before the first one is sampled or gets
    // its event. The safe pointers are read again in the next loop, which skips a room that has
    // gone in between.
    for (const SafePointer<OstrakRoomEntity>& entry : rooms)
        if (OstrakRoomEntity* room = entry.Get())
            room->Init();
    for (const SafePointer<OstrakRoomEntity>& entry : rooms)
    {
        OstrakRoomEntity* room = entry.Get();
        if (!room)
            continue;
        AddRoomWalkLinks(room, false);
        bool added = false;
        // Sent once this room's links are in the graph. A handler can find nodes of this room and
        // of rooms earlier in the list, but not yet those of later rooms.
        room->GetHost().SendEvent(OSTRAK_EVENT_ONADDTOOSTRAK, &added, true);
    }
}

void Ostrak::ResetNodePools()
{
    const int old = WalkingNodes.Size();
    // Takes the full size at once; creating a node later only hands out an index, so references to
    // nodes stay valid while the graph grows.
    WalkingNodes.Resize(OSTRAK_MAX_WALKING_NODES);
    for (int i = old; i < WalkingNodes.Size(); ++i)
        WalkingNodes[i].Reset();
    // Appends, so the free list must be empty on entry, as it is when Build runs once on a fresh
    // object.
    for (int i = 0; i < static_cast<int>(OSTRAK_MAX_WALKING_NODES); ++i)
        FreeWalkingNodes.Add(i);
    FreeLinkIndices.Resize(OSTRAK_MAX_LINK_INDICES);
    for (int i = 0; i < static_cast<int>(OSTRAK_MAX_LINK_INDICES); ++i)
        FreeLinkIndices[i] = static_cast<uint16_t>(i);
}

int Ostrak::FindOrCreateNode(float x, float y, float z)
{
    const float cx = CellSizeX();
    const float cz = CellSizeZ();
    // A node within merging distance may be filed in a neighbouring cell, so the search probes a
    // quarter cell to each side. With a size of 2 and a point 2.1 from the origin, the probes at
    // 1.6 and 2.6 cover cells 0 and 1. A cell probed twice only costs time.
    const float dxs[2] = {-cx * 0.25f, cx * 0.25f};
    const float dzs[2] = {-cz * 0.25f, cz * 0.25f};
    for (float dx : dxs)
        for (float dz : dzs)
        {
            OstrakCellDescriptor* cell = GetCellAt(x + dx, z + dz, true);
            if (!cell)
                continue;
            for (int32_t index : cell->NodeIndices)
            {
                const OstrakWalkingNode& node = WalkingNodes[index];
                const float ex = node.Position[0] - x;
                const float ey = node.Position[1] - y;
                const float ez = node.Position[2] - z;
                // Takes the first node close enough, not the closest one.
                if (ex * ex + ey * ey + ez * ez < NODE_MERGE_DISTANCE_SQUARED)
                    return index;
            }
        }
    // Clamped, so a point outside the grid is filed in the border cell; queries clamp in the same
    // way and find it there.
    OstrakCellDescriptor* cell = GetCellAt(x, z, true);
    // An empty pool is the room's limit, reported by the caller.
    if (!BR_CHECK(cell) || FreeWalkingNodes.IsEmpty())
        return -1;
    const int32_t index = FreeWalkingNodes[0];
    // The last free index fills the gap left at the front, so nothing is shifted. With one entry
    // left it copies onto itself before the list shrinks to zero.
    FreeWalkingNodes[0] = FreeWalkingNodes.Last();
    FreeWalkingNodes.Resize(FreeWalkingNodes.Size() - 1);
    OstrakWalkingNode& node = WalkingNodes[index];
    node.Reset();
    NodeInUse[index] = true;
    cell->NodeIndices.Add(index);
    node.Position[0] = x;
    node.Position[1] = y;
    node.Position[2] = z;
    return index;
}

void Ostrak::ReportPoolLimit(OstrakRoomEntity* room, bool& reported)
{
    // The caller's flag limits this to one message per AddRoomWalkLinks call and also ends that
    // room's sampling.
    if (reported)
        return;
    reported = true;
    GameConsole::PrintError(4,
                            "Shelter walking graph is full (%u nodes, %u links): the rest of room %s is left out",
                            static_cast<unsigned>(OSTRAK_MAX_WALKING_NODES),
                            static_cast<unsigned>(OSTRAK_MAX_LINK_INDICES), room->GetNameText());
}

// Returns false only when no link index is left, which stops the room. A full node is reported and
// still returns true: that one edge is dropped and sampling goes on.
bool Ostrak::AddEdge(int from, int to, const OstrakRoomWalkLinkView& link, bool forward, bool zeroMasks,
                     uint32_t& linkIndex, OstrakRoomEntity* room)
{
    OstrakWalkingNode& node = WalkingNodes[from];
    if (node.EdgeCount >= OSTRAK_MAX_NODE_EDGES)
    {
        GameConsole::PrintError(4, "Too many edges in a single graph node");
        return true;
    }
    // The index is drawn only after the check for a full node, so a dropped edge uses none. It
    // goes back through the reference, so the call for the opposite direction finds it set and
    // reuses it.
    if (linkIndex == OSTRAK_NO_LINK)
    {
        if (FreeLinkIndices.IsEmpty())
            return false;
        linkIndex = FreeLinkIndices.Last();
        FreeLinkIndices.Resize(FreeLinkIndices.Size() - 1);
    }
    OstrakWalkingEdge& edge = node.Edges[node.EdgeCount++];
    edge = OstrakWalkingEdge();
    edge.Target = to;
    edge.Cost = 1.0f;
    edge.Mask = zeroMasks ? 0 : link.Mask;
    edge.LinkClass = link.Type;
    edge.Mandatory = link.Mandatory ? 1 : 0;
    edge.LinkIndex = linkIndex;
    const NameString* script = forward ? link.ForwardScript : link.BackwardScript;
    if (script)
        AttachEvaluator(edge, *script);
    // Looked up after the evaluator is attached, because a record pointer taken earlier could have
    // been moved by the scripts run there.
    if (OstrakEdgeRecord* record = GetOrCreateEdgeRecord(edge, true))
        record->OwnerRoom = room;
    return true;
}

void Ostrak::AttachEvaluator(OstrakWalkingEdge& edge, const NameString& className)
{
    if (className.IsEmpty())
        return;
    // The class's "Init" runs first: a script adding evaluators from there
    // may move the records.
    QVOstrakWalkingLinkEvaluator* evaluator = new QVOstrakWalkingLinkEvaluator(className.GetText());
    OwnedEvaluators.Add(SafePointer<QVOstrakWalkingLinkEvaluator>(evaluator));
    if (OstrakEdgeRecord* record = GetOrCreateEdgeRecord(edge, true))
        record->Evaluators.Add(SafePointer<QVOstrakWalkingLinkEvaluator>(evaluator));
}

void Ostrak::AddRoomWalkLinks(OstrakRoomEntity* room, bool zeroMasks)
{
    // Link and disable points are fractions of the room's world box: in a box starting at x = 10
    // and 8 wide, 0.25 lies at x = 12.
    if (!room)
        return;
    const BoundingBox4 box = room->GetBaseWorldBox();
    Vector size;
    box.GetSize(size);
    const Vector& min = box.Min;
    bool reported = false;
    uint32_t linkIndex = OSTRAK_NO_LINK;
    OstrakRoomEntityTemplate* roomTemplate = room->GetRoomTemplate();
    if (!roomTemplate)
        return;
    for (const OstrakRoomWalkLink& link : roomTemplate->RoomWalkLinks)
    {
        const float dx = size.x * (link.LinkTo.x - link.LinkFrom.x);
        const float dy = size.y * (link.LinkTo.y - link.LinkFrom.y);
        const float dz = size.z * (link.LinkTo.z - link.LinkFrom.z);
        // Rounds the x extent to whole steps: a dx of 4.6 gives 5.1 and so 5 segments. Each moves
        // a full unit in x, so the run ends at 5.0, within half a unit of the link's end, while y
        // and z are split evenly and end exactly. The cap also catches NaN and keeps the
        // conversion defined.
        const float rounded = std::fabs(dx) + 0.5f;
        // More than 8192 one-unit steps could never fit the link pool.
        const int n = rounded < 16384.0f ? static_cast<int>(rounded) : 16384;
        int count;
        float stepX, stepY, stepZ;
        if (n <= 0)
        {
            // Under half a unit in x, as on a ladder, the link becomes one segment that covers all
            // of y and z and drops the small x offset.
            count = 1;
            stepX = 0.0f;
            stepY = dy;
            stepZ = dz;
        }
        else
        {
            count = n;
            stepX = dx > 0.0f ? 1.0f : -1.0f;
            stepY = dy / static_cast<float>(n);
            stepZ = dz / static_cast<float>(n);
        }
        const float startX = min.x + size.x * link.LinkFrom.x;
        const float startY = min.y + size.y * link.LinkFrom.y;
        const float startZ = min.z + size.z * link.LinkFrom.z;
        // The view points at the names inside the template's link, so it must not outlive this
        // pass of the loop.
        const OstrakRoomWalkLinkView view{link.Mask, link.Type, link.Mandatory, &link.ForwardEvaluationScript,
                                          &link.BackwardEvaluationScript};
        for (int k = 0; k < count && !reported; ++k)
        {
            const float k0 = static_cast<float>(k);
            const float k1 = static_cast<float>(k + 1);
            // The end of step k and the start of step k + 1 are the same point, so the second
            // lookup finds the node made by the first. This is what joins the segments into a
            // chain, and links that meet to each other.
            const int a = FindOrCreateNode(startX + k0 * stepX, startY + k0 * stepY, startZ + k0 * stepZ);
            const int b = a < 0 ? -1 : FindOrCreateNode(startX + k1 * stepX, startY + k1 * stepY, startZ + k1 * stepZ);
            if (a < 0 || b < 0)
            {
                // A node can also be missing because the point has no cell; that sample is then
                // skipped without counting as a full pool.
                if (FreeWalkingNodes.IsEmpty())
                    ReportPoolLimit(room, reported);
                continue;
            }
            // Both ends on one node: an edge to itself would only waste a slot.
            if (a == b)
                continue;
            // Clearing the index makes AddEdge draw a new one for this segment. For a sharing
            // class it is kept, so the segments of a stretch carry the same index.
            if (!SharesLinkIndex(link.Type))
                linkIndex = OSTRAK_NO_LINK;
            if (!AddEdge(a, b, view, true, zeroMasks, linkIndex, room) ||
                !AddEdge(b, a, view, false, zeroMasks, linkIndex, room))
                ReportPoolLimit(room, reported);
        }
        if (reported)
            break;
    }
    for (const OstrakRoomDisablePoint& point : roomTemplate->RoomDisablePoints)
    {
        if (reported)
            break;
        const int node = FindOrCreateNode(min.x + size.x * point.DisablePoint.x, min.y + size.y * point.DisablePoint.y,
                                          min.z + size.z * point.DisablePoint.z);
        // Counts up, so two disable points on one node leave it at 2. A point with no node nearby
        // makes a new one.
        if (node >= 0)
            ++WalkingNodes[node].DisabledCount;
        else if (FreeWalkingNodes.IsEmpty())
            ReportPoolLimit(room, reported);
    }
}

// ---------------------------------------------------------------------------
// Records

OstrakNodeRecord* Ostrak::GetNodeRecord(uint32_t nodeIndex, bool create)
{
    if (!BR_CHECK(nodeIndex<(unsigned)WalkingNodes.Size()))
        return nullptr;
    OstrakWalkingNode& node = WalkingNodes[static_cast<int>(nodeIndex)];
    // Indices below 0x8000 are real records; the initial 0xFFFF lies above them and means none.
    // The size limit below keeps new indices in that range.
    if (node.NodeRecordIndex < 0x8000)
        return &NodeRecords[node.NodeRecordIndex];
    if (!create || NodeRecords.Size() >= 0x8000)
        return nullptr;
    NodeRecords.Add(OstrakNodeRecord());
    node.NodeRecordIndex = static_cast<uint16_t>(NodeRecords.Size() - 1);
    return &NodeRecords.Last();
}

// The record index is a signed 16-bit value with negative meaning none, so creation stops at
// 0x8000 records, the last index being 32767. Callers must handle null, and must not hold the
// pointer across another creation.
OstrakEdgeRecord* Ostrak::GetOrCreateEdgeRecord(OstrakWalkingEdge& edge, bool create)
{
    if (edge.EdgeRecordIndex >= 0)
        return &EdgeRecords[edge.EdgeRecordIndex];
    if (!create || EdgeRecords.Size() >= 0x8000)
        return nullptr;
    EdgeRecords.Add(OstrakEdgeRecord());
    edge.EdgeRecordIndex = static_cast<int16_t>(EdgeRecords.Size() - 1);
    return &EdgeRecords.Last();
}

OstrakEdgeRecord* Ostrak::GetEdgeRecord(int index)
{
    if (index < 0 || index >= EdgeRecords.Size())
        return nullptr;
    return &EdgeRecords[index];
}

const OstrakWalkingNode& Ostrak::GetNode(int index) const
{
    if (!BR_CHECK(index < WalkingNodes.Size() && index>=0))
        return gNeutralNode;
    return WalkingNodes[index];
}

OstrakWalkingNode& Ostrak::GetNode(int index)
{
    if (!BR_CHECK(index < WalkingNodes.Size() && index>=0))
    {
        // Cleared on each bad index, so that what an earlier caller wrote to the shared node does
        // not show up here.
        gNeutralNode.Reset();
        return gNeutralNode;
    }
    return WalkingNodes[index];
}

void Ostrak::RegisterDoor(int nodeIndex, Entity* door)
{
    if (!door || nodeIndex < 0 || nodeIndex >= WalkingNodes.Size())
        return;
    OstrakNodeRecord* record = GetNodeRecord(static_cast<uint32_t>(nodeIndex), true);
    if (!record)
        return;
    OstrakWalkingNode& node = WalkingNodes[nodeIndex];
    // The first live door keeps the node; a later one is reported and changes no links. If the
    // registered door has since been deleted, the reference reads null and a new door can take its
    // place.
    if (Entity* registered = record->Door.Get())
    {
        GameConsole::PrintError(4, "Multiple door entities found at %f,%f. First: %s, second: %s",
                                static_cast<double>(node.Position[0]), static_cast<double>(node.Position[2]),
                                door->GetNameText(), registered->GetNameText());
        return;
    }
    record->Door = door;
    static const char* const NonSimple =
        "Door %s is leading directly to a non-simple movement node. Door should never be located next to stairs, "
        "ladders and stuff like that.";
    for (int e = 0; e < node.EdgeCount; ++e)
    {
        OstrakWalkingEdge& edge = node.Edges[e];
        // Links already turned by a door on a neighbouring node are no longer simple either, so
        // they are reported and left as they are.
        if (edge.LinkClass != OSTRAK_LINK_SIMPLE)
        {
            GameConsole::PrintError(4, NonSimple, door->GetNameText());
            continue;
        }
        edge.LinkClass = OSTRAK_LINK_DOOROUT;
        edge.Mandatory = 1;
        edge.Mask |= OSTRAK_WALKGRAPHLINK_DOOR;
        if (edge.Target < 0 || edge.Target >= WalkingNodes.Size())
            continue;
        OstrakWalkingNode& target = WalkingNodes[edge.Target];
        // A node lists only its outgoing edges, so the links back to the door are found by
        // searching the neighbour for edges that target this node.
        for (int b = 0; b < target.EdgeCount; ++b)
        {
            OstrakWalkingEdge& back = target.Edges[b];
            if (back.Target != nodeIndex)
                continue;
            if (back.LinkClass != OSTRAK_LINK_SIMPLE)
            {
                GameConsole::PrintError(4, NonSimple, door->GetNameText());
                continue;
            }
            back.Mask |= OSTRAK_WALKGRAPHLINK_DOOR;
            back.LinkClass = OSTRAK_LINK_DOORIN;
            back.Mandatory = 1;
        }
    }
}

// ---------------------------------------------------------------------------
// Cell queries

void Ostrak::GetCellIndicesAt(float x, float z, bool clamp, int32_t& i, int32_t& j) const
{
    i = AxisIndex(x, Origin.x, CellSizeX());
    j = AxisIndex(z, Origin.z, CellSizeZ());
    if (clamp)
    {
        // With an empty grid this gives 0 or -1, and GetCellAt turns both away, so clamping does
        // not guarantee a cell.
        i = i < 0 ? 0 : (i > CellCountX - 1 ? CellCountX - 1 : i);
        j = j < 0 ? 0 : (j > CellCountZ - 1 ? CellCountZ - 1 : j);
    }
}

OstrakCellDescriptor* Ostrak::GetCellAt(float x, float z, bool clamp)
{
    int32_t i, j;
    GetCellIndicesAt(x, z, clamp, i, j);
    if (i < 0 || i >= CellCountX || j < 0 || j >= CellCountZ)
        return nullptr;
    return &Cells[i + CellCountX * j];
}

OstrakCellDescriptor* Ostrak::GetCellSafe(uint32_t i, uint32_t j)
{
    // Unsigned on purpose: a caller's -1 becomes 4294967295 and fails the same test as an index
    // past the end.
    if (i >= static_cast<uint32_t>(CellCountX) || j >= static_cast<uint32_t>(CellCountZ))
        return nullptr;
    return &Cells[i + static_cast<uint32_t>(CellCountX) * j];
}

int32_t Ostrak::GetCellIndexAt(float x, float z, bool clamp) const
{
    int32_t i, j;
    GetCellIndicesAt(x, z, clamp, i, j);
    // Computed in 64 bits because an unclamped axis index can reach a billion. Without clamping
    // the result names the right cell only if both axis indices are in the grid: with 210 columns,
    // i = -1 and j = 1 give 209, the last cell of row 0.
    return static_cast<int32_t>(static_cast<int64_t>(i) + static_cast<int64_t>(CellCountX) * j);
}

int32_t Ostrak::GetCellIndexXAt(float x) const { return AxisIndex(x, Origin.x, CellSizeX()); }
int32_t Ostrak::GetCellIndexZAt(float z) const { return AxisIndex(z, Origin.z, CellSizeZ()); }

void Ostrak::GetPositionOfCell(int32_t i, int32_t j, float& x, float& z) const
{
    x = GetPositionXOfCell(i);
    z = GetPositionZOfCell(j);
}

// Gives the cell's centre, hence the half. The index is not checked, so cells outside the grid get
// a position too.
float Ostrak::GetPositionXOfCell(int32_t i) const { return Origin.x + (static_cast<float>(i) + 0.5f) * CellSizeX(); }
float Ostrak::GetPositionZOfCell(int32_t j) const { return Origin.z + (static_cast<float>(j) + 0.5f) * CellSizeZ(); }

bool Ostrak::IsOutermostCell(int32_t i, int32_t j)
{
    OstrakCellDescriptor* cell = GetCellSafe(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    if (!cell || !cell->GetRoom())
        return false;
    OstrakCellDescriptor* left = GetCellSafe(static_cast<uint32_t>(i - 1), static_cast<uint32_t>(j));
    OstrakCellDescriptor* right = GetCellSafe(static_cast<uint32_t>(i + 1), static_cast<uint32_t>(j));
    // Looks only left and right, not above or below. A missing neighbour at the grid's edge counts
    // as one without a room.
    return !(left && left->GetRoom() && right && right->GetRoom());
}

int Ostrak::FindNearest(bool enabledOnly, float x, float y, float z, bool use3D)
{
    const float cx = CellSizeX();
    const float cz = CellSizeZ();
    int best = -1;
    float bestDistance = FLT_MAX;
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b)
        {
            // Looks no further than these nine cells, so -1 does not mean the graph is empty. Near
            // a border, clamping visits a cell more than once, which leaves the result unchanged.
            OstrakCellDescriptor* cell = GetCellAt(x + static_cast<float>(a) * cx, z + static_cast<float>(b) * cz, true);
            if (!cell)
                continue;
            for (int32_t index : cell->NodeIndices)
            {
                const OstrakWalkingNode& node = WalkingNodes[index];
                if (enabledOnly && node.DisabledCount != 0)
                    continue;
                const float ex = node.Position[0] - x;
                const float ey = use3D ? node.Position[1] - y : 0.0f;
                const float ez = node.Position[2] - z;
                const float distance = ex * ex + ey * ey + ez * ez;
                // The test on best admits the first node even if its squared distance overflows to
                // infinity, which would not be below FLT_MAX. On a tie the earlier node stays.
                if (best < 0 || distance < bestDistance)
                {
                    best = index;
                    bestDistance = distance;
                }
            }
        }
    return best;
}

int Ostrak::FindNearestNode(bool enabledOnly, float x, float y, float z) { return FindNearest(enabledOnly, x, y, z, true); }

int Ostrak::FindNearestNode2D(bool enabledOnly, float x, float z) { return FindNearest(enabledOnly, x, 0.0f, z, false); }

// ---------------------------------------------------------------------------
// Script node editing

void Ostrak::EnableClosestWalkingNode(float x, float z, bool enable)
{
    // Disabled nodes are included in the search, otherwise a node switched off here could not be
    // found again to switch it on.
    const int node = FindNearestNode(false, x, 0.0f, z);
    if (node >= 0)
        WalkingNodes[node].DisabledCount = enable ? 0 : 1;
}

bool Ostrak::IsClosestWalkingNodeEnabled(float x, float z)
{
    const int node = FindNearestNode(false, x, 0.0f, z);
    // False also when there is no node near the point.
    return node >= 0 && WalkingNodes[node].DisabledCount == 0;
}

void Ostrak::AddMaskToClosestWalkingNode(float x, float z, uint32_t mask)
{
    const int node = FindNearestNode(false, x, 0.0f, z);
    if (node < 0)
        return;
    OstrakWalkingNode& walkingNode = WalkingNodes[node];
    // Marks only the links leaving the node; those leading into it keep their masks. Bits are
    // added to what is already set.
    for (int e = 0; e < walkingNode.EdgeCount; ++e)
        walkingNode.Edges[e].Mask |= mask;
}

void Ostrak::SetSpecialNodeType(float x, float z, int32_t value)
{
    const int node = FindNearestNode(false, x, 1.0f, z);
    if (node < 0)
        return;
    if (OstrakNodeRecord* record = GetNodeRecord(static_cast<uint32_t>(node), true))
        record->SpecialNodeType = value;
}

QVOstrakWalkingLinkEvaluator* Ostrak::AddLinkEvaluator(float x, float z, const char* className)
{
    const int nodeIndex = FindNearestNode(false, x, 1.0f, z);
    if (nodeIndex < 0)
        return nullptr;
    // Made only after a node was found. The safe pointer, not the raw one, is handed on from here,
    // since scripts can release the evaluator at any time.
    const SafePointer<QVOstrakWalkingLinkEvaluator> reference(
        new QVOstrakWalkingLinkEvaluator(className ? className : ""));
    OwnedEvaluators.Add(reference);
    const OstrakWalkingNode& node = WalkingNodes[nodeIndex];
    for (int e = 0; e < node.EdgeCount; ++e)
    {
        const int target = node.Edges[e].Target;
        if (target < 0 || target >= WalkingNodes.Size())
            continue;
        OstrakWalkingNode& other = WalkingNodes[target];
        // Incoming links are reached through the targets of the outgoing ones, so a one-way link
        // into the node is not guarded. The first edge back from each target gets the evaluator,
        // and the same object is shared by all of them.
        for (int b = 0; b < other.EdgeCount; ++b)
            if (other.Edges[b].Target == nodeIndex)
            {
                if (OstrakEdgeRecord* record = GetOrCreateEdgeRecord(other.Edges[b], true))
                    record->Evaluators.Add(reference);
                break;
            }
    }
    // Null when the class's "Init" already released it.
    return reference.Get();
}
