/*
 * Advances the state of an effect's elements while the effect runs. The base class steps the
 * envelope states and builds LocalMatrix; each derived Update calls it first, then uses the fresh
 * values to choose quad frames, move lights, drive particles, nested effects and sounds, or pose a
 * mesh. Definitions are shared and only read here, so whatever changes over time lives in the
 * element contexts. The base step also sets Alive and CanStop, and a derived class may keep itself
 * alive longer, as particles do.
 */
#include "Engine/Effects/SFXElementContext.h"

#include <algorithm>

#include "Core/RandomSeed.h"
#include "Engine/Effects/ParticleEntity.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXEntity.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Framework/GameTimer.h"
#include "Engine/Meshes/AnimationParams.h"
#include "Engine/Meshes/CurveAnimation.h"
#include "Engine/Meshes/MeshHierarchy.h"
#include "Engine/Meshes/MeshHierarchyState.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateAnimation.h"
#include "Engine/Meshes/ResourceAnimation.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Scene/ResourceTexture.h"
#include "Engine/Sound/EntityAudioStub.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"

namespace
{
// Cuts each component off at zero, so that a colour envelope dipping below it cannot produce a
// light that takes brightness away.
Vector NonNegative(const Vector& v)
{
    return Vector(std::max(v.x, 0.0f), std::max(v.y, 0.0f), std::max(v.z, 0.0f), std::max(v.w, 0.0f));
}
}  // namespace

SFXFrameRandom& SFXFrameRandom::ForThisThread()
{
    // One generator per thread: drawing a number needs no lock, and threads do not disturb each
    // other's sequence.
    static thread_local SFXFrameRandom generator;
    return generator;
}

// The offset counts bytes in a packed run of states, so dividing by the size of one gives the
// index: three sizes in means index 3. Missing states are added in their start condition. Growth
// may move the array, so a returned reference must not be held across a call with a larger offset.
EnvelopeState& SFXElementContext::GetState(uint32_t stateOffset)
{
    const int index = int(stateOffset / sizeof(EnvelopeState));
    while (States.Size() <= index)
        States.Add(EnvelopeState());
    return States[index];
}

// Cannot grow the array, so a state not yet created reads as a shared start state, the same value
// the other overload would have added.
const EnvelopeState& SFXElementContext::GetState(uint32_t stateOffset) const
{
    static const EnvelopeState Start;
    const int index = int(stateOffset / sizeof(EnvelopeState));
    return index < States.Size() ? States[index] : Start;
}

// Recognises the envelope by its byte distance from the start of the definition. The envelope
// passed in must therefore be a member of this very definition object; a copy of it would match no
// slot.
Vector SFXElementContext::EvaluateVector(const SFXElementDefinition& definition, const TEnvelopeVector& envelope) const
{
    const auto offset = uint32_t(reinterpret_cast<const char*>(&envelope) - reinterpret_cast<const char*>(&definition));
    Vector value(0.0f, 0.0f, 0.0f, 0.0f);
    for (const SFXEnvelopeSlot& slot : definition.GetEnvelopeTable())
        if (slot.EnvelopeOffset == offset)
        {
            envelope.Evaluate(GetState(slot.StateOffset), value);
            return value;
        }
    // Not in the table (a definition not prepared): its state at time 0.
    envelope.Evaluate(EnvelopeState(), value);
    return value;
}

HDRColor SFXElementContext::EvaluateColor(const SFXElementDefinition& definition) const
{
    const auto offset =
        uint32_t(reinterpret_cast<const char*>(&definition.Color) - reinterpret_cast<const char*>(&definition));
    HDRColor value;
    // Stays at the start state when the table has no slot for the colour, which gives the colour
    // at time 0.
    EnvelopeState state;
    for (const SFXEnvelopeSlot& slot : definition.GetEnvelopeTable())
        if (slot.EnvelopeOffset == offset)
            state = GetState(slot.StateOffset);
    definition.Color.Evaluate(state, value);
    return value;
}

