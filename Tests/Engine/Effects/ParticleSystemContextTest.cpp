// Particle emitters and the simulation pass, without a render thread (the
// commands run at once): emissions against the independent model of the
// generators, spawning limits, pausing, terrain bounces, bounds, and the
// vertex bytes of the fill read back by Python's struct.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Timer.h"
#include "Engine/Effects/ParticleSystem.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/RenderingDeviceNull.h"
#include "Support/TestFiles.h"

namespace
{
class ParticleSimulation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Timer::TicksPerSecond <= 0.0)
            Timer::Init();
        Saved = {gProjectConfig.MaxParticles, gProjectConfig.MaxRenderedParticles, gProjectConfig.ParticlesPerSystem,
                 gProjectConfig.ParticlePausing, gProjectConfig.ParticleSpawnRateMultiplier};
        gProjectConfig.MaxParticles = RingSize();
        gProjectConfig.MaxRenderedParticles = 64;
        gProjectConfig.ParticlesPerSystem = 4096;
        gProjectConfig.ParticlePausing = Pausing();
        gProjectConfig.ParticleSpawnRateMultiplier = 1.0f;
        ParticleRendering::InitDevice();
        ParticleRendering::SetFrameValues(4, 0);
        const uint32_t words[5] = {12345, 678910, 111213, 141516, 0};
        ParticleRandom::ForThisThread().Seed(words);
    }
    void TearDown() override
    {
        for (ParticleSystemContext* c : Contexts)
            c->Release();
        Contexts.clear();
        ParticleRendering::ReleaseVertexBuffers();
        ParticleRendering::CloseDevice();
        ParticleRendering::Device = nullptr;
        if (NullDevice)
            NullDevice->Close();
        delete NullDevice;
        NullDevice = nullptr;
        gProjectConfig.MaxParticles = Saved.MaxParticles;
        gProjectConfig.MaxRenderedParticles = Saved.MaxRendered;
        gProjectConfig.ParticlesPerSystem = Saved.PerSystem;
        gProjectConfig.ParticlePausing = Saved.Pausing;
        gProjectConfig.ParticleSpawnRateMultiplier = Saved.Multiplier;
    }
    virtual uint32_t RingSize() const { return 1024; }
    virtual bool Pausing() const { return true; }

    ParticleSystemContext* Make(const ParticleSystem& d, const Matrix& m = Matrix::ONE, uint32_t flags = 0,
                                uint8_t quality = 0)
    {
        ParticleSystemContext* c = ParticleSystemContext::Construct(d, m, flags, quality);
        Contexts.push_back(c);
        return c;
    }
    static int64_t Ticks(double seconds) { return int64_t(seconds * Timer::TicksPerSecond); }
    // One pass of the second clock.
    static void Pass(float seconds) { ParticleRendering::SimulateAndGather(0.0f, seconds, 0.0f); }
    void UseNullDevice()
    {
        NullDevice = new RenderingDeviceNull();
        ParticleRendering::CreateVertexBuffers(NullDevice);
    }

    struct Settings
    {
        uint32_t MaxParticles, MaxRendered, PerSystem;
        bool Pausing;
        float Multiplier;
    } Saved{};
    std::vector<ParticleSystemContext*> Contexts;
    RenderingDeviceNull* NullDevice = nullptr;
};

class SmallRing : public ParticleSimulation
{
protected:
    uint32_t RingSize() const override { return 16; }
};

class NoPausing : public ParticleSimulation
{
protected:
    bool Pausing() const override { return false; }
};

struct ModelParticle
{
    float Birth, Death;
    uint32_t Bits;
    float Position[3], Velocity[3];
};

std::vector<ModelParticle> RunModel(const std::string& arguments, std::vector<uint32_t>& words)
{
    const std::string out = TestSupport::RunTestScript("particle_emitter_model.py", arguments);
    std::vector<ModelParticle> particles;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
    {
        ModelParticle p;
        unsigned bits = 0;
        if (std::sscanf(line.c_str(), "%f %f %u %f %f %f %f %f %f", &p.Birth, &p.Death, &bits, &p.Position[0],
                        &p.Position[1], &p.Position[2], &p.Velocity[0], &p.Velocity[1], &p.Velocity[2]) == 9)
        {
            p.Bits = bits;
            particles.push_back(p);
        }
        else
        {
            unsigned w[5];
            if (std::sscanf(line.c_str(), "%u %u %u %u %u", &w[0], &w[1], &w[2], &w[3], &w[4]) == 5)
                words.assign(w, w + 5);
        }
    }
    return particles;
}
}  // namespace

