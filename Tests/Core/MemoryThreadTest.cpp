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

// More threads than the counters have slots of their own (the table keeps
// 256; the later ones share one, each thread ending before the next starts
// or running beside others): none of their allocations goes uncounted.
TEST(MemoryThread, ThreadsPastTheTableAreCountedToo)
{
    ResetFrameAllocationCounters();
    for (int batch = 0; batch < 65; ++batch)
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([] {
                for (int i = 0; i < 10; ++i)
                    MemoryFree(CountedMalloc(100));
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    ResetFrameAllocationCounters();
    uint32_t count = 0, bytes = 0;
    GetLastFrameAllocationCount(count, bytes);
    EXPECT_GE(count, 2600u);
    EXPECT_GE(bytes, 260000u);
}
