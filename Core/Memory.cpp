#include "Core/Memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "Core/AssertionObserver.h"
#include "Core/GameConsole.h"

int32_t gAssertionsEnabled = 1;

namespace
{
// Every thread counts into a slot of its own, which only it writes: a plain
// load and store, no locked instruction on a line that every allocating
// thread shares. Threads past the table share its last slot, counted with
// locked adds. The totals only grow; a frame's figures are their growth
// since the frame began.
struct alignas(64) CounterSlot
{
    std::atomic<uint64_t> Count{0};
    std::atomic<uint64_t> Bytes{0};
};
constexpr uint32_t SlotCount = 256;
CounterSlot Slots[SlotCount];
std::atomic<uint32_t> SlotsTaken{0};
// The calling thread's slot number plus one; 0 until its first allocation.
thread_local uint32_t tSlot = 0;

std::atomic<uint64_t> CountAtFrameStart{0};
std::atomic<uint64_t> BytesAtFrameStart{0};
std::atomic<uint32_t> LastFrameAllocationCount{0};
std::atomic<uint32_t> LastFrameAllocatedBytes{0};

inline void CountAllocation(size_t size)
{
    uint32_t slot = tSlot;
    if (slot == 0)
    {
        slot = SlotsTaken.load(std::memory_order_relaxed) < SlotCount - 1
                   ? SlotsTaken.fetch_add(1, std::memory_order_relaxed) + 1
                   : SlotCount;
        if (slot > SlotCount)
            slot = SlotCount;
        tSlot = slot;
    }
    CounterSlot& counter = Slots[slot - 1];
    if (slot < SlotCount)
    {
        counter.Count.store(counter.Count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        counter.Bytes.store(counter.Bytes.load(std::memory_order_relaxed) + size, std::memory_order_relaxed);
    }
    else
    {
        counter.Count.fetch_add(1, std::memory_order_relaxed);
        counter.Bytes.fetch_add(size, std::memory_order_relaxed);
    }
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
    uint64_t count = 0, bytes = 0;
    for (const CounterSlot& slot : Slots)
    {
        count += slot.Count.load(std::memory_order_relaxed);
        bytes += slot.Bytes.load(std::memory_order_relaxed);
    }
    const uint64_t countBefore = CountAtFrameStart.exchange(count, std::memory_order_relaxed);
    const uint64_t bytesBefore = BytesAtFrameStart.exchange(bytes, std::memory_order_relaxed);
    LastFrameAllocationCount.store(static_cast<uint32_t>(count - countBefore), std::memory_order_relaxed);
    LastFrameAllocatedBytes.store(static_cast<uint32_t>(bytes - bytesBefore), std::memory_order_relaxed);
}

void GetLastFrameAllocationCount(uint32_t& count, uint32_t& bytes)
{
    count = LastFrameAllocationCount.load(std::memory_order_relaxed);
    bytes = LastFrameAllocatedBytes.load(std::memory_order_relaxed);
}

namespace
{
std::atomic<AssertionObserver> gAssertionObserver{nullptr};
}  // namespace

void SetAssertionObserver(AssertionObserver observer) { gAssertionObserver.store(observer); }

void NotifyAssertionObserver(const char* condition, const char* file, int line)
{
    if (const AssertionObserver observer = gAssertionObserver.load())
        observer(condition, file, line);
}

void AssertionFailed(const char* condition, const char* file, int line, const char* info)
{
    GameConsole::PrintError(2, "Assertion failed! (%s) in %d:%s. Info: %s", condition, line, file, info ? info : "");
    NotifyAssertionObserver(condition, file, line);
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
