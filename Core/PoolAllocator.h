// PoolAllocator: fixed-size objects carved from 64 KiB chunks; a free costs a
// pointer push, an allocation a pointer pop (last freed is next allocated).
// Chunks go back to the heap only when the pool is destroyed. No lock: the
// owner serialises access.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Memory.h"

class PoolAllocator : public MemoryAllocator
{
public:
    // Objects below pointer size are reported and served as pointer size; sizes
    // are rounded up to pointer alignment so every object is aligned.
    explicit PoolAllocator(size_t objectSize);
    ~PoolAllocator() override;
    PoolAllocator(const PoolAllocator&) = delete;
    PoolAllocator& operator=(const PoolAllocator&) = delete;

    // One object, not cleared.
    void* Allocate();
    // Size ignored up to ObjectSize; a larger request is reported and gets null.
    void* Allocate(size_t size) override;
    // Pushes the object onto the free list; null is ignored.
    void Free(void* object) override;
    // Not supported: reported, null.
    void* Reallocate(void* pointer, size_t size) override;
    void* ReallocateAligned(void* pointer, size_t size, size_t alignment) override;
    size_t GetObjectSize(const void* pointer) const override;

    // Most bytes the chunks may take together; all ones (no limit) as constructed.
    void SetMemoryLimit(uint64_t bytes) { MemoryLimit = bytes; }
    uint64_t GetChunkSize() const { return ChunkSize; }
    int GetChunkCount() const { return Chunks.Size(); }

private:
    void AddChunk();

    uint64_t ObjectSize;
    uint64_t MemoryLimit = ~uint64_t(0);
    uint64_t ChunkSize;
    DynArray<char*> Chunks;
    void* FreeList = nullptr;
    char* ChunkCursor = nullptr;
    char* ChunkEnd = nullptr;
};
