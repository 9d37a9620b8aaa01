// ParticleEntity: a particle emitter placed in a scene (entity type 6). So
// far its template and the spawning switches and speed factor that scripts
// set; the emitter's simulation and drawing come with the particle system,
// which reads them. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Effects/ParticleSystem.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"

class ParticleTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(ParticleTemplate)
public:
    ParticleTemplate();
    ~ParticleTemplate() override = default;

    const char* GetClassName() const override { return "ParticleTemplate"; }
    bool IsParticleTemplate() const override { return true; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "ParticleEntity"; }
    // An edited definition reloads its shaders before the edit reaches the
    // entities.
    void OnPropertyChanged(const char* propertyName) override;
    // On success the definition's shaders and texture are loaded.
    bool LoadBinary() override;

    // The system keeps simulating while off screen.
    bool OffscreenProcessing = false;
    ParticleSystem ParticleSystemDefinition;
};

class ParticleEntity : public Entity
{
    RTTI_DECLARE_CLASS(ParticleEntity)
public:
    ParticleEntity() { SetTypeId(ENTITY_PARTICLE); }
    ~ParticleEntity() override = default;

    // Resumes or stops the spawning of new particles.
    void StartSpawning() { Spawning = true; }
    void StopSpawning() { Spawning = false; }
    bool IsSpawning() const { return Spawning; }
    // The particles' speed factor.
    void SetSpeedMultiplier(float factor) { SpeedMultiplier = factor; }
    float GetSpeedMultiplier() const { return SpeedMultiplier; }

private:
    bool Spawning = true;
    float SpeedMultiplier = 1.0f;
};
