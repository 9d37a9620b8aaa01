// Moving units between inventories: TransferItemsFrom (the first n units of
// a stack, one by one, with the equipped-unit release) and
// MoveUnequippedEntries over 10^3 to 10^5 units, beside a std::vector range
// erase plus append and a memmove of the same unit records. Sorting a stack
// of 10^4 units of equal HP with SortEntriesByHP (the stack's own quicksort,
// whose order of equal units the screens rely on) beside std::sort. Figures
// per unit (items processed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

namespace
{
// Measures moving and sorting item units held in inventory stacks. One item, installed once in the
// global config, supplies the units. The transfer and move benchmarks fill a source inventory with
// the timer paused, then time its emptying into a new target; the sort benchmarks likewise rebuild
// 10000 units of equal HP before each timed sort. The vector, memmove and std::sort versions do
// matching work on PlainUnit records, and all figures are divided by the number of units.
const NameString& ItemName()
{
    static const NameString name("BenchItem");
    return name;
}

void InstallItem()
{
    // Each inventory benchmark calls this, and the library may run a function several times, so
    // the check keeps the config from gaining duplicates.
    if (gOstrakItemConfig.GetEntryWithName("BenchItem"))
        return;
    OstrakItemElementConfig item;
    item.Name = ItemName();
    item.HP = 10.0f;
    gOstrakItemConfig.Entries.Add(item);
}

// A bare record of a float and a flag that stands for an inventory unit in the reference runs.
struct PlainUnit
{
    float HP;
    bool Mark;
};

void BM_InventoryTransferItemsFrom(benchmark::State& state)
{
    InstallItem();
    const int units = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        // Built anew on each pass because the transfer consumes the source. Both are destroyed at
        // the end of the loop body, after the timer has resumed, so releasing the units is part of
        // the figure.
        OstrakInventoryContainer source, target;
        source.AddItems(ItemName(), units);
        state.ResumeTiming();
        target.TransferItemsFrom(source, ItemName(), -1);
        benchmark::DoNotOptimize(target.GetTotalItemCount());
    }
    state.SetItemsProcessed(state.iterations() * units);
}
BENCHMARK(BM_InventoryTransferItemsFrom)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_InventoryMoveUnequippedEntries(benchmark::State& state)
{
    InstallItem();
    const int units = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        OstrakInventoryContainer source, target;
        source.AddItems(ItemName(), units);
        state.ResumeTiming();
        // The source was empty before its single AddItems call, so its only stack is element 0,
        // and the range from 0 with a count of units covers it whole.
        target.MoveUnequippedEntries(source, source.GetElement(0), 0, units);
        benchmark::DoNotOptimize(target.GetTotalItemCount());
    }
    state.SetItemsProcessed(state.iterations() * units);
}
BENCHMARK(BM_InventoryMoveUnequippedEntries)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_VectorRangeEraseAndAppend(benchmark::State& state)
{
    const int units = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<PlainUnit> source(units, PlainUnit{10.0f, false}), target;
        state.ResumeTiming();
        // Append copies every record, then the erase leaves the source empty, giving the same end
        // state as a move between inventories.
        target.insert(target.end(), source.begin(), source.end());
        source.erase(source.begin(), source.end());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * units);
}
BENCHMARK(BM_VectorRangeEraseAndAppend)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_MemmoveUnits(benchmark::State& state)
{
    const int units = static_cast<int>(state.range(0));
    // Memmove leaves its source intact, so one pair of buffers serves every pass and no pause is
    // needed.
    std::vector<PlainUnit> source(units, PlainUnit{10.0f, false}), target(units);
    for (auto _ : state)
    {
        std::memmove(target.data(), source.data(), sizeof(PlainUnit) * units);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * units);
}
BENCHMARK(BM_MemmoveUnits)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_SortEntriesByHPEqual(benchmark::State& state)
{
    InstallItem();
    const int units = 10000;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new stack for each pass, so that every sort starts from the order of creation and not
        // from the result of the previous sort.
        OstrakInventoryElement element(gOstrakItemConfig.GetEntryByName(ItemName()), units);
        state.ResumeTiming();
        element.SortEntriesByHP();
        benchmark::DoNotOptimize(element.GetEntry(0).HP);
    }
    state.SetItemsProcessed(state.iterations() * units);
}
BENCHMARK(BM_SortEntriesByHPEqual)->Unit(benchmark::kMillisecond);

void BM_StdSortEqual(benchmark::State& state)
{
    const int units = 10000;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<PlainUnit> v(units, PlainUnit{10.0f, false});
        state.ResumeTiming();
        // The comparison must be strict: for equal HP it returns false both ways, as std::sort
        // requires. The order std::sort leaves equal units in is unspecified, so this is a
        // reference for speed and not for order.
        std::sort(v.begin(), v.end(), [](const PlainUnit& a, const PlainUnit& b) { return a.HP < b.HP; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * units);
}
BENCHMARK(BM_StdSortEqual)->Unit(benchmark::kMillisecond);
}  // namespace
