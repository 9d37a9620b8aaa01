// One million touch messages (x, y, touch identity) from a posting thread to
// the game thread through its 8 KiB message queue and dispatcher, beside
// Boost's single-producer single-consumer lock-free queue carrying the same
// payloads to a polling consumer.
#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <cstring>
#include <thread>

#include "iPhone/GameThread.h"

namespace
{
const int MESSAGES = 1000000;

struct TouchPayload
{
    float X, Y;
    uint64_t Touch;
};

void BM_GameThreadTouchMessages(benchmark::State& state)
{
    // Not started through the phases: the thread consumes and ignores touches.
    GameThread thread("Ostrak", nullptr, nullptr);
    thread.Start();
    for (auto _ : state)
    {
        for (int i = 0; i < MESSAGES; ++i)
        {
            const TouchPayload payload{0.5f, 0.25f, 65536u + static_cast<uint64_t>(i & 3)};
            thread.PostRawMessage(GAMETHREADMESSAGE_TOUCH_MOVED, &payload, sizeof(payload));
        }
        thread.Flush();
    }
    thread.Thread::Stop();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * MESSAGES);
}
BENCHMARK(BM_GameThreadTouchMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BoostSpscTouchMessages(benchmark::State& state)
{
    // About as many entries as the game thread's 8 KiB of touch messages.
    boost::lockfree::spsc_queue<TouchPayload, boost::lockfree::capacity<512>> queue;
    std::atomic<bool> running{true};
    std::atomic<int64_t> consumed{0};
    std::thread consumer([&] {
        TouchPayload payload;
        float sink = 0.0f;
        while (running.load(std::memory_order_relaxed))
        {
            int n = 0;
            while (queue.pop(payload))
            {
                sink += payload.X;
                ++n;
            }
            if (n)
                consumed.fetch_add(n, std::memory_order_release);
            else
                std::this_thread::yield();
        }
        benchmark::DoNotOptimize(sink);
    });
    int64_t posted = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < MESSAGES; ++i)
        {
            const TouchPayload payload{0.5f, 0.25f, 65536u + static_cast<uint64_t>(i & 3)};
            while (!queue.push(payload))
                std::this_thread::yield();
        }
        posted += MESSAGES;
        while (consumed.load(std::memory_order_acquire) < posted)
            std::this_thread::yield();
    }
    running.store(false);
    consumer.join();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * MESSAGES);
}
BENCHMARK(BM_BoostSpscTouchMessages)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
