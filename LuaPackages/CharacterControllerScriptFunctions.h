// Script-side construction and destruction of the character controller: the
// controller is made in place for its Lua object, which owns it, and is
// never copied. Collection or delete destroys it, once.
#pragma once

extern "C" {
#include <lua.h>
}

#include "Engine/Behaviour/CharacterController.h"

inline VerySimpleCharacterController* VerySimpleCharacterController_Instance(Entity* entity, float radius)
{
    return new VerySimpleCharacterController(entity, radius);
}

// Deletes the controller and drops it from the collector's list, which
// would otherwise delete it a second time.
inline void VerySimpleCharacterController_Delete(VerySimpleCharacterController* self, lua_State* L)
{
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, self);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    delete self;
}
