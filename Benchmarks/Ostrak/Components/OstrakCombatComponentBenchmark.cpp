// The ranged chances of 20 shooters against 10 targets through
// OSTRAK_EVENT_CALCULATEDISTANTCOMBAT, beside a plain loop doing the same
// cos/clamp arithmetic on the same positions; and a hit of REDUCEHP sent to
// 500 characters, beside a direct loop doing the same subtraction. Figures
// per shot and per hit (items processed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Ostrak/Components/OstrakCombatComponent.h"
#include "Ostrak/Components/OstrakHPComponent.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"

namespace
{
// With these sizes one pass over the shooters and targets is 20 x 10 = 200 shots, and one pass
// over the wounded is 500 hits. The item counts are built from the same constants, so the loops
// and the per-item figures change together.
const int kShooters = 20;
const int kTargets = 10;
const int kCharacters = 500;

// Both shooting benchmarks build their own copy of this world, so they work on identical positions
// and weapon numbers. The entities are held as raw pointers and belong to this struct.
struct Shooting
{
    Shooting()
    {
        OstrakScene::Create(NameString(), NameString());
        // The plain loop turns these into a factor min(C * max(cos(d * A + B), 0), Max), with the
        // angle held at a quarter turn. At distance 2 the angle is 0.4 and 1.1 * 0.921 = 1.013 is
        // cut to 0.9. The factor reaches zero near distance 13.7, where 0.1 * d + 0.2 = 1.57, so
        // the set covers the cap, the slope and the zero tail.
        Rifle.CombatSinA = 0.1f;
        Rifle.CombatSinB = 0.2f;
        Rifle.CombatSinC = 1.1f;
        Rifle.CombatSinMax = 0.9f;
        for (int i = 0; i < kShooters; ++i)
        {
            auto* shooter = new OstrakGameEntity();
            shooter->SetGroup(OSTRAK_GROUP_DWELLER);
            // Shooters run from x = 0 down to -19 and targets from 2 up to 11, which gives
            // distances from 2 to 30.
            shooter->SetGlobalPosition3(-1.0f * i, 0.0f, 0.0f);
            shooter->GetHost().AddComponent(Config.CreateComponent());
            // The blackboard record keeps a pointer to the Rifle member, so the weapon has to
            // outlive the shooters. It does, because members are destroyed only after the
            // destructor body has deleted the entities.
            shooter->GetBlackboard().GetCarriedItem(NameString("CarriedItem"))->ItemConfig = &Rifle;
            Shooters.push_back(shooter);
        }
        for (int i = 0; i < kTargets; ++i)
        {
            auto* target = new OstrakGameEntity();
            target->SetGroup(OSTRAK_GROUP_ENEMY);
            target->SetGlobalPosition3(2.0f + i, 0.0f, 0.0f);
            Targets.push_back(target);
        }
    }
    // The entities go first, while the scene they were created under still exists.
    ~Shooting()
    {
        for (OstrakGameEntity* e : Shooters)
            delete e;
        for (OstrakGameEntity* e : Targets)
            delete e;
        OstrakScene::Destroy();
    }
    OstrakCombatComponentConfig Config;
    OstrakItemElementConfig Rifle;
    std::vector<OstrakGameEntity*> Shooters;
    std::vector<OstrakGameEntity*> Targets;
};

void BM_DistantCombat20Shooters10Targets(benchmark::State& state)
{
    Shooting world;
    float sum = 0.0f;
    for (auto _ : state)
        for (OstrakGameEntity* shooter : world.Shooters)
            for (OstrakGameEntity* target : world.Targets)
            {
                // A new query for each pair keeps one answer from leaking into the next. The
                // handler writes into this stack object through the event's data pointer, and the
                // result is read as soon as SendEvent returns.
                OstrakDistantCombatQuery query;
                query.Target = target;
                shooter->GetHost().SendEvent(OSTRAK_EVENT_CALCULATEDISTANTCOMBAT, &query, true);
                sum += query.Probability;
            }
    // Using the sum after the loop keeps the compiler from dropping the additions as dead code.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kShooters * kTargets);
}
BENCHMARK(BM_DistantCombat20Shooters10Targets)->Unit(benchmark::kMicrosecond);

// The reference: the weapon curve and clamp alone on the same distances.
void BM_PlainCosClampLoop20Shooters10Targets(benchmark::State& state)
{
    Shooting world;
    const OstrakMainParams& mp = gOstrakMainParams;
    const OstrakItemElementConfig& w = world.Rifle;
    float sum = 0.0f;
    for (auto _ : state)
        for (OstrakGameEntity* shooter : world.Shooters)
            for (OstrakGameEntity* target : world.Targets)
            {
                const Vector s = shooter->GetGlobalPosition(), t = target->GetGlobalPosition();
                // Distance is taken in the x/z plane, so a difference in y would not count.
                const float d = std::sqrt((s.x - t.x) * (s.x - t.x) + (s.z - t.z) * (s.z - t.z));
                float p = world.Config.BaseHitProbability + mp.HitProbModTargetNotInCombat;
                // The angle is capped just above a quarter turn, because past it the cosine would
                // fall to -1 and later rise again, giving far targets a chance. At distance 30 the
                // angle 3.2 becomes 1.5708, the cosine is a hair below zero and the inner max
                // makes it 0, so only MinHitProb decides the result.
                p *= std::min(w.CombatSinC * std::max(std::cos(std::min(d * w.CombatSinA + w.CombatSinB, 1.5708f)), 0.0f),
                              w.CombatSinMax);
                sum += std::min(std::max(p, mp.MinHitProb), mp.MaxHitProb);
            }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kShooters * kTargets);
}
BENCHMARK(BM_PlainCosClampLoop20Shooters10Targets)->Unit(benchmark::kMicrosecond);

