/*
 * Keeps a path network as flags with ordered ways between them, answers walkers' queries along
 * those ways, and turns a graph's child flags into drawable pieces. A query finds the way by
 * index, lets GetOuterPoints pick the points that shape its ends, and leaves the curve work to
 * FlagEntityConnection in the space of the flags' parent. A change to a graph's children sets
 * Dirty and raises ENTITYFLAG_ANIMATED; Animate then runs Rebuild, which measures the ways before
 * a new rendering context calls BuildGeometry. Lengths are current only if UpdateConnections has
 * run since a flag last moved.
 */
#include "Engine/Scene/FlagEntity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/GraphEntityRenderingContext.h"

namespace
{
// The comma expression makes both Register calls during static initialisation and then yields
// true; the constant exists to carry those calls.
[[maybe_unused]] const bool FlagTypesRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_FLAG, ENTITY_NULL, "FlagTemplate"),
     TemplateRegister::GetInstance().Register(ENTITY_GRAPH, ENTITY_NULL, "GraphTemplate"), true);
}  // namespace

RTTI_IMPLEMENT_CLASS(FlagTemplate, EntityTemplate, "Template of path flags")

void FlagTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("Size", &FlagTemplate::Size, 0, nullptr, "Scale of the flag's marker and bounds");
}

FlagTemplate::FlagTemplate()
{
    Type = ENTITY_FLAG;
    WireframeColor = HDRColor::FromVector(Vector(0.3f, 0.3f, 1.0f, 1.0f));
    StaticBoundingBox = BoundingBox4(Vector(-1.5f, 0.0f, -1.5f, 1.0f), Vector(1.5f, 4.8f, 1.95f, 1.0f));
}

// Recomputes the box whichever property changed, with the constructor's numbers as the box for
// Size 1. At Size 2 it runs from (-3, 0, -3) to (3, 9.6, 3.9). It is set before the base call
// because FlagEntity::ApplyTemplateOverrides takes the entity's box from it.
void FlagTemplate::OnPropertyChanged(const char* propertyName)
{
    StaticBoundingBox = BoundingBox4(Vector(-1.5f * Size, 0.0f, -1.5f * Size, 1.0f),
                                     Vector(1.5f * Size, 4.8f * Size, 1.95f * Size, 1.0f));
    EntityTemplate::OnPropertyChanged(propertyName);
}

Entity* FlagTemplate::CreateEntity() { return new FlagEntity(); }

bool FlagTemplate::RenderShape(const Matrix& world, const HDRColor& color, uint32_t flags)
{
    // The marker keeps the template's own colour whatever the caller asks.
    (void)color;
    if (!(flags & 8))
        return false;
    return RenderShapeInTemplateColour(world, flags);
}

bool FlagTemplate::RenderShapeInTemplateColour(const Matrix& world, uint32_t flags)
{
    const Vector c = (flags & 2) ? Vector(1.0f, 1.0f, 1.0f, 1.0f) : WireframeColor.ToLinearVector();
    const float rgba[4] = {c.x, c.y, c.z, c.w};
    Matrix scale, placed;
    scale.LoadScale(Vector(Size, Size, Size, 1.0f));
    // World times scale, so the marker is scaled around its own origin first and then placed; the
    // reverse order would scale the position as well.
    placed.Mul(world, scale);
    gBrenilRenderer.DrawDebugFlag(placed, rgba, (flags & 4) != 0);
    return true;
}

RTTI_IMPLEMENT_CLASS(FlagEntity, Entity, "Node of a path network")

void FlagEntity::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<FlagEntityConnection>>(
        "Connections", &FlagEntity::Connections, 0, nullptr, "The ways leaving this flag, in order");
}

void FlagEntity::ApplyTemplateOverrides()
{
    Entity::ApplyTemplateOverrides();
    if (EntityTemplate* flagTemplate = GetTemplate())
        SetLocalBoundingBox(flagTemplate->StaticBoundingBox);
}

// Null, this flag itself and an already linked flag leave the list as it was, which keeps a
// destination from being entered twice.
void FlagEntity::AddConnection(FlagEntity* destination)
{
    BR_ASSERT(destination != this && "dest!=this");
    // A way to itself would have no length and no direction: none is made.
    if (!destination || destination == this || FindConnectionIndex(destination) >= 0)
        return;
    FlagEntityConnection connection;
    // With a way back present, both directions run through the same control points, and the new
    // way takes over its length as well.
    if (const FlagEntityConnection* back = destination->FindConnection(this))
        connection.CopyReversed(*back);
    // CopyReversed leaves Destination alone, so it is set here in either case.
    connection.Destination = destination;
    Connections.Add(connection);
}

