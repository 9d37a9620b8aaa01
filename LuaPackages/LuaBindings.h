// The engine's Lua binding packages: generated from the .pkg files of this
// folder and opened by the Lua host in a fixed order.
#pragma once

struct lua_State;
class GameConsole;
class LuaWrapper;

namespace LuaBindings
{
// Every engine package, in this order, once, after the standard libraries
// and "bitlib" and before the engine globals: core, entities, sound,
// network, math, input constants, cameras, character controller, UI (then
// the UI script functions), profile and delegate, video.
void OpenAll(lua_State* L);

// 1. BrenilEngine, LuaWrapper, OutlineParams, Game, Time, GameTimer,
// EngineTimer, Profiler, GameConsole, ShaderManager, StringManager,
// LUAConfigHelper, LuaUnicodeString and the core constants.
int OpenEngineCore(lua_State* L);
// 2. EntityManager, Entity and the engine's entity classes, SCRIPTCALL_.
int OpenEntities(lua_State* L);
// 3. SoundEngine.
int OpenSound(lua_State* L);
// 4. The module Network.
int OpenNetwork(lua_State* L);
// 5. Vector, Matrix, Quaternion, BoundingBox4, OBBox4.
int OpenMath(lua_State* L);
// 6. The keyboard and gamepad constants.
int OpenInputConstants(lua_State* L);
// 7. The camera classes.
int OpenCameras(lua_State* L);
// 8. The simple character controller.
int OpenCharacterController(lua_State* L);
// 9. The UI elements: UIElement, UITextBase, UIText, GameStringPartitioner.
int OpenUI(lua_State* L);
// 10. GameDelegate, LuaGameDelegate and LeaderboardViewer.
int OpenGameDelegate(lua_State* L);
// 11. The video engine.
int OpenVideo(lua_State* L);

// The engine singletons as Lua globals, in order: gBrenilEngine, gLua,
// gConsole, gGame, gEntityManager, gProfiler, gShaderManager, gEngineTimer,
// gSoundEngine, gSoundEntriesContainer, gDefaultReplacementContainer,
// gConfigHelper, gSequenceSystem, gSequenceSpawner, gSequenceActionFactory,
// gVideoEngine, gStringManager, gPostprocessManager. A global whose object
// does not exist, or whose class no package registers, is nil.
void PublishEngineGlobals(lua_State* L);

// The game's script package (LuaPackages/Game), opened by the game itself
// and built with it: the game delegate, the main parameters, the item
// configuration and the game's singletons.
int OpenGame(lua_State* L);
// The game's singletons as Lua globals, in order: gOstrakItemConfig,
// gOstrakVisitsSystem, gOstrakEmotionalInfluenceConfig, gOstrakMainParams.
// A global whose object does not exist, or whose class the game package has
// not registered, is nil.
void PublishGameGlobals(lua_State* L);
// One object as a global of the name, pushed under the class (nil for a null
// object or a class the package has not registered).
void PublishGameObject(lua_State* L, const char* name, void* object, const char* className);
}  // namespace LuaBindings

// Script-side entry points that differ from the C++ operation of the same name.
// ExecuteFile from a script always reports a missing file.
int LuaWrapper_ExecuteFileFromScript(LuaWrapper* self, const char* fileName, const char* directory);
// The script error counter of the Lua host, as static functions of LuaWrapper.
void LuaWrapper_ResetErrorCounter();
int LuaWrapper_GetErrorCount();
void LuaWrapper_IncErrorCounter();
// The log console's script functions called on the gConsole object.
void GameConsole_PrintScript(GameConsole* self, const char* text);
void GameConsole_PrintScriptWarning(GameConsole* self, const char* text);
void GameConsole_PrintScriptError(GameConsole* self, const char* text);
void GameConsole_DoNothing(GameConsole* self);
