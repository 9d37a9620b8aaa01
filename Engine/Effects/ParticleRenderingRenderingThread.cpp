// ParticleRendering: the render thread's shared particle state and the
// particle pass; and the drawing of a context: its quads written straight into
// the frame's dynamic vertex buffer, one indexed draw per system.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Timer.h"
#include "Engine/Effects/ParticleSystem.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"

// Advances the active particle systems through one shared ring of records and turns each system's
// records into textured quads. InitDevice allocates the ring and CreateVertexBuffers the two
// vertex buffers; without them simulation or drawing returns early. SimulateAndGather walks the
// active list, lets each context write its run behind the previous one's, then switches to the
// other vertex buffer and empties it. Draw comes after that: Fill appends the context's quads at
// BytesUsed, and the draw call starts at the offset Fill returns. The shared state is static and
// has no locks, so one thread must own it.
Particle* ParticleRendering::Ring = nullptr;
// Same capacity as Ring, but null unless the project enables particle pausing.
Particle* ParticleRendering::PausedPool = nullptr;
uint32_t ParticleRendering::MaxLiveParticles = 0;
uint32_t ParticleRendering::MaxParticlesPerSystem = 0;
uint32_t ParticleRendering::PausedTotal = 0;
uint32_t ParticleRendering::LiveTotal = 0;
// Ring index where the first active context's run starts. The runs follow one another from here
// for LiveTotal records and wrap at MaxLiveParticles.
uint32_t ParticleRendering::FirstRunStart = 0;
ParticleSystemContext* ParticleRendering::ActiveHead = nullptr;
ParticleSystemContext* ParticleRendering::ActiveTail = nullptr;
ParticleSystemContext* ParticleRendering::PausedHead = nullptr;
ParticleSystemContext* ParticleRendering::PausedTail = nullptr;
ParticleEmitter* ParticleRendering::Emitters[4] = {};
float ParticleRendering::SpawnBudget = 1.0f;
uint32_t ParticleRendering::QualityLevel = 0;
uint32_t ParticleRendering::FrameCounter = 0;
// Fog is world height * FogScale + FogOffset, so the defaults 0 and 1 give a constant 1 at any
// height.
float ParticleRendering::FogScale = 0.0f;
float ParticleRendering::FogOffset = 1.0f;
RenderingDeviceBase* ParticleRendering::Device = nullptr;
DeviceVertexDeclaration* ParticleRendering::Declaration = nullptr;
DeviceVertexBuffer* ParticleRendering::VertexBuffers[2] = {};
uint32_t ParticleRendering::VertexBufferSize = 0;
uint32_t ParticleRendering::CurrentBuffer = 0;
uint32_t ParticleRendering::BytesUsed = 0;

namespace
{
const uint32_t kQuadBytes = 4 * sizeof(ParticleVertex);
}  // namespace

// ---------------------------------------------------------------------------
// Shared state

void ParticleRendering::InitDevice()
{
    // A repeated call starts from empty lists and freed pools; otherwise the allocations below
    // would overwrite pointers still in use.
    CloseDevice();
    MaxLiveParticles = gProjectConfig.GetMaxParticles();
    MaxParticlesPerSystem = std::min(gProjectConfig.GetParticlesPerSystem(), 4096u);
    // With a configured maximum of zero Ring stays null, which is what SimulateAndGather and Fill
    // test before they divide by or wrap at MaxLiveParticles.
    if (MaxLiveParticles)
    {
        // The records are not cleared; only those inside a context's run hold meaningful data.
        Ring = static_cast<Particle*>(CountedMalloc(size_t(MaxLiveParticles) * sizeof(Particle)));
        if (gProjectConfig.GetParticlePausing())
            PausedPool = static_cast<Particle*>(CountedMalloc(size_t(MaxLiveParticles) * sizeof(Particle)));
    }
    PausedTotal = LiveTotal = FirstRunStart = 0;
    ActiveHead = ActiveTail = PausedHead = PausedTail = nullptr;
    // Bit 0 of the index selects the local variant, bit 1 the circle variant: 3 is the local
    // circle emitter. The order must match whatever picks an emitter by index.
    Emitters[0] = new ParticleEmitter();
    Emitters[1] = new LocalParticleEmitter();
    Emitters[2] = new CircleParticleEmitter();
    Emitters[3] = new LocalCircleParticleEmitter();
    SpawnBudget = 1.0f;
}

