// Finding the shadow casters of one cascade among 1024 rendering contexts
// standing on a 32 x 32 lattice and filed in the renderer's 16 x 16 scene
// grid: through the grid (the cells the light volume covers, each context
// once) beside a plain loop that tests every context's world box against
// the volume.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Engine/Renderer/RendererSceneSubdivisionGrid.h"
#include "Engine/Scene/EntityRenderingContext.h"

namespace
{
const int kContexts = 1024;
const uint32_t kLayers[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
// A cascade's volume over a tenth of the scene.
const BoundingBox4 kVolume(Vector(-60, -10, -60, 1), Vector(60, 40, 60, 1));

std::vector<std::unique_ptr<EntityRenderingContext>> MakeContexts()
{
    std::vector<std::unique_ptr<EntityRenderingContext>> contexts;
    for (int i = 0; i < kContexts; ++i)
    {
        contexts.emplace_back(new EntityRenderingContext());
        contexts.back()->OwnerIndex = static_cast<uint32_t>(i + 1);
        contexts.back()->World.LoadTranslationXYZ(static_cast<float>(i % 32) * 20.0f - 310.0f, 0.0f,
                                                  static_cast<float>(i / 32) * 20.0f - 310.0f);
    }
    return contexts;
}

void CountCaster(const RendererGridEntry& entry, void* user)
{
    if (RendererShadowMaps::IsCaster(*entry.Context, 0, kLayers, kVolume))
        ++*static_cast<int*>(user);
}

void BM_ShadowCastersThroughTheGrid(benchmark::State& state)
{
    auto contexts = MakeContexts();
    RendererSceneSubdivisionGrid& grid = _RendererSceneSubdivisionGrid;
    grid.Create(BoundingBox4(Vector(-320, -10, -320, 1), Vector(320, 40, 320, 1)), 40.0f);
    for (auto& context : contexts)
    {
        BoundingBox4 box;
        box.Transform3D(context->LocalBounds, context->World);
        const GridCellRange range = grid.ComputeRange(box);
        for (int32_t cx = range.X0; cx < range.X1; ++cx)
            for (int32_t cz = range.Z0; cz < range.Z1; ++cz)
                grid.AddEntry(uint32_t(cx), uint32_t(cz), context->OwnerIndex, context.get());
    }
    int found = 0;
    for (auto _ : state)
    {
        found = 0;
        grid.VisitOnce(kVolume, CountCaster, &found);
        benchmark::DoNotOptimize(found);
    }
    state.counters["casters"] = found;
    for (auto& context : contexts)
        for (uint32_t cx = 0; cx < grid.GetCellXCount(); ++cx)
            for (uint32_t cz = 0; cz < grid.GetCellZCount(); ++cz)
            {
                RendererGridCell* cell = grid.GetCell(cx, cz);
                for (int e = cell->Entries.Size() - 1; e >= 0; --e)
                    if (cell->Entries[e].Context == context.get())
                        cell->Entries.Remove(e);
            }
    grid.Reset();
}
BENCHMARK(BM_ShadowCastersThroughTheGrid);

void BM_ShadowCastersPlainLoop(benchmark::State& state)
{
    auto contexts = MakeContexts();
    int found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (auto& context : contexts)
            found += RendererShadowMaps::IsCaster(*context, 0, kLayers, kVolume) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["casters"] = found;
}
BENCHMARK(BM_ShadowCastersPlainLoop);
}  // namespace
