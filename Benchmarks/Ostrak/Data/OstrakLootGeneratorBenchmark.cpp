// Generating 1000 random loot draws over 50 candidates weighted by inverse
// value, beside std::discrete_distribution drawing the same count from the
// same weights.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakLootGenerator.h"

namespace
{
// Fills the global item table with weighted candidates and times whole loot generations, beside a
// standard distribution fed with the same inverse values. Each iteration makes 1000 draws, and the
// rates count draws. The generator reads shared global state, so its benchmark fills the table
// first and empties it at the end.
const int kCandidates = 50;
const uint32_t kDraws = 1000;

// Values run from 1 to 7 and are never zero, so the inverse weight is finite: candidate 9 has
// value 3 and weight 1/3.
float CandidateValue(int i) { return 1.0f + float(i % 7); }

void FillItems()
{
    gOstrakItemConfig.Clear();
    for (int i = 0; i < kCandidates; ++i)
    {
        OstrakItemElementConfig item;
        item.Name = NameString(("Item" + std::to_string(i)).c_str());
        item.Value = CandidateValue(i);
        item.Tags.Add(NameString("Scavengable"));
        gOstrakItemConfig.Entries.Add(item);
    }
}

void BM_LootGeneratorGenerate(benchmark::State& state)
{
    FillItems();
    OstrakLootGeneratorConfig definition;
    // Equal limits fix the number of draws, which the item count below relies on.
    definition.MinRandomItems = definition.MaxRandomItems = kDraws;  // empty pool: every scavengable item
    gRandomSeed.Words[0] = 12345;
    for (auto _ : state)
    {
        DynArray<OstrakSimpleItemListEntry> list;
        OstrakLootGenerator(&definition).Generate(list);
        benchmark::DoNotOptimize(list.Size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
    gOstrakItemConfig.Clear();
}
BENCHMARK(BM_LootGeneratorGenerate);

void BM_DiscreteDistributionLootDraws(benchmark::State& state)
{
    std::vector<double> weights;
    for (int i = 0; i < kCandidates; ++i)
        weights.push_back(1.0 / CandidateValue(i));
    std::minstd_rand engine(12345);
    for (auto _ : state)
    {
        // Built anew in each iteration, so the time includes preparing the weights as well as
        // drawing.
        std::discrete_distribution<int> pick(weights.begin(), weights.end());
        std::vector<uint32_t> counts(kCandidates, 0);
        for (uint32_t d = 0; d < kDraws; ++d)
            ++counts[size_t(pick(engine))];
        benchmark::DoNotOptimize(counts.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_DiscreteDistributionLootDraws);
}  // namespace
