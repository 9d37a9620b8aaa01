// The sound memory pool replaying a recorded trace of 20k allocations and
// releases (sizes of sound data, 1 KiB to 256 KiB, at most 48 live) beside
// the same trace through glibc malloc and free.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Engine/Scene/SysMemPool.h"

namespace
{
// Generates one fixed sequence of allocations and releases and replays it through the pool and
// through malloc. Trace builds it on first use and both benchmarks share it. Slot numbers link a
// release to its allocation through a local array of 48 pointers. The sequence ends with every
// slot released, so it can be replayed from the start in each iteration.
struct Operation
{
    bool Allocate;
    uint32_t Size;  // allocation: bytes
    int Slot;       // the live slot allocated or released
};

const std::vector<Operation>& Trace()
{
    static const std::vector<Operation> trace = [] {
        std::vector<Operation> ops;
        std::vector<int> live;
        std::vector<int> freeSlots;
        // Pushed in descending order so that slot 0 is taken first. The count must match the slots
        // arrays in both replays.
        for (int i = 47; i >= 0; --i)
            freeSlots.push_back(i);
        // A xorshift generator needs a nonzero state, since zero would only produce zeros.
        uint32_t state = 2463534242u;
        auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        };
        while (ops.size() < 20000)
        {
            // With no free slot it must release, and with nothing live it must allocate. A random
            // number is drawn only when both are possible, so the modulo by live.size() below
            // never divides by zero.
            const bool allocate = !freeSlots.empty() && (live.empty() || next() % 2 == 0);
            if (allocate)
            {
                const int slot = freeSlots.back();
                freeSlots.pop_back();
                live.push_back(slot);
                // The remainder is at most 261119, so sizes run from 1024 to 262143 bytes.
                ops.push_back({true, 1024 + next() % (255 * 1024), slot});
            }
            else
            {
                const size_t i = next() % live.size();
                const int slot = live[i];
                live.erase(live.begin() + static_cast<long>(i));
                freeSlots.push_back(slot);
                ops.push_back({false, 0, slot});
            }
        }
        // Releases what is still live, which can take the trace slightly past 20000 operations.
        for (int slot : live)
            ops.push_back({false, 0, slot});
        return ops;
    }();
    return trace;
}

class BenchPool : public SysMemPool
{
public:
    // Deinit is called while the object is still a BenchPool; from the base destructor, virtual
    // calls would no longer reach this class's overrides.
    ~BenchPool() override { Deinit(); }

protected:
    SysMemPoolChunk* NewChunk() override { return new SysMemPoolChunk(); }
};

void BM_SysMemPoolReplay(benchmark::State& state)
{
    BenchPool pool;
    // 48 live blocks of less than 256 KiB stay under 12 MiB, below the 16 MiB passed here.
    pool.Init(16u << 20, 16, 0);
    SysMemPoolChunk* slots[48] = {};
    const std::vector<Operation>& trace = Trace();
    for (auto _ : state)
        for (const Operation& op : trace)
        {
            if (op.Allocate)
            {
                slots[op.Slot] = pool.Allocate(op.Size);
                if (slots[op.Slot])
                    pool.FinishLoading(slots[op.Slot]);
            }
            else
            {
                pool.Release(slots[op.Slot]);
                slots[op.Slot] = nullptr;
            }
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(trace.size()));
}
BENCHMARK(BM_SysMemPoolReplay);

void BM_MallocReplay(benchmark::State& state)
{
    void* slots[48] = {};
    const std::vector<Operation>& trace = Trace();
    for (auto _ : state)
        for (const Operation& op : trace)
        {
            if (op.Allocate)
            {
                slots[op.Slot] = std::malloc(op.Size);
                // Makes the pointer observable, so the compiler cannot drop the malloc and free
                // pair.
                benchmark::DoNotOptimize(slots[op.Slot]);
            }
            else
            {
                std::free(slots[op.Slot]);
                slots[op.Slot] = nullptr;
            }
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(trace.size()));
}
BENCHMARK(BM_MallocReplay);
}  // namespace
