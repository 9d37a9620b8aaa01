// Entity: the base class of every scene object. Entities are reflected and
// referred to weakly, are found by GUID through the EntityManager, name the
// Lua class under which scripts see them, and receive the numbered callbacks
// that script schedulers hold for them. Game thread only.
#pragma once

#include <cstdint>

#include "Core/RTTIPropertiesBase.h"
#include "Core/SimpleGUID.h"

class Entity : public RTTIPropertiesBase
{
public:
    Entity() = default;
    // Leaves the GUID index.
    ~Entity() override;

    // Identity in scene data; a non-zero GUID is indexed by the EntityManager.
    const SimpleGUID& GetGUID() const { return GUID; }
    // Re-indexes the entity under the new GUID.
    void SetGUID(const SimpleGUID& guid);
    // Class id copied from the template (the ENTITY_ ids).
    uint32_t GetTypeId() const { return TypeId; }
    void SetTypeId(uint32_t typeId) { TypeId = typeId; }

    // The Lua class under which the entity is pushed to scripts; "Entity"
    // when it has no template.
    virtual const char* GetLuaClassName() const { return "Entity"; }
    // A callback scheduled for the entity has fallen due.
    virtual void OnScheduledCallback(int callbackId) { (void)callbackId; }

private:
    SimpleGUID GUID;
    uint32_t TypeId = 0;
};
