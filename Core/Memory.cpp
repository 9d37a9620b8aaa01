#include "Core/Memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "Core/GameConsole.h"

int32_t gAssertionsEnabled = 1;

namespace
{
std::atomic<uint32_t> AllocationCount{0};
std::atomic<uint32_t> AllocatedBytes{0};
std::atomic<uint32_t> LastFrameAllocationCount{0};
std::atomic<uint32_t> LastFrameAllocatedBytes{0};

inline void CountAllocation(size_t size)
{
    AllocationCount.fetch_add(1, std::memory_order_relaxed);
    AllocatedBytes.fetch_add(static_cast<uint32_t>(size), std::memory_order_relaxed);
}
}  // namespace

void* CountedMalloc(size_t size)
{
    CountAllocation(size);
    return std::malloc(size);
}

void* CountedRealloc(void* pointer, size_t size)
{
    CountAllocation(size);
    return std::realloc(pointer, size);
}

void MemoryFree(void* pointer) { std::free(pointer); }

void ResetFrameAllocationCounters()
{
    LastFrameAllocationCount.store(AllocationCount.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
    LastFrameAllocatedBytes.store(AllocatedBytes.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
}

void GetLastFrameAllocationCount(uint32_t& count, uint32_t& bytes)
{
    count = LastFrameAllocationCount.load(std::memory_order_relaxed);
    bytes = LastFrameAllocatedBytes.load(std::memory_order_relaxed);
}

void AssertionFailed(const char* condition, const char* file, int line, const char* info)
{
    GameConsole::PrintError(2, "Assertion failed! (%s) in %d:%s. Info: %s", condition, line, file, info ? info : "");
}

// clang's ThreadSanitizer links its own operator new and delete statically
// into every program; there the objects go uncounted.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BRENIL_SANITIZER_OWNS_NEW 1
#endif
#endif

#ifndef BRENIL_SANITIZER_OWNS_NEW
// Every object of the system is counted. Zero-size requests still return a
// unique pointer, as the language requires of operator new.
void* operator new(size_t size)
{
    void* p = CountedMalloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size ? size : 1); }
void operator delete(void* p) noexcept { MemoryFree(p); }
void operator delete[](void* p) noexcept { MemoryFree(p); }
void operator delete(void* p, size_t) noexcept { MemoryFree(p); }
void operator delete[](void* p, size_t) noexcept { MemoryFree(p); }
#endif
