// ParticleSystemContext: one running particle system, and ParticleRendering,
// the render thread's shared particle state (the live ring, the paused pool,
// the active and paused lists, the built-in emitters and the two dynamic
// vertex buffers).
//
// A context is built on the game thread from a definition; from command 0 on
// it belongs to the render thread, which simulates, draws and deletes it. The
// game thread then only posts commands and reads back the bounds the render
// thread publishes through a single-slot hand-over (no lock). While no render
// thread takes tasks (tools, tests) the commands run at once on the caller.
#pragma once

#include <cstdint>

#include "Core/BoundingBox4.h"
#include "Core/Matrix.h"
#include "Core/ProducerConsumerSyncObject.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Effects/ParticleEmitter.h"

class BrenilRenderer;
class DevicePipelineState;
class DeviceTexture;
class DeviceVertexBuffer;
class DeviceVertexDeclaration;
class ParticleSystem;
class RenderTaskStream;
class RenderingDeviceBase;
class ResourceShader;
class ResourceTexture;

// Context flags.
enum : uint32_t
{
    PARTICLECONTEXT_CLOCK_GAMEPLAY = 0x4,  // the third clock of the frame schedule
    PARTICLECONTEXT_CLOCK_SYSTEM = 0x8,    // the first; neither bit: the second
    PARTICLECONTEXT_PAUSE_OFFSCREEN = 0x10,
};

// Commands of the context task.
enum : uint32_t
{
    PARTICLECOMMAND_CREATE = 0,
    PARTICLECOMMAND_DESTROY = 1,
    PARTICLECOMMAND_TRANSFORM = 2,
    PARTICLECOMMAND_RESTART = 3,
    PARTICLECOMMAND_STOP_SPAWNING = 4,
    PARTICLECOMMAND_SPEED = 5,
};

// The 20-byte particle vertex: corner position, then the node and frame
// factors, then the corner's texture coordinates in this and the next frame.
struct ParticleVertex
{
    float Position[3];
    uint8_t Factors[4];    // node segment, node blend, frame blend, 255 - node blend
    uint8_t TexCoords[4];  // u, v of this frame, u, v of the next, x 255
};
static_assert(sizeof(ParticleVertex) == 20, "20-byte particle vertex");

class ParticleSystemContext
{
public:
    // ---- Game thread.
    // Copies what the context needs of the definition, then posts command 0.
    static ParticleSystemContext* Construct(const ParticleSystem& definition, const Matrix& transform, uint32_t flags,
                                            uint8_t minimumQualityLevel);
    void SetTransform(const Matrix& matrix);
    void Restart();
    // Drops the shader and texture references and posts command 1; the
    // context must not be touched afterwards.
    void Release();
    void ReleaseResources();
    // The bounds published by the render thread when the caller has not
    // read them yet (min and max); false otherwise.
    bool ReadBounds(BoundingBox4& out);

    // ---- Render thread.
    void ApplyTransform(const Matrix& matrix);
    void ResetEmission();
    void StopSpawning() { Spawning = false; }
    // Releases everything and frees the context.
    void Destroy();
    void CreatePipelineState();
    // The context task's handler (and the inline path without a render thread).
    static void ExecuteCommand(BrenilRenderer* renderer, uint32_t command, RenderTaskStream& stream);
    static void ApplyCommand(ParticleSystemContext* context, uint32_t command, const uint8_t* payload, uint32_t size);
    // One step of the particle pass: ages and moves the particles, writes the
    // survivors from `writePosition` on, spawns; returns the live count.
    uint32_t Update(uint32_t writePosition, uint32_t spawnLimit, float dt1, float dt2, float dt3);
    void Spawn(int64_t time, uint32_t spawnLimit);
    void Rebase(int64_t time);
    void PauseParticles();
    void ResumeParticles(uint32_t writePosition);
    // The draw task: simulated contexts are drawn at the world matrix.
    static void Draw(ParticleSystemContext* context, const Matrix& world);
    // Writes the context's quads into the current dynamic buffer; the byte
    // offset of the first one, or -1 when nothing was written.
    static int32_t Fill(ParticleSystemContext* context, const Matrix& world);

    Particle& ParticleAt(uint32_t index) const;
    uint32_t GetLiveCount() const { return LiveCount; }
    uint32_t GetRunStart() const { return RunStart; }
    uint32_t GetPausedCount() const { return PausedCount; }
    bool IsActive() const { return InActiveList; }
    bool IsPaused() const { return InPausedList; }
    bool IsSpawning() const { return Spawning; }
    DevicePipelineState* GetPipelineState() const { return PipelineState; }
    const BoundingBox4& GetBounds() const { return Bounds; }

