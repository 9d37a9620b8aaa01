/*
 * Fills a Lua state with the engine's script interface. OpenAll runs the package openers, which
 * register the classes and functions, and PublishEngineGlobals then exposes the engine's
 * long-lived objects as globals. The second step is not part of the first and has to come after
 * it, because an object is published only if its class is already registered. The functions at the
 * end are plain targets for script calls on the Lua wrapper and the console.
 */
#include "LuaPackages/LuaBindings.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Core/GameConsole.h"
#include "Engine/Behaviour/SequenceActionFactory.h"
#include "Engine/Behaviour/SequenceSystem.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/Sound/VideoEngine.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "LuaPackages/EntityScriptFunctions.h"
#include "LuaPackages/EntityQueryScriptFunctions.h"
#include "LuaPackages/UIScriptFunctions.h"

// Package openers defined outside this file. They are declared outside the extern "C" block, so
// they link as C++ functions and the definitions must match these declarations.
int tolua_EngineCore_open(lua_State* L);
int tolua_EngineSequences_open(lua_State* L);
int tolua_EngineConsole_open(lua_State* L);
int tolua_EngineGlobals_open(lua_State* L);
int tolua_EngineConfigHelper_open(lua_State* L);
int tolua_Entities_open(lua_State* L);
int tolua_Sound_open(lua_State* L);
int tolua_Network_open(lua_State* L);
int tolua_Math_open(lua_State* L);
int tolua_Cameras_open(lua_State* L);
int tolua_CharacterController_open(lua_State* L);
int tolua_Video_open(lua_State* L);
int tolua_UITexts_open(lua_State* L);
int tolua_UIWidgets_open(lua_State* L);
int tolua_GameDelegate_open(lua_State* L);
int tolua_LeaderboardViewer_open(lua_State* L);

namespace
{
// A global whose object does not exist yet, or whose class no package
// registers yet (a declared usertype without a class table), stays nil.
void PublishGlobal(lua_State* L, const char* name, void* object, const char* className)
{
    bool bound = false;
    if (object)
    {
        // Both lookups must find a table: the metatable registered under the class name, then the
        // global class table. They end up at -2 and -1, and both are popped before anything else
        // is pushed.
        luaL_getmetatable(L, className);
        lua_getglobal(L, className);
        bound = lua_istable(L, -2) && lua_istable(L, -1);
        lua_pop(L, 2);
    }
    if (bound)
        tolua_pushusertype(L, object, className);
    else
        lua_pushnil(L);
    // Pops the pushed value, so the stack ends as it began. A nil also replaces whatever the
    // global held before.
    lua_setglobal(L, name);
}

// The log console is a set of static operations; scripts reach them through one object.
GameConsole gConsoleObject;
}  // namespace

void LuaBindings::OpenAll(lua_State* L)
{
    OpenEngineCore(L);
    OpenEntities(L);
    OpenSound(L);
    OpenNetwork(L);
    OpenMath(L);
    OpenInputConstants(L);
    OpenCameras(L);
    OpenCharacterController(L);
    OpenUI(L);
    // The UI script functions come right after the UI package.
    UILuaHelpers_Register(L);
    OpenGameDelegate(L);
    OpenVideo(L);
}

int LuaBindings::OpenEngineCore(lua_State* L)
{
    tolua_EngineCore_open(L);
    tolua_EngineSequences_open(L);
    tolua_EngineConsole_open(L);
    tolua_EngineGlobals_open(L);
    tolua_EngineConfigHelper_open(L);
    return 1;
}

int LuaBindings::OpenEntities(lua_State* L)
{
    // The package is opened first, so its classes already exist when the two sets of script
    // functions are registered.
    tolua_Entities_open(L);
    EntityScriptFunctions_Register(L);
    EntityQueryScriptFunctions_Register(L);
    return 1;
}

int LuaBindings::OpenSound(lua_State* L) { return tolua_Sound_open(L); }

int LuaBindings::OpenNetwork(lua_State* L) { return tolua_Network_open(L); }

int LuaBindings::OpenMath(lua_State* L) { return tolua_Math_open(L); }

int LuaBindings::OpenCameras(lua_State* L) { return tolua_Cameras_open(L); }

int LuaBindings::OpenCharacterController(lua_State* L) { return tolua_CharacterController_open(L); }

