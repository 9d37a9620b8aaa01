// One round of the trading screen's judging: the trader's trading component
// asked for the value of each of 16 offered slots (OSTRAK_EVENT_EVALUATETRADEITEM,
// eight a side, each at its own condition) and then for its verdict on both
// offers (OSTRAK_EVENT_EVALUATETRADE), beside a plain loop computing the same
// single-precision values (0.2 + 0.8 f) x price. Reported: time per round.
#include <benchmark/benchmark.h>

#include <string>

#include "Core/GameConsole.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Items/OstrakTradingComponent.h"
#include "Ostrak/Items/OstrakTradingConfig.h"

namespace
{
const int kSlots = 16;

// A trader who takes everything, with a price per item and one grade.
struct TradeWorld
{
    OstrakTraderConfig Config;
    OstrakTradingComponent Component;
    OstrakInventoryContainer PlayerOffer, TraderOffer;
    NameString Names[kSlots];
    float Conditions[kSlots];

    TradeWorld()
    {
        gOstrakItemConfig.Clear();
        Config.AcceptsAllItems = true;
        OstrakTradingGrade grade;
        grade.Treshold = 1000;
        Config.OfferGrades.Add(grade);
        Config.OfferedItemGrades.Add(grade);
        Config.AcceptedItemGrades.Add(grade);
        Component.TraderConfig = &Config;
        // The whole item configuration first, as the game loads it: an
        // inventory keeps pointers to the entries, which a growing list moves.
        for (int i = 0; i < kSlots; ++i)
        {
            OstrakItemElementConfig item;
            item.Name = NameString(("Goods" + std::to_string(i)).c_str());
            item.Value = 0.5f + 0.37f * float(i);
            gOstrakItemConfig.Entries.Add(item);
            Names[i] = item.Name;
        }
        for (int i = 0; i < kSlots; ++i)
        {
            Conditions[i] = float(i % 5) / 4.0f;
            OstrakTraderItemValue& value = Component.GetOrAddItemValue(Names[i]);
            value.SellMultiplier = 1.3f;
            value.BuyMultiplier = 0.7f;
            (i < kSlots / 2 ? PlayerOffer : TraderOffer).AddItems(Names[i], 1 + i % 3);
        }
    }
    ~TradeWorld() { gOstrakItemConfig.Clear(); }
};

void BM_TradeEvaluationRound16(benchmark::State& state)
{
    TradeWorld world;
    for (auto _ : state)
    {
        float total = 0.0f;
        for (int i = 0; i < kSlots; ++i)
        {
            OstrakTradeItemEvaluation value;
            value.Name = world.Names[i];
            value.TraderSells = i >= kSlots / 2;
            value.Condition = world.Conditions[i];
            world.Component.HandleEvent(nullptr, OSTRAK_EVENT_EVALUATETRADEITEM, &value, nullptr);
            total += value.Value;
        }
        OstrakTradeEvaluation verdict;
        verdict.PlayerOffer = SafePointer<OstrakInventoryContainer>(&world.PlayerOffer);
        verdict.TraderOffer = SafePointer<OstrakInventoryContainer>(&world.TraderOffer);
        world.Component.HandleEvent(nullptr, OSTRAK_EVENT_EVALUATETRADE, &verdict, nullptr);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(verdict.Accepted);
        GameConsole::Flush();
    }
    state.SetItemsProcessed(state.iterations() * kSlots);
}
BENCHMARK(BM_TradeEvaluationRound16)->Unit(benchmark::kMicrosecond);

// The reference: the same values from the same prices in a plain loop.
void BM_TradeValuesPlainLoop16(benchmark::State& state)
{
    TradeWorld world;
    float prices[kSlots];
    for (int i = 0; i < kSlots; ++i)
    {
        const OstrakTraderItemValue* value = world.Component.FindItemValue(world.Names[i]);
        prices[i] = i >= kSlots / 2 ? value->GetSellPrice() : value->GetBuyPrice();
    }
    for (auto _ : state)
    {
        float total = 0.0f;
        for (int i = 0; i < kSlots; ++i)
            total += prices[i] * (0.2f + 0.8f * world.Conditions[i]);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSlots);
}
BENCHMARK(BM_TradeValuesPlainLoop16)->Unit(benchmark::kMicrosecond);
}  // namespace
