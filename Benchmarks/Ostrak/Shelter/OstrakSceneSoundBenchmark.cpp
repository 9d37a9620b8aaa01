// The scene's sound step over 256 running noises (none ends, none shows a
// ring) beside a plain loop doing the same timer arithmetic on an array of
// records: what the step adds is the walk over owned entries.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <vector>

#include "Ostrak/Flow/OstrakSoundParams.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"

namespace
{
constexpr int NOISES = 256;

bool NeverScavenging() { return false; }

void BM_SceneSound_TickSoundEntries(benchmark::State& bench)
{
    bool (*savedScavenging)() = OstrakSoundEntry::IsScavengingNight;
    OstrakSoundEntry::IsScavengingNight = &NeverScavenging;
    const DynArray<OstrakSoundParamsEntry> savedEntries = gOstrakSoundParams.Entries;
    OstrakSoundParamsEntry hum;
    hum.Name = "BenchHum";
    hum.Range = 5.0f;
    hum.Duration = -1.0f;  // until finished: the set stays the same
    hum.SFXRepeatTime = 2.0f;
    gOstrakSoundParams.Entries.Reset();
    gOstrakSoundParams.Entries.Add(hum);
    {
        OstrakScene scene;
        for (int i = 0; i < NOISES; ++i)
            scene.StartSound(Vector(float(i), 0.0f, 0.0f, 1.0f), nullptr, hum.Name, NameString());
        for (auto _ : bench)
        {
            scene.TickSoundEntries(1.0f / 30.0f);
            benchmark::ClobberMemory();
        }
        bench.SetItemsProcessed(int64_t(bench.iterations()) * scene.GetSoundEntryCount());
    }
    gOstrakSoundParams.Entries = savedEntries;
    OstrakSoundEntry::IsScavengingNight = savedScavenging;
}

struct PlainNoise
{
    float RepeatTimer = 0.0f;
    float RepeatInterval = 2.0f;
    float Duration = -1.0f;
    float Elapsed = 0.0f;
};

void BM_SceneSound_PlainLoop(benchmark::State& bench)
{
    std::vector<PlainNoise> noises(NOISES);
    const float dt = 1.0f / 30.0f;
    for (auto _ : bench)
    {
        int ended = 0;
        for (PlainNoise& n : noises)
        {
            n.RepeatTimer -= dt;
            if (n.RepeatTimer <= 0.0f)
                n.RepeatTimer = n.RepeatInterval > 0.0f ? n.RepeatInterval : FLT_MAX;
            if (n.Duration >= 0.0f)
            {
                n.Elapsed += dt;
                ended += n.Duration <= n.Elapsed;
            }
        }
        benchmark::DoNotOptimize(ended);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * NOISES);
}
}  // namespace

BENCHMARK(BM_SceneSound_TickSoundEntries);
BENCHMARK(BM_SceneSound_PlainLoop);
