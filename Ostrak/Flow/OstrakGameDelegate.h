// OstrakGameDelegate: where the engine enters the game. The engine calls it
// at every hook of Game::Init, the logic step, scene switches and
// Game::Close; the delegate owns the game states ("Game", "Menu", "Ending")
// and switches between them, loads and clears the game's 26 configuration
// objects, creates the game scene after each scene load, publishes the
// game's singletons to Lua and offers the game-wide operations the rest of
// the game and its scripts call (endings, story items, achievements, the
// scene's AI blackboard, cutscene mode).
//
// Its second base is the engine's local profile module: the profile list
// "iPhoneProfiles" and the logged-in QVOstrakGamerProfile.
//
// One object, gOstrakGameDelegate, built before main. Its Lua class is
// "OstrakGameDelegate" (published to scripts as gGameDelegate). Game thread
// only, save the sound table's lock taken around its enabled flag.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/SimpleGUID.h"
#include "Engine/Framework/GameDelegateProfilesModuleLocal.h"
#include "Engine/Framework/LuaGameDelegate.h"
#include "Engine/Framework/OutlineParams.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakPanelScreen.h"

class Entity;
class OstrakConfigBase;
class OstrakGameEntity;
class OstrakGameStateBase;
class OstrakHudScreen;
class OstrakInputController;
class OstrakItemEntity;
class OstrakLoadingScreen;
class QVOstrakGamerProfile;

class BrenilRenderer;
class DeviceRenderTarget;
class RenderTaskStream;
class RenderTaskWriter;

class OstrakGameDelegate : public LuaGameDelegate, public GameDelegateProfilesModuleLocal
{
public:
    static constexpr int CONFIG_COUNT = 26;
    static constexpr int REMOVED_TEMPLATE_COUNT = 13;
    static constexpr int OUTLINE_ENVELOPE_COUNT = 5;
    // Entries of the outline envelopes (0 and 2 stay empty).
    enum : int
    {
        OUTLINE_SELECTED = 1,
        OUTLINE_NEUTRAL = 3,
        OUTLINE_HIDDEN = 4,
    };
    static const char* const VERSION;           // "2.3.4"
    static const char* const DEFAULT_PROFILE;   // "iPhoneDefUser"
    // Kinds of the packaging hooks' configuration files.
    enum : uint32_t
    {
        CONFIG_FILE_CONFIGS = 1,
        CONFIG_FILE_SCENES = 2,
        CONFIG_FILE_SOUND_TABLE = 3,
    };
    // Event types of OnInputEvent that reach the current state.
    enum : uint32_t
    {
        INPUTEVENT_TOUCH_TAPBEGIN = 0,
        INPUTEVENT_TOUCH_TAPEND = 1,
    };
    // Kinds of EndGame.
    enum : int
    {
        ENDGAME_DEFEAT = 0,
        ENDGAME_WAR_OVER = 1,
        ENDGAME_ESCAPE = 2,
        ENDGAME_ALTERNATE_VICTORY = 3,
    };

    // Whether the engine runs on packaged binary data (devices) rather than
    // source data (editor runs); tests replace it.
    static bool (*BinaryDataMode)();
    static bool DefaultBinaryDataMode();

    OstrakGameDelegate();
    // Asserts that no game scene is left ("!gOstrakScene").
    ~OstrakGameDelegate() override;

    // ---- The configuration table: the 26 objects in table order. Slots
    // whose configuration is not part of the game yet hold null and are
    // skipped by every walk of the table (loading, clearing, naming, listing).
    static OstrakConfigBase* GetConfig(int index);
    // Tests and tools may put an object into an empty slot (or clear one).
    static void SetConfigSlot(int index, OstrakConfigBase* config);

    // ---- Questions the engine asks.
    // Logic steps cut the frame time (sub-steps), never whole fixed steps.
    bool UsesFixedTimeStep() override { return false; }
    // The field of vision's room geometry goes with the entities' rendering
    // resources and is submitted again when they come back.
    void OnReleaseRenderingResources() override;
    void OnRestoreRenderingResources() override;
    // After the scene's entities are drawn: the field of vision's update.
    void OnRenderScene(const SceneRenderParams& params) override;

