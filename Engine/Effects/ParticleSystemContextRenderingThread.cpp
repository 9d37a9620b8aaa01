// The render thread's half of ParticleSystemContext: its commands, the
// per-frame update (ageing, moving, compacting and spawning), the pause pool
// and the teardown.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Memory.h"
#include "Core/Timer.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/RenderingDeviceBase.h"
#include "Engine/Graphics/ResourceShader.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Scene/ResourceTexture.h"

namespace
{
// Truncates toward zero, so a span shorter than one tick becomes 0.
int64_t SecondsToTicks(double seconds) { return int64_t(seconds * Timer::TicksPerSecond); }
double TicksToSeconds(int64_t ticks) { return double(ticks) / Timer::TicksPerSecond; }

// A ring size of zero gives index 0 instead of a division by zero. With 1000 slots, index 1003
// lands on slot 3.
uint32_t Wrap(uint32_t index)
{
    return ParticleRendering::MaxLiveParticles ? index % ParticleRendering::MaxLiveParticles : 0u;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The box of the eight corners of `box` transformed by `m`.
BoundingBox4 TransformedBox(const BoundingBox4& box, const Matrix& m)
{
    // The box starts inside out, so the first corner replaces both limits. Bit 0 of the corner
    // number picks x, bit 1 y and bit 2 z: corner 5 is max x, min y, max z.
    Vector lo(1e30f, 1e30f, 1e30f, 1.0f), hi(-1e30f, -1e30f, -1e30f, 1.0f);
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector p((corner & 1) ? box.Max.x : box.Min.x, (corner & 2) ? box.Max.y : box.Min.y,
                       (corner & 4) ? box.Max.z : box.Min.z, 1.0f);
        const Vector q = m.RowTimes(p);
        lo = Vector(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z), 1.0f);
        hi = Vector(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z), 1.0f);
    }
    return BoundingBox4(lo, hi);
}
}  // namespace

Particle& ParticleSystemContext::ParticleAt(uint32_t index) const { return ParticleRendering::Ring[Wrap(index)]; }

// The reads must keep this order: context pointer, payload size, payload bytes. A size of zero is
// valid and leaves payload null; a null context marks the stream as failed and runs nothing.
void ParticleSystemContext::ExecuteCommand(BrenilRenderer* renderer, uint32_t command, RenderTaskStream& stream)
{
    (void)renderer;
    ParticleSystemContext* context = stream.GetPointer<ParticleSystemContext>();
    const uint32_t size = stream.Get<uint32_t>();
    const uint8_t* payload = size ? stream.Take(size) : nullptr;
    if (stream.HasFailed() || !context || (size && !payload))
    {
        stream.Fail();
        return;
    }
    ApplyCommand(context, command, payload, size);
}

// Matrix and speed payloads are applied only when size matches exactly; otherwise the context
// keeps its old value. PARTICLECOMMAND_DESTROY frees the context, so nothing may use it after the
// switch.
void ParticleSystemContext::ApplyCommand(ParticleSystemContext* context, uint32_t command, const uint8_t* payload,
                                         uint32_t size)
{
    switch (command)
    {
    case PARTICLECOMMAND_CREATE:
        // Mesh particles are not drawn in this build: the mesh data is not kept.
        context->CreatePipelineState();
        break;
    case PARTICLECOMMAND_DESTROY:
        context->Destroy();
        break;
    case PARTICLECOMMAND_TRANSFORM:
        if (size == sizeof(Matrix))
        {
            Matrix matrix;
            std::memcpy(static_cast<void*>(&matrix), payload, sizeof(Matrix));
            context->ApplyTransform(matrix);
        }
        break;
    case PARTICLECOMMAND_RESTART:
        context->ResetEmission();
        break;
    case PARTICLECOMMAND_STOP_SPAWNING:
        context->StopSpawning();
        break;
    case PARTICLECOMMAND_SPEED:
        if (size == sizeof(float))
            std::memcpy(&context->SpeedMultiplier, payload, sizeof(float));
        break;
    default:
        BR_ASSERT(false && "Unknown particle context command");
        break;
    }
}

