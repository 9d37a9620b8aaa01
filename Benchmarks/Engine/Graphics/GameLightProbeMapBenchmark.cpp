// Sampling a light-probe map (seven trilinear interpolations of eight probes:
// the centre and two per axis) beside a plain trilinear loop over a flat float
// array doing the same seven lookups.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/FileSystem.h"
#include "Engine/Graphics/GameLightProbeMap.h"

namespace
{
const uint16_t kWidth = 32, kHeight = 32;
// Each of the four layers gets this many probes of 18 bytes, and the cell indices are taken modulo
// it so that they stay in range.
const uint32_t kProbes = 64;

// A 32 x 32 map written into a fresh folder mounted as "scenes" for one
// benchmark run; the folder goes with it.
struct MapFolder
{
    MapFolder() { Ready = Write(); }
    ~MapFolder()
    {
        // Unmounting comes before the removal of the folder behind the mount. It drops every
        // mount, not only "scenes".
        FileSystem::UnmountAll();
        if (!Root.empty())
        {
            // rmdir removes only an empty folder, so the file has to go first.
            std::remove((Root + "/Bench.lpd").c_str());
            rmdir(Root.c_str());
        }
    }
    bool Write();
    std::string Root;
    bool Ready = false;
};

bool MapFolder::Write()
{
    char pattern[] = "/tmp/brenil_probe_bench_XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
    if (!mkdtemp(pattern))
        return false;
    // Set before the later steps that can fail, so the destructor removes the folder even when
    // Write returns false.
    Root = pattern;
    const std::string& root = Root;
    std::vector<uint8_t> data;
    auto put = [&](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
    };
    const uint32_t magic = 0x4C504400u;
    const uint16_t head[4] = {4, 4, kWidth, kHeight};
    const uint32_t counts[4] = {kProbes, kProbes, kProbes, kProbes};
    // 160 units over 32 cells give the 5-unit spacing that the plain loop divides by.
    const float bounds[4] = {0.0f, 0.0f, 160.0f, 160.0f};
    put(&magic, 4);
    put(head, 8);
    put(counts, 16);
    put(bounds, 16);
    for (int layer = 0; layer < 4; ++layer)
    {
        for (uint32_t cell = 0; cell < uint32_t(kWidth) * kHeight; ++cell)
        {
            // 7 shares no factor with 64, so any 64 consecutive cells name all 64 probes, and
            // neighbouring cells use probes far apart. Cell 10 of layer 1 gives 71 % 64 = 7.
            const uint32_t index = (cell * 7 + uint32_t(layer)) % kProbes;
            put(&index, 4);
        }
        for (uint32_t p = 0; p < kProbes * 18; ++p)
            data.push_back(uint8_t((p * 13 + uint32_t(layer) * 29) & 0xFF));
    }
    FILE* file = std::fopen((root + "/Bench.lpd").c_str(), "wb");
    if (!file)
        return false;
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
    return FileSystem::MountDirectory("scenes", root.c_str());
}

void BM_GameLightProbeMapSample(benchmark::State& state)
{
    // Declared before the map, so the map is destroyed while the folder is still mounted.
    MapFolder folder;
    GameLightProbeMap map;
    if (!folder.Ready || !map.Load("Bench", nullptr))
    {
        state.SkipWithError("the map did not load");
        return;
    }
    const BoundingBox4 box(Vector(-1, -2, -1, 1), Vector(1, 2, 1, 1));
    Matrix world = Matrix::ONE;
    LightProbeData record{};
    float x = 3.0f;
    for (auto _ : state)
    {
        // x and z always add up to 150, so the samples cross the grid diagonally. From 3 in steps
        // of 0.37, a sweep takes about 400 iterations.
        world.v[3] = Vector(x, 12.0f, 150.0f - x, 1.0f);
        map.Sample(record, box, world, 1);
        benchmark::DoNotOptimize(record.Colors[3].x);
        x = x < 150.0f ? x + 0.37f : 3.0f;
    }
}
BENCHMARK(BM_GameLightProbeMapSample);

// The same seven lookups over a flat array of six colours per grid point.
void BM_PlainTrilinearLoop(benchmark::State& state)
{
    const int nx = kWidth, nz = kHeight, nl = 4;
    std::vector<float> grid(size_t(nx) * nz * nl * 18);
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = float((i * 13) & 0xFF) / 127.5f;
    // Positions are clamped to the map. At x = 12 the cell is 2 and fx is 0.4, so column 2 weighs
    // 0.6 and column 3 weighs 0.4. At x = 160 the cell is held at 31, fx is 1, and both columns
    // are 31, so the weights still add up to 1.
    auto lookup = [&](float px, float py, float pz, float out[18]) {
        const float x = std::fmin(std::fmax(px, 0.0f), 160.0f), z = std::fmin(std::fmax(pz, 0.0f), 160.0f);
        const float h = std::fmin(std::fmax(py, 0.0f), 30.0f);
        const int cx = std::min(int(x / 5.0f), nx - 1), cz = std::min(int(z / 5.0f), nz - 1);
        const int cl = std::min(int(h / 10.0f), nl - 1);
        const float fx = std::fmin((x - 5.0f * cx) / 5.0f, 1.0f), fz = std::fmin((z - 5.0f * cz) / 5.0f, 1.0f);
        const float fl = std::fmin((h - 10.0f * cl) / 10.0f, 1.0f);
        // The corners are added up in out, which must start from zero on each lookup.
        std::memset(out, 0, 18 * sizeof(float));
        for (int corner = 0; corner < 8; ++corner)
        {
            // The bits of corner choose the near or far neighbour: bit 0 for x, bit 1 for z, bit 2
            // for the layer.
            const int dx = corner & 1, dz = (corner >> 1) & 1, dl = corner >> 2;
            const float w = (dx ? fx : 1 - fx) * (dz ? fz : 1 - fz) * (dl ? fl : 1 - fl);
            const int gx = std::min(cx + dx, nx - 1), gz = std::min(cz + dz, nz - 1), gl = std::min(cl + dl, nl - 1);
            const float* p = &grid[((size_t(gl) * nz + gz) * nx + gx) * 18];
            for (int i = 0; i < 18; ++i)
                out[i] += w * p[i];
        }
    };
    float out[18], x = 3.0f;
    for (auto _ : state)
    {
        lookup(x, 12.0f, 150.0f - x, out);
        for (int axis = 0; axis < 3; ++axis)
        {
            // 0.7 of the half-extents (1, 2, 1) of the box that BM_GameLightProbeMapSample passes.
            const float d = axis == 1 ? 1.4f : 0.7f;
            lookup(x - (axis == 0 ? d : 0), 12.0f - (axis == 1 ? d : 0), 150.0f - x - (axis == 2 ? d : 0), out);
            lookup(x + (axis == 0 ? d : 0), 12.0f + (axis == 1 ? d : 0), 150.0f - x + (axis == 2 ? d : 0), out);
        }
        benchmark::DoNotOptimize(out[9]);
        x = x < 150.0f ? x + 0.37f : 3.0f;
    }
}
BENCHMARK(BM_PlainTrilinearLoop);
}  // namespace
