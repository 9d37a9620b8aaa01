/*
 * Opens the game package in a Lua state and publishes four of the game's global objects as Lua
 * globals. Whether a script sees an object or nil is decided when PublishGameGlobals runs, so a
 * class registered later stays nil until it is run again.
 */
#include "LuaPackages/LuaBindings.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "tolua++.h"

#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

int tolua_Game_open(lua_State* L);

int LuaBindings::OpenGame(lua_State* L) { return tolua_Game_open(L); }

// Pushes the object under its class, or nil while no package has registered
// the class (a usertype without its class table).
void LuaBindings::PublishGameObject(lua_State* L, const char* name, void* object, const char* className)
{
    bool bound = false;
    if (object && className)
    {
        // Both the registry metatable and the global class table must exist; either alone counts
        // as unregistered. The two pushed values are popped whatever they are.
        luaL_getmetatable(L, className);
        lua_getglobal(L, className);
        bound = lua_istable(L, -2) && lua_istable(L, -1);
        lua_pop(L, 2);
    }
    if (bound)
        tolua_pushusertype(L, object, className);
    else
        lua_pushnil(L);
    lua_setglobal(L, name);
}

void LuaBindings::PublishGameGlobals(lua_State* L)
{
    // Lua receives the address of the game's own object and does not own it, so collecting the
    // userdata leaves the object alone.
    PublishGameObject(L, "gOstrakItemConfig", &gOstrakItemConfig, "OstrakItemConfig");
    PublishGameObject(L, "gOstrakVisitsSystem", &gOstrakVisitsSystem, "OstrakVisitsSystem");
    PublishGameObject(L, "gOstrakEmotionalInfluenceConfig", &gOstrakEmotionalInfluenceConfig,
                      "OstrakEmotionalInfluenceConfig");
    PublishGameObject(L, "gOstrakMainParams", &gOstrakMainParams, "OstrakMainParams");
}
