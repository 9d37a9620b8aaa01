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
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Ostrak/Data/OstrakConfigBase.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/OstrakSoundGroupsParams.h"
#include "Ostrak/Visits/OstrakDialogueSystem.h"
#include "Tests/Ostrak/UI/RadioPanelSupport.h"

namespace
{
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
    // The music director's radio, stepped with the game, fades through the
    // game's "RADIO" sound group, which the sample's configuration has; its
    // sounds go nowhere (no sound engine runs here).
    OstrakSoundGroupsParams groups;
    auto* radio = new OstrakSoundGroupsParamsEntry();
    radio->Name = NameString("RADIO");
    groups.Groups.Add(radio);
    RadioPanelTest::SilentOutput silent;
    gOstrakMusicDirector.SetSoundGroups(&groups);
    gOstrakMusicDirector.SetOutput(&silent);
    OstrakGameDelegate delegate;
    delegate.CreateGameStates();
    delegate.RequestState("Game");
    delegate.OnTick();
    for (auto _ : state)
        delegate.OnTick();
    delegate.DestroyGameStates();
    gOstrakMusicDirector.SetSoundGroups(nullptr);
    gOstrakMusicDirector.SetOutput(nullptr);
}
BENCHMARK(BM_OstrakGameDelegateOnTick);

void BM_LuaGameDelegateOnTick(benchmark::State& state)
{
    LuaGameDelegate delegate;
    for (auto _ : state)
        delegate.OnTick();
}
BENCHMARK(BM_LuaGameDelegateOnTick);

// The game's configuration objects as they were before a benchmark loaded
// the sample set into them, put back after it, and the sound table and
// dialogues it loaded emptied: the other benchmarks run on the defaults (the
// walking one would otherwise play the sample's step sounds into a sound
// engine that is not running).
struct SavedConfigs
{
    SavedConfigs()
    {
        for (int i = 0; i < OstrakGameDelegate::CONFIG_COUNT; ++i)
        {
            std::vector<char>& bytes = Bytes[i];
            if (OstrakConfigBase* config = OstrakGameDelegate::GetConfig(i))
            {
                bytes.resize(config->SolidSerialize(nullptr, 0));
                config->SolidSerialize(bytes.data(), 0);
            }
        }
    }
    ~SavedConfigs()
    {
        for (int i = 0; i < OstrakGameDelegate::CONFIG_COUNT; ++i)
            if (OstrakConfigBase* config = OstrakGameDelegate::GetConfig(i))
            {
                config->Clear();
                if (!Bytes[i].empty())
                    config->SolidDeserialize(Bytes[i].data(), Bytes[i].data() + Bytes[i].size(), 0);
            }
        gSoundEntriesContainer.RemoveAllSoundEntries();
        gOstrakDialogueSystem.Clear();
    }
    std::vector<char> Bytes[OstrakGameDelegate::CONFIG_COUNT];
};

void BM_OstrakGameDelegateLoadConfigs(benchmark::State& state)
{
    if (SampleConfigFiles().empty() || !FileSystem::MountDirectory("common", SampleCommon().c_str()))
    {
        state.SkipWithError("no compiled sample data (run from the build folder)");
        return;
    }
    SavedConfigs saved;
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
