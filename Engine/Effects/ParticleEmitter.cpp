/*
 * Turns a batch of due births into finished particle records in the ring. Emit checks the target,
 * prepares the running blend and age, and calls the virtual Spawn once, or twice when the batch
 * crosses the ring's end. Each Spawn loops over its records: DrawRecord takes the random draws,
 * the circle kinds add CircleVelocity, and a Finish function stores position and velocity and
 * steps the emission. That step lives in one shared ParticleEmission, so records must be finished
 * in birth order. The random words belong to the calling thread and carry over between batches.
 */
#include "Engine/Effects/ParticleEmitter.h"

#include <cmath>

#include "Core/Timer.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"

// ---------------------------------------------------------------------------
// Random state

void ParticleRandom::Seed()
{
    uint32_t words[5];
    for (int i = 0; i < 5; ++i)
    {
        Time now;
        now.LoadHardwareTime();
        // Readings this close together can be equal, so the later words are shifted to make them
        // differ: a constant reading of 40 gives 40, 40, 20, 10, 5.
        const int shift = i < 2 ? 0 : i - 1;
        words[i] = uint32_t(uint64_t(now.Ticks) >> shift);
    }
    Seed(words);
}

void ParticleRandom::Seed(const uint32_t words[5])
{
    for (int i = 0; i < 5; ++i)
        Words[i] = words[i];
}

ParticleRandom& ParticleRandom::ForThisThread()
{
    thread_local ParticleRandom random;
    // The flag is per thread like the state it guards, so the first call on each thread seeds
    // without a lock.
    thread_local bool seeded = false;
    if (!seeded)
    {
        random.Seed();
        seeded = true;
    }
    return random;
}

// ---------------------------------------------------------------------------
// Emission

namespace
{
// Rows 0 to 2 of the matrix applied to a direction (no translation).
Vector TransformDirection(const Matrix& m, const Vector& v)
{
    // A w of 0 cancels the translation, so a system's position never leaks into a velocity.
    return m.RowTimes(Vector(v.x, v.y, v.z, 0.0f));
}

void DeleteEmitterEntry(BrenilRenderer* renderer, uint32_t argument, RenderTaskStream& stream)
{
    (void)renderer, (void)argument;
    // The read itself can fail, so the failure test has to come after it; a pointer from a failed
    // stream is not deleted.
    ParticleEmitter* emitter = stream.GetPointer<ParticleEmitter>();
    if (!stream.HasFailed())
        delete emitter;
}
}  // namespace

float ParticleEmitter::Emit(ParticleSystemContext& context, uint32_t count, const ParticleRing& ring, uint32_t writeIndex,
                            const Vector& boxMax, const Vector& boxMin, float previousBirth, float interval, uint32_t mask)
{
    // Nothing is written here, and returning the old birth time leaves the caller's birth sequence
    // where it was. The test also keeps the division by count below valid.
    if (!count || !ring.Size || writeIndex >= ring.Size)
        return previousBirth;
    ParticleEmission emission;
    // The first particle is the oldest and the last is born now. With count 4 and interval 0.01
    // the blends run 0.25, 0.5, 0.75, 1 and the ages 0.03, 0.02, 0.01, 0.
    emission.Blend = 1.0f / float(count);
    emission.BlendStep = emission.Blend;
    emission.Age = float(count - 1) * interval;
    emission.Mask = mask;
    const uint32_t room = ring.Size - writeIndex;
    // A batch that ends exactly at the ring's end needs no split. With size 100, index 98 and
    // count 5, two records go to 98 and 99 and three to 0 to 2. The count must not exceed the
    // ring's size, as the second run is not split again.
    if (room < count)
    {
        // The second run continues from this birth time and from the blend and age that the first
        // run left in emission, so the split does not show in the particles.
        const float last =
            Spawn(context, room, ring.Start + writeIndex, previousBirth, interval, boxMax, boxMin, emission);
        return Spawn(context, count - room, ring.Start, last, interval, boxMax, boxMin, emission);
    }
    return Spawn(context, count, ring.Start + writeIndex, previousBirth, interval, boxMax, boxMin, emission);
}

