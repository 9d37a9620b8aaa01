// The application core object. It runs the frame: Game::Tick does the logic
// of one frame in steps of 0.1 s and Game::Render turns the frame into render
// tasks. It starts and stops the game, switches scenes at the start of the
// frame after they are requested, follows the application's activation and
// memory warnings, and holds the clocks and the script calls scheduled on
// them, the input state, the lists through which entities ask for work at
// step and frame boundaries and the queue of delayed entity operations.
// Game thread only, except the console lines queued from other threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <unordered_map>

#include "Core/CriticalSection.h"
#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/Framework/DelayedEntityOperation.h"
#include "Engine/Framework/FloatTransition.h"
#include "Engine/Framework/GameTimer.h"
#include "Engine/Framework/OutlineParams.h"
#include "Engine/UI/UIScreen.h"
#include "Engine/UI/UIScreenStack.h"

class BaseCamera;
class Entity;
// A per-frame list of entities, each at most once: the weak references in
// order, and where each live entity stands, so that adding, finding and
// removing one costs no walk over the list. Entries of destroyed entities
// become empty; RemoveEmpty drops them.
//
// A list of entities with replicated properties (made with the index of one
// of the property containers' list positions) keeps an entity's position in
// its container, which the caller is touching anyway: adding one of the
// thousands a client receives each step costs no hashing and no look-up in
// memory of its own. Entities without a container fall back on the map.
// Any kept position is only a hint, trusted while its entry holds the entity.
class GameEntityList : public DynArray<SafePointer<Entity>>
{
public:
    GameEntityList() = default;
    explicit GameEntityList(int containerSlot) : ContainerSlot(containerSlot) {}

    // The entity's index, or -1.
    int Find(const Entity* entity) const;
    void AddUnique(Entity* entity);
    // Its entry becomes an empty reference (dropped by the next RemoveEmpty).
    void ReplaceByEmpty(const Entity* entity);
    // Drops the empty references, keeping the order of the rest.
    void RemoveEmpty();

private:
    // Where the entity keeps its position in this list, or null (the map).
    int32_t* ContainerPosition(const Entity* entity) const;
    int FindInMap(const Entity* entity) const;
    void Reindex();
    int ContainerSlot = -1;
    std::unordered_map<const Entity*, int> Positions;
};

class GameCameraController;
class GameDelegate;
class GameInput;
class ScriptScheduler;
class Semaphore;

// Scene request flags.
enum : uint32_t
{
    NEWSCENEREQUEST_NORESOURCEEVICTION = 1,
    NEWSCENEREQUEST_MULTIPLAYER_CLIENT = 2,
    NEWSCENEREQUEST_DISPLAYLOADINGSCREENDURINGINITIALIZATION = 4,
    NEWSCENEREQUEST_KEEPLOADINGSCREENAFTERSWITCH = 8,
};

// The outline colours Game::RevertToDefaultOutlineParams copies.
extern OutlineParams gDefaultOutlineParams;

class Game
{
public:
    // Fixed logic step and the frame-time limits of the frame loop.
    static constexpr double LOGIC_STEP = 0.1;
    static constexpr double MAX_FRAME_TIME = 0.2;
    static constexpr int FRAME_TIME_HISTORY = 4;
    static constexpr uint32_t MAX_CONSOLE_COMMAND = 1022;
    static constexpr float CLOSE_TIMEOUT = 10.0f;  // seconds the delegate may hold Close up

    // Creates the input state (with the gamepad device and the input icons).
    Game();
    // The delayed operations must have been flushed.
    ~Game();

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // ---- Lifecycle. The platform passes no window handle, the drawable
    // size, the game's delegate (not owned) and two zeros.
    void Init(void* windowHandle, uint32_t screenWidth, uint32_t screenHeight, GameDelegate* gameDelegate,
              uint32_t reserved1, uint32_t reserved2);
    // Waits (at most CLOSE_TIMEOUT s, sleeping between polls) until the
    // delegate may close, then ends the scene and releases what Init made.
    void Close();
    // The first call tells the delegate; later calls only log.
    void Quit();
    bool IsActive() const { return Active; }
    bool IsQuitRequested() const { return QuitRequested; }

