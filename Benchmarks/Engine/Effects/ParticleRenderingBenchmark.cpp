// The particle pass and the vertex fill at 32768 live particles (eight
// systems of 4096), each beside a plain copy of the same bytes: the pass
// moves every 40-byte record once, so memcpy of 32768 x 40 bytes is its floor;
// the fill writes 80 bytes per particle into the locked dynamic buffer, so
// memcpy of 2.6 MB into the same locked buffer is its floor. The fill runs
// into the null device's buffer (a plain memory block) and, on Mesa, into the
// OpenGL ES device's mapped dynamic buffer on the render thread (the time of
// the fill or the copy between the lock and the unlock, measured there).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Core/Timer.h"
#include "Engine/Effects/ParticleSystem.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"

namespace
{
// Times the particle simulation and the vertex fill on a hand-made state, and plain copies of as
// many bytes. The two scene types write particles straight into the shared ring as eight
// back-to-back runs, one for each context, so no spawning is involved. ParticleRendering and the
// project settings are global, so one scene has to be gone before the next is set up. For the Mesa
// benchmarks, ring writes, fills and buffer locks go through OnRenderThread, which passes a
// closure to the render thread and waits for it.
const uint32_t kSystems = 8;
const uint32_t kPerSystem = 4096;
const uint32_t kLive = kSystems * kPerSystem;

struct ParticleScene
{
    RenderingDeviceNull Device;
    ParticleSystem Definition;
    std::vector<ParticleSystemContext*> Contexts;

    ParticleScene()
    {
        if (Timer::TicksPerSecond <= 0.0)
            Timer::Init();
        // The limits are set before InitDevice and CreateVertexBuffers, so that the particle
        // storage is set up with them. The ring limit is twice the live count, 65536 for 32768
        // particles.
        gProjectConfig.MaxParticles = 2 * kLive;
        gProjectConfig.MaxRenderedParticles = kLive;
        gProjectConfig.ParticlesPerSystem = kPerSystem;
        ParticleRendering::InitDevice();
        ParticleRendering::SetFrameValues(4, 0);
        ParticleRendering::CreateVertexBuffers(&Device);
        // No spawning, so the live count stays at what is written below.
        Definition.SpawnRate = 0.0f;
        Definition.GlobalGravity = Vector(0.0f, -9.8f, 0.0f, 0.0f);
        Definition.RandomRotationAtStart = true;
        Definition.TextureFramesX = 4;
        Definition.TextureFramesY = 2;
        uint32_t index = 0;
        for (uint32_t s = 0; s < kSystems; ++s)
        {
            ParticleSystemContext* c = ParticleSystemContext::Construct(Definition, Matrix::ONE, 0, 0);
            c->Restart();
            // The runs follow one another without gaps: system 0 starts at 0, system 1 at 4096 and
            // system 7 at 28672. index runs on across the systems, while i starts again for each.
            c->RunStart = index;
            for (uint32_t i = 0; i < kPerSystem; ++i, ++index)
            {
                Particle p{};
                p.BirthTime = -float(i % 100) * 0.01f;
                // The end of life lies far beyond the simulated time, so no particle should expire
                // during the run. InverseLife is the matching reciprocal of 1e6.
                p.DeathTime = 1e6f;
                p.InverseLife = 1e-6f;
                // The unsigned product wraps around at 32 bits, which is well defined. As the
                // factor is odd, different values of i give different bits within a system.
                p.RandomBits = i * 2654435761u;
                // Lays the particles out in rows of 64: particle 130 goes to x = 2, y = 2.
                p.Position[0] = float(i % 64);
                p.Position[1] = float(i / 64);
                p.Velocity[1] = 1.0f;
                ParticleRendering::Ring[index] = p;
            }
            c->LiveCount = kPerSystem;
            Contexts.push_back(c);
        }
        // These particles did not come through the spawning code, so the total is set by hand and
        // has to equal the sum of the LiveCount values.
        ParticleRendering::LiveTotal = kLive;
        ParticleRendering::FirstRunStart = 0;
    }
    // Contexts go first, then the vertex buffers, then the rest of the particle state. The global
    // device pointer is cleared because it refers to this scene's own Device member, which is
    // about to disappear.
    ~ParticleScene()
    {
        for (ParticleSystemContext* c : Contexts)
            c->Release();
        ParticleRendering::ReleaseVertexBuffers();
        ParticleRendering::CloseDevice();
        ParticleRendering::Device = nullptr;
        Device.Close();
    }
};

void BM_SimulateAndGather(benchmark::State& state)
{
    ParticleScene scene;
    for (auto _ : state)
        ParticleRendering::SimulateAndGather(0.0f, 0.016f, 0.0f);
    // If particles had expired, the later passes would have moved fewer bytes than the throughput
    // below claims.
    if (ParticleRendering::GetLiveTotal() != kLive)
        state.SkipWithError("particles were lost");
    state.SetBytesProcessed(int64_t(state.iterations()) * kLive * int64_t(sizeof(Particle)));
}
BENCHMARK(BM_SimulateAndGather)->Unit(benchmark::kMicrosecond);

void BM_SimulateReferenceMemcpy(benchmark::State& state)
{
    std::vector<Particle> from(kLive), to(kLive);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), kLive * sizeof(Particle));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLive * int64_t(sizeof(Particle)));
}
BENCHMARK(BM_SimulateReferenceMemcpy)->Unit(benchmark::kMicrosecond);

