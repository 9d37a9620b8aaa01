/*
 * Uses one pool from two threads to check that allocation and release can overlap. The loader
 * allocates, fills and finishes each chunk before it puts the pointer in a vector under a mutex;
 * the game thread swaps the vector out, checks the bytes and releases. A refused allocation is
 * counted and not retried.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Engine/Scene/SysMemPool.h"

namespace
{
class ThreadTestPool : public SysMemPool
{
public:
    ~ThreadTestPool() override { Deinit(); }

protected:
    SysMemPoolChunk* NewChunk() override { return new SysMemPoolChunk(); }
};
}  // namespace

// A loader thread allocates, fills and finishes chunks; the game thread
// checks and releases them while the loader goes on allocating.
TEST(SysMemPoolThreadTest, LoaderAllocatesWhileTheGameThreadReleases)
{
    ThreadTestPool pool;
    ASSERT_TRUE(pool.Init(1 << 20, 16, 0));
    std::mutex handOverLock;
    std::vector<SysMemPoolChunk*> handOver;
    std::atomic<bool> loaderDone{false};
    std::atomic<int> refused{0};
    const int Loads = 2000;

    std::thread loader([&] {
        for (int i = 0; i < Loads; ++i)
        {
            // Sizes run from 64 to 64 + 36 * 512 = 18496 bytes, so the holes differ.
            const uint32_t size = 64 + static_cast<uint32_t>(i % 37) * 512;
            SysMemPoolChunk* chunk = pool.Allocate(size);
            if (!chunk)
            {
                refused.fetch_add(1);
                std::this_thread::yield();
                continue;
            }
            std::memset(pool.GetMemory(chunk), i & 0xFF, chunk->Size);
            pool.FinishLoading(chunk);
            std::lock_guard<std::mutex> lock(handOverLock);
            handOver.push_back(chunk);
        }
        loaderDone.store(true);
    });

    int released = 0;
    for (;;)
    {
        std::vector<SysMemPoolChunk*> batch;
        {
            std::lock_guard<std::mutex> lock(handOverLock);
            batch.swap(handOver);
        }
        for (SysMemPoolChunk* chunk : batch)
        {
            const uint8_t first = pool.GetMemory(chunk)[0];
            EXPECT_EQ(pool.GetMemory(chunk)[chunk->Size - 1], first);
            pool.Release(chunk);
            ++released;
        }
        if (batch.empty())
        {
            // The flag is set after the last push. Once it is seen, an empty vector means nothing
            // more will come; the second look is needed because the loader may have pushed between
            // the swap and this test.
            if (loaderDone.load())
            {
                std::lock_guard<std::mutex> lock(handOverLock);
                if (handOver.empty())
                    break;
            }
            std::this_thread::yield();
        }
    }
    loader.join();
    // Each pass of the loader ends either in a chunk released here or in a refusal.
    EXPECT_EQ(released + refused.load(), Loads);
    ASSERT_NE(pool.GetFirstChunk(), nullptr);
    // All chunks have merged back into one of the full size.
    EXPECT_EQ(pool.GetFirstChunk()->Next, nullptr);
    EXPECT_EQ(pool.GetFirstChunk()->Size, 1u << 20);
}
