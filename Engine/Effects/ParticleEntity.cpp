#include "Engine/Effects/ParticleEntity.h"

#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
[[maybe_unused]] const bool ParticleTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_PARTICLE, ENTITY_NULL, "ParticleTemplate"), true);
}  // namespace

RTTI_IMPLEMENT_CLASS(ParticleTemplate, EntityTemplate, "Template of particle emitters")

void ParticleTemplate::RegisterProperties(RTTIPropertyManager*) {}

ParticleTemplate::ParticleTemplate() { Type = ENTITY_PARTICLE; }

Entity* ParticleTemplate::CreateEntity() { return new ParticleEntity(); }

RTTI_IMPLEMENT_CLASS(ParticleEntity, Entity, "Particle emitter")

void ParticleEntity::RegisterProperties(RTTIPropertyManager*) {}
