/*
 * Places effects in a scene as entities and drives their life through scheduled callbacks. The
 * template supplies the effect definition, clock and start delay, from which the entity builds its
 * rendering context; a start recreates that context first. One callback chain reads the measured
 * bounds back, another polls for the end and hands over to deletion. EnforcedRenderingFlags is
 * shared: UpdatePassFlags looks after the pass bits, the start and bounds code after 0x100. The
 * beam types reuse all this and add a matrix stretched from source to target.
 */
#include "Engine/Effects/SFXEntity.h"

#include <tinyxml.h>

#include <cmath>

#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityScriptCalls.h"
#include "Core/Quaternion.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
// Registers both types during static initialisation. The beam names ENTITY_SFX as its parent,
// which is why the IsA test in GetSFXTemplate also accepts beam templates.
[[maybe_unused]] const bool SFXTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_SFX, ENTITY_NULL, "SFXTemplate"),
     TemplateRegister::GetInstance().Register(ENTITY_SFXBEAM, ENTITY_SFX, "SFXBeamTemplate"), true);

// A bone's world position of a mesh entity, else the entity's own position.
Vector BonePosition(Entity* entity, int32_t bone)
{
    if (bone >= 0 && entity->IsMesh())
        return static_cast<MeshEntity*>(entity)->GetGlobalHierarchyPositionVector(bone);
    return entity->GetGlobalPosition();
}
}  // namespace

RTTI_IMPLEMENT_CLASS(SFXTemplate, EntityTemplate, "Template of placed effects")

const char* const SFXTemplate::ActivityTimerNames[] = {"Gameplay", "System", "Game", nullptr};

void SFXTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXTemplate C;
    m->AddByteEnumProperty("Activity timer", &C::ActivityTimer, PROP_HASVALUENAMES,
                           const_cast<void*>(static_cast<const void*>(ActivityTimerNames)), "Clock of the effect");
    m->AddBoolProperty("Offscreen processing", &C::OffscreenProcessing, 0, nullptr,
                       "The effect runs on while it is not drawn");
    m->AddFloatProperty("Activation at start delay", &C::ActivationAtStartDelay, 0, nullptr,
                        "Seconds between initialisation and the start");
    m->AddBoolProperty("Constant BoundingBox Update Enabled", &C::ConstantBoundingBoxUpdateEnabled, 0, nullptr,
                       "The bounds keep following the running effect");
    m->AddBoolProperty("Use FSE SFX Color Multiplier", &C::UseSFXColorMultiplier, 0, nullptr,
                       "Elements may take the scene's effect colour");
}

SFXTemplate::SFXTemplate()
{
    Type = ENTITY_SFX;
    WireframeColor = HDRColor(255, 0, 255, 255, 1.0f);
}

SFXTemplate::~SFXTemplate()
{
    // Running effects read the elements on the render thread.
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.FlushTasks(true);
    Definition.ForEachElementDefinition(true);
}

void SFXTemplate::AddResourceFlags(uint32_t flags)
{
    EntityTemplate::AddResourceFlags(flags);
    Definition.AddResourceFlags(flags);
}

// Turns the template's settings into the flags its contexts are created with. Timer 1 with
// offscreen processing off gives 8 | 16 = 24; a timer outside the table adds nothing, like entry
// 2.
uint32_t SFXTemplate::GetContextFlags() const
{
    static const uint32_t Clocks[] = {4, 8, 0};
    uint32_t flags = ActivityTimer < 3 ? Clocks[ActivityTimer] : 0;
    if (!OffscreenProcessing)
        flags |= 16;
    return flags;
}

// The definition follows directly behind the base data, the order SolidDeserialize relies on. A
// null buffer is passed on as null and not as an offset from null.
uint32_t SFXTemplate::SolidSerialize(char* buffer, uint32_t flags)
{
    const uint32_t own = EntityTemplate::SolidSerialize(buffer, flags);
    return own + Definition.SolidSerialize(buffer ? buffer + own : nullptr, flags);
}

