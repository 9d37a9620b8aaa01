// One director step with 32 main and 32 secondary ambience entries and the
// radio fading, beside a plain loop over the same 64 volume updates. The
// voices go nowhere: the step's own bookkeeping is measured.
#include <benchmark/benchmark.h>

#include <string>

#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/OstrakSoundGroupsParams.h"

namespace
{
// Measures one director step while its fades are still running, with no audio behind it. The
// benchmark fills the director with 32 main and 32 secondary ambience entries plus the radio, then
// moves a hand-driven clock forward before each Tick. SilentOutput takes the director's voice
// calls and drops them, keeping the volumes observable so the work is not optimised away. The
// plain loop sends 2 * 32 interpolated volumes through the same output class as a floor.
constexpr int Entries = 32;

// Time moves only when a benchmark adds to it, so the fade position depends on the iteration count
// and not on how fast the machine runs.
double gBenchNow = 0.0;
double BenchClock() { return gBenchNow; }

class SilentOutput : public OstrakMusicDirectorOutput
{
public:
    uint32_t PlayEntry(const NameString&, Entity*, uint32_t, const DynArray<NameString>*) override { return ++Next; }
    void PauseVoice(uint32_t, Entity*, float) override {}
    void ResumeVoice(uint32_t, Entity*, float) override {}
    void SetVoiceVolume(uint32_t, Entity*, float volume, float) override { benchmark::DoNotOptimize(volume); }
    void StopVoice(uint32_t, Entity*, float) override {}
    void SetChannelVolume(uint32_t, float volume, float) override { benchmark::DoNotOptimize(volume); }
    uint32_t PlayFile(const char*, const SoundParamWrapper&) override { return ++Next; }
    // Shared by both play calls and raised before it is returned, so handles start at 1 and differ
    // between entries and files.
    uint32_t Next = 0;
};

OstrakSoundGroupsParamsEntry* LongGroup(const char* name)
{
    auto* group = new OstrakSoundGroupsParamsEntry();
    group->Name = NameString(name);
    // Emptied first, so the two keys added below are the only ones on the curve.
    group->FadeCurves.Keys.Reset();
    group->FadeCurves.KeyTimes.Reset();
    group->FadeCurves.KeyFlags.Reset();
    group->FadeCurves.AddKey(Vector(0, 1, 0, 0), -1, 0.0f);
    group->FadeCurves.AddKey(Vector(1, 0, 0, 0), -1, 1.0e6f);  // never ends while measured
    return group;
}

void BM_MusicDirectorTick(benchmark::State& state)
{
    OstrakSoundGroupsParams groups;
    groups.Groups.Add(LongGroup("Amb"));
    groups.Groups.Add(LongGroup("RADIO"));
    SoundEntryParams params;
    SoundEntrySoundList list;
    list.Group = NameString("Amb");
    list.Sounds.Add(NameString("amb.wav"));
    params.Lists.Add(list);
    SilentOutput output;
    // Declared after groups and output, so it is destroyed before the objects it was pointed at.
    OstrakMusicDirector director;
    director.SetClock(&BenchClock);
    director.SetSoundGroups(&groups);
    director.SetOutput(&output);
    gBenchNow = 0.0;
    for (int i = 0; i < Entries; ++i)
    {
        const std::string name = "Amb" + std::to_string(i);
        // Each name is registered before the director is asked to play it; the secondary loop
        // below reuses the same 32 names.
        gSoundEntriesContainer.AddSoundEntry(name.c_str(), &params);
        director.AddAmbience(NameString(name.c_str()));
    }
    director.Tick();
    for (int i = 0; i < Entries; ++i)
        director.AddSecondaryAmbience(NameString(("Amb" + std::to_string(i)).c_str()), nullptr);
    director.StartRadio(nullptr);
    for (auto _ : state)
    {
        // At 0.001 a step, the curve's end at 1.0e6 is a thousand million steps away.
        gBenchNow += 1.0e-3;
        director.Tick();
    }
    // The container is global while params is local, so the entries are removed before params goes
    // out of scope.
    gSoundEntriesContainer.RemoveAllSoundEntries();
}
BENCHMARK(BM_MusicDirectorTick);

void BM_PlainVolumeLoop(benchmark::State& state)
{
    float levels[2 * Entries] = {}, start[2 * Entries] = {};
    SilentOutput output;
    double now = 0.0;
    for (auto _ : state)
    {
        now += 1.0e-3;
        const float x = float(now / 1.0e6);
        for (int i = 0; i < 2 * Entries; ++i)
        {
            // Linear fade from start to 1. With start at 0 the level equals x: after 1000 steps
            // now is 1 and the level is about 1.0e-6.
            levels[i] = start[i] + (1.0f - start[i]) * x;
            output.SetVoiceVolume(uint32_t(i), nullptr, levels[i], 0.0f);
        }
    }
}
BENCHMARK(BM_PlainVolumeLoop);
}  // namespace
