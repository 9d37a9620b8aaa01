// SFXElementContext: one element of one playing effect: the playback states
// of the element definition's envelopes, its local matrix and colour, and
// whether it still plays (alive) and may stop (no envelope waits in a loop).
// Kinds that draw add their own state (the quad's frames, the light's radii).
// Created and initialised on the game thread by SFXContext::Init, then
// handed to the render thread, which updates, draws and deletes it.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Envelope.h"
#include "Core/Matrix.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Renderer/RendererLight.h"

class BrenilRenderer;
class EntityAudioStub;
class MeshTemplateRenderingData;
class RenderTaskStream;
class ParticleSystemContext;
class SFXContext;
class SFXElementDefinition;

// Marsaglia's multiply-with-carry generator over two words. Quad frames are
// picked on two threads: the game thread draws from the engine's seed words
// (which it owns) at creation, the render thread from a generator of its own.
struct SFXFrameRandom
{
    uint32_t Z = 362436069u;
    uint32_t W = 521288629u;
    uint32_t Next()
    {
        Z = 36969u * (Z & 0xFFFFu) + (Z >> 16);
        W = 18000u * (W & 0xFFFFu) + (W >> 16);
        return (Z << 16) + W;
    }
    // The render thread's generator (one per thread that asks).
    static SFXFrameRandom& ForThisThread();
};

class SFXElementContext
{
public:
    SFXElementContext() = default;
    virtual ~SFXElementContext() = default;
    SFXElementContext(const SFXElementContext&) = delete;
    SFXElementContext& operator=(const SFXElementContext&) = delete;

    // Game thread, once: the local matrix from the states at time 0.
    virtual void Init(const SFXElementDefinition& definition, const Matrix& parent, uint32_t renderFlags,
                      uint32_t minimumQuality, uint32_t startFlags);
    virtual void SetSpeedMultiplier(float factor) { (void)factor; }
    virtual void SetLifeMultiplier(float factor) { (void)factor; }
    virtual void SetSpawnRateMultiplier(float factor) { (void)factor; }
    virtual void SetUserData(void* object) { (void)object; }
    virtual void Start(uint32_t flags) { (void)flags; }
    virtual void FadeOutSound(float seconds) { (void)seconds; }
    virtual void SetSoundMuted(bool muted) { (void)muted; }
    virtual void Stop() {}
    // Advances every envelope by dt and rebuilds the local matrix.
    virtual void Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent, float dt);
    // Advances the envelopes only.
    virtual void AdvanceTime(const SFXElementDefinition& definition, float seconds);
    virtual void CopyStateFrom(const SFXElementContext& old) { (void)old; }
    virtual void OnMeshTemplateChanged(const SFXElementDefinition& definition) { (void)definition; }
    virtual bool IsKeptAlive(double timeStamp, const SFXElementDefinition& definition, float dt) const
    {
        (void)timeStamp, (void)definition, (void)dt;
        return false;
    }
    virtual class SFXContext* GetNestedContext() const { return nullptr; }
    // Every envelope back to time 0.
    virtual void Reset(const SFXElementDefinition& definition);

    // The playback state of an envelope slot of the definition's table.
    EnvelopeState& GetState(uint32_t stateOffset);
    const EnvelopeState& GetState(uint32_t stateOffset) const;
    // Evaluates the envelope of a member of the definition at its state.
    Vector EvaluateVector(const SFXElementDefinition& definition, const TEnvelopeVector& envelope) const;
    HDRColor EvaluateColor(const SFXElementDefinition& definition) const;

    Vector BoundsMin = Vector(-1.0f, -1.0f, -1.0f, 1.0f);
    Vector BoundsMax = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    Matrix LocalMatrix = Matrix::ONE;
    Vector LocalColor = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    bool Instanced = false;
    bool Alive = false;
    bool CanStop = false;

protected:
    // Steps 1-3 of the update: advance, alive and can-stop.
    void AdvanceEnvelopes(double timeStamp, const SFXElementDefinition& definition, float dt);
    void BuildLocalMatrix(const SFXElementDefinition& definition);

private:
    // One state per entry of the definition's envelope table, grown on use.
    DynArray<EnvelopeState> States;
};

class SFXQuadElementContext : public SFXElementContext
{
public:
    void Init(const SFXElementDefinition& definition, const Matrix& parent, uint32_t renderFlags,
              uint32_t minimumQuality, uint32_t startFlags) override;
    void Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent, float dt) override;

    uint32_t CurrentFrame = 0;
    uint32_t NextFrame = 0;
    float FrameBlend = 0.0f;
    float FrameTimer = 0.0f;
};

// A point or spot light: its radii and colour from the envelopes, and the
// renderer's light it feeds (unlinked when the context is deleted).
class SFXLightElementContext : public SFXElementContext
{
public:
    explicit SFXLightElementContext(int32_t kind = RENDERERLIGHT_POINT) : Light(kind) {}
    void Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent, float dt) override;

    RendererLight Light;
    float InnerRadius = 0.0f;
    float OuterRadius = 0.0f;
    Vector LightColor = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    Matrix LightWorld = Matrix::ONE;
};

