/*
 * Holds the default answers of the game hooks and the duplicate-free file list used for packaging.
 * Notifications do nothing, queries return a neutral or refusing value, and the two Game Center
 * hooks forward to the platform layer, so a game that overrides nothing still gets defined
 * behaviour.
 */
#include "Engine/Framework/GameDelegate.h"

#include "iPhone/GameCenter.h"

// Null and empty paths are ignored. Files keeps the order of first addition, so adding A, B, A
// leaves A, B.
void DistributionResourceList::AddUnique(const char* path)
{
    if (!path || !*path)
        return;
    const NameString name(path);
    if (!Files.Contains(name))
        Files.Add(name);
}

bool GameDelegate::IsGameCenterEnabled() { return GameCenter::IsAuthenticated(); }
void GameDelegate::OpenGameCenterMatchmakingUI(bool show) { GameCenter::OpenMatchmakingUI(show); }

// True lets the scene switch go ahead.
bool GameDelegate::OnSceneRequest(const char*) { return true; }
void GameDelegate::OnSwitchScene(const char*) {}
void GameDelegate::OnAppActivate(bool) {}
void GameDelegate::OnAppDeactivate(bool) {}
void GameDelegate::OnGameCenterMatchingCompleted(bool) {}
void GameDelegate::OnEntityCreatedInGame(Entity*) {}
void GameDelegate::OnInputEvent(uint32_t, uint32_t) {}
void GameDelegate::OnRenderScene(const SceneRenderParams&) {}
void GameDelegate::OnChatMessage(bool, int, const LuaUnicodeString&) {}
// Refuses the peer, so a game that hosts others has to override this.
bool GameDelegate::OnPlayerConnecting(uint32_t) { return false; }
void GameDelegate::OnLobbyGameStartRequest(uint32_t, int, bool, bool) {}
void GameDelegate::OnLobbyError(int) {}
void GameDelegate::ReportCommonResources(DistributionResourceList&) {}
void GameDelegate::ReportLocalSceneResources(const char*, DistributionResourceList&) {}
// A count of 0 matches the null name and the zero load result below: no configuration files.
uint32_t GameDelegate::GetConfigFileCount(uint32_t) { return 0; }
const char* GameDelegate::GetConfigFileName(uint32_t, uint32_t, const char*) { return nullptr; }
int GameDelegate::LoadConfigFile(uint32_t, uint32_t, FileReader*, const char*) { return 0; }
void GameDelegate::OnSequenceStarted(Sequence*) {}
void GameDelegate::OnSequenceStopped(Sequence*) {}
// Null leaves starting the sequence to the action that asked.
Sequence* GameDelegate::OnStartSequenceRequest(const char*, bool) { return nullptr; }
void GameDelegate::OnGameHosted(int) {}
void GameDelegate::OnGameJoined(int) {}
void GameDelegate::OnGameDisconnected(int) {}
void GameDelegate::OnPlayerConnected(Player*) {}
void GameDelegate::OnPlayerReady(Player*) {}
void GameDelegate::OnPlayerDisconnected(Player*, uint32_t) {}
void GameDelegate::OnPlayerConnectionStall(Player*) {}
void GameDelegate::OnPlayerConnectionResume(Player*) {}
void GameDelegate::SetEntityReplicatedProperty(ReplicatedProperty*) {}
void GameDelegate::OnPropertiesReplicated(Entity*) {}
void GameDelegate::CallReplicatedMethod(Player*, MPMethodCall*) {}
void GameDelegate::OnTornOff(Entity*) {}
void GameDelegate::OnBeforeRenderEntities(RendererSceneData*, uint32_t) {}
// The value-initialised result has zero in all four Values.
SceneRenderParams GameDelegate::GetSceneRenderParams(RendererSceneData*, uint32_t) { return SceneRenderParams(); }
// The list passed in stays untouched; null tells the caller there is nothing to edit.
DynArray<EditableConfig>* GameDelegate::GetEditableConfigs(DynArray<EditableConfig>&) { return nullptr; }
