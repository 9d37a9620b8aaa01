// Render-grid update of 10k rendering contexts whose moves keep them in the
// same cells (the common case of small movements) beside a plain loop that
// stores the same matrices and recomputes the same world boxes over an array.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Engine/Renderer/RendererSceneSubdivisionGrid.h"
#include "Engine/Scene/EntityRenderingContext.h"

namespace
{
// Times repeated SetTransform calls on contexts laid out in a 100 by 100 square against the same
// matrix and box work on plain structs. At supplies the matrices for both loops. The grid is a
// shared global, so the benchmark creates it before the first context and resets it after the last
// release.
const int Contexts = 10000;

struct Plain
{
    Matrix World;
    BoundingBox4 LocalBounds;
    BoundingBox4 WorldBox;
};

Matrix At(int i, float jitter)
{
    Matrix m;
    // Columns come from i % 100 and rows from the integer division i / 100: i = 250 gives x = 50 *
    // 20 - 990 = 10 and z = 2 * 20 - 990 = -950. Measured from the scene minimum, centres lie 10
    // or 30 units into a 40-unit cell, so a half-unit move keeps the two-unit box inside it.
    m.LoadTranslationXYZ(static_cast<float>(i % 100) * 20.0f - 990.0f + jitter, 0.0f,
                         static_cast<float>(i / 100) * 20.0f - 990.0f + jitter);
    return m;
}

const BoundingBox4 UnitBox(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1));

void BM_RenderGridUnchangedCells(benchmark::State& state)
{
    _RendererSceneSubdivisionGrid.Create(BoundingBox4(Vector(-1000, -25, -1000, 1), Vector(1000, 200, 1000, 1)), 40.0f);
    std::vector<EntityRenderingContext*> contexts;
    for (int i = 0; i < Contexts; ++i)
    {
        contexts.push_back(new EntityRenderingContext(static_cast<uint32_t>(i), nullptr, nullptr, 0));
        contexts.back()->SetTransform(At(i, 0.0f), Matrix::ONE, false, UnitBox);
    }
    float jitter = 0.0f;
    for (auto _ : state)
    {
        // Setup placed everything at jitter 0, so starting with 0.5 and alternating makes each
        // pass store a changed matrix.
        jitter = jitter == 0.0f ? 0.5f : 0.0f;
        for (int i = 0; i < Contexts; ++i)
            contexts[static_cast<size_t>(i)]->SetTransform(At(i, jitter), Matrix::ONE, false, UnitBox);
    }
    for (EntityRenderingContext* c : contexts)
        c->Release();
    _RendererSceneSubdivisionGrid.Reset();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Contexts);
}
BENCHMARK(BM_RenderGridUnchangedCells);

void BM_PlainLoopOverContexts(benchmark::State& state)
{
    std::vector<Plain> plain(Contexts);
    float jitter = 0.0f;
    for (auto _ : state)
    {
        jitter = jitter == 0.0f ? 0.5f : 0.0f;
        for (int i = 0; i < Contexts; ++i)
        {
            Plain& p = plain[static_cast<size_t>(i)];
            p.World = At(i, jitter);
            p.LocalBounds = UnitBox;
            p.WorldBox.Transform3D(p.LocalBounds, p.World);
        }
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Contexts);
}
BENCHMARK(BM_PlainLoopOverContexts);
}  // namespace