void ParticleEmitter::DrawRecord(ParticleSystemContext& context, ParticleRandom& random, Particle& out, float birth,
                                 const Vector& boxMax, const Vector& boxMin, uint32_t mask, Vector& point,
                                 Vector& velocity, float velocityUniforms[3])
{
    // Life.
    const float u = random.L();
    // u stays below 1, so with a positive range the life runs from the minimum up to, but not
    // including, minimum plus range, before the multiplier.
    const float life = context.LifeMultiplier * (context.MinimumLife + context.LifeRange * u);
    out.BirthTime = birth;
    out.DeathTime = birth + life;
    out.InverseLife = 1.0f / life;
    // Random bits and the start point.
    random.MultiplyWithCarry();
    const uint32_t z1 = random.Words[1], w1 = random.Words[2];
    // The low half of z1 fills the upper 16 bits and w1 is added whole, carrying into them: z1
    // 0x00010002 and w1 0x00030004 give 0x00050004. Bits cleared in the mask come out as 0.
    out.RandomBits = ((z1 << 16) + w1) & mask;
    const float position[3] = {ParticleRandom::Fraction(z1), ParticleRandom::Fraction(w1), random.S()};
    // Without this step the x and y velocity fractions would repeat those of the start point,
    // since both are read from words 1 and 2.
    random.StepP();
    // A fraction of 0 gives boxMax and larger ones move towards boxMin: with 2, -2 and 0.25 the
    // result is 1. The w of 1 lets the transforms apply their translation.
    point = Vector(boxMax.x * (1.0f - position[0]) + boxMin.x * position[0],
                   boxMax.y * (1.0f - position[1]) + boxMin.y * position[1],
                   boxMax.z * (1.0f - position[2]) + boxMin.z * position[2], 1.0f);
    // The local velocity.
    velocityUniforms[0] = ParticleRandom::Fraction(random.Words[1]);
    velocityUniforms[1] = ParticleRandom::Fraction(random.Words[2]);
    random.StepP();
    velocityUniforms[2] = random.S();
    velocity = Vector(context.MinimumVelocity.x + velocityUniforms[0] * context.VelocityRange.x,
                      context.MinimumVelocity.y + velocityUniforms[1] * context.VelocityRange.y,
                      context.MinimumVelocity.z + velocityUniforms[2] * context.VelocityRange.z, 0.0f);
}

// Picks a direction around +z and a speed. With all three uniforms at 0.5 the yaw is a quarter
// turn and the pitch 0, which gives (0, 0, CircleConst) up to rounding. Both ranges are
// half-widths in radians.
Vector ParticleEmitter::CircleVelocity(const ParticleSystemContext& context, float u1, float u2, float u3)
{
    const float halfPi = 1.5707964f;
    const float yaw = (halfPi - context.CircleYawRange) * (1.0f - u1) + (halfPi + context.CircleYawRange) * u1;
    const float pitch = -context.CirclePitchRange * (1.0f - u2) + context.CirclePitchRange * u2;
    // With CircleConst 10, CircleVar 2 and u3 0.25 this is 8 * 0.75 + 12 * 0.25 = 9.
    const float speed =
        (context.CircleConst - context.CircleVar) * (1.0f - u3) + (context.CircleConst + context.CircleVar) * u3;
    return Vector(speed * std::cos(yaw) * std::cos(pitch), speed * std::sin(pitch),
                  speed * std::sin(yaw) * std::cos(pitch), 0.0f);
}

namespace
{
// Step 6 and 7: the pre-advance to the current time with the context's axis
// scale as the acceleration, then the store.
void PreAdvanceAndStore(const ParticleSystemContext& context, Particle& out, const Vector& position,
                        const Vector& velocity, ParticleEmission& emission, float interval)
{
    const float age = emission.Age;
    const float a[3] = {context.AxisScale.x, context.AxisScale.y, context.AxisScale.z};
    const float p[3] = {position.x, position.y, position.z};
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // Motion under constant acceleration, solved in one step: from position 0 with velocity 3,
        // acceleration 4 and age 2, the position is 2 * (3 + 4) = 14 and the velocity 11.
        out.Position[axis] = p[axis] + age * (v[axis] + 0.5f * a[axis] * age);
        out.Velocity[axis] = v[axis] + a[axis] * age;
    }
    // Moves the emission on to the next, younger particle, so this must run exactly once per
    // record.
    emission.Age -= interval;
    emission.Blend += emission.BlendStep;
}
}  // namespace

void ParticleEmitter::FinishWorldRecord(const ParticleSystemContext& context, Particle& out, const Vector& point,
                                        const Vector& velocity, ParticleEmission& emission, float interval)
{
    const float t = emission.Blend;
    const Vector previousPoint = context.PreviousTransform.RowTimes(point);
    const Vector currentPoint = context.CurrentTransform.RowTimes(point);
    const Vector previousVelocity = TransformDirection(context.PreviousTransform, velocity);
    const Vector currentVelocity = TransformDirection(context.CurrentTransform, velocity);
    // The two transformed points are blended, not the matrices, so a moving system leaves its
    // batch along a straight line. The last particle has a blend of about 1 and sits at the
    // current transform.
    const Vector position = previousPoint * (1.0f - t) + currentPoint * t;
    const Vector worldVelocity = previousVelocity * (1.0f - t) + currentVelocity * t;
    PreAdvanceAndStore(context, out, position, worldVelocity, emission, interval);
}

