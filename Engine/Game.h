// The application core object. This holds its clocks and the script calls
// scheduled on them, the input state, the lists through which entities ask
// for work at step and frame boundaries, and the queue of delayed entity
// operations; scripts and entities schedule through it. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/DelayedEntityOperation.h"
#include "Engine/GameTimer.h"
#include "Engine/UIScreenStack.h"

class BaseCamera;
class Entity;
class GameCameraController;
class GameDelegate;
class GameInput;
class ScriptScheduler;

// Scene request flags.
enum : uint32_t
{
    NEWSCENEREQUEST_NORESOURCEEVICTION = 1,
    NEWSCENEREQUEST_MULTIPLAYER_CLIENT = 2,
    NEWSCENEREQUEST_DISPLAYLOADINGSCREENDURINGINITIALIZATION = 4,
    NEWSCENEREQUEST_KEEPLOADINGSCREENAFTERSWITCH = 8,
};

class Game
{
public:
    // Creates the input state (with the gamepad device and the input icons).
    Game();
    // The delayed operations must have been flushed.
    ~Game();

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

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

    ::GameTimer GameTimer;
    ::GameTimer GameplayTimer;
    ::GameTimer SmoothGameTimer;
    ::GameTimer SmoothGameplayTimer;
    ScriptScheduler* ScriptCallScheduler = nullptr;          // owned
    ScriptScheduler* GameplayScriptCallScheduler = nullptr;  // owned
    float FrameTimeScale = 1.0f;  // the time multiplier used for this frame
    uint32_t SubStepIndex = 0;    // index of the current logic sub-step

    GameInput* Input = nullptr;  // owned, from construction to destruction
    // With the lock on, only one touch at a time makes taps: the one in
    // LockedTouchId (all ones: none yet).
    bool SingleTouchLock = false;
    uint64_t LockedTouchId = ~uint64_t(0);
    bool HardwareCursorEnabled = true;
    UIScreenStack ScreenStack;
    uint32_t ScreenWidth = 1280;
    uint32_t ScreenHeight = 720;
    GameCameraController* CameraController = nullptr;  // owned; from Game::Init to Game::Close

    DynArray<SafePointer<Entity>> TickEntities;
    DynArray<SafePointer<Entity>> MPPropsEntities;
    DynArray<SafePointer<Entity>> MPPropsServerEntities;
    DynArray<SafePointer<Entity>> AnimatedMeshEntities;
    DynArray<SafePointer<Entity>> AnimationReplicationEntities;
    DynArray<DelayedEntityOperation> ServerDelayedEntities;  // queued, due time 0
    DynArray<DelayedEntityOperation> DelayedEntities;        // sorted by due time
    int64_t LastNetworkTime = 0;  // microseconds of the network clock
    int64_t LastMPPropsTime = 0;
    GameDelegate* Delegate = nullptr;  // the game's delegate, not owned
    uint8_t SceneVariation = 0;        // variation of the loaded scene

    GameDelegate* GetDelegate() const { return Delegate; }

private:
    const BaseCamera* GetCamera() const;
    // Tears off the entity's replicated children (deepest first), then the
    // entity; pending tear-offs after `index` are dropped.
    void TearOffEntity(Entity* entity, int index);
    // The game delegate's hooks for these two events, as the Lua delegate
    // answers them.
    static void NotifyEntityCreatedInGame(Entity* entity);
    static void NotifyTornOff(Entity* entity);

    MeshAnimationFunction AnimateMesh = nullptr;
    MeshAnimationFunction ReplicateMeshAnimation = nullptr;
};

extern Game gGame;