    // ---- The frame.
    // One frame of logic: a pending scene switch, then the logic steps.
    void Tick();
    // The render step of one frame; false when the renderer reports a failure.
    bool Render(bool drawScene);
    // Hands the queued input events to the delegate (kept without one).
    void ProcessInput();
    // Eases the game-time multiplier linearly to the target over `duration`
    // seconds of engine time; at once for a duration of 0.
    void SetTimeMultiplier(float target, float duration);
    float GetTimeMultiplier() const { return TimeMultiplier.Current; }
    // Keeps the highest requested frame rate until `duration` s from now.
    void RequestFrameRate(float rate, float duration);
    float GetRequestedFrameRate() const { return RequestedFrameRate; }

    // ---- Scenes.
    // Records a request that the start of the next Tick carries out; the
    // delegate may refuse it. Variation 255 is none; others are limited to
    // the project's "Scene variations".
    void SwitchScene(const char* sceneName, uint32_t flags, uint32_t variation, Semaphore* semaphore);
    bool IsSceneSwitchPending() const { return SceneRequestPending; }
    const char* GetPendingSceneName() const { return PendingSceneName; }
    // Runs a pending switch (Tick only).
    void LoadPendingScene();
    // The first failure of the start-up (the main script, the first scene)
    // until the first scene switch has finished; later failures are not
    // recorded. Empty when start-up went well. Any thread.
    static void ReportStartupFailure(const char* text);
    static void GetStartupFailure(char* out, uint32_t outSize);
    // The last requested scene name equals the text (none equals "").
    bool IsLastSwitchedSceneEqual(const char* name) const;
    void MarkCurrentSceneAsNonGameplay() { CurrentSceneIsGameplay = false; }

    // ---- Activation, platform events.
    void OnActivate(bool overlay);
    void OnDeactivate(bool overlay);
    void OnMemoryWarning();
    void OnBackPressed();
    void OnScreenResolutionChanged(uint32_t value, uint32_t width, uint32_t height, bool skipLayout);
    void RequestScreenResoultionChange(uint32_t width, uint32_t height);
    void GetRequestedScreenResolution(uint32_t& width, uint32_t& height) const;
    // A graphics-settings change leaves a screen-mode change pending, with the
    // full-screen switch it was made under, for the platform to carry out.
    void SetScreenModeChangePending(bool fullScreen)
    {
        ScreenModeChangePending = true;
        PendingFullScreenMode = fullScreen;
    }
    bool IsScreenModeChangePending(bool* fullScreen = nullptr) const
    {
        if (fullScreen)
            *fullScreen = PendingFullScreenMode;
        return ScreenModeChangePending;
    }
    void OnKeyChar(uint32_t character);

    // ---- Loading screen and UI screens.
    void SetLoadingUIScreen(UIScreen* screen, bool showNow, bool rendererFlag, bool temporaryResources);
    UIScreen* GetLoadingUIScreen() const { return LoadingUIScreen.Get(); }
    void ShowLoadingScreen();
    void TurnLoadingScreenOff();
    // Fades the loading screen when it fades, then tells the renderer that
    // none is shown.
    void HideLoadingScreen();
    // Whether the Game last told the renderer to show a loading screen.
    bool IsLoadingScreenShown() const { return LoadingScreenShown; }
    void SetActiveUIScreen(UIScreen* screen);
    void AppendUIScreen(UIScreen* screen);
    void SetPreFSEUIScreen(UIScreen* screen) { PreFSEUIScreen = SafePointer<UIScreen>(screen); }
    UIScreen* GetPreFSEUIScreen() const { return PreFSEUIScreen.Get(); }

    // ---- Console.
    // Any thread: the line waits for the game thread, which shows it in the
    // console screen (dropped without one). At most MAX_CONSOLE_LINES wait.
    void QueueConsoleLine(const char* text, const Vector& color);
    // Game thread: the waiting lines go to the console screen.
    void FlushConsoleLines();
    int GetQueuedConsoleLineCount();
    // A Lua command run by the next frame's console step (owned copy).
    void SetConsoleCommandToExecute(const char* command);
    static constexpr int MAX_CONSOLE_LINES = 256;

