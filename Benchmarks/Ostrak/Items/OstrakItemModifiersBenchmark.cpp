// One step of the parameter modifiers of 100 shelter items over 10 dwellers
// (each item's "Triggered" modifier applies once per step to every dweller),
// beside a plain loop of the same float additions. Figures per dweller
// update (items processed).
#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
// Times one modifier step for 100 items acting on 10 dwellers, or 1000 dweller updates a pass.
// ModifierScene replaces the global day settings and item config, creates the shelter scene and
// its entities, and works out the step length from the day settings. The benchmark then passes
// that step to TickModifiers on each item. The destructor tears the scene down and puts the day
// settings back, so later benchmarks see the values they started with.
const int kItems = 100;
const int kDwellers = 10;

struct ModifierScene
{
    OstrakItemEntityTemplate ItemTemplate, DwellerTemplate;
    std::vector<OstrakItemEntity*> Items;
    float Step = 0.0f;  // real seconds of one interval
    // The game's day as the sample's main configuration sets it (7 to 21 in
    // 1120 s): the modifiers read the time scale on every step.
    uint32_t SavedBegin = gOstrakMainParams.DayBeginHour, SavedEnd = gOstrakMainParams.DayEndHour;
    // Member initialisers run before the constructor body, so these fields capture the old
    // settings before they are overwritten there.
    float SavedDuration = gOstrakMainParams.DayDurationInSeconds;

    ModifierScene()
    {
        gOstrakMainParams.DayBeginHour = 7;
        gOstrakMainParams.DayEndHour = 21;
        gOstrakMainParams.DayDurationInSeconds = 1120.0f;
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        // Must come before the dweller loop, which adds to the scene through gOstrakScene.
        OstrakScene::Create(NameString(), NameString());
        // Starting from an empty config leaves the stove as its only entry. The destructor empties
        // the config too and does not bring earlier entries back.
        gOstrakItemConfig.Clear();
        OstrakItemElementConfig stove;
        stove.Name = NameString("BenchStove");
        // The config name, the shelter item name and the name of ItemTemplate are all the same
        // string, which ties the item entities to this entry.
        stove.ShelterItemName = NameString("BenchStove");
        OstrakShelterItemParameterModifier warmth;
        warmth.ParameterName = NameString("Heat");
        warmth.ParameterType = OstrakShelterItemParameterModifier::TYPE_TRIGGERED;
        warmth.Value = 0.5f;
        warmth.TimeInterval = 1.0f;
        stove.ParamModifiers.Add(warmth);
        gOstrakItemConfig.Entries.Add(stove);
        ItemTemplate.SetName("BenchStove");
        DwellerTemplate.SetName("BenchDweller");
        for (int i = 0; i < kDwellers; ++i)
        {
            OstrakItemEntity* dweller = static_cast<OstrakItemEntity*>(
                gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
            // The flag is added with OR, so groups the entity already has are kept.
            dweller->SetGroup(dweller->GetGroup() | OSTRAK_GROUP_DWELLER);
            gOstrakScene->AddDweller(dweller);
        }
        for (int i = 0; i < kItems; ++i)
        {
            OstrakItemEntity* item =
                static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&ItemTemplate, nullptr, Matrix::ONE, 0));
            // One runtime entry per item, to go with the single modifier in the stove's config.
            item->ParameterModifiers.Add(OstrakItemParameterModifierEntry());
            Items.push_back(item);
        }
        // Read only after the day settings are in place. Fourteen game hours in 1120 real seconds
        // is 45 times real time, so one game hour of 3600 seconds takes 80 real seconds, which is
        // the modifier's interval.
        Step = 3600.0f / gOstrakMainParams.GetDayTimeScale();
    }
    ~ModifierScene()
    {
        // The scene was handed the dwellers, so it goes before the entity manager clears them.
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gOstrakItemConfig.Clear();
        gOstrakMainParams.DayBeginHour = SavedBegin;
        gOstrakMainParams.DayEndHour = SavedEnd;
        gOstrakMainParams.DayDurationInSeconds = SavedDuration;
    }
};

void BM_TickModifiers(benchmark::State& state)
{
    ModifierScene scene;
    // Every pass advances by a full interval, so each modifier comes due once per pass instead of
    // mostly waiting.
    for (auto _ : state)
        for (OstrakItemEntity* item : scene.Items)
            benchmark::DoNotOptimize(item->TickModifiers(scene.Step));
    state.SetItemsProcessed(state.iterations() * kItems * kDwellers);
}
BENCHMARK(BM_TickModifiers)->Unit(benchmark::kMicrosecond);

void BM_TickModifiersPlainLoop(benchmark::State& state)
{
    std::vector<float> heat(kDwellers, 0.0f);
    for (auto _ : state)
    {
        // Same nesting as the real step: 100 items over 10 values, adding 100 * 0.5 = 50 to each
        // value per pass.
        for (int i = 0; i < kItems; ++i)
            for (float& value : heat)
                value += 0.5f;
        benchmark::DoNotOptimize(heat.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems * kDwellers);
}
BENCHMARK(BM_TickModifiersPlainLoop)->Unit(benchmark::kMicrosecond);
}  // namespace
