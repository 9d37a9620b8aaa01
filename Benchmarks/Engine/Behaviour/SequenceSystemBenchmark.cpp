// One pass of the sequence system over 1000 running sequences of 4 tracks,
// each track waiting on a global semaphore that is never raised (so every
// pass asks each of the 4000 current actions), beside a plain loop making
// the same 4000 virtual OnUpdate calls on the same actions. Reported: the
// time per pass in us (a logic step is 100 ms) and, for the system, the
// engine allocations per pass (expected 0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Behaviour/SequenceActions.h"
#include "Engine/Behaviour/SequenceSystem.h"
#include "Engine/Framework/Game.h"

namespace
{
constexpr int SEQUENCES = 1000;
constexpr int TRACKS = 4;

struct RunningSequences
{
    std::vector<SequenceAction*> Current;

    RunningSequences()
    {
        gSequenceSystem.SetEnabled(true);
        const NameString never("Never");
        for (int i = 0; i < SEQUENCES; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "Bench%04d", i);
            auto* sequence = new Sequence();
            sequence->Name = NameString(name);
            for (int t = 0; t < TRACKS; ++t)
            {
                auto* track = new SequenceTrack();
                auto* wait = new SequenceActionWaitForGlobalSemaphore();
                wait->Semaphore = never;
                track->Actions.Add(wait);
                sequence->Tracks.Add(track);
                Current.push_back(wait);
            }
            gSequenceSystem.AddSequence(sequence);
            gSequenceSystem.StartSequence(name, false);
        }
        Pass();  // the first actions start
    }
    ~RunningSequences() { gSequenceSystem.SetEnabled(true); }

    static void Pass()
    {
        gGame.GameTimer.Tick(0.1f);
        gSequenceSystem.Update();
    }
};

void BM_SequenceSystemUpdate(benchmark::State& state)
{
    RunningSequences sequences;
    ResetFrameAllocationCounters();
    uint64_t passes = 0;
    for (auto _ : state)
    {
        RunningSequences::Pass();
        ++passes;
    }
    ResetFrameAllocationCounters();
    uint32_t allocations = 0, bytes = 0;
    GetLastFrameAllocationCount(allocations, bytes);
    state.counters["actions"] = double(sequences.Current.size());
    state.counters["allocs_per_pass"] = double(allocations) / double(passes ? passes : 1);
    state.SetItemsProcessed(static_cast<int64_t>(passes * sequences.Current.size()));
}
BENCHMARK(BM_SequenceSystemUpdate)->Unit(benchmark::kMicrosecond);

// The reference: the same actions' OnUpdate, called in a plain loop.
void BM_PlainLoopActionUpdates(benchmark::State& state)
{
    RunningSequences sequences;
    Sequence* owner = gSequenceSystem.Sequences[0];
    uint64_t passes = 0;
    for (auto _ : state)
    {
        int running = 0;
        for (SequenceAction* action : sequences.Current)
            running += action->OnUpdate(owner, false, 0.1f, 1.0f);
        benchmark::DoNotOptimize(running);
        ++passes;
    }
    state.SetItemsProcessed(static_cast<int64_t>(passes * sequences.Current.size()));
}
BENCHMARK(BM_PlainLoopActionUpdates)->Unit(benchmark::kMicrosecond);
}  // namespace
