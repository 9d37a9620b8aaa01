// GameThread: the thread ("Ostrak" for the game) on which the engine, the
// game, Lua and all entity and UI logic run. The platform's main thread never
// calls into the engine: it posts the messages below into this thread's queue
// through the posting operations, which it alone calls, and keeps only a few
// flags of its own and its list of active touches. The thread starts the
// engine and the game on message 9, runs the frame loop (Game::Tick, then
// Game::Render) on every pass once message 10 has arrived, and shuts both
// down on message 11.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Semaphore.h"
#include "Core/Thread.h"

class EngineConfig;
class GameDelegate;

// Messages from the platform's main thread; payload fields are packed in the
// order given, in the host's byte order.
enum : uint32_t
{
    GAMETHREADMESSAGE_INIT = 9,              // u32 width, u32 height, i32 OS major, i32 OS minor
    GAMETHREADMESSAGE_INIT_PHASE2 = 10,
    GAMETHREADMESSAGE_CLOSE = 11,
    GAMETHREADMESSAGE_RESOLUTION = 12,       // u32 width, u32 height
    GAMETHREADMESSAGE_OVERLAY_ON = 13,
    GAMETHREADMESSAGE_OVERLAY_OFF = 14,
    GAMETHREADMESSAGE_PAUSE = 15,
    GAMETHREADMESSAGE_RESUME = 16,
    GAMETHREADMESSAGE_TOUCH_BEGAN = 17,      // f32 x, f32 y, u64 touch
    GAMETHREADMESSAGE_TOUCH_ENDED = 18,      // as 17
    GAMETHREADMESSAGE_TOUCH_MOVED = 19,      // as 17
    GAMETHREADMESSAGE_KEY_CHAR = 20,         // i8 character
    GAMETHREADMESSAGE_TOUCH_CANCEL = 21,     // u8 flag
    GAMETHREADMESSAGE_RENDERER_FLUSH = 22,
    GAMETHREADMESSAGE_SOUND_SUSPEND = 23,
    GAMETHREADMESSAGE_SOUND_RESUME = 24,
    GAMETHREADMESSAGE_CLOUD_CHANGED = 25,
    GAMETHREADMESSAGE_BACK = 26,
    GAMETHREADMESSAGE_MEMORY_WARNING = 27,
    GAMETHREADMESSAGE_LANGUAGE = 28,         // 8 bytes, NUL-padded
    GAMETHREADMESSAGE_RESERVED30 = 30,       // 1 byte
    GAMETHREADMESSAGE_ACCELEROMETER = 31,    // 4 x f32
    GAMETHREADMESSAGE_RESERVED32 = 32,       // 5 bytes
    GAMETHREADMESSAGE_RESERVED33 = 33,       // 32 bytes
    GAMETHREADMESSAGE_CANCEL_GAME = 34,
    GAMETHREADMESSAGE_MATCHING_DONE = 35,    // u8 value
    GAMETHREADMESSAGE_ACHIEVEMENTS = 37,
    GAMETHREADMESSAGE_FORCE_TOUCH = 39,      // f32 force, f32 maximum
    GAMETHREADMESSAGE_RESERVED40 = 40,       // 5 bytes
    GAMETHREADMESSAGE_POINTER = 41,          // f32 x, f32 y: the pointer in the unit square of the view
    GAMETHREADMESSAGE_CONTROLLER_STICK = 42, // f32 x, f32 y[, u32 buttons]: a host's controller 0, stick -1..1
};

class GameThread : public Thread
{
public:
    static const uint32_t QUEUE_SIZE = 8192;
    static const uint32_t STACK_SIZE = 4194304;
    static const uint32_t LANGUAGE_CODE_LENGTH = 8;

    // Neither the configuration nor the delegate is owned; both must outlive
    // the thread's run.
    GameThread(const char* name, EngineConfig* config, GameDelegate* gameDelegate);
    // Reports "!_Initialized" when the game still runs.
    ~GameThread() override;

