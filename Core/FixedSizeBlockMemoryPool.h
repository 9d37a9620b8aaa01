// FixedSizeBlockMemoryPool: a fixed number of equal blocks in one allocation,
// handed out LIFO from a stack of 16-bit block indices (the sound engine's
// buffers). No lock: the owner serialises access.
#pragma once

#include <cstdint>

class FixedSizeBlockMemoryPool
{
public:
    // At most 0xFFFF blocks (indices are 16-bit); more is reported and capped.
    FixedSizeBlockMemoryPool(uint32_t blockSize, uint32_t blockCount);
    // Reports when blocks are still out.
    ~FixedSizeBlockMemoryPool();
    FixedSizeBlockMemoryPool(const FixedSizeBlockMemoryPool&) = delete;
    FixedSizeBlockMemoryPool& operator=(const FixedSizeBlockMemoryPool&) = delete;

    // A free block, or null when none is left. A fresh pool gives the last block first.
    void* Allocate();
    // Returns a block; a pointer that is not the start of one of the pool's
    // blocks, or a free into a full pool, is reported and ignored.
    void Free(void* block);

    uint32_t GetAvailableBlocks() const { return AvailableBlocks; }
    uint32_t GetBlockSize() const { return BlockSize; }
    uint32_t GetBlockCount() const { return BlockCount; }

private:
    char* MemoryPool;
    uint16_t* FreeBlocks;
    uint32_t AvailableBlocks;
    uint32_t BlockSize;
    uint32_t BlockCount;
};
