// What saving a game costs: the compact write of a large global state, and
// the capture and the apply of a saved game whose home holds 2000 stored
// entities, each beside a plain copy of as many bytes; and the saved-games record of that
// game through the profile (compress, checksum, write) beside zlib's
// compress2 alone on the same bytes.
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
// Stored entities (200 unless told), each with its own state and three
// component records.
void FillLargeState(OstrakGlobalState& state, int count = 200)
{
    state.HomeEntities.Empty = false;
    for (int i = 0; i < count; ++i)
    {
        OstrakGameStateEntityState entity;
        entity.GUID.Generate();
        entity.TemplateGUID.Generate();
        entity.StateData.Resize(256);
        for (int b = 0; b < 256; ++b)
            entity.StateData[b] = uint8_t(i * 31 + b);
        for (int c = 0; c < 3; ++c)
        {
            OstrakGameStateCompomenetState component;
            component.StateData.Resize(64);
            for (int b = 0; b < 64; ++b)
                component.StateData[b] = uint8_t(c * 7 + b);
            entity.ComponentData.Add(component);
        }
        state.HomeEntities.Entitites.Add(entity);
    }
}

void BM_GlobalState_CompactWrite(benchmark::State& bench)
{
    OstrakGlobalState state;
    FillLargeState(state);
    const uint32_t size = state.SolidSerialize(nullptr, SERIALIZATIONFLAG_SKIPTRANSIENT);
    std::vector<char> buffer(size);
    for (auto _ : bench)
    {
        const uint32_t written = state.SolidSerialize(buffer.data(), SERIALIZATIONFLAG_SKIPTRANSIENT);
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * size);
}
BENCHMARK(BM_GlobalState_CompactWrite);

void BM_GlobalState_Memcpy_Reference(benchmark::State& bench)
{
    OstrakGlobalState state;
    FillLargeState(state);
    const uint32_t size = state.SolidSerialize(nullptr, SERIALIZATIONFLAG_SKIPTRANSIENT);
    std::vector<char> source(size, 'x');
    std::vector<char> target(size);
    for (auto _ : bench)
    {
        std::memcpy(target.data(), source.data(), size);
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * size);
}
BENCHMARK(BM_GlobalState_Memcpy_Reference);

// A saved game of a home with 2000 stored entities; the other systems are
// what a fresh game holds and weigh nothing beside it.
constexpr int SAVED_ENTITIES = 2000;

void BM_SavedGameData_Capture(benchmark::State& bench)
{
    OstrakGlobalState state;
    FillLargeState(state, SAVED_ENTITIES);
    const OstrakSavedGameData::Systems systems(&state, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    OstrakSavedGameData save;
    for (auto _ : bench)
    {
        save.Capture(systems);
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * save.GlobalStateBuffer.Size());
}
BENCHMARK(BM_SavedGameData_Capture)->Unit(benchmark::kMicrosecond);

// The way back: the global state read from that saved game (its 2000
// stored entities, then the after-load fix-up), as a loaded save does.
void BM_SavedGameData_Apply(benchmark::State& bench)
{
    OstrakGlobalState state;
    FillLargeState(state, SAVED_ENTITIES);
    OstrakSavedGameData save;
    save.Capture(state);
    OstrakGlobalState target;
    if (!save.Apply(target) || target.HomeEntities.Entitites.Size() != SAVED_ENTITIES)
        bench.SkipWithError("the saved global state does not read back");
    for (auto _ : bench)
    {
        benchmark::DoNotOptimize(save.Apply(target));
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * save.GlobalStateBuffer.Size());
}
BENCHMARK(BM_SavedGameData_Apply)->Unit(benchmark::kMicrosecond);

void BM_SavedGameData_Memcpy_Reference(benchmark::State& bench)
{
    OstrakGlobalState state;
    FillLargeState(state, SAVED_ENTITIES);
    OstrakSavedGameData save;
    save.Capture(state);
    const size_t size = size_t(save.GlobalStateBuffer.Size());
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

// The saved-games record of that game in its compact form, as the profile
// writes it.
std::vector<uint8_t> SaveBytes()
{
    OstrakGlobalState state;
    FillLargeState(state, SAVED_ENTITIES);
    OstrakSavedGamesProfileData record;
    OstrakSavedGameData* save = new OstrakSavedGameData();
    save->Capture(state);
    record.Save.Saves.Add(save);
    record.Save.LastTimelineName = NameString("SampleTimeline");
    std::vector<uint8_t> bytes(record.SolidSerialize(nullptr, 0));
    record.SolidSerialize(reinterpret_cast<char*>(bytes.data()), 0);
    return bytes;
}

class BenchProfile : public LocalGamerProfile
{
public:
    void ResetData() override {}
    void LoadData() override {}
};

void BM_SavedGames_ProfileSave(benchmark::State& bench)
{
    char pattern[] = "/tmp/ostraksavebenchXXXXXX";
    const char* root = mkdtemp(pattern);
    if (!root)
    {
        bench.SkipWithError("no temporary folder");
        return;
    }
    FileSystem::UnmountAll();
    FileSystem::MountDirectory("project", root);
    mkdir((std::string(root) + "/Bench").c_str(), 0777);
    Thread idle{"SaveBenchIdle", 4096, false, -1, 0};
    GamerProfile::SetSaveThread(&idle);  // not running: every save is written at once
    BenchProfile profile;
    profile.Init(NameString("Bench"));
    const std::vector<uint8_t> bytes = SaveBytes();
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
    const std::string base = std::string(root) + "/Bench/narrelsavedgames_cloud_release";
    unlink(base.c_str());
    unlink((base + ".alt").c_str());
    rmdir((std::string(root) + "/Bench").c_str());
    rmdir(root);
}
BENCHMARK(BM_SavedGames_ProfileSave)->Unit(benchmark::kMillisecond);

void BM_SavedGames_Compress2_Reference(benchmark::State& bench)
{
    const std::vector<uint8_t> bytes = SaveBytes();
    std::vector<Bytef> out(compressBound(uLong(bytes.size())));
    for (auto _ : bench)
    {
        uLongf length = uLongf(out.size());
        benchmark::DoNotOptimize(
            compress2(out.data(), &length, bytes.data(), uLong(bytes.size()), Z_DEFAULT_COMPRESSION));
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_SavedGames_Compress2_Reference)->Unit(benchmark::kMillisecond);
}  // namespace