uint32_t SFXTemplate::SolidDeserialize(const char* buffer, const char* end, uint32_t flags)
{
    const uint32_t own = EntityTemplate::SolidDeserialize(buffer, end, flags);
    // Failure is a special return value and not a length, so each result is tested before the two
    // are added; the sum would hide it.
    if (own == RTTI_READ_FAILED)
        return RTTI_READ_FAILED;
    const uint32_t definition = Definition.SolidDeserialize(buffer ? buffer + own : nullptr, end, flags);
    return definition == RTTI_READ_FAILED ? RTTI_READ_FAILED : own + definition;
}

void SFXTemplate::WriteXML(TiXmlElement* element, uint32_t flags)
{
    EntityTemplate::WriteXML(element, flags);
    auto* child = new TiXmlElement("SFXDefinition");
    Definition.WriteXML(child, flags);
    // The parent element owns the linked child and deletes it, so it must not be freed here.
    element->LinkEndChild(child);
}

void SFXTemplate::ReadXML(TiXmlElement* element, uint32_t flags)
{
    EntityTemplate::ReadXML(element, flags);
    if (TiXmlElement* child = element ? element->FirstChildElement("SFXDefinition") : nullptr)
        Definition.ReadXML(child, flags);
}

Entity* SFXTemplate::CreateEntity() { return new SFXEntity(); }

RTTI_IMPLEMENT_CLASS(SFXEntity, Entity, "Placed effect")

void SFXEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXEntity C;
    m->AddMemberProperty<RTTIPropertyBoundingBox>("Local bounding box", &C::LocalBoundingBox, 2, nullptr,
                                                  "Box of the running effect, as the render thread measured it");
    m->AddBoolProperty("Display real bounding box", &C::DisplayRealBoundingBox, 0, nullptr,
                       "The debug view also draws the measured box");
    m->AddBoolProperty("StartAtGameInit", &C::StartAtGameInit, 0, nullptr, "The effect starts with the game");
    m->AddBoolProperty("DeleteAtStop", &C::DeleteAtStop, 0, nullptr, "The entity deletes itself after the effect");
}

const SFXTemplate* SFXEntity::GetSFXTemplate() const
{
    const EntityTemplate* t = GetTemplate();
    return t && TemplateRegister::GetInstance().IsA(t->GetType(), ENTITY_SFX) ? static_cast<const SFXTemplate*>(t)
                                                                              : nullptr;
}

// The unchecked cast holds because CreateRenderingContext makes nothing but SFXContext objects.
// The result can be null.
SFXContext* SFXEntity::GetEffectContext() const { return static_cast<SFXContext*>(GetRenderingContext()); }

// The random part spreads out the end checks of entities that were started together.
float SFXEntity::WatchDelay() { return 1.0f + gRandomSeed.CongruentialRandom(); }

// Without an effect template there is no context, and the entity's other methods then have nothing
// to play.
EntityRenderingContext* SFXEntity::CreateRenderingContext()
{
    const SFXTemplate* t = GetSFXTemplate();
    if (!t)
        return nullptr;
    auto* context = new SFXContext(this, GetTemplate(), t->GetContextFlags());
    context->Init(const_cast<SFXDefinition*>(&t->GetDefinition()), GetGlobalLocationMatrix(), false, 0);
    UpdatePassFlags();
    return context;
}

// Translates the definition's pass mask into rendering flags. The cleared 0x2E0 is exactly 0x200,
// 0x80, 0x40 and 0x20, the bits set below, so a dropped pass doesn't linger; a new bit has to join
// that mask. Bit 0x100 stays out because the bounds code handles it.
void SFXEntity::UpdatePassFlags()
{
    const SFXTemplate* t = GetSFXTemplate();
    const uint32_t d = t ? t->GetDefinition().GetPassMask() : 0;
    EnforcedRenderingFlags &= ~0x2E0u;
    if (d & 0x3B)
    {
        if (d & SFXPASS_SHADOW)
            EnforcedRenderingFlags |= 0x80;
        if (d & SFXPASS_LIGHT)
            EnforcedRenderingFlags |= 0x40;
        if (d & (SFXPASS_SOLID | SFXPASS_TRANSPARENT))
            EnforcedRenderingFlags |= 0x20;
        if (d & SFXPASS_LAYER)
            EnforcedRenderingFlags |= 0x200;
    }
}

