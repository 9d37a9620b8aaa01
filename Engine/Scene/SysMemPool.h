// SysMemPool: one large block of memory, allocated once, managed as a list of
// chunks in address order with a second list of the free ones. Allocation is
// best fit (an exact fit is taken at once); a release merges the chunk with
// free neighbours. A new chunk is marked as loading until its owner has
// filled it (FinishLoading). Every operation but Init, Deinit and GetMemory
// runs under the pool's recursive lock: the resource loader thread allocates
// and fills chunks while other threads release them.
//
// The one instance is the sound memory pool (gSoundMemoryPool), whose chunks
// name the sound resource that owns them.
#pragma once

#include <cstdint>

#include "Core/CriticalSection.h"

class Resource;

class SysMemPoolChunk
{
public:
    SysMemPoolChunk() = default;
    // The chunk must be out of both lists and not loading.
    virtual ~SysMemPoolChunk();
    SysMemPoolChunk(const SysMemPoolChunk&) = delete;
    SysMemPoolChunk& operator=(const SysMemPoolChunk&) = delete;

    // The name of what the chunk holds; null when none.
    virtual const char* GetName() const { return nullptr; }
    virtual bool IsUsed() const { return !IsOnFreeChunkList; }
    virtual void SetOffset(uint32_t offset) { Offset = offset; }

    uint32_t Offset = 0;
    uint32_t Size = 0;
    bool IsOnFreeChunkList = false;
    bool LoadingFlag = false;
    SysMemPoolChunk* Prev = nullptr;
    SysMemPoolChunk* Next = nullptr;
    SysMemPoolChunk* PrevFree = nullptr;
    SysMemPoolChunk* NextFree = nullptr;
};

class SysMemPool
{
public:
    SysMemPool() = default;
    // Init's memory must have been given back by Deinit.
    virtual ~SysMemPool();
    SysMemPool(const SysMemPool&) = delete;
    SysMemPool& operator=(const SysMemPool&) = delete;

    // Allocates the block and makes it one free chunk. The alignment must be
    // a power of two; false when the block cannot be had.
    bool Init(uint32_t size, uint32_t alignment, uint32_t setting);
    // Frees the block. With chunks still allocated it reports an error and
    // leaks the block rather than free memory under them.
    void Deinit();
    bool IsInitialized() const { return PoolMemory != nullptr; }

    // A chunk of at least `size` bytes, rounded up to the pool alignment, or
    // null. `alignment` < 0 means the pool's; one that does not divide the
    // pool alignment is refused. The chunk is loading until FinishLoading.
    SysMemPoolChunk* Allocate(uint32_t size, int32_t alignment = -1);
    void FinishLoading(SysMemPoolChunk* chunk);
    uint8_t* GetMemory(const SysMemPoolChunk* chunk) const { return PoolMemory + chunk->Offset; }
    void Release(SysMemPoolChunk* chunk);
    // Logs every allocated chunk and the high watermark (severity 1, channel 2).
    void Dump();

    uint32_t GetSize() const { return Size; }
    uint32_t GetAlignment() const { return Alignment; }
    // For inspection: both lists in address order.
    const SysMemPoolChunk* GetFirstChunk() const { return FirstChunk; }
    const SysMemPoolChunk* GetFirstFreeChunk() const { return FirstFreeChunk; }

protected:
    // The concrete pool's chunk object; null when none can be made.
    virtual SysMemPoolChunk* NewChunk() = 0;

private:
    void UnlinkChunk(SysMemPoolChunk* chunk);
    void UnlinkFreeChunk(SysMemPoolChunk* chunk);

    CriticalSection Lock;
    uint8_t* PoolMemory = nullptr;
    uint32_t Size = 0;
    uint32_t Alignment = 1;
    uint32_t Setting = 0;
    SysMemPoolChunk* FirstChunk = nullptr;
    SysMemPoolChunk* LastChunk = nullptr;
    SysMemPoolChunk* FirstFreeChunk = nullptr;
    SysMemPoolChunk* LastFreeChunk = nullptr;
};

// Chunk of the sound pool: names the sound resource that owns it.
class SoundMemoryPoolChunk : public SysMemPoolChunk
{
public:
    const char* GetName() const override;
    Resource* Owner = nullptr;
};

class SoundMemoryPool : public SysMemPool
{
public:
    static const uint32_t ALIGNMENT = 16;

    // Creates the pool of "Sound pool MB" mebibytes (resource manager start).
    void Start(uint32_t megabytes);
    // Gives the memory back (resource manager shutdown).
    void Stop();

protected:
    SysMemPoolChunk* NewChunk() override { return new SoundMemoryPoolChunk(); }
};

extern SoundMemoryPool gSoundMemoryPool;

// Console command: dumps the sound pool.
void LogSoundMemoryPool();