void ParticleRendering::CloseDevice()
{
    // Contexts still listed belong to owners that outlive the device; they
    // leave the lists but are not freed here.
    while (ActiveHead)
    {
        // The head moves on before the links are cleared, since the next context is reachable only
        // through this one.
        ParticleSystemContext* context = ActiveHead;
        ActiveHead = context->ActiveNext;
        context->ActivePrevious = context->ActiveNext = nullptr;
        context->InActiveList = false;
        // The records this count refers to go with the ring below. With the flag and count reset,
        // a later Draw queues the context again instead of reading freed memory.
        context->LiveCount = 0;
    }
    while (PausedHead)
    {
        ParticleSystemContext* context = PausedHead;
        PausedHead = context->PausedNext;
        context->PausedPrevious = context->PausedNext = nullptr;
        context->InPausedList = false;
        context->PausedCount = 0;
    }
    ActiveTail = PausedTail = nullptr;
    MemoryFree(Ring);
    MemoryFree(PausedPool);
    Ring = PausedPool = nullptr;
    for (ParticleEmitter*& emitter : Emitters)
    {
        delete emitter;
        emitter = nullptr;
    }
    PausedTotal = LiveTotal = FirstRunStart = 0;
}

// Belongs before SimulateAndGather, whose spawn budget depends on the quality level. Draw compares
// the level with each context's minimum and stamps the frame counter into LastDrawnFrame.
void ParticleRendering::SetFrameValues(uint32_t qualityLevel, uint32_t frameCounter)
{
    QualityLevel = qualityLevel;
    FrameCounter = frameCounter;
}

void ParticleRendering::CreateVertexBuffers(RenderingDeviceBase* device)
{
    BR_ASSERT(!Declaration);
    BR_ASSERT(!VertexBuffers[0] && !VertexBuffers[1]);
    // Stored even when null: Fill then returns -1 and nothing is drawn.
    Device = device;
    if (!device)
        return;
    VertexDeclarationDesc desc;
    // Offsets and types must match ParticleVertex: three floats of position, the four factor bytes
    // at 12 and the four texture-coordinate bytes at 16. The factors travel under the colour usage
    // although they are no colour.
    desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    desc.VertexElements[1] = VertexElement{0, 12, VERTEXTYPE_UBYTE4N, 0, VERTEXUSAGE_COLOR, 0};
    desc.VertexElements[2] = VertexElement{0, 16, VERTEXTYPE_UBYTE4N, 0, VERTEXUSAGE_TEXCOORD, 0};
    desc.Strides[0] = sizeof(ParticleVertex);
    if (!Declaration)
        Declaration = device->GetVertexDeclaration(desc);
    // The product is formed in 64 bits so that a large setting cannot wrap. The cap keeps every
    // offset within int32_t, because Fill returns offsets as signed values with -1 for failure; it
    // is also a multiple of 32, the step BytesUsed is rounded to.
    const uint64_t bytes = uint64_t(gProjectConfig.GetMaxRenderedParticles()) * kQuadBytes;
    VertexBufferSize = bytes > 0x7FFFFFE0u ? 0x7FFFFFE0u : uint32_t(bytes);
    for (DeviceVertexBuffer*& buffer : VertexBuffers)
        if (!buffer && VertexBufferSize)
            buffer = device->CreateVertexBuffer(nullptr, VertexBufferSize, true);
    CurrentBuffer = 0;
    BytesUsed = 0;
}

// Has to run between two calls of CreateVertexBuffers, which asserts that no declaration or buffer
// is left. With the size at zero, Fill's space check turns down every system.
void ParticleRendering::ReleaseVertexBuffers()
{
    for (DeviceVertexBuffer*& buffer : VertexBuffers)
        BrenilRenderer::SafeRelease(buffer);
    BrenilRenderer::SafeRelease(Declaration);
    VertexBufferSize = 0;
    BytesUsed = 0;
}

