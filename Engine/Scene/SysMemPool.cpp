/*
 * Hands out pieces of one preallocated block, with the bookkeeping kept in separate chunk objects.
 * The chunks cover the block without gaps in address order, and the free ones are also linked in a
 * second list in the same order. Allocate takes a whole free chunk or cuts the front off a larger
 * one, and Release merges neighbours so that two free chunks never sit side by side. Callers go
 * from Allocate through filling the memory and FinishLoading to Release. The sound pool adds a
 * chunk type with an owner for the dump.
 */
#include "Engine/Scene/SysMemPool.h"

#include <cstdlib>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Scene/Resource.h"

// Holds no block until Start. Its destructor asserts that the block is gone, so Stop has to
// succeed before static objects are destroyed.
SoundMemoryPool gSoundMemoryPool;

// The two unlink methods null the links they take out, which lets Deinit and Release delete a
// chunk right after unlinking it.
SysMemPoolChunk::~SysMemPoolChunk()
{
    BR_ASSERT(!Prev && !Next &&!PrevFree && !NextFree && !IsOnFreeChunkList && !LoadingFlag);
}

SysMemPool::~SysMemPool()
{
    BR_ASSERT(!PoolMemory);
    BR_ASSERT(!FirstChunk && !LastChunk && !FirstFreeChunk && !LastFreeChunk);
}

bool SysMemPool::Init(uint32_t size, uint32_t alignment, uint32_t setting)
{
    BR_ASSERT(!PoolMemory);
    // A power of two shares no bit with its predecessor: 16 & 15 is 0, while 24 & 23 is 16. Zero
    // would pass that test too, so it is excluded separately.
    if (PoolMemory || !BR_CHECK(alignment && (alignment & (alignment - 1)) == 0))
        return false;
    void* memory = nullptr;
    // posix_memalign accepts no alignment below the size of a pointer, so on a 64-bit platform a
    // pool alignment of 4 allocates with 8.
    const size_t blockAlignment = alignment < sizeof(void*) ? sizeof(void*) : alignment;
    if (posix_memalign(&memory, blockAlignment, size ? size : 1) != 0)
        return false;
    // Made before any member is set, so a failure leaves the pool uninitialized.
    SysMemPoolChunk* chunk = NewChunk();
    if (!chunk)
    {
        std::free(memory);
        return false;
    }
    PoolMemory = static_cast<uint8_t*>(memory);
    Size = size;
    Alignment = alignment;
    Setting = setting;
    chunk->Offset = 0;
    chunk->Size = size;
    chunk->IsOnFreeChunkList = true;
    FirstChunk = LastChunk = chunk;
    FirstFreeChunk = LastFreeChunk = chunk;
    return true;
}

void SysMemPool::Deinit()
{
    if (!PoolMemory)
        return;
    SysMemPoolChunk* chunk = FirstFreeChunk;
    // Once everything is released, merging leaves a single chunk that is both first and last in
    // both lists. Any other shape means that some chunk is still allocated.
    if (!chunk || FirstFreeChunk != LastFreeChunk || FirstChunk != LastChunk)
    {
        // Chunks still point into the block: leaving it allocated is the
        // only safe answer.
        GameConsole::PrintError(2, "Memory pool of %u bytes is shut down with chunks in use; its memory is left "
                                   "allocated",
                                Size);
        return;
    }
    BR_ASSERT(chunk->IsOnFreeChunkList);
    // Unlinking the last chunk also nulls the four list ends, as the destructor expects and a
    // later Init needs.
    UnlinkFreeChunk(chunk);
    UnlinkChunk(chunk);
    delete chunk;
    std::free(PoolMemory);
    PoolMemory = nullptr;
    Size = 0;
}

void SysMemPool::UnlinkChunk(SysMemPoolChunk* chunk)
{
    if (chunk->Prev)
        chunk->Prev->Next = chunk->Next;
    else
        FirstChunk = chunk->Next;
    if (chunk->Next)
        chunk->Next->Prev = chunk->Prev;
    else
        LastChunk = chunk->Prev;
    chunk->Prev = chunk->Next = nullptr;
}