    // ---- Start-up and shutdown hooks.
    // Opens the game's script package, then runs "Main" from "common/scripts".
    void OnLoadMainScript() override;
    void OnInit() override;
    void OnAfterInit() override;
    // Clear of every configuration in table order.
    void ResetConfigs() override;
    void OnClose() override;
    void OnAfterClose() override;

    // ---- Scene switches.
    // Hands the request to the current state; never refuses one.
    bool OnSceneRequest(const char* sceneName) override;
    void OnSwitchScene(const char* sceneName) override;
    void OnDuringSwitchScene() override;
    void OnAfterSwitchScene() override;

    // ---- The logic step and input.
    void OnTick() override;
    void OnPauseTick() override;
    // Lua "OnInputEvent" first; touch begin/end then reach the current state.
    void OnInputEvent(uint32_t type, uint32_t value) override;
    void OnBackPressed() override;
    void OnAppActivate(bool overlay) override;
    void OnAppDeactivate(bool overlay) override;
    void OnLanguageChanged() override;
    void OnInputModeChanged() override;
    void OnCloudKeyValueChanged() override;
    void DrawDebug() override;

    // ---- Rendering hooks (OstrakGameDelegateRendering.cpp). The engine's
    // entity hooks hand on the frame's visible list; its gathering, glow
    // source and glow blur slots carry the game's gathering, field-of-vision
    // draw and composition.
    void OnBeforeRenderEntities(RendererSceneData* sceneData, uint32_t renderFlags) override;
    SceneRenderParams GetSceneRenderParams(RendererSceneData* sceneData, uint32_t renderFlags) override;
    void OnRenderTargetsCreated() override;
    void OnRenderTargetsReleased() override;
    void OnRenderFrameBegin() override { OnBeginRenderGathered(); }
    void OnGlowSourceRendered() override { OnRenderFieldOfVision(); }
    void OnGlowBlurred() override { OnComposeFieldOfVision(); }
    bool WantsGlowPass() override { return IsFieldOfVisionPostprocessNeeded(); }
    // Under the overlay the tonemap's fourth custom pixel vector is the
    // dark colour that unseen parts and dark rooms go toward.
    void AdjustPostprocessParams(Vector* customVertexParams, Vector* customPixelParams) override;
    // Game thread: the entities visible in the tactical view leave the list
    // for a pass of their own between the two mask-pass tasks; the second
    // hook puts them back.
    void OnBeforeRenderEntities(DynArray<Entity*>& visible, uint32_t renderFlags);
    void OnAfterRenderEntities(DynArray<Entity*>& visible, uint32_t renderFlags);
    const DynArray<Entity*>& GetPostprocessMaskingEntities() const { return PostprocessMaskingEntities; }
    // Render thread.
    void OnBeginRenderGathered();
    void OnRenderFieldOfVision();
    void OnComposeFieldOfVision();
    bool IsFieldOfVisionPostprocessNeeded();
    void ExecuteMaskPassTask(uint32_t code, RenderTaskStream& stream);
    const Matrix* GetGatheredCameraMatrices() const { return GatheredCameraMatrices; }

    // ---- Game Center.
    // "[GameCenter] Perform log in", then the asynchronous sign-in.
    void PerformGameCenterLogIn();
    void OnGameCenterAchievementsRetrieved() override;
    // Unlocks every achievement Game Center reports (the platform id without
    // its two-character suffix), then logs the tracker's snapshot.
    void OnGameCenterAchievementsReported();

