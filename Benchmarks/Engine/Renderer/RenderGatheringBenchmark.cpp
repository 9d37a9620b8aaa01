// Render gathering: the front-to-back bucket sort of 8192 opaque entries
// beside std::stable_sort and std::sort of the same keys; and the mesh
// gathering's cost per draw call on the null device beside a memcpy of the
// 320 + 224 uniform bytes a draw call uploads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"

namespace
{
const uint32_t kEntries = BrenilRenderer::MAX_OPAQUE_OBJECTS;

// Input shared by all three sorts. The fixed seed gives each of them the same keys in the same
// order, so their times can be compared.
struct SortInput
{
    std::vector<GatheredObject> Entries;
    std::vector<float> Keys;
    SortInput() : Entries(kEntries), Keys(kEntries)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> depth(10001.0f, 10200.0f);
        for (uint32_t i = 0; i < kEntries; ++i)
        {
            // The context pointers are only distinct numbers, 16 apart (entry 2 gets 0x1020), with
            // no object behind them. A sort may move them but must not dereference them.
            Entries[i] = GatheredObject{reinterpret_cast<EntityRenderingContext*>(uintptr_t(0x1000 + i * 16)), 0x40};
            Keys[i] = depth(random);
        }
    }
};

void BM_OpaqueBucketSort(benchmark::State& state)
{
    SortInput input;
    std::vector<GatheredObject> out(kEntries);
    uint32_t counts[BrenilRenderer::SORT_BUCKET_COUNT];
    for (auto _ : state)
    {
        BrenilRenderer::SortByBuckets(input.Entries.data(), input.Keys.data(), kEntries, out.data(), counts);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_OpaqueBucketSort);

// The standard sorts rearrange one sequence, so the key has to travel with its entry; the bucket
// sort takes two parallel arrays instead.
struct Keyed
{
    float Key;
    GatheredObject Entry;
};

template <bool Stable>
void SortKeyed(benchmark::State& state)
{
    SortInput input;
    std::vector<Keyed> items(kEntries), work(kEntries);
    for (uint32_t i = 0; i < kEntries; ++i)
        items[i] = Keyed{input.Keys[i], input.Entries[i]};
    for (auto _ : state)
    {
        // Sorting happens in place, so each iteration starts again from the unsorted items. The
        // copy is part of the measured time, but it reuses the vector's storage.
        work = items;
        auto less = [](const Keyed& a, const Keyed& b) { return a.Key < b.Key; };
        if (Stable)
            std::stable_sort(work.begin(), work.end(), less);
        else
            std::sort(work.begin(), work.end(), less);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
void BM_OpaqueStdStableSort(benchmark::State& state) { SortKeyed<true>(state); }
void BM_OpaqueStdSort(benchmark::State& state) { SortKeyed<false>(state); }
BENCHMARK(BM_OpaqueStdStableSort);
BENCHMARK(BM_OpaqueStdSort);

// ---------------------------------------------------------------------------
// GatherDrawCalls per draw call

const int kDrawCalls = 16;
// Many gathers go into one task to spread the cost of queueing and flushing it: 200 gathers of 16
// draw calls make 3200 draw calls per flush.
const int kGathersPerTask = 200;
// Global because the task handlers have no parameter for it. It is set before the first task is
// queued and deleted only after the last one has been flushed.
MeshTemplateRenderingData* gMesh = nullptr;

void GatherHandler(BrenilRenderer*, uint32_t, RenderTaskStream&)
{
    MeshDrawParams params;
    params.Technique = 0x40000008;
    params.OutlineEnabled = 1;
    for (int i = 0; i < kGathersPerTask; ++i)
    {
        // Moves the mesh a little each time, so that no two gathers in a task have the same world
        // matrix.
        params.World.v[3].x = float(i);
        MeshTemplateRenderingData::GatherDrawCalls(gMesh, params);
    }
}

// Gives each draw call its own pipeline state. The shader addresses come from a counter: the first
// call gets 64 and 128, the sixteenth 1984 and 2048. They are distinct and not null, but point to
// no shader.
void SetUpMesh(BrenilRenderer* renderer, uint32_t, RenderTaskStream&)
{
    VertexDeclarationDesc declaration;
    declaration.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    // Position is the sole element: three floats of 4 bytes.
    declaration.Strides[0] = 12;
    uintptr_t n = 1;
    for (MeshTemplateDrawCallDefinition& call : gMesh->ShaderPresetDefinitions[0].DrawCallDefinitions)
    {
        PipelineStateDesc desc;
        desc.VertexShader = reinterpret_cast<ShaderObject*>(n++ * 64);
        desc.PixelShader = reinterpret_cast<ShaderObject*>(n++ * 64);
        call.StandardPipelineState[0][1] = renderer->GetDevice()->GetPipelineState(desc, declaration, NameString("MobileMesh"));
    }
}

// Gives back the states stored by SetUpMesh, from the same slot. It reads the mesh, so it has to
// run before the mesh is deleted.
void ReleaseMesh(BrenilRenderer*, uint32_t, RenderTaskStream&)
{
    for (MeshTemplateDrawCallDefinition& call : gMesh->ShaderPresetDefinitions[0].DrawCallDefinitions)
        BrenilRenderer::SafeRelease(call.StandardPipelineState[0][1]);
}

void BM_GatherDrawCallsPerCall(benchmark::State& state)
{
    // Installed before Init so that the renderer comes up on the null device.
    BrenilRenderer::SetDeviceFactory([]() -> RenderingDeviceBase* { return new RenderingDeviceNull(); });
    gBrenilRenderer.SetInitialScreenSize(1280, 720, 12, 0);
    gBrenilRenderer.Init(0, false, false);
    gBrenilRenderer.CreateDeviceStates();
    gMesh = new MeshTemplateRenderingData();
    gMesh->VertexCount = 300;
    gMesh->ShaderPresetDefinitions.Resize(1);
    for (int i = 0; i < kDrawCalls; ++i)
    {
        MeshTemplateDrawCallDefinition call;
        // Ten triangles use 30 indices, so the ranges adjoin without overlapping: call 2 covers
        // indices 60 to 89.
        call.StartIndex = uint32_t(i * 30);
        call.PrimitiveCount = 10;
        call.DrawCallFlags = 2 | DRAWCALLFLAG_SCROLLING_MAPPING;
        call.OutlineGroup = uint8_t(i % 3);
        gMesh->ShaderPresetDefinitions[0].DrawCallDefinitions.Add(call);
    }
    gBrenilRenderer.BeginCall(SetUpMesh, 0, 0);
    // Waits for the set-up, which keeps its cost out of the timed loop.
    gBrenilRenderer.FlushTasks(true);
    for (auto _ : state)
    {
        gBrenilRenderer.BeginCall(GatherHandler, 0, 0);
        gBrenilRenderer.FlushTasks(true);
    }
    state.SetItemsProcessed(state.iterations() * kGathersPerTask * kDrawCalls);
    gBrenilRenderer.BeginCall(ReleaseMesh, 0, 0);
    gBrenilRenderer.ReleaseDeviceStates();
    // The queued release must have run before the renderer closes and the mesh is deleted.
    gBrenilRenderer.FlushTasks(true);
    gBrenilRenderer.Close();
    delete gMesh;
    gMesh = nullptr;
    BrenilRenderer::SetDeviceFactory(nullptr);
}
// Wall-clock time, as the gathering runs in a renderer task while this thread waits in the flush.
BENCHMARK(BM_GatherDrawCallsPerCall)->UseRealTime();

void BM_UniformBytesMemcpyPerCall(benchmark::State& state)
{
    alignas(16) uint8_t source[544], target[544];
    std::memset(source, 1, sizeof(source));
    for (auto _ : state)
    {
        std::memcpy(target, source, sizeof(source));
        // The target is never read, so without these two barriers the compiler could drop the
        // copy.
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    // One copy counts as one item, to be set against one draw call above.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UniformBytesMemcpyPerCall);
}  // namespace