// Splits the scale off the axes: a row (0, 3, 0) gives the unit row (0, 1, 0) and a factor of 3 in
// AxisScale. UnitAxesTransform starts as a full copy, so its last row is kept and a zero-length
// axis is not divided by zero.
void ParticleSystemContext::ApplyTransform(const Matrix& matrix)
{
    CurrentTransform = matrix;
    UnitAxesTransform = matrix;
    float lengths[3];
    for (int row = 0; row < 3; ++row)
    {
        lengths[row] = matrix.v[row].Length();
        if (lengths[row] > 0.0f)
            UnitAxesTransform.v[row] = matrix.v[row] * (1.0f / lengths[row]);
    }
    AxisScale = Vector(lengths[0], lengths[1], lengths[2], 1.0f);
    InverseTransform.InverseFrom(matrix);
}

void ParticleSystemContext::ResetEmission()
{
    const double interval = SpawnRate > 0.001f ? 1.0 / double(SpawnRate) : 0.0;
    // Backdates the next birth by one interval, so the first update need not wait for it: a
    // SpawnRate of 4 puts it 0.25 seconds before ContextTime.
    NextSpawnTime = ContextTime - SecondsToTicks(interval);
    PreviousTransform = CurrentTransform;
    // A zero TimeBase means that no origin is chosen yet. Birth and death times are float seconds
    // counted from TimeBase, so moving it must take the same shift off each live particle.
    if (TimeBase == 0)
    {
        // Particles still alive keep their moments: their times follow the
        // new origin.
        const float shift = float(TicksToSeconds(ContextTime));
        for (uint32_t i = 0; i < LiveCount && shift != 0.0f; ++i)
        {
            Particle& p = ParticleAt(RunStart + i);
            p.BirthTime -= shift;
            p.DeathTime -= shift;
        }
        TimeBase = ContextTime;
        NextRebaseTime = ContextTime + SecondsToTicks(120.0 + 60.0 * ParticleRandom::ForThisThread().L());
    }
    if (SpawnRate > 0.001f)
        Spawning = true;
}

// Without a device, a declaration or both shaders the state stays null, yet the context still
// joins the active list if the quality level allows it.
void ParticleSystemContext::CreatePipelineState()
{
    BR_ASSERT(!PipelineState);
    RenderingDeviceBase* device = ParticleRendering::Device;
    ShaderObject* vertexShader = VertexShaderResource ? VertexShaderResource->GetVertexShader() : nullptr;
    ShaderObject* pixelShader = PixelShaderResource ? PixelShaderResource->GetPixelShader() : nullptr;
    if (!PipelineState && device && ParticleRendering::Declaration && vertexShader && pixelShader)
    {
        PipelineStateDesc desc;
        desc.VertexShader = vertexShader;
        desc.PixelShader = pixelShader;
        desc.BlendMode = BlendingMode < BLEND_BLENDCOUNT ? BlendingMode : BLEND_ADDALPHA;
        desc.WritesR = desc.WritesG = desc.WritesB = desc.WritesA = 1;
        desc.HasDepthStencil = 0;
        PipelineState = device->GetPipelineState(desc, ParticleRendering::Declaration->Desc, NameString("Particle"));
    }
    if (ParticleRendering::QualityLevel >= MinimumQualityLevel && !InActiveList)
        AppendToActiveList();
    // Starts the off-screen count from now; with an old value Update could pause the context
    // before it had a chance to be drawn.
    LastDrawnFrame = ParticleRendering::FrameCounter;
}

void ParticleSystemContext::AppendToActiveList()
{
    if (InActiveList)
        return;
    ActivePrevious = ParticleRendering::ActiveTail;
    ActiveNext = nullptr;
    if (ParticleRendering::ActiveTail)
        ParticleRendering::ActiveTail->ActiveNext = this;
    else
        ParticleRendering::ActiveHead = this;
    // The old tail must point to this context before ActiveTail is overwritten.
    ParticleRendering::ActiveTail = this;
    InActiveList = true;
}

