// The segment test over a 20,000-triangle collision copy (the nearest hit,
// every triangle tested), beside a plain Moller-Trumbore loop over the same
// position and index arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Core/Memory.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"

namespace
{
const uint32_t TriangleCount = 20000;

// Random small triangles in a 10-unit cube, each with its own three vertices.
struct Soup
{
    std::vector<float> Positions;
    std::vector<uint16_t> Indices;
    MeshTemplate Mesh;

    Soup()
    {
        // A fixed seed makes the triangles the same on every run with a given standard library, so
        // timings can be compared between runs.
        std::mt19937 random(110);
        std::uniform_real_distribution<float> place(-5.0f, 5.0f), corner(-0.3f, 0.3f);
        // Indices are 16-bit: the triangles share 60,000 vertices by wrapping.
        const uint32_t vertexCount = 60000;
        // Each step adds one triangle: a centre within 5 units of the origin on each axis and
        // three corners within 0.3 of it. No coordinate goes beyond 5.3.
        for (uint32_t v = 0; v < vertexCount; v += 3)
        {
            const float c[3] = {place(random), place(random), place(random)};
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    Positions.push_back(c[a] + corner(random));
        }
        // 20,000 triangles use 60,000 indices, just the vertex count, so the highest is 59,999 and
        // the modulo changes none. It would start to matter with a larger TriangleCount.
        for (uint32_t t = 0; t < TriangleCount; ++t)
            for (int k = 0; k < 3; ++k)
                Indices.push_back(uint16_t((t * 3 + k) % vertexCount));
        auto* d = new MeshTemplateRenderingData();
        // The fields must describe the copied arrays: 12 bytes of stride for three floats, and an
        // index size in bytes, 60,000 * 2 = 120,000.
        d->VertexCount = vertexCount;
        d->CollisionVertexType = MESHVERTEX_FLOAT3;
        d->CollisionVertexStride = 12;
        d->CollisionVertexData = static_cast<uint8_t*>(CountedMalloc(Positions.size() * 4));
        std::memcpy(d->CollisionVertexData, Positions.data(), Positions.size() * 4);
        d->IndexBufferDesc.Size = uint32_t(Indices.size() * 2);
        d->CollisionIndices = static_cast<uint16_t*>(CountedMalloc(Indices.size() * 2));
        std::memcpy(d->CollisionIndices, Indices.data(), Indices.size() * 2);
        // One preset with one draw call covers the whole mesh. PrimitiveCount counts triangles,
        // not indices.
        d->ShaderPresetDefinitions.Resize(1);
        d->ShaderPresetDefinitions[0].DrawCallDefinitions.Resize(1);
        d->ShaderPresetDefinitions[0].DrawCallDefinitions[0].PrimitiveCount = TriangleCount;
        Mesh.SetLevel(0, d, nullptr);
    }
};

// Built on the first call and kept until the program ends, so both benchmarks test the same arrays
// and neither changes them.
Soup& Shared()
{
    static Soup soup;
    return soup;
}

// Both ends lie outside the cube, since 6 is more than the 5.3 that any corner can reach, and the
// segment crosses it diagonally at a small height.
const Vector From(-6, 0.3f, -6, 1), To(6, -0.2f, 6, 1);

void BM_MeshTestLineOfSight(benchmark::State& state)
{
    Soup& soup = Shared();
    MeshLineOfSightHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(soup.Mesh.TestLineOfSight(From, To, 0, &hit, 0, nullptr, 0, 0));
    state.SetItemsProcessed(int64_t(state.iterations()) * TriangleCount);
}
BENCHMARK(BM_MeshTestLineOfSight);

// The textbook test, nearest hit from either side, on the same arrays.
void BM_PlainMollerTrumbore(benchmark::State& state)
{
    Soup& soup = Shared();
    const float* p = soup.Positions.data();
    const uint16_t* idx = soup.Indices.data();
    const float o[3] = {From.x, From.y, From.z};
    // The direction isn't normalized, so distances along it are fractions of the segment: 0 at
    // From and 1 at To.
    const float d[3] = {To.x - From.x, To.y - From.y, To.z - From.z};
    for (auto _ : state)
    {
        // Starting at 1 limits hits to the segment. A miss leaves 1, the same value as a hit
        // exactly at To.
        float best = 1.0f;
        for (uint32_t t = 0; t < TriangleCount; ++t)
        {
            // An index counts vertices and each vertex is three floats, hence the second factor of
            // 3.
            const float* v0 = p + idx[t * 3] * 3;
            const float* v1 = p + idx[t * 3 + 1] * 3;
            const float* v2 = p + idx[t * 3 + 2] * 3;
            const float e1[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
            const float e2[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
            const float h[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
            const float a = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
            // A determinant near zero means that the segment runs parallel to the triangle or that
            // the triangle has no area. Skipping it avoids the division below; fabs lets triangles
            // facing either way through.
            if (std::fabs(a) < 1e-12f)
                continue;
            const float f = 1.0f / a;
            const float s[3] = {o[0] - v0[0], o[1] - v0[1], o[2] - v0[2]};
            const float u = f * (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]);
            if (u < 0.0f || u > 1.0f)
                continue;
            const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
            const float v = f * (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]);
            // u and v are the weights of the second and third corners. With u = 0.7 and v = 0.5
            // the sum is 1.2, so the point lies beyond the edge between them.
            if (v < 0.0f || u + v > 1.0f)
                continue;
            const float tt = f * (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]);
            // Hits behind From are negative and dropped. After a hit at 0.4, one at 0.7 is ignored
            // and one at 0.2 replaces it, so the triangle order doesn't affect the result.
            if (tt >= 0.0f && tt <= best)
                best = tt;
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * TriangleCount);
}
BENCHMARK(BM_PlainMollerTrumbore);
}  // namespace