    // ---- Packaging and tools.
    void OnDistributionInit() override;
    void OnDistributionClose() override;
    void ReportCommonResources(DistributionResourceList& list) override;
    // The sound-table entries the game plays by name, family by family
    // ("Char_", "Kid_", "UI_" ... "Ambient_SPECIAL"): loading them records
    // their sounds; the streamed ones join the list.
    void ReportSoundEntries(DistributionResourceList& list);
    void ReportLocalSceneResources(const char* sceneName, DistributionResourceList& list) override;
    void CollectDistributionResources() override;
    void NotifyDistributionConfigs() override;
    // Kind 1: 27 (the dialogues and the 26 configurations); 2: the recorded
    // scene files; 3: 1 (the sound table); else 0.
    uint32_t GetConfigFileCount(uint32_t kind) override;
    // Kind 1, index 0 "Dialogues.bin", index i "<configuration i-1>.bin";
    // kind 2 "bin" when the name is recorded scene file `index`; kind 3
    // "SoundTable.bin"; else null. Each kind formats into its own buffer.
    const char* GetConfigFileName(uint32_t kind, uint32_t index, const char* sceneName = nullptr) override;
    // Reads file `index` of the kind from the reader; nonzero when it was read.
    int LoadConfigFile(uint32_t kind, uint32_t index, FileReader* reader, const char* sceneName = nullptr) override;
    DynArray<EditableConfig>* GetEditableConfigs(DynArray<EditableConfig>& list) override;
    // The scene files recorded by ReportLocalSceneResources (the scene
    // preprocessor's list of scene configurations).
    int GetRecordedSceneCount() const;

    const char* GetLuaTableName() override { return "OstrakGameDelegate"; }
    // The scene's own script from "scenes" ("<scene>.<variant>" with a variant).
    void RunSceneLocalLuaFiles() override { RunSceneScript(); }

    // ---- The delegate's own steps.
    // Opens the game's Lua package and publishes gGameDelegate and gOstrakDiary.
    void OpenScriptBindings();
    void RunSceneScript();
    // Loads the 26 configurations, the sound table and the dialogues.
    void LoadConfigs();
    void CreateGameStates();
    void DestroyGameStates();
    void SetupDefaultProfile();
    void DetectPhoneLayout();
    void CreateScene();
    // Creates the envelopes named by the graphics configuration (an entity of
    // another class is destroyed and its entry stays empty).
    void CreateOutlineEnvelopes();
    void ResetOutlineEnvelopes();
    // Advances the envelopes by the game clock's step and copies their
    // colours into the outline parameters, which the game hands the renderer.
    void UpdateOutlineColours();
    GamerProfile* CreateProfile() override;
    QVOstrakGamerProfile* CreateGamerProfile();

    // ---- Game states.
    OstrakGameStateBase* FindGameState(const NameString& name) const;
    // Null: "Game", or "Menu" in binary-data mode while no state is current.
    // A name no state has cancels the pending request.
    void RequestState(const char* name);
    void MakeCurrentState(OstrakGameStateBase* state);
    // Appends an owned state (the states of CreateGameStates, or a test's).
    void AddGameState(OstrakGameStateBase* state);
    OstrakGameStateBase* GetCurrentState() const { return CurrentState; }
    OstrakGameStateBase* GetPendingState() const { return PendingState; }
    int GetGameStateCount() const { return GameStates.Size(); }
    bool IsEnterPending() const { return EnterPending; }

