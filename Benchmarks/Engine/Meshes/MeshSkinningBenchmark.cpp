// CPU skinning of 10,000 collision vertices with four influences each,
// beside a plain loop doing the same weighted 3x4 sums over the same data
// (without the profiler section, the layout switch and the bone check).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Engine/Meshes/MeshEntityCPUSkinning.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"

namespace
{
const uint32_t VertexCount = 10000;
const uint32_t BoneCount = 32;
const uint32_t Stride = 20;  // three floats, four bone bytes, four weight bytes

// Holds the input that both loops read and the output that both overwrite. The palette has 12
// floats per bone, 384 in all.
struct SkinData
{
    std::vector<uint8_t> Vertices;
    std::vector<float> Palette;
    std::vector<float> Output;

    SkinData() : Vertices(size_t(VertexCount) * Stride), Palette(BoneCount * 12), Output(size_t(VertexCount) * 3)
    {
        std::mt19937 random(117);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        // Both ends of this distribution are included, so the bone range stops at BoneCount - 1 to
        // stay inside the palette. Weights start at 1, so no influence is zero.
        std::uniform_int_distribution<int> bone(0, BoneCount - 1), weight(1, 255);
        for (float& f : Palette)
            f = value(random);
        for (uint32_t v = 0; v < VertexCount; ++v)
        {
            uint8_t* p = &Vertices[size_t(v) * Stride];
            const float xyz[3] = {value(random), value(random), value(random)};
            // Vertices is a byte array, and memcpy puts floats in it without relying on alignment
            // or on a cast pointer.
            std::memcpy(p, xyz, 12);
            for (int i = 0; i < 4; ++i)
            {
                p[12 + i] = uint8_t(bone(random));
                // The four weights are drawn independently and aren't made to add up to 255, so
                // the results are weighted sums and not averages.
                p[16 + i] = uint8_t(weight(random));  // every weight used
            }
        }
    }
};

// Created on first use and shared, so both benchmarks skin identical vertices with an identical
// palette.
SkinData& Shared()
{
    static SkinData data;
    return data;
}

void BM_SkinVertices(benchmark::State& state)
{
    SkinData& d = Shared();
    for (auto _ : state)
    {
        // The format flags must match the bytes that SkinData lays out: three floats followed by
        // the bone and weight bytes, 20 in all.
        SkinVertices(MESHVERTEX_FLOAT3 | MESHVERTEX_INFLUENCES, d.Vertices.data(), Stride, VertexCount, d.Palette.data(),
                     BoneCount, Vector(0, 0, 0, 0), Vector(1, 1, 1, 1), d.Output.data());
        benchmark::DoNotOptimize(d.Output.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * VertexCount);
}
BENCHMARK(BM_SkinVertices);

void BM_PlainSkinningLoop(benchmark::State& state)
{
    SkinData& d = Shared();
    for (auto _ : state)
    {
        for (uint32_t v = 0; v < VertexCount; ++v)
        {
            const uint8_t* p = &d.Vertices[size_t(v) * Stride];
            float xyz[3];
            std::memcpy(xyz, p, 12);
            // Reset for every vertex, because the four influences are added into it.
            float out[3] = {0.0f, 0.0f, 0.0f};
            for (int i = 0; i < 4; ++i)
            {
                const float* m = &d.Palette[size_t(p[12 + i]) * 12];
                // A weight byte of 255 becomes 1.0 and 51 becomes 0.2. Bone 3 starts at float 36
                // of the palette.
                const float w = p[16 + i] * (1.0f / 255.0f);
                // Each row is three factors for x, y and z and then a translation, so r = 2 reads
                // m[8] to m[11].
                for (int r = 0; r < 3; ++r)
                    out[r] += w * (m[r * 4] * xyz[0] + m[r * 4 + 1] * xyz[1] + m[r * 4 + 2] * xyz[2] + m[r * 4 + 3]);
            }
            std::memcpy(&d.Output[size_t(v) * 3], out, 12);
        }
        benchmark::DoNotOptimize(d.Output.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * VertexCount);
}
BENCHMARK(BM_PlainSkinningLoop);
}  // namespace
