#include "Engine/Scene/FlagEntity.h"

#include "Engine/Scene/EntityTemplateRegister.h"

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

RTTI_IMPLEMENT_CLASS(GraphTemplate, EntityTemplate, "Template of flag graphs")

void GraphTemplate::RegisterProperties(RTTIPropertyManager*) {}

GraphTemplate::GraphTemplate() { Type = ENTITY_GRAPH; }

Entity* GraphTemplate::CreateEntity() { return new GraphEntity(); }

RTTI_IMPLEMENT_CLASS(GraphEntity, Entity, "Group of path flags")

void GraphEntity::RegisterProperties(RTTIPropertyManager*) {}