FlagEntityConnection* FlagEntity::FindConnection(const FlagEntity* destination)
{
    const int index = FindConnectionIndex(destination);
    return index >= 0 ? &Connections[index] : nullptr;
}

void FlagEntity::RemoveDeadConnections()
{
    // The index stays put after a removal, because another entry then takes place i; stepping on
    // would skip it.
    for (int i = 0; i < Connections.Size();)
        if (!Connections[i].Destination.Get())
            Connections.Remove(i);
        else
            ++i;
}

void FlagEntity::UpdateConnections()
{
    // Has to come first: the loop below dereferences every destination without a null test.
    RemoveDeadConnections();
    // Both ends are local positions, so a length makes sense for flags under the same parent, as
    // the nodes of one graph are.
    for (FlagEntityConnection& connection : Connections)
        connection.UpdateLength(GetLocalPosition(), connection.Destination.Get()->GetLocalPosition());
}

FlagEntity* FlagEntity::GetNeighbour(int index) const
{
    if (!BR_CHECK(index >= 0 && index < Connections.Size()))
        return nullptr;
    return static_cast<FlagEntity*>(Connections[index].Destination.Get());
}

float FlagEntity::GetConnectionLength(int index) const
{
    return index >= 0 && index < Connections.Size() ? Connections[index].Length : 0.0f;
}

float FlagEntity::GetNeighbourDistance(const FlagEntity* neighbour) const
{
    return GetConnectionLength(FindConnectionIndex(neighbour));
}

void FlagEntity::GetOuterPoints(int index, FlagEntity* previous, Vector& before, Vector& after) const
{
    const FlagEntityConnection& connection = Connections[index];
    const FlagEntity* destination = static_cast<const FlagEntity*>(connection.Destination.Get());
    // Starts from the flag's own position, which repeats the end point of the curve. A previous
    // flag with a way here replaces it by that way's last inner point, or by its own position when
    // the way is straight, so that the curve takes the walker's incoming direction into account.
    before = GetLocalPosition();
    if (previous)
        if (const FlagEntityConnection* in = previous->FindConnection(this))
            before = in->ControlPoints.IsEmpty() ? previous->GetLocalPosition() : in->ControlPoints.Last().GetPoint();
    after = destination->GetLocalPosition();
    // The way goes on through the destination when it has one way onwards
    // besides (at most) the way back here.
    const DynArray<FlagEntityConnection>& onwards = destination->Connections;
    const FlagEntityConnection* continuation = nullptr;
    // Example: this flag is A and the way leads to B. If B has ways to A and C, the way to C is
    // the continuation. If B leads to C and D, neither goes back, the choice would be ambiguous,
    // and B's own position stays as the outer point. The same holds for three or more ways.
    if (onwards.Size() == 2)
    {
        const bool firstBack = onwards[0].Destination.Get() == this;
        const bool secondBack = onwards[1].Destination.Get() == this;
        if (firstBack != secondBack)
            continuation = firstBack ? &onwards[1] : &onwards[0];
    }
    else if (onwards.Size() == 1 && onwards[0].Destination.Get() != this)
        continuation = &onwards[0];
    if (!continuation)
        return;
    if (!continuation->ControlPoints.IsEmpty())
        after = continuation->ControlPoints[0].GetPoint();
    else if (const Entity* next = continuation->Destination.Get())
        after = next->GetLocalPosition();
}

void FlagEntity::GetGlobalPositionOnPathByIndex(int index, float distance, Matrix& out, bool loop,
                                                FlagEntity* previous)
{
    // This test also guards GetOuterPoints, which dereferences the destination. A search result of
    // -1 from GetGlobalPositionOnPath ends here as well.
    if (index < 0 || index >= Connections.Size() || !Connections[index].Destination.Get())
    {
        out = GetGlobalLocationMatrix();
        return;
    }
    Vector before, after;
    GetOuterPoints(index, previous, before, after);
    FlagEntityConnection& connection = Connections[index];
    Matrix frame;
    connection.GetTransformAtDistance(before, GetLocalPosition(), connection.Destination.Get()->GetLocalPosition(),
                                      after, frame, loop, distance);
    // The frame is in the parent's space, since it was made from local positions; without a parent
    // that space is already the world.
    if (Entity* parent = GetParent())
        out.Mul(parent->GetGlobalLocationMatrix(), frame);
    else
        out = frame;
}

void FlagEntity::GetGlobalPositionOnPath(FlagEntity* destination, float distance, Matrix& out, bool loop,
                                         FlagEntity* previous)
{
    GetGlobalPositionOnPathByIndex(FindConnectionIndex(destination), distance, out, loop, previous);
}

