// LuaGameDelegate: the game delegate that hands most hooks to Lua. A hook of
// the game's lifecycle becomes a method of the Lua class "Game" called on
// gGame; a hook of the delegate's own becomes a method of the delegate's Lua
// class (GetLuaTableName) called on the delegate. A script that leaves a hook
// undefined gets the Lua host's error line for it and the engine carries on.
// The game's own delegate derives from this class. Game thread only.
#pragma once

#include "Engine/Framework/GameDelegate.h"

class LuaGameDelegate : public GameDelegate
{
public:
    LuaGameDelegate() = default;
    ~LuaGameDelegate() override = default;

    bool IsLuaEnabled() override { return true; }
    // "CanSleep" of the delegate's class; a failed call answers true.
    bool CanSleep() override;
    // Runs "Main" from "common/scripts".
    void OnLoadMainScript() override;
    void OnInit() override;
    void OnAfterInit() override;
    void OnQuit() override;
    void OnClose() override;
    void OnAfterClose() override;
    // The scene name (nil for none) is the one argument.
    void OnSwitchScene(const char* sceneName) override;
    void OnSwitchSceneAfterNetEntitiesDestroyed() override;
    void OnDuringSwitchScene() override;
    void OnAfterSwitchScene() override;
    // The overlay flag does not reach the script.
    void OnAppActivate(bool overlay) override;
    void OnAppDeactivate(bool overlay) override;
    void OnCancelCurrentGame() override;
    void OnGameCenterMatchingCompleted(bool success) override;
    void OnMultiplayerRoomCreated() override;
    void OnMultiplayerRoomJoined() override;
    // Queues the entity's deferred script initialisation.
    void OnEntityCreatedInGame(Entity* entity) override;
    // OnTick opens a Lua profiler step and OnAfterTick closes it.
    void OnTick() override;
    void OnSmoothTick() override;
    void OnAfterTick() override;
    void OnPauseTick() override;
    void OnTickInput() override;
    void OnInputEvent(uint32_t type, uint32_t value) override;
    void OnInputConfigChanged() override;
    void OnScreenResolutionChanged() override;
    void OnBackPressed() override;
    void OnXBoxLiveLoginFinished() override;
    // The line reaches the script as a LuaUnicodeString of its own.
    void OnChatMessage(bool flag, int kind, const LuaUnicodeString& line) override;
    void OnLobbyUpdated() override;
    void OnLobbyJoinRequested() override;
    void OnLobbyGameStartRequest(uint32_t a, int b, bool c, bool d) override;
    void OnLobbyError(int code) override;
    // Runs "DistributionMain" from "common/scripts", then the Game's "OnInit".
    void OnDistributionInit() override;
    void OnDistributionClose() override;
    // Runs "DistributionMain" and "ReportCommonResources('<package>')".
    void ReportCommonResources(DistributionResourceList& list) override;
    // The scene's "SceneSequences" file and its "lua" files (also the
    // "<scene>_easy", "_medium" and "_hard" ones) that exist in "scenes".
    void ReportLocalSceneResources(const char* sceneName, DistributionResourceList& list) override;
    void OnGameHosted(int code) override;
    void OnGameJoined(int code) override;
    void OnGameDisconnected(int code) override;
    // The script's boolean; false when the call fails.
    bool OnPlayerConnecting(uint32_t peerId) override;
    void OnPlayerConnected(Player* player) override;
    void OnPlayerReady(Player* player) override;
    void OnPlayerDisconnected(Player* player, uint32_t reason) override;
    void OnPlayerConnectionStall(Player* player) override;
    void OnPlayerConnectionResume(Player* player) override;
    // The entity's own Lua method "OnTornOff".
    void OnTornOff(Entity* entity) override;
    // The entity's script callback "OnPropertiesReplicated".
    void OnPropertiesReplicated(Entity* entity) override;
    // The decorated script method the call names.
    void CallReplicatedMethod(Player* sender, MPMethodCall* call) override;

    // The Lua class that receives the delegate's own hooks.
    virtual const char* GetLuaTableName() { return "LuaGameDelegate"; }
    // Runs the current scene's script from "scenes": "<scene>_<variation>"
    // when the loaded variation names one of the project's "Scene
    // variations" (never for a "MainMenu" scene), else "<scene>". Nothing
    // without a scene; a scene without a script is skipped quietly.
    virtual void RunSceneLocalLuaFiles();

protected:
    // The hook as a method of the Lua class "Game" on gGame, or of the
    // delegate's own class on this object; `argCount` arguments are pushed.
    int CallGameMethod(const char* name, int argCount = 0, int resultCount = 0);
    int CallDelegateMethod(const char* name, int argCount = 0, int resultCount = 0);
};