    // ---- Script interface helpers.
    void SetUserPause(bool pause);
    bool IsUserPaused() const { return UserPaused; }
    void SetOutlineMaskStr(const char* text);
    void RevertToDefaultOutlineParams() { OutlineParams = gDefaultOutlineParams; }
    // Switches the hardware cursor that the screen stack's hover walk needs;
    // the second flag has no meaning on this platform.
    void EnableHardwareCursor(bool enable, bool) { HardwareCursorEnabled = enable; }
    float GetScreenAspect() const { return ScreenHeight ? float(ScreenWidth) / float(ScreenHeight) : 1.0f; }
    uint32_t GetLogicStepCounter() const { return LogicStepCounter.load(std::memory_order_relaxed); }
    uint32_t GetUIFrameCounter() const { return UIFrameCounter.load(std::memory_order_relaxed); }
    uint32_t GetBigFrameIndex() const { return BigFrameIndex; }
    // Process-wide: whether a back press deactivates the application (the
    // platform's main thread reads it).
    static void EnableAppDeactivationOnBackPressed(bool enable);
    static bool IsAppDeactivationOnBackPressedEnabled();
    void OnMainMenuEntered();
    void OnMainMenuLeft();
    void OnAfterMainMenuSceneLoaded();
    void OnBeforeMainMenuSceneUnloaded();

    // ---- Time sources. The clock gives absolute-clock ticks, the sleep
    // waits whole milliseconds; tests install their own. Null restores the
    // real ones.
    typedef int64_t (*ClockFunction)();
    typedef void (*SleepFunction)(uint32_t milliseconds);
    static void SetTimeSource(ClockFunction clock, SleepFunction sleep);
    static Time Now();
    static void Sleep(uint32_t milliseconds);

    // The game and gameplay schedulers live from Game::Init to Game::Close.
    void CreateScriptSchedulers();
    void ReleaseScriptSchedulers();

    // Picks the clock by flags AND 12: SCRIPTCALL_GAMEPLAYTIME the gameplay
    // scheduler, SCRIPTCALL_SYSTEMTIME the engine's scheduler on the engine
    // timer, anything else the game scheduler. Nothing when that scheduler
    // does not exist.
    void ScheduleScriptCall(const char* text, uint32_t flags, float delay);
    // Cancels the text in the engine's and the game's scheduler (not in the
    // gameplay scheduler).
    void DeleteScriptCalls(const char* text);

    // Each of the four clocks that is paused (and may be) starts again from zero.
    void ResetPausedClocks();
    // The script pauses: the game clock with its smooth twin, the gameplay
    // clock with its smooth twin; one request (or release) on each.
    void Pause(bool pause);
    void PauseGameplay(bool pause);
    // The pause-disabled flag of all four clocks.
    void DisablePause(bool disable);
    bool IsPaused() const { return GameTimer.IsPaused(); }
    bool IsGameplayPaused() const { return GameplayTimer.IsPaused(); }

    // ---- Delayed entity operations (authority side).
    // Queues the operation for the next network step; destruction and
    // tear-off take the entity's multiplayer id away at once.
    void ScheduleDelayedEntityOperation(Entity* entity, uint32_t kind);
    // Runs the due operations in due-time order (flush: all of them, after
    // moving the queued ones in). Operations of entities gone are dropped.
    void ProcessDelayedEntities(bool flush);
    // The queued operations join the due list with the given due time, after
    // the entries already due then.
    void MoveServerDelayedEntities(int64_t time);
    // Client side: the operation falls due at the given network time (a
    // received record's); destruction takes the id away at once.
    void ScheduleDelayedEntityOperationAt(Entity* entity, uint32_t kind, int64_t time);
    // Whether the entity still waits for a delayed operation.
    bool HasDelayedEntityOperation(const Entity* entity) const;

    // ---- Entities ticked by script.
    void RegisterTickEntity(Entity* entity);
    void UnregisterTickEntity(Entity* entity);
    // "OnTick" (each logic step) or "OnSmoothTick" (each frame) of every
    // registered entity, then the list forgets entities gone or unregistered.
    void CallEntitiesOnTick();
    void CallEntitiesOnSmoothTick();

