// Counted allocation and assertions: the bottom layer of the engine.
#pragma once

#include <cstddef>
#include <cstdint>

// Allocation counters of the current and the last finished frame (statistics;
// updated from every thread, relaxed, may wrap).
void* CountedMalloc(size_t size);
void* CountedRealloc(void* pointer, size_t size);
void MemoryFree(void* pointer);
void ResetFrameAllocationCounters();
void GetLastFrameAllocationCount(uint32_t& count, uint32_t& bytes);

// Global assertion switch: nonzero means assertions are evaluated. Starts at 1.
extern int32_t gAssertionsEnabled;

// Reports "Assertion failed! (%s) in %d:%s. Info: %s" on the core channel as an
// error; returns after the line is written. Execution continues.
void AssertionFailed(const char* condition, const char* file, int line, const char* info);

// Reports and returns `ok`; the condition is evaluated whatever the switch says,
// so callers can use it to skip an access that the check guards.
inline bool AssertionCheck(bool ok, const char* condition, const char* file, int line)
{
    if (!ok && gAssertionsEnabled)
        AssertionFailed(condition, file, line, nullptr);
    return ok;
}

// BR_ASSERT(cond): report when the switch is on and cond is false, then continue.
// A message is written inside the condition: BR_ASSERT(x > 0 && "Message").
#define BR_ASSERT(cond)                                                        \
    do {                                                                       \
        if (gAssertionsEnabled && !(cond))                                     \
            AssertionFailed(#cond, __FILE__, __LINE__, nullptr);               \
    } while (0)

#define BR_ASSERT_INFO(cond, info)                                             \
    do {                                                                       \
        if (gAssertionsEnabled && !(cond))                                     \
            AssertionFailed(#cond, __FILE__, __LINE__, (info));                \
    } while (0)

// BR_CHECK(cond) -> bool: like BR_ASSERT but yields the condition, for guards:
//   if (!BR_CHECK(index < CurrentSize && index>=0)) return Fallback;
#define BR_CHECK(cond) AssertionCheck(!!(cond), #cond, __FILE__, __LINE__)

// The engine's allocator interface (table order: allocate, free, reallocate,
// object size, aligned reallocate). Implementations serialise nothing; their
// owners do.
class MemoryAllocator
{
public:
    virtual ~MemoryAllocator() {}
    virtual void* Allocate(size_t size) = 0;
    virtual void Free(void* pointer) = 0;
    virtual void* Reallocate(void* pointer, size_t size) = 0;
    virtual size_t GetObjectSize(const void* pointer) const = 0;
    virtual void* ReallocateAligned(void* pointer, size_t size, size_t alignment) = 0;
};