// A missing neighbour means this context was the head or the tail, so that end of the list moves
// instead. On an unlinked context it does nothing, which lets Destroy call it in either state.
void ParticleSystemContext::UnlinkFromActiveList()
{
    if (!InActiveList)
        return;
    if (ActivePrevious)
        ActivePrevious->ActiveNext = ActiveNext;
    else
        ParticleRendering::ActiveHead = ActiveNext;
    if (ActiveNext)
        ActiveNext->ActivePrevious = ActivePrevious;
    else
        ParticleRendering::ActiveTail = ActivePrevious;
    ActivePrevious = ActiveNext = nullptr;
    InActiveList = false;
}

// The paused run must be removed first: RemovePausedRun corrects PausedStart only for contexts
// still in this list.
void ParticleSystemContext::UnlinkFromPausedList()
{
    if (!InPausedList)
        return;
    if (PausedPrevious)
        PausedPrevious->PausedNext = PausedNext;
    else
        ParticleRendering::PausedHead = PausedNext;
    if (PausedNext)
        PausedNext->PausedPrevious = PausedPrevious;
    else
        ParticleRendering::PausedTail = PausedPrevious;
    PausedPrevious = PausedNext = nullptr;
    InPausedList = false;
}

// Keeps the pool packed by sliding later runs over the gap. With runs at 0 (10 particles), 10 (5)
// and 15 (20), removing the middle one moves 20 particles from 15 to 10, sets the last start to 10
// and lowers the total from 35 to 30.
void ParticleSystemContext::RemovePausedRun()
{
    if (!PausedCount || !ParticleRendering::PausedPool)
    {
        PausedCount = 0;
        return;
    }
    Particle* pool = ParticleRendering::PausedPool;
    const uint32_t end = PausedStart + PausedCount;
    std::memmove(pool + PausedStart, pool + end, (ParticleRendering::PausedTotal - end) * sizeof(Particle));
    for (ParticleSystemContext* other = ParticleRendering::PausedHead; other; other = other->PausedNext)
        if (other != this && other->PausedStart > PausedStart)
            other->PausedStart -= PausedCount;
    ParticleRendering::PausedTotal -= PausedCount;
    PausedCount = 0;
}

// Appends the run to the pool in ring order, which straightens a run that wrapped. Birth and death
// times are copied as they are, and Update pauses before it advances ContextTime, so they still
// fit on resuming.
void ParticleSystemContext::PauseParticles()
{
    Particle* pool = ParticleRendering::PausedPool;
    if (!pool)
        return;
    BR_ASSERT(!PausedCount);
    PausedStart = ParticleRendering::PausedTotal;
    for (uint32_t i = 0; i < LiveCount; ++i)
        pool[PausedStart + i] = ParticleAt(RunStart + i);
    PausedCount = LiveCount;
    ParticleRendering::PausedTotal += LiveCount;
    BR_ASSERT(ParticleRendering::PausedTotal <= ParticleRendering::MaxLiveParticles &&
              "_PausedParticleCount<=MAX_LIVE_PARTICLES");
    LiveCount = 0;
    if (!InPausedList)
    {
        PausedPrevious = ParticleRendering::PausedTail;
        PausedNext = nullptr;
        if (ParticleRendering::PausedTail)
            ParticleRendering::PausedTail->PausedNext = this;
        else
            ParticleRendering::PausedHead = this;
        ParticleRendering::PausedTail = this;
        InPausedList = true;
    }
}

void ParticleSystemContext::ResumeParticles(uint32_t writePosition)
{
    const Particle* pool = ParticleRendering::PausedPool;
    for (uint32_t i = 0; pool && i < PausedCount; ++i)
        ParticleAt(writePosition + i) = pool[PausedStart + i];
    // Must be read before RemovePausedRun sets PausedCount to 0.
    LiveCount = pool ? PausedCount : 0;
    RunStart = Wrap(writePosition);
    RemovePausedRun();
    UnlinkFromPausedList();
}

