// The render-task stream: tasks of a typical frame written by the game thread
// and executed by the render thread (null device), beside a plain
// single-producer/single-consumer byte ring carrying the same task bytes; and
// the game thread's cost of writing one mesh draw task, beside a memcpy of its
// bytes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Core/BoundingBox4.h"
#include "Core/Matrix.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/BrenilRenderer.h"

namespace
{
// Times whole frames through the global renderer's task stream and through ByteRing, then the
// writing of one draw task against fixed copies. RecordTask, installed as the renderer's trace,
// saves the frame from WriteFrame in gFrameRecords, and the ring benchmark replays those bytes
// from a producer to a consumer thread. Both frame benchmarks wait for the other side after
// FRAMES_PER_SYNC frames, so their iterations cover the same work. RendererRun starts and closes
// the one global renderer, so two of them must not overlap.
const int FRAMES_PER_SYNC = 4;

void UIHandler(BrenilRenderer*, uint32_t length, RenderTaskStream& stream) { stream.Skip(length); }

// Mesh data without presets: its draw tasks are executed and draw nothing.
MeshTemplateRenderingData* EmptyMesh()
{
    // Created on the first call and never deleted, so the pointer stays valid for tasks executed
    // later on the render thread.
    static MeshTemplateRenderingData* mesh = new MeshTemplateRenderingData();
    return mesh;
}

// About 320 tasks and 18 KB: frame set-up, camera, a gathering window of 150
// objects, 30 meshes, 100 UI element calls, a few debug boxes, postprocess.
void WriteFrame(BrenilRenderer& r, uint32_t frame)
{
    Matrix m = Matrix::ONE;
    m.v[3].x = static_cast<float>(frame);
    const Vector planes[6];
    const float color[4] = {1, 1, 1, 1};
    BoundingBox4 box;
    box.Min = Vector(-1, -1, -1, 1);
    box.Max = Vector(1, 1, 1, 1);
    static const uint8_t ui[48] = {};
    static const uint8_t outline[40] = {};
    r.SetFrameParameters(nullptr, 0);
    r.BeginScene(nullptr, false);
    r.SetCameraScale(1.0f);
    r.SetCamera(m, m, m, planes);
    r.BeginGathering();
    // The context pointers are invented numbers 64 apart, from 0x10000 to 0x12540 for i = 149;
    // they only have to differ and must not be dereferenced.
    for (uintptr_t i = 0; i < 150; ++i)
        r.RegisterRenderObject(reinterpret_cast<EntityRenderingContext*>(0x10000 + i * 64), 1);
    r.RenderGathered(nullptr, 0);
    r.RenderShadowMap(0, false);
    for (int i = 0; i < 30; ++i)
        r.RenderMeshInstance(EmptyMesh(), m, m, nullptr, Vector::ZERO4, 0, 0, 0, nullptr, 0);
    for (int i = 0; i < 100; ++i)
        r.BeginCall(UIHandler, sizeof(ui), sizeof(ui)).PutBytes(ui, sizeof(ui));
    for (int i = 0; i < 10; ++i)
        r.DrawDebugBox(box, m, color);
    r.SetRenderLayerMask(0xE);
    r.SetOutlineParameters(outline);
    r.RunPostprocess(0);
    r.EndScene();
}

struct RendererRun
{
    RendererRun()
    {
        gBrenilRenderer.SetInitialScreenSize(1280, 720, 12, 0);
        gBrenilRenderer.Init(0, false, false);
    }
    ~RendererRun() { gBrenilRenderer.Close(); }
};

void BM_RenderTaskStreamFrames(benchmark::State& state)
{
    RendererRun run;
    uint32_t frame = 0;
    // Read after start-up, so tasks already written stay out of the figure. The unsigned
    // difference below survives one wrap of the counter: 0x10 - 0xFFFFFFF0 gives 0x20.
    const uint32_t writtenBefore = gBrenilRenderer.GetWrittenTaskCounter();
    for (auto _ : state)
    {
        for (int i = 0; i < FRAMES_PER_SYNC; ++i)
        {
            WriteFrame(gBrenilRenderer, frame++);
            gBrenilRenderer.FlushTasks(false);
        }
        gBrenilRenderer.FlushTasks(true);  // every task executed
    }
    const uint32_t tasks = gBrenilRenderer.GetWrittenTaskCounter() - writtenBefore;
    state.SetItemsProcessed(tasks);
    state.counters["tasks/frame"] = static_cast<double>(tasks) / (static_cast<double>(state.iterations()) * FRAMES_PER_SYNC);
}
// Wall time, because the render thread does part of the work and the calling thread's CPU time
// would leave it out.
BENCHMARK(BM_RenderTaskStreamFrames)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same frame's task records, as the render thread saw them.
std::vector<uint8_t> gFrameRecords;
uint32_t gFrameTasks = 0;
// Appends one record in the form ByteRing::Pop expects. There is no lock; BM_PlainRingFrames reads
// the vector only after a waiting flush.
void RecordTask(uint32_t opcode, const uint8_t* payload, uint32_t length)
{
    const uint32_t header[2] = {opcode, length};
    gFrameRecords.insert(gFrameRecords.end(), reinterpret_cast<const uint8_t*>(header),
                         reinterpret_cast<const uint8_t*>(header) + 8);
    gFrameRecords.insert(gFrameRecords.end(), payload, payload + length);
    // Padding the whole vector pads this record, since earlier records already end on a multiple
    // of 4. With 193 payload bytes, 8 + 193 = 201 grows to 204.
    gFrameRecords.resize((gFrameRecords.size() + 3) & ~size_t(3));
    ++gFrameTasks;
}

// A plain byte ring for one producer and one consumer: {u32 opcode, u32
// length, payload} records, padded to 4, copied in and out.
class ByteRing
{
public:
    // Head and Tail only count upwards and wrap at 2^32. SIZE has to stay a power of two, so that
    // position % SIZE runs on without a jump at that wrap.
    static const uint32_t SIZE = 256 * 1024;
    bool Push(const uint8_t* record, uint32_t bytes)
    {
        const uint32_t head = Head.load(std::memory_order_relaxed);
        // Head - Tail is the number of bytes in use, across the wrap as well. The acquire pairs
        // with the release in Pop, so space counts as free only once the consumer has copied it
        // out.
        if (SIZE - (head - Tail.load(std::memory_order_acquire)) < bytes)
            return false;
        const uint32_t at = head % SIZE;
        // A record may run over the end of Data: with at = 262140 and 12 bytes, 4 go to the end
        // and 8 to the start. Otherwise the second copy has length 0.
        const uint32_t first = bytes < SIZE - at ? bytes : SIZE - at;
        std::memcpy(Data + at, record, first);
        std::memcpy(Data, record + first, bytes - first);
        // Stored last with release, so a consumer that sees the new Head also sees the record's
        // bytes.
        Head.store(head + bytes, std::memory_order_release);
        return true;
    }
    // Pops one record into `out`; its total size, or 0 when empty.
    uint32_t Pop(uint8_t* out)
    {
        const uint32_t tail = Tail.load(std::memory_order_relaxed);
        if (Head.load(std::memory_order_acquire) == tail)
            return 0;
        uint32_t header[2];
        Copy(tail, reinterpret_cast<uint8_t*>(header), 8);
        // Has to give the padded size that was pushed, or Tail would land inside a record. The
        // size is not checked against `out`, whose buffer must hold the longest record.
        const uint32_t bytes = (8 + header[1] + 3) & ~3u;
        Copy(tail, out, bytes);
        Tail.store(tail + bytes, std::memory_order_release);
        return bytes;
    }

private:
    void Copy(uint32_t position, uint8_t* out, uint32_t bytes) const
    {
        const uint32_t at = position % SIZE;
        const uint32_t first = bytes < SIZE - at ? bytes : SIZE - at;
        std::memcpy(out, Data + at, first);
        std::memcpy(out + first, Data, bytes - first);
    }
    // The alignment keeps the two counters on separate cache lines, so that writes to one do not
    // slow access to the other.
    alignas(128) std::atomic<uint32_t> Head{0};
    alignas(128) std::atomic<uint32_t> Tail{0};
    alignas(16) uint8_t Data[SIZE];
};

void BM_PlainRingFrames(benchmark::State& state)
{
    // The library can call this function several times with growing iteration counts; a second
    // capture would append another frame to the same vector.
    if (gFrameRecords.empty())
    {
        RendererRun run;
        // Drains what start-up wrote before the trace is set, so that the records hold the frame
        // alone. The flush after WriteFrame has to wait too, or late tasks would miss the trace.
        gBrenilRenderer.FlushTasks(true);
        gBrenilRenderer.SetTaskTrace(RecordTask);
        WriteFrame(gBrenilRenderer, 0);
        gBrenilRenderer.FlushTasks(true);
        gBrenilRenderer.SetTaskTrace(nullptr);
    }
    std::vector<uint32_t> offsets;  // record starts inside gFrameRecords
    for (size_t at = 0; at < gFrameRecords.size();)
    {
        uint32_t header[2];
        std::memcpy(header, gFrameRecords.data() + at, 8);
        offsets.push_back(static_cast<uint32_t>(at));
        at += (8 + header[1] + 3) & ~3u;
    }
    offsets.push_back(static_cast<uint32_t>(gFrameRecords.size()));

    ByteRing* ring = new ByteRing();
    std::atomic<uint64_t> consumed{0};
    std::atomic<bool> stop{false};
    std::thread consumer([&] {
        std::vector<uint8_t> record(8192);
        uint64_t count = 0, sum = 0;
        for (;;)
        {
            const uint32_t bytes = ring->Pop(record.data());
            if (!bytes)
            {
                if (stop.load(std::memory_order_acquire))
                    break;
                std::this_thread::yield();
                continue;
            }
            uint32_t opcode;
            std::memcpy(&opcode, record.data(), 4);
            sum += opcode;  // the dispatch
            consumed.store(++count, std::memory_order_release);
        }
        benchmark::DoNotOptimize(sum);
    });
    uint64_t produced = 0;
    for (auto _ : state)
    {
        for (int frame = 0; frame < FRAMES_PER_SYNC; ++frame)
            for (size_t r = 0; r + 1 < offsets.size(); ++r)
            {
                while (!ring->Push(gFrameRecords.data() + offsets[r], offsets[r + 1] - offsets[r]))
                    std::this_thread::yield();
                ++produced;
            }
        // The counterpart of the waiting flush: an iteration ends when the consumer has handled
        // each record, not when the last one was pushed.
        while (consumed.load(std::memory_order_acquire) != produced)
            std::this_thread::yield();
    }
    stop = true;
    consumer.join();
    delete ring;
    state.SetItemsProcessed(static_cast<int64_t>(produced));
    state.counters["tasks/frame"] = gFrameTasks;
}
BENCHMARK(BM_PlainRingFrames)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Game-thread cost of one mesh draw task (193 payload bytes), written in
// batches of 400 between waiting flushes that are not timed.
void BM_WriteMeshDrawTask(benchmark::State& state)
{
    RendererRun run;
    Matrix world = Matrix::ONE;
    const int BATCH = 400;
    for (auto _ : state)
    {
        for (int i = 0; i < BATCH; ++i)
        {
            world.v[3].x = static_cast<float>(i);
            gBrenilRenderer.RenderMeshInstance(EmptyMesh(), world, world, nullptr, Vector::ZERO4,
                                               1, 2, 3, nullptr, 0);
        }
        state.PauseTiming();
        gBrenilRenderer.FlushTasks(true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_WriteMeshDrawTask);

void BM_MemcpyMeshDrawBytes(benchmark::State& state)
{
    alignas(16) static uint8_t chunk[4096];
    Matrix world = Matrix::ONE;
    const uint8_t block[32] = {};
    const int BATCH = 400;
    for (auto _ : state)
    {
        uint32_t used = 0;
        for (int i = 0; i < BATCH; ++i)
        {
            world.v[3].x = static_cast<float>(i);
            // Records advance by 200 bytes (197 padded), so 20 fit, at 0 to 3800; at 4000 the 205
            // bytes asked for would pass 4096 and writing starts over.
            if (used + 4 + 193 + 8 > sizeof(chunk))
                used = 0;
            uint8_t* at = chunk + used;
            const uint32_t opcode = 59;
            const uint64_t data = 0x20000;
            const uint32_t a = 1, b = 2;
            const uint8_t c = 3;
            // The payload is 8 + 64 + 64 + 32 + 16 + 4 + 4 + 1 = 193 bytes behind a 4-byte opcode;
            // each offset is the sum of the sizes before it.
            std::memcpy(at, &opcode, 4);
            std::memcpy(at + 4, &data, 8);
            std::memcpy(at + 12, &world, 64);
            std::memcpy(at + 76, &world, 64);
            std::memcpy(at + 140, block, 32);
            std::memcpy(at + 172, &Vector::ZERO4, 16);
            std::memcpy(at + 188, &a, 4);
            std::memcpy(at + 192, &b, 4);
            std::memcpy(at + 196, &c, 1);
            used = (used + 197 + 3) & ~3u;
            // Makes the compiler treat the chunk as read, so copies that are overwritten later are
            // not dropped.
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_MemcpyMeshDrawBytes);
}  // namespace