    // ---- Posting operations (the platform's main thread only).
    // Starts the thread at priority 10 and posts message 9. The OS version
    // text is read as "%d.%d" (each 0 when missing).
    void InitPhase1(uint32_t drawableWidth, uint32_t drawableHeight, const char* osVersion);
    // Releases the start scene and posts message 10.
    void InitPhase2();
    // Posts message 11 and waits until the engine is down, then stops the
    // thread. Before phase 2 it only releases the start semaphore.
    void Close();
    void Stop() override { Close(); }
    void SuspendSound();
    void ResumeSound();
    // Overlays nest: only the first posts 13 and the last close posts 14.
    void PauseOrOverlayOn(bool overlay);
    void ResumeOrOverlayOff(bool overlay);
    void PostMemoryWarning();
    void PostCloudDataChanged();
    void PostGameCenterEvent();
    // At most 8 characters reach the game thread.
    void PostLanguage(const char* code);
    // Touch positions in the unit square of the view. New touches and moves
    // are dropped while input is blocked; moves are held back until a touch
    // has left the tap-move circle around its start and are then shifted
    // back by the threshold; an end inside the circle is reported at the
    // start. A cancelled touch ends like a lifted one (message 18).
    void PostTouchBegan(uint64_t touchId, float x, float y);
    void PostTouchesMoved(uint64_t touchId, float x, float y);
    void PostTouchesEnded(uint64_t touchId, float x, float y);
    void PostTouchesCancelled(uint64_t touchId, float x, float y);
    // The tap-move filter of the touch's record: true when a move is to be
    // reported, with (x, y) filtered; false and unchanged without a record.
    bool ApplyTapMoveThreshold(uint64_t touchId, float& x, float& y);
    int GetActiveTouchCount() const { return ActiveTouches.Size(); }
    void PostForceTouch(float force, float maximumForce);
    // The mouse pointer, held or not (edge scrolling reads it).
    void PostPointerPosition(float x, float y);
    // Any message of the table with its payload, for the messages that no
    // platform code of this host sends (12, 20, 21, 22, 26, 31, 34, 35).
    void PostRawMessage(uint32_t id, const void* payload, uint32_t length);

    // Main thread: sees every message the posting operations post, with its
    // payload, after it is queued (the host's message log).
    typedef void (*PostObserver)(uint32_t id, const void* payload, uint32_t length, void* user);
    void SetPostObserver(PostObserver observer, void* user)
    {
        Observer = observer;
        ObserverUser = user;
    }

    // The game thread the platform runs (the Game Center callbacks post to
    // it); null until the host names one.
    static GameThread* GetCurrent();
    static void SetCurrent(GameThread* thread);

    // Main-thread state.
    bool IsStarted() const { return Started; }
    bool IsInitializedMainSide() const { return Initialized; }
    int32_t GetOverlayCount() const { return OverlayCount; }
    // The main thread has paused the game or covered it (it runs no frames).
    bool IsHeldMainSide() const { return MainSidePaused || OverlayCount > 0; }

    // Game-thread state (read after a Flush, or by the thread itself).
    bool IsGameInitialized() const { return GameInitialized; }
    bool IsOverlayActive() const { return OverlayActive; }
    bool IsPaused() const { return GamePaused; }
    bool IsLooping() const { return CurrentWaitTime == 0; }

    // Any thread: frames run so far, whether the engine came up on message 9
    // and whether it failed to.
    uint32_t GetFrameCount() const { return FrameCount.load(std::memory_order_acquire); }
    bool HasEngineStarted() const { return EngineStarted.load(std::memory_order_acquire); }
    bool HasStopped() const { return EngineFailed.load(std::memory_order_acquire); }
    // Any thread: messages the thread has taken so far. A thread that takes
    // none while messages wait is held by the code it runs.
    uint32_t GetMessagesTaken() const { return MessagesTaken.load(std::memory_order_acquire); }

    // Lockstep, for a played run on the host's game clock. Each pass of the
    // running game (its messages, then a frame) waits at its start until the
    // main thread lets it go, and a frame ends only once the work it handed
    // to the other threads is done: the resource loads, the render tasks and
    // the creation jobs they queued, and the sound commands (the sound
    // thread then brings its mixer up to the frame). So what a frame shows
    // depends on the inputs posted before it and not on the threads' timing.
    // Main thread; set before phase 2, cleared before the close.
    void SetLockstep(bool lockstep);
    bool IsLockstep() const { return Lockstep.load(std::memory_order_acquire); }
    // Main thread, lockstep: waits up to `seconds` until every pass let go
    // has run (the thread then waits at its gate, or does not run passes
    // yet); true when it has.
    bool WaitForPass(float seconds);
    // Main thread, lockstep, after WaitForPass: lets the next pass go.
    void ReleasePass();
    // Main thread, lockstep: no pass let go is running (the thread waits at
    // its gate, or sleeps while the game is paused).
    bool IsBetweenPasses();
    // Main thread: the thread sleeps until a message comes, with none
    // pending (held in the background it does so between passes). A thread
    // woken but not yet at its gate is not parked.
    bool IsParked() { return GetWakeSemaphore().GetWaiterCount() > 0; }

protected:
    // GameThread::Loop: the queued messages, then one frame while the game
    // runs and is neither paused nor covered.
    void ProcessMessages() override;
    // GameThread::ProcessMessage: the dispatcher of the message table.
    void OnMessage(uint32_t type) override;
    // Message 9: the engine and the game start and the start scene loads.
    virtual void OnInit(uint32_t width, uint32_t height, int32_t osMajor, int32_t osMinor);
    // Message 10: thread priorities, then the loop runs without idling.
    virtual void OnInitPhase2();
    Semaphore* GetStartSemaphore() { return &StartSemaphore; }
    GameDelegate* GetGameDelegate() const { return Delegate; }
    // Message 11: Game::Close, then BrenilEngine::Close.
    virtual void OnClose();
    // The engine operations the thread runs, one hook each, so that a test
    // can stand in for the engine and see their order and arguments.
    virtual void SleepMilliseconds(uint32_t milliseconds);
    // BrenilRenderer::SetInitialScreenSize, then SetGameDelegate.
    virtual void SetInitialScreen(uint32_t width, uint32_t height, int32_t osMajor, int32_t osMinor);
    // BrenilEngine::Init; false when the engine did not come up.
    virtual bool InitEngine();
    virtual void ChangeScreenResolution(uint32_t width, uint32_t height);
    virtual void InitGame(uint32_t width, uint32_t height);
    // The "Default scene", loaded without evicting resources, that then waits
    // for the start semaphore.
    virtual void SwitchToStartScene();
    virtual void TickGame();
    virtual void RenderGame();
    virtual void DisableProfiler();
    virtual void SetThreadPriorities(int renderThread, int soundThread, int gameThread);
    virtual void CloseGame();
    virtual void CloseEngine();

