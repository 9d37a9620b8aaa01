/*
 * Allocate pops a block from the calling thread's free list for its size class, or else cuts one
 * from the thread's current chunk, and Free pushes it back. Threads share only the chain of chunks
 * and its counter, both atomic and touched when a chunk is added. Blocks carry no header, so the
 * size passed to Free alone selects the list or the heap.
 */
#include "Core/SmallBlockPool.h"

#include <atomic>
#include <new>

#include "Core/Memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define BRENIL_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRENIL_POOL_ASAN 1
#endif
#endif

#ifdef BRENIL_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define POOL_POISON(address, size) ((void)(address), (void)(size))
#define POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace
{
const size_t GRANULE = 16;
const size_t CLASS_COUNT = SmallBlockPool::MAX_SIZE / GRANULE;
const size_t CHUNK_SIZE = 64 * 1024;

// Every chunk starts with the link to the chunk carved before it: the chain
// from gChunks keeps them reachable (and counted) for the whole process.
struct alignas(16) ChunkHeader
{
    ChunkHeader* Next;
};
std::atomic<ChunkHeader*> gChunks{nullptr};
std::atomic<uint32_t> gChunkCount{0};

// The link is kept inside the free block itself; even the smallest block, 16 bytes, has room for
// it.
struct FreeBlock
{
    FreeBlock* Next;
};

struct ThreadLists
{
    FreeBlock* Free[CLASS_COUNT] = {};
    char* Cursor = nullptr;
    char* End = nullptr;
};
thread_local ThreadLists tLists;

// Sizes 1 to 16 give class 0, 17 to 32 class 1, and 241 to 256 class 15. Size 0 is caught first
// because size - 1 would wrap around.
inline size_t ClassOf(size_t size) { return size ? (size - 1) / GRANULE : 0; }

// Replaces the thread's current chunk; what was left of the old one, too short for the block asked
// for, is not carved any more.
void NewChunk(ThreadLists& lists)
{
    char* chunk = static_cast<char*>(CountedMalloc(CHUNK_SIZE));
    if (!chunk)
        throw std::bad_alloc();
    ChunkHeader* header = reinterpret_cast<ChunkHeader*>(chunk);
    header->Next = gChunks.load(std::memory_order_relaxed);
    // A failed exchange writes the current head into header->Next, so the loop needs no body to
    // try again with the right link.
    while (!gChunks.compare_exchange_weak(header->Next, header, std::memory_order_release, std::memory_order_relaxed))
    {
    }
    gChunkCount.fetch_add(1, std::memory_order_relaxed);
    // The header fills 16 bytes and block sizes are multiples of 16, so each block starts at a
    // multiple of 16 from the chunk's start.
    lists.Cursor = chunk + sizeof(ChunkHeader);
    lists.End = chunk + CHUNK_SIZE;
    POOL_POISON(lists.Cursor, static_cast<size_t>(lists.End - lists.Cursor));
}
}  // namespace

void* SmallBlockPool::Allocate(size_t size)
{
    if (size > MAX_SIZE)
        return ::operator new(size);
    const size_t index = ClassOf(size);
    const size_t blockSize = (index + 1) * GRANULE;
    ThreadLists& lists = tLists;
    if (FreeBlock* block = lists.Free[index])
    {
        // Must come before the read of block->Next, which lies in the poisoned block.
        POOL_UNPOISON(block, blockSize);
        lists.Free[index] = block->Next;
        return block;
    }
    // In a new thread both pointers are null, so the space left is 0 and the first request fetches
    // a chunk.
    if (static_cast<size_t>(lists.End - lists.Cursor) < blockSize)
        NewChunk(lists);
    char* block = lists.Cursor;
    lists.Cursor += blockSize;
    POOL_UNPOISON(block, blockSize);
    return block;
}

void SmallBlockPool::Free(void* block, size_t size)
{
    if (!block)
        return;
    if (size > MAX_SIZE)
    {
        ::operator delete(block);
        return;
    }
    const size_t index = ClassOf(size);
    ThreadLists& lists = tLists;
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->Next = lists.Free[index];
    lists.Free[index] = freed;
    // Poisoned last, since the link has to be written into the block first.
    POOL_POISON(block, (index + 1) * GRANULE);
}

uint32_t SmallBlockPool::GetChunkCount() { return gChunkCount.load(std::memory_order_relaxed); }