// An emission that reaches the ring's end goes on at its start; births follow
// one another with no gap or repeat, and every record matches the model.
TEST_F(SmallRing, EmissionAcrossTheRingEndMatchesTheModel)
{
    ParticleSystem d;
    d.EmitterSize = Vector(1.0f, 2.0f, 0.5f, 0.0f);
    d.InitialVelocity = Vector(0.0f, 1.0f, 0.0f, 0.0f);
    d.InitialVelocityVar = Vector(0.5f, 0.25f, 1.0f, 0.0f);
    d.LifeTime = 1.0f;
    d.LifeTimeVariable = 0.25f;
    Matrix prev = Matrix::ONE, cur = Matrix::ONE;
    prev.v[3] = Vector(1.0f, 0.0f, 0.0f, 1.0f);
    cur.v[3] = Vector(2.0f, 0.0f, 4.0f, 1.0f);
    ParticleSystemContext* c = Make(d, prev);
    c->ApplyTransform(cur);
    const uint32_t words[5] = {2024, 99991, 31337, 4242, 7};
    ParticleRandom::ForThisThread().Seed(words);
    const ParticleRing ring{ParticleRendering::Ring, 16};
    const Vector boxMax(1.0f, 2.0f, 0.5f, 1.0f), boxMin(-1.0f, -2.0f, -0.5f, 1.0f);
    const float last = ParticleRendering::Emitters[0]->Emit(*c, 6, ring, 13, boxMax, boxMin, 0.5f, 0.05f, 0xFFFF00FFu);

    std::vector<uint32_t> after;
    const std::vector<ModelParticle> model = RunModel(
        "2024 99991 31337 4242 7 6 0.05 0.5 0.75 0.5 -0.5 0.75 -1 1 0.5 2 1 2 0.5 1 0 0 2 0 4 0xFFFF00FF", after);
    ASSERT_EQ(model.size(), 6u);
    const uint32_t slots[6] = {13, 14, 15, 0, 1, 2};
    float previous = 0.5f;
    for (int i = 0; i < 6; ++i)
    {
        const Particle& p = ParticleRendering::Ring[slots[i]];
        EXPECT_NEAR(p.BirthTime - previous, 0.05f, 1e-6f) << i;
        previous = p.BirthTime;
        EXPECT_FLOAT_EQ(p.BirthTime, model[i].Birth) << i;
        EXPECT_NEAR(p.DeathTime, model[i].Death, 1e-5f) << i;
        EXPECT_EQ(p.RandomBits, model[i].Bits) << i;
        EXPECT_EQ((p.RandomBits >> 8) & 0xFFu, 0u) << "no start angle without random rotation";
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(p.Position[axis], model[i].Position[axis], 1e-4f) << i << " axis " << axis;
            EXPECT_NEAR(p.Velocity[axis], model[i].Velocity[axis], 1e-4f) << i << " axis " << axis;
        }
    }
    EXPECT_FLOAT_EQ(last, ParticleRendering::Ring[2].BirthTime);
    ASSERT_EQ(after.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ParticleRandom::ForThisThread().Words[i], after[i]) << "word " << i;
}