    // ---- Replicated properties.
    // Also on the authority list when asked and the local game is the authority.
    void RegisterMPPropsEntity(Entity* entity, bool authority);
    // Once per frame: applies received values; entities with nothing left
    // to apply leave the list.
    void TickMPPropsEntities();
    // Writes the authority's values of the listed entities for the two
    // times and empties the authority list.
    void CollectMPPropsServerEntities(int64_t networkTime, int64_t previousNetworkTime);

    // ---- Mesh animation.
    void RegisterAnimatedMesh(Entity* entity);
    void UnregisterAnimatedMesh(Entity* entity);
    void RegisterAnimationReplication(Entity* entity);
    void UnregisterAnimationReplication(Entity* entity);
    // Each logic step: every registered mesh advances its animations.
    void AnimateMeshes();
    // Each frame: every registered mesh sends its animation state.
    void ReplicateAnimations();
    // How the mesh system advances and sends a mesh's animations; none until
    // it installs them.
    typedef void (*MeshAnimationFunction)(Entity* mesh);
    void SetMeshAnimationFunctions(MeshAnimationFunction animate, MeshAnimationFunction replicate);

    // ---- Network step, once per frame after the logic steps.
    void RunNetworkStep(uint32_t fixedSteps);

    // After the delegate's OnInit at start-up and after the scene data of a
    // switch is loaded: every live entity is initialised.
    void InitEntities(uint32_t requestFlags);

    // ---- Coordinates. Screen points lie in the unit square of the view.
    void ScreenPointToWorld(const Vector& point, Vector& origin, Vector& direction) const;
    bool LoadScreenPointProjectedOnWorldPlane(const Vector& point, const Vector& plane, Vector& position) const;
    void WorldPositionToScreenPoint(const Vector& position, Vector& point) const;
    // With the top screen of the screen stack; false when it is empty.
    bool UIPointToScreenPoint(const Vector& point, Vector& out) const;
    bool ScreenPointToUIPoint(const Vector& point, Vector& out) const;
    bool WorldPositionToUIPoint(const Vector& position, Vector& out) const;

    bool Active = false;
    bool HardwareCursorEnabled = true;
    bool OverlayShown = false;        // a system overlay covers the application
    bool AppInactive = false;         // inactive or in the background
    bool ResourcesUnloaded = false;   // texture data waits for a reload on activation
    bool QuitRequested = false;

    ::GameTimer GameTimer;
    ::GameTimer GameplayTimer;
    ::GameTimer SmoothGameTimer;
    ::GameTimer SmoothGameplayTimer;
    ScriptScheduler* ScriptCallScheduler = nullptr;          // owned
    ScriptScheduler* GameplayScriptCallScheduler = nullptr;  // owned
    float FrameTimeScale = 1.0f;  // the time multiplier used for this frame
    float SmoothFrameTime = 0.0f; // the averaged frame time times FrameTimeScale
    uint32_t SubStepIndex = 0;    // index of the current logic sub-step
    // The log's frame tags read these two from any thread.
    std::atomic<uint32_t> UIFrameCounter{0};
    std::atomic<uint32_t> LogicStepCounter{0};
    uint32_t BigFrameIndex = 0;
    bool UserPaused = false;

    GameInput* Input = nullptr;  // owned, from construction to destruction
    // With the lock on, only one touch at a time makes taps: the one in
    // LockedTouchId (all ones: none yet).
    bool SingleTouchLock = false;
    uint64_t LockedTouchId = ~uint64_t(0);
    UIScreenStack ScreenStack;
    uint32_t ScreenWidth = 1280;
    uint32_t ScreenHeight = 720;
    GameCameraController* CameraController = nullptr;  // owned; from Game::Init to Game::Close
    SafePointer<UIScreen> PreFSEUIScreen;
    SafePointer<UIScreen> LoadingUIScreen;
    bool EnableUIRendering = true;
    bool TemporaryLoadingScreenResources = false;
    UIScreen* ConsoleScreen = nullptr;  // none on this platform until a console is made
    int ConsoleOutputMode = 3;
    char* ConsoleCommandToExecute = nullptr;  // owned