// Keeps the times small, since a float resolves seconds more coarsely as they grow. Birth and
// death move by the same shift, so the life left does not change.
void ParticleSystemContext::Rebase(int64_t time)
{
    // With a MinimumLife of 2, a LifeMultiplier of 1 and a LifeRange of 1 the base lies 4 seconds
    // back, so a particle born 3 seconds ago gets birth time 1 and not a negative one.
    const int64_t newBase = time - SecondsToTicks(1.0 + double(MinimumLife) * double(LifeMultiplier) + double(LifeRange));
    const float shift = float(TicksToSeconds(newBase - TimeBase));
    for (uint32_t i = 0; i < LiveCount; ++i)
    {
        Particle& p = ParticleAt(RunStart + i);
        p.BirthTime -= shift;
        p.DeathTime -= shift;
    }
    TimeBase = newBase;
    NextRebaseTime = time + SecondsToTicks(120.0 + 60.0 * ParticleRandom::ForThisThread().L());
}

// Packs the survivors from writePosition on and returns how many slots the run now takes, new
// particles included. writePosition must not lead the writes onto old particles that are still to
// be read.
uint32_t ParticleSystemContext::Update(uint32_t writePosition, uint32_t spawnLimit, float dt1, float dt2, float dt3)
{
    // A context last drawn in frame 10 is paused in frame 14, when the difference reaches 4.
    if (ParticleRendering::PausedPool &&
        (((Flags & PARTICLECONTEXT_PAUSE_OFFSCREEN) && ParticleRendering::FrameCounter - LastDrawnFrame > 3) ||
         ParticleRendering::QualityLevel < MinimumQualityLevel))
    {
        UnlinkFromActiveList();
        PauseParticles();
        return 0;
    }
    if (ResumePending)
    {
        ResumePending = false;
        ResumeParticles(writePosition);
        return LiveCount;
    }

    const float clock = (Flags & 0xC) == PARTICLECONTEXT_CLOCK_SYSTEM     ? dt1
                        : (Flags & 0xC) == PARTICLECONTEXT_CLOCK_GAMEPLAY ? dt3
                                                                          : dt2;
    const float dt = (clock + ExtraTime) * SpeedMultiplier;
    ExtraTime = 0.0f;
    ContextTime += SecondsToTicks(dt);
    // Must come before LiveCount is cleared and now is computed, because Rebase walks the old run
    // and changes TimeBase.
    if (ContextTime > NextRebaseTime)
        Rebase(ContextTime);

    BoundingBox4 frameBox(Vector(1e30f, 1e30f, 1e30f, 0.0f), Vector(-1e30f, -1e30f, -1e30f, 0.0f));
    const uint32_t oldLive = LiveCount;
    const uint32_t oldStart = RunStart;
    LiveCount = 0;
    if (oldLive)
    {
        const float now = float(TicksToSeconds(ContextTime - TimeBase));
        // Gravity is summed in the space the particles live in: the inverse brings the global part
        // into local space, the transform takes the local part out. A w of 0 keeps translation out
        // of both.
        Vector g;
        if (LocalSpace)
            g = LocalGravity + InverseTransform.RowTimes(Vector(GlobalGravity.x, GlobalGravity.y, GlobalGravity.z, 0.0f));
        else
            g = GlobalGravity + CurrentTransform.RowTimes(Vector(LocalGravity.x, LocalGravity.y, LocalGravity.z, 0.0f));
        const float gravity[3] = {g.x * AxisScale.x, g.y * AxisScale.y, g.z * AxisScale.z};
        // VelocityDamping is the share of velocity kept after one second, so damping does not
        // depend on the step length: 0.25 over half a second gives 0.5, and two such steps give
        // 0.25.
        const float k = std::pow(VelocityDamping, dt);
        uint32_t write = Wrap(writePosition);
        for (uint32_t i = 0; i < oldLive; ++i)
        {
            const Particle& p = ParticleAt(oldStart + i);
            // A death time equal to now counts as dead, and the negated test drops a NaN too.
            if (!(p.DeathTime > now))
                continue;
            // The copy is complete before the ring is written, since the read and write slots can
            // be the same.
            Particle q = p;
            for (int axis = 0; axis < 3; ++axis)
            {
                q.Velocity[axis] = (p.Velocity[axis] + gravity[axis] * dt) * k;
                q.Position[axis] = p.Position[axis] + q.Velocity[axis] * dt;
            }
            if (FakeTerrainCollision && q.Position[1] < 0.0f)
            {
                // A tiny positive height, so the particle is no longer below the plane. Falling at
                // -4 with a BounceStrength of 0.5 it leaves at 2, and its sideways velocity is
                // halved too.
                q.Position[1] = 1.17549435e-38f;
                q.Velocity[1] = -q.Velocity[1];
                for (float& v : q.Velocity)
                    v *= BounceStrength;
            }
            frameBox.Min = Vector(std::min(frameBox.Min.x, q.Position[0]), std::min(frameBox.Min.y, q.Position[1]),
                                  std::min(frameBox.Min.z, q.Position[2]), 0.0f);
            frameBox.Max = Vector(std::max(frameBox.Max.x, q.Position[0]), std::max(frameBox.Max.y, q.Position[1]),
                                  std::max(frameBox.Max.z, q.Position[2]), 0.0f);
            ParticleRendering::Ring[write] = q;
            write = Wrap(write + 1);
            ++LiveCount;
        }
    }
    if (LiveCount)
    {
        // The margin is added in the particles' own space, before a box that is not local goes
        // through the inverse, so Bounds is local in both modes.
        frameBox.Min = Vector(frameBox.Min.x - BoundsMargin.x, frameBox.Min.y - BoundsMargin.y,
                              frameBox.Min.z - BoundsMargin.z, 1.0f);
        frameBox.Max = Vector(frameBox.Max.x + BoundsMargin.x, frameBox.Max.y + BoundsMargin.y,
                              frameBox.Max.z + BoundsMargin.z, 1.0f);
        if (!LocalSpace)
            frameBox = TransformedBox(frameBox, InverseTransform);
    }
    else
        frameBox = BoundingBox4(Vector(0, 0, 0, 1), Vector(0, 0, 0, 1));
    // Bounds grow at once and shrink by one percent of the gap per update.
    const Vector unionMin(std::min(Bounds.Min.x, frameBox.Min.x), std::min(Bounds.Min.y, frameBox.Min.y),
                          std::min(Bounds.Min.z, frameBox.Min.z), 1.0f);
    const Vector unionMax(std::max(Bounds.Max.x, frameBox.Max.x), std::max(Bounds.Max.y, frameBox.Max.y),
                          std::max(Bounds.Max.z, frameBox.Max.z), 1.0f);
    // With a Bounds.Max.x of 10, a frame value of 5 gives 0.05 + 9.9 = 9.95, while a frame value
    // of 12 gives 12.
    Bounds.Min = frameBox.Min * 0.01f + unionMin * 0.99f;
    Bounds.Max = frameBox.Max * 0.01f + unionMax * 0.99f;
    Bounds.Min.w = Bounds.Max.w = 1.0f;
    if (ParticleEmitter* emitter = CustomEmitter.Get())
        emitter->OnBoundsChanged(Bounds.Min, Bounds.Max);
    // PublishedBounds is overwritten only once the earlier one is consumed, and before Produced
    // announces it. A skipped box is not lost for good, as Bounds carries on to a later update.
    if (BoundsSync.AllConsumed())
    {
        PublishedBounds = Bounds;
        BoundsSync.Produced();
    }
    // RunStart and LiveCount must describe the packed run by now, because Spawn appends right
    // behind it. Newborns enter the bounds in the next update.
    RunStart = Wrap(writePosition);
    if (Spawning)
        Spawn(ContextTime, spawnLimit);
    return LiveCount;
}

