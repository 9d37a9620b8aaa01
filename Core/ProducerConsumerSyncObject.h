// Two counters for a hand-over between two threads: one thread advances
// `produced`, the other `consumed`; equal counts mean nothing is outstanding.
#pragma once

#include <atomic>
#include <cstdint>

#include "Core/Memory.h"

class ProducerConsumerSyncObject
{
public:
    ProducerConsumerSyncObject() { BR_ASSERT((((unsigned long)this)&3)==0); }

    // Everything written before the call is visible to the side that sees the
    // new count.
    void Produced() { ProducedCount.store(ProducedCount.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst); }
    void Consumed() { ConsumedCount.store(ConsumedCount.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst); }

    uint32_t GetProduced() const { return ProducedCount.load(std::memory_order_seq_cst); }
    uint32_t GetConsumed() const { return ConsumedCount.load(std::memory_order_seq_cst); }
    bool AllConsumed() const { return GetProduced() == GetConsumed(); }

private:
    std::atomic<uint32_t> ProducedCount{0};
    std::atomic<uint32_t> ConsumedCount{0};
};