void SFXElementContext::BuildLocalMatrix(const SFXElementDefinition& definition)
{
    Matrix transform;
    transform.LoadComplexTransformation(EvaluateVector(definition, definition.Position),
                                        EvaluateVector(definition, definition.Rotation),
                                        EvaluateVector(definition, definition.Scale));
    Matrix pivot;
    pivot.LoadTranslation(EvaluateVector(definition, definition.PivotEnvelope));
    // The right-hand matrix acts first, as in parent times local, so the pivot shifts the element
    // in its own space before scale, rotation and position apply. Rotation and scaling thus happen
    // around the pivot.
    LocalMatrix.Mul(transform, pivot);
}

// Builds the matrix from the current envelope states. Derived Init methods call this first because
// they multiply LocalMatrix with the parent to place what they create.
void SFXElementContext::Init(const SFXElementDefinition& definition, const Matrix&, uint32_t, uint32_t, uint32_t)
{
    Matrix transform;
    transform.LoadComplexTransformation(EvaluateVector(definition, definition.Position),
                                        EvaluateVector(definition, definition.Rotation),
                                        EvaluateVector(definition, definition.Scale));
    LocalMatrix = transform;
}

// Works out two answers from the envelopes: Alive if at least one has not finished, CanStop if
// none is still inside its loops. With two loops, a CurrentLoop of 1 forbids stopping and 2 allows
// it. An element without envelopes ends up not alive and free to stop.
void SFXElementContext::AdvanceEnvelopes(double timeStamp, const SFXElementDefinition& definition, float dt)
{
    Alive = false;
    CanStop = true;
    // An element kept alive this way returns before the loop, so its envelopes stand still during
    // this step.
    if (IsKeptAlive(timeStamp, definition, dt))
    {
        Alive = true;
        CanStop = false;
        return;
    }
    for (const SFXEnvelopeSlot& slot : definition.GetEnvelopeTable())
    {
        const Envelope* envelope = definition.GetEnvelope(slot);
        EnvelopeState& state = GetState(slot.StateOffset);
        if (!envelope->Advance(state, dt))
            Alive = true;
        if (state.CurrentLoop < uint32_t(envelope->Loops.Size()))
            CanStop = false;
    }
}

void SFXElementContext::Update(double timeStamp, const SFXElementDefinition& definition, const Matrix&, float dt)
{
    // Time moves before the matrix is built; the other way round the element would be drawn one
    // step behind its envelopes.
    AdvanceEnvelopes(timeStamp, definition, dt);
    BuildLocalMatrix(definition);
}

// Moves the envelope states only. LocalMatrix keeps its old value until the next Update.
void SFXElementContext::AdvanceTime(const SFXElementDefinition& definition, float seconds)
{
    AdvanceEnvelopes(0.0, definition, seconds);
}