// Turns the time since NextSpawnTime into births. An early return keeps the time owed, up to
// MinimumLife: at an effective rate of 10 and steps of 0.03 seconds, due goes 0.3, 0.6, 0.9, 1.2,
// and the fourth update spawns one.
void ParticleSystemContext::Spawn(int64_t time, uint32_t spawnLimit)
{
    float elapsed = float(TicksToSeconds(time - NextSpawnTime));
    if (elapsed > MinimumLife)
    {
        NextSpawnTime = time - SecondsToTicks(MinimumLife);
        elapsed = MinimumLife;
    }
    ParticleEmitter* emitter = CustomEmitter.Get();
    if (!emitter)
        emitter = ParticleRendering::Emitters[(LocalSpace ? 1 : 0) + (CircleEnabled ? 2 : 0)];
    if (!emitter)
        return;
    float rate = SpawnRate;
    emitter->AdjustSpawnRate(&rate);
    const float budget = NoSpawnRateReduction ? 1.0f : ParticleRendering::SpawnBudget;
    const float alive = SpawnRateMultiplier * rate * (MinimumLife * LifeMultiplier + LifeRange);
    // The range is tested before the cast, since converting a float too large for the integer is
    // undefined. A rate of 50 with a life sum of 3 allows 150.
    const uint32_t maximumAlive = alive <= 0.0f ? 0u
                                  : alive >= float(ParticleRendering::MaxParticlesPerSystem)
                                      ? ParticleRendering::MaxParticlesPerSystem
                                      : uint32_t(alive);
    // Also keeps the unsigned subtraction below from wrapping when a lowered rate puts the cap
    // under the current count.
    if (maximumAlive < LiveCount)
        return;
    const float sinceDraw = float(TicksToSeconds(ContextTime - DrawStamp));
    // Full rate until 3 seconds after DrawStamp, then a straight fade to 0.3 at 8 seconds: 5.5
    // seconds gives 0.3 + 0.7 * 0.5 = 0.65.
    const float visibility = 0.3f + 0.7f * Clamp01(1.0f - (sinceDraw - 3.0f) / 5.0f);
    const float due = elapsed * rate * SpawnRateMultiplier * budget * visibility;
    // 4294967040 is the largest float below 2^32 and equals 0xFFFFFF00, so the cast stays in
    // range.
    const uint32_t count = due <= 0.0f ? 0u : due >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(due);
    const uint32_t n = std::min(std::min(maximumAlive - LiveCount, count), spawnLimit);
    if (!n)
        return;
    // Spreads the births over the whole elapsed time even when a cap lowered n: 0.5 seconds and 5
    // particles put them 0.1 apart.
    const float interval = elapsed / float(n);
    const ParticleRing ring{ParticleRendering::Ring, ParticleRendering::MaxLiveParticles};
    const float firstBirth = float(TicksToSeconds(NextSpawnTime - TimeBase));
    const Vector boxMax(EmitterSize.x, EmitterSize.y, EmitterSize.z, 1.0f);
    const Vector boxMin(-EmitterSize.x, -EmitterSize.y, -EmitterSize.z, 1.0f);
    const uint32_t mask = RandomRotationAtStart ? 0xFFFFFFFFu : 0xFFFF00FFu;
    const float last = emitter->Emit(*this, n, ring, Wrap(RunStart + LiveCount), boxMax, boxMin, firstBirth, interval, mask);
    LiveCount += n;
    BR_ASSERT(LiveCount <= ParticleRendering::MaxParticlesPerSystem && "_LiveParticleCount<=MAX_PARTICLES_PER_SYSTEM");
    PreviousTransform = CurrentTransform;
    // The emitter's result is in seconds from TimeBase, so the base is added to get back to
    // context ticks.
    NextSpawnTime = TimeBase + SecondsToTicks(last);
}

// Frees the context itself. It must leave both lists before the delete, or its neighbours would
// keep pointers to freed memory, and its pool run goes while it is still in the paused list.
void ParticleSystemContext::Destroy()
{
    BrenilRenderer::SafeRelease(PipelineState);
    ReleaseResources();
    BrenilRenderer::SafeRelease(Texture);
    UnlinkFromActiveList();
    RemovePausedRun();
    UnlinkFromPausedList();
    CustomEmitter.Reset();
    delete this;
}