    // ---- Game-wide operations.
    QVOstrakGamerProfile* GetLoggedInProfile() const;
    // The current state's overlay panel screen; null without a state or screen.
    OstrakPanelScreen* GetGameOverlayScreen() const;
    // The HUD of a current state that runs a game; null otherwise.
    OstrakHudScreen* GetGameHud() const;
    // Opens the named panel on the overlay screen (the record stays the
    // caller's); the panel, null without a screen or for an unknown name.
    OstrakUIPanel* OpenUIPanel(const NameString& name, OstrakUIPanelParams* params, bool hidePrevious);
    OstrakUIPanel* OpenUIPanel(const char* name, OstrakUIPanelParams* params, bool hidePrevious)
    {
        return OpenUIPanel(NameString(name), params, hidePrevious);
    }
    // Returns to the previous panel of the overlay screen.
    void PopUIPanel();
    // "MessageBox" with YES and NO over the open panel; leaving it with YES
    // lets the back button deactivate the application, anything else keeps
    // it from doing so. Nothing without a state or screen.
    void ShowConfirmationBox(const char* textKey);
    // Set by the first press of a menu's survive or new-game button, so that
    // a second press starts nothing; cleared when a main menu opens.
    bool MenuClickGuard = false;
    // Set while a game is being started from the menu; the scenario
    // selector clears it when it closes.
    bool GameStartLock = false;
    // The size of the box that takes touches around a dweller, as the main
    // parameters gave it when the menu was last entered.
    Vector DwellerClickBoxSize = Vector(1, 1, 2, 1);
    // "MessageBox" with one button over the open panel (the button text
    // empty: the panel's "UI/Buttons/Ok"); without blur the panel shows its
    // "NOBLUR" state.
    void ShowSimpleMessageBox(const NameString& message, const NameString& buttonText, bool blur);
    void ShowSimpleMessageBox(const char* message, const char* buttonText, bool blur)
    {
        ShowSimpleMessageBox(NameString(message), NameString(buttonText), blur);
    }
    // After a game scene did not load and the game went back to the main
    // menu: the message box that says so, once (the menu calls it when it
    // shows its main panel).
    void ShowSceneFailure();
    // "InfoBox" with the message and the button "UI/Buttons/Continue".
    void ShowInfoBox(const char* messageKey);
    // "InfoBox" with the item's story text and picture.
    void ShowStoryItemInfoBox(OstrakItemEntity* item);
    void ShowInfoBox(OstrakItemEntity* item) { ShowStoryItemInfoBox(item); }
    // The record the last message or info box was opened with.
    const OstrakMessageBoxParams& GetMessageBoxParams() const { return MessageBoxParams; }
    // Asks the visitor's components (OSTRAK_EVENT_GETNPC_SPEECHWINDOW_INFO)
    // for the window data, then opens "NPCSpeechWindow" over the open panel.
    void OnNPCSpeechWindowAction(Entity* requester, Entity* visitor);
    const OstrakNPCSpeechWindowParams& GetNPCSpeechWindowParams() const { return NPCSpeechWindowParams; }
    bool IsScavenge();
    // Whether portraits and similar textures are loaded as soon as their
    // templates are prepared (off: they load when first drawn).
    bool PreloadTextures = false;
    // While a game runs: whether the flow's state works on the dwellers' own
    // inventories (the night's scavenger is being chosen).
    bool UsesDwellerInventories();
    // Only for callers that run in game: whether the flow is in the shelter day.
    bool IsInShelterDay();
    // The player leaves the location: at night from a scavenge location, else
    // by day (while a game runs).
    void OnExitLocation();
    // The day ends now (a behaviour-tree task; only in game).
    void ForceDayEndFromScript();
    // A behaviour tree skips the rest of the shelter day (the running day
    // only); nothing outside a game.
    void SkipDay();
    // The active input controller's vibration; nothing without one.
    void VibrateGamepad(float left, float right, float duration);
    // The last of the current state's input controllers; null without one.
    OstrakInputController* GetActiveInputController() const;
    // The current state's input controllers; an empty list without a state.
    const DynArray<OstrakInputController*>& GetInputControllers() const;
    // The overlay screen's open panel; the empty name without a screen.
    NameString GetActivePanelName() const;
    void RefreshCharacterSelect();
    void TogglePause();
    void ExitToMainMenu();
    void EndGame(int kind);
    void EndWar();
    void OnGameFinished();
    void EnterCutsceneMode(const char* entityName);
    // The same, the camera focusing on a point (none: it stays).
    void EnterCutsceneModeFocusing(const Vector* point);
    void ExitCutsceneMode();
    bool IsInCutsceneMode() const { return CutsceneMode; }
    // Only the flag (a new day begins outside any cutscene).
    void ClearCutsceneFlag() { CutsceneMode = false; }
    // Only the flag, as a script that hides the interface sets it.
    void SetCutsceneFlag(bool cutscene) { CutsceneMode = cutscene; }
    // The dweller (a game entity) used the story item.
    void OnStoryItemUse(Entity* dweller, Entity* item);
    // The dwellers' comments on peeping at an entity / using an action item.
    void OnPeepAction(Entity* dweller, Entity* entity);
    void OnActionItemUse(Entity* dweller, Entity* item);
    void RegisterStoryItemFound(const char* location);
    void RegisterRadioUsage();
    void UnlockAchievement(const char* id);
    // The game scene's global blackboard; nothing without a scene (the get
    // answers "").
    void SetAIBlackboardValue(const char* name, const char* value);
    const char* GetAIBlackboardValue(const char* name);
    const char* GetTimelineName() const;
    void DebugEndLog() {}
    int GetKV1BriselCure() const;
    void SetKV1BriselCure(int value);
    int GetKV1BriselFeed() const;
    void SetKV1BriselFeed(int value);
    bool IsEntityInTrigger(const char* entityName, const char* triggerName);
    OstrakFocusData* GetFocusData() { return &FocusData; }
    bool IsPhoneLayout() const { return PhoneLayout; }
    // A counter of the stored data's readiness (cloud copies merged and so
    // on); the menu's continue button and the cloud window read it.
    uint32_t GetStateValue() const { return StateValue; }
    void SetStateValue(uint32_t value) { StateValue = value; }
    const OutlineParams& GetOutlineParams() const { return Outline; }
    // The colour-envelope entity of an outline entry (null when none).
    Entity* GetOutlineEnvelope(int index) const
    {
        return index >= 0 && index < OUTLINE_ENVELOPE_COUNT ? OutlineEnvelopes[index].Get() : nullptr;
    }
    // The entry that colours the player's outline: "hidden" at a scavenge
    // location while the first dweller attacks from the shadow, else
    // "selected".
    int ChoosePlayerOutlineEnvelope();

