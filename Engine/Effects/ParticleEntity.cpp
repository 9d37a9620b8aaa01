/*
 * Connects the particle template and entity to the particle system contexts that simulate and
 * draw. The entity keeps the wanted state (spawning, spawn rate, game or editor mode) and sends
 * changes as commands through its rendering context. Post queues each command for the render
 * thread, where HandleTask decodes it and Apply changes RenderSystem, or applies it at once when
 * no tasks can be written. GameSystem and RenderSystem are the two threads' pointers to the same
 * system; the render side destroys it. A system must be set before other commands, which do
 * nothing without one.
 */
#include "Engine/Effects/ParticleEntity.h"

#include <cstring>

#include "Core/RTTIPropertyObjects.h"
#include "Engine/Effects/ParticleSystemContext.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
// Registration happens during static initialisation; the comma expression discards the call's
// result and gives the constant a value of true.
[[maybe_unused]] const bool ParticleTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_PARTICLE, ENTITY_NULL, "ParticleTemplate"), true);
}  // namespace

RTTI_IMPLEMENT_CLASS(ParticleTemplate, EntityTemplate, "Template of particle emitters")

void ParticleTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ParticleTemplate C;
    m->AddBoolProperty("Offscreen processing", &C::OffscreenProcessing, 0, nullptr,
                       "The system keeps simulating while off screen");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<ParticleSystem>>(
        "Particle system definition", &C::ParticleSystemDefinition, 0, nullptr, "The particle system");
}

ParticleTemplate::ParticleTemplate()
{
    // The same type value that is registered above with the template's class name.
    Type = ENTITY_PARTICLE;
    WireframeColor = HDRColor(80, 240, 120, 255, 1.0f);
}

void ParticleTemplate::OnPropertyChanged(const char* propertyName)
{
    // Runs for every property name, so the pipeline state follows any edit of the definition
    // before the base class handles the change.
    ParticleSystemDefinition.CreatePipelineState(false);
    EntityTemplate::OnPropertyChanged(propertyName);
}

bool ParticleTemplate::LoadBinary()
{
    // The definition has to be loaded before its pipeline state can be built from it; a failed
    // load builds none.
    if (!EntityTemplate::LoadBinary())
        return false;
    ParticleSystemDefinition.CreatePipelineState(true);
    return true;
}

Entity* ParticleTemplate::CreateEntity() { return new ParticleEntity(); }

ParticleSystemContext* ParticleTemplate::CreateParticlePreview()
{
    // Built without any context flags, so a preview is not told to pause off screen. The result
    // can be null, which the other two preview methods accept; a context obtained here goes back
    // through ReleaseParticlePreview.
    ParticleSystemContext* context = ParticleSystemContext::Construct(ParticleSystemDefinition, Matrix::ONE, 0, 0);
    if (context)
        context->Restart();
    return context;
}

void ParticleTemplate::ReleaseParticlePreview(ParticleSystemContext* context)
{
    if (context)
        context->Release();
}

bool ParticleTemplate::RenderParticlePreview(const Matrix& world, const Vector& color, ParticleSystemContext* context)
{
    // Without a context only the particles are skipped; the ordinary preview is still drawn and
    // decides the result.
    if (context)
    {
        context->SetTransform(world);
        // The box of the template's preview: the unit cube around its origin.
        const Vector box[2] = {Vector(-1.0f, -1.0f, -1.0f, 1.0f), Vector(1.0f, 1.0f, 1.0f, 1.0f)};
        gBrenilRenderer.RenderParticleSystem(context, world, box, color);
    }
    return RenderPreview(world, 0, nullptr);
}

RTTI_IMPLEMENT_CLASS(ParticleEntity, Entity, "Particle emitter")

void ParticleEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ParticleEntity C;
    m->AddBoolProperty("Spawn in editor", &C::SpawnInEditor, 0, nullptr, "Spawning starts when rebuilt in the editor");
    m->AddBoolProperty("Spawn in game", &C::SpawnInGame, 0, nullptr, "Spawning starts when the entity starts");
    m->AddBoolProperty("Display real bounding box", &C::DisplayRealBoundingBox, 0, nullptr,
                       "The debug view also draws the measured box");
}