// With StartAtGameInit, a delay under 0.001 s starts the effect here and a longer one schedules
// SFXCALLBACK_START. Without it the context is stopped and waits for a later Restart.
void SFXEntity::OnInit()
{
    UpdatePassFlags();
    const SFXTemplate* t = GetSFXTemplate();
    const float delay = t ? t->ActivationAtStartDelay : 0.0f;
    if (GetEffectContext())
    {
        if (StartAtGameInit && delay < 0.001f)
        {
            RecreateRenderingContext(true);
            if (SFXContext* context = GetEffectContext())
                context->Start(1, 0);
            if (DeleteAtStop)
                ScheduleEntityCallback(this, SFXCALLBACK_WATCH_END, 0, WatchDelay());
            // Removing a pending request first keeps a single bounds chain; two would each go on
            // rescheduling themselves.
            EntityScriptCalls::DeleteCallbacks(this, SFXCALLBACK_BOUNDS);
            ScheduleEntityCallback(this, SFXCALLBACK_BOUNDS, 8, 0.0f);
            EnforcedRenderingFlags &= ~0x100u;
        }
        else
        {
            GetEffectContext()->Stop();
            if (StartAtGameInit)
                ScheduleEntityCallback(this, SFXCALLBACK_START, 0, delay);
        }
    }
    Entity::OnInit();
}

// Begins a fresh run with a new context and new timers. The old run's end and deletion callbacks
// go, or they could delete the entity in the middle of the new run. A pending delayed start is
// left alone; callers replacing it remove it themselves.
void SFXEntity::Restart(uint8_t startFlags, bool refreshBounds)
{
    RecreateRenderingContext(true);
    if (SFXContext* context = GetEffectContext())
        context->Start(1, startFlags);
    EntityScriptCalls::DeleteCallbacks(this, SFXCALLBACK_WATCH_END);
    EntityScriptCalls::DeleteCallbacks(this, SFXCALLBACK_DELETE);
    if (DeleteAtStop)
        ScheduleEntityCallback(this, SFXCALLBACK_WATCH_END, 0, WatchDelay());
    EntityScriptCalls::DeleteCallbacks(this, SFXCALLBACK_BOUNDS);
    // The last run's box no longer counts, so 0x100 stays clear until the bounds callback has read
    // a new one.
    EnforcedRenderingFlags &= ~0x100u;
    if (refreshBounds)
        ScheduleEntityCallback(this, SFXCALLBACK_BOUNDS, 8, 0.0f);
}

void SFXEntity::RestartEffects()
{
    EnforcedRenderingFlags |= 0x1E0;
    Restart(0, true);
}

const BoundingBox4& SFXEntity::GetHelperBox() const
{
    // The effect's size changes while it runs; the marker keeps one size.
    static const BoundingBox4 FixedBox(Vector(-1.0f, -1.0f, -1.0f, 1.0f), Vector(1.0f, 1.0f, 1.0f, 1.0f));
    return FixedBox;
}

void SFXEntity::DebugDraw(uint32_t flags)
{
    const EntityTemplate* t = GetTemplate();
    Vector c(1.0f, 1.0f, 1.0f, 1.0f);
    if (flags & 2u)
        gBrenilRenderer.DrawDebugAxes(GetGlobalLocationMatrix(), true);
    else if (t)
        c = t->WireframeColor.ToLinearVector();
    const float color[4] = {c.x, c.y, c.z, c.w};
    gBrenilRenderer.DrawDebugBox(GetHelperBox(), GetGlobalLocationMatrix(), color);
    if (DisplayRealBoundingBox)
        gBrenilRenderer.DrawDebugBox(GetLocalBoundingBox(), GetGlobalLocationMatrix(), color);
    Entity::DebugDraw(flags);
}

void SFXEntity::OnPropertyChanged(const char* propertyName)
{
    Entity::OnPropertyChanged(propertyName);
    Restart(0, true);
}