void SFXElementContext::Reset(const SFXElementDefinition& definition)
{
    for (const SFXEnvelopeSlot& slot : definition.GetEnvelopeTable())
        definition.GetEnvelope(slot)->ResetState(GetState(slot.StateOffset));
    // The qualified name bypasses the derived Init, which for particles or nested effects would
    // throw away and rebuild what they own. Only LocalMatrix is set again, from the states just
    // reset.
    SFXElementContext::Init(definition, Matrix::ONE, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Quad

void SFXQuadElementContext::Init(const SFXElementDefinition& definition, const Matrix& parent, uint32_t renderFlags,
                                 uint32_t minimumQuality, uint32_t startFlags)
{
    SFXElementContext::Init(definition, parent, renderFlags, minimumQuality, startFlags);
    const auto& quad = static_cast<const SFXQuadElementDefinition&>(definition);
    const Vector& c = quad.UVCenter;
    // The quad is a flat unit square shifted by its centre: a centre of (0.5, 0.5, 0) gives bounds
    // from (-0.5, -0.5, 0) to (0.5, 0.5, 0).
    BoundsMin = Vector(-c.x, -c.y, -c.z, 1.0f);
    BoundsMax = Vector(1.0f - c.x, 1.0f - c.y, -c.z, 1.0f);
    // Random playback begins at a random frame. It is stored as the next frame and becomes the
    // current one when the timer first runs out.
    if (quad.RandomFrameTimeout > 0.0f && quad.GetFrameCount() >= 2)
        NextFrame = gRandomSeed.MultiplyCarryRandom() % quad.GetFrameCount();
}

void SFXQuadElementContext::Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent,
                                   float dt)
{
    SFXElementContext::Update(timeStamp, definition, parent, dt);
    const auto& quad = static_cast<const SFXQuadElementDefinition&>(definition);
    const uint32_t count = quad.GetFrameCount();
    const float timeout = quad.RandomFrameTimeout;
    if (timeout <= 0.0f)
    {
        // Without a timeout the curve gives the frame directly, its fraction being the blend
        // towards the following one. With 4 frames, 2.25 shows frame 2 blended by 0.25 with frame
        // 3, and 3.5 blends frame 3 half with frame 0. Negative values count as 0.
        const float f = std::max(EvaluateVector(definition, quad.FrameAnimationCurve).x, 0.0f);
        const auto k = uint32_t(f);
        FrameBlend = f - float(k);
        CurrentFrame = k % count;
        NextFrame = (CurrentFrame + 1) % count;
        return;
    }
    // A single frame has no other to change to, and the random choice below would divide by zero
    // with a count of 1.
    if (count < 2)
    {
        CurrentFrame = NextFrame = 0;
        FrameBlend = 0.0f;
        return;
    }
    // Counts down to the next change. In between, the blend rises from 0 to 1: with a timeout of
    // 0.5 and 0.2 left it is 0.6.
    FrameTimer -= dt;
    if (FrameTimer < 0.0f)
    {
        CurrentFrame = NextFrame;
        // Draws from one number fewer than there are frames and steps over the current one, so a
        // frame never follows itself and the others stay equally likely. With 4 frames and frame 1
        // showing, draws of 0, 1 and 2 give frames 0, 2 and 3.
        uint32_t next = SFXFrameRandom::ForThisThread().Next() % (count - 1);
        if (next >= CurrentFrame)
            ++next;
        NextFrame = next;
        FrameBlend = 0.0f;
        FrameTimer = timeout;
    }
    else
        FrameBlend = 1.0f - FrameTimer / timeout;
}

// ---------------------------------------------------------------------------
// Lights

void SFXLightElementContext::Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent,
                                    float dt)
{
    SFXElementContext::Update(timeStamp, definition, parent, dt);
    const auto& light = static_cast<const SFXPointLightElementDefinition&>(definition);
    const Vector range = EvaluateVector(definition, light.Range);
    // The two range values may come in either order: (5, 2) and (2, 5) both give an inner radius
    // of 2 and an outer one of 5.
    InnerRadius = std::min(range.x, range.y);
    OuterRadius = std::max(range.x, range.y);
    LightColor = NonNegative(EvaluateColor(definition).ToLinearVector());
    // A cube around the light's own origin that just holds the outer sphere.
    BoundsMin = Vector(-OuterRadius, -OuterRadius, -OuterRadius, 1.0f);
    BoundsMax = Vector(OuterRadius, OuterRadius, OuterRadius, 1.0f);
    LightWorld.Mul(parent, LocalMatrix);
    Light.SetTransform(LightWorld);
    const auto& pointDefinition = static_cast<const SFXPointLightElementDefinition&>(definition);
    const ResourceTexture* maskResource = pointDefinition.GetMaskTextureResource();
    DeviceTexture* mask = maskResource ? maskResource->GetTexture() : nullptr;
    const Vector noRotation(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector unitScale(1.0f, 1.0f, 1.0f, 1.0f);
    if (Light.Kind == RENDERERLIGHT_SPOT)
    {
        // The cast is valid only for this kind of light, so it waits until the kind is known.
        const auto& spot = static_cast<const SFXSpotLightElementDefinition&>(definition);
        Light.UpdateSpotLight(LightColor, mask, noRotation, unitScale, 1.0f, InnerRadius, OuterRadius, spot.SpotWidth,
                              spot.SpotSoftness);
    }
    else
        Light.UpdatePointLight(LightColor, mask, noRotation, unitScale, 1.0f, InnerRadius, OuterRadius);
}

// ---------------------------------------------------------------------------
// Particles

SFXParticleElementContext::~SFXParticleElementContext()
{
    if (Particles)
        Particles->Destroy();
}

// Replaces a particle system left from an earlier Init. Without a template Particles stays null,
// which the other methods test for, and the element then runs its envelopes alone.
void SFXParticleElementContext::Init(const SFXElementDefinition& definition, const Matrix& parent,
                                     uint32_t renderFlags, uint32_t minimumQuality, uint32_t startFlags)
{
    SFXElementContext::Init(definition, parent, renderFlags, minimumQuality, startFlags);
    if (Particles)
        Particles->Release();
    Particles = nullptr;
    // Makes the first update with a positive spawn rate count as a change, which is what starts
    // the emission.
    Emitting = false;
    const EntityTemplate* held = static_cast<const SFXParticleElementDefinition&>(definition).GetParticleTemplate();
    if (!held)
        return;
    Matrix world;
    world.Mul(parent, LocalMatrix);
    // The context keeps the effect's clock and its stop-when-not-drawn rule.
    Particles = ParticleSystemContext::Construct(static_cast<const ParticleTemplate*>(held)->ParticleSystemDefinition,
                                                 world, renderFlags & 0x1Cu, uint8_t(minimumQuality));
}

// Goes straight to the particle system: without one the value is dropped, and a later Init that
// builds a new system does not carry it over.
void SFXParticleElementContext::SetSpeedMultiplier(float factor)
{
    if (Particles)
        Particles->SpeedMultiplier = factor;
}

void SFXParticleElementContext::SetLifeMultiplier(float factor)
{
    if (Particles)
        Particles->LifeMultiplier = factor;
}

// Kept in the element, unlike the speed and life factors, and multiplied in at every update. It
// therefore survives a new Init and lasts until Reset puts it back to 1. Negative factors become
// 0.
void SFXParticleElementContext::SetSpawnRateMultiplier(float factor) { Multiplier = factor > 0.0f ? factor : 0.0f; }

// The untyped pointer is cast without a check, so the caller must pass a ParticleEmitter. The
// element does not take ownership of it.
void SFXParticleElementContext::SetUserData(void* object)
{
    if (Particles)
        Particles->CustomEmitter = static_cast<ParticleEmitter*>(object);
}

void SFXParticleElementContext::Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent,
                                       float dt)
{
    SFXElementContext::Update(timeStamp, definition, parent, dt);
    if (!Particles)
        return;
    Matrix world;
    world.Mul(parent, LocalMatrix);
    Particles->ApplyTransform(world);
    BoundsMin = Particles->GetBounds().Min;
    BoundsMax = Particles->GetBounds().Max;
    const auto& particles = static_cast<const SFXParticleElementDefinition&>(definition);
    const float s = EvaluateVector(definition, particles.SpawnRateMultiplier).x;
    // The rate is the set factor times the envelope: 0.5 and 40 give 20, while an envelope value
    // of -3 gives 0.
    Particles->SpawnRateMultiplier = Multiplier * std::max(s, 0.0f);
    // Acts only when the envelope crosses zero. Calling ResetEmission at every update would
    // restart the emission over and over.
    if ((s > 0.0f) != Emitting)
    {
        Emitting = s > 0.0f;
        if (Emitting)
            Particles->ResetEmission();
        else
            Particles->StopSpawning();
        EmissionStamp = timeStamp;
    }
    // The last particles emitted may live this long after emission stopped.
    if (!Alive && !Emitting &&
        double((Particles->MinimumLife + Particles->LifeRange) * Particles->LifeMultiplier) > timeStamp - EmissionStamp)
        Alive = true;
}