namespace
{
// A call of an element class's table builds an element as its new_local
// does (the element stays the engine's, as every script-made element).
void CallClassTablesAsNewLocal(lua_State* L)
{
    static const char* const classes[] = {"UIElement",  "UIScreen",     "UIPicture",     "UIPictureAtlas",
                                          "UIRoundedRect", "UIBlur",     "UIVideo",       "UIButton",
                                          "UIList",     "UIScrollPane", "UITemplateView", "UIUniTextInput",
                                          "UILayout"};
    for (const char* name : classes)
    {
        // A class that is not registered gives nil here and is skipped; the final pop removes
        // either the metatable or that nil.
        luaL_getmetatable(L, name);
        if (lua_istable(L, -1))
        {
            lua_pushstring(L, ".call");
            // Raw access looks only at the class's own entries, so a ".call" inherited from a base
            // class does not count as present.
            lua_rawget(L, -2);
            const bool callable = !lua_isnil(L, -1);
            // Popped at once so that the metatable is back on top, where the next lookup expects
            // it at -2 after its key is pushed.
            lua_pop(L, 1);
            lua_pushstring(L, "new_local");
            lua_rawget(L, -2);
            // An existing ".call" is kept, and a class without a new_local function gets none.
            if (!callable && lua_isfunction(L, -1))
            {
                lua_pushstring(L, ".call");
                // The stack holds metatable, new_local, ".call"; the insert swaps the last two
                // into key and value order. The raw set then stores the pair and pops both,
                // leaving the metatable, just as the else branch does.
                lua_insert(L, -2);
                lua_rawset(L, -3);
            }
            else
                lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
}
}  // namespace

int LuaBindings::OpenUI(lua_State* L)
{
    tolua_UITexts_open(L);
    tolua_UIWidgets_open(L);
    // Must follow both openers, since it edits only metatables that already exist and would
    // silently skip the rest.
    CallClassTablesAsNewLocal(L);
    return 1;
}

int LuaBindings::OpenGameDelegate(lua_State* L)
{
    tolua_GameDelegate_open(L);
    tolua_LeaderboardViewer_open(L);
    return 1;
}

int LuaBindings::OpenVideo(lua_State* L) { return tolua_Video_open(L); }

// Can be run again on the same state: each global is simply set anew from the current objects and
// classes.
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
    PublishGlobal(L, "gSoundEntriesContainer", &gSoundEntriesContainer, "SoundEntriesContainer");
    PublishGlobal(L, "gDefaultReplacementContainer", &gDefaultReplacementContainer, "StringReplacementContainer");
    PublishGlobal(L, "gConfigHelper", &gConfigHelper, "LUAConfigHelper");
    PublishGlobal(L, "gSequenceSystem", &gSequenceSystem, "SequenceSystem");
    PublishGlobal(L, "gSequenceSpawner", &gSequenceSpawner, "SequenceSpawner");
    PublishGlobal(L, "gSequenceActionFactory", &gSequenceActionFactory, "SequenceActionFactory");
    PublishGlobal(L, "gVideoEngine", &gVideoEngine, "VideoEngine");
    // This global and gMultiplayerEngine are pointers themselves, not objects whose address is
    // taken, so they can be null and are then published as nil.
    PublishGlobal(L, "gStringManager", gStringManager, "StringManager");
    PublishGlobal(L, "gPostprocessManager", &gPostprocessManager, "PostprocessManager");
    PublishGlobal(L, "gMultiplayerEngine", gMultiplayerEngine, "MultiplayerEngine");
}

int LuaWrapper_ExecuteFileFromScript(LuaWrapper* self, const char* fileName, const char* directory)
{
    // A null wrapper returns 0 without running the file. The third argument is fixed, so scripts
    // cannot choose it.
    return self ? self->ExecuteFile(fileName, directory, true) : 0;
}

// The three counter functions take no object and act on the global gLua, whichever wrapper a
// script holds.
void LuaWrapper_ResetErrorCounter() { gLua.ResetErrorCounter(); }

int LuaWrapper_GetErrorCount() { return gLua.GetErrorCount(); }

void LuaWrapper_IncErrorCounter() { gLua.IncErrorCounter(); }

// The object only lets scripts use method syntax. The print functions are static, so the pointer
// is never read and may be null.
void GameConsole_PrintScript(GameConsole*, const char* text) { GameConsole::PrintScript(text); }

void GameConsole_PrintScriptWarning(GameConsole*, const char* text) { GameConsole::PrintScriptWarning(text); }

void GameConsole_PrintScriptError(GameConsole*, const char* text) { GameConsole::PrintScriptError(text); }

void GameConsole_DoNothing(GameConsole*) {}
