/*
 * Registers the debris description with the property system and ties its template, entity and
 * rendering context together. The template holds the description by value and creates entities,
 * which start inactive. Activating an entity sets its flag and has its rendering context made
 * again, this time with an instance set up from the template, and a start command is queued for
 * the render thread. The instance's own operations are empty, so drawing passes through the whole
 * chain without showing debris. What still has an effect is the loading of the referenced
 * templates and the passing on of resource flags to them.
 */
#include "Engine/Effects/PhysicalEffect.h"

#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
// Registration happens as a side effect of initialising this constant; the comma expression only
// supplies a value for it. The type registered here must stay the one the template's constructor
// sets.
[[maybe_unused]] const bool PhysicalEffectTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_PHYSICALEFFECT, ENTITY_NULL, "PhysicalEffectTemplate"), true);

// Casts const away only to fit the property call's parameter type. The tables are constant and
// must not be written through this pointer.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// The template named by a path, when it is set and known (no reference kept).
EntityTemplate* Referenced(const NameString& path, bool load)
{
    // An empty path or a template manager that is not up yet yields null, so callers must test the
    // result before using it.
    if (path.IsEmpty() || !gTemplateManager.IsInitialized())
        return nullptr;
    return gTemplateManager.FindTemplateByName(path.GetText(), load);
}
}  // namespace

// The position in the table is the stored value: entry 1 is PHYSICALMATERIAL_IRON. Keep the order
// in step with the enum and the null at the end, which closes the list.
const char* const PhysicalEffect::MaterialNames[] = {"<Custom params>", "Iron", "Steel", nullptr};
// Indexed by the PHYSICALSHAPE_ values in the same way, so entry 2 belongs to
// PHYSICALSHAPE_CUSTOM_MESH.
const char* const PhysicalEffect::ShapeNames[] = {"Ball", "Cube", "Custom mesh", nullptr};

// Only embedded in its template: not creatable by name.
RTTIPropertyManager* PhysicalEffect::GetPropertyManager() const { return BuildPropertyManager(); }
RTTI_IMPLEMENT_BUILDER(PhysicalEffect, (void)0, "RTTIPropertiesBase", "Physical debris",
                       (manager->CreateFunction = &RTTIRegistration::Create<PhysicalEffect>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<PhysicalEffect>))

