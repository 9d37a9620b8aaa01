// One producer, one consumer: messages of 16 bytes per second through the
// engine's MessageQueue (both sides polling), through a Thread (posting with a
// wake signal, handled by OnMessage), and through the usual mutex and
// condition variable around a std::deque as the reference. BM_ThreadPost posts
// bursts of 100k, far more than the queue holds, so the poster waits on a full
// queue until the thread has handled messages.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "Core/MessageQueue.h"
#include "Core/Thread.h"

namespace
{
// Messages per iteration. At 16 bytes each, a batch carries 1.6 MB of payload through a 64 KiB
// queue, so the producer depends on the consumer keeping up.
const int BATCH = 100000;

// Serial only gives the message its size; consumers add up Value so that reading the payload has a
// visible result.
struct Payload
{
    uint64_t Serial;
    uint64_t Value;
};

// The calling thread produces and a second thread consumes. An iteration ends once the consumer
// has counted the whole batch, so the figure covers the full hand-over and not just the writes.
void BM_MessageQueue(benchmark::State& state)
{
    MessageQueue queue(64 * 1024, 0);
    // Each on its own cache line, away from the queue's positions.
    alignas(128) std::atomic<bool> stop{false};
    alignas(128) std::atomic<uint64_t> consumed{0};
    std::thread consumer([&] {
        uint64_t count = 0;
        uint64_t sum = 0;
        for (;;)
        {
            if (queue.BeginRead())
            {
                // Records of type 0 are passed over without being counted, but still need EndRead.
                // The producer writes type 6.
                if (queue.GetReadType() != 0)
                {
                    Payload payload;
                    queue.Read(&payload, sizeof(payload));
                    sum += payload.Value;
                    consumed.store(++count, std::memory_order_release);
                }
                queue.EndRead();
            }
            else if (stop.load(std::memory_order_acquire))
            {
                break;
            }
            else
            {
                std::this_thread::yield();
            }
        }
        benchmark::DoNotOptimize(sum);
    });

    uint64_t produced = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < BATCH; ++i)
        {
            // A refused write is tried again after a yield, which lets the consumer make room.
            while (!queue.BeginWrite(6, sizeof(Payload)))
                std::this_thread::yield();
            const Payload payload = {produced + i, static_cast<uint64_t>(i)};
            queue.Write(&payload, sizeof(payload));
            queue.EndWrite();
        }
        produced += BATCH;
        // consumed runs on across iterations and is compared with the running total: 100000 after
        // the first batch, 200000 after the second.
        while (consumed.load(std::memory_order_acquire) < produced)
            std::this_thread::yield();
    }
    stop = true;
    consumer.join();
    state.SetItemsProcessed(static_cast<int64_t>(produced));
}
// Wall-clock time is used because much of the work happens on the other thread, which the main
// thread's CPU time would miss.
BENCHMARK(BM_MessageQueue)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DequeMutexConditionVariable(benchmark::State& state)
{
    // The deque has no size limit, so unlike the queue benchmark this producer never waits for
    // room.
    std::deque<Payload> queue;
    std::mutex lock;
    std::condition_variable available;
    bool stop = false;
    alignas(128) std::atomic<uint64_t> consumed{0};
    std::thread consumer([&] {
        uint64_t count = 0;
        uint64_t sum = 0;
        for (;;)
        {
            std::unique_lock<std::mutex> hold(lock);
            // The predicate covers spurious wake-ups and also notifications sent while the
            // consumer was not waiting.
            available.wait(hold, [&] { return stop || !queue.empty(); });
            // Empty after the wait can only mean stop, so remaining messages are taken first.
            if (queue.empty())
                break;
            const Payload payload = queue.front();
            queue.pop_front();
            // Unlocked before the sum and the count, so the producer can push meanwhile.
            hold.unlock();
            sum += payload.Value;
            consumed.store(++count, std::memory_order_release);
        }
        benchmark::DoNotOptimize(sum);
    });

    uint64_t produced = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < BATCH; ++i)
        {
            {
                std::lock_guard<std::mutex> hold(lock);
                queue.push_back({produced + i, static_cast<uint64_t>(i)});
            }
            // Sent after the lock is released, so the woken consumer does not at once block on it.
            available.notify_one();
        }
        produced += BATCH;
        while (consumed.load(std::memory_order_acquire) < produced)
            std::this_thread::yield();
    }
    {
        // Set under the lock: otherwise the consumer could test the predicate, miss the
        // notification and sleep for good, and join would hang.
        std::lock_guard<std::mutex> hold(lock);
        stop = true;
    }
    available.notify_one();
    consumer.join();
    state.SetItemsProcessed(static_cast<int64_t>(produced));
}
BENCHMARK(BM_DequeMutexConditionVariable)->UseRealTime()->Unit(benchmark::kMillisecond);

class SummingThread : public Thread
{
public:
    SummingThread() : Thread("Bench", 64 * 1024, false, -1, 4 << 20) {}
    // Added to in OnMessage and read by the benchmarks only after Stop, so it needs no atomic.
    uint64_t Sum = 0;

protected:
    void OnMessage(uint32_t) override
    {
        Payload payload;
        ReadMessageData(&payload, sizeof(payload));
        Sum += payload.Value;
    }
};

void BM_ThreadPost(benchmark::State& state)
{
    SummingThread thread;
    thread.Start();
    uint64_t produced = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < BATCH; ++i)
        {
            const Payload payload = {produced + i, static_cast<uint64_t>(i)};
            thread.BeginMessage(6, sizeof(payload));
            thread.WriteMessageData(&payload, sizeof(payload));
            thread.EndMessage();
        }
        produced += BATCH;
        // Part of the timed work, taking the place of the wait on consumed in the benchmarks
        // above.
        thread.Flush();
    }
    thread.Stop();
    benchmark::DoNotOptimize(thread.Sum);
    state.SetItemsProcessed(static_cast<int64_t>(produced));
}
BENCHMARK(BM_ThreadPost)->UseRealTime()->Unit(benchmark::kMillisecond);

// Bursts that fit the queue, each followed by a flush: the usual traffic.
void BM_ThreadPostBurst(benchmark::State& state)
{
    // The largest burst, 1000 messages, carries 16000 payload bytes, well under 64 KiB.
    const int burst = static_cast<int>(state.range(0));
    SummingThread thread;
    thread.Start();
    uint64_t produced = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < burst; ++i)
        {
            const Payload payload = {produced + i, static_cast<uint64_t>(i)};
            thread.BeginMessage(6, sizeof(payload));
            thread.WriteMessageData(&payload, sizeof(payload));
            thread.EndMessage();
        }
        produced += burst;
        thread.Flush();
    }
    thread.Stop();
    benchmark::DoNotOptimize(thread.Sum);
    state.SetItemsProcessed(static_cast<int64_t>(produced));
}
BENCHMARK(BM_ThreadPostBurst)->Arg(1)->Arg(100)->Arg(1000)->UseRealTime();
}  // namespace
