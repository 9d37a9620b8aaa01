/*
 * Takes ids from a stack of released ones before advancing a counter.
 */
#include "Core/IdAllocator.h"

int32_t IdAllocator::Allocate()
{
    if (FreeIds.IsEmpty())
        return NextId++;
    const int32_t id = FreeIds.Last();
    FreeIds.Remove(FreeIds.Size() - 1);
    // The pop may have uncovered NextId - 1.
    Compact();
    return id;
}

void IdAllocator::Free(int32_t id)
{
    if (!BR_CHECK(id>=0 && id<NextId))
        return;
    if (id + 1 == NextId)
    {
        NextId = id;
        Compact();
    }
    else
        FreeIds.Add(id);
}

void IdAllocator::Compact()
{
    // With NextId 5 and free ids 2, 3, freeing 4 ends with NextId 2.
    while (!FreeIds.IsEmpty() && FreeIds.Last() == NextId - 1)
    {
        FreeIds.Remove(FreeIds.Size() - 1);
        --NextId;
    }
}
