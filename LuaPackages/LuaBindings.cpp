#include "LuaPackages/LuaBindings.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Core/GameConsole.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Framework/StringManager.h"
#include "LuaPackages/UIScriptFunctions.h"

int tolua_EngineCore_open(lua_State* L);
int tolua_EngineConsole_open(lua_State* L);
int tolua_GameDelegate_open(lua_State* L);
int tolua_EngineConfigHelper_open(lua_State* L);
int tolua_EngineGlobals_open(lua_State* L);
int tolua_UITexts_open(lua_State* L);
int tolua_LeaderboardViewer_open(lua_State* L);

namespace
{
// A global whose object does not exist yet, or whose class no package binds
// yet, stays nil.
void PublishGlobal(lua_State* L, const char* name, void* object, const char* className)
{
    luaL_getmetatable(L, className);
    const bool bound = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (object && bound)
        tolua_pushusertype(L, object, className);
    else
        lua_pushnil(L);
    lua_setglobal(L, name);
}

// The log console is a set of static operations; scripts reach them through one object.
GameConsole gConsoleObject;
}  // namespace

void LuaBindings::OpenAll(lua_State* L)
{
    OpenEngineCore(L);
    OpenUI(L);
    OpenGameDelegate(L);
}

void LuaBindings::OpenEngineCore(lua_State* L)
{
    tolua_EngineCore_open(L);
    tolua_EngineConsole_open(L);
    tolua_EngineGlobals_open(L);
    tolua_EngineConfigHelper_open(L);
}

void LuaBindings::OpenUI(lua_State* L)
{
    tolua_UITexts_open(L);
    UILuaHelpers_Register(L);
}

void LuaBindings::OpenGameDelegate(lua_State* L)
{
    tolua_GameDelegate_open(L);
    tolua_LeaderboardViewer_open(L);
}

void LuaBindings::PublishEngineGlobals(lua_State* L)
{
    PublishGlobal(L, "gBrenilEngine", &gBrenilEngine, "BrenilEngine");
    PublishGlobal(L, "gLua", &gLua, "LuaWrapper");
    PublishGlobal(L, "gConsole", &gConsoleObject, "GameConsole");
    PublishGlobal(L, "gGame", &gGame, "Game");
    PublishGlobal(L, "gEntityManager", &gEntityManager, "EntityManager");
    PublishGlobal(L, "gProfiler", &gProfiler, "Profiler");
    PublishGlobal(L, "gShaderManager", &gShaderManager, "ShaderManager");
    PublishGlobal(L, "gEngineTimer", &gEngineTimer, "EngineTimer");
    PublishGlobal(L, "gSoundEngine", &gSoundEngine, "SoundEngine");
    PublishGlobal(L, "gConfigHelper", &gConfigHelper, "LUAConfigHelper");
    PublishGlobal(L, "gStringManager", gStringManager, "StringManager");
}

int LuaWrapper_ExecuteFileFromScript(LuaWrapper* self, const char* fileName, const char* directory)
{
    return self ? self->ExecuteFile(fileName, directory, true) : 0;
}

void GameConsole_PrintScript(GameConsole*, const char* text) { GameConsole::PrintScript(text); }

void GameConsole_PrintScriptWarning(GameConsole*, const char* text) { GameConsole::PrintScriptWarning(text); }

void GameConsole_PrintScriptError(GameConsole*, const char* text) { GameConsole::PrintScriptError(text); }

void GameConsole_DoNothing(GameConsole*) {}