void BM_Fill(benchmark::State& state)
{
    ParticleScene scene;
    for (auto _ : state)
    {
        // Rewinds the vertex buffer, so that each pass fills the same range from the start.
        // Without this the fills would run on towards the end of the buffer until a system no
        // longer fitted.
        ParticleRendering::BytesUsed = 0;
        for (ParticleSystemContext* c : scene.Contexts)
            if (ParticleSystemContext::Fill(c, Matrix::ONE) < 0)
                state.SkipWithError("a system did not fit");
        benchmark::ClobberMemory();
    }
    // 32768 particles of 80 bytes make 2,621,440 bytes a pass.
    state.SetBytesProcessed(int64_t(state.iterations()) * kLive * 80);
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMicrosecond);

void BM_FillReferenceMemcpy(benchmark::State& state)
{
    ParticleScene scene;
    std::vector<uint8_t> source(size_t(kLive) * 80, 0x5A);
    DeviceVertexBuffer* buffer = ParticleRendering::GetVertexBuffer(0);
    for (auto _ : state)
    {
        // The lock and unlock are inside the loop, so their cost is part of this figure.
        void* out = scene.Device.LockVertexBuffer(buffer, 0, kLive * 80, 0);
        std::memcpy(out, source.data(), source.size());
        scene.Device.UnlockVertexBuffer(buffer);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLive * 80);
}
BENCHMARK(BM_FillReferenceMemcpy)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// On Mesa: the renderer's own dynamic buffers, mapped by the OpenGL ES device.

std::string SourceRoot()
{
    // Cuts the path of this source file before its last "/Benchmarks/":
    // "/work/Benchmarks/Engine/x.cpp" gives "/work". If the text does not occur, the whole path is
    // returned.
    const std::string file = __FILE__;
    return file.substr(0, file.rfind("/Benchmarks/"));
}

