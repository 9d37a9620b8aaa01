// GameDelegate: the hooks through which the engine calls the game. The Game
// object, the renderer, the entity manager, the sequence system, the
// multiplayer engine and the platform layer call them at fixed points; every
// hook has a default, so a game overrides only what it needs. The game hands
// one delegate to Game::Init, which also gives it to the renderer.
//
// Hooks run on the game thread, except the render hooks (OnRenderTargetsCreated
// to OnOutlinePass), which the render thread calls.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"

class Entity;
class FileReader;
class LeaderboardViewer;
class LuaUnicodeString;
class Player;
struct MPMethodCall;
class ReplicatedProperty;
class RTTIPropertiesBase;
class Sequence;
struct Vector;

// What Game::Render hands to the two entity render hooks: the frame's
// visible entities, which the delegate may take out of the engine's own draw
// in the first hook and put back in the second.
class RendererSceneData
{
public:
    DynArray<Entity*>* VisibleEntities = nullptr;
};

// What the second render hook hands to the scene render hook; the engine
// only passes it on.
struct SceneRenderParams
{
    uintptr_t Values[4] = {};
};

// The files a distribution package needs, as mount paths ("scenes/X.lua").
struct DistributionResourceList
{
    const char* PackageName = nullptr;
    DynArray<NameString> Files;

    // Adds the path unless it is listed already.
    void AddUnique(const char* path);
};

// One configuration object that the configuration tools may edit.
struct EditableConfig
{
    RTTIPropertiesBase* Object = nullptr;
    const char* DisplayName = nullptr;
};

class GameDelegate
{
public:
    GameDelegate() = default;
    virtual ~GameDelegate() = default;

    GameDelegate(const GameDelegate&) = delete;
    GameDelegate& operator=(const GameDelegate&) = delete;

    // Entity rendering resources were released or recreated.
    virtual void OnReleaseRenderingResources() {}
    virtual void OnRestoreRenderingResources() {}
    // Whether entities get their deferred script initialisation.
    virtual bool IsLuaEnabled() { return false; }
    // Services of other platforms; none here.
    virtual bool IsXBoxLiveEnabled() { return false; }
    virtual bool IsXBoxLiveSignedIn() { return false; }
    virtual bool IsXBoxLiveAgeRestricted() { return false; }
    virtual bool IsSteamEnabled() { return false; }
    // Game::Close keeps asking (at most 10 s) until the game agrees.
    virtual bool CanClose() { return true; }
    virtual bool IsAnalyticsEnabled() { return false; }
    // True: whole 0.1 s logic steps; false: sub-steps that cut the frame time.
    virtual bool UsesFixedTimeStep() { return true; }
    virtual void XBoxLiveLogin() {}
    // Whether the sound thread may sleep while the application is inactive.
    virtual bool CanSleep() { return true; }
    virtual bool IsGameCenterEnabled();
    virtual void OpenGameCenterMatchmakingUI(bool show = true);
    virtual void AppendScoreloopScreens() {}
    virtual bool IsScoreloopEnabled() { return false; }
    virtual LeaderboardViewer* GetLeaderboardViewer() { return nullptr; }

    // ---- Start-up and shutdown (Game::Init, Game::Quit, Game::Close).
    virtual void OnLoadMainScript() {}
    virtual void OnInit() {}
    virtual void OnAfterInit() {}
    virtual void OnQuit() {}
    virtual void ResetConfigs() {}
    virtual void OnClose() {}
    virtual void OnAfterClose() {}

    // ---- Scene switches (Game::SwitchScene, Game::LoadPendingScene).
    // False refuses the request.
    virtual bool OnSceneRequest(const char* sceneName);
    virtual void OnSwitchScene(const char* sceneName);
    virtual void OnSwitchSceneAfterNetEntitiesDestroyed() {}
    virtual void OnDuringSwitchScene() {}
    virtual void OnAfterSwitchScene() {}
    virtual void OnSceneSwitchFinished() {}
    // Once, after the first switch that left the scene marked as gameplay.
    virtual void OnFirstGameplaySceneLoaded() {}

    // ---- Activation and platform events.
    virtual void OnAppActivate(bool overlay);
    virtual void OnAppDeactivate(bool overlay);
    virtual void OnCancelCurrentGame() {}
    virtual void OnGameCenterMatchingCompleted(bool success);
    virtual void OnGameCenterAchievementsRetrieved() {}
    virtual void OnMultiplayerRoomCreated() {}
    virtual void OnMultiplayerRoomJoined() {}
    virtual void OnEntityCreatedInGame(Entity* entity);

    // ---- The frame (Game::Tick, Game::ProcessInput).
    // Once per frame after the logic steps.
    virtual void OnEndOfTick() {}
    // Each logic step (not while the game clock is paused in sub-step mode).
    virtual void OnTick() {}
    // Each frame in fixed-step mode.
    virtual void OnSmoothTick() {}
    virtual void OnAfterTick() {}
    // Each sub-step while the game clock is paused.
    virtual void OnPauseTick() {}
    virtual void OnTickInput() {}
    virtual void OnInputEvent(uint32_t type, uint32_t value);
    virtual void OnInputConfigChanged() {}
    virtual void OnInputModeChanged() {}
    virtual void OnScreenResolutionChanged() {}
    virtual void OnRenderScene(const SceneRenderParams& params);
    virtual void DrawDebug() {}
    virtual void OnBeforeConfigSave() {}
    virtual void OnBackPressed() {}
    virtual void OnXBoxLiveLoginFinished() {}
    virtual void OnLanguageChanged() {}
    virtual void OnRenderDeviceChanged() {}