void ParticleEmitter::FinishLocalRecord(const ParticleSystemContext& context, Particle& out, const Vector& point,
                                        const Vector& velocity, ParticleEmission& emission, float interval)
{
    // Neither transform is read, as the record stays in the system's own space; the blend still
    // steps but has no effect here.
    const Vector scaled(velocity.x * context.AxisScale.x, velocity.y * context.AxisScale.y,
                        velocity.z * context.AxisScale.z, 0.0f);
    PreAdvanceAndStore(context, out, point, scaled, emission, interval);
}

float ParticleEmitter::Spawn(ParticleSystemContext& context, uint32_t count, Particle* first, float previousBirth,
                             float interval, const Vector& boxMax, const Vector& boxMin, ParticleEmission& emission)
{
    ParticleRandom& random = ParticleRandom::ForThisThread();
    float birth = previousBirth;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The interval is added first because previousBirth belongs to a particle already written:
        // from 1.0 with interval 0.1, three particles are born at 1.1, 1.2 and 1.3.
        birth += interval;
        Vector point, velocity;
        float uniforms[3];
        DrawRecord(context, random, first[i], birth, boxMax, boxMin, emission.Mask, point, velocity, uniforms);
        FinishWorldRecord(context, first[i], point, velocity, emission, interval);
    }
    return birth;
}

float LocalParticleEmitter::Spawn(ParticleSystemContext& context, uint32_t count, Particle* first, float previousBirth,
                                  float interval, const Vector& boxMax, const Vector& boxMin, ParticleEmission& emission)
{
    ParticleRandom& random = ParticleRandom::ForThisThread();
    float birth = previousBirth;
    for (uint32_t i = 0; i < count; ++i)
    {
        birth += interval;
        Vector point, velocity;
        float uniforms[3];
        DrawRecord(context, random, first[i], birth, boxMax, boxMin, emission.Mask, point, velocity, uniforms);
        FinishLocalRecord(context, first[i], point, velocity, emission, interval);
    }
    return birth;
}

float CircleParticleEmitter::Spawn(ParticleSystemContext& context, uint32_t count, Particle* first, float previousBirth,
                                   float interval, const Vector& boxMax, const Vector& boxMin, ParticleEmission& emission)
{
    ParticleRandom& random = ParticleRandom::ForThisThread();
    float birth = previousBirth;
    for (uint32_t i = 0; i < count; ++i)
    {
        birth += interval;
        Vector point, velocity;
        float uniforms[3];
        DrawRecord(context, random, first[i], birth, boxMax, boxMin, emission.Mask, point, velocity, uniforms);
        // Fresh uniforms keep the circle velocity independent of the box velocity. This takes an
        // extra step of words 1 to 3 per record.
        random.MultiplyWithCarry();
        const float u1 = ParticleRandom::Fraction(random.Words[1]);
        const float u2 = ParticleRandom::Fraction(random.Words[2]);
        const float u3 = random.S();
        velocity = velocity + CircleVelocity(context, u1, u2, u3);
        FinishWorldRecord(context, first[i], point, velocity, emission, interval);
    }
    return birth;
}

float LocalCircleParticleEmitter::Spawn(ParticleSystemContext& context, uint32_t count, Particle* first,
                                        float previousBirth, float interval, const Vector& boxMax, const Vector& boxMin,
                                        ParticleEmission& emission)
{
    ParticleRandom& random = ParticleRandom::ForThisThread();
    float birth = previousBirth;
    for (uint32_t i = 0; i < count; ++i)
    {
        birth += interval;
        Vector point, velocity;
        float uniforms[3];
        DrawRecord(context, random, first[i], birth, boxMax, boxMin, emission.Mask, point, velocity, uniforms);
        // Reuses the uniforms of the box velocity instead of drawing new ones, so the two
        // velocities are correlated and the random state advances as for a plain emitter.
        velocity = velocity + CircleVelocity(context, uniforms[0], uniforms[1], uniforms[2]);
        FinishLocalRecord(context, first[i], point, velocity, emission, interval);
    }
    return birth;
}

void ParticleEmitter::ScheduleDeletion(ParticleEmitter* emitter)
{
    if (!emitter)
        return;
    // The 8 bytes are the one pointer that DeleteEmitterEntry reads back. The caller gives up the
    // emitter in either branch.
    if (gBrenilRenderer.CanWriteTasks())
        gBrenilRenderer.BeginCall(&DeleteEmitterEntry, 0, 8).PutPointer(emitter);
    else
        delete emitter;
}