float FlagEntity::GetPathPositionNearestToGlobalPointByIndex(int index, const Vector& point, FlagEntity* previous)
{
    if (index < 0 || index >= Connections.Size())
        return 0.0f;
    const Entity* destination = Connections[index].Destination.Get();
    if (!BR_CHECK(destination && "destFlag"))
        return 0.0f;
    Vector before, after;
    GetOuterPoints(index, previous, before, after);
    // The curve lies in the parent's space, so the world point is brought there first. With w at 1
    // the parent's translation counts too.
    Vector local = point;
    local.w = 1.0f;
    if (Entity* parent = GetParent())
    {
        Matrix inverse;
        inverse.InverseFrom(parent->GetGlobalLocationMatrix());
        local.Transform(inverse);
    }
    return Connections[index].GetDistanceNearestTo(before, GetLocalPosition(), destination->GetLocalPosition(), after,
                                                   local);
}

float FlagEntity::GetPathPositionNearestToGlobalPoint(FlagEntity* destination, const Vector& point,
                                                      FlagEntity* previous)
{
    return GetPathPositionNearestToGlobalPointByIndex(FindConnectionIndex(destination), point, previous);
}

int FlagEntity::FindConnectionIndex(const FlagEntity* destination) const
{
    // A dead way's destination reads as null, so without this test a search for null would find
    // the first dead way.
    if (!destination)
        return -1;
    for (int i = 0; i < Connections.Size(); ++i)
        if (Connections[i].Destination.Get() == destination)
            return i;
    return -1;
}

// Indexed by the GraphBlendMode value, so the order has to match the enum: "Add" is at 2, as
// GRAPHBLEND_ADD is. The null ends the list.
const char* const GraphTemplate::BlendModeNames[] = {
    "None", "Alpha", "Add", "Add+Alpha", "Inv alpha", "Subtract", "Modulate", "Modulate inv", "Min", "Max", nullptr};

RTTI_IMPLEMENT_CLASS(GraphTemplate, EntityTemplate, "Template of flag graphs")

void GraphTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef GraphTemplate C;
    m->AddNameStringProperty("Node template", &C::NodeTemplate, 0, nullptr,
                             "Full path of the flag template that new nodes are made from");
    m->AddFloatProperty("Width", &C::Width, 0, nullptr, "Width of the drawn band");
    m->AddNameStringProperty("Texture", &C::Texture, 0x800, nullptr, "Textures");
    m->AddEnumProperty("Blend mode", &C::BlendMode, PROP_HASVALUENAMES,
                       const_cast<void*>(static_cast<const void*>(BlendModeNames)), "How the band is blended");
    // The key is spelled so in every saved template.
    m->AddFloatProperty("Mappnig size", &C::MappingSize, 0, nullptr, "Path length of one texture repeat");
    m->AddBoolProperty("Cut off nasty ends", &C::CutOffNastyEnds, 0, nullptr,
                       "Leave out the end pieces of curved links that do not go on");
}

GraphTemplate::GraphTemplate() : NodeTemplate("Graph/GraphNode")
{
    Type = ENTITY_GRAPH;
    WireframeColor = HDRColor(58, 179, 214, 255, 1.0f);
}

Entity* GraphTemplate::CreateEntity() { return new GraphEntity(); }

RTTI_IMPLEMENT_CLASS(GraphEntity, Entity, "Group of path flags")

void GraphEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef GraphEntity C;
    m->AddMemberProperty<RTTIPropertyBoundingBox>("Local bounding box", &C::LocalBoundingBox, 2, nullptr,
                                                  "Box around the graph's nodes");
}

GraphEntity::GraphEntity()
{
    SetTypeId(ENTITY_GRAPH);
    // The display is prepared by the update hook, which runs only for
    // entities that ask for it.
    EnforcedRenderingFlags |= 0x20;
    RaiseFlags(ENTITYFLAG_ANIMATED, false);
}

void GraphEntity::UpdateLocalBoundingBox()
{
    // Starts inside out, so the first node sets both corners. Nodes at (0, 0, 0) and (0, 0, 1)
    // give a box from (0, 0.4, 0) to (0, 0.4, 1).
    BoundingBox4 box(Vector(FLT_MAX, FLT_MAX, FLT_MAX, 1.0f), Vector(-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f));
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Entity* child = GetChild(i);
        if (!child || child->GetTypeId() != ENTITY_FLAG)
            continue;
        const Vector p = child->GetLocalPosition() + Vector(0.0f, 0.4f, 0.0f, 0.0f);
        box.Min = Vector(std::min(box.Min.x, p.x), std::min(box.Min.y, p.y), std::min(box.Min.z, p.z), 1.0f);
        box.Max = Vector(std::max(box.Max.x, p.x), std::max(box.Max.y, p.y), std::max(box.Max.z, p.z), 1.0f);
    }
    SetLocalBoundingBox(box);
    Dirty = true;
    RaiseFlags(ENTITYFLAG_ANIMATED, false);
}

