/*
 * Hands out equal-sized objects, taking freed ones first and otherwise moving a cursor through the
 * newest chunk. AddChunk supplies a new chunk when the cursor reaches the end, and the destructor
 * releases the chunks without regard to objects still in use.
 */
#include "Core/PoolAllocator.h"

#include <cstring>

namespace
{
const size_t ChunkBytes = 65536;

// The free list is threaded through the first word of each freed object.
inline void* NextFree(void* object)
{
    void* next;
    std::memcpy(&next, object, sizeof(next));
    return next;
}
inline void SetNextFree(void* object, void* next) { std::memcpy(object, &next, sizeof(next)); }
}  // namespace

PoolAllocator::PoolAllocator(size_t objectSize)
{
    BR_ASSERT(objectSize >= sizeof(void*) && "PoolAllocator is not optimal for objects with size less than sizeof(void*).");
    size_t size = objectSize < sizeof(void*) ? sizeof(void*) : objectSize;
    size = (size + alignof(void*) - 1) / alignof(void*) * alignof(void*);
    ObjectSize = size;
    // With 8-byte pointers an object size of 20 becomes 24, and a chunk holds 2730 of them in
    // 65520 bytes. An object above 65536 bytes gets a chunk of its own.
    ChunkSize = ChunkBytes >= size ? ChunkBytes / size * size : size;
    AddChunk();
}

PoolAllocator::~PoolAllocator()
{
    for (char* chunk : Chunks)
        MemoryFree(chunk);
}

void PoolAllocator::AddChunk()
{
    // Counts a shortened last chunk as full, so the limit reads as reached afterwards.
    const uint64_t used = static_cast<uint64_t>(Chunks.Size()) * ChunkSize;
    uint64_t size = ChunkSize;
    // Only whole objects fit; a remainder smaller than one object counts as full.
    const uint64_t remaining = used < MemoryLimit ? (MemoryLimit - used) / ObjectSize * ObjectSize : 0;
    if (remaining > 0)
    {
        if (remaining < size)
            size = remaining;
    }
    else
        BR_ASSERT(!"Maximum number of object instances is already allocated.");
    char* chunk = static_cast<char*>(CountedMalloc(size));
    Chunks.Add(chunk);
    ChunkCursor = chunk;
    ChunkEnd = chunk + size;
}

void* PoolAllocator::Allocate()
{
    if (FreeList)
    {
        void* object = FreeList;
        FreeList = NextFree(object);
        return object;
    }
    // Chunk sizes are multiples of ObjectSize, so no usable tail is left behind.
    if (static_cast<uint64_t>(ChunkEnd - ChunkCursor) < ObjectSize)
        AddChunk();
    void* object = ChunkCursor;
    ChunkCursor += ObjectSize;
    return object;
}

void* PoolAllocator::Allocate(size_t size)
{
    if (!BR_CHECK(size <= ObjectSize && "PoolAllocator serves only objects of its own size."))
        return nullptr;
    return Allocate();
}

void PoolAllocator::Free(void* object)
{
    if (!object)
        return;
    // Overwrites the object's first bytes with the link. Freeing an object twice in a row would
    // link it to itself and hand it out repeatedly.
    SetNextFree(object, FreeList);
    FreeList = object;
}

void* PoolAllocator::Reallocate(void*, size_t)
{
    BR_ASSERT(!"PoolAllocator doesn't support reallocation.");
    return nullptr;
}

void* PoolAllocator::ReallocateAligned(void*, size_t, size_t)
{
    BR_ASSERT(!"PoolAllocator doesn't support reallocation.");
    return nullptr;
}

size_t PoolAllocator::GetObjectSize(const void*) const { return ObjectSize; }