void ParticleRendering::SimulateAndGather(float dt1, float dt2, float dt3)
{
    if (!Ring)
        return;
    gProfiler.StartTimer(PROFILE_PARTICLETIME, PROFILERTHREAD_RENDER);
    dt1 = std::max(dt1, 0.0f);
    int64_t free = int64_t(MaxLiveParticles) - int64_t(PausedTotal) - int64_t(LiveTotal);
    if (free < 0)
        free = 0;
    // Spawning runs at the full rate while at least a fifth of the capacity is free and falls
    // linearly below that. With 10000 records and 1000 free this gives 0.1 / 0.2 = 0.5; quality
    // level 1 makes it 0.35, before the project's multiplier.
    float budget = std::min(float(free) / float(MaxLiveParticles) / 0.2f, 1.0f);
    budget *= QualityLevel == 0 ? 0.4f : QualityLevel <= 2 ? 0.7f : 1.0f;
    budget *= gProjectConfig.GetParticleSpawnRateMultiplier();
    SpawnBudget = budget;
    gProfiler.Accumulate(PROFILE_PARTICLEMULTIPLIER, PROFILERTHREAD_RENDER, budget);

    // New runs start right behind the old ones, wrapping at the end of the ring. Contexts are
    // updated in list order, so the runs end up in that order too.
    uint32_t write = (FirstRunStart + LiveTotal) % MaxLiveParticles;
    uint32_t total = 0;
    for (ParticleSystemContext* context = ActiveHead; context;)
    {
        // Read before Update, so the walk does not depend on the context's links afterwards.
        ParticleSystemContext* next = context->ActiveNext;
        const int64_t before = int64_t(context->LiveCount) + int64_t(context->PausedCount);
        // Holds one record back and avoids the unsigned wrap that free - 1 would give at zero.
        const uint32_t limit = free > 0 ? uint32_t(free - 1) : 0u;
        const uint32_t n = context->Update(write, limit, dt1, dt2, dt3);
        write = (write + n) % MaxLiveParticles;
        total += n;
        // Credits what the context gave up, or charges what it gained, before the next one gets
        // its limit. With 1000 free, a context going from 200 records to 150 leaves 1050; one
        // growing to 260 leaves 940.
        free += before - (int64_t(context->LiveCount) + int64_t(context->PausedCount));
        context = next;
    }
    LiveTotal = total;
    BR_ASSERT(LiveTotal <= MaxLiveParticles && "_LiveParticleCount<=MAX_LIVE_PARTICLES");
    FirstRunStart = ActiveHead ? ActiveHead->RunStart : 0;
    // The buffers alternate per pass, so the quads of the previous pass stay untouched while the
    // new ones are written from offset 0.
    BytesUsed = 0;
    CurrentBuffer ^= 1u;
    gProfiler.StopTimer(PROFILE_PARTICLETIME, PROFILERTHREAD_RENDER);
}

// ---------------------------------------------------------------------------
// Vertex generation

