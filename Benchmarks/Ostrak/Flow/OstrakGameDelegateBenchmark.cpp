// The game delegate's logic step with the "Game" state current and no game
// scene, beside the script delegate's step alone; and loading the
// configuration set of the sample data (SampleData/data/common of the build
// folder, or OSTRAK_SAMPLE_COMMON) beside fread of the same files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Framework/LuaGameDelegate.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Data/OstrakLootComponent.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"

namespace
{
// The benchmarks link the game as a plain library: keep the component class
// the sample archetypes store in the program, as the game's whole-archive link does.
RTTIPropertyManager* (*const gKeepLootComponentConfig)(const char*) = &OstrakLootComponentConfig::BuildPropertyManager;

std::string SampleCommon()
{
    const char* path = std::getenv("OSTRAK_SAMPLE_COMMON");
    return path ? path : "SampleData/data/common";
}

// The configuration files of the table that the sample set has.
std::vector<std::string> SampleConfigFiles()
{
    std::vector<std::string> files;
    for (int i = 0; i < OstrakGameDelegate::CONFIG_COUNT; ++i)
        if (const OstrakConfigBase* config = OstrakGameDelegate::GetConfig(i))
        {
            const std::string path = SampleCommon() + "/" + config->GetConfigName() + ".bin";
            if (FILE* f = std::fopen(path.c_str(), "rb"))
            {
                std::fclose(f);
                files.push_back(path);
            }
        }
    return files;
}

void BM_OstrakGameDelegateOnTick(benchmark::State& state)
{
    OstrakGameDelegate delegate;
    delegate.CreateGameStates();
    delegate.RequestState("Game");
    delegate.OnTick();
    for (auto _ : state)
        delegate.OnTick();
    delegate.DestroyGameStates();
}
BENCHMARK(BM_OstrakGameDelegateOnTick);

void BM_LuaGameDelegateOnTick(benchmark::State& state)
{
    LuaGameDelegate delegate;
    for (auto _ : state)
        delegate.OnTick();
}
BENCHMARK(BM_LuaGameDelegateOnTick);

void BM_OstrakGameDelegateLoadConfigs(benchmark::State& state)
{
    if (SampleConfigFiles().empty() || !FileSystem::MountDirectory("common", SampleCommon().c_str()))
    {
        state.SkipWithError("no compiled sample data (run from the build folder)");
        return;
    }
    benchmark::DoNotOptimize(gKeepLootComponentConfig);
    OstrakGameDelegate delegate;
    for (auto _ : state)
        delegate.LoadConfigs();
    state.counters["files"] = static_cast<double>(SampleConfigFiles().size());
    FileSystem::UnmountAll();
}
BENCHMARK(BM_OstrakGameDelegateLoadConfigs);

void BM_FreadOfTheSampleConfigs(benchmark::State& state)
{
    const std::vector<std::string> files = SampleConfigFiles();
    if (files.empty())
    {
        state.SkipWithError("no compiled sample data (run from the build folder)");
        return;
    }
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
        for (const std::string& path : files)
        {
            FILE* f = std::fopen(path.c_str(), "rb");
            if (!f)
                continue;
            const size_t read = std::fread(buffer.data(), 1, buffer.size(), f);
            benchmark::DoNotOptimize(read);
            std::fclose(f);
        }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_FreadOfTheSampleConfigs);
}  // namespace