void SFXEntity::OnScheduledCallback(int callbackId)
{
    switch (callbackId)
    {
    case SFXCALLBACK_START:
        Restart(0, true);
        return;
    // Plays the effect once by breaking its loops right after the start. A normal start still due
    // becomes a single one at the same time: with 3 s left, SFXCALLBACK_START_ONCE is set for 3 s.
    // A negative remaining time means none is due.
    case SFXCALLBACK_START_ONCE:
    {
        const float pending = GetCallbackRemainingTime(SFXCALLBACK_START, 0);
        Restart(0, true);
        if (SFXContext* context = GetEffectContext())
            context->BreakLoop(nullptr);
        if (pending >= 0.0f)
        {
            EntityScriptCalls::DeleteCallbacks(this, SFXCALLBACK_START);
            ScheduleEntityCallback(this, SFXCALLBACK_START_ONCE, 0, pending);
        }
        return;
    }
    // Once the context reports its end, deletion follows after the definition's DeleteTimeout.
    // Until then, and also without a context, the check renews itself as long as DeleteAtStop is
    // set.
    case SFXCALLBACK_WATCH_END:
    {
        SFXContext* context = GetEffectContext();
        if (context && context->IsFinished())
        {
            const SFXTemplate* t = GetSFXTemplate();
            ScheduleEntityCallback(this, SFXCALLBACK_DELETE, 0, t ? t->GetDefinition().DeleteTimeout : 1.0f);
        }
        else if (DeleteAtStop)
            ScheduleEntityCallback(this, SFXCALLBACK_WATCH_END, 0, WatchDelay());
        return;
    }
    case SFXCALLBACK_DELETE:
        // Tested again because switching DeleteAtStop off removes the watcher but not a deletion
        // already scheduled.
        if (DeleteAtStop)
        {
            // Counted so that a long run's lines stay apart though ids are reused.
            static uint32_t deleted = 0;
            GameConsole::Print(1, 2, "Effect entity %u deletes itself after its effect ended (%u so far)",
                               GetReusableId(), ++deleted);
            DeleteMe();
        }
        return;
    // The measured box may not be ready yet, and then the read is tried again with no added delay.
    // After a success the chain goes on only if the template wants constant updates; without a
    // context it ends.
    case SFXCALLBACK_BOUNDS:
    {
        SFXContext* context = GetEffectContext();
        Vector lo, hi;
        if (context && context->ReadBackBounds(lo, hi))
        {
            SetLocalBoundingBox(BoundingBox4(lo, hi));
            EnforcedRenderingFlags |= 0x100u;
            const SFXTemplate* t = GetSFXTemplate();
            if (t && t->ConstantBoundingBoxUpdateEnabled)
                ScheduleEntityCallback(this, SFXCALLBACK_BOUNDS, 8, 0.2f + 0.2f * gRandomSeed.CongruentialRandom());
        }
        else if (context)
            ScheduleEntityCallback(this, SFXCALLBACK_BOUNDS, 8, 0.0f);
        return;
    }
    default:
        Entity::OnScheduledCallback(callbackId);
        return;
    }
}

// The entity stores no factor of its own, so a call without a context is lost. The spawn rate and
// per-element setters work the same way.
void SFXEntity::SetSpeedMultiplier(float factor)
{
    if (SFXContext* context = GetEffectContext())
        context->SetSpeedMultiplier(factor);
}

void SFXEntity::SetSpawnRateMultiplier(float factor)
{
    if (SFXContext* context = GetEffectContext())
        context->SetSpawnRateMultiplier(factor);
}

void SFXEntity::ActivateLoop(const char* element)
{
    if (SFXContext* context = GetEffectContext())
        context->ActivateLoop(element);
}

// Only a call without an element name also affects a delayed start; naming one leaves that start
// as it is.
void SFXEntity::BreakLoop(const char* element)
{
    if (SFXContext* context = GetEffectContext())
        context->BreakLoop(element);
    if (element)
        return;
    // A delayed start still to come plays once.
    const float pending = GetCallbackRemainingTime(SFXCALLBACK_START, 0);
    if (pending >= 0.0f)
    {
        EntityScriptCalls::DeleteCallbacks(this, SFXCALLBACK_START);
        ScheduleEntityCallback(this, SFXCALLBACK_START_ONCE, 0, pending);
    }
}

void SFXEntity::SetElementLocalColor(const char* element, const Vector& color)
{
    if (SFXContext* context = GetEffectContext())
        context->SetElementLocalColor(element, color);
}

void SFXEntity::SetElementSpeedMultiplier(const char* element, float factor)
{
    if (SFXContext* context = GetEffectContext())
        context->SetElementSpeedMultiplier(element, factor);
}

