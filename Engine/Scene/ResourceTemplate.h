// The template resource class (class 4): a template resource is created for an
// entity type as an object of the template class the TemplateRegister names.
#pragma once

#include <cstdint>

#include "Engine/Scene/Resource.h"

class ResourceTemplate
{
public:
    // A new template of the type's class named `name`, as its resource part;
    // null after "Resource of name %s not created!" when the type has no class.
    static Resource* Create(const char* name, uint32_t entityType);
};

class ResourceTemplateClassTable : public ResourceClassTable
{
public:
    Resource* CreateResource(const char* name, uint32_t parameter) override
    {
        return ResourceTemplate::Create(name, parameter);
    }
};
