// One update of a dweller's two target lists with 10 enemies in sight (the
// distance and probability texts, the distant-combat query to the dweller's
// combat stand-in, the list bookkeeping), beside a plain loop doing the same
// snprintf("%.0f") calls and event sends for 10 enemies. Figures per enemy
// (items processed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Ostrak/Components/OstrakDwellerControllerComponent.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakHudScreen.h"

namespace
{
const int kEnemies = 10;

// Answers the distant-combat query as the combat component will.
class CombatAnswer : public OstrakComponent
{
public:
    CombatAnswer() { EventList.Add(OSTRAK_EVENT_CALCULATEDISTANTCOMBAT); }
    void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
    {
        static_cast<OstrakDistantCombatQuery*>(data)->Probability = 0.625f;
    }
};

struct World
{
    World()
    {
        OstrakScene::Create(NameString(), NameString());
        Dweller = new OstrakGameEntity();
        Dweller->GetHost().AddComponent(new CombatAnswer());
        Controller = static_cast<OstrakDwellerControllerComponent*>(Config.CreateComponent());
        Dweller->GetHost().AddComponent(Controller);
        for (int i = 0; i < kEnemies; ++i)
        {
            auto* enemy = new OstrakGameEntity();
            enemy->AddTag(NameString("Enemy"));
            enemy->SetGlobalPosition3(1.0f + i, 0.0f, 0.5f * i);
            Enemies.push_back(enemy);
            Entity* target = enemy;
            Dweller->GetHost().SendEvent(OSTRAK_EVENT_TARGETINSIGHTRANGE, &target, true);
        }
    }
    ~World()
    {
        delete Dweller;
        for (OstrakGameEntity* enemy : Enemies)
            delete enemy;
        OstrakScene::Destroy();
    }
    OstrakDwellerControllerConfig Config;
    OstrakGameEntity* Dweller = nullptr;
    OstrakDwellerControllerComponent* Controller = nullptr;
    std::vector<OstrakGameEntity*> Enemies;
};

void BM_DwellerTargetListsUpdate10Enemies(benchmark::State& state)
{
    World world;
    for (auto _ : state)
        world.Controller->UpdateTargets(0.1f);
    benchmark::DoNotOptimize(world.Controller->GetCloseCombatTargets()->Size());
    state.SetItemsProcessed(state.iterations() * kEnemies);
}
BENCHMARK(BM_DwellerTargetListsUpdate10Enemies)->Unit(benchmark::kMicrosecond);

// The reference: the same two texts and the same query per enemy.
void BM_PlainSnprintfAndQueryLoop10Enemies(benchmark::State& state)
{
    World world;
    const Vector from = world.Dweller->GetGlobalPosition();
    char distance[32];
    char probability[32];
    for (auto _ : state)
        for (OstrakGameEntity* enemy : world.Enemies)
        {
            const Vector d = enemy->GetGlobalPosition() - from;
            std::snprintf(distance, sizeof(distance), "%.0f", std::sqrt(d.Length2XZ()));
            OstrakDistantCombatQuery query;
            query.Target = enemy;
            world.Dweller->GetHost().SendEvent(OSTRAK_EVENT_CALCULATEDISTANTCOMBAT, &query, true);
            std::snprintf(probability, sizeof(probability), "%.0f%%", query.Probability * 100.0f);
            benchmark::DoNotOptimize(distance[0] + probability[0]);
        }
    state.SetItemsProcessed(state.iterations() * kEnemies);
}
BENCHMARK(BM_PlainSnprintfAndQueryLoop10Enemies)->Unit(benchmark::kMicrosecond);
}  // namespace