void SFXParticleElementContext::AdvanceTime(const SFXElementDefinition& definition, float seconds)
{
    SFXElementContext::AdvanceTime(definition, seconds);
    // Adds up over repeated calls, while the envelopes above have already jumped ahead.
    if (Particles)
        Particles->ExtraTime += seconds;
}

void SFXParticleElementContext::Reset(const SFXElementDefinition& definition)
{
    SFXElementContext::Reset(definition);
    // With Emitting cleared, the next positive spawn rate runs ResetEmission again, so the effect
    // starts over with the particle system it has.
    Emitting = false;
    Multiplier = 1.0f;
    EmissionStamp = 0.0;
    if (Particles)
    {
        Particles->SpawnRateMultiplier = 1.0f;
        Particles->StopSpawning();
    }
}

// ---------------------------------------------------------------------------
// Nested effects

SFXEmbeddedSfxElementContext::~SFXEmbeddedSfxElementContext()
{
    // Render thread: the parent unlinked it from its definition's list at
    // its own release or re-initialisation.
    delete Nested;
}

// Builds a fresh nested context from the embedded template at this element's place. It is not
// started here: Start does that when there is no delay, Update otherwise.
void SFXEmbeddedSfxElementContext::Init(const SFXElementDefinition& definition, const Matrix& parent,
                                        uint32_t renderFlags, uint32_t minimumQuality, uint32_t startFlags)
{
    SFXElementContext::Init(definition, parent, renderFlags, minimumQuality, startFlags);
    if (Nested)
        Nested->Release();
    Nested = nullptr;
    Elapsed = 0.0f;
    const auto& embedded = static_cast<const SFXEmbeddedSfxElementDefinition&>(definition);
    EntityTemplate* held = embedded.GetSFXTemplate();
    if (!held)
        return;
    auto* effect = static_cast<SFXTemplate*>(held);
    Nested = new SFXContext(nullptr, held, 1, true);
    // Remembered because Start receives no definition and must still know whether to leave the
    // beginning to Update.
    HasStartDelay = embedded.StartDelay > 0.0f;
    Restarts = embedded.RestartAfter > 0.0f;
    Matrix world;
    world.Mul(parent, LocalMatrix);
    Nested->Init(&effect->GetDefinition(), world, false, startFlags);
}

