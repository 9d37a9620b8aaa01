#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Core/ProducerConsumerSyncObject.h"
#include "Core/Semaphore.h"
#include "Support/TestHelpers.h"

namespace
{
using TestSupport::Eventually;
}  // namespace

TEST(Semaphore, CountsSignalsAndTimesOut)
{
    Semaphore semaphore;
    semaphore.Create(2);
    EXPECT_TRUE(semaphore.TimedWait(0.0f));
    EXPECT_TRUE(semaphore.TimedWait(0.0f));
    EXPECT_FALSE(semaphore.TimedWait(0.01f));
    semaphore.Signal();
    EXPECT_TRUE(semaphore.TimedWait(1.5f));
    EXPECT_EQ(semaphore.GetWaiterCount(), 0u) << "a timed-out waiter leaves the queue";
    semaphore.Destroy();
    semaphore.Signal();  // destroyed: nothing happens
}

TEST(Semaphore, WakesWaitersInTheOrderTheyCame)
{
    Semaphore semaphore;
    semaphore.Create(0);
    std::mutex orderLock;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
    {
        waiters.emplace_back([&, i] {
            semaphore.Wait();
            std::lock_guard<std::mutex> lock(orderLock);
            order.push_back(i);
        });
        ASSERT_TRUE(Eventually([&] { return semaphore.GetWaiterCount() == static_cast<uint32_t>(i + 1); }));
    }
    for (int i = 0; i < 4; ++i)
    {
        semaphore.Signal();
        ASSERT_TRUE(Eventually([&] {
            std::lock_guard<std::mutex> lock(orderLock);
            return order.size() == static_cast<size_t>(i + 1);
        }));
    }
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ProducerConsumerSyncObject, HandsOverOneValueAtATime)
{
    ProducerConsumerSyncObject sync;
    int slot = 0;  // plain data, published by the counters
    const int rounds = 20000;
    long long sum = 0;
    std::thread consumer([&] {
        for (int taken = 0; taken < rounds;)
        {
            if (sync.GetProduced() != sync.GetConsumed())
            {
                sum += slot;
                sync.Consumed();
                ++taken;
            }
            else
            {
                std::this_thread::yield();
            }
        }
    });
    for (int i = 1; i <= rounds;)
    {
        if (sync.AllConsumed())
        {
            slot = i++;
            sync.Produced();
        }
        else
        {
            std::this_thread::yield();
        }
    }
    consumer.join();
    EXPECT_EQ(sum, static_cast<long long>(rounds) * (rounds + 1) / 2);
    EXPECT_TRUE(sync.AllConsumed());
}
