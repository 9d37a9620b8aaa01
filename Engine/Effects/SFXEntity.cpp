#include "Engine/Effects/SFXEntity.h"

#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
[[maybe_unused]] const bool SFXTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_SFX, ENTITY_NULL, "SFXTemplate"), true);
}  // namespace

RTTI_IMPLEMENT_CLASS(SFXTemplate, EntityTemplate, "Template of placed effects")

void SFXTemplate::RegisterProperties(RTTIPropertyManager*) {}

SFXTemplate::SFXTemplate() { Type = ENTITY_SFX; }

Entity* SFXTemplate::CreateEntity() { return new SFXEntity(); }

RTTI_IMPLEMENT_CLASS(SFXEntity, Entity, "Placed effect")

void SFXEntity::RegisterProperties(RTTIPropertyManager*) {}
