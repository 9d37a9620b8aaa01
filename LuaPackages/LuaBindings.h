// The engine's Lua binding packages: generated from the .pkg files of this
// folder and opened by the Lua host in a fixed order.
#pragma once

struct lua_State;
class LuaWrapper;

namespace LuaBindings
{
// Every engine package, in order; once, after the standard libraries and
// "bitlib" and before the engine globals.
void OpenAll(lua_State* L);
// BrenilEngine, LuaWrapper, Game, EngineTimer, Profiler, Time and the
// SCRIPTCALL_ constants.
void OpenEngineCore(lua_State* L);
// GameDelegate and LuaGameDelegate.
void OpenGameDelegate(lua_State* L);
// The engine singletons as Lua globals (gBrenilEngine, gLua, gGame,
// gProfiler, gEngineTimer).
void PublishEngineGlobals(lua_State* L);
}  // namespace LuaBindings

// Script-side entry points that differ from the C++ operation of the same name.
// ExecuteFile from a script always reports a missing file.
int LuaWrapper_ExecuteFileFromScript(LuaWrapper* self, const char* fileName, const char* directory);
