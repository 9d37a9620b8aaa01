// Entity: the base class of every scene object. Entities are referred to
// weakly, name the Lua class under which scripts see them, and receive the
// numbered callbacks that script schedulers hold for them.
#pragma once

#include "Core/SafePointer.h"

class Entity : public SafePointerRoot
{
public:
    ~Entity() override = default;

    // The Lua class under which the entity is pushed to scripts; "Entity"
    // when it has no template.
    virtual const char* GetLuaClassName() const { return "Entity"; }
    // A callback scheduled for the entity has fallen due.
    virtual void OnScheduledCallback(int callbackId) { (void)callbackId; }
};
