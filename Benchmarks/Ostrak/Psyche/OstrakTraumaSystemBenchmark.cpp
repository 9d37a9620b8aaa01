// The daily trauma check of 20 dwellers against 24 effects in 3 passes (no
// effect strikes, so every pass runs) beside a plain loop making the same
// powf calls and linear congruential draws.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Core/RandomSeed.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Psyche/OstrakTraumaEffectData.h"
#include "Ostrak/Psyche/OstrakTraumaSystem.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
// Runs the trauma check on a scene and effect list that World installs in the global objects and
// takes out again afterwards. The plain loop needs no World: it reads the two scale factors from
// the global configuration and repeats the arithmetic for the same number of dwellers, effects and
// passes. Both count 480 dweller-effect pairs per iteration, so their item rates can be compared
// directly.
const int kDwellers = 20;
const int kEffects = 24;
const int kPasses = 3;
const float kDepressed = 60.0f;

// Adults at "Depressed" 60 and effects any adult may suffer, each with a
// curve so flat that a draw practically never meets it.
struct World
{
    World()
    {
        OstrakScene::Create(NameString(), NameString());
        // Puts the configuration's own effects aside in the empty Saved list, so the check sees
        // just the 24 made here.
        std::swap(Saved, gOstrakEmotionalInfluenceConfig.TraumaEffects);
        const uint32_t ids[] = {OSTRAK_TRAUMA_CRY, OSTRAK_TRAUMA_PROTECTORLEFT, OSTRAK_TRAUMA_AFFRAY};
        for (int e = 0; e < kEffects; ++e)
        {
            auto* record = new OstrakTraumaEffectData();
            // Identifier and pass both follow e modulo 3, so a pass holds eight effects of a
            // single kind; pass 0, for example, has the crying ones.
            record->EffectId = ids[e % 3];
            record->ProcessingPass = static_cast<uint32_t>(e % kPasses);
            OstrakTraumaEffectPsycheData curve;
            curve.MinDepressionToHappen = 50;
            curve.MinDepressionProbability = 1e-9f;
            curve.MaxDepressionProbability = 1e-9f;
            record->EffectPsycheProbabilites.Add(curve);
            gOstrakEmotionalInfluenceConfig.TraumaEffects.Add(record);
        }
        for (int d = 0; d < kDwellers; ++d)
        {
            auto* dweller = new OstrakItemEntity();
            dweller->SetParameterValue(NameString("Depressed"), 0, kDepressed);
            dweller->SetParameterValue(NameString("Morale"), 1, 0.0f);
            gOstrakScene->AddDweller(dweller);
            Dwellers.push_back(dweller);
        }
    }
    // The order matters: the records made here are deleted and the list cleared while it is still
    // installed. Swapping first would delete the effects that were put aside.
    ~World()
    {
        OstrakScene::Destroy();
        for (OstrakItemEntity* dweller : Dwellers)
            delete dweller;
        for (OstrakTraumaEffectData* record : gOstrakEmotionalInfluenceConfig.TraumaEffects)
            delete record;
        gOstrakEmotionalInfluenceConfig.TraumaEffects.Clear();
        std::swap(Saved, gOstrakEmotionalInfluenceConfig.TraumaEffects);
    }
    std::vector<OstrakItemEntity*> Dwellers;
    DynArray<OstrakTraumaEffectData*> Saved;
};

void BM_TraumaDailyCheck(benchmark::State& state)
{
    World world;
    for (auto _ : state)
        gOstrakTraumaSystem.OnDayBegin();
    state.SetItemsProcessed(state.iterations() * kDwellers * kEffects);
}
BENCHMARK(BM_TraumaDailyCheck);

void BM_TraumaPlainLoop(benchmark::State& state)
{
    const float lsf = gOstrakEmotionalInfluenceConfig.LinearScaleFactor;
    const float pf = gOstrakEmotionalInfluenceConfig.ParabolicFactor;
    // Being volatile, the weight is read anew for each use, which keeps the compiler from
    // computing the powf calls once and reusing them.
    volatile float minWeight = 1e-9f;
    for (auto _ : state)
    {
        int struck = 0;
        for (int pass = 0; pass < kPasses; ++pass)
            for (int d = 0; d < kDwellers; ++d)
            {
                float sum = 0.0f;
                // Pass 1 adds up effects 1, 4, up to 22. One draw then decides for the whole sum,
                // giving 60 draws and 960 powf calls per iteration.
                for (int e = pass; e < kEffects; e += kPasses)
                    sum += lsf * (powf((100.0f - kDepressed) * minWeight, pf) +
                                  powf(minWeight * (kDepressed - 50.0f), pf));
                struck += gRandomSeed.CongruentialRandom() * 100.0f < sum;
            }
        benchmark::DoNotOptimize(struck);
    }
    state.SetItemsProcessed(state.iterations() * kDwellers * kEffects);
}
BENCHMARK(BM_TraumaPlainLoop);
}  // namespace