double NowSeconds()
{
    // A steady clock never jumps backwards, but its zero point is arbitrary, so the value is of
    // use for differences alone.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The task handler is a plain function and cannot carry a closure, so the work is passed through
// this variable. It holds one job at a time.
std::function<void()> gRenderWork;
void RenderWorkHandler(BrenilRenderer*, uint32_t, RenderTaskStream&)
{
    if (gRenderWork)
        gRenderWork();
}
// The order matters: store the work, queue the handler, wait for the queue to drain, and then
// clear the variable. Because of the wait, callers can let their closures capture locals by
// reference; returning earlier would leave those references dangling and the work cleared before
// it ran.
void OnRenderThread(std::function<void()> work)
{
    gRenderWork = std::move(work);
    gBrenilRenderer.BeginCall(RenderWorkHandler, 0, 0);
    gBrenilRenderer.FlushTasks(true);
    gRenderWork = nullptr;
}

// The renderer on Mesa with eight systems of 4096 particles in its ring.
struct MesaParticleScene
{
    glframe::FrameRig Rig;
    ParticleSystem Definition;
    std::vector<ParticleSystemContext*> Contexts;
    // Set once the rig has started, so that after a failed start the destructor does not release
    // or stop what was never set up.
    bool Started = false;

    // Returns false in two cases: the rig did not start, and error holds its message, or there is
    // no vertex buffer, and error stays empty. Callers tell the two apart by the empty string and
    // supply their own text.
    bool Start(std::string& error)
    {
        gProjectConfig.MaxParticles = 2 * kLive;
        gProjectConfig.MaxRenderedParticles = kLive;
        gProjectConfig.ParticlesPerSystem = kPerSystem;
        if (!Rig.Start(SourceRoot(), 64, 64, 1.0f))
        {
            error = Rig.Error;
            return false;
        }
        Started = true;
        Definition.SpawnRate = 0.0f;
        Definition.RandomRotationAtStart = true;
        Definition.TextureFramesX = 4;
        Definition.TextureFramesY = 2;
        for (uint32_t s = 0; s < kSystems; ++s)
            Contexts.push_back(ParticleSystemContext::Construct(Definition, Matrix::ONE, 0, 0));
        // Lets tasks already queued finish before the ring and the contexts are written by hand,
        // so that they cannot alter that state afterwards.
        gBrenilRenderer.FlushTasks(true);
        // The runs are written on the render thread, the thread that later reads them in Fill.
        OnRenderThread([this] {
            uint32_t index = 0;
            for (ParticleSystemContext* c : Contexts)
            {
                c->RunStart = index;
                for (uint32_t i = 0; i < kPerSystem; ++i, ++index)
                {
                    Particle p{};
                    p.DeathTime = 1e6f;
                    p.InverseLife = 1e-6f;
                    p.RandomBits = i * 2654435761u;
                    p.Position[0] = float(i % 64);
                    ParticleRendering::Ring[index] = p;
                }
                c->LiveCount = kPerSystem;
            }
        });
        return ParticleRendering::GetVertexBuffer(0) != nullptr;
    }
    ~MesaParticleScene()
    {
        if (!Started)
            return;
        for (ParticleSystemContext* c : Contexts)
            c->Release();
        // The releases are flushed while the renderer is still running; after Rig.Stop nothing
        // would be there to carry them out.
        gBrenilRenderer.FlushTasks(true);
        Rig.Stop();
    }
};

void BM_FillMesa(benchmark::State& state)
{
    MesaParticleScene scene;
    std::string error;
    if (!scene.Start(error))
    {
        state.SkipWithError(error.empty() ? "no particle buffers" : error.c_str());
        return;
    }
    for (auto _ : state)
    {
        double seconds = 0.0;
        bool fitted = true;
        OnRenderThread([&] {
            ParticleRendering::BytesUsed = 0;
            // The clock is read on the render thread itself, so the hand-over to that thread and
            // the wait for it stay out of the figure.
            const double start = NowSeconds();
            for (ParticleSystemContext* c : scene.Contexts)
                fitted = ParticleSystemContext::Fill(c, Matrix::ONE) >= 0 && fitted;
            seconds = NowSeconds() - start;
        });
        if (!fitted)
            state.SkipWithError("a system did not fit");
        // Reports the time measured on the render thread in place of the loop's own, as
        // UseManualTime on the registration requires.
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLive * 80);
}
// A fixed count of fills: the timed part is a fraction of each iteration's
// round trip to the render thread, so a search for the count by the timed
// part alone runs thousands of round trips.
BENCHMARK(BM_FillMesa)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FillMesaReferenceMemcpy(benchmark::State& state)
{
    MesaParticleScene scene;
    std::string error;
    if (!scene.Start(error))
    {
        state.SkipWithError(error.empty() ? "no particle buffers" : error.c_str());
        return;
    }
    std::vector<uint8_t> source(size_t(kLive) * 80, 0x5A);
    for (auto _ : state)
    {
        double seconds = 0.0;
        OnRenderThread([&] {
            RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
            // Asks for the buffer that is current at this moment; this is done on the render
            // thread, next to the lock that uses it.
            DeviceVertexBuffer* buffer = ParticleRendering::GetVertexBuffer(ParticleRendering::GetCurrentBuffer());
            const double start = NowSeconds();
            void* out = device->LockVertexBuffer(buffer, 0, uint32_t(source.size()), 0);
            // A failed lock gives null, and then there is nothing to copy into.
            if (out)
                std::memcpy(out, source.data(), source.size());
            device->UnlockVertexBuffer(buffer);
            seconds = NowSeconds() - start;
        });
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLive * 80);
}
BENCHMARK(BM_FillMesaReferenceMemcpy)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
}  // namespace
