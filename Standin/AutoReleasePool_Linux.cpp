// Linux stand-in for the platform's autorelease pools: nothing here is
// reference-counted by the platform, so a pool is only the mark that its
// slot is in use.
#include "iPhone/AutoReleasePool.h"

#include <atomic>

#include "Core/Memory.h"

namespace
{
// Each slot is touched only by its owning thread; atomics let tests look on.
std::atomic<bool> Pools[THREAD_POOL_MAX];
std::atomic<uint32_t> DrainCount(0);
}  // namespace

void AutoReleasePool::Create(uint32_t poolId)
{
    if (!BR_CHECK(poolId<THREAD_POOL_MAX))
        return;
    Pools[poolId].store(true, std::memory_order_release);
}

void AutoReleasePool::Drain(uint32_t poolId)
{
    if (!BR_CHECK(poolId<THREAD_POOL_MAX))
        return;
    if (Pools[poolId].exchange(false, std::memory_order_acq_rel))
        DrainCount.fetch_add(1, std::memory_order_relaxed);
}

bool AutoReleasePool::IsCreated(uint32_t poolId)
{
    return poolId < THREAD_POOL_MAX && Pools[poolId].load(std::memory_order_acquire);
}

uint32_t AutoReleasePool::GetDrainCount() { return DrainCount.load(std::memory_order_relaxed); }
