// A trader's goods: RebuildTradeStock gathering 20 crates of 50 stacks each
// (four units a stack, every other stack with a worn unit, so both kinds of
// merge run) into the trade stock, beside a std::unordered_map merge of the
// same units keyed by the interned names. Thirty days of side selling and
// side buying over a stock of 100 offered items, beside a
// std::discrete_distribution loop making as many weighted draws over the
// same weights. Figures per unit merged / per draw (items processed).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/RandomSeed.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Items/OstrakTradingComponent.h"
#include "Ostrak/Items/OstrakTradingConfig.h"

namespace
{
const int kCrates = 20;
const int kStacks = 50;
const int kUnits = 4;
const int kItems = 100;
const int kDays = 30;

NameString ItemName(int i) { return NameString(("TradeBench" + std::to_string(i)).c_str()); }

void InstallItems()
{
    if (gOstrakItemConfig.GetEntryWithName(ItemName(0).GetText()))
        return;
    for (int i = 0; i < kItems; ++i)
    {
        OstrakItemElementConfig item;
        item.Name = ItemName(i);
        item.HP = 10.0f;
        item.Value = 1.0f + static_cast<float>(i % 7);
        item.StackSize = 10;
        gOstrakItemConfig.Entries.Add(item);
    }
}

struct Crates
{
    std::vector<OstrakInventoryContainer> Containers = std::vector<OstrakInventoryContainer>(kCrates);
    Crates()
    {
        InstallItems();
        for (int c = 0; c < kCrates; ++c)
            for (int s = 0; s < kStacks; ++s)
            {
                OstrakInventoryContainer& crate = Containers[size_t(c)];
                const int index = crate.AddItems(ItemName((c * 7 + s) % kItems), kUnits);
                if (s % 2 == 0)
                    crate.GetElement(index).Entries[0].HP = 5.0f;
            }
    }
};

void BM_TradingRebuildTradeStock(benchmark::State& state)
{
    Crates crates;
    OstrakTradingComponent trading;
    for (OstrakInventoryContainer& crate : crates.Containers)
        trading.TraderContainers.Add(&crate);
    for (auto _ : state)
    {
        trading.RebuildTradeStock();
        benchmark::DoNotOptimize(trading.TradeStock.GetElementCount());
    }
    state.SetItemsProcessed(state.iterations() * kCrates * kStacks * kUnits);
}
BENCHMARK(BM_TradingRebuildTradeStock)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapMergeOfTheSameUnits(benchmark::State& state)
{
    Crates crates;
    for (auto _ : state)
    {
        std::unordered_map<const void*, std::vector<float>> merged;
        for (const OstrakInventoryContainer& crate : crates.Containers)
            for (const OstrakInventoryElement& element : crate.Elements)
            {
                std::vector<float>& units = merged[element.Name.GetText()];
                for (const OstrakInventoryElementEntry& unit : element.Entries)
                    units.push_back(unit.HP);
            }
        benchmark::DoNotOptimize(merged.size());
    }
    state.SetItemsProcessed(state.iterations() * kCrates * kStacks * kUnits);
}
BENCHMARK(BM_UnorderedMapMergeOfTheSameUnits)->Unit(benchmark::kMicrosecond);

// A trader offering all 100 items, 3 to 9 of each, selling 40 and restocking
// a tenth of his target value a day.
struct SideTrader
{
    OstrakTraderConfig Config;
    OstrakTradingComponent Trading;
    SideTrader()
    {
        InstallItems();
        Config.DailySellingValue = 40.0f;
        Config.DailyGainedItemsValuePercentage = 0.1f;
        for (int i = 0; i < kItems; ++i)
        {
            OstrakTraderItemOfferConfig offer;
            offer.Name = ItemName(i);
            offer.OccuranceProbability = 0.25f + 0.75f * static_cast<float>(i % 4) / 3.0f;
            offer.MinQuantity = 3;
            offer.MaxQuantity = 9;
            Config.OfferedItems.Add(offer);
        }
        Trading.TraderConfig = &Config;
    }
    void Restock()
    {
        Trading.Items.Elements.Clear();
        for (int i = 0; i < kItems; ++i)
            Trading.Items.AddItems(ItemName(i), 3 + i % 5);
        Trading.RebuildTradeStock();
    }
    // Both halves of thirty days away from a fixed state; the number of
    // congruential draws made.
    uint32_t CountDraws()
    {
        gRandomSeed.Words[0] = 12345u;
        Restock();
        const uint32_t before = gRandomSeed.Words[0];
        Trading.SideSelling(kDays);
        Trading.SideBuying(kDays);
        const uint32_t after = gRandomSeed.Words[0];
        uint32_t draws = 0;
        for (uint32_t w = before; w != after && draws < (1u << 24); ++draws)
            w = w * 214013u + 2531011u;
        return draws;
    }
};

// Side trading prints its state and one line a purchase; the benchmark
// sends the standard error to /dev/null meanwhile.
struct QuietConsole
{
    QuietConsole()
    {
        std::fflush(stderr);
        Saved = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, 2);
            close(null);
        }
    }
    ~QuietConsole()
    {
        std::fflush(stderr);
        if (Saved >= 0)
        {
            dup2(Saved, 2);
            close(Saved);
        }
    }
    int Saved = -1;
};

void BM_TradingThirtyDaysOfSideTrading(benchmark::State& state)
{
    QuietConsole quiet;
    SideTrader trader;
    const uint32_t draws = trader.CountDraws();
    for (auto _ : state)
    {
        state.PauseTiming();
        trader.Restock();
        gRandomSeed.Words[0] = 12345u;
        state.ResumeTiming();
        trader.Trading.SideSelling(kDays);
        trader.Trading.SideBuying(kDays);
        benchmark::DoNotOptimize(trader.Trading.Items.GetTotalItemCount());
    }
    state.counters["draws"] = draws;
    state.SetItemsProcessed(state.iterations() * draws);
}
BENCHMARK(BM_TradingThirtyDaysOfSideTrading)->Unit(benchmark::kMicrosecond);

void BM_DiscreteDistributionDraws(benchmark::State& state)
{
    QuietConsole quiet;
    SideTrader trader;
    const uint32_t draws = trader.CountDraws();
    std::vector<float> weights;
    for (const OstrakTraderItemOfferConfig& offer : trader.Config.OfferedItems)
        weights.push_back(offer.OccuranceProbability);
    std::mt19937 engine(12345u);
    for (auto _ : state)
    {
        std::discrete_distribution<int> choose(weights.begin(), weights.end());
        int sum = 0;
        for (uint32_t i = 0; i < draws; ++i)
            sum += choose(engine);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["draws"] = draws;
    state.SetItemsProcessed(state.iterations() * draws);
}
BENCHMARK(BM_DiscreteDistributionDraws)->Unit(benchmark::kMicrosecond);
}  // namespace