// The chunk stays in the address list with its offset and size, so Allocate can hand out the same
// object.
void SysMemPool::UnlinkFreeChunk(SysMemPoolChunk* chunk)
{
    if (chunk->PrevFree)
        chunk->PrevFree->NextFree = chunk->NextFree;
    else
        FirstFreeChunk = chunk->NextFree;
    if (chunk->NextFree)
        chunk->NextFree->PrevFree = chunk->PrevFree;
    else
        LastFreeChunk = chunk->PrevFree;
    chunk->PrevFree = chunk->NextFree = nullptr;
    chunk->IsOnFreeChunkList = false;
}

SysMemPoolChunk* SysMemPool::Allocate(uint32_t size, int32_t alignment)
{
    ScopedCriticalSection lock(Lock);
    if (!PoolMemory)
        return nullptr;
    const uint32_t a = alignment < 0 ? Alignment : static_cast<uint32_t>(alignment);
    // Every chunk starts on the pool alignment: a smaller alignment that
    // divides it is met too, any other is refused.
    if (!BR_CHECK(a != 0 && Alignment % a == 0))
        return nullptr;
    // Computed in 64 bits so that a size near the 32-bit limit cannot wrap to a small one. With
    // alignment 16, a size of 20 becomes 35 / 16 * 16 = 32.
    const uint64_t rounded = (static_cast<uint64_t>(size) + Alignment - 1) / Alignment * Alignment;
    if (rounded > Size)
        return nullptr;
    const uint32_t n = static_cast<uint32_t>(rounded);

    SysMemPoolChunk* best = nullptr;
    for (SysMemPoolChunk* c = FirstFreeChunk; c; c = c->NextFree)
    {
        if (c->Size == n)
        {
            UnlinkFreeChunk(c);
            c->LoadingFlag = true;
            return c;
        }
        // With n = 32 and free sizes 64, 48 and 96, the leftovers are 32, 16 and 64, so 48 wins.
        // The strict comparison keeps the lower address on a tie.
        if (c->Size > n && (!best || c->Size - n < best->Size - n))
            best = c;
    }
    if (!best)
        return nullptr;
    // Created before either list changes, so a failure leaves the pool as it was.
    SysMemPoolChunk* chunk = NewChunk();
    if (!chunk)
        return nullptr;
    chunk->Offset = best->Offset;
    chunk->Size = n;
    chunk->LoadingFlag = true;
    // In address order, right before the free chunk it was cut from.
    chunk->Prev = best->Prev;
    chunk->Next = best;
    if (best->Prev)
        best->Prev->Next = chunk;
    else
        FirstChunk = chunk;
    best->Prev = chunk;
    // Cutting from the front lets the remainder keep its place in both lists: a free chunk at 64
    // of size 96 that gives up 32 becomes 96 with size 64. Offsets change for free chunks only, so
    // pointers from GetMemory stay valid until release.
    best->SetOffset(best->Offset + n);
    best->Size -= n;
    return chunk;
}

void SysMemPool::FinishLoading(SysMemPoolChunk* chunk)
{
    ScopedCriticalSection lock(Lock);
    BR_ASSERT(chunk->LoadingFlag);
    chunk->LoadingFlag = false;
}