    // The engine's side of the system language (message 28): the project's
    // "Language mask", the configured "Text language" (15 follows the system),
    // the string table's system language slot and the delegate's hook.
    virtual uint32_t GetLanguageMask();
    virtual uint32_t GetConfiguredLanguage();
    virtual void SetConfiguredLanguage(uint32_t slot);
    virtual int32_t GetSystemLanguage();
    virtual void SetSystemLanguage(uint32_t slot);
    virtual void NotifyLanguageChanged();

private:
    void PostEmpty(uint32_t id);
    void NotifyPosted(uint32_t id, const void* payload, uint32_t length)
    {
        if (Observer)
            Observer(id, payload, length, ObserverUser);
    }
    void PostTouch(uint32_t id, uint64_t touchId, float x, float y);
    void HandleLanguage();
    void SetIdleWait(int32_t wait) { CurrentWaitTime = wait; }
    // Game thread, lockstep: the gate at a pass's start and its end.
    void WaitAtGate();
    // Main thread: a flush of the thread, past the gate in lockstep.
    void FlushPastGate();
    void EndGatedPass();

protected:
    // Game thread, lockstep: waits until the work the frame posted to the
    // other threads is done.
    virtual void SettlePostedWork();

private:
    bool ReadPayload(void* destination, uint32_t length);

    // Main thread.
    bool Started = false;
    bool Initialized = false;
    bool MainSidePaused = false;
    int32_t OverlayCount = 0;
    // A touch that began while input was free, until it ends.
    struct TouchRecord
    {
        uint64_t Touch;
        bool WithinThreshold;
        float StartX, StartY;
        float OffsetX, OffsetY;
    };
    void RemoveTouchRecords(uint64_t touchId);
    DynArray<TouchRecord> ActiveTouches;
    Semaphore StartSemaphore;
    PostObserver Observer = nullptr;
    void* ObserverUser = nullptr;
    // Game thread.
    bool GameInitialized = false;
    bool OverlayActive = false;
    bool GamePaused = false;
    std::atomic<uint32_t> FrameCount{0};
    std::atomic<uint32_t> MessagesTaken{0};
    std::atomic<bool> EngineStarted{false};
    std::atomic<bool> EngineFailed{false};
    // Lockstep: passes let go by the main thread and passes run.
    std::atomic<bool> Lockstep{false};
    std::mutex GateLock;
    std::condition_variable GateChanged;
    uint32_t PassesReleased = 0;
    uint32_t PassesRun = 0;
    bool AtGate = false;
    uint32_t GateBypasses = 0;
    // Construction.
    EngineConfig* Config;
    GameDelegate* Delegate;
};

// The game's thread: it runs the graphics settings chosen by the scripts
// once the game runs, after the base's phase 2.
class OstrakGameThread : public GameThread
{
public:
    OstrakGameThread(EngineConfig* config, GameDelegate* gameDelegate) : GameThread("Ostrak", config, gameDelegate) {}

    // The scene the thread starts in instead of the project's start scene
    // (null or empty: the project's). Set before the thread starts.
    void SetStartScene(const char* name);

protected:
    void SwitchToStartScene() override;
    void OnInitPhase2() override;
    // LUAConfigHelper::ApplySeriousGFXSettings.
    virtual void ApplyGraphicsSettings();

private:
    char StartScene[64] = {};
};