// A particle system run by the element: its spawn rate follows the
// element's "Spawn rate multiplier"; the element lives on after emission
// stopped while the last particles can still live.
class SFXParticleElementContext : public SFXElementContext
{
public:
    ~SFXParticleElementContext() override;
    void Init(const SFXElementDefinition& definition, const Matrix& parent, uint32_t renderFlags,
              uint32_t minimumQuality, uint32_t startFlags) override;
    void SetSpeedMultiplier(float factor) override;
    void SetLifeMultiplier(float factor) override;
    void SetSpawnRateMultiplier(float factor) override;
    void SetUserData(void* object) override;
    void Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent, float dt) override;
    void AdvanceTime(const SFXElementDefinition& definition, float seconds) override;
    void Reset(const SFXElementDefinition& definition) override;

    ParticleSystemContext* Particles = nullptr;
    double EmissionStamp = 0.0;
    float Multiplier = 1.0f;
    bool Emitting = false;
};

// A whole effect nested in the element: started after its delay, restarted
// from its beginning every "Restart after" seconds (which keeps the element
// alive for ever), updated and drawn only through the element.
class SFXEmbeddedSfxElementContext : public SFXElementContext
{
public:
    ~SFXEmbeddedSfxElementContext() override;
    void Init(const SFXElementDefinition& definition, const Matrix& parent, uint32_t renderFlags,
              uint32_t minimumQuality, uint32_t startFlags) override;
    void Start(uint32_t flags) override;
    void Stop() override;
    void Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent, float dt) override;
    bool IsKeptAlive(double timeStamp, const SFXElementDefinition& definition, float dt) const override
    {
        (void)timeStamp, (void)definition, (void)dt;
        return Restarts;
    }
    SFXContext* GetNestedContext() const override { return Nested; }

    SFXContext* Nested = nullptr;
    float Elapsed = 0.0f;
    bool HasStartDelay = false;
    bool Restarts = false;
};

// A mesh template drawn as part of an effect: its render-thread rendering
// data, taken by a command the game thread sends at Init (and again when the
// mesh template changes), drawn with the element's matrix and colour. With an
// "Animation" of the definition's animation source, the command also builds
// an animation state of its own, which "AnimationProgress" places (0 the
// start, 1 the end, whatever the animation's length).
class SFXMeshElementContext : public SFXElementContext
{
public:
    enum : uint32_t
    {
        COMMAND_TAKE_RENDERING_DATA = 0,
    };

    // The random value comes from the game thread's generator.
    SFXMeshElementContext();
    ~SFXMeshElementContext() override;
    // Render thread: the common update, then the animation placed at the
    // "AnimationProgress" and evaluated into the bone matrices.
    void Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent, float dt) override;
    // The bone matrices of the last evaluation (three rows of four floats a
    // bone), or null when the element is not animated.
    const float* GetBoneMatrices() const;
    class MeshHierarchyState* GetAnimationState() const { return AnimationState; }
    // Game thread: the bounds of the mesh template, then the command (applied
    // at once without a render thread).
    void Init(const SFXElementDefinition& definition, const Matrix& parent, uint32_t renderFlags,
              uint32_t minimumQuality, uint32_t startFlags) override;
    void OnMeshTemplateChanged(const SFXElementDefinition& definition) override;
    // Render thread: the rendering data of the definition's mesh template.
    void TakeRenderingData(const SFXElementDefinition& definition);

    SafePointer<MeshTemplateRenderingData> RenderingData;
    float RandomValue = 0.0f;

private:
    static void ExecuteCommand(BrenilRenderer* renderer, uint32_t opcode, RenderTaskStream& stream);
    void RebuildAnimationState(const SFXElementDefinition& definition);

    class MeshHierarchyState* AnimationState = nullptr;
};

// A sound entry played while the element's "Sound start envelope" is above
// 0, at its "Volume", from an audio proxy that follows the element; a
// re-initialisation that keeps state hands the playing sound over.
class SFXSoundElementContext : public SFXElementContext
{
public:
    // Game thread: the proxy is made with the context, for an element that
    // names a sound entry (one without plays nothing).
    explicit SFXSoundElementContext(bool withProxy);
    ~SFXSoundElementContext() override;
    void FadeOutSound(float seconds) override;
    void SetSoundMuted(bool muted) override { Muted = muted; }
    void Stop() override { FadeOutSound(0.0f); }
    void Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent, float dt) override;
    void CopyStateFrom(const SFXElementContext& old) override;

    EntityAudioStub* Proxy = nullptr;
    Matrix ProxyMatrix = Matrix::ONE;
    uint32_t SoundId = 0;  // 0: none playing
    float CurrentVolume = 1.0f;
    float EntryVolume = 1.0f;
    bool Muted = false;

private:
    void MoveProxy(const Matrix& parent);
};