TEST_F(ParticleSimulation, EmissionEdgeCases)
{
    // Emitter size 0: the newest particle (age 0) sits at the current
    // position, the others on the line from the previous one.
    ParticleSystem d;
    d.InitialVelocityVar = Vector(0, 0, 0, 0);
    d.InitialVelocity = Vector(0, 0, 0, 0);
    Matrix prev = Matrix::ONE, cur = Matrix::ONE;
    cur.v[3] = Vector(4.0f, 0.0f, 0.0f, 1.0f);
    ParticleSystemContext* c = Make(d, prev);
    c->ApplyTransform(cur);
    const ParticleRing ring{ParticleRendering::Ring, ParticleRendering::MaxLiveParticles};
    const Vector zero(0, 0, 0, 1);
    ParticleRendering::Emitters[0]->Emit(*c, 4, ring, 0, zero, zero, 0.0f, 0.0f, 0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(ParticleRendering::Ring[i].Position[0], 4.0f * float(i + 1) / 4.0f) << i;
        EXPECT_FLOAT_EQ(ParticleRendering::Ring[i].Position[1], 0.0f) << i;
    }

    // Life var above life: lives in [0.0001, 0.0001 + 2 var].
    ParticleSystem wide;
    wide.LifeTime = 0.5f;
    wide.LifeTimeVariable = 2.0f;
    ParticleSystemContext* w = Make(wide);
    EXPECT_FLOAT_EQ(w->MinimumLife, 0.0001f);
    EXPECT_FLOAT_EQ(w->LifeRange, 4.0f);
    ParticleRendering::Emitters[0]->Emit(*w, 200, ring, 0, zero, zero, 0.0f, 0.0f, 0xFFFFFFFFu);
    float lo = 1e9f, hi = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        const float life = ParticleRendering::Ring[i].DeathTime - ParticleRendering::Ring[i].BirthTime;
        lo = std::min(lo, life), hi = std::max(hi, life);
    }
    EXPECT_GE(lo, 0.0001f - 1e-6f);
    EXPECT_LT(hi, 0.0001f + 4.0f);
    EXPECT_GT(hi, 3.0f) << "the range is used";
}

// Life 1, rate 10 and 5 seconds in one update: at most 10 particles, born
// evenly over the last second.
TEST_F(ParticleSimulation, LongUpdateSpawnsOneLifeWorth)
{
    ParticleSystem d;
    ParticleSystemContext* c = Make(d);
    ASSERT_TRUE(c->IsActive());
    c->Restart();
    ASSERT_TRUE(c->IsSpawning());
    c->ExtraTime = 5.0f;
    c->DrawStamp = Ticks(5.0);  // drawn just now: full rate
    Pass(0.0f);
    ASSERT_EQ(c->GetLiveCount(), 10u);
    const float now = float(double(c->ContextTime - c->TimeBase) / Timer::TicksPerSecond);
    for (uint32_t i = 0; i < 10; ++i)
    {
        const Particle& p = c->ParticleAt(c->GetRunStart() + i);
        EXPECT_NEAR(p.BirthTime, now - 0.9f + 0.1f * float(i), 1e-4f) << i;
    }
    EXPECT_EQ(ParticleRendering::GetLiveTotal(), 10u);

    // A rate of 0 with restart leaves spawning off.
    ParticleSystem none;
    none.SpawnRate = 0.0f;
    ParticleSystemContext* n = Make(none);
    n->Restart();
    EXPECT_FALSE(n->IsSpawning());
}

TEST_F(ParticleSimulation, QualityBelowTheMinimumIsNeverSimulated)
{
    ParticleRendering::SetFrameValues(1, 0);
    ParticleSystem d;
    ParticleSystemContext* c = Make(d, Matrix::ONE, 0, 3);
    c->Restart();
    EXPECT_FALSE(c->IsActive());
    Pass(1.0f);
    EXPECT_EQ(c->GetLiveCount(), 0u);
    ParticleSystemContext::Draw(c, Matrix::ONE);
    EXPECT_FALSE(c->IsActive()) << "a draw does not add it either";
    EXPECT_EQ(c->ContextTime, 0);
}

