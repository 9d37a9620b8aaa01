// Interning 100k names beside inserting the same texts into a
// std::unordered_set<std::string>: new texts (the table grows) and texts
// already present (lookup and one more reference).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "Core/CriticalSection.h"
#include "Core/NameString.h"

namespace
{
const int NameCount = 100000;

// Names shaped like the engine's (entity and template paths), in shuffled order.
std::vector<std::string> MakeNames(const char* prefix)
{
    std::vector<std::string> names;
    names.reserve(NameCount);
    char text[96];
    for (int i = 0; i < NameCount; ++i)
    {
        std::snprintf(text, sizeof(text), "%s/Templates/Items/Item_%06d", prefix, i);
        names.emplace_back(text);
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(1234));
    return names;
}

// New texts every iteration; the global table keeps them, so it grows.
void BM_NameStringInternNew(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        char prefix[32];
        std::snprintf(prefix, sizeof(prefix), "BenchNew%d", round++);
        const std::vector<std::string> names = MakeNames(prefix);
        std::vector<NameString> interned;
        interned.reserve(NameCount);
        state.ResumeTiming();
        for (const std::string& name : names)
            interned.emplace_back(name.c_str());
        benchmark::DoNotOptimize(interned.data());
        state.PauseTiming();
        interned.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(BM_NameStringInternNew)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UnorderedSetInsertNew(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames("BenchSet");
    for (auto _ : state)
    {
        std::unordered_set<std::string> set;
        for (const std::string& name : names)
            set.insert(name);
        benchmark::DoNotOptimize(set.size());
    }
    state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(BM_UnorderedSetInsertNew)->Unit(benchmark::kMillisecond)->Iterations(5);

// Entries of the name table while the benchmark below ran: the table is the
// program's, so it also holds what earlier benchmarks interned.
int32_t gTableEntries = 0;

// Texts already interned: one hash lookup and one more reference each.
void BM_NameStringInternExisting(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames("BenchExisting");
    std::vector<NameString> keep;
    for (const std::string& name : names)
        keep.emplace_back(name.c_str());
    std::vector<NameString> interned;
    interned.reserve(NameCount);
    for (auto _ : state)
    {
        for (const std::string& name : names)
            interned.emplace_back(name.c_str());
        benchmark::DoNotOptimize(interned.data());
        interned.clear();
    }
    state.SetItemsProcessed(state.iterations() * NameCount);
    gTableEntries = NameStringTable::Instance().GetEntryCount();
    state.counters["entries"] = gTableEntries;
}
BENCHMARK(BM_NameStringInternExisting)->Unit(benchmark::kMillisecond);

void BM_UnorderedSetInsertExisting(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames("BenchSetExisting");
    std::unordered_set<std::string> set(names.begin(), names.end());
    // As many texts as the name table held, so that both look up in a table
    // of one size: the names first, as in the table, then the others.
    char text[64];
    for (int i = 0; set.size() < static_cast<size_t>(gTableEntries); ++i)
    {
        std::snprintf(text, sizeof(text), "BenchSetOther/Templates/Items/Item_%07d", i);
        set.insert(text);
    }
    for (auto _ : state)
    {
        for (const std::string& name : names)
            benchmark::DoNotOptimize(set.insert(name).second);
    }
    state.SetItemsProcessed(state.iterations() * NameCount);
    state.counters["entries"] = static_cast<double>(set.size());
}
BENCHMARK(BM_UnorderedSetInsertExisting)->Unit(benchmark::kMillisecond);

// What the table's lock costs each intern when no other thread holds it: one
// enter and leave of the recursive critical section per name.
void BM_NameStringLockCost(benchmark::State& state)
{
    CriticalSection lock;
    for (auto _ : state)
    {
        for (int i = 0; i < NameCount; ++i)
        {
            lock.Enter();
            lock.Leave();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(BM_NameStringLockCost)->Unit(benchmark::kMillisecond);
}  // namespace
