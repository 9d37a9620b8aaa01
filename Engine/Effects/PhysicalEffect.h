// PhysicalEffect: the reflected description of physical debris (balls, cubes
// or a custom mesh thrown out with a spread of pitch and speed, a material,
// optional trailing particles and a lifetime), embedded in its template. The
// debris is not simulated in this build: the data loads and saves unchanged,
// effects that name such a template take their masks and shader presets from
// it, and its entity and rendering context keep their interface without
// throwing anything. Game thread (or the template loader), except where noted.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityRenderingContext.h"
#include "Engine/Scene/EntityTemplate.h"

// `Material def` and `Shape def` values.
enum : uint32_t
{
    PHYSICALMATERIAL_CUSTOM = 0,
    PHYSICALMATERIAL_IRON = 1,
    PHYSICALMATERIAL_STEEL = 2,
    PHYSICALSHAPE_BALL = 0,
    PHYSICALSHAPE_CUBE = 1,
    PHYSICALSHAPE_CUSTOM_MESH = 2,
};

class PhysicalEffect : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(PhysicalEffect)

public:
    static const char* const MaterialNames[];
    static const char* const ShapeNames[];

    PhysicalEffect() = default;

    float PitchMin = 30.0f;
    float PitchMax = 60.0f;
    float Speed = 2.0f;
    float SpeedVar = 0.0f;
    float AngularSpeed = 2.0f;
    float SpawnRate = 2.0f;
    float Size = 2.0f;
    uint32_t MaterialDef = PHYSICALMATERIAL_CUSTOM;
    float Restitution = 0.2f;
    float AngularDamping = 0.05f;
    float LinearDamping = 0.0f;
    float Density = 7000.0f;
    float StaticFriction = 0.9f;
    float DynamicFriction = 0.9f;
    uint32_t ShapeDef = PHYSICALSHAPE_BALL;
    float BallRadius = 1.0f;
    NameString MeshTemplatePath;
    NameString ParticleTemplatePath;
    bool WithTowers = true;
    bool WithUnits = true;
    float ElementLifetime = 2.0f;
    float ElementLifetimeVar = 0.0f;
};

class PhysicalEffectTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(PhysicalEffectTemplate)

public:
    PhysicalEffectTemplate();
    const char* GetClassName() const override { return "PhysicalEffectTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "PhysicalEffectEntity"; }
    // The mesh template of the pieces is made resident, the particle
    // template fetched ahead.
    void LoadDependencies() override;
    void AddResourceFlags(uint32_t flags) override;

    PhysicalEffect Definition;
};

// The runtime of one debris effect. Physics does nothing in this build, so
// nothing is thrown: every operation is empty and the state never becomes
// finished; the multipliers and the spawn rate are what effects set.
class PhysicalEffectInstance
{
public:
    enum : uint32_t
    {
        STATE_FINISHED = 2,
    };

    void Init(const PhysicalEffect& definition, const Matrix& world) { (void)definition, (void)world; }
    void SetTransform(const Matrix& world) { (void)world; }
    void StartSpawning() {}
    void StopSpawning() {}
    void Draw(const Matrix& world, const Vector& color, uint32_t pass, uint32_t flags, int32_t shaderPreset)
    {
        (void)world, (void)color, (void)pass, (void)flags, (void)shaderPreset;
    }
    bool IsFinished() const { return State == STATE_FINISHED; }

    uint32_t State = 0;
    float SpeedMultiplier = 1.0f;
    float LifeMultiplier = 1.0f;
    float SpawnRate = 0.0f;
};

// The renderer's side of a debris emitter: its instance (made when the
// entity is active), started by a render task.
class PhysicalEffectRenderingContext : public EntityRenderingContext
{
public:
    enum : uint32_t
    {
        RENDERFLAGS = 16,
        COMMAND_START = 1,
    };

    PhysicalEffectRenderingContext(uint32_t ownerIndex, const Entity* owner, const EntityTemplate* entityTemplate,
                                   bool createInstance);
    ~PhysicalEffectRenderingContext() override;
    // Game thread: the start task (the render side has nothing to start).
    void SendStart();
    // Render thread: the instance's draw (nothing is thrown in this build).
    void GatherRenderTasks(const Matrix& world, const Vector& tint, uint32_t flags, uint32_t technique) override;
    PhysicalEffectInstance* GetInstance() const { return Instance; }

private:
    static void ExecuteCommand(BrenilRenderer* renderer, uint32_t command, RenderTaskStream& stream);

    PhysicalEffectInstance* Instance = nullptr;
};

// A placed debris emitter: inactive it has no instance; activated, its
// rendering context is made again with one and started. It throws nothing in
// this build.
class PhysicalEffectEntity : public Entity
{
    RTTI_DECLARE_CLASS(PhysicalEffectEntity)

public:
    PhysicalEffectEntity()
    {
        SetTypeId(ENTITY_PHYSICALEFFECT);
        EnforcedRenderingFlags |= 0x20u | 0x100u;
    }
    EntityRenderingContext* CreateRenderingContext() override;
    void Activate();
    void Deactivate();
    bool IsActive() const { return Active; }

private:
    bool Active = false;
};