void SFXEmbeddedSfxElementContext::Start(uint32_t)
{
    if (!HasStartDelay && Nested)
        SFXContext::StartOnRenderThread(Nested, 0);
}

void SFXEmbeddedSfxElementContext::Stop()
{
    if (Nested)
        Nested->StopOnRenderThread();
}

void SFXEmbeddedSfxElementContext::Update(double timeStamp, const SFXElementDefinition& definition,
                                          const Matrix& parent, float dt)
{
    SFXElementContext::Update(timeStamp, definition, parent, dt);
    if (!Nested)
        return;
    const auto& embedded = static_cast<const SFXEmbeddedSfxElementDefinition&>(definition);
    const float delay = embedded.StartDelay;
    const float restart = embedded.RestartAfter;
    Elapsed += dt;
    // With a delay of 1 and a restart after 3, the nested effect is reset once Elapsed exceeds 4.
    // Elapsed returns to 1, not 0, so the delay counts only before the first run, and the next
    // update starts the effect again.
    if (restart > 0.0f && Elapsed > delay + restart)
    {
        Nested->ResetOnRenderThread();
        Elapsed = delay;
        return;
    }
    if (Elapsed <= delay)
        return;
    // Covers the first start after the delay as well as the start after a reset.
    if (!Nested->IsActive())
        SFXContext::StartOnRenderThread(Nested, 0);
    // Set before the nested update, so that the nested elements take their parent's place of this
    // frame, not the last.
    Nested->World.Mul(parent, LocalMatrix);
    Nested->UpdateOnRenderThread(timeStamp, timeStamp, timeStamp, dt, dt, dt);
}

// ---------------------------------------------------------------------------
// Sounds

SFXSoundElementContext::SFXSoundElementContext(bool withProxy)
    : Proxy(withProxy ? new EntityAudioStub(Matrix::ONE, &gSoundEntriesContainer.GetSoundEngine()) : nullptr)
{
}