    // The pending scene request.
    char* PendingSceneName = nullptr;  // owned; null for none
    uint8_t PendingSceneFlags = 0;
    uint8_t PendingSceneVariation = 0;
    bool SceneRequestPending = false;
    Semaphore* PendingSceneSemaphore = nullptr;  // not owned

    bool FSEEnabled = true;
    bool FXAAEnabled = true;
    bool SSAOEnabled = true;
    bool SleepEnabled = true;
    float RequestedFrameRate = 60.0f;
    Time FrameRateRequestDeadline;
    Time LastFrameRateDecay;
    float FrameTimeHistory[FRAME_TIME_HISTORY] = {};
    Time LastFrameTime;
    Time LogicTime;  // absolute time up to which fixed steps have run
    FloatTransition TimeMultiplier;
    ::OutlineParams OutlineParams;
    uint32_t OutlineMask = 0xFFFFFFFFu;
    uint32_t BlockRenderingMask = 0;
    uint32_t ExtraFSEFlags = 0;
    bool CurrentSceneIsGameplay = false;
    bool FirstGameplaySceneLoaded = false;
    bool MemoryWarningReceived = false;
    // Force of the touch in progress and its maximum; -1, -1 for none.
    float ForceTouch[2] = {-1.0f, -1.0f};
    // The platform signals it after every posted touch; nothing waits on it.
    Semaphore* TouchSemaphore = nullptr;  // owned
    uint32_t RequestedScreenWidth = 0;
    uint32_t RequestedScreenHeight = 0;
    bool ScreenModeChangePending = false;
    bool PendingFullScreenMode = false;

    GameEntityList TickEntities;
    GameEntityList MPPropsEntities{0};
    GameEntityList MPPropsServerEntities{1};
    GameEntityList AnimatedMeshEntities;
    GameEntityList AnimationReplicationEntities;
    DynArray<DelayedEntityOperation> ServerDelayedEntities;  // queued, due time 0
    DynArray<DelayedEntityOperation> DelayedEntities;        // sorted by due time
    int64_t LastNetworkTime = 0;  // microseconds of the network clock
    int64_t LastMPPropsTime = 0;
    GameDelegate* Delegate = nullptr;  // the game's delegate, not owned
    uint8_t SceneVariation = 0;        // variation of the loaded scene

    GameDelegate* GetDelegate() const { return Delegate; }

private:
    // Frame loop pieces (GameFrame.cpp).
    void UpdateTimeMultiplier(const Time& engineNow);
    void DecayRequestedFrameRate(const Time& now);
    void RunConsoleCommandStep();
    void RunFixedSteps(uint32_t steps, bool gameplayFrozen, bool uiFrame);
    void RunSubSteps(uint32_t count, uint32_t wholeSteps, float remainder, bool gameplayFrozen, bool uiFrame);
    void RunOnceAfterSteps();
    void RunGamepadNavigation();
    // Lifecycle pieces (GameLifecycle.cpp).
    void ResetFrameClocks(const Time& now);
    void ReloadUnloadedResources();
    void UnloadTextureData();
    static void ConsolePrinter(uint8_t severity, uint8_t channel, const char* text);
    static void ProvideFrameCounters(uint32_t& logicStepCounter, uint32_t& uiFrameCounter);

    struct ConsoleLine
    {
        char* Text;  // owned
        Vector Color;
    };
    CriticalSection ConsoleLinesLock;
    DynArray<ConsoleLine> ConsoleLines;  // guarded by ConsoleLinesLock
    bool LoadingScreenShown = false;

    const BaseCamera* GetCamera() const;
    // Tears off the entity's replicated children (deepest first), then the
    // entity; pending tear-offs after `index` are dropped.
    void TearOffEntity(Entity* entity, int index);

    MeshAnimationFunction AnimateMesh = nullptr;
    MeshAnimationFunction ReplicateMeshAnimation = nullptr;
};

extern Game gGame;
