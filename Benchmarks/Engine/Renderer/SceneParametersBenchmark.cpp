// Blending two scene parameter sets (1088 table vectors and 64 floats plus the
// scalar fields and three matrices) beside a memcpy and a plain lerp loop over
// the same table bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Engine/Renderer/SceneParametersWrapper.h"

namespace
{
// Times SceneParametersWrapper::Blend against two simple passes over tables of the same size, a
// copy and a scalar lerp. kTableFloats ties them together: 1088 vectors and 64 floats make 1088 *
// 4 + 64 = 4416 floats, and all three benchmarks report that many floats as their bytes, so the
// rates compare directly.
const size_t kTableFloats = (SCENEPARAMS_TONEMAPPING_ENTRIES + SCENEPARAMS_COLORLOOKUP_ENTRIES) * 4 +
                            SCENEPARAMS_COLORSHIFT_ENTRIES;

struct Sets
{
    SceneParametersWrapper Source, Target, Out;
    Sets()
    {
        Target.Postprocess.Exposition = 3.0f;
        for (uint32_t i = 0; i < SCENEPARAMS_TONEMAPPING_ENTRIES; ++i)
            Target.Postprocess.ToneMapping[i] = Vector(0.5f, 0.25f, 0.125f, 1.0f);
    }
};

void BM_SceneParametersBlend(benchmark::State& state)
{
    // Static, so that the sets are built once and not again for each run of the function.
    static Sets sets;
    float f = 0.25f;
    for (auto _ : state)
    {
        sets.Out.Blend(sets.Source, sets.Target, f);
        benchmark::DoNotOptimize(sets.Out.Postprocess.ToneMapping[512].x);
        // Steps the weight from 0.25 to about 0.9 and then back to the start, so no iteration
        // blends with 0 or 1 or repeats the weight just used.
        f = f < 0.9f ? f + 0.001f : 0.25f;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTableFloats * 4));
}
BENCHMARK(BM_SceneParametersBlend);

void BM_MemcpyTables(benchmark::State& state)
{
    std::vector<float> source(kTableFloats, 1.0f), out(kTableFloats);
    for (auto _ : state)
    {
        std::memcpy(out.data(), source.data(), kTableFloats * sizeof(float));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTableFloats * 4));
}
BENCHMARK(BM_MemcpyTables);

void BM_PlainLerpTables(benchmark::State& state)
{
    std::vector<float> a(kTableFloats, 1.0f), b(kTableFloats, 3.0f), out(kTableFloats);
    float f = 0.25f;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kTableFloats; ++i)
            out[i] = a[i] * (1.0f - f) + b[i] * f;
        benchmark::ClobberMemory();
        f = f < 0.9f ? f + 0.001f : 0.25f;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTableFloats * 4));
}
BENCHMARK(BM_PlainLerpTables);
}  // namespace
