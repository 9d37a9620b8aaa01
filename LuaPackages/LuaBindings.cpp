#include "LuaPackages/LuaBindings.h"

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "Engine/BrenilEngine.h"
#include "Engine/EngineTimer.h"
#include "Engine/Game.h"
#include "Engine/LuaWrapper.h"
#include "Engine/Profiler.h"

int tolua_EngineCore_open(lua_State* L);
int tolua_GameDelegate_open(lua_State* L);

namespace
{
void PublishGlobal(lua_State* L, const char* name, void* object, const char* className)
{
    tolua_pushusertype(L, object, className);
    lua_setglobal(L, name);
}
}  // namespace

void LuaBindings::OpenAll(lua_State* L)
{
    OpenEngineCore(L);
    OpenGameDelegate(L);
}

void LuaBindings::OpenEngineCore(lua_State* L) { tolua_EngineCore_open(L); }

void LuaBindings::OpenGameDelegate(lua_State* L) { tolua_GameDelegate_open(L); }

void LuaBindings::PublishEngineGlobals(lua_State* L)
{
    PublishGlobal(L, "gBrenilEngine", &gBrenilEngine, "BrenilEngine");
    PublishGlobal(L, "gLua", &gLua, "LuaWrapper");
    PublishGlobal(L, "gGame", &gGame, "Game");
    PublishGlobal(L, "gEngineTimer", &gEngineTimer, "EngineTimer");
    PublishGlobal(L, "gProfiler", &gProfiler, "Profiler");
}

int LuaWrapper_ExecuteFileFromScript(LuaWrapper* self, const char* fileName, const char* directory)
{
    return self ? self->ExecuteFile(fileName, directory, true) : 0;
}