// ---------------------------------------------------------------------------
// Rendering context

ParticleEntityRenderingContext::ParticleEntityRenderingContext(uint32_t ownerIndex, const Entity* owner,
                                                               const EntityTemplate* entityTemplate,
                                                               uint32_t renderFlags, uint32_t contextFlags)
    : EntityRenderingContext(ownerIndex, owner, entityTemplate, renderFlags), ContextFlags(contextFlags)
{
}

void ParticleEntityRenderingContext::RebuildSystem(const ParticleSystem& definition, const Matrix& world, bool inGame)
{
    // Only the game side lets go here. The old system itself is destroyed when the render thread
    // handles the new pointer, since draws queued earlier may still use it.
    if (GameSystem)
        GameSystem->ReleaseResources();
    // Only the pause bit of ContextFlags is passed on; the clock bit depends on the mode of this
    // rebuild.
    const uint32_t flags = (inGame ? 0u : PARTICLECONTEXT_CLOCK_GAMEPLAY) | (ContextFlags & PARTICLECONTEXT_PAUSE_OFFSCREEN);
    GameSystem = ParticleSystemContext::Construct(definition, world, flags, MinimumQualityLevel);
    // Widened to 64 bits so that the payload has the 8 bytes Apply expects whatever the pointer
    // size. A null system is posted too and clears the render side.
    const uint64_t pointer = uint64_t(reinterpret_cast<uintptr_t>(GameSystem));
    Post(PARTICLECONTEXTCOMMAND_SET_CONTEXT, &pointer, sizeof(pointer));
}

// Ends the game side's use of the context. The render side's system stays until
// DeleteOnRenderThread destroys it.
void ParticleEntityRenderingContext::ReleaseSystem()
{
    if (GameSystem)
        GameSystem->ReleaseResources();
    GameSystem = nullptr;
    // Comes last, because the context must not be touched after its reference is given up.
    Release();
}

bool ParticleEntityRenderingContext::GetBounds(BoundingBox4& out) const
{
    return GameSystem && GameSystem->ReadBounds(out);
}

void ParticleEntityRenderingContext::Post(uint32_t command, const void* payload, uint32_t size)
{
    if (gBrenilRenderer.CanWriteTasks())
    {
        // The 12 bytes are the context pointer (8) and the payload size (4), so a float command
        // takes 16 bytes and a new system 20. HandleTask must read the fields in this same order.
        RenderTaskWriter writer = gBrenilRenderer.BeginCall(&ParticleEntityRenderingContext::HandleTask, command, 12 + size);
        writer.PutPointer(this).Put<uint32_t>(size);
        if (size)
            writer.PutBytes(payload, size);
        return;
    }
    // No render thread takes tasks: this thread is the context's only user.
    Apply(command, static_cast<const uint8_t*>(payload), size);
}

void ParticleEntityRenderingContext::HandleTask(BrenilRenderer* renderer, uint32_t command, RenderTaskStream& stream)
{
    (void)renderer;
    ParticleEntityRenderingContext* context = stream.GetPointer<ParticleEntityRenderingContext>();
    const uint32_t size = stream.Get<uint32_t>();
    // Commands such as restart and stop carry no payload, so a null payload is an error only when
    // the size is not 0.
    const uint8_t* payload = size ? stream.Take(size) : nullptr;
    if (stream.HasFailed() || !context || (size && !payload))
    {
        stream.Fail();
        return;
    }
    context->Apply(command, payload, size);
}