// Each character is reachable in two ways: through its host for the event path and through the
// kept component pointer for the direct path. Only the characters are deleted here; the component
// pointers are borrowed and must not be used after that.
struct Wounded
{
    Wounded()
    {
        OstrakScene::Create(NameString(), NameString());
        // At 0.001 per hit it would take 10^12 hits to use up this much health, so a long run
        // stays on the path of a character who survives.
        Config.Health = 1.0e9f;
        for (int i = 0; i < kCharacters; ++i)
        {
            auto* character = new OstrakGameEntity();
            auto* hp = static_cast<OstrakHPComponent*>(Config.CreateComponent());
            character->GetHost().AddComponent(hp);
            Characters.push_back(character);
            Components.push_back(hp);
        }
    }
    ~Wounded()
    {
        for (OstrakGameEntity* e : Characters)
            delete e;
        OstrakScene::Destroy();
    }
    OstrakHPComponentConfig Config;
    std::vector<OstrakGameEntity*> Characters;
    std::vector<OstrakHPComponent*> Components;
};

void BM_ReduceHPDispatch500Characters(benchmark::State& state)
{
    Wounded world;
    for (auto _ : state)
    {
        for (OstrakGameEntity* character : world.Characters)
        {
            // The record is rebuilt for each hit, so its setup is part of the measured cost.
            OstrakHitRecord hit;
            hit.Damage = 0.001f;
            hit.NoHitVisualization = true;
            character->GetHost().SendEvent(OSTRAK_EVENT_REDUCEHP, &hit, true);
        }
        // The recent-hit lists would grow without the update's ageing.
        state.PauseTiming();
        // The clearing sits between pause and resume, so it stays out of the time per hit.
        for (OstrakGameEntity* character : world.Characters)
            character->GetBlackboard().GetHPReducers(NameString("HPReducers"))->Clear();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(world.Components[0]->CurrentHP);
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_ReduceHPDispatch500Characters)->Unit(benchmark::kMicrosecond);

// The reference: the subtraction on the same components, called directly.
void BM_DirectSubtraction500Characters(benchmark::State& state)
{
    Wounded world;
    for (auto _ : state)
        for (OstrakHPComponent* hp : world.Components)
        {
            hp->CurrentHP -= 0.001f;
            // Marking the value inside the loop forces each subtraction to be carried out;
            // otherwise the compiler could merge the work of several iterations.
            benchmark::DoNotOptimize(hp->CurrentHP);
        }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_DirectSubtraction500Characters)->Unit(benchmark::kMicrosecond);
}  // namespace
