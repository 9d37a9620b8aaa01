// Sound entry lookups over 2000 entries (the container's bisection under its
// lock, with and without a name suffix) beside std::lower_bound with
// strcasecmp on a plain array of the same names. Reported: lookups per second.
#include <benchmark/benchmark.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Sound/SoundEntriesContainer.h"

namespace
{
constexpr int ENTRY_COUNT = 2000;

std::vector<std::string> MakeNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < ENTRY_COUNT; ++i)
    {
        char name[32];
        // 7919 shares no factor with 100000, so the 2000 numbers are all different; i = 13 gives
        // 102947 and so "Entry_02947". The largest product, 15,830,081, fits an int.
        std::snprintf(name, sizeof(name), "Entry_%05d", i * 7919 % 100000);
        names.push_back(name);
    }
    // BM_LowerBoundStrcasecmp searches this list with the same comparison, and std::lower_bound
    // needs the range sorted by it.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

const std::vector<std::string>& Names()
{
    static const std::vector<std::string> names = MakeNames();
    return names;
}

SoundEntriesContainer& Filled()
{
    // Built on first use, shared by later runs and never deleted, so filling it stays outside the
    // timed loops.
    static SoundEntriesContainer* container = [] {
        SoundEntriesContainer* c = new SoundEntriesContainer();
        SoundEntryParams params;
        params.AddSound("a.wav");
        for (const std::string& name : Names())
            c->AddSoundEntry(name.c_str(), &params);
        return c;
    }();
    return *container;
}

void BM_SoundEntryFind(benchmark::State& state)
{
    SoundEntriesContainer& container = Filled();
    // None of the names added by Filled ends in this suffix.
    container.SetSoundEntriesNameSuffix(state.range(0) ? "_winter" : nullptr);
    const std::vector<std::string>& names = Names();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(container.FindEntry(names[i].c_str()));
        // 7 and 2000 have no common factor, so every name is looked up once before any repeats;
        // after index 1995 comes 2. The plain search uses the same order.
        i = (i + 7) % names.size();
    }
    // The container outlives this run, so a suffix left set would carry over to its next user.
    container.SetSoundEntriesNameSuffix(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SoundEntryFind)->Arg(0)->Arg(1);

void BM_LowerBoundStrcasecmp(benchmark::State& state)
{
    const std::vector<std::string>& names = Names();
    std::vector<const char*> array;
    // The pointers stay valid because Names returns a static vector that is never changed.
    for (const std::string& name : names)
        array.push_back(name.c_str());
    size_t i = 0;
    for (auto _ : state)
    {
        const char* key = names[i].c_str();
        auto at = std::lower_bound(array.begin(), array.end(), key,
                                   [](const char* a, const char* b) { return strcasecmp(a, b) < 0; });
        // lower_bound yields the first name not less than the key, so a match still has to be
        // confirmed, and the end test must come first because end cannot be dereferenced.
        benchmark::DoNotOptimize(at != array.end() && strcasecmp(*at, key) == 0);
        i = (i + 7) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LowerBoundStrcasecmp);
}  // namespace
