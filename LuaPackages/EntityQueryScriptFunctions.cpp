/*
 * Adapts the entity package to the way scripts call it: most functions reorder arguments or fill
 * in defaults and then forward to the engine object in self, which they do not test for null. The
 * Instance functions allocate with new, and the collectors that
 * EntityQueryScriptFunctions_Register installs delete objects of the listed classes when Lua
 * collects them. The getters by index compare the index with the current count first and raise a
 * Lua error, so the engine's lists see only indices they hold.
 */
#include "LuaPackages/EntityQueryScriptFunctions.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include <cfloat>

#include "Core/BoundingBox4.h"
#include "Core/Matrix.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"
#include "Engine/Behaviour/NearEntitiesGatherer.h"
#include "Engine/Meshes/AnimationParams.h"
#include "Engine/Meshes/AnimationSoundSyncObject.h"
#include "Engine/Scene/EntitiesVicinityMonitor.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityBlender.h"
#include "Engine/Scene/EntityGathering.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntitySet.h"
#include "LuaPackages/MeshScriptFunctions.h"

LuaEntityPointer::LuaEntityPointer(Entity* entity) : Pointer(entity) {}

// Lua owns the handle, not the entity: CollectOwned deletes this object alone, and its destructor
// lets go of the SafePointer.
LuaEntityPointer* LuaEntityPointer::Instance(Entity* entity) { return new LuaEntityPointer(entity); }

LuaEntityPointer* LuaEntityPointer::Instance() { return new LuaEntityPointer(); }

Entity* LuaEntityPointer::Get() const { return Pointer.Get(); }

void LuaEntityPointer::Set(Entity* entity) { Pointer = entity; }

void LuaEntityPointer::SetNull() { Pointer.Reset(); }

// No player objects reach scripts yet: the owner a script names is not
// passed on (an entity without an owner belongs to the local game).
Entity* EntityManager_CreateEntityInGame(EntityManager* self, const char* templatePath, Entity* parent,
                                         const Matrix& transform, uint32_t flags, Player*)
{
    return self->CreateEntityInGame(templatePath, parent, transform, flags, nullptr);
}

Entity* EntityManager_CreateEntityInGameIdentity(EntityManager* self, const char* templatePath, Entity* parent)
{
    return self->CreateEntityInGame(templatePath, parent, Matrix::ONE, 0, nullptr);
}

Entity* EntityManager_CreateEntityInGameByGUID(EntityManager* self, const SimpleGUID& guid, Entity* parent,
                                               const Matrix& transform, uint32_t flags, Player*)
{
    return self->CreateEntityInGame(guid, parent, transform, flags, nullptr);
}

Entity* EntityManager_CreateEntityInGameByAnyGUID(EntityManager* self, const SimpleGUID* guid, Entity* parent)
{
    // A null guid is replaced by SimpleGUID::ZERO before the dereference, so the manager still
    // gets a valid reference and looks up the zero GUID.
    return self->CreateEntityInGame(guid ? *guid : SimpleGUID::ZERO, parent, Matrix::ONE, 0, nullptr);
}

Entity* EntityManager_CreateEntity(EntityManager* self, const char* templatePath, Entity* parent,
                                   const Matrix& transform, uint32_t flags)
{
    return self->CreateEntity(templatePath, parent, transform, flags);
}

Entity* EntityManager_CreateEntityIdentity(EntityManager* self, const char* templatePath, Entity* parent)
{
    return self->CreateEntity(templatePath, parent, Matrix::ONE, 0);
}

Entity* EntityManager_GetEntityByMID(EntityManager* self, uint32_t id)
{
    // The upper 16 bits are dropped before the range test, so 0x00010005 and 5 find the same
    // entity. A low part of MAX_MULTIPLAYER_ENTITIES or more answers null without asking the
    // manager.
    const uint32_t low = id & 0xFFFFu;
    return low < MAX_MULTIPLAYER_ENTITIES ? self->GetEntityByMID(low) : nullptr;
}

Entity* EntityManager_GetNearestFlag(EntityManager* self, const Vector& position, float range, Entity* excluded,
                                     const Vector& direction, float minimumCosine)
{
    return self->GetNearestFlag(position, excluded, direction, range, minimumCosine);
}

Entity* EntityManager_GetNearestFlagAnyDirection(EntityManager* self, const Vector& position, float range,
                                                 Entity* excluded)
{
    // A cosine lies between -1 and 1, so a minimum of -FLT_MAX is below any of them and the zero
    // direction rules out no flag.
    return self->GetNearestFlag(position, excluded, Vector(0.0f, 0.0f, 0.0f, 0.0f), range, -FLT_MAX);
}

Entity* EntityManager_GetNamedEntityByIndex(EntityManager* self, int index, lua_State* L)
{
    // luaL_error leaves through Lua's error handling and does not return, so the lookup below runs
    // only with a valid index. With no named entities even index 0 fails, reported as "0 out of
    // range 0..-1".
    if (index < 0 || index >= self->GetNamedEntityCount())
        luaL_error(L, "index %d out of range 0..%d", index, self->GetNamedEntityCount() - 1);
    return self->GetNamedEntityByIndex(index);
}