// The caller must not use the pointer afterwards: merging deletes the chunk object, and otherwise
// it becomes a free chunk of the pool.
void SysMemPool::Release(SysMemPoolChunk* chunk)
{
    if (!chunk)
        return;
    ScopedCriticalSection lock(Lock);
    BR_ASSERT(!chunk->IsOnFreeChunkList && !chunk->LoadingFlag);
    if (chunk->IsOnFreeChunkList)
        return;
    chunk->LoadingFlag = false;
    SysMemPoolChunk* pred = chunk->Prev;
    // Read now, because UnlinkChunk nulls the chunk's own links before the following neighbour is
    // examined.
    SysMemPoolChunk* next = chunk->Next;
    if (pred && pred->IsOnFreeChunkList)
    {
        // The lower chunk absorbs the others and keeps its offset and free-list place. Free 0-32,
        // released 32-48 and free 48-64 become one chunk of 48 bytes, then of 64.
        BR_ASSERT(pred->Offset+pred->Size==chunk->Offset);
        pred->Size += chunk->Size;
        UnlinkChunk(chunk);
        delete chunk;
        if (next && next->IsOnFreeChunkList)
        {
            BR_ASSERT(pred->Offset+pred->Size==next->Offset);
            pred->Size += next->Size;
            UnlinkFreeChunk(next);
            UnlinkChunk(next);
            delete next;
        }
        return;
    }
    if (next && next->IsOnFreeChunkList)
    {
        BR_ASSERT(chunk->Offset+chunk->Size==chunk->Next->Offset);
        // The following free chunk grows downwards: at offset 48, taking in 16 bytes moves it to
        // 32. Its free-list position stays right, since no other free chunk lies between.
        next->SetOffset(next->Offset - chunk->Size);
        next->Size += chunk->Size;
        UnlinkChunk(chunk);
        delete chunk;
        return;
    }
    // Into the free list after the nearest free chunk before it.
    SysMemPoolChunk* before = chunk->Prev;
    // Walks back over allocated chunks only, so the cost grows with their number. Linking after
    // the one found keeps the free list in address order; null means that the chunk becomes its
    // head.
    while (before && !before->IsOnFreeChunkList)
        before = before->Prev;
    chunk->IsOnFreeChunkList = true;
    chunk->PrevFree = before;
    chunk->NextFree = before ? before->NextFree : FirstFreeChunk;
    if (chunk->NextFree)
        chunk->NextFree->PrevFree = chunk;
    else
        LastFreeChunk = chunk;
    if (before)
        before->NextFree = chunk;
    else
        FirstFreeChunk = chunk;
}

void SysMemPool::Dump()
{
    // Held for the whole walk, so that no other thread can unlink or delete a chunk being printed.
    ScopedCriticalSection lock(Lock);
    GameConsole::Print(1, 2, "Dump of memory pool of size %d and alignment %d", static_cast<int>(Size),
                       static_cast<int>(Alignment));
    uint32_t highWatermark = 0;
    int index = 0;
    for (const SysMemPoolChunk* c = FirstChunk; c; c = c->Next)
    {
        if (c->IsOnFreeChunkList)
            continue;
        const char* name = c->GetName();
        GameConsole::Print(1, 2, "Chunk: %06d    start: %08d, length: %08d, loading: %d [%s]", index++,
                           static_cast<int>(c->Offset), static_cast<int>(c->Size), c->LoadingFlag ? 1 : 0,
                           name ? name : "");
        // This is the end of the highest chunk allocated now, not a peak over time; free space
        // below it is included.
        if (c->Offset + c->Size > highWatermark)
            highWatermark = c->Offset + c->Size;
    }
    GameConsole::Print(1, 2, "High watermark: %u", highWatermark);
}

// ---------------------------------------------------------------------------
// The sound pool

const char* SoundMemoryPoolChunk::GetName() const
{
    return Owner ? Owner->GetName() : nullptr;
}

void SoundMemoryPool::Start(uint32_t megabytes)
{
    // A second call keeps the existing block, even when it asks for another size.
    if (IsInitialized())
        return;
    // The shift turns mebibytes into bytes: 8 becomes 8388608. After a failure the pool stays
    // uninitialized and Allocate returns null.
    if (!Init(megabytes << 20, ALIGNMENT, 0))
        GameConsole::PrintError(2, "Unable to allocate the sound memory pool (%u MB)", megabytes);
}

void SoundMemoryPool::Stop()
{
    // If chunks are still in use the block is kept and the pool stays initialized, so a later
    // Start returns at once.
    Deinit();
}

void LogSoundMemoryPool()
{
    // Works without a block too: it then prints size 0, no chunks and a watermark of 0.
    gSoundMemoryPool.Dump();
}
