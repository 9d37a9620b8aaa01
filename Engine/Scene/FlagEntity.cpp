#include "Engine/Scene/FlagEntity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/GraphEntityRenderingContext.h"

namespace
{
[[maybe_unused]] const bool FlagTypesRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_FLAG, ENTITY_NULL, "FlagTemplate"),
     TemplateRegister::GetInstance().Register(ENTITY_GRAPH, ENTITY_NULL, "GraphTemplate"), true);
}  // namespace

RTTI_IMPLEMENT_CLASS(FlagTemplate, EntityTemplate, "Template of path flags")

void FlagTemplate::RegisterProperties(RTTIPropertyManager*) {}

FlagTemplate::FlagTemplate() { Type = ENTITY_FLAG; }

Entity* FlagTemplate::CreateEntity() { return new FlagEntity(); }

RTTI_IMPLEMENT_CLASS(FlagEntity, Entity, "Node of a path network")

void FlagEntity::RegisterProperties(RTTIPropertyManager*) {}

void FlagEntity::AddConnection(FlagEntity* neighbour, float length)
{
    FlagConnection connection;
    connection.Neighbour = neighbour;
    connection.Length = length;
    Connections.Add(connection);
}

void FlagEntity::UpdateConnections()
{
    for (int i = Connections.Size() - 1; i >= 0; --i)
        if (!Connections[i].Neighbour.Get())
            Connections.Remove(i);
}

FlagEntity* FlagEntity::GetNeighbour(int index) const
{
    if (!BR_CHECK(index >= 0 && index < Connections.Size()))
        return nullptr;
    return Connections[index].Neighbour.Get();
}

float FlagEntity::GetNeighbourDistanceByIndex(int index) const
{
    return index >= 0 && index < Connections.Size() ? Connections[index].Length : 0.0f;
}

float FlagEntity::GetNeighbourDistance(const FlagEntity* neighbour) const
{
    return GetNeighbourDistanceByIndex(FindConnection(neighbour));
}

void FlagEntity::GetGlobalPositionOnPathByIndex(int index, float distance, Matrix& out, bool flag, FlagEntity* other)
{
    (void)index, (void)distance, (void)flag, (void)other;
    out = GetGlobalLocationMatrix();
}

void FlagEntity::GetGlobalPositionOnPath(FlagEntity* neighbour, float distance, Matrix& out, bool flag,
                                         FlagEntity* other)
{
    GetGlobalPositionOnPathByIndex(FindConnection(neighbour), distance, out, flag, other);
}

float FlagEntity::GetPathPositionNearestToGlobalPointByIndex(int index, const Vector& point, FlagEntity* other)
{
    (void)index, (void)point, (void)other;
    return 0.0f;
}

float FlagEntity::GetPathPositionNearestToGlobalPoint(FlagEntity* neighbour, const Vector& point, FlagEntity* other)
{
    return GetPathPositionNearestToGlobalPointByIndex(FindConnection(neighbour), point, other);
}

int FlagEntity::FindConnection(const FlagEntity* neighbour) const
{
    if (!neighbour)
        return -1;
    for (int i = 0; i < Connections.Size(); ++i)
        if (Connections[i].Neighbour.Get() == neighbour)
            return i;
    return -1;
}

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
    Entity::AddChild(child);
    UpdateLocalBoundingBox();
}

void GraphEntity::RemoveChild(Entity* child)
{
    Entity::RemoveChild(child);
    UpdateLocalBoundingBox();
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
            next->PathDistance = node->PathDistance + node->GetNeighbourDistanceByIndex(c);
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
    GraphGeometry geometry;
    BuildGeometry(geometry);
    return new GraphEntityRenderingContext(GetReusableId(), this, GetTemplate(), geometry);
}