namespace
{
// The two directions a quad is spanned by, and the camera position in the same space as the
// particle positions: Fill converts it for local-space systems.
struct FillAxes
{
    Vector Axis1, Axis2;
    Vector CameraPosition;
};

// A zero vector stays zero instead of dividing by zero, which collapses the quad along that axis.
// The w component is dropped.
Vector Normalized(const Vector& v)
{
    const float length = v.Length();
    return length > 0.0f ? Vector(v.x / length, v.y / length, v.z / length, 0.0f) : Vector(0, 0, 0, 0);
}

Vector CrossOf(const Vector& a, const Vector& b)
{
    Vector c;
    c.Cross(a, b);
    return c;
}

uint8_t UnitByte(float value)
{
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return uint8_t(value * 255.0f);
}

// A frame's cell as texture-coordinate bytes: left, right, top, bottom.
struct FrameCell
{
    uint8_t U0, U1, V0, V1;
};
// Frames are numbered row by row, and FramesX must not be zero. With FramesX 4 and a horizontal
// step of 0.25, frame 5 is column 1, row 1, and U runs from 63 to 127. A cell's right edge comes
// from the same formula as its neighbour's left edge, so both round to the same byte.
FrameCell CellOf(const ParticleSystemContext& c, uint32_t frame)
{
    const float column = float(frame % c.FramesX), row = float(frame / c.FramesX);
    return FrameCell{UnitByte(column * c.FrameSteps[0]), UnitByte((column + 1.0f) * c.FrameSteps[0]),
                     UnitByte(row * c.FrameSteps[1]), UnitByte((row + 1.0f) * c.FrameSteps[1])};
}

// The texture coordinates of the four corners (0,0), (1,0), (1,1), (0,1) of
// a quad in frames f and g.
void FrameTexCoords(const FrameCell& f, const FrameCell& g, uint8_t out[4][4])
{
    const uint8_t coords[4][4] = {{f.U0, f.V0, g.U0, g.V0},
                                  {f.U1, f.V0, g.U1, g.V0},
                                  {f.U1, f.V1, g.U1, g.V1},
                                  {f.U0, f.V1, g.U0, g.V1}};
    std::memcpy(out, coords, sizeof(coords));
}

// One routine per axis source (0: axes given, 4: velocity align, 5: velocity
// normal), texture animation and rotation.
template <int AxisSource, bool Animated, bool Rotating>
void FillParticles(const ParticleSystemContext& c, uint32_t count, uint32_t first, int direction, ParticleVertex* out,
                   const FillAxes& axes, float now)
{
    // Without animation all particles show frame 0, so its corners are computed once, outside the
    // loop.
    uint8_t staticCoords[4][4];
    if (!Animated)
    {
        const FrameCell first = CellOf(c, 0);
        FrameTexCoords(first, first, staticCoords);
    }
    // Neighbouring particles often share their frames: the cells are kept.
    uint32_t cachedF = ~0u, cachedG = ~0u;
    FrameCell cellF{}, cellG{};
    const float scaleX = c.AxisScale.x;
    const float scaleY = AxisSource == 4 ? c.AxisScale.z : c.AxisScale.y;
    for (uint32_t i = 0; i < count; ++i, out += 4)
    {
        // With direction -1 the unsigned sum wraps to first - i. The index is not taken modulo the
        // ring size, so the caller must pass pieces that do not cross the ring's end.
        const Particle& p = ParticleRendering::Ring[first + uint32_t(int32_t(i) * direction)];
        // Age as a fraction of the lifetime. A birth time later than now counts as age 0.
        const float a = std::max((now - p.BirthTime) * p.InverseLife, 0.0f);
        // Picks one of three segments between four nodes, then the position within it. With node
        // times 0, 0.2, 0.8, 1 and a factor of 1/0.6 for the middle segment, age 0.5 gives k = 1
        // and u = 0.5; node sizes 1 and 3 then give size 2.
        const uint32_t k = (a > c.NodeTimes[1] ? 1u : 0u) + (a > c.NodeTimes[2] ? 1u : 0u);
        float u = (a - c.NodeTimes[k]) * c.NodeTimeFactors[k];
        u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
        const float size = c.NodeSizes[k] + u * (c.NodeSizes[k + 1] - c.NodeSizes[k]);
        const uint8_t nodeBlend = uint8_t(u * 255.0f);
        // RandomBits stays with the particle, so its look is stable between frames: the lowest
        // byte sets the shape, the next the start angle, the third the rotation speed and the top
        // one the random frame. One value drives both width and height, so they vary together.
        const float r0 = float(p.RandomBits & 0xFFu) * (1.0f / 255.0f);
        const float width = scaleX * (c.ShapeRange[0] + r0 * (c.ShapeRange[2] - c.ShapeRange[0])) * size;
        const float height = scaleY * (c.ShapeRange[1] + r0 * (c.ShapeRange[3] - c.ShapeRange[1])) * size;
        // The anchor is the point of the quad that sits on the particle's position: 0.5 centres
        // it, so width 2 spans -1 to 1. Corner order must match FrameTexCoords.
        float offsets[4][2] = {{-c.Anchor[0] * width, -c.Anchor[1] * height},
                               {(1.0f - c.Anchor[0]) * width, -c.Anchor[1] * height},
                               {(1.0f - c.Anchor[0]) * width, (1.0f - c.Anchor[1]) * height},
                               {-c.Anchor[0] * width, (1.0f - c.Anchor[1]) * height}};
        if (Rotating)
        {
            const float start = float((p.RandomBits >> 8) & 0xFFu) * (1.0f / 255.0f) * 6.2831855f;
            const float speed = c.RotationRange[0] +
                                float((p.RandomBits >> 16) & 0xFFu) * (1.0f / 255.0f) * (c.RotationRange[1] - c.RotationRange[0]);
            // Since a is the life fraction, speed is the angle turned over a whole life, not per
            // second.
            const float angle = start + speed * a;
            const float cs = std::cos(angle), sn = std::sin(angle);
            for (float* o : offsets)
            {
                const float x = o[0], y = o[1];
                o[0] = x * cs + y * sn;
                o[1] = y * cs - x * sn;
            }
        }
        Vector axis1 = axes.Axis1, axis2 = axes.Axis2;
        const Vector velocity(p.Velocity[0], p.Velocity[1], p.Velocity[2], 0.0f);
        // The quad stretches along the velocity and turns about it towards the camera. A particle
        // at rest has no direction and keeps the axes from Fill.
        if (AxisSource == 4 && velocity.Length2() > 0.0f)
        {
            const Vector toCamera(p.Position[0] - axes.CameraPosition.x, p.Position[1] - axes.CameraPosition.y,
                                  p.Position[2] - axes.CameraPosition.z, 0.0f);
            axis1 = Normalized(CrossOf(velocity, toCamera));
            axis2 = Normalized(velocity) * -1.0f;
        }
        else if (AxisSource == 5 && velocity.Length2() > 0.0f)
        {
            // Both axes are perpendicular to the velocity. The helper vector leans slightly off
            // the Y axis, so a particle moving straight up still gets a non-zero cross product.
            axis1 = Normalized(CrossOf(velocity, Vector(-0.0124f, 1.0f, 0.131f, 0.0f)));
            axis2 = Normalized(CrossOf(velocity, axis1));
        }
        uint8_t frameBlend = 0;
        uint8_t coords[4][4];
        if (Animated)
        {
            // A random frame stays fixed for life; otherwise the frames play once over it. With 8
            // frames and age 0.3 the phase is 2.4: frames 2 and 3, blend byte 102. A phase of
            // exactly FrameCount wraps to frame 0, while the second frame is held at the last one.
            const float phase = std::max((c.RandomFrame ? float(p.RandomBits >> 24) * (1.0f / 255.0f) : a), 0.0f) *
                                c.FrameCountFloat;
            const uint32_t f = uint32_t(phase) % c.FrameCount;
            const uint32_t g = std::min(f + 1, c.FrameCount - 1);
            frameBlend = uint8_t(uint32_t(phase * 256.0f) & 0xFFu);
            if (f != cachedF)
                cellF = CellOf(c, cachedF = f);
            if (g != cachedG)
                cellG = CellOf(c, cachedG = g);
            FrameTexCoords(cellF, cellG, coords);
        }
        // Tells the shader which node segment applies and how to blend within it, plus the blend
        // between the two frames. The first and second weights of the node blend add up to 255.
        const uint8_t factors[4] = {uint8_t(k), nodeBlend, frameBlend, uint8_t(255 - nodeBlend)};
        for (int corner = 0; corner < 4; ++corner)
        {
            ParticleVertex& v = out[corner];
            const float x = offsets[corner][0], y = offsets[corner][1];
            v.Position[0] = p.Position[0] + x * axis1.x + y * axis2.x;
            v.Position[1] = p.Position[1] + x * axis1.y + y * axis2.y;
            v.Position[2] = p.Position[2] + x * axis1.z + y * axis2.z;
            std::memcpy(v.Factors, factors, 4);
            std::memcpy(v.TexCoords, Animated ? coords[corner] : staticCoords[corner], 4);
        }
    }
}

typedef void (*FillRoutine)(const ParticleSystemContext&, uint32_t, uint32_t, int, ParticleVertex*, const FillAxes&, float);

template <int AxisSource>
constexpr FillRoutine RoutineOf(bool animated, bool rotating)
{
    return animated ? (rotating ? &FillParticles<AxisSource, true, true> : &FillParticles<AxisSource, true, false>)
                    : (rotating ? &FillParticles<AxisSource, false, true> : &FillParticles<AxisSource, false, false>);
}

// The modes up to PARTICLEFACING_CAMERA share one routine family because Fill has already worked
// out their axes; the velocity modes need axes per particle. An unknown mode gives null, which
// Fill must handle.
FillRoutine FindRoutine(uint32_t mode, bool animated, bool rotating)
{
    if (mode <= PARTICLEFACING_CAMERA)
        return RoutineOf<0>(animated, rotating);
    if (mode == PARTICLEFACING_VELOCITY_ALIGN)
        return RoutineOf<4>(animated, rotating);
    if (mode == PARTICLEFACING_VELOCITY_NORMAL)
        return RoutineOf<5>(animated, rotating);
    return nullptr;
}
}  // namespace

