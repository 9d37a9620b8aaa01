// EntityManager: the registry of live entities of the game thread. For now
// it holds the GUID index through which references in data find entities.
#pragma once

#include "Core/DynArray.h"
#include "Core/SimpleGUID.h"

class Entity;

class EntityManager
{
public:
    // Inserts after the entries with a smaller or equal GUID; a duplicate GUID
    // is reported and still inserted.
    void AddToGUIDIndex(Entity* entity);
    // Removes the entity; reported when it is not in the index.
    void RemoveFromGUIDIndex(Entity* entity);
    // The first live entity with this GUID, or null.
    Entity* FindEntityByGUID(const SimpleGUID& guid) const;

    // The vertical extent of the world (the scene root's universe box).
    void SetHeightRange(float minimumY, float maximumY);
    float GetMinimumHeight() const { return MinimumHeight; }
    float GetMaximumHeight() const { return MaximumHeight; }

    // Every live entity with a non-zero GUID, sorted by SimpleGUID::Compare.
    DynArray<Entity*> EntitiesByGUID;

private:
    float MinimumHeight = 0.0f;
    float MaximumHeight = 0.0f;
};

// The one entity manager, from its static initialiser to exit; game thread only.
extern EntityManager gEntityManager;