void ParticleEntityRenderingContext::Apply(uint32_t command, const uint8_t* payload, uint32_t size)
{
    // Stays 0 unless the payload is exactly one float; the cases that use it test the size again,
    // so a payload of another size changes nothing. The copy avoids reading a float from a
    // possibly unaligned address.
    float value = 0.0f;
    if (size == sizeof(float))
        std::memcpy(&value, payload, sizeof(float));
    switch (command)
    {
    case PARTICLECONTEXTCOMMAND_SET_CONTEXT:
    {
        uint64_t pointer = 0;
        if (size == sizeof(pointer))
            std::memcpy(&pointer, payload, sizeof(pointer));
        // The render side owns the system it was given, so the old one is destroyed before its
        // pointer is overwritten.
        if (RenderSystem)
            RenderSystem->Destroy();
        RenderSystem = reinterpret_cast<ParticleSystemContext*>(static_cast<uintptr_t>(pointer));
        // A new system takes over the context's current transform at once, rather than waiting for
        // the next OnGridCellsChanged.
        if (RenderSystem)
            RenderSystem->ApplyTransform(World);
        break;
    }
    case PARTICLECONTEXTCOMMAND_RESTART:
        if (RenderSystem)
            RenderSystem->ResetEmission();
        break;
    case PARTICLECONTEXTCOMMAND_STOP:
        if (RenderSystem)
            RenderSystem->StopSpawning();
        break;
    case PARTICLECONTEXTCOMMAND_SPEED:
        if (RenderSystem && size == sizeof(float))
            RenderSystem->SpeedMultiplier = value;
        break;
    case PARTICLECONTEXTCOMMAND_SPAWN_RATE:
        if (RenderSystem && size == sizeof(float))
            RenderSystem->SpawnRateMultiplier = value;
        break;
    case PARTICLECONTEXTCOMMAND_ADVANCE:
        // Advances add up: 0.5 followed by 0.25 leaves 0.75 more extra time, whereas speed and
        // spawn rate replace the old value.
        if (RenderSystem && size == sizeof(float))
            RenderSystem->ExtraTime += value;
        break;
    // Accepted without effect, so it does not reach the assertion below.
    case PARTICLECONTEXTCOMMAND_EMITTER:
        break;
    default:
        BR_ASSERT(false && "ParticleEntityRenderingContext");
        break;
    }
}

void ParticleEntityRenderingContext::DeleteOnRenderThread()
{
    // The system goes first, as this context holds the render side's only pointer to it.
    if (RenderSystem)
        RenderSystem->Destroy();
    RenderSystem = nullptr;
    delete this;
}

void ParticleEntityRenderingContext::GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags,
                                                       uint32_t technique)
{
    (void)tint, (void)technique;
    // Either of bits 0 and 4 is enough to skip the draw.
    if ((flags & 0x11u) || !RenderSystem)
        return;
    ParticleSystemContext::Draw(RenderSystem, world);
}

void ParticleEntityRenderingContext::OnGridCellsChanged()
{
    if (RenderSystem)
        RenderSystem->ApplyTransform(World);
}

// ---------------------------------------------------------------------------
// Entity

ParticleEntityRenderingContext* ParticleEntity::GetParticleContext() const
{
    // The cast relies on CreateRenderingContext making this entity's context; callers must expect
    // null.
    return static_cast<ParticleEntityRenderingContext*>(GetRenderingContext());
}

EntityRenderingContext* ParticleEntity::CreateRenderingContext()
{
    const ParticleTemplate* owner = static_cast<const ParticleTemplate*>(GetTemplate());
    // A missing template counts like one without offscreen processing and gives the pause flag.
    const uint32_t contextFlags = owner && owner->OffscreenProcessing ? 0u : uint32_t(PARTICLECONTEXT_PAUSE_OFFSCREEN);
    ParticleEntityRenderingContext* context =
        new ParticleEntityRenderingContext(GetReusableId(), this, GetTemplate(), 0x120, contextFlags);
    if (owner)
    {
        // A new context knows nothing of the entity's state, so it is replayed: the system first,
        // then the spawn rate, then a restart if spawning was on. Sent before the system, the last
        // two would be dropped.
        context->RebuildSystem(owner->ParticleSystemDefinition, GetGlobalLocationMatrix(), InitializedInGame);
        context->Post(PARTICLECONTEXTCOMMAND_SPAWN_RATE, &SpawnRateMultiplier, sizeof(float));
        if (Spawning)
            context->Post(PARTICLECONTEXTCOMMAND_RESTART, nullptr, 0);
    }
    return context;
}

