// AutoReleasePool: per-thread slots for the platform's autorelease pools.
// Each slot belongs to one thread (the game thread owns slot 0), which
// creates a pool in it and drains it again after every frame, so that
// platform objects released during the frame are freed there.
#pragma once

#include <cstdint>

const uint32_t THREAD_POOL_MAX = 8;

class AutoReleasePool
{
public:
    // Creates a pool in the slot when it is empty. Slots from THREAD_POOL_MAX
    // on report "poolId<THREAD_POOL_MAX" and are left alone.
    static void Create(uint32_t poolId);
    // Drains the slot's pool and empties the slot; an empty slot is left as it is.
    static void Drain(uint32_t poolId);
    static bool IsCreated(uint32_t poolId);
    // Pools drained so far, over all slots (a platform without pools only counts).
    static uint32_t GetDrainCount();
};