// Silences a sound still playing at once and lets it leave its loop; otherwise a looping sound
// would outlast its element.
SFXSoundElementContext::~SFXSoundElementContext()
{
    SoundEngine& engine = gSoundEntriesContainer.GetSoundEngine();
    if (SoundId)
    {
        engine.SetVolume(SoundId, 0.0f, 0.0f, 0, 0);
        engine.ExitLoop(SoundId, 0);
    }
    // The sound thread frees the proxy after its last message.
    if (Proxy)
        Proxy->Release();
}

// Gives the sound up: it fades and ends by itself, and with SoundId at 0 the element may start a
// new one while the old is still fading. A second call does nothing.
void SFXSoundElementContext::FadeOutSound(float seconds)
{
    if (!SoundId)
        return;
    SoundEngine& engine = gSoundEntriesContainer.GetSoundEngine();
    engine.SetVolume(SoundId, 0.0f, seconds, 0, 0);
    engine.ExitLoop(SoundId, 0);
    SoundId = 0;
}

void SFXSoundElementContext::MoveProxy(const Matrix& parent)
{
    Matrix world;
    world.Mul(parent, LocalMatrix);
    // Sends the position only when it changed, so a resting sound costs no call per update.
    if (world == ProxyMatrix)
        return;
    ProxyMatrix = world;
    if (Proxy)
        Proxy->SetTransform(world);
}

// The start envelope works as a switch: above zero it starts the sound once, at or below zero it
// fades it out, and so does muting. While the sound plays, only changes of volume and place are
// passed on.
void SFXSoundElementContext::Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent,
                                    float dt)
{
    SFXElementContext::Update(timeStamp, definition, parent, dt);
    const auto& sound = static_cast<const SFXSoundElementDefinition&>(definition);
    const float start = EvaluateVector(definition, sound.SoundStartEnvelope).x;
    if (start > 0.0f && !Muted)
    {
        if (Proxy && !sound.SoundEntryName.IsEmpty() && !SoundId)
        {
            // Read before the call that plays the entry and remembered, so the next update sends
            // the volume only if the envelope has moved.
            CurrentVolume = EvaluateVector(definition, sound.Volume).x;
            MoveProxy(parent);
            // A missing entry reports itself; the next update tries again.
            SoundId = gSoundEntriesContainer.PlayEntry(sound.SoundEntryName.GetText(), Proxy, sound.SoundChannel,
                                                       nullptr, 0, &EntryVolume, 0.0f, CurrentVolume);
            return;
        }
    }
    else if (SoundId)
        FadeOutSound(0.3f);
    if (!SoundId)
        return;
    const float volume = EvaluateVector(definition, sound.Volume).x;
    if (volume != CurrentVolume)
    {
        CurrentVolume = volume;
        // The envelope is scaled by the entry's own volume: 0.5 with an EntryVolume of 0.8 sets
        // 0.4.
        gSoundEntriesContainer.GetSoundEngine().SetVolume(SoundId, volume * EntryVolume, 0.0f, 0, 0);
    }
    MoveProxy(parent);
}

// Takes the running sound over from the context being replaced, which must be a sound element too.
// This element's own sound is ended first, or nothing could stop it once its id is overwritten.
void SFXSoundElementContext::CopyStateFrom(const SFXElementContext& old)
{
    FadeOutSound(0.0f);
    auto& previous = const_cast<SFXSoundElementContext&>(static_cast<const SFXSoundElementContext&>(old));
    SoundId = previous.SoundId;
    // The old context gives up the id, hence the const_cast; otherwise its destructor would
    // silence the sound just handed over.
    previous.SoundId = 0;
    CurrentVolume = previous.CurrentVolume;
    EntryVolume = previous.EntryVolume;
}

// ---------------------------------------------------------------------------
// Mesh elements