    // ---- Multiplayer lobby.
    virtual void OnChatMessage(bool flag, int kind, const LuaUnicodeString& line);
    virtual void OnLobbyUpdated() {}
    virtual void OnLobbyJoinRequested() {}
    virtual void OnLobbyGameStartRequest(uint32_t a, int b, bool c, bool d);
    virtual void OnLobbyError(int code);

    // ---- Main menu (script functions of Game).
    virtual void OnMainMenuEntered() {}
    virtual void OnMainMenuLeft() {}
    virtual void OnAfterMainMenuSceneLoaded() {}
    virtual void OnBeforeMainMenuSceneUnloaded() {}

    // BrenilEngine::LoadProjectConfigFile, before the project settings finish loading.
    virtual void OnProjectConfigLoaded() {}
    virtual void OnCloudKeyValueChanged() {}

    // ---- Distribution-package building and configuration tools.
    virtual void OnDistributionInit() {}
    virtual void OnDistributionClose() {}
    virtual void ReportCommonResources(DistributionResourceList& list);
    virtual void ReportLocalSceneResources(const char* sceneName, DistributionResourceList& list);
    virtual void CollectDistributionResources() {}
    virtual void NotifyDistributionConfigs() {}
    virtual uint32_t GetConfigFileCount(uint32_t kind);
    // The scene name serves the kind that lists scene files.
    virtual const char* GetConfigFileName(uint32_t kind, uint32_t index, const char* sceneName = nullptr);
    // Nonzero when the file was read.
    virtual int LoadConfigFile(uint32_t kind, uint32_t index, FileReader* reader, const char* sceneName = nullptr);

    // ---- Sequences.
    virtual void OnSequenceStarted(Sequence* sequence);
    virtual void OnSequenceStopped(Sequence* sequence);
    // Asked by the start actions before they start a sequence themselves;
    // a sequence answered here is taken as started. None by default.
    virtual Sequence* OnStartSequenceRequest(const char* name, bool useGameplayTime);

    // Game::OnMemoryWarning and Game::OnDeactivate.
    virtual bool CanUnloadResourcesOnMemoryWarning() { return false; }

    // ---- Multiplayer sessions (only with an engine: see MultiplayerEngine).
    virtual void OnGameHosted(int code);
    virtual void OnGameJoined(int code);
    virtual void OnGameDisconnected(int code);
    // The answer to a join request from the peer.
    virtual bool OnPlayerConnecting(uint32_t peerId);
    virtual void OnPlayerConnected(Player* player);
    virtual void OnPlayerReady(Player* player);
    virtual void OnPlayerDisconnected(Player* player, uint32_t reason);
    virtual void OnPlayerConnectionStall(Player* player);
    virtual void OnPlayerConnectionResume(Player* player);
    virtual void SetEntityReplicatedProperty(ReplicatedProperty* property);
    // A tick changed replicated properties of the entity that ask for the
    // script callback.
    virtual void OnPropertiesReplicated(Entity* entity);
    virtual void CallReplicatedMethod(Player* sender, MPMethodCall* call);
    virtual void OnTornOff(Entity* entity);

    // ---- Rendering. The first two run on the game thread in Game::Render;
    // the others on the render thread.
    virtual void OnBeforeRenderEntities(RendererSceneData* sceneData, uint32_t renderFlags);
    virtual SceneRenderParams GetSceneRenderParams(RendererSceneData* sceneData, uint32_t renderFlags);
    virtual void OnRenderTargetsCreated() {}
    virtual void OnRenderTargetsReleased() {}
    virtual void OnRenderFrameBegin() {}
    virtual void OnRenderSceneDone() {}
    virtual void OnRenderFrameEnd() {}
    virtual void OnTonemap() {}
    virtual void OnGBufferPass() {}
    virtual void OnForwardPass() {}
    virtual void OnLightingPass() {}
    virtual void OnGlowPass() {}
    virtual void OnBlurPass() {}
    virtual bool OnOutlinePass() { return false; }
    // Postprocess chain (render thread): the four custom vertex and pixel
    // vectors of the tonemap, which the game may rewrite; after the glow
    // source and after its blur; whether the glow pass runs although the
    // scene's glow colour is black.
    virtual void AdjustPostprocessParams(Vector* customVertexParams, Vector* customPixelParams)
    {
        (void)customVertexParams, (void)customPixelParams;
    }
    virtual void OnGlowSourceRendered() {}
    virtual void OnGlowBlurred() {}
    virtual bool WantsGlowPass() { return false; }

    // The configuration objects the tools may edit; null when none.
    virtual DynArray<EditableConfig>* GetEditableConfigs(DynArray<EditableConfig>& list);
};