LOSResult* LOSResult_Instance() { return new LOSResult(); }

SimpleGUID* SimpleGUID_Instance() { return new SimpleGUID(SimpleGUID::ZERO); }

EntitySetIterator* EntitySetIterator_Instance(Entity* entity) { return new EntitySetIterator(entity); }

EntitySetIterator* EntitySetIterator_Instance(const char* setName) { return new EntitySetIterator(setName); }

EntitySetIterator* EntitySetIterator_Instance() { return new EntitySetIterator(); }

NearEntitiesGatherer* NearEntitiesGatherer_Instance()
{
    return new NearEntitiesGatherer(NearEntitiesGatherer::ScriptOwned());
}

EntitiesVicinityMonitor* EntitiesVicinityMonitor_Instance() { return new EntitiesVicinityMonitor(); }

EntityBlender* EntityBlender_Instance(Entity* entity) { return new EntityBlender(entity); }

void NearEntitiesGatherer_InitWithBoundingBoxAroundPoint(NearEntitiesGatherer* self, uint32_t mask,
                                                         const Vector& point, const BoundingBox4& box)
{
    self->InitWithBoxAroundPoint(mask, point, box);
}

// The count is static to the class and self is ignored: whichever gatherer a script asks, the
// answer describes the same shared list.
int NearEntitiesGatherer_GetEntitiesNumber(NearEntitiesGatherer*) { return NearEntitiesGatherer::GetEntitiesNumber(); }

Entity* NearEntitiesGatherer_GetEntity(NearEntitiesGatherer*, int index, lua_State* L)
{
    // Reads the same static list as the count above, so an index is good only until that list is
    // gathered again.
    const int count = NearEntitiesGatherer::GetEntitiesNumber();
    if (index < 0 || index >= count)
        luaL_error(L, "index %d out of range 0..%d", index, count - 1);
    return NearEntitiesGatherer::GetEntity(index);
}

Entity* EntitiesVicinityMonitor_GetEntityChangedToNear(EntitiesVicinityMonitor* self, int index, lua_State* L)
{
    // The near and far changes are separate lists with separate counts; an index valid here may be
    // out of range for the far one.
    const int count = self->GetEntitiesChangedToNearNumber();
    if (index < 0 || index >= count)
        luaL_error(L, "index %d out of range 0..%d", index, count - 1);
    return self->GetEntityChangedToNear(index);
}

Entity* EntitiesVicinityMonitor_GetEntityChangedToFar(EntitiesVicinityMonitor* self, int index, lua_State* L)
{
    const int count = self->GetEntitiesChangedToFarNumber();
    if (index < 0 || index >= count)
        luaL_error(L, "index %d out of range 0..%d", index, count - 1);
    return self->GetEntityChangedToFar(index);
}

void EntityBlender_Blend(EntityBlender* self, float value, float time, uint32_t curve)
{
    // The curve moves from last to first: a script's Blend(0.5, 2, curve) arrives as Blend(curve,
    // 0.5, 2).
    self->Blend(curve, value, time);
}

namespace
{
// Lua calls this with the dying userdata as argument 1. The cast from void* is unchecked, so T has
// to be the class the object was created as; a missing argument yields null, which delete ignores.
template <typename T>
int CollectOwned(lua_State* L)
{
    delete static_cast<T*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

// Stores CollectOwned<T> in the class's metatable under the key where tolua++ looks for a
// collector. The metatable has to exist already: for an unregistered class luaL_getmetatable
// pushes nil and nothing is stored.
template <typename T>
void SetCollector(lua_State* L, const char* className)
{
    luaL_getmetatable(L, className);
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, ".collector");
        lua_pushcfunction(L, &CollectOwned<T>);
        // With key and function pushed, the metatable is at -3. The raw set writes into the table
        // itself, bypassing any __newindex handler.
        lua_rawset(L, -3);
    }
    // Removes the metatable, or the nil found in its place, so the stack is level on both paths.
    lua_pop(L, 1);
}
}  // namespace

// Run this after the package's classes are registered. In each line the template type and the
// string must name the same class: a misspelt name is skipped without an error, and a wrong type
// would run the wrong destructor.
void EntityQueryScriptFunctions_Register(lua_State* L)
{
    SetCollector<LOSResult>(L, "LOSResult");
    SetCollector<SimpleGUID>(L, "SimpleGUID");
    SetCollector<LuaEntityPointer>(L, "LuaEntityPointer");
    SetCollector<NearEntitiesGatherer>(L, "NearEntitiesGatherer");
    SetCollector<EntitiesVicinityMonitor>(L, "EntitiesVicinityMonitor");
    SetCollector<AnimationParams>(L, "AnimationParams");
    SetCollector<AnimationSoundSyncObject>(L, "AnimationSoundSyncObject");
    SetCollector<LuaProcTgtAnimPointer>(L, "LuaProcTgtAnimPointer");
}
