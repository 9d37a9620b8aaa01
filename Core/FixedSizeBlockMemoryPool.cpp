/*
 * Tracks free blocks by index: the first AvailableBlocks slots of FreeBlocks name the blocks not
 * handed out. Allocate pops an index and turns it into an address; Free checks an address, turns
 * it back into an index and pushes it. Both take constant time.
 */
#include "Core/FixedSizeBlockMemoryPool.h"

#include <cstddef>

#include "Core/Memory.h"

FixedSizeBlockMemoryPool::FixedSizeBlockMemoryPool(uint32_t blockSize, uint32_t blockCount)
    : BlockSize(blockSize), BlockCount(blockCount)
{
    // Capped before the allocations below, which are sized from it; indices then end at 0xFFFE.
    if (!BR_CHECK(BlockCount<=0xFFFF))
        BlockCount = 0xFFFF;
    MemoryPool = static_cast<char*>(CountedMalloc(static_cast<size_t>(BlockSize) * BlockCount));
    FreeBlocks = static_cast<uint16_t*>(CountedMalloc(sizeof(uint16_t) * BlockCount));
    for (uint32_t i = 0; i < BlockCount; ++i)
        FreeBlocks[i] = static_cast<uint16_t>(i);
    AvailableBlocks = BlockCount;
}

FixedSizeBlockMemoryPool::~FixedSizeBlockMemoryPool()
{
    BR_ASSERT(AvailableBlocks==BlockCount);
    MemoryFree(MemoryPool);
    MemoryFree(FreeBlocks);
}

void* FixedSizeBlockMemoryPool::Allocate()
{
    if (AvailableBlocks == 0)
        return nullptr;
    const uint32_t k = FreeBlocks[--AvailableBlocks];
    return MemoryPool + static_cast<size_t>(BlockSize) * k;
}

void FixedSizeBlockMemoryPool::Free(void* pointer)
{
    // Addresses compared as integers: the pointer may belong to anything.
    const uintptr_t block = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t start = reinterpret_cast<uintptr_t>(MemoryPool);
    const uintptr_t end = start + static_cast<uintptr_t>(BlockSize) * BlockCount;
    // A full stack is refused too, because the push below would write past the end of FreeBlocks.
    const bool inPool = block >= start && block < end && AvailableBlocks < BlockCount;
    if (!AssertionCheck(inPool, "block>=MemoryPool && block<MemoryPool+BlockSize*BlockCount && AvailableBlocks<BlockCount",
                        __FILE__, __LINE__))
        return;
    const uintptr_t offset = block - start;
    // With 64-byte blocks, offset 128 gives index 2, while 130 lies inside that block and is
    // refused.
    if (!BR_CHECK(offset%BlockSize==0))
        return;
    FreeBlocks[AvailableBlocks++] = static_cast<uint16_t>(offset / BlockSize);
}
