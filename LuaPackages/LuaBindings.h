// The engine's Lua binding packages: generated from the .pkg files of this
// folder and opened by the Lua host in a fixed order.
#pragma once

struct lua_State;
class GameConsole;
class LuaWrapper;

namespace LuaBindings
{
// Every engine package, in order; once, after the standard libraries and
// "bitlib" and before the engine globals.
void OpenAll(lua_State* L);
// BrenilEngine, LuaWrapper, Game, EngineTimer, Profiler, Time, GameConsole,
// the classes of the engine globals, LUAConfigHelper, LuaUnicodeString and the
// SCRIPTCALL_, SUBTITLEMODE_, GFXQUALITY_ and INPUTMODE_ constants.
void OpenEngineCore(lua_State* L);
// The UI elements: UIElement, UITextBase, UIText, GameStringPartitioner.
void OpenUI(lua_State* L);
// GameDelegate, LuaGameDelegate and LeaderboardViewer.
void OpenGameDelegate(lua_State* L);
// The engine singletons as Lua globals, in order: gBrenilEngine, gLua,
// gConsole, gGame, gEntityManager, gProfiler, gShaderManager, gEngineTimer,
// gSoundEngine, gConfigHelper, gStringManager.
void PublishEngineGlobals(lua_State* L);
}  // namespace LuaBindings

// Script-side entry points that differ from the C++ operation of the same name.
// ExecuteFile from a script always reports a missing file.
int LuaWrapper_ExecuteFileFromScript(LuaWrapper* self, const char* fileName, const char* directory);
// The log console's script functions called on the gConsole object.
void GameConsole_PrintScript(GameConsole* self, const char* text);
void GameConsole_PrintScriptWarning(GameConsole* self, const char* text);
void GameConsole_PrintScriptError(GameConsole* self, const char* text);
void GameConsole_DoNothing(GameConsole* self);
