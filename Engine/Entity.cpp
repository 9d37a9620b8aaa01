/*
 * Keeps the sorted GUID index right: an entity leaves under its old GUID before it takes a new
 * one.
 */
#include "Engine/Entity.h"

#include "Engine/EntityManager.h"

Entity::~Entity()
{
    if (!GUID.IsZero())
        gEntityManager.RemoveFromGUIDIndex(this);
}

void Entity::SetGUID(const SimpleGUID& guid)
{
    if (guid == GUID)
        return;
    if (!GUID.IsZero())
        gEntityManager.RemoveFromGUIDIndex(this);
    GUID = guid;
    if (!GUID.IsZero())
        gEntityManager.AddToGUIDIndex(this);
}
