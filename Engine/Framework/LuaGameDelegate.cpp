/*
 * Forwards the engine's hooks to Lua. Each script hook pushes its arguments in the order the
 * script receives them, then calls a method either of the class "Game" on gGame or of the
 * delegate's own class on this object, passing the number pushed. CanSleep and OnPlayerConnecting
 * also read back a boolean and pop it. A few hooks do engine work as well: startup runs the main
 * script and loads the sound table, ticks bracket a profiler step, and the distribution hooks
 * gather resource files. Scene scripts are chosen from the scene name and the loaded variation.
 */
#include "Engine/Framework/LuaGameDelegate.h"

#include "Engine/Framework/LuaUnicodeString.h"

#include <cstdio>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/Scene/InGameEntitiyInitializer.h"
#include "Engine/Framework/LuaProfiler.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ProjectConfig.h"

namespace
{
const char* const MAIN_SCRIPT = "Main";
const char* const DISTRIBUTION_SCRIPT = "DistributionMain";
const char* const SCRIPT_DIRECTORY = "common/scripts";
const char* const SCENE_DIRECTORY = "scenes";
}  // namespace

// The arguments must already be on the Lua stack and `argCount` must match the pushes. A zero
// return is treated as failure by the callers that ask for a result; otherwise they pop that
// result themselves.
int LuaGameDelegate::CallGameMethod(const char* name, int argCount, int resultCount)
{
    return gLua.CallClassMethod(argCount, resultCount, &gGame, "Game", name);
}

// The class name comes from a virtual call, so a derived delegate that overrides GetLuaTableName
// receives all of these hooks in its own Lua class.
int LuaGameDelegate::CallDelegateMethod(const char* name, int argCount, int resultCount)
{
    return gLua.CallClassMethod(argCount, resultCount, this, GetLuaTableName(), name);
}

bool LuaGameDelegate::CanSleep()
{
    // The failure path returns before the Pop, because only a successful call is taken to have
    // left a result on the stack.
    if (!CallDelegateMethod("CanSleep", 0, 1))
        return true;
    const bool result = gLua.GetBool(-1);
    gLua.Pop(1);
    return result;
}

void LuaGameDelegate::OnLoadMainScript()
{
    // Unlike the distribution and scene scripts, whose results are ignored, a failure here is
    // reported as a startup failure, since the later hooks rely on what this script defines.
    if (!gLua.ExecuteFile(MAIN_SCRIPT, SCRIPT_DIRECTORY, true))
        Game::ReportStartupFailure("\"Main.lua\" failed");
}

void LuaGameDelegate::OnInit()
{
    // The game's sound entries, when the data set has them; scripts play
    // them from their first hook on.
    if (FileSystem::FileExists("SoundTable", "bin", "Sounds"))
        gSoundEntriesContainer.LoadSoundTable();
    CallGameMethod("OnInit");
}
void LuaGameDelegate::OnAfterInit() { CallGameMethod("OnAfterInit"); }
void LuaGameDelegate::OnQuit() { CallDelegateMethod("OnQuit"); }
void LuaGameDelegate::OnClose() { CallGameMethod("OnClose"); }
void LuaGameDelegate::OnAfterClose() { CallGameMethod("OnAfterClose"); }

void LuaGameDelegate::OnSwitchScene(const char* sceneName)
{
    gLua.PushString(sceneName);
    CallGameMethod("OnSwitchScene", 1);
}

void LuaGameDelegate::OnSwitchSceneAfterNetEntitiesDestroyed() { CallGameMethod("OnSwitchSceneAfterNetEntitiesDestroyed"); }
void LuaGameDelegate::OnDuringSwitchScene() { CallGameMethod("OnDuringSwitchScene"); }
void LuaGameDelegate::OnAfterSwitchScene() { CallGameMethod("OnAfterSwitchScene"); }
void LuaGameDelegate::OnAppActivate(bool) { CallGameMethod("OnAppActivate"); }
void LuaGameDelegate::OnAppDeactivate(bool) { CallGameMethod("OnAppDeactivate"); }
void LuaGameDelegate::OnCancelCurrentGame() { CallDelegateMethod("OnCancelCurrentGame"); }

void LuaGameDelegate::OnGameCenterMatchingCompleted(bool success)
{
    gLua.PushBool(success);
    CallDelegateMethod("OnGameCenterMatchingCompleted", 1);
}

void LuaGameDelegate::OnMultiplayerRoomCreated() { CallDelegateMethod("OnMultiplayerRoomCreated"); }
void LuaGameDelegate::OnMultiplayerRoomJoined() { CallDelegateMethod("OnMultiplayerRoomJoined"); }