    // The templates whose entities are removed after a scene load in
    // binary-data mode.
    const SimpleGUID& GetRemovedTemplate(int index) const { return RemovedTemplates[index]; }

private:
    // The scene the last switch asked for, and one that did not load, to
    // be told once the main menu is back.
    NameString SwitchingTo;
    NameString FailedScene;
    bool MenuReturnPending = false;
    RenderTaskWriter QueueMaskPassTask(uint32_t code, uint32_t payloadSize);
    static void OnMaskPassTask(BrenilRenderer* renderer, uint32_t code, RenderTaskStream& stream);

    // Rendering (OstrakGameDelegateRendering.cpp).
    DynArray<Entity*> PostprocessMaskingEntities;  // game thread, within one Game::Render
    DeviceRenderTarget* _PostprocessEffectMask = nullptr;  // nothing makes one
    Vector MaskColor = Vector(0.0f, 0.0f, 0.0f, 0.0f);               // render thread
    Vector SavedColorMultiplier = Vector(1.0f, 1.0f, 1.0f, 1.0f);    // render thread
    Matrix GatheredCameraMatrices[3];                                // render thread

    void SwitchPendingStates(bool enter);
    void BringActiveControllerToEnd();
    void RemoveSceneEntities();

    NameString Names[4];  // [1]: the scene-script variant
    bool DistributionInitialized = false;
    OstrakGameStateBase* CurrentState = nullptr;
    OstrakGameStateBase* PendingState = nullptr;
    bool EnterPending = false;
    DynArray<OstrakGameStateBase*> GameStates;  // owned
    OstrakFocusData FocusData;
    DynArray<EditableConfig> EditorConfigs;
    SafePointer<OstrakLoadingScreen> LoadingScreen;
    OutlineParams Outline;
    SafePointer<Entity> OutlineEnvelopes[OUTLINE_ENVELOPE_COUNT];
    DynArray<SimpleGUID> RemovedTemplates;
    float SavedCameraZoom = 1.0f;
    bool PhoneLayout = false;
    uint32_t StateValue = 0;
    bool CutsceneMode = false;
    OstrakMessageBoxParams MessageBoxParams;
    OstrakNPCSpeechWindowParams NPCSpeechWindowParams;
    OstrakMessageBoxParams ConfirmationBoxParams;
};

extern OstrakGameDelegate gOstrakGameDelegate;

class MeshEntity;
// Gives a mesh the shader preset of that name ("Focused", "Default"): the
// name is stored and the preset selected by it, ignoring case. Nothing for a
// null mesh.
void ApplyMeshShaderPreset(MeshEntity* mesh, const char* name);