TEST_F(ParticleSimulation, FakeTerrainBouncesAndBoundsSettle)
{
    struct Case
    {
        float Bounce;
        float ExpectedVy;
    };
    for (const Case& k : {Case{0.5f, 0.5f}, Case{0.0f, 0.0f}})
    {
        ParticleSystem d;
        d.FakeTerrainCollision = true;
        d.BounceStrength = k.Bounce;
        d.SpawnRate = 0.0f;
        ParticleSystemContext* c = Make(d);
        c->Restart();
        Pass(0.0f);
        // One particle falling through the ground.
        Particle p{};
        p.BirthTime = 0.0f;
        p.DeathTime = 100.0f;
        p.InverseLife = 0.01f;
        p.Position[1] = 0.5f;
        p.Velocity[0] = 2.0f;
        p.Velocity[1] = -1.0f;
        c->ParticleAt(c->GetRunStart()) = p;
        c->LiveCount = 1;
        ParticleRendering::LiveTotal += 1;
        Pass(1.0f);
        ASSERT_EQ(c->GetLiveCount(), 1u);
        const Particle& q = c->ParticleAt(c->GetRunStart());
        EXPECT_GT(q.Position[1], 0.0f);
        EXPECT_LT(q.Position[1], 1e-30f);
        EXPECT_FLOAT_EQ(q.Velocity[1], k.ExpectedVy) << k.Bounce;
        EXPECT_FLOAT_EQ(q.Velocity[0], 2.0f * k.Bounce) << k.Bounce;
        c->Release();
        Contexts.pop_back();
        Pass(0.0f);
    }

    // Bounds grow at once to take the particle in, and after its death shrink
    // one percent of the gap per update toward the origin.
    ParticleSystem d;
    d.SpawnRate = 0.0f;
    d.NodeSizes[0] = d.NodeSizes[1] = d.NodeSizes[2] = d.NodeSizes[3] = 0.0f;
    ParticleSystemContext* c = Make(d);
    c->Restart();
    Pass(0.0f);
    Particle p{};
    p.DeathTime = 0.5f;
    p.InverseLife = 2.0f;
    p.Position[0] = 10.0f;
    c->ParticleAt(c->GetRunStart()) = p;
    c->LiveCount = 1;
    ParticleRendering::LiveTotal += 1;
    Pass(0.1f);
    EXPECT_NEAR(c->GetBounds().Max.x, 10.0f, 1e-5f) << "grows at once";
    Pass(1.0f);
    EXPECT_EQ(c->GetLiveCount(), 0u);
    EXPECT_NEAR(c->GetBounds().Max.x, 9.9f, 1e-4f);
    Pass(0.1f);
    EXPECT_NEAR(c->GetBounds().Max.x, 9.801f, 1e-4f);
    const float before = c->GetBounds().Min.x;
    Pass(0.1f);
    EXPECT_GT(c->GetBounds().Min.x, before) << "the minimum closes in on the origin too";
    EXPECT_LT(c->GetBounds().Min.x, 0.0f);
    BoundingBox4 read;
    EXPECT_TRUE(c->ReadBounds(read));
    EXPECT_FALSE(c->ReadBounds(read)) << "read once";
}

// A paused system resumed where its particles do not fit before the ring's
// end continues at the ring's start, its run beginning where copying began.
TEST_F(SmallRing, PausedSystemResumesAcrossTheRingEnd)
{
    ParticleSystem d;
    d.SpawnRate = 0.0f;
    ParticleSystemContext* c = Make(d, Matrix::ONE, PARTICLECONTEXT_PAUSE_OFFSCREEN);
    c->Restart();
    Pass(0.0f);
    for (uint32_t i = 0; i < 5; ++i)
    {
        Particle p{};
        p.BirthTime = float(i);
        p.DeathTime = 1000.0f;
        p.InverseLife = 0.001f;
        c->ParticleAt(c->GetRunStart() + i) = p;
    }
    c->LiveCount = 5;
    ParticleRendering::LiveTotal = 5;
    ParticleRendering::SetFrameValues(4, 10);  // not drawn for 10 frames
    Pass(0.0f);
    EXPECT_TRUE(c->IsPaused());
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(c->GetPausedCount(), 5u);
    EXPECT_EQ(ParticleRendering::GetPausedTotal(), 5u);
    // The draw brings it back; the next pass resumes at the write position.
    ParticleRendering::FirstRunStart = 13;
    ParticleRendering::LiveTotal = 0;
    ParticleSystemContext::Draw(c, Matrix::ONE);
    EXPECT_TRUE(c->IsActive());
    Pass(0.0f);
    EXPECT_FALSE(c->IsPaused());
    EXPECT_EQ(c->GetRunStart(), 13u);
    EXPECT_EQ(c->GetLiveCount(), 5u);
    EXPECT_EQ(ParticleRendering::GetPausedTotal(), 0u);
    const uint32_t slots[5] = {13, 14, 15, 0, 1};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(ParticleRendering::Ring[slots[i]].BirthTime, float(i)) << i;
}

TEST_F(NoPausing, WithoutThePoolNothingPauses)
{
    ParticleSystem d;
    ParticleSystemContext* c = Make(d, Matrix::ONE, PARTICLECONTEXT_PAUSE_OFFSCREEN);
    c->Restart();
    ParticleRendering::SetFrameValues(4, 100);
    Pass(0.5f);
    EXPECT_TRUE(c->IsActive());
    EXPECT_FALSE(c->IsPaused());
    EXPECT_GT(c->GetLiveCount(), 0u);
}

