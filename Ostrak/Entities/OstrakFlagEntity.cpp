/*
 * Makes the game's path flag known to the engine while static objects are initialised: the type is
 * registered as a kind of ENTITY_FLAG, and templates of that type then produce flags through
 * CreateEntity. All other behaviour comes from the flag base classes.
 */
#include "Ostrak/Entities/OstrakFlagEntity.h"

#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"

RTTI_IMPLEMENT_CLASS(OstrakFlagTemplate, FlagTemplate, "Template of the game's path flags")

void OstrakFlagTemplate::RegisterProperties(RTTIPropertyManager*) {}

namespace
{
// The template's description first, then its type, then the entity's
// description.
[[maybe_unused]] const bool FlagTypeRegistered =
    (OstrakFlagTemplate::BuildPropertyManager(),
     TemplateRegister::GetInstance().Register(OSTRAK_ENTITY_FLAG, ENTITY_FLAG, "OstrakFlagTemplate"),
     OstrakFlagEntity::BuildPropertyManager(), true);
}  // namespace

// Set in the body, after the base constructor, so the base's own type cannot overwrite it.
OstrakFlagTemplate::OstrakFlagTemplate() { Type = OSTRAK_ENTITY_FLAG; }

Entity* OstrakFlagTemplate::CreateEntity() { return new OstrakFlagEntity(); }

// Made by its template, not by name.
RTTI_IMPLEMENT_BUILDER(OstrakFlagEntity, FlagEntity::BuildPropertyManager(), "FlagEntity", "A game path flag",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakFlagEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakFlagEntity>))
RTTIPropertyManager* OstrakFlagEntity::GetPropertyManager() const { return BuildPropertyManager(); }

// Empty because the flag adds no properties to those of FlagEntity.
void OstrakFlagEntity::RegisterProperties(RTTIPropertyManager*) {}
