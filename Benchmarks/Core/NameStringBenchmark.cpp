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

// Texts already interned: a halving search and one more reference each.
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
}
BENCHMARK(BM_NameStringInternExisting)->Unit(benchmark::kMillisecond);

void BM_UnorderedSetInsertExisting(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames("BenchSetExisting");
    std::unordered_set<std::string> set(names.begin(), names.end());
    for (auto _ : state)
    {
        for (const std::string& name : names)
            benchmark::DoNotOptimize(set.insert(name).second);
    }
    state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(BM_UnorderedSetInsertExisting)->Unit(benchmark::kMillisecond);
}  // namespace
