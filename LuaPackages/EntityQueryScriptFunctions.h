// Script forms of the entity manager's operations and of the supporting
// classes of the entity package: weak entity handles, GUIDs, line-of-sight
// results, set iterators, near-entity gatherers and blenders. Where the
// engine's argument order or ownership differs from the scripts' these
// functions adapt it.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"

struct Matrix;
struct BoundingBox4;
struct SimpleGUID;
struct Vector;
struct LOSResult;
class Entity;
class EntityManager;
class EntityBlender;
class EntitySetIterator;
class EntitiesVicinityMonitor;
class NearEntitiesGatherer;
class Player;
struct lua_State;

// A weak reference to an entity that scripts hold: it reads null once the
// entity is destroyed.
class LuaEntityPointer
{
public:
    LuaEntityPointer() = default;
    explicit LuaEntityPointer(Entity* entity);

    // New Lua-owned pointers, empty for a null entity.
    static LuaEntityPointer* Instance(Entity* entity);
    static LuaEntityPointer* Instance();

    Entity* Get() const;
    void Set(Entity* entity);
    bool IsNull() const { return Get() == nullptr; }
    void SetNull();

private:
    SafePointer<Entity> Pointer;
};

// ---- EntityManager.
Entity* EntityManager_CreateEntityInGame(EntityManager* self, const char* templatePath, Entity* parent,
                                         const Matrix& transform, uint32_t flags, Player* owner);
Entity* EntityManager_CreateEntityInGameIdentity(EntityManager* self, const char* templatePath, Entity* parent);
Entity* EntityManager_CreateEntityInGameByGUID(EntityManager* self, const SimpleGUID& guid, Entity* parent,
                                               const Matrix& transform, uint32_t flags, Player* owner);
// The catch-all: whatever object the script passes is read as the GUID.
Entity* EntityManager_CreateEntityInGameByAnyGUID(EntityManager* self, const SimpleGUID* guid, Entity* parent);
Entity* EntityManager_CreateEntity(EntityManager* self, const char* templatePath, Entity* parent,
                                   const Matrix& transform, uint32_t flags);
Entity* EntityManager_CreateEntityIdentity(EntityManager* self, const char* templatePath, Entity* parent);
// The id is truncated to its low 16 bits.
Entity* EntityManager_GetEntityByMID(EntityManager* self, uint32_t id);
Entity* EntityManager_GetNearestFlag(EntityManager* self, const Vector& position, float range, Entity* excluded,
                                     const Vector& direction, float minimumCosine);
Entity* EntityManager_GetNearestFlagAnyDirection(EntityManager* self, const Vector& position, float range,
                                                 Entity* excluded);

// ---- Lua-owned objects.
LOSResult* LOSResult_Instance();
// Zeroed: scripts call Generate before use.
SimpleGUID* SimpleGUID_Instance();
EntitySetIterator* EntitySetIterator_Instance(Entity* entity);
EntitySetIterator* EntitySetIterator_Instance(const char* setName);
EntitySetIterator* EntitySetIterator_Instance();
NearEntitiesGatherer* NearEntitiesGatherer_Instance();
EntitiesVicinityMonitor* EntitiesVicinityMonitor_Instance();
EntityBlender* EntityBlender_Instance(Entity* entity);

// ---- Argument orders of scripts.
void NearEntitiesGatherer_InitWithBoundingBoxAroundPoint(NearEntitiesGatherer* self, uint32_t mask,
                                                         const Vector& point, const BoundingBox4& box);
int NearEntitiesGatherer_GetEntitiesNumber(NearEntitiesGatherer* self);
// Raises a Lua error for an index outside the list; nil for a dead entry.
Entity* NearEntitiesGatherer_GetEntity(NearEntitiesGatherer* self, int index, lua_State* L);
Entity* EntitiesVicinityMonitor_GetEntityChangedToNear(EntitiesVicinityMonitor* self, int index, lua_State* L);
Entity* EntitiesVicinityMonitor_GetEntityChangedToFar(EntitiesVicinityMonitor* self, int index, lua_State* L);
Entity* EntityManager_GetNamedEntityByIndex(EntityManager* self, int index, lua_State* L);
// Blend(value, time, curve) in the scripts' order.
void EntityBlender_Blend(EntityBlender* self, float value, float time, uint32_t curve);

// Collectors for the package's Lua-owned classes that scripts create only
// through Instance (the generated registration gives them none, and the
// runtime's default would free them without running their destructors).
void EntityQueryScriptFunctions_Register(lua_State* L);
