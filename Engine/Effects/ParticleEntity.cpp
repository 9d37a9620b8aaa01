#include "Engine/Effects/ParticleEntity.h"

#include "Core/RTTIPropertyObjects.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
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
    Type = ENTITY_PARTICLE;
    WireframeColor = HDRColor(80, 240, 120, 255, 1.0f);
}

void ParticleTemplate::OnPropertyChanged(const char* propertyName)
{
    ParticleSystemDefinition.CreatePipelineState(false);
    EntityTemplate::OnPropertyChanged(propertyName);
}

bool ParticleTemplate::LoadBinary()
{
    if (!EntityTemplate::LoadBinary())
        return false;
    ParticleSystemDefinition.CreatePipelineState(true);
    return true;
}

Entity* ParticleTemplate::CreateEntity() { return new ParticleEntity(); }

RTTI_IMPLEMENT_CLASS(ParticleEntity, Entity, "Particle emitter")

void ParticleEntity::RegisterProperties(RTTIPropertyManager*) {}