void LuaGameDelegate::OnEntityCreatedInGame(Entity* entity)
{
    if (entity)
        InGameEntitiyInitializer::AddEntity(entity);
}

void LuaGameDelegate::OnTick()
{
    // The step opens before the script's hook so that a requested one-step grab covers this call
    // too; it ends after OnAfterTick.
    LuaProfiler::BeginStep();
    CallDelegateMethod("OnTick");
}

void LuaGameDelegate::OnSmoothTick() { CallDelegateMethod("OnSmoothTick"); }

void LuaGameDelegate::OnAfterTick()
{
    // The hook runs before the step closes; in the other order its time would be missing from a
    // one-step grab.
    CallDelegateMethod("OnAfterTick");
    LuaProfiler::EndStep();
}

void LuaGameDelegate::OnPauseTick() { CallDelegateMethod("OnPauseTick"); }
void LuaGameDelegate::OnTickInput() { CallDelegateMethod("OnTickInput"); }

void LuaGameDelegate::OnInputEvent(uint32_t type, uint32_t value)
{
    gLua.PushUnsigned(type);
    gLua.PushUnsigned(value);
    CallDelegateMethod("OnInputEvent", 2);
}

void LuaGameDelegate::OnInputConfigChanged() { CallGameMethod("OnInputConfigChanged"); }
void LuaGameDelegate::OnScreenResolutionChanged() { CallGameMethod("OnScreenResolutionChanged"); }
void LuaGameDelegate::OnBackPressed() { CallGameMethod("OnBackPressed"); }
void LuaGameDelegate::OnXBoxLiveLoginFinished() { CallGameMethod("OnXBoxLiveLoginFinished"); }

void LuaGameDelegate::OnChatMessage(bool flag, int kind, const LuaUnicodeString& line)
{
    gLua.PushBool(flag);
    gLua.PushInt(kind);
    // Lua gets a heap copy as an owned object, so nothing is deleted here and the script's string
    // does not depend on how long the caller keeps `line`.
    gLua.PushOwnedObject(new LuaUnicodeString(line), "LuaUnicodeString");
    CallDelegateMethod("OnChatMessage", 3);
}

void LuaGameDelegate::OnLobbyUpdated() { CallDelegateMethod("OnLobbyUpdated"); }
void LuaGameDelegate::OnLobbyJoinRequested() { CallDelegateMethod("OnLobbyJoinRequested"); }

void LuaGameDelegate::OnLobbyGameStartRequest(uint32_t a, int b, bool c, bool d)
{
    gLua.PushUnsigned(a);
    gLua.PushInt(b);
    gLua.PushBool(c);
    gLua.PushBool(d);
    CallDelegateMethod("OnLobbyGameStartRequest", 4);
}

void LuaGameDelegate::OnLobbyError(int code)
{
    gLua.PushInt(code);
    CallDelegateMethod("OnLobbyError", 1);
}

void LuaGameDelegate::OnDistributionInit()
{
    gLua.ExecuteFile(DISTRIBUTION_SCRIPT, SCRIPT_DIRECTORY, true);
    CallGameMethod("OnInit");
}

void LuaGameDelegate::OnDistributionClose() { CallGameMethod("OnClose"); }

void LuaGameDelegate::ReportCommonResources(DistributionResourceList& list)
{
    gLua.ExecuteFile(DISTRIBUTION_SCRIPT, SCRIPT_DIRECTORY, true);
    char text[1024];
    // A package "base" runs the chunk ReportCommonResources('base'); a null package name gives an
    // empty string argument.
    const int length = std::snprintf(text, sizeof(text), "ReportCommonResources('%s')",
                                     list.PackageName ? list.PackageName : "");
    // snprintf returns the length the whole text needs, so a value of 1024 or more means it was
    // cut. Such a chunk would lack its closing quote and bracket and is not run. The fixed part
    // takes 25 characters, which leaves room for a name of up to 998.
    if (length > 0 && static_cast<size_t>(length) < sizeof(text))
        gLua.Execute(text);
}

