// One logic step of the game's triggers: 200 characters that all moved
// since the last step against 50 box triggers with enter, stay and leave
// messages (the engine's check reports the enters and leaves, the game's
// triggers count them in the blackboards, then each trigger ends its
// pulses), beside a plain loop making the same inside tests of every
// character against every trigger.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTriggerSupport.h"
#include "Ostrak/Components/OstrakTriggerEntity.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"

namespace
{
struct GameTriggerScene
{
    OstrakTriggerTemplate Box;
    OstrakGameEntityTemplate Character;
    std::vector<OstrakTriggerEntity*> Triggers;
    std::vector<Entity*> Characters;

    GameTriggerScene()
    {
        gEntityManager.Init(BoundingBox4(Vector(-100, -25, -100, 1), Vector(100, 200, 100, 1)), 25.0f);
        EntityTriggerSupport::EnableTriggerChecks();
        Box.StaticBoundingBox = BoundingBox4(Vector(-6, -4, -6, 1), Vector(6, 4, 6, 1));
        Character.ActivatesTriggers = true;
        Character.StaticBoundingBox = BoundingBox4(Vector(-0.5f, 0, -0.5f, 1), Vector(0.5f, 2, 0.5f, 1));
        std::mt19937 random(11);
        std::uniform_real_distribution<float> place(-90.0f, 90.0f);
        for (int i = 0; i < 50; ++i)
        {
            Matrix m;
            m.LoadTranslationXYZ(place(random), 0, place(random));
            auto* trigger = static_cast<OstrakTriggerEntity*>(
                gEntityManager.CreateEntity(&Box, nullptr, m, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT));
            trigger->OnEnterMessage = NameString("Entered");
            trigger->OnStayMessage = NameString("Inside");
            trigger->OnLeaveMessage = NameString("Left");
            Triggers.push_back(trigger);
        }
        for (int i = 0; i < 200; ++i)
        {
            Matrix m;
            m.LoadTranslationXYZ(place(random), 0, place(random));
            Entity* e = gEntityManager.CreateEntity(&Character, nullptr, m, ENTITYCREATION_DONOTCREATERENDERINGCONTEXT);
            e->Entity::OnInit();
            Characters.push_back(e);
        }
        EntityTriggerSupport::CheckTriggerTable();
    }
    ~GameTriggerScene()
    {
        gEntityManager.Clear();
        EntityTriggerSupport::ClearTriggerTable();
    }
    // Two units to and fro: characters near an edge cross it every step.
    void MoveAll(int step)
    {
        const float dx = (step & 1) ? 2.0f : -2.0f;
        for (Entity* e : Characters)
        {
            const Vector& p = e->GetGlobalPosition();
            e->SetGlobalPosition3(p.x + dx, p.y, p.z);
        }
    }
};

void BM_OstrakTriggerStep(benchmark::State& state)
{
    GameTriggerScene scene;
    int step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.MoveAll(step++);
        state.ResumeTiming();
        EntityTriggerSupport::CheckTriggerTable();
        for (OstrakTriggerEntity* trigger : scene.Triggers)
            trigger->UpdateMessages();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_OstrakTriggerStep)->Unit(benchmark::kMicrosecond);

void BM_OstrakTriggerPlainInsideLoop(benchmark::State& state)
{
    GameTriggerScene scene;
    int inside = 0;
    int step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.MoveAll(step++);
        state.ResumeTiming();
        for (Entity* e : scene.Characters)
            for (OstrakTriggerEntity* t : scene.Triggers)
                inside += t->IsInside(e);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_OstrakTriggerPlainInsideLoop)->Unit(benchmark::kMicrosecond);
}  // namespace
