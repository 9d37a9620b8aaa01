#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Core/Memory.h"

// Every thread counts its allocations; under the thread sanitizer this shows
// the counters need no lock.
TEST(MemoryThread, CountersAreUpdatedFromEveryThread)
{
    ResetFrameAllocationCounters();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i)
                MemoryFree(CountedMalloc(16));
        });
    for (std::thread& thread : threads)
        thread.join();
    ResetFrameAllocationCounters();
    uint32_t count = 0, bytes = 0;
    GetLastFrameAllocationCount(count, bytes);
    EXPECT_GE(count, 4000u);
    EXPECT_GE(bytes, 64000u);
}
