// A night's raid: ResolveNight with 20 dwellers (10 guards, 10 asleep),
// 20 wounds and a 300-element store raided at random for a budget of 150,
// beside a plain loop making the same multiply-with-carry draws, wounds and
// unit removals on plain arrays. Both restock the store every iteration.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Core/RandomSeed.h"
#include "Ostrak/Components/OstrakShelterAttackSystem.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// The store holds 300 x 2 = 600 units with an average value of 2.5, 1500 in all, so a budget of
// 150 takes about a tenth and cannot empty it.
const int kDwellers = 20;
const int kElements = 300;
const int kUnits = 2;
const float kBudget = 150.0f;

NameString ItemName(int i) { return NameString(("Item" + std::to_string(i)).c_str()); }

// Stands in for a dweller's job: it answers the state question with a fixed number. It writes an
// int32_t through the data pointer, so the sender has to pass one; no other event is listed.
class NightJob : public OstrakComponent
{
public:
    explicit NightJob(int32_t state) : State(state) { EventList.Add(OSTRAK_EVENT_GET_DWELLER_STATE_INFO); }
    const char* GetClassName() const override { return "NightJob"; }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        *static_cast<int32_t*>(data) = State;
    }
    int32_t State;
};

// Fills the global tables with a small fixed game. The old tables are copied into the Saved
// members before being cleared and copied back by the destructor, so later benchmarks find them as
// they were.
struct World
{
    World()
    {
        OstrakScene::Create(NameString(), NameString());
        SavedItems = gOstrakItemConfig.Entries;
        SavedLoss = gOstrakScenariosConfig.ShelterAttackConfig.LossRules;
        SavedSummer = gOstrakScenariosConfig.Summer.StolenItemsDefinitions;
        SavedStock = gOstrakGlobalState.GlobalInventory;
        gOstrakScenariosConfig.Summer.StolenItemsDefinitions.Clear();
        gOstrakGlobalState.IsWinter = false;
        gOstrakItemConfig.Entries.Clear();
        for (int i = 0; i < kElements; ++i)
        {
            Names.push_back(ItemName(i));
            OstrakItemElementConfig item;
            item.Name = Names.back();
            item.StackSize = 100;
            // Values run 1, 2, 3, 4 and repeat, the same formula the plain loop uses.
            item.Value = float(1 + i % 4);
            gOstrakItemConfig.Entries.Add(item);
        }
        ShelterAttackLossData row;
        ShelterAttackLossEntry outcome;
        outcome.StolenItemsValue = kBudget;
        for (int d = 0; d < kDwellers; ++d)
            outcome.Wounds.Add(float(d % 3) + 0.5f);
        row.LossEntries.Add(outcome);
        gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Clear();
        gOstrakScenariosConfig.ShelterAttackConfig.LossRules.Add(row);
        for (int d = 0; d < kDwellers; ++d)
        {
            auto* dweller = new OstrakItemEntity();
            dweller->SetParameterValue(NameString("Wounded"), 0, 0.0f);
            // Even dwellers report state 2 and odd ones 0, ten of each.
            dweller->GetHost().AddComponent(new NightJob(d % 2 == 0 ? 2 : 0));
            gOstrakScene->AddDweller(dweller);
            Dwellers.push_back(dweller);
        }
        AddCharacters();
        ShelterAttackRule rule;
        rule.ValidFromDay = 0;
        rule.ValidToDay = 1000;
        // Equal limits leave no spread in the interval between attacks.
        rule.MinIntervalBetweenAttacks = 1;
        rule.MaxIntervalBetweenAttacks = 1;
        ShelterAttackPower power;
        power.AttackPower = 3;
        rule.PowerRules.Add(power);
        System.GetAttackRules().Add(rule);
        // The day lies inside the rule's range of 0 to 1000 and matches the NextAttackOn value
        // that the benchmark sets.
        gOstrakGlobalState.CurrentDay = 5;
    }
    ~World()
    {
        gOstrakDiary.Clear();
        // The scene was handed the dweller pointers, so it is destroyed before the dwellers they
        // point to are deleted.
        OstrakScene::Destroy();
        for (OstrakItemEntity* dweller : Dwellers)
            delete dweller;
        gOstrakItemConfig.Entries = SavedItems;
        gOstrakScenariosConfig.ShelterAttackConfig.LossRules = SavedLoss;
        gOstrakScenariosConfig.Summer.StolenItemsDefinitions = SavedSummer;
        gOstrakGlobalState.GlobalInventory = SavedStock;
    }
    // The diary knows every dweller, as in a game (the night's wounds are
    // told about them).
    void AddCharacters() const
    {
        for (OstrakItemEntity* dweller : Dwellers)
        {
            OstrakPersonalInfo record;
            record.CharacterGUID = dweller->GetGUID();
            gOstrakDiary.AddCharacter(record);
        }
    }
    void Restock() const
    {
        // Emptied first, because appending to what the last raid left would make the store grow
        // from night to night. The method can be const since it changes only global state.
        gOstrakGlobalState.GlobalInventory.Elements.Clear();
        for (const NameString& name : Names)
            gOstrakGlobalState.GlobalInventory.AppendElement(name, kUnits);
    }

