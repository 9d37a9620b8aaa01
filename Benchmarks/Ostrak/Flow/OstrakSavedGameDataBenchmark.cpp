// What the morning's save costs: capturing a game whose home holds 2000
// stored entities into a saved game, beside a plain copy of as many bytes;
// and the whole saved-games record written through the profile (compact
// form, compression, checksum, file) beside zlib's compress2 alone on the
// same record bytes.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/Memory.h"
#include "Core/Thread.h"
#include "Engine/Framework/GamerProfile.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakSavedGamesProfileData.h"

namespace
{
// 2000 stored entities, each with a state of 96 bytes and two component records.
void FillHome(OstrakGlobalState& state)
{
    state.HomeEntities.Empty = false;
    for (int i = 0; i < 2000; ++i)
    {
        OstrakGameStateEntityState entity;
        entity.GUID.Generate();
        entity.TemplateGUID.Generate();
        entity.StateData.Resize(96);
        for (int b = 0; b < 96; ++b)
            entity.StateData[b] = uint8_t(i * 13 + b);
        for (int c = 0; c < 2; ++c)
        {
            OstrakGameStateCompomenetState component;
            component.StateData.Resize(24);
            for (int b = 0; b < 24; ++b)
                component.StateData[b] = uint8_t(c * 5 + b);
            entity.ComponentData.Add(component);
        }
        state.HomeEntities.Entitites.Add(entity);
    }
}

// The global state and nothing else: the other systems are what a fresh
// game holds and weigh nothing beside it.
OstrakSavedGameData::Systems HomeOnly(OstrakGlobalState& state)
{
    OstrakSavedGameData::Systems systems;
    systems.GlobalState = &state;
    return systems;
}

int64_t CapturedBytes(const OstrakSavedGameData& save)
{
    return int64_t(save.GlobalStateBuffer.Size());
}

void BM_SavedGameData_Capture(benchmark::State& bench)
{
    OstrakGlobalState state;
    FillHome(state);
    OstrakSavedGameData save;
    for (auto _ : bench)
    {
        save.Capture(HomeOnly(state));
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * CapturedBytes(save));
}
BENCHMARK(BM_SavedGameData_Capture)->Unit(benchmark::kMicrosecond);

void BM_SavedGameData_Memcpy_Reference(benchmark::State& bench)
{
    OstrakGlobalState state;
    FillHome(state);
    OstrakSavedGameData save;
    save.Capture(HomeOnly(state));
    const size_t size = size_t(CapturedBytes(save));
    std::vector<char> source(size, 'x');
    std::vector<char> target(size);
    for (auto _ : bench)
    {
        std::memcpy(target.data(), source.data(), size);
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(size));
}
BENCHMARK(BM_SavedGameData_Memcpy_Reference)->Unit(benchmark::kMicrosecond);

// The saved-games record of such a game, in its compact form.
std::vector<uint8_t> RecordBytes()
{
    OstrakGlobalState state;
    FillHome(state);
    OstrakSavedGamesProfileData record;
    OstrakSavedGameData* save = new OstrakSavedGameData();
    save->Capture(HomeOnly(state));
    record.Save.Saves.Add(save);
    record.Save.LastTimelineName = NameString("SampleTimeline");
    std::vector<uint8_t> bytes(record.SolidSerialize(nullptr, 0));
    record.SolidSerialize(reinterpret_cast<char*>(bytes.data()), 0);
    return bytes;
}

class RecordProfile : public LocalGamerProfile
{
public:
    void ResetData() override {}
    void LoadData() override {}
};

void BM_SavedGamesRecord_ProfileWrite(benchmark::State& bench)
{
    char pattern[] = "/tmp/ostraksavedgamesXXXXXX";
    const char* root = mkdtemp(pattern);
    if (!root)
    {
        bench.SkipWithError("no temporary folder");
        return;
    }
    FileSystem::UnmountAll();
    FileSystem::MountDirectory("project", root);
    mkdir((std::string(root) + "/Player").c_str(), 0777);
    Thread idle{"SavedGamesBenchIdle", 4096, false, -1, 0};
    GamerProfile::SetSaveThread(&idle);  // not running: every save is written at once
    RecordProfile profile;
    profile.Init(NameString("Player"));
    const std::vector<uint8_t> bytes = RecordBytes();
    uint32_t stamp = 0;
    for (auto _ : bench)
    {
        void* data = CountedMalloc(uint32_t(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
        profile.Save("narrelsavedgames_cloud_release", 0xBABEFACEu, 1, data, uint32_t(bytes.size()), stamp, nullptr,
                     false);
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(bytes.size()));
    GamerProfile::SetSaveThread(nullptr);
    FileSystem::UnmountAll();
    const std::string base = std::string(root) + "/Player/narrelsavedgames_cloud_release";
    unlink(base.c_str());
    unlink((base + ".alt").c_str());
    rmdir((std::string(root) + "/Player").c_str());
    rmdir(root);
}
BENCHMARK(BM_SavedGamesRecord_ProfileWrite)->Unit(benchmark::kMillisecond);

void BM_SavedGamesRecord_Compress2_Reference(benchmark::State& bench)
{
    const std::vector<uint8_t> bytes = RecordBytes();
    std::vector<Bytef> out(compressBound(uLong(bytes.size())));
    for (auto _ : bench)
    {
        uLongf length = uLongf(out.size());
        benchmark::DoNotOptimize(compress2(out.data(), &length, bytes.data(), uLong(bytes.size()), Z_DEFAULT_COMPRESSION));
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_SavedGamesRecord_Compress2_Reference)->Unit(benchmark::kMillisecond);
}  // namespace