SFXMeshElementContext::SFXMeshElementContext()
{
    // Lets AddInstance consider these elements; it passes over those without the mark.
    Instanced = true;
    // Drawn once per context, so the value stays the same when the element is initialised again.
    RandomValue = gRandomSeed.CongruentialRandom();
}

void SFXMeshElementContext::Init(const SFXElementDefinition& definition, const Matrix& parent, uint32_t renderFlags,
                                 uint32_t minimumQuality, uint32_t startFlags)
{
    SFXElementContext::Init(definition, parent, renderFlags, minimumQuality, startFlags);
    const auto* mesh = static_cast<const MeshTemplate*>(definition.GetMeshTemplate());
    if (!mesh)
        return;
    BoundsMin = mesh->StaticBoundingBox.Min;
    BoundsMax = mesh->StaticBoundingBox.Max;
    OnMeshTemplateChanged(definition);
}

// Moves the work to the render thread when there is one, as it replaces data that thread draws
// with. The task carries bare pointers, so this element and the definition must live until it has
// run.
void SFXMeshElementContext::OnMeshTemplateChanged(const SFXElementDefinition& definition)
{
    if (!gBrenilRenderer.IsThreadInterfaceInitialized())
    {
        TakeRenderingData(definition);
        return;
    }
    gBrenilRenderer.BeginCall(&SFXMeshElementContext::ExecuteCommand, COMMAND_TAKE_RENDERING_DATA, 16)
        .PutPointer(this)
        .PutPointer(&definition);
}

void SFXMeshElementContext::ExecuteCommand(BrenilRenderer*, uint32_t opcode, RenderTaskStream& stream)
{
    // Pointers are read in the order they were put in: first the element, then the definition.
    auto* self = stream.GetPointer<SFXMeshElementContext>();
    const auto* definition = stream.GetPointer<const SFXElementDefinition>();
    if (stream.HasFailed() || !self || !definition)
        return;
    if (!BR_CHECK(opcode == COMMAND_TAKE_RENDERING_DATA))
        return;
    self->TakeRenderingData(*definition);
}

// Refreshes both things that depend on the mesh. Without a mesh the rendering data becomes null
// and the animation state is dropped.
void SFXMeshElementContext::TakeRenderingData(const SFXElementDefinition& definition)
{
    const auto* mesh = static_cast<const MeshTemplate*>(definition.GetMeshTemplate());
    RenderingData = mesh ? mesh->GetRenderingData(0) : nullptr;
    RebuildAnimationState(definition);
}

SFXMeshElementContext::~SFXMeshElementContext() { delete AnimationState; }

namespace
{
// The render thread's scratch for the evaluation of effect meshes: the
// game thread's animations use their own.
AnimationEvaluationContext& EffectMeshEvaluationContext()
{
    static AnimationEvaluationContext context;
    return context;
}

// The clock of their animations: placed by progress, they need no time, and
// the engine's clocks belong to the game thread.
const GameTimer& EffectMeshClock()
{
    static const GameTimer clock = GameTimer::Instance();
    return clock;
}
}  // namespace