    std::vector<NameString> Names;
    std::vector<OstrakItemEntity*> Dwellers;
    OstrakShelterAttackSystem System;
    DynArray<OstrakItemElementConfig> SavedItems;
    DynArray<ShelterAttackLossData> SavedLoss;
    DynArray<OstrakStolenItemDefinition> SavedSummer;
    OstrakInventoryContainer SavedStock;
};

void BM_ShelterAttackResolveNight(benchmark::State& state)
{
    World world;
    for (auto _ : state)
    {
        // Restocking is inside the timed part, and the plain loop pays for refilling its arrays in
        // the same way.
        world.Restock();
        // Set again for each night so that the rule is due on the current day 5, whatever the
        // previous night left in it.
        world.System.GetAttackRules()[0].NextAttackOn = 5;
        world.System.ResolveNight();
        // Keeps the diary from growing over the iterations. The dwellers' records are added again
        // right after, so the next night can find them.
        gOstrakDiary.Clear();
        world.AddCharacters();
        benchmark::DoNotOptimize(world.System.GetStolenValue());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShelterAttackResolveNight);

void BM_ShelterAttackPlainLoop(benchmark::State& state)
{
    // Wounds add up over the iterations, while units and taken are refilled in each one.
    std::vector<float> wounded(kDwellers, 0.0f);
    std::vector<int> units;
    std::vector<float> values;
    std::vector<int> taken;
    for (int i = 0; i < kElements; ++i)
        values.push_back(float(1 + i % 4));
    for (auto _ : state)
    {
        units.assign(kElements, kUnits);
        taken.assign(kElements, 0);
        gRandomSeed.MultiplyCarryRandom();  // power
        gRandomSeed.MultiplyCarryRandom();  // outcome
        // A random first dweller, with wrap-around, so each is wounded exactly once per night.
        // With start 18 the wounds go to 18, 19, 0, 1 and so on, and dweller 0 gets the third one,
        // 2.5.
        const uint32_t start = gRandomSeed.MultiplyCarryRandom() % kDwellers;
        for (int d = 0; d < kDwellers; ++d)
            wounded[(start + d) % kDwellers] += float(d % 3) + 0.5f;
        float budget = kBudget;
        int failures = 0;
        // Holds the indices of elements that still have units, so a draw cannot land on an
        // exhausted one.
        std::vector<int> live(kElements);
        for (int i = 0; i < kElements; ++i)
            live[i] = i;
        while (budget > 0.0f && !live.empty() && failures < int(live.size()))
        {
            // The loop condition guarantees that live is not empty, so the modulo never divides by
            // zero.
            const int k = int(gRandomSeed.MultiplyCarryRandom() % uint32_t(live.size()));
            const int e = live[k];
            // A drawn item dearer than what is left ends the raid instead of causing another draw:
            // with 2 left, drawing a value of 3 stops it. This also keeps the budget from going
            // below zero.
            if (values[e] > budget)
                break;
            budget -= values[e];
            ++taken[e];
            if (--units[e] == 0)
            {
                // Removes by overwriting with the last index, which takes constant time but does
                // not keep the order: taking k = 0 out of {4, 7, 9} leaves {9, 7}. The order is
                // free to change because the draws are random.
                live[k] = live.back();
                live.pop_back();
            }
        }
        benchmark::DoNotOptimize(budget);
        benchmark::DoNotOptimize(wounded.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShelterAttackPlainLoop);
}  // namespace
