#include "LuaPackages/LuaBindings.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "tolua++.h"

#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakSceneSound.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

int tolua_Game_open(lua_State* L);

namespace
{
// The collector of a sound entry that Lua owns (new_local, a call of the
// class): the entry is deleted unless the running scene lists it, in which
// case the scene frees it when the noise ends.
int CollectSoundEntry(lua_State* L)
{
    OstrakSoundEntry* entry = static_cast<OstrakSoundEntry*>(tolua_tousertype(L, 1, nullptr));
    if (!entry)
        return 0;
    if (gOstrakScene)
        for (int i = 0; i < gOstrakScene->GetSoundEntryCount(); ++i)
            if (gOstrakScene->GetSoundEntry(i) == entry)
                return 0;
    delete entry;
    return 0;
}
}  // namespace

void LuaBindings::SetCollector(lua_State* L, const char* className, lua_CFunction collector)
{
    // The runtime looks the collector up in the class's metatable when it
    // collects an object that Lua owns.
    luaL_getmetatable(L, className);
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, ".collector");
        lua_pushcfunction(L, collector);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int LuaBindings::OpenGame(lua_State* L)
{
    const int result = tolua_Game_open(L);
    SetCollector(L, "OstrakSoundEntry", CollectSoundEntry);
    return result;
}

// Pushes the object under its class, or nil while no package has registered
// the class (a usertype without its class table).
void LuaBindings::PublishGameObject(lua_State* L, const char* name, void* object, const char* className)
{
    bool bound = false;
    if (object && className)
    {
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
    PublishGameObject(L, "gOstrakItemConfig", &gOstrakItemConfig, "OstrakItemConfig");
    PublishGameObject(L, "gOstrakVisitsSystem", &gOstrakVisitsSystem, "OstrakVisitsSystem");
    PublishGameObject(L, "gOstrakEmotionalInfluenceConfig", &gOstrakEmotionalInfluenceConfig,
                      "OstrakEmotionalInfluenceConfig");
    PublishGameObject(L, "gOstrakMainParams", &gOstrakMainParams, "OstrakMainParams");
}