// Returns the byte offset of the quads in the current vertex buffer, or -1 when there is nothing
// to draw. A system that does not fit in the remaining space is left out whole, not cut short.
int32_t ParticleSystemContext::Fill(ParticleSystemContext* context, const Matrix& world)
{
    ParticleSystemContext& c = *context;
    RenderingDeviceBase* device = ParticleRendering::Device;
    DeviceVertexBuffer* buffer = ParticleRendering::VertexBuffers[ParticleRendering::CurrentBuffer & 1u];
    if (!device || !buffer || !ParticleRendering::Ring)
        return -1;
    FillAxes axes;
    const Matrix& camera = device->GetPerFrameData().CameraToWorld;
    axes.CameraPosition = camera.v[3];
    switch (c.FaceCameraMode)
    {
    case PARTICLEFACING_LOCAL_X:
        axes.Axis1 = Normalized(world.v[1]);
        axes.Axis2 = Normalized(world.v[2]);
        break;
    case PARTICLEFACING_LOCAL_Y:
        axes.Axis1 = Normalized(world.v[0]);
        axes.Axis2 = Normalized(world.v[2]);
        break;
    case PARTICLEFACING_LOCAL_Z:
        axes.Axis1 = Normalized(world.v[0]);
        axes.Axis2 = Normalized(world.v[1]);
        break;
    default:
    {
        // Face camera; also the orientation of a particle without velocity in
        // the two velocity modes.
        Matrix m = camera;
        // Local-space particles are stored relative to the system, so the camera is brought into
        // that space before its axes and position are used.
        if (c.LocalSpace)
            m.Mul(c.InverseTransform, camera);
        axes.Axis1 = Normalized(m.v[0]);
        // Points down the screen, so the quad's second coordinate grows in the same direction as
        // V.
        axes.Axis2 = Normalized(m.v[1]) * -1.0f;
        if (c.LocalSpace)
            axes.CameraPosition = m.v[3];
        break;
    }
    }
    BR_ASSERT(c.LiveCount <= ParticleRendering::MaxLiveParticles && "cnt<=MAX_LIVE_PARTICLES");
    const uint32_t bytes = c.LiveCount * kQuadBytes;
    const uint32_t used = ParticleRendering::BytesUsed;
    // Rounding BytesUsed up to 32 can carry it past a buffer size that is no multiple of 32. The
    // middle test catches that before the subtraction could wrap to a huge free space.
    if (!bytes || used > ParticleRendering::VertexBufferSize || bytes > ParticleRendering::VertexBufferSize - used)
        return -1;
    // Looked up before the lock, so an unknown mode can return without a buffer left locked.
    const FillRoutine routine = FindRoutine(c.FaceCameraMode, c.FrameCount >= 2, c.Rotating);
    if (!routine)
    {
        // A mode the data should not hold: nothing is drawn, said once.
        if (!c.ReportedFillMode)
            GameConsole::Print(3, 5, "Particle system with face camera mode %u draws nothing", c.FaceCameraMode);
        c.ReportedFillMode = true;
        return -1;
    }
    ParticleVertex* out = static_cast<ParticleVertex*>(device->LockVertexBuffer(buffer, used, bytes, used ? 2u : 0u));
    if (!out)
        return -1;
    // Seconds since the context's TimeBase, the scale BirthTime must use as well. The division is
    // done in double, and the small difference then fits a float.
    const float now = float(double(c.ContextTime - c.TimeBase) / Timer::TicksPerSecond);
    const uint32_t size = ParticleRendering::MaxLiveParticles;
    uint32_t remaining = c.LiveCount;
    if (c.SortMode == PARTICLESORT_REVERSE)
    {
        // Newest first: walk back from the run's last record.
        uint32_t index = (c.RunStart + c.LiveCount - 1) % size;
        while (remaining)
        {
            const uint32_t piece = std::min(remaining, index + 1);
            routine(c, piece, index, -1, out, axes, now);
            out += piece * 4;
            remaining -= piece;
            index = index + size - piece;
            index %= size;
        }
    }
    else
    {
        uint32_t index = c.RunStart % size;
        while (remaining)
        {
            // Splits the run where the ring ends: start 95 of 100 with 10 particles gives 95 to
            // 99, then 0 to 4.
            const uint32_t piece = std::min(remaining, size - index);
            routine(c, piece, index, 1, out, axes, now);
            out += piece * 4;
            remaining -= piece;
            index = (index + piece) % size;
        }
    }
    device->UnlockVertexBuffer(buffer);
    // The next system starts at a multiple of 32. The capped buffer size keeps this sum within 32
    // bits.
    ParticleRendering::BytesUsed = (used + bytes + 31u) & ~31u;
    gProfiler.Accumulate(PROFILE_PARTONSCR, PROFILERTHREAD_RENDER, float(c.LiveCount));
    gProfiler.Accumulate(PROFILE_DYNAMICGEOMETRY, PROFILERTHREAD_RENDER, float(bytes) / 1024.0f);
    return int32_t(used);
}

