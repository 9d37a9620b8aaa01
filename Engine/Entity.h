// Entity: the base class of every scene object. Entities are reflected and
// referred to weakly, are found by GUID through the EntityManager, name the
// Lua class under which scripts see them, and receive the numbered callbacks
// that script schedulers hold for them. Game thread only.
#pragma once

#include <cstdint>

#include "Core/RTTIPropertiesBase.h"
#include "Core/SimpleGUID.h"

// Entity type ids (the template classes' ids): an entity's TypeId.
enum : uint32_t
{
    ENTITY_NULL = 0,
    ENTITY_MESH = 1,
    ENTITY_FLAG = 2,
    ENTITY_GRAPH = 3,
    ENTITY_TRIGGER = 4,
    ENTITY_COMPOUND = 5,
    ENTITY_PARTICLE = 6,
    ENTITY_SFX = 7,
    ENTITY_LIGHT = 8,
    ENTITY_SCENEPARAMBOX = 9,
    ENTITY_UIRECIPE = 10,
    ENTITY_INGAMEUI = 11,
    ENTITY_COLOR_ENVELOPE = 12,
    ENTITY_VECTOR_ENVELOPE = 13,
    ENTITY_BEHAVIOUR_TREE = 14,
    ENTITY_ANIMATIONGRAPH = 15,
    ENTITY_PHYSICALEFFECT = 16,
    ENTITY_AMBIENTSOUND = 17,
    ENTITY_SFXBEAM = 18,
    ENTITY_PROJECT_SPECIFIC = 256,
    ENTITY_UNKNOWN = 4096,
};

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
    // How many "OnInit" passes scripts give the entity when it is created in
    // game (its template's "Initialization pass count"); 0 without a template.
    virtual uint32_t GetInitializationPassCount() const { return 0; }

    // The Lua class under which the entity is pushed to scripts; "Entity"
    // when it has no template.
    virtual const char* GetLuaClassName() const { return "Entity"; }
    // A callback scheduled for the entity has fallen due.
    virtual void OnScheduledCallback(int callbackId) { (void)callbackId; }

private:
    SimpleGUID GUID;
    uint32_t TypeId = 0;
};
