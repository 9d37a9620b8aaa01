// The per-step update of 10000 game entities with five listening components
// each, beside a plain loop making the same virtual calls to the same
// components.
#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

namespace
{
// Times one update pass over a scene of game entities in two ways. GameEntityScene creates the
// entities and gives each host its counting components; one benchmark goes through each entity's
// Update, the other calls HandleEvent on the components directly. The handlers of both raise this
// one counter, which is never reset, so its value means nothing beyond keeping the calls
// observable.
int gHandled = 0;

class UpdateCounter : public OstrakComponent
{
public:
    UpdateCounter() { EventList.Add(OSTRAK_EVENT_UPDATE); }
    void HandleEvent(OstrakComponentHost*, uint32_t, void*, void*) override { ++gHandled; }
};

struct GameEntityScene
{
    OstrakGameEntityTemplate Template;
    std::vector<OstrakGameEntity*> Entities;

    GameEntityScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        Template.SetName("Bench/GameEntity");
        for (int i = 0; i < 10000; ++i)
        {
            auto* e = static_cast<OstrakGameEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
            for (int c = 0; c < 5; ++c)
                e->GetHost().AddComponent(new UpdateCounter());
            Entities.push_back(e);
        }
    }
    // The entities are cleared before Template, a member, is destroyed.
    ~GameEntityScene() { gEntityManager.Clear(); }
};

void BM_GameEntityUpdate(benchmark::State& state)
{
    GameEntityScene scene;
    for (auto _ : state)
        for (OstrakGameEntity* e : scene.Entities)
            e->Update();
    benchmark::DoNotOptimize(gHandled);
    // An item here is one entity, not one listener call, so the time per item covers all five
    // components.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_GameEntityUpdate)->Unit(benchmark::kMillisecond);

void BM_GameEntityPlainVirtualCalls(benchmark::State& state)
{
    GameEntityScene scene;
    // The pointers are gathered into one flat list before timing, leaving the hosts and their
    // component lists out of the measured loop.
    std::vector<OstrakComponent*> components;
    for (OstrakGameEntity* e : scene.Entities)
        for (OstrakComponent* c : e->GetHost().GetComponents())
            components.push_back(c);
    for (auto _ : state)
        for (OstrakComponent* c : components)
            c->HandleEvent(nullptr, OSTRAK_EVENT_UPDATE, nullptr, nullptr);
    benchmark::DoNotOptimize(gHandled);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_GameEntityPlainVirtualCalls)->Unit(benchmark::kMillisecond);
}  // namespace