void ParticleEntity::SetUpSystem(bool inGame, bool startSpawning)
{
    // Stored before the early return, so that a context created later is built for the same mode.
    InitializedInGame = inGame;
    ParticleEntityRenderingContext* context = GetParticleContext();
    const ParticleTemplate* owner = static_cast<const ParticleTemplate*>(GetTemplate());
    if (!context || !owner)
    {
        // The wish to spawn is kept, and CreateRenderingContext acts on it once there is a
        // context.
        if (startSpawning)
            Spawning = true;
        return;
    }
    context->RebuildSystem(owner->ParticleSystemDefinition, GetGlobalLocationMatrix(), inGame);
    // The passes the system draws in: transparent for quads (render flags 17).
    const uint32_t systemFlags = context->GetSystem() ? context->GetSystem()->RenderFlags : 0u;
    // Bits 5 to 7 are rebuilt from scratch so that none survive from the previous system: bits 0
    // and 1 move to 5 and 6, bit 3 to 7. Flags 17 give 0x20 and flags 11 give 0xE0; without a
    // system all three are cleared.
    EnforcedRenderingFlags = (EnforcedRenderingFlags & ~0xE0u) | ((systemFlags & 0x8u) ? 0x80u : 0u) |
                             ((systemFlags & 3u) * 32u);
    context->Post(PARTICLECONTEXTCOMMAND_SPAWN_RATE, &SpawnRateMultiplier, sizeof(float));
    // False does not stop anything: an entity that was already spawning keeps its flag and is
    // restarted in the rebuilt system.
    if (startSpawning)
        Spawning = true;
    if (Spawning)
        context->Post(PARTICLECONTEXTCOMMAND_RESTART, nullptr, 0);
}

void ParticleEntity::OnInit()
{
    Entity::OnInit();
    SetUpSystem(true, SpawnInGame);
}

void ParticleEntity::ApplyTemplateOverrides()
{
    Entity::ApplyTemplateOverrides();
    // Rebuilds from the changed template without asking for spawning, so an idle entity stays idle
    // and a spawning one starts over.
    SetUpSystem(false, false);
}

void ParticleEntity::RestartEffects() { SetUpSystem(false, SpawnInEditor); }

void ParticleEntity::StartSpawning()
{
    // The flag is set even without a context, so that a system built later starts spawning.
    // Calling this while already spawning resets the emission.
    Spawning = true;
    if (ParticleEntityRenderingContext* context = GetParticleContext())
        context->Post(PARTICLECONTEXTCOMMAND_RESTART, nullptr, 0);
}

void ParticleEntity::StopSpawning()
{
    // Clearing the flag also keeps later rebuilds from restarting the system.
    Spawning = false;
    if (ParticleEntityRenderingContext* context = GetParticleContext())
        context->Post(PARTICLECONTEXTCOMMAND_STOP, nullptr, 0);
}

void ParticleEntity::DebugDraw(uint32_t flags)
{
    Entity::DebugDraw(flags);
    const EntityTemplate* owner = GetTemplate();
    // Bit 1 of the flags, or a missing template, selects white instead of the template's colour.
    const Vector c = (flags & 2u) || !owner ? Vector(1.0f, 1.0f, 1.0f, 1.0f) : owner->WireframeColor.ToLinearVector();
    const float color[4] = {c.x, c.y, c.z, c.w};
    static const BoundingBox4 kFixedBox(Vector(-1.0f, -1.0f, -1.0f, 1.0f), Vector(1.0f, 1.0f, 1.0f, 1.0f));
    gBrenilRenderer.DrawDebugBox(kFixedBox, GetGlobalLocationMatrix(), color);
    if (DisplayRealBoundingBox)
        gBrenilRenderer.DrawDebugBox(GetLocalBoundingBox(), GetGlobalLocationMatrix(), color);
}

void ParticleEntity::SetSpeedMultiplier(float factor)
{
    // Reaches only the system that is current when the command is applied; without a context the
    // call does nothing.
    if (ParticleEntityRenderingContext* context = GetParticleContext())
        context->Post(PARTICLECONTEXTCOMMAND_SPEED, &factor, sizeof(float));
}
