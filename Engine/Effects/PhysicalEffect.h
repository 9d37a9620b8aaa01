// PhysicalEffect: the reflected description of physical debris (balls, cubes
// or a custom mesh thrown out with a spread of pitch and speed, a material,
// optional trailing particles and a lifetime), embedded in its template. The
// debris is not simulated in this build: the data loads and saves unchanged,
// and effects that name such a template take their masks and shader presets
// from it. Game thread (or the template loader).
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Engine/Scene/Entity.h"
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

// A placed debris emitter; it plays nothing in this build.
class PhysicalEffectEntity : public Entity
{
    RTTI_DECLARE_CLASS(PhysicalEffectEntity)

public:
    PhysicalEffectEntity() { SetTypeId(ENTITY_PHYSICALEFFECT); }
};