void ParticleSystemContext::Draw(ParticleSystemContext* context, const Matrix& world)
{
    if (!context)
        return;
    ParticleSystemContext& c = *context;
    // Recorded even when nothing ends up on screen, since a request to draw is also what brings an
    // idle context back into the simulation.
    c.LastDrawnFrame = ParticleRendering::FrameCounter;
    if (!c.InActiveList)
    {
        // Idle or paused: simulated again from the next pass on.
        if (ParticleRendering::QualityLevel >= c.MinimumQualityLevel)
        {
            c.AppendToActiveList();
            c.ResumePending = true;
        }
        return;
    }
    c.DrawStamp = c.ContextTime;
    if (!c.LiveCount)
        return;
    gProfiler.StartTimer(PROFILE_PARTICLERENDERTIME, PROFILERTHREAD_RENDER);
    if (c.MeshDefinition)
        GameConsole::Print(3, 5, "Mesh particles have been disabled during code refactor. Sorry :(");
    RenderingDeviceBase* device = ParticleRendering::Device;
    // Without a pipeline state Fill is not called, so no vertex space is spent on quads that could
    // not be drawn.
    const int32_t offset = c.PipelineState ? Fill(context, world) : -1;
    if (device && offset >= 0)
    {
        const bool viaRenderer = gBrenilRenderer.GetDevice() == device;
        // Local-space quads still need the system's transform; the others are already in world
        // space. The world parameter itself only gives Fill its axes and does not move the
        // vertices.
        const Matrix drawing = c.LocalSpace ? c.UnitAxesTransform : Matrix::ONE;
        if (viaRenderer)
        {
            gBrenilRenderer.SetDepthBias(0.0f);
            gBrenilRenderer.SetCullMode(0);
            gBrenilRenderer.SetNoStencilDepthStencilState(c.ZRead ? DEPTHFUNC_LESSEQUAL : DEPTHFUNC_ALWAYS, 0);
        }
        else
        {
            device->SetCullMode(CULLMODE_NONE);
            device->SetNoStencilDepthStencilState(c.ZRead ? DEPTHFUNC_LESSEQUAL : DEPTHFUNC_ALWAYS, 0);
        }
        // The system's offset is bound with the stream, so its vertices count from 0 in the draw
        // call.
        device->SetVertexBuffers(ParticleRendering::Declaration,
                                 ParticleRendering::VertexBuffers[ParticleRendering::CurrentBuffer & 1u], nullptr,
                                 uint32_t(offset), 0);
        device->SetPipelineState(c.PipelineState);
        if (viaRenderer)
            gBrenilRenderer.BindTexture(0, c.Texture, SAMPLER_CLAMP_U | SAMPLER_CLAMP_V | SAMPLER_FILTER_LINEAR);
        else
            device->SetTexture(0, c.Texture, SAMPLER_CLAMP_U | SAMPLER_CLAMP_V | SAMPLER_FILTER_LINEAR);
        // "ParticleVertexPerObject" and "ParticlePixelPerObject".
        alignas(16) float vertexBlock[40] = {};
        // Multiplied with a position whose w is 1, this column yields the world height. Scaling it
        // and adding the offset to w lets the shader get fog from one dot product.
        const Vector yColumn(drawing.v[0].y, drawing.v[1].y, drawing.v[2].y, drawing.v[3].y);
        const Vector fog = yColumn * ParticleRendering::FogScale + Vector(0, 0, 0, ParticleRendering::FogOffset);
        std::memcpy(vertexBlock + 16, &fog, 16);
        std::memcpy(vertexBlock + 20, &yColumn, 16);
        std::memcpy(vertexBlock + 24, c.NodeColors, 64);
        // Names floats 0 to 15, left zero above, as the place for the world-view-projection matrix
        // built from `drawing`. Behind it lie fog at 16, the height column at 20 and four node
        // colours from 24 to 39; the shader block must keep this layout.
        static const AutoUniform kAutos[2] = {{AUTOUNIFORM_WORLD_VIEW_PROJECTION, 0}, {AUTOUNIFORM_END, 0}};
        device->SetVertexShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, vertexBlock, sizeof(vertexBlock), kAutos, &drawing);
        alignas(16) float pixelBlock[4];
        std::memcpy(pixelBlock, c.PixelParameters, 16);
        device->SetPixelShaderUniforms(UNIFORMFREQUENCY_PER_OBJECT, pixelBlock, sizeof(pixelBlock), nullptr, nullptr);
        // Four vertices and two triangles per particle: 10 particles make 40 vertices and 20
        // triangles.
        device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLES, 4 * c.LiveCount, 0, 2 * c.LiveCount);
        device->ResetVertexStreams();
    }
    gProfiler.StopTimer(PROFILE_PARTICLERENDERTIME, PROFILERTHREAD_RENDER);
}

// Draws one queued context; the reads must follow the order in which the task was written, and the
// context must still exist when the task runs.
void ExecuteParticleDrawTask(RenderTaskStream& stream)
{
    ParticleSystemContext* context = stream.GetPointer<ParticleSystemContext>();
    Matrix world;
    stream.Read(&world, sizeof(Matrix));
    // These bytes are not needed here but must be consumed, so that the stream stands at the next
    // task.
    stream.Skip(32 + 16);
    // Tested after all reads, so a stream that ends early draws nothing from a partly read matrix.
    if (stream.HasFailed())
        return;
    // The fog values are shared statics, so what an earlier draw left there is replaced by
    // constant fog of 1.
    ParticleRendering::FogScale = 0.0f;
    ParticleRendering::FogOffset = 1.0f;
    ParticleSystemContext::Draw(context, world);
}
