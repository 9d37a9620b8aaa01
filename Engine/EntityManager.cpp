/*
 * Keeps entity pointers in an array sorted by GUID and finds them by bound searches. The sort key
 * lives in the entities themselves, so a GUID must not change while its entity is listed.
 */
#include "Engine/EntityManager.h"

#include "Core/Memory.h"
#include "Engine/Entity.h"

EntityManager gEntityManager;

namespace
{
bool EntityLess(const Entity* entity, const SimpleGUID& guid)
{
    return entity->GetGUID().Compare(guid) < 0;
}
bool GUIDLess(const SimpleGUID& guid, const Entity* entity)
{
    return guid.Compare(entity->GetGUID()) < 0;
}
}  // namespace

void EntityManager::AddToGUIDIndex(Entity* entity)
{
    const SimpleGUID& guid = entity->GetGUID();
    // With A, B, C listed, a second B gets index 2. Only the entry just before it can be equal, so
    // one comparison finds a duplicate.
    const int ind = EntitiesByGUID.UpperBound(guid, GUIDLess);
    auto cmp = [&](const Entity* other) { return guid.Compare(other->GetGUID()); };
    BR_ASSERT(ind<=0 || cmp(EntitiesByGUID[ind-1])>0);
    EntitiesByGUID.Insert(ind, entity);
}

void EntityManager::RemoveFromGUIDIndex(Entity* entity)
{
    const SimpleGUID& guid = entity->GetGUID();
    // Among entities sharing the GUID, remove this one.
    for (int ind = EntitiesByGUID.LowerBound(guid, EntityLess);
         ind < EntitiesByGUID.Size() && EntitiesByGUID[ind]->GetGUID() == guid; ++ind)
        if (EntitiesByGUID[ind] == entity)
        {
            EntitiesByGUID.Remove(ind);
            return;
        }
    BR_ASSERT(false && "Entity is not in the GUID index");
}

Entity* EntityManager::FindEntityByGUID(const SimpleGUID& guid) const
{
    // This may be the end or a larger GUID, hence both tests; among duplicates the earliest added
    // is found.
    const int ind = EntitiesByGUID.LowerBound(guid, EntityLess);
    if (ind < EntitiesByGUID.Size() && EntitiesByGUID.GetData()[ind]->GetGUID() == guid)
        return EntitiesByGUID.GetData()[ind];
    return nullptr;
}

void EntityManager::SetHeightRange(float minimumY, float maximumY)
{
    MinimumHeight = minimumY;
    MaximumHeight = maximumY;
}