void SFXEntity::SetDeleteAtStop(bool on)
{
    // Setting true twice would otherwise schedule a second watcher chain beside the first.
    if (on == DeleteAtStop)
        return;
    if (on)
        ScheduleEntityCallback(this, SFXCALLBACK_WATCH_END, 0, WatchDelay());
    else
        EntityScriptCalls::DeleteCallbacks(this, SFXCALLBACK_WATCH_END);
    DeleteAtStop = on;
}

// Skips ahead by the given seconds. A pending start uses up the time first: with 3 s left, 2 s
// reschedules it for 1 s, while 5 s starts the effect and moves it on by the remaining 2 s.
// Without one, the context gets all the time.
void SFXEntity::AdvanceTime(float seconds)
{
    for (const int id : {SFXCALLBACK_START, SFXCALLBACK_START_ONCE})
    {
        const float pending = GetCallbackRemainingTime(id, 0);
        if (pending < 0.0f)
            continue;
        EntityScriptCalls::DeleteCallbacks(this, id);
        if (pending - seconds > 0.0f)
            ScheduleEntityCallback(this, id, 0, pending - seconds);
        else
        {
            Restart(0, true);
            if (pending - seconds < 0.0f)
                if (SFXContext* context = GetEffectContext())
                    context->AdvanceTime(seconds - pending);
        }
        return;
    }
    if (SFXContext* context = GetEffectContext())
        context->AdvanceTime(seconds);
}

void SFXEntity::OnMeshTemplateChanged(EntityTemplate* meshTemplate)
{
    if (SFXContext* context = GetEffectContext())
        context->OnMeshTemplateChanged(meshTemplate);
}

RTTI_IMPLEMENT_CLASS(SFXBeamTemplate, SFXTemplate, "Template of effects stretched between two points")

void SFXBeamTemplate::RegisterProperties(RTTIPropertyManager*) {}

SFXBeamTemplate::SFXBeamTemplate() { Type = ENTITY_SFXBEAM; }

Entity* SFXBeamTemplate::CreateEntity() { return new SFXBeamEntity(); }

RTTI_IMPLEMENT_CLASS(SFXBeamEntity, SFXEntity, "Effect stretched between two points")

void SFXBeamEntity::RegisterProperties(RTTIPropertyManager*) {}

// Points the entity's X axis at the target and scales it by the distance, so content one unit long
// in X spans the gap; the Y and Z scales become 1. Positions are read once, so it has to be called
// again after either end moves.
void SFXBeamEntity::UpdateBeam()
{
    // Once the target entity is gone, TargetPoint keeps its last value and the beam stays aimed
    // there.
    if (Entity* target = Target.Get())
        TargetPoint = BonePosition(target, TargetBone);
    Vector source = GetGlobalPosition();
    if (SourceBone != -1 && GetParent())
        source = BonePosition(GetParent(), SourceBone);
    const Vector d(TargetPoint.x - source.x, TargetPoint.y - source.y, TargetPoint.z - source.z, 0.0f);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    Matrix world = GetGlobalLocationMatrix();
    if (length > 0.0f)
    {
        // Turn about Y towards the target's heading, tilt about Z towards its
        // height (angles in the sense the engine's quaternions turn).
        const float yaw = -std::atan2(d.z, d.x) * 57.29578f;
        const float pitch = std::asin(d.y / length) * 57.29578f;
        Quaternion turn, tilt, rotation;
        turn.LoadYRotation(yaw);
        tilt.LoadZRotation(pitch);
        // The order matters: with the factors swapped, the beam would miss its target when both
        // angles are non-zero.
        rotation.Mul(turn, tilt);
        world.LoadQuaternionTranslationScale(rotation, Vector(source.x, source.y, source.z, 1.0f),
                                             Vector(length, 1.0f, 1.0f, 1.0f));
    }
    else
    {
        // No direction: only the length (0) along the X axis.
        const float x = std::sqrt(world.v[0].x * world.v[0].x + world.v[0].y * world.v[0].y + world.v[0].z * world.v[0].z);
        // An axis flattened by an earlier call has x = 0 and is skipped, which avoids 0 / 0. The
        // next call with a real distance rebuilds the whole matrix.
        if (x > 0.0f)
            world.v[0] = world.v[0] * (length / x);
    }
    SetGlobalLocationMatrix(world);
}