void LuaGameDelegate::ReportLocalSceneResources(const char* sceneName, DistributionResourceList& list)
{
    if (!sceneName || !*sceneName)
        return;
    char path[FILESYSTEM_MAX_PATH];
    // Adds a file only when it exists and its path could be built, so an absent optional file is
    // passed over without an error. The `path` buffer is shared and overwritten by each call.
    const auto addWhenPresent = [&](const char* name, const char* extension) {
        if (FileSystem::FileExists(name, extension, SCENE_DIRECTORY) &&
            FileSystem::BuildPath(path, sizeof(path), name, extension, SCENE_DIRECTORY) > 0)
            list.AddUnique(path);
    };
    addWhenPresent(sceneName, "SceneSequences");
    addWhenPresent(sceneName, "lua");
    // For the scene "level1" this looks for "level1_easy.lua", "level1_medium.lua" and
    // "level1_hard.lua". A name too long for the buffer is skipped and the loop goes on with the
    // next difficulty.
    for (const char* difficulty : {"easy", "medium", "hard"})
    {
        char name[FILESYSTEM_MAX_PATH];
        const int length = std::snprintf(name, sizeof(name), "%s_%s", sceneName, difficulty);
        if (length > 0 && static_cast<size_t>(length) < sizeof(name))
            addWhenPresent(name, "lua");
    }
}

void LuaGameDelegate::OnGameHosted(int code)
{
    gLua.PushInt(code);
    CallDelegateMethod("OnGameHosted", 1);
}

void LuaGameDelegate::OnGameJoined(int code)
{
    gLua.PushInt(code);
    CallDelegateMethod("OnGameJoined", 1);
}

void LuaGameDelegate::OnGameDisconnected(int code)
{
    gLua.PushInt(code);
    CallDelegateMethod("OnGameDisconnected", 1);
}

bool LuaGameDelegate::OnPlayerConnecting(uint32_t peerId)
{
    gLua.PushUnsigned(peerId);
    // A script that fails or lacks this hook refuses the connection, the opposite default to
    // CanSleep.
    if (!CallDelegateMethod("OnPlayerConnecting", 1, 1))
        return false;
    const bool result = gLua.GetBool(-1);
    gLua.Pop(1);
    return result;
}

void LuaGameDelegate::OnPlayerConnected(Player* player)
{
    gLua.PushObjectAs(player, "Player");
    CallDelegateMethod("OnPlayerConnected", 1);
}

void LuaGameDelegate::OnPlayerReady(Player* player)
{
    gLua.PushObjectAs(player, "Player");
    CallDelegateMethod("OnPlayerReady", 1);
}

void LuaGameDelegate::OnPlayerDisconnected(Player* player, uint32_t reason)
{
    gLua.PushObjectAs(player, "Player");
    gLua.PushUnsigned(reason);
    CallDelegateMethod("OnPlayerDisconnected", 2);
}

void LuaGameDelegate::OnPlayerConnectionStall(Player* player)
{
    gLua.PushObjectAs(player, "Player");
    CallDelegateMethod("OnPlayerConnectionStall", 1);
}

void LuaGameDelegate::OnPlayerConnectionResume(Player* player)
{
    gLua.PushObjectAs(player, "Player");
    CallDelegateMethod("OnPlayerConnectionResume", 1);
}

void LuaGameDelegate::OnPropertiesReplicated(Entity* entity) { gLua.SetEntityReplicatedProperty(entity); }

void LuaGameDelegate::CallReplicatedMethod(Player* sender, MPMethodCall* call)
{
    gLua.CallReplicatedMethod(sender, call);
}

void LuaGameDelegate::OnTornOff(Entity* entity)
{
    // This goes to the entity's own script object, not to the delegate's class, so a null entity
    // has no receiver and is ignored.
    if (entity)
        gLua.CallEntityMethod(entity, "OnTornOff", 0, 0);
}

void LuaGameDelegate::RunSceneLocalLuaFiles()
{
    const char* scene = gEntityManager.GetSceneFileName();
    if (!scene || !*scene)
        return;
    char script[FILESYSTEM_MAX_PATH];
    const DynArray<NameString>& variations = gProjectConfig.SceneVariations;
    const uint32_t variation = gGame.SceneVariation;
    int length;
    // The variation is an index into the project's list, and one past its end selects the plain
    // name. With two variations whose second is "night", index 1 on "level1" gives "level1_night"
    // and index 5 gives "level1". The strstr test matches "MainMenu" anywhere in the scene name.
    if (variation < static_cast<uint32_t>(variations.Size()) && !std::strstr(scene, "MainMenu"))
        length = std::snprintf(script, sizeof(script), "%s_%s", scene, variations[static_cast<int>(variation)].GetTextSafe());
    else
        length = std::snprintf(script, sizeof(script), "%s", scene);
    // A cut name could match a different script, so nothing runs when the full name does not fit.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(script))
        return;
    gLua.ExecuteFile(script, SCENE_DIRECTORY, false);
}
