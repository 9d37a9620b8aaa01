/*
 * Turns an entity type into a template resource: the register supplies a class name, the class
 * factory builds the object, and it is named and returned only if it descends from EntityTemplate.
 */
#include "Engine/Scene/ResourceTemplate.h"

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/EntityTemplateRegister.h"

Resource* ResourceTemplate::Create(const char* name, uint32_t entityType)
{
    if (!BR_CHECK(entityType<ENTITY_UNKNOWN))
        return nullptr;
    const char* className = TemplateRegister::GetInstance().GetClassName(entityType);
    BR_ASSERT(className);
    RTTIPropertiesBase* object = className ? ClassFactory::CreateObject(className) : nullptr;
    // The register names template classes only; anything else is refused.
    const RTTIPropertyManager* manager = object ? object->GetPropertyManager() : nullptr;
    // The static_cast below does no run-time check, so the ancestry must be established first.
    if (object && !BR_CHECK(manager && manager->FindAncestor("EntityTemplate")))
    {
        delete object;
        object = nullptr;
    }
    if (!object)
    {
        GameConsole::PrintError(3, "Resource of name %s not created!", name ? name : "");
        return nullptr;
    }
    EntityTemplate* entityTemplate = static_cast<EntityTemplate*>(object);
    BR_ASSERT(!entityTemplate->GetName());
    // The name is set last, once the object is known to be a template.
    entityTemplate->SetName(name);
    return entityTemplate;
}
