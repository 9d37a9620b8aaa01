// IdAllocator: small integer ids handed out again after release (the ids of
// entities). Released ids are reused most recent first; when the highest ids
// come back the counter shrinks instead. No lock: the owner serialises access.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"

class IdAllocator
{
public:
    int32_t Allocate();
    // An id never handed out (negative or not below the counter) is reported
    // and ignored. Freeing an id twice is not detected.
    void Free(int32_t id);

    int32_t GetNextId() const { return NextId; }
    int GetFreeIdCount() const { return FreeIds.Size(); }

private:
    // Keeps the top of FreeIds from ever being NextId - 1.
    void Compact();

    DynArray<int32_t> FreeIds;
    int32_t NextId = 0;
};