// Starts from no state and creates one only if mesh, animation source, skeleton and a usable
// animation are all there. Each early return therefore leaves AnimationState null, and Update and
// GetBoneMatrices take that as an element without animation.
void SFXMeshElementContext::RebuildAnimationState(const SFXElementDefinition& definition)
{
    delete AnimationState;
    AnimationState = nullptr;
    if (!definition.IsMeshElement())
        return;
    const auto& meshDefinition = static_cast<const SFXMeshElementDefinition&>(definition);
    auto* mesh = static_cast<MeshTemplate*>(meshDefinition.GetMeshTemplate());
    auto* source = static_cast<MeshTemplate*>(meshDefinition.GetAnimationSourceTemplate());
    if (!mesh || !source || meshDefinition.Animation.IsEmpty() || !source->IsMeshTemplate())
        return;
    const MeshHierarchy* hierarchy = mesh->GetHierarchy(0);
    if (!hierarchy || !hierarchy->GetNodeCount() || !hierarchy->GetBoneCount())
        return;
    const int32_t index = source->FindAnimation(meshDefinition.Animation.GetText(), meshDefinition.Preset.GetText());
    if (index < 0 || index >= source->GetAnimationCount() || !source->GetAnimationByIndex(index))
        return;
    const DynArray<NameString> noTags;
    const MeshTemplateAnimationPreset setup = source->BuildAnimationSetup(index, noTags);
    ResourceAnimation* resource = setup.GetLoadedAnimation();
    if (setup.FileName.IsEmpty() || !resource)
        return;
    if (!resource->__IsLoaded())
        resource->EnsureLoaded(false);
    // Converts the frames cut from the end to seconds at 30 a second: 6 frames make 0.2. An
    // animation no longer than what is cut off has nothing to play and is refused below; the
    // negated tests refuse NaN too.
    const float endOffset = float(setup.RemovedFrames) / 30.0f;
    if (!(setup.Time > 0.0f) || !(setup.Time - endOffset > 0.0f))
        return;
    // Placed by progress, on the system clock, without sounds.
    AnimationParams params = AnimationParams::GetDefault();
    params.Flags = (params.Flags & ~uint32_t(ANIMFLAG_SOUNDS)) | ANIMFLAG_SYSTEMTIME;
    params.Id = index;
    params.AnimationIndex = index;
    params.OverrideProgress = 0.0f;
    // A pose placed by progress shows at once, without a blend-in.
    params.AttackTime = 0.0f;
    AnimationState = new MeshHierarchyState(hierarchy->GetNodeCount(), hierarchy->GetBoneCount(),
                                            hierarchy->GetAnimationTreeSize(), nullptr);
    AnimationState->SetBoneCount(hierarchy->GetBoneCount());
    // Evaluated on the render thread, once per update, by the element's own clock.
    AnimationState->SetEvaluatedEveryCall(true);
    auto* animation = new CurveAnimation(resource, params, source, index, &setup.Frames, setup.Time,
                                         setup.MovementSpeed, endOffset, setup.Cooldown);
    animation->SetName(setup.Name);
    animation->SetTimer(&EffectMeshClock());
    // If the start fails, the animation has not been taken over by the state, so both are deleted
    // here. The null pointer then marks the element as not animated.
    if (!AnimationState->StartAnimation(hierarchy, NameString("root"), animation, mesh->XSIAnimationScale,
                                        mesh->XSIAnimationHierarchyTranslationScale))
    {
        delete animation;
        delete AnimationState;
        AnimationState = nullptr;
    }
}

void SFXMeshElementContext::Update(double timeStamp, const SFXElementDefinition& definition, const Matrix& parent,
                                   float dt)
{
    SFXElementContext::Update(timeStamp, definition, parent, dt);
    if (!AnimationState || !definition.IsMeshElement())
        return;
    const auto& meshDefinition = static_cast<const SFXMeshElementDefinition&>(definition);
    const auto* mesh = static_cast<const MeshTemplate*>(meshDefinition.GetMeshTemplate());
    const MeshHierarchy* hierarchy = mesh ? mesh->GetHierarchy(0) : nullptr;
    if (!hierarchy)
        return;
    // The envelope sets the pose directly, without a clock: 0.5 is the middle of the animation,
    // and values outside the range hold its first or last pose.
    const float progress = std::min(std::max(EvaluateVector(definition, meshDefinition.AnimationProgress).x, 0.0f), 1.0f);
    // Must precede Evaluate, which would otherwise build the bones from the previous update's
    // progress.
    AnimationState->SetRootAnimationProgress(progress);
    AnimationState->Evaluate(EffectMeshEvaluationContext(), hierarchy, &parent, mesh->XSIAnimationScale,
                             mesh->XSIAnimationHierarchyTranslationScale);
}

// Null means there is no pose to apply. The matrices belong to AnimationState, so the pointer is
// good only until that is rebuilt or the element is destroyed.
const float* SFXMeshElementContext::GetBoneMatrices() const
{
    return AnimationState && AnimationState->GetBoneCount() ? AnimationState->GetBoneMatrices() : nullptr;
}
