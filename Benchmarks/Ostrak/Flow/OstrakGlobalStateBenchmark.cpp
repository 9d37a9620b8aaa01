// What saving a game costs: the compact write of a large global state beside
// a plain copy of as many bytes, and one 1 MiB saved-games record through the
// profile (compress, checksum, write) beside zlib alone on the same bytes.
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

namespace
{
// 200 stored entities, each with its own state and three component records.
void FillLargeState(OstrakGlobalState& state)
{
    state.HomeEntities.Empty = false;
    for (int i = 0; i < 200; ++i)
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

// 1 MiB that compresses like a saved game: runs of structure with noise.
std::vector<uint8_t> SaveBytes()
{
    std::vector<uint8_t> bytes(1u << 20);
    uint32_t x = 12345;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        x = x * 1664525u + 1013904223u;
        bytes[i] = (i % 64) < 40 ? uint8_t(i / 64) : uint8_t(x >> 28);
    }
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
        benchmark::DoNotOptimize(compress2(out.data(), &length, bytes.data(), uLong(bytes.size()), 6));
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_SavedGames_Compress2_Reference)->Unit(benchmark::kMillisecond);
}  // namespace