    // Copied from the definition at construction (and owner-set multipliers).
    Matrix PreviousTransform;
    Matrix CurrentTransform;
    Matrix InverseTransform;
    Matrix UnitAxesTransform;
    Vector AxisScale;
    int64_t NextSpawnTime = 0;
    int64_t DrawStamp = 0;
    int64_t ContextTime = 0;
    int64_t TimeBase = 0;
    int64_t NextRebaseTime = 0;
    Vector EmitterSize;
    Vector MinimumVelocity;
    Vector VelocityRange;
    Vector GlobalGravity;
    Vector LocalGravity;
    float CircleYawRange = 0.0f, CirclePitchRange = 0.0f;
    float CircleVar = 0.0f, CircleReserved = 0.0f, CircleConst = 0.0f;
    bool CircleEnabled = false;
    bool FakeTerrainCollision = false;
    float BounceStrength = 0.0f;
    uint32_t SortMode = 0;
    float NodeTimes[4] = {};
    float NodeTimeFactors[4] = {};
    Vector NodeColors[4];
    float NodeSizes[4] = {};
    float Anchor[2] = {};
    float RotationRange[2] = {};
    float ShapeRange[4] = {};  // min width, min height, max width, max height
    float FrameSteps[2] = {};
    float FrameCountFloat = 1.0f, FramesXFloat = 1.0f;
    uint32_t FrameCount = 1, FramesX = 1, FramesY = 1;
    bool LocalSpace = false;
    bool Rotating = false;
    bool RandomFrame = false;
    bool NoSpawnRateReduction = false;
    float SpawnRate = 0.0f;
    float SpawnRateMultiplier = 1.0f;
    float MinimumLife = 0.0001f, LifeRange = 0.0f;
    float SpeedMultiplier = 1.0f, LifeMultiplier = 1.0f;
    float VelocityDamping = 1.0f;
    uint32_t BlendingMode = 0, FaceCameraMode = 0;
    float PixelParameters[4] = {};  // desaturation, alpha-test sign, alpha-test offset, 0
    bool RandomRotationAtStart = false, ZRead = true, ZWrite = false;
    bool Spawning = false;
    uint32_t Flags = 0;
    DevicePipelineState* PipelineState = nullptr;
    DeviceTexture* Texture = nullptr;
    uint32_t RenderFlags = 17;
    uint8_t MinimumQualityLevel = 0;
    ResourceShader* VertexShaderResource = nullptr;
    ResourceShader* PixelShaderResource = nullptr;
    ResourceTexture* TextureResource = nullptr;
    bool MeshDefinition = false;
    Vector BoundsMargin;
    BoundingBox4 Bounds = BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1));
    BoundingBox4 PublishedBounds = BoundingBox4(Vector(-1, -1, -1, 1), Vector(1, 1, 1, 1));
    ProducerConsumerSyncObject BoundsSync;
    uint32_t RunStart = 0, LiveCount = 0;
    uint32_t PausedStart = 0, PausedCount = 0;
    ParticleSystemContext* ActivePrevious = nullptr;
    ParticleSystemContext* ActiveNext = nullptr;
    ParticleSystemContext* PausedPrevious = nullptr;
    ParticleSystemContext* PausedNext = nullptr;
    uint32_t LastDrawnFrame = 0;
    bool InActiveList = false, InPausedList = false, ResumePending = false;
    float ExtraTime = 0.0f;
    SafePointer<ParticleEmitter> CustomEmitter;
    // A face-camera mode without a fill routine is reported once.
    bool ReportedFillMode = false;

private:
    ParticleSystemContext() = default;
    ~ParticleSystemContext() = default;
    void Post(uint32_t command, const void* payload, uint32_t size);
    void AppendToActiveList();
    void UnlinkFromActiveList();
    void UnlinkFromPausedList();
    // Drops the paused run from the pool, moving later runs down.
    void RemovePausedRun();
};

// The render thread's shared particle state. Everything here is the render
// thread's; tests drive it from their own thread with no render thread up.
class ParticleRendering
{
public:
    // Allocates the ring (and the paused pool when "Particle pausing" is on)
    // of "Max particles" records and the four emitters.
    static void InitDevice();
    static void CloseDevice();
    // The particle declaration and the two dynamic buffers of "Max rendered
    // particles" quads; with the renderer's predefined shapes.
    static void CreateVertexBuffers(RenderingDeviceBase* device);
    static void ReleaseVertexBuffers();
    // The particle pass of the frame-schedule task.
    static void SimulateAndGather(float dt1, float dt2, float dt3);
    // The renderer's values for the coming pass and draws.
    static void SetFrameValues(uint32_t qualityLevel, uint32_t frameCounter);

    static bool IsInitialized() { return Ring != nullptr; }
    static uint32_t GetLiveTotal() { return LiveTotal; }
    static uint32_t GetPausedTotal() { return PausedTotal; }
    static uint32_t GetFirstRunStart() { return FirstRunStart; }
    static float GetSpawnBudget() { return SpawnBudget; }
    static ParticleSystemContext* GetActiveHead() { return ActiveHead; }
    static uint32_t GetCurrentBuffer() { return CurrentBuffer; }
    static uint32_t GetBytesUsed() { return BytesUsed; }
    static DeviceVertexBuffer* GetVertexBuffer(uint32_t index) { return index < 2 ? VertexBuffers[index] : nullptr; }
    static DeviceVertexDeclaration* GetVertexDeclaration() { return Declaration; }

    static Particle* Ring;
    static Particle* PausedPool;
    static uint32_t MaxLiveParticles;
    static uint32_t MaxParticlesPerSystem;
    static uint32_t PausedTotal;
    static uint32_t LiveTotal;
    static uint32_t FirstRunStart;
    static ParticleSystemContext* ActiveHead;
    static ParticleSystemContext* ActiveTail;
    static ParticleSystemContext* PausedHead;
    static ParticleSystemContext* PausedTail;
    static ParticleEmitter* Emitters[4];  // index: local space + 2 x circle
    static float SpawnBudget;
    static uint32_t QualityLevel;
    static uint32_t FrameCounter;
    // The fog scale and offset that the draw task resets to 0 and 1.
    static float FogScale;
    static float FogOffset;
    static RenderingDeviceBase* Device;
    static DeviceVertexDeclaration* Declaration;
    static DeviceVertexBuffer* VertexBuffers[2];
    static uint32_t VertexBufferSize;
    static uint32_t CurrentBuffer;
    static uint32_t BytesUsed;
};

// The render thread's handler of the particle draw task's payload (the
// context, the matrix and two blocks the draw does not use).
void ExecuteParticleDrawTask(RenderTaskStream& stream);