void PhysicalEffect::RegisterProperties(RTTIPropertyManager* m)
{
    typedef PhysicalEffect C;
    m->AddGroupProperty("Spawn velocity", 0, 0, nullptr);
    m->AddFloatProperty("Pitch min", &C::PitchMin, 0, nullptr, "Degrees");
    m->AddFloatProperty("Pitch max", &C::PitchMax, 0, nullptr, "Degrees");
    m->AddFloatProperty("Speed", &C::Speed, 0, nullptr, nullptr);
    m->AddFloatProperty("Speed var", &C::SpeedVar, 0, nullptr, nullptr);
    m->AddFloatProperty("Angular speed", &C::AngularSpeed, 0, nullptr, nullptr);
    m->AddGroupProperty("Emitter", 0, 0, nullptr);
    m->AddFloatProperty("Spawn rate", &C::SpawnRate, 0, nullptr, "Pieces per second");
    m->AddFloatProperty("Size", &C::Size, 0, nullptr, nullptr);
    m->AddGroupProperty("Material", 0, 0, nullptr);
    // Only the number is bound here. Choosing Iron or Steel copies nothing into the restitution,
    // damping, density and friction fields below, which keep their own values.
    m->AddEnumProperty("Material def", &C::MaterialDef, PROP_HASVALUENAMES, Names(MaterialNames), nullptr);
    m->AddFloatProperty("Restitution", &C::Restitution, 0, nullptr, nullptr);
    m->AddFloatProperty("Angular damping coefficient", &C::AngularDamping, 0, nullptr, nullptr);
    m->AddFloatProperty("Linear damping coefficient", &C::LinearDamping, 0, nullptr, nullptr);
    m->AddFloatProperty("Density (kg/m3)", &C::Density, 0, nullptr, nullptr);
    m->AddFloatProperty("Static friction", &C::StaticFriction, 0, nullptr, nullptr);
    m->AddFloatProperty("Dynamic friction", &C::DynamicFriction, 0, nullptr, nullptr);
    m->AddGroupProperty("Spawned objects", 0, 0, nullptr);
    m->AddEnumProperty("Shape def", &C::ShapeDef, PROP_HASVALUENAMES, Names(ShapeNames), nullptr);
    // One field serves two shapes: a value of 1 describes a ball 2 across or a cube with an edge
    // of 2.
    m->AddFloatProperty("Ball radius / Cube half edge", &C::BallRadius, 0, nullptr, nullptr);
    m->AddNameStringProperty("Mesh template path", &C::MeshTemplatePath, 0, nullptr, nullptr);
    m->AddGroupProperty("Particles", 0, 0, nullptr);
    m->AddNameStringProperty("Particle template path", &C::ParticleTemplatePath, 0, nullptr, nullptr);
    m->AddGroupProperty("Collisions", 0, 0, nullptr);
    m->AddBoolProperty("With towers", &C::WithTowers, 0, nullptr, nullptr);
    m->AddBoolProperty("With units", &C::WithUnits, 0, nullptr, nullptr);
    m->AddGroupProperty("Other", 0, 0, nullptr);
    m->AddFloatProperty("Element lifetime", &C::ElementLifetime, 0, nullptr, "Seconds a piece lives");
    m->AddFloatProperty("Element lifetime var", &C::ElementLifetimeVar, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_CLASS(PhysicalEffectTemplate, EntityTemplate, "Template of physical debris")

void PhysicalEffectTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef PhysicalEffectTemplate C;
    // The definition is a member of the template and not a separate allocation, so a pointer to it
    // is valid only as long as the template lives.
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<PhysicalEffect>>("Physical effect definition", &C::Definition, 0,
                                                                      nullptr, "The debris");
}

PhysicalEffectTemplate::PhysicalEffectTemplate()
{
    Type = ENTITY_PHYSICALEFFECT;
    WireframeColor = HDRColor(255, 0, 0, 255, 1.0f);
}

// The new entity is inactive, so a context made for it has no instance until Activate is called.
Entity* PhysicalEffectTemplate::CreateEntity() { return new PhysicalEffectEntity(); }

void PhysicalEffectTemplate::LoadDependencies()
{
    // Called for its side effect: passing true asks for the template to be loaded, and the
    // returned pointer is not needed.
    Referenced(Definition.MeshTemplatePath, true);
    if (!Definition.ParticleTemplatePath.IsEmpty() && gTemplateManager.IsInitialized())
        gTemplateManager.PrefetchTemplate(Definition.ParticleTemplatePath.GetText());
}

void PhysicalEffectTemplate::AddResourceFlags(uint32_t flags)
{
    EntityTemplate::AddResourceFlags(flags);
    // Passing false looks the templates up without asking for a load, so flags reach only those
    // that can be found now; a null result is skipped.
    for (const NameString* path : {&Definition.MeshTemplatePath, &Definition.ParticleTemplatePath})
        if (EntityTemplate* t = Referenced(*path, false))
            t->AddResourceFlags(flags);
}

// ---------------------------------------------------------------------------
// Rendering context

PhysicalEffectRenderingContext::PhysicalEffectRenderingContext(uint32_t ownerIndex, const Entity* owner,
                                                               const EntityTemplate* entityTemplate,
                                                               bool createInstance)
    : EntityRenderingContext(ownerIndex, owner, entityTemplate, RENDERFLAGS)
{
    BR_ASSERT(owner && owner->GetTypeId() == ENTITY_PHYSICALEFFECT && "entity && entity->IsPhysicalEffect()");
    // An inactive emitter stops here with a null Instance, which GatherRenderTasks tests for and
    // the destructor can delete without harm.
    if (!createInstance)
        return;
    Instance = new PhysicalEffectInstance();
    const auto* t = static_cast<const PhysicalEffectTemplate*>(entityTemplate);
    // The cast is unchecked, so entityTemplate must be a PhysicalEffectTemplate or null. With null
    // the instance exists but is not initialised.
    if (t)
        Instance->Init(t->Definition, owner ? owner->GetGlobalLocationMatrix() : Matrix::ONE);
}

// The context is the sole owner of its instance, so a pointer taken from GetInstance ends with it.
PhysicalEffectRenderingContext::~PhysicalEffectRenderingContext() { delete Instance; }

void PhysicalEffectRenderingContext::SendStart()
{
    // The command carries just this pointer, and ExecuteCommand must read exactly that much, or
    // the next reader of the stream would start in the wrong place. Nothing is queued before the
    // thread interface is up.
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.BeginCall(&PhysicalEffectRenderingContext::ExecuteCommand, COMMAND_START, 8).PutPointer(this);
}

void PhysicalEffectRenderingContext::ExecuteCommand(BrenilRenderer*, uint32_t command, RenderTaskStream& stream)
{
    // Nothing to start on this side: the address is skipped.
    stream.GetPointer<PhysicalEffectRenderingContext>();
    BR_ASSERT(command == COMMAND_START);
}

void PhysicalEffectRenderingContext::GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags,
                                                       uint32_t technique)
{
    (void)technique;
    // Colour and tint are multiplied per component, alpha included: 0.5 with a tint of 0.5 gives
    // 0.25.
    if (Instance)
        Instance->Draw(world, Vector(Color.x * tint.x, Color.y * tint.y, Color.z * tint.z, Color.w * tint.w), 0, flags,
                       0);
}

// ---------------------------------------------------------------------------
// Entity

RTTI_IMPLEMENT_CLASS(PhysicalEffectEntity, Entity, "Physical debris emitter")

void PhysicalEffectEntity::RegisterProperties(RTTIPropertyManager*) {}

EntityRenderingContext* PhysicalEffectEntity::CreateRenderingContext()
{
    // Active decides both whether the context gets an instance and whether a start is sent, so a
    // start is never queued for a context without one.
    auto* context = new PhysicalEffectRenderingContext(GetReusableId(), this, GetTemplate(), Active);
    if (Active)
        context->SendStart();
    return context;
}

void PhysicalEffectEntity::Activate()
{
    // Must be set before the context is made again, because CreateRenderingContext reads it; in
    // the other order the new context would have no instance.
    Active = true;
    RecreateRenderingContext(false);
}

// IsActive turns false at once, but no command goes to the render thread and the present context
// is left as it is.
void PhysicalEffectEntity::Deactivate()
{
    // The context keeps its instance until it is made again.
    Active = false;
    EnforcedRenderingFlags |= 0x20u | 0x40u | 0x80u;
}