// The fill's bytes as Python's struct reads them ('<3f4B4B' per vertex).
TEST_F(ParticleSimulation, FillWritesTheVertexBytes)
{
    UseNullDevice();
    ParticleSystem d;
    d.SpawnRate = 0.0f;
    d.TextureFramesX = 4;
    d.TextureFramesY = 2;
    d.AnimationMode = PARTICLEANIMATION_CYCLE;
    d.FaceCameraMode = PARTICLEFACING_LOCAL_Z;
    ParticleSystemContext* c = Make(d);
    c->Restart();
    Pass(0.0f);
    // Age 0.99 and age exactly at node 1's time.
    const float ages[2] = {0.99f, 0.1f};
    for (uint32_t i = 0; i < 2; ++i)
    {
        Particle p{};
        p.BirthTime = -ages[i];
        p.DeathTime = 1.0f - ages[i];
        p.InverseLife = 1.0f;
        p.Position[0] = float(i);
        c->ParticleAt(c->GetRunStart() + i) = p;
    }
    c->LiveCount = 2;
    c->TimeBase = c->ContextTime;
    // The profiler's particle counters of the render thread take each fill:
    // the particles put on screen and the kilobytes of vertices written.
    const float onScreen = gProfiler.GetCounter(PROFILE_PARTONSCR).Value;
    const float geometry = gProfiler.GetCounter(PROFILE_DYNAMICGEOMETRY).Value;
    const int32_t offset = ParticleSystemContext::Fill(c, Matrix::ONE);
    ASSERT_EQ(offset, 0);
    EXPECT_EQ(ParticleRendering::GetBytesUsed(), 160u);

    // A second system in the same frame starts at the first's bytes rounded up
    // to 32: 160 is already a multiple; a 1-particle system (80) then moves
    // the next to 256.
    ParticleSystem plain;
    plain.SpawnRate = 0.0f;
    plain.SortMode = PARTICLESORT_REVERSE;
    ParticleSystemContext* r = Make(plain);
    r->Restart();
    r->RunStart = 20;
    for (uint32_t i = 0; i < 3; ++i)
    {
        Particle p{};
        p.DeathTime = 10.0f;
        p.InverseLife = 0.1f;
        p.Position[1] = float(10 + i);
        r->ParticleAt(20 + i) = p;
    }
    r->LiveCount = 3;
    r->TimeBase = r->ContextTime;
    EXPECT_EQ(ParticleSystemContext::Fill(r, Matrix::ONE), 160);
    EXPECT_EQ(ParticleRendering::GetBytesUsed(), 160u + 256u);
    EXPECT_EQ(gProfiler.GetCounter(PROFILE_PARTONSCR).Value - onScreen, 5.0f);
    EXPECT_FLOAT_EQ(gProfiler.GetCounter(PROFILE_DYNAMICGEOMETRY).Value - geometry, (160.0f + 240.0f) / 1024.0f);

    // The buffer's bytes, read back by Python.
    DeviceVertexBuffer* buffer = ParticleRendering::GetVertexBuffer(ParticleRendering::GetCurrentBuffer());
    const uint8_t* bytes = static_cast<const uint8_t*>(NullDevice->LockVertexBuffer(buffer, 0, 400, 2));
    ASSERT_NE(bytes, nullptr);
    const std::string folder = TestSupport::MakeTempDir("brenil_pvtx_");
    const std::string path = folder + "/vertices.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), 400);
    NullDevice->UnlockVertexBuffer(buffer);
    int status = 0;
    const std::string out = TestSupport::RunCommand(
        "python3 -c \"import struct,sys\nd=open(sys.argv[1],'rb').read()\n"
        "for i in range(20):\n v=struct.unpack_from('<3f4B4B',d,i*20)\n print(' '.join(str(x) for x in v))\" '" +
            path + "'",
        &status);
    TestSupport::RemoveTree(folder);
    ASSERT_EQ(status, 0) << out;
    std::vector<std::vector<double>> v;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::vector<double> row;
        double x;
        while (fields >> x)
            row.push_back(x);
        v.push_back(row);
    }
    ASSERT_EQ(v.size(), 20u);
    // Particle 0, age 0.99 of 4 x 2 frames, cycle: frame 7 and next frame 7,
    // the cell (3, 1): u 191..255, v 127..255; segment 2.
    EXPECT_EQ(v[0][3], 2.0);
    EXPECT_EQ(v[0][5], double(uint32_t(0.99f * 8.0f * 256.0f) & 0xFF));
    EXPECT_EQ(v[0][7], 191.0);
    EXPECT_EQ(v[0][8], 127.0);
    EXPECT_EQ(v[0][9], 191.0);
    EXPECT_EQ(v[0][10], 127.0);
    EXPECT_EQ(v[2][7], 255.0);
    EXPECT_EQ(v[2][8], 255.0);
    // Particle 1, exactly at node 1's time: segment 0, blend 255, 255 - blend 0.
    EXPECT_EQ(v[4][3], 0.0);
    EXPECT_EQ(v[4][4], 255.0);
    EXPECT_EQ(v[4][6], 0.0);
    // Local Z: corners spread along x and y around the particle; the four
    // corners of a quad carry the same factors.
    for (int corner = 1; corner < 4; ++corner)
        for (int byte = 3; byte < 7; ++byte)
            EXPECT_EQ(v[4 + corner][byte], v[4][byte]);
    // The reverse system: newest first, a 1 x 1 grid's texture coordinates.
    EXPECT_NEAR(v[8][1], 12.0, 0.2);
    EXPECT_NEAR(v[12][1], 11.0, 0.2);
    EXPECT_NEAR(v[16][1], 10.0, 0.2);
    const double grid[4][4] = {{0, 0, 0, 0}, {255, 0, 255, 0}, {255, 255, 255, 255}, {0, 255, 0, 255}};
    for (int corner = 0; corner < 4; ++corner)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(v[8 + corner][7 + k], grid[corner][k]) << corner;
    EXPECT_EQ(v[8][5], 0.0) << "no frame blend without animation";

    // A system that does not fit into the rest of the buffer is skipped.
    ParticleSystem big;
    big.SpawnRate = 0.0f;
    ParticleSystemContext* b = Make(big);
    b->Restart();
    b->LiveCount = 60;
    EXPECT_EQ(ParticleSystemContext::Fill(b, Matrix::ONE), -1);
    EXPECT_EQ(ParticleRendering::GetBytesUsed(), 416u);
    b->LiveCount = 0;
    // A face-camera mode without a fill routine writes nothing.
    r->FaceCameraMode = 9;
    EXPECT_EQ(ParticleSystemContext::Fill(r, Matrix::ONE), -1);
    EXPECT_TRUE(r->ReportedFillMode);
}