void GraphEntity::AddChild(Entity* child)
{
    // The base updates the child list first; the box is computed from that list.
    Entity::AddChild(child);
    UpdateLocalBoundingBox();
}

void GraphEntity::RemoveChild(Entity* child)
{
    Entity::RemoveChild(child);
    UpdateLocalBoundingBox();
}

void GraphEntity::OnAfterDeserialize(uint32_t flags)
{
    Entity::OnAfterDeserialize(flags);
    Dirty = true;
    RaiseFlags(ENTITYFLAG_ANIMATED, false);
}

void GraphEntity::Animate(uint32_t flags)
{
    (void)flags;
    if (Dirty)
        Rebuild();
}

void GraphEntity::Rebuild()
{
    Dirty = false;
    DynArray<FlagEntity*> nodes;
    CollectNodes(nodes);
    // Dead ways must be gone and the others measured before the context is recreated, because
    // BuildGeometry reads the lengths for the path distances.
    for (FlagEntity* node : nodes)
        node->UpdateConnections();
    ClearFlags(ENTITYFLAG_ANIMATED, false);
    RecreateRenderingContext(true);
}

void GraphEntity::CollectNodes(DynArray<FlagEntity*>& nodes) const
{
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Entity* child = GetChild(i);
        if (child && child->GetTypeId() == ENTITY_FLAG)
            nodes.Add(static_cast<FlagEntity*>(child));
    }
}

// BuildGeometry must have filled in IncomingCount before this runs. Nodes the search does not
// reach keep the distance they had.
void GraphEntity::ComputePathDistances(const DynArray<FlagEntity*>& nodes)
{
    // The start: the first node nothing links to, else the first with exactly
    // one way out (a ring); a graph with neither keeps its distances.
    FlagEntity* start = nullptr;
    for (FlagEntity* node : nodes)
        if (node->IncomingCount == 0)
        {
            start = node;
            break;
        }
    if (!start)
        for (FlagEntity* node : nodes)
            if (node->GetNeighbourCount() == 1)
            {
                start = node;
                break;
            }
    if (!start)
        return;
    // Breadth first, each node once.
    DynArray<FlagEntity*> queue;
    DynArray<FlagEntity*> visited;
    start->PathDistance = 0.0f;
    queue.Add(start);
    visited.Add(start);
    for (int head = 0; head < queue.Size(); ++head)
    {
        FlagEntity* node = queue[head];
        for (int c = 0; c < node->GetNeighbourCount(); ++c)
        {
            FlagEntity* next = node->GetNeighbour(c);
            if (!next || visited.Find(next) >= 0)
                continue;
            // The distance follows the route with the fewest links, not the shortest one. With
            // ways from the start to A of 5, from the start to B of 1 and from B to A of 1, A gets
            // 5, because it was visited before B's ways were looked at.
            next->PathDistance = node->PathDistance + node->GetConnectionLength(c);
            visited.Add(next);
            queue.Add(next);
        }
    }
}

void GraphEntity::BuildGeometry(GraphGeometry& out)
{
    out.StraightPieces.Clear();
    out.CurvePieces.Clear();
    out.Arrows.Clear();
    DynArray<FlagEntity*> nodes;
    CollectNodes(nodes);
    // Needs its own pass: the counting below writes to the neighbours, so a reset in the same loop
    // would wipe counts already made.
    for (FlagEntity* node : nodes)
    {
        node->IncomingCount = 0;
        node->Predecessor = nullptr;
    }
    for (FlagEntity* node : nodes)
        for (int c = 0; c < node->GetNeighbourCount(); ++c)
            if (FlagEntity* next = node->GetNeighbour(c))
            {
                ++next->IncomingCount;
                if (!next->Predecessor.Get())
                    next->Predecessor = node;
            }
    ComputePathDistances(nodes);

    for (FlagEntity* node : nodes)
        for (int c = 0; c < node->GetNeighbourCount(); ++c)
        {
            FlagEntity* next = node->GetNeighbour(c);
            if (!next)
                continue;
            // A two-way link is built once, from the node with the lower id.
            const bool twoWay = next->HasNeighbour(node);
            if (twoWay && next->GetReusableId() < node->GetReusableId())
                continue;
            AddLinkGeometry(out, node, c, twoWay);
        }
}

EntityRenderingContext* GraphEntity::CreateRenderingContext()
{
    // Building the geometry also rewrites IncomingCount, Predecessor and PathDistance in the
    // nodes, so making a context changes more than the display.
    GraphGeometry geometry;
    BuildGeometry(geometry);
    return new GraphEntityRenderingContext(GetReusableId(), this, GetTemplate(), geometry);
}
