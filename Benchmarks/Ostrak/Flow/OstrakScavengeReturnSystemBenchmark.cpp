// The scavenge return table's bookkeeping: setting the return of every
// record of a table of 64 (each re-sorting the table by return time) beside
// a plain loop that writes the times and sorts an array of floats once per
// write with std::sort; and the table's compact round trip beside a memcpy
// of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"

namespace
{
// Compares the scavenge table's own upkeep with bare equivalents. Fill gives each run the same 64
// records, which SetReturn then updates by GUID with delays from DelayOf, and the float loop uses
// those same delays. The round trip sizes its buffer with a first call to SolidSerialize without a
// destination, then writes and reads the table on every pass, while the memcpy pair moves an equal
// number of bytes out and back.
const int kRecords = 64;

void Fill(OstrakScavengeReturnSystem& system)
{
    system.Reset();
    for (int i = 0; i < kRecords; ++i)
    {
        OstrakScavengerData record;
        // The index spread over two bytes keeps the GUIDs distinct. With 64 records the second
        // byte stays 0; it would matter from record 256 on.
        record.EntityGUID.Bytes[0] = uint8_t(i);
        record.EntityGUID.Bytes[1] = uint8_t(i >> 8);
        record.DwellerName = NameString("Scavenger");
        record.Loot.Add(OstrakSimpleItemListEntry());
        system.ScavengeReturnTable.Add(record);
    }
}

// A repeatable scattered delay in [0, 1). 7919 % 97 is 62, so record 1 gets 62/97, about 0.64, and
// record 2 gets 27/97, about 0.28. As 97 is prime, no two of the 64 records share a delay, and the
// sort meets no ties.
float DelayOf(int i) { return float((i * 7919) % 97) / 97.0f; }

void BM_SetReturnOfEveryRecord(benchmark::State& state)
{
    OstrakScavengeReturnSystem system;
    Fill(system);
    DynArray<SimpleGUID> guids;
    // GUIDs are copied out beforehand because SetReturn reorders the table, after which index i
    // may hold another record.
    for (int i = 0; i < kRecords; ++i)
        guids.Add(system.ScavengeReturnTable[i].EntityGUID);
    for (auto _ : state)
    {
        for (int i = 0; i < kRecords; ++i)
            system.SetReturn(guids[i], true, false, DelayOf(i));
        benchmark::DoNotOptimize(system.ScavengeReturnTable.GetData());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SetReturnOfEveryRecord);

void BM_PlainLoopSortingTimes(benchmark::State& state)
{
    std::vector<float> times(kRecords, 0.0f);
    for (auto _ : state)
    {
        for (int i = 0; i < kRecords; ++i)
        {
            times[size_t(i)] = float(gOstrakGlobalState.CurrentDay) + DelayOf(i);
            std::sort(times.begin(), times.end());
        }
        benchmark::DoNotOptimize(times.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainLoopSortingTimes);

void BM_TableCompactRoundTrip(benchmark::State& state)
{
    OstrakScavengeReturnSystem written;
    Fill(written);
    OstrakScavengeReturnSystem read;
    const uint32_t size = written.SolidSerialize(nullptr, 0);
    std::string bytes(size, '\0');
    for (auto _ : state)
    {
        written.SolidSerialize(&bytes[0], 0);
        // The same object is read into on every pass, so from the second pass on it already holds
        // a table.
        benchmark::DoNotOptimize(read.SolidDeserialize(bytes.data(), bytes.data() + size, 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_TableCompactRoundTrip);

void BM_MemcpyOfTheTableBytes(benchmark::State& state)
{
    OstrakScavengeReturnSystem written;
    Fill(written);
    const uint32_t size = written.SolidSerialize(nullptr, 0);
    std::string bytes(size, '\0');
    written.SolidSerialize(&bytes[0], 0);
    std::string copy(size, '\0');
    std::string back(size, '\0');
    for (auto _ : state)
    {
        std::memcpy(&copy[0], bytes.data(), size);
        std::memcpy(&back[0], copy.data(), size);
        benchmark::DoNotOptimize(back.data());
    }
    // The size counts once although two copies are made, matching the round trip, where one write
    // and one read also count once.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_MemcpyOfTheTableBytes);
}  // namespace
