/*
 * Gives scripts forms of the entity operations that return an argument, answer a masked number or
 * take arguments in another order, mostly by a single call on self. The list getters go through
 * CheckIndex before they touch the list. EntityScriptFunctions_Register adds two entries straight
 * to Lua's tables, and the first of them needs Entity's metatable to be there already.
 */
#include "LuaPackages/EntityScriptFunctions.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Engine/Effects/SFXEntity.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/FlagEntity.h"
#include "Engine/Scene/TriggerEntity.h"
#include "LuaPackages/BindingSupport.h"

Entity* Entity_SetParent(Entity* self, Entity* parent)
{
    self->SetParent(parent);
    return parent;
}

Entity* Entity_SetParentInPlace(Entity* self, Entity* parent)
{
    self->SetParentInPlace(parent);
    return parent;
}

const char* Entity_SetName(Entity* self, const char* name)
{
    self->SetName(name);
    return name;
}

// Flags 0x5 with mask 0x6 give 0x4, not 1. Lua treats the number 0 as true, so a script has to
// compare the result with 0.
uint32_t Entity_CheckFlag(Entity* self, uint32_t mask) { return self->GetFlags() & mask; }

uint32_t Entity_CheckReplicationFlag(Entity* self, uint32_t mask)
{
    // The mask is cut to its low 8 bits: 0x101 tests the same flag as 0x01, and 0x100 tests none.
    return self->CheckReplicationFlag(static_cast<uint8_t>(mask));
}

void Entity_GhostModeOn(Entity* self, bool recursive) { self->RaiseFlags(ENTITYFLAG_GHOSTMODE, recursive); }

void Entity_GhostModeOff(Entity* self, bool recursive) { self->ClearFlags(ENTITYFLAG_GHOSTMODE, recursive); }

void Entity_ScheduleScriptCall(Entity* self, const char* method, float delay, uint32_t flags)
{
    self->ScheduleScriptCall(method, flags, delay);
}

namespace
{
// Returns only for a valid index, since luaL_error does not come back; callers can use the index
// right after it. An empty list refuses 0 too, with the range shown as "0 to -1".
void CheckIndex(lua_State* L, int index, int count, const char* function)
{
    if (index < 0 || index >= count)
        luaL_error(L, "index %d out of range (0 to %d) in function '%s'", index, count - 1, function);
}

int GetTemplateGUID(lua_State* L)
{
    auto* self = static_cast<Entity*>(BindingSupport::ToSelf(L, "const Entity", "Entity:GetTemplateGUID"));
    // The GUID is pushed by address, not copied, so the script's value is good only as long as the
    // template lives. An entity without a template gives nil.
    EntityTemplate* entityTemplate = self->GetTemplate();
    if (entityTemplate)
        tolua_pushusertype(L, const_cast<SimpleGUID*>(&entityTemplate->GetGUID()), "const");
    else
        lua_pushnil(L);
    return 1;
}
// A script that assigns a read-only global of the package.
int ReadOnlyGlobal(lua_State* L)
{
    // The variable's name comes from the closure's first upvalue, so this one function can guard
    // other globals as well.
    return luaL_error(L, "variable '%s' is read-only", lua_tostring(L, lua_upvalueindex(1)));
}
}  // namespace

Entity* Entity_GetChild(Entity* self, lua_State* L, int index)
{
    CheckIndex(L, index, self->GetChildrenCount(), "Entity:GetChild");
    return self->GetChild(index);
}

const char* Entity_GetSetName(Entity* self, lua_State* L, int index)
{
    CheckIndex(L, index, self->GetSetsCount(), "Entity:GetSetName");
    return self->GetSetName(index);
}

Entity* TriggerEntity_GetEntityInside(TriggerEntity* self, lua_State* L, int index)
{
    CheckIndex(L, index, self->GetEntitiesInsideCount(), "TriggerEntity:GetEntityInside");
    return self->GetEntityInside(index);
}

FlagEntity* FlagEntity_GetNeighbour(FlagEntity* self, lua_State* L, int index)
{
    CheckIndex(L, index, self->GetNeighbourCount(), "FlagEntity:GetNeighbour");
    return self->GetNeighbour(index);
}

void SFXEntity_SetElementLocalColor(SFXEntity* self, const char* element, float r, float g, float b, float a)
{
    self->SetElementLocalColor(element, Vector(r, g, b, a));
}

void EntityScriptFunctions_Register(lua_State* L)
{
    // Registers the type name that GetTemplateGUID pushes under, so that its result finds a
    // metatable.
    tolua_usertype(L, "const");
    luaL_getmetatable(L, "Entity");
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, "GetTemplateGUID");
        lua_pushcfunction(L, GetTemplateGUID);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);

    // The module's variable setters sit in the globals' ".set" table; a
    // variable without one would be shadowed by a plain global.
    lua_pushstring(L, ".set");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, ".set");
        // The copy is stored in the globals while the original stays on the stack, so both paths
        // go on with the setter table on top.
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    lua_pushstring(L, "NULL_ENTITY_MULTIPLAYER_ID");
    // The first string is the table key; this second one becomes the closure's upvalue and is
    // popped by lua_pushcclosure, leaving the table at -3 for the raw set.
    lua_pushstring(L, "NULL_ENTITY_MULTIPLAYER_ID");
    lua_pushcclosure(L, ReadOnlyGlobal, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}