// Stored definitions are not trusted: a frame grid of zero or of millions of
// cells, a mesh template that does not exist.
TEST_F(ParticleSimulation, DefinitionsFromDataAreHeldToSaneCounts)
{
    UseNullDevice();
    struct Case
    {
        uint32_t X, Y, Count;
    };
    for (const Case& k : {Case{0, 0, 1}, Case{0, 3, 3}, Case{100000, 100000, 4096u * 4096u}})
    {
        ParticleSystem d;
        d.TextureFramesX = k.X;
        d.TextureFramesY = k.Y;
        ParticleSystemContext* c = Make(d);
        EXPECT_EQ(c->FrameCount, k.Count) << k.X << " x " << k.Y;
    }
    // A mesh definition whose template is not there loads nothing: its
    // contexts get no pipeline state and are never drawn.
    ParticleSystem mesh;
    ASSERT_TRUE(mesh.MeshTemplate.FromString("5A3E0100-0000-4000-8000-00000000FFFF"));
    mesh.CreatePipelineState(false);
    EXPECT_EQ(mesh.GetVertexShaderResource(), nullptr);
    EXPECT_EQ(mesh.GetMeshTemplateResource(), nullptr);
    ParticleSystemContext* c = Make(mesh);
    EXPECT_EQ(c->GetPipelineState(), nullptr);
    c->Restart();
    c->DrawStamp = c->ContextTime;
    Pass(0.5f);
    EXPECT_GT(c->GetLiveCount(), 0u) << "still simulated";
    ParticleSystemContext::Draw(c, Matrix::ONE);
    EXPECT_EQ(ParticleRendering::GetBytesUsed(), 0u) << "nothing written";
}
