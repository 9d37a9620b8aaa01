// Particle emitters: they write newly born particles into the render thread's
// live ring. A context's spawn step decides how many are due, over which
// stretch of time they were born and where in the ring they go; the emitter
// gives each its life, random bits, start position and velocity and moves it
// forward to the current time. Four built-in kinds, one per combination of
// local space and circle velocity, are shared by every context and keep no
// state of their own. Render thread only.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Core/Vector.h"

class ParticleSystemContext;

// One particle, the unit of the live ring and of the paused pool. Times are
// seconds since the owning context's time base.
struct Particle
{
    float DeathTime;
    float BirthTime;
    float InverseLife;
    uint32_t RandomBits;  // byte 0 size, 1 start angle, 2 rotation speed, 3 random frame
    float Position[3];    // world space, or the system's space when local
    float Velocity[3];
};
static_assert(sizeof(Particle) == 40, "40-byte particle record");

// The particle random state: five words seeded from the clock. Word 0 feeds
// generator L, words 1 and 2 generator P, word 3 generator S; word 4 is not
// drawn from. Each thread has its own state, so the game thread's draws never
// race the render thread's.
struct ParticleRandom
{
    uint32_t Words[5] = {0, 0, 0, 0, 0};

    // Words from fresh clock readings: t, t, t >> 1, t >> 2, t >> 3.
    void Seed();
    void Seed(const uint32_t words[5]);
    // The calling thread's state, seeded at its first use.
    static ParticleRandom& ForThisThread();

    static uint32_t StepCongruential(uint32_t x) { return x * 214013u + 2531011u; }
    static float Fraction(uint32_t value) { return float(value >> 16) * (1.0f / 65536.0f); }
    // Generators L and S: the fraction of the word before its step.
    float L()
    {
        const float u = Fraction(Words[0]);
        Words[0] = StepCongruential(Words[0]);
        return u;
    }
    float S()
    {
        const float u = Fraction(Words[3]);
        Words[3] = StepCongruential(Words[3]);
        return u;
    }
    // Generator P's multiply-with-carry step on words 1 and 2.
    void MultiplyWithCarry()
    {
        Words[1] = 36969u * (Words[1] & 0xFFFFu) + (Words[1] >> 16);
        Words[2] = 18000u * (Words[2] & 0xFFFFu) + (Words[2] >> 16);
    }
    // Generator P's other step: L's step on each of its words.
    void StepP()
    {
        Words[1] = StepCongruential(Words[1]);
        Words[2] = StepCongruential(Words[2]);
    }
};

// Where an emission writes: the live ring and the first record to write.
struct ParticleRing
{
    Particle* Start;
    uint32_t Size;
};

// The emission's running values: the blend factor t between the previous and
// the current transform and its step, and the age of the next particle.
struct ParticleEmission
{
    float Blend;
    float BlendStep;
    float Age;
    uint32_t Mask;
};

class ParticleEmitter : public SafePointerRoot
{
public:
    ParticleEmitter() = default;
    ~ParticleEmitter() override = default;
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Writes `count` (>= 1) particles from ring index `writeIndex`, wrapping
    // once at the ring's end, births `interval` apart after `previousBirth`.
    // Returns the birth time of the last particle written.
    float Emit(ParticleSystemContext& context, uint32_t count, const ParticleRing& ring, uint32_t writeIndex,
               const Vector& boxMax, const Vector& boxMin, float previousBirth, float interval, uint32_t mask);

    // Writes `count` consecutive records from `first`; returns the last birth.
    virtual float Spawn(ParticleSystemContext& context, uint32_t count, Particle* first, float previousBirth,
                        float interval, const Vector& boxMax, const Vector& boxMin, ParticleEmission& emission);
    // May change the spawn rate before an emission.
    virtual void AdjustSpawnRate(float* rate) { (void)rate; }
    // Called after each update of a context that uses this emitter as its own.
    virtual void OnBoundsChanged(const Vector& minimum, const Vector& maximum) { (void)minimum, (void)maximum; }

    // Game thread: deletes the emitter on the render thread, after every task
    // posted before (at once without a render thread). Null does nothing.
    static void ScheduleDeletion(ParticleEmitter* emitter);

protected:
    // The shared draws of one record: life, random bits, start point and
    // local velocity; `velocityUniforms` receives vx, vy and vz.
    static void DrawRecord(ParticleSystemContext& context, ParticleRandom& random, Particle& out, float birth,
                           const Vector& boxMax, const Vector& boxMin, uint32_t mask, Vector& point,
                           Vector& velocity, float velocityUniforms[3]);
    // The circle velocity for uniforms u1, u2, u3.
    static Vector CircleVelocity(const ParticleSystemContext& context, float u1, float u2, float u3);
    // Steps 5 to 7 of a world-space record: blends the two transforms,
    // pre-advances by the age, stores, advances the emission.
    static void FinishWorldRecord(const ParticleSystemContext& context, Particle& out, const Vector& point,
                                  const Vector& velocity, ParticleEmission& emission, float interval);
    static void FinishLocalRecord(const ParticleSystemContext& context, Particle& out, const Vector& point,
                                  const Vector& velocity, ParticleEmission& emission, float interval);
};

class LocalParticleEmitter : public ParticleEmitter
{
public:
    float Spawn(ParticleSystemContext& context, uint32_t count, Particle* first, float previousBirth, float interval,
                const Vector& boxMax, const Vector& boxMin, ParticleEmission& emission) override;
};

class CircleParticleEmitter : public ParticleEmitter
{
public:
    float Spawn(ParticleSystemContext& context, uint32_t count, Particle* first, float previousBirth, float interval,
                const Vector& boxMax, const Vector& boxMin, ParticleEmission& emission) override;
};

class LocalCircleParticleEmitter : public ParticleEmitter
{
public:
    float Spawn(ParticleSystemContext& context, uint32_t count, Particle* first, float previousBirth, float interval,
                const Vector& boxMax, const Vector& boxMin, ParticleEmission& emission) override;
};
