// The frame of the Game: Game::Tick runs the logic of one frame in steps of
// 0.1 s, Game::Render turns the frame into render tasks.
#include "Engine/Framework/Game.h"

#include <unistd.h>

#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Behaviour/WalkMapVisualizer.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityBlender.h"
#include "Engine/Scene/EntityGathering.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTriggerSupport.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Multiplayer/NetworkClock.h"
#include "Engine/Effects/Physics.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Sound/VideoEngine.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/ScriptScheduler.h"
#include "Engine/Behaviour/TileMap.h"
#include "Engine/UI/ConsoleScreen.h"
#include "Engine/UI/UIScreen.h"

namespace
{
int64_t HardwareClock()
{
    Time now;
    now.LoadHardwareTime();
    return now.Ticks;
}

void HardwareSleep(uint32_t milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000u); }

// Shared by Now, Sleep and ReplaceTimer, so a time source set through SetTimeSource drives the
// frame logic and that timer alike. Neither pointer is ever null, as SetTimeSource puts the
// hardware function back when it is given null.
Game::ClockFunction gClock = &HardwareClock;
Game::SleepFunction gSleep = &HardwareSleep;

// Signed: the result is negative when the second time lies before the first, and Tick clamps that
// case itself.
double SecondsBetween(const Time& from, const Time& to)
{
    return static_cast<double>(to.Ticks - from.Ticks) / Timer::TicksPerSecond;
}

Time SecondsToTicks(double seconds) { return Time(static_cast<int64_t>(std::llround(seconds * Timer::TicksPerSecond))); }

// Whole steps of a length in seconds, forgiving the rounding of values that
// are meant to be exact multiples (0.3 s is three steps, not 2.9999).
uint32_t WholeSteps(double seconds)
{
    const double steps = std::floor(seconds / Game::LOGIC_STEP + 1e-6);
    // The comparison also turns a negative or NaN quotient into 0, which could not be converted to
    // an unsigned value.
    return steps > 0.0 ? static_cast<uint32_t>(steps) : 0u;
}

// Times a block into a replace-mode counter (the counter keeps its mode).
struct ReplaceTimer
{
    explicit ReplaceTimer(uint32_t id) : Id(id), Start(gClock()) {}
    ~ReplaceTimer()
    {
        const double ms = static_cast<double>(gClock() - Start) / Timer::TicksPerMillisecond;
        gProfiler.SetValue(Id, PROFILERTHREAD_GAME, static_cast<float>(ms));
    }
    uint32_t Id;
    int64_t Start;
};

// The renderer's background and shadow-suppression states. This host's
// renderer has neither: the platform never sends the application to the
// background while the game thread renders, and shadows are never suppressed.
bool RenderingSuspended() { return false; }
bool ShadowsSuppressed() { return false; }

// Brackets a block with a game-thread profiler timer.
struct ScopedProfilerTimer
{
    explicit ScopedProfilerTimer(uint32_t id) : Id(id) { gProfiler.StartTimer(Id, PROFILERTHREAD_GAME); }
    ~ScopedProfilerTimer() { gProfiler.StopTimer(Id, PROFILERTHREAD_GAME); }
    uint32_t Id;
};
}  // namespace

void Game::SetTimeSource(ClockFunction clock, SleepFunction sleep)
{
    gClock = clock ? clock : &HardwareClock;
    gSleep = sleep ? sleep : &HardwareSleep;
}

Time Game::Now() { return Time(gClock()); }

void Game::Sleep(uint32_t milliseconds) { gSleep(milliseconds); }

// ---------------------------------------------------------------------------
// Time scale and frame-rate requests

void Game::SetTimeMultiplier(float target, float duration)
{
    // The start is taken from the engine's system time because Tick updates the transition with
    // that same clock; a start from Now() would measure the duration from another origin.
    TimeMultiplier.Start(gEngineTimer.GetSystemTime(), target, FLOATTRANSITION_LINEAR, duration);
}

void Game::UpdateTimeMultiplier(const Time& engineNow) { TimeMultiplier.Update(engineNow); }

void Game::RequestFrameRate(float rate, float duration)
{
    // A request can only raise the rate; lowering it is left to DecayRequestedFrameRate. A request
    // for 60 over 2 s followed at once by one for 30 over 1 s leaves 60 and the 2 s deadline.
    if (rate > RequestedFrameRate)
        RequestedFrameRate = rate;
    // Without a duration the deadline stays as it is, so the raised rate starts to fall on the
    // next Tick unless an earlier request still holds it.
    if (duration > 0.0f)
    {
        const Time deadline = Now() + SecondsToTicks(duration);
        if (deadline.Ticks > FrameRateRequestDeadline.Ticks)
            FrameRateRequestDeadline = deadline;
    }
}

void Game::DecayRequestedFrameRate(const Time& now)
{
    LastFrameRateDecay = now;
    if (now.Ticks <= FrameRateRequestDeadline.Ticks)
        return;
    // Runs once per Tick, so the fall depends on the number of frames and not on time: from 60
    // down to 30 takes 150 frames. The floor is 1.
    RequestedFrameRate -= 0.2f;
    if (RequestedFrameRate < 1.0f)
        RequestedFrameRate = 1.0f;
}

// ---------------------------------------------------------------------------
// Game::Tick

void Game::Tick()
{
    // The frame runs only between Game::Init and Game::Close.
    if (!Active)
        return;
    Time now = Now();
    gEngineTimer.TickAt(now, false);

    double factor = 1.0;
    if (SceneRequestPending)
    {
        LoadPendingScene();
        // The switch's own time never reaches the engine clock or the logic.
        now = Now();
        gEngineTimer.TickAt(now, true);
        // A zero factor makes this a frame without logic time: fixedSteps becomes 0, and the
        // sub-step path gets a single step of length 0. The rest of the frame still runs.
        factor = 0.0;
    }

    ScopedProfilerTimer logicTimer(PROFILE_GAMETICK);
    ++BigFrameIndex;
    DecayRequestedFrameRate(now);

    UpdateTimeMultiplier(gEngineTimer.GetSystemTime());
    // Read once, so that the step counts, LogicTime and the network clock work with the same scale
    // for the whole frame.
    FrameTimeScale = TimeMultiplier.Current;

    // Frame time: clamped, so a stall never triggers a burst of catch-up steps.
    double dt = SecondsBetween(LastFrameTime, now);
    if (dt < 0.0)
        dt = 0.0;
    if (dt > MAX_FRAME_TIME)
    {
        // The excess is moved into LogicTime, the point up to which real time has been used by the
        // logic. A stall of MAX_FRAME_TIME + 2 s pushes it 2 s ahead, so the backlog grows by
        // MAX_FRAME_TIME at most. Clamping dt alone would not do this, because the steps are
        // counted from LogicTime.
        LogicTime += SecondsToTicks(dt - MAX_FRAME_TIME);
        dt = MAX_FRAME_TIME;
    }
    LastFrameTime = now;
    float smooth = 0.0f;
    // Shifts the history by one place, dropping the oldest value, and sums the values that stay;
    // the newest one is added below. The result is the mean of the last FRAME_TIME_HISTORY frame
    // times, which evens out the sub-steps and the smooth timers.
    for (int i = 0; i < FRAME_TIME_HISTORY - 1; ++i)
    {
        FrameTimeHistory[i] = FrameTimeHistory[i + 1];
        smooth += FrameTimeHistory[i];
    }
    FrameTimeHistory[FRAME_TIME_HISTORY - 1] = static_cast<float>(dt);
    smooth = (smooth + FrameTimeHistory[FRAME_TIME_HISTORY - 1]) / FRAME_TIME_HISTORY;
    gProfiler.SetValue(PROFILE_TOTALFRAMETIME, PROFILERTHREAD_GAME, smooth * 1000.0f);

    // Fixed steps from the accumulator.
    double accumulated = SecondsBetween(LogicTime, LastFrameTime);
    if (accumulated < 0.0)
        accumulated = 0.0;
    // Counted in sub-step mode too, so LogicTime keeps up there and no backlog waits for a change
    // of mode.
    const uint32_t fixedSteps = WholeSteps(FrameTimeScale * accumulated * factor);
    if (fixedSteps > 0)
        LogicTime += SecondsToTicks(fixedSteps * LOGIC_STEP / (factor * FrameTimeScale));

    // Sub-steps: the frame time cut into whole steps plus the remainder.
    SmoothFrameTime = static_cast<float>(factor * FrameTimeScale * smooth);
    const uint32_t wholeSteps = WholeSteps(SmoothFrameTime);
    float remainder = static_cast<float>(SmoothFrameTime - LOGIC_STEP * wholeSteps);
    // WholeSteps rounds up a value just short of a multiple, which can leave a tiny negative
    // remainder.
    if (remainder < 0.0f)
        remainder = 0.0f;
    // A remainder of 0.01 s or less is not worth a step of its own, but at least one sub-step
    // runs. 0.25 s gives 0.1, 0.1 and 0.05; 0.205 s gives two steps and drops the rest; 0.005 s
    // gives one step of that length.
    const uint32_t subSteps = (remainder > 0.01f || wholeSteps == 0) ? wholeSteps + 1 : wholeSteps;

    const bool fixedMode = Delegate ? Delegate->UsesFixedTimeStep() : true;
    gProfiler.SetValue(PROFILE_GAMETICKCOUNT, PROFILERTHREAD_GAME, static_cast<float>(fixedMode ? fixedSteps : subSteps));
    // In sub-step mode the count is passed as -1 in place of a number of fixed steps.
    gNetworkClock.UpdateAt(now.ToMicroseconds(), fixedMode ? static_cast<int>(fixedSteps) : -1, FrameTimeScale);

    // Once per frame, before any step.
    {
        ScopedProfilerTimer timer(PROFILE_TESTD);
        ProcessDelayedEntities(false);
        TickMPPropsEntities();
        if (gMultiplayerEngine)
            gMultiplayerEngine->ProcessMethodCallQueue(false);
        RunConsoleCommandStep();
    }

    // Decided once for the frame and handed to the steps, so a screen opened by a callback during
    // the steps changes this flag on the next frame.
    bool gameplayFrozen = GameplayTimer.IsPaused();
    if (!gameplayFrozen)
        gameplayFrozen = ScreenStack.IsGameplayPausedByScreen();
    // Relaxed order is enough for a plain count; it must not be used to publish other data to
    // another thread.
    UIFrameCounter.fetch_add(1, std::memory_order_relaxed);
    const bool uiFrame = ScreenStack.IsSceneRenderingBlocked();

    if (fixedMode)
        RunFixedSteps(fixedSteps, gameplayFrozen, uiFrame);
    else
        RunSubSteps(subSteps, wholeSteps, remainder, gameplayFrozen, uiFrame);

    // Once per frame after the steps.
    if (Delegate)
        Delegate->OnEndOfTick();
    ReplicateAnimations();
    {
        ScopedProfilerTimer timer(PROFILE_NETTICKMAIN);
        RunNetworkStep(fixedSteps);
    }
    ScreenStack.UpdatePointerHover(Input->GetCursorPosition());
    RunGamepadNavigation();
    gProfiler.SetValue(PROFILE_ENTITYINST, PROFILERTHREAD_GAME, static_cast<float>(gEntityManager.GetLiveEntityCount()));
    ScreenStack.UpdatePointerHover(Input->GetCursorPosition());
    Input->EndInputFrame();
}

// Two rates meet here. The smooth timers, the engine, input and the smooth callbacks run once per
// frame with the averaged frame time, while the logic below runs zero or more times with
// LOGIC_STEP. At 60 frames per second and scale 1, about one frame in six has a logic step, so
// nothing that must happen each frame belongs in the loop.
void Game::RunFixedSteps(uint32_t steps, bool gameplayFrozen, bool uiFrame)
{
    // A zero tick: input and the smooth callbacks run before this frame's logic time moves.
    GameTimer.Tick(0.0f);
    GameplayTimer.Tick(0.0f);
    SmoothGameTimer.Tick(SmoothFrameTime);
    SmoothGameplayTimer.Tick(SmoothFrameTime);
    gBrenilEngine.Tick(SmoothGameTimer, SmoothGameplayTimer, uiFrame, SmoothGameTimer.GetElapsedGameTime(),
                       SmoothGameplayTimer.GetElapsedGameTime());
    gProfiler.SetValue(PROFILE_MAINFRAMETIME, PROFILERTHREAD_GAME, GameTimer.GetElapsedGameTime() * 1000.0f);
    ProcessInput();
    {
        ScopedProfilerTimer timer(PROFILE_TESTB);
        if (Delegate)
            Delegate->OnSmoothTick();
    }
    {
        ScopedProfilerTimer timer(PROFILE_TESTC);
        CallEntitiesOnSmoothTick();
    }

    for (uint32_t step = 0; step < steps; ++step)
    {
        // Taken before the callbacks, so a pause they request lets this step finish and takes hold
        // in the next one.
        const bool gamePaused = GameTimer.IsPaused();
        if (!gamePaused && !gameplayFrozen)
        {
            ScopedProfilerTimer timer(PROFILE_PHYSICSTIME);
            // Stepped before the timers and callbacks, so the logic of this step sees the bodies
            // already moved.
            gPhysics.Step(static_cast<float>(LOGIC_STEP));
        }
        // Counts paused steps as well, so it is not a measure of game time.
        LogicStepCounter.fetch_add(1, std::memory_order_relaxed);
        GameTimer.Tick(static_cast<float>(LOGIC_STEP));
        GameplayTimer.Tick(gameplayFrozen ? 0.0f : static_cast<float>(LOGIC_STEP));
        // The order inside a step matters: scheduled scripts first, then the delegate, then the
        // entities, then the delegate's second hook, which can react to what the entities did.
        // Triggers are checked last, against the state all of these leave behind.
        if (!gamePaused)
        {
            {
                ScopedProfilerTimer timer(PROFILE_TESTE);
                if (ScriptCallScheduler)
                    ScriptCallScheduler->Run(GameTimer.GetGameTime());
            }
            {
                ScopedProfilerTimer timer(PROFILE_TESTF);
                if (Delegate)
                    Delegate->OnTick();
            }
            {
                ScopedProfilerTimer timer(PROFILE_TESTG);
                CallEntitiesOnTick();
            }
            {
                ScopedProfilerTimer timer(PROFILE_TESTH);
                if (Delegate)
                    Delegate->OnAfterTick();
            }
            {
                ScopedProfilerTimer timer(PROFILE_TESTI);
                EntityTriggerSupport::CheckTriggerTable();
            }
        }
        // Depends on the gameplay freeze alone: with GameTimer paused but gameplay not frozen,
        // these scripts still run.
        if (!gameplayFrozen)
        {
            ScopedProfilerTimer timer(PROFILE_TESTJ);
            if (GameplayScriptCallScheduler)
                GameplayScriptCallScheduler->Run(GameplayTimer.GetGameTime());
        }
        AnimateMeshes();
    }
    // Outside the loop, so the camera and the colour animators are updated once even in a frame
    // with no logic step.
    RunOnceAfterSteps();
}

// Here logic and smooth timers advance together, and the engine, input and callbacks run in each
// sub-step. Tick passes a count of either wholeSteps or wholeSteps + 1. This path does not call
// gPhysics.Step.
void Game::RunSubSteps(uint32_t count, uint32_t wholeSteps, float remainder, bool gameplayFrozen, bool uiFrame)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // Index wholeSteps exists only when Tick added a step for the remainder. For 0.25 s the
        // wholeSteps value is 2, and the indexes 0, 1 and 2 get 0.1, 0.1 and 0.05.
        const float step = (i == wholeSteps) ? remainder : static_cast<float>(LOGIC_STEP);
        SubStepIndex = i;
        GameTimer.Tick(step);
        SmoothGameTimer.Tick(step);
        GameplayTimer.Tick(gameplayFrozen ? 0.0f : step);
        SmoothGameplayTimer.Tick(gameplayFrozen ? 0.0f : step);
        gBrenilEngine.Tick(SmoothGameTimer, SmoothGameplayTimer, uiFrame, SmoothGameTimer.GetElapsedGameTime(),
                           SmoothGameplayTimer.GetElapsedGameTime());
        gProfiler.SetValue(PROFILE_MAINFRAMETIME, PROFILERTHREAD_GAME, GameTimer.GetElapsedGameTime() * 1000.0f);
        ProcessInput();
        // Tested after ProcessInput, so a pause made by an input handler already applies to this
        // sub-step. OnPauseTick then takes the place of the whole block of logic calls.
        if (GameTimer.IsPaused())
        {
            if (Delegate)
                Delegate->OnPauseTick();
        }
        else
        {
            {
                ScopedProfilerTimer timer(PROFILE_TESTE);
                if (ScriptCallScheduler)
                    ScriptCallScheduler->Run(GameTimer.GetGameTime());
            }
            {
                ScopedProfilerTimer timer(PROFILE_TESTF);
                if (Delegate)
                    Delegate->OnTick();
            }
            {
                ScopedProfilerTimer timer(PROFILE_TESTG);
                CallEntitiesOnTick();
            }
            {
                ScopedProfilerTimer timer(PROFILE_TESTH);
                if (Delegate)
                    Delegate->OnAfterTick();
            }
            {
                ScopedProfilerTimer timer(PROFILE_TESTI);
                EntityTriggerSupport::CheckTriggerTable();
            }
        }
        // Asks the timer again, so gameplay paused by one of the callbacks above holds these
        // scripts back in the same sub-step.
        if (!GameplayTimer.IsPaused())
        {
            ScopedProfilerTimer timer(PROFILE_TESTJ);
            if (GameplayScriptCallScheduler)
                GameplayScriptCallScheduler->Run(GameplayTimer.GetGameTime());
        }
        // Called for each sub-step here and before AnimateMeshes, whereas RunFixedSteps calls it
        // once, after all mesh animation of the frame.
        RunOnceAfterSteps();
        AnimateMeshes();
        // The loop sets the index again at its top, so this only shows after the last sub-step,
        // when SubStepIndex equals count.
        ++SubStepIndex;
    }
}

void Game::RunOnceAfterSteps()
{
    // Kept in the replace-mode counter of the animators and the camera.
    ReplaceTimer timer(PROFILE_TESTL);
    // With several sub-steps in a frame the replaced value is that of the last one, not the sum.
    UpdateColorAnimators();
    if (CameraController)
        CameraController->Update();
    if (TileMap* tileMap = gEntityManager.GetTileMap())
        tileMap->RebuildIfDirty();
}

void Game::RunGamepadNavigation()
{
    // The analog value is the starting point, and a pressed key overrides just its own axis, so a
    // stick can steer one axis while keys steer the other.
    Vector direction = Input->GetXControllerAnalogInput(CONTROLLERINDEX_ANY);
    // Later tests win: left and right together give +1.
    if (Input->IsXControllerKeyPressed(4, CONTROLLERINDEX_ANY))
        direction.x = -1.0f;
    if (Input->IsXControllerKeyPressed(8, CONTROLLERINDEX_ANY))
        direction.x = 1.0f;
    if (Input->IsXControllerKeyPressed(1, CONTROLLERINDEX_ANY))
        direction.y = 1.0f;
    // Tested after key 1, so both together give -1.
    if (Input->IsXControllerKeyPressed(2, CONTROLLERINDEX_ANY))
        direction.y = -1.0f;
    ScreenStack.ProcessGamepadNavigation(direction);
}

// ---------------------------------------------------------------------------
// Input and the console step

void Game::ProcessInput()
{
    if (!Delegate)
        return;
    if (Input->BeginInputFrame())
        Delegate->OnInputConfigChanged();
    Delegate->OnTickInput();
    // By index and by copy: a script may queue further events meanwhile.
    for (int i = 0; i < Input->GetEvents().Size(); ++i)
    {
        const InputEvent event = Input->GetEvents()[i];
        Delegate->OnInputEvent(event.Type, event.Value);
    }
    // The loop reads the size again on each turn, so events queued by a handler have been
    // delivered by now. A handler that queues an event for every one it gets would keep the loop
    // from ending.
    Input->ClearEvents();
}

namespace
{
// Copies at most `limit` characters of the text without the surrounding blanks.
void CopyTrimmed(const char* text, char* out, uint32_t limit)
{
    // The limit applies before trimming, so leading blanks use it up: with a limit of 4, two
    // blanks and "quit" give "qu". Text made of blanks alone gives an empty string. The output
    // needs room for limit + 1 characters.
    size_t length = strnlen(text, limit);
    size_t start = 0;
    while (start < length && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' || text[start] == '\r'))
        ++start;
    while (length > start &&
           (text[length - 1] == ' ' || text[length - 1] == '\t' || text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    std::memcpy(out, text + start, length - start);
    out[length - start] = 0;
}
}  // namespace

void Game::RunConsoleCommandStep()
{
    FlushConsoleLines();
    char typed[MAX_CONSOLE_COMMAND + 1];
    // The member has the same name as its class, so the type has to be written with the leading
    // colons.
    if (ConsoleScreen && static_cast<::ConsoleScreen*>(ConsoleScreen)->TakePendingCommand(typed, sizeof(typed)))
    {
        const EngineConfig* config = GetEngineConfig();
        if (config && config->ConsoleShowCommands)
            QueueConsoleLine(typed, Vector(1.0f, 1.0f, 1.0f, 1.0f));
        // A typed command goes through the same slot as one set from elsewhere, and runs below in
        // this same frame.
        SetConsoleCommandToExecute(typed);
    }
    if (!ConsoleCommandToExecute)
        return;
    char command[MAX_CONSOLE_COMMAND + 1];
    CopyTrimmed(ConsoleCommandToExecute, command, MAX_CONSOLE_COMMAND);
    // The slot is freed and cleared before the command runs, because the command may set a new
    // one. That one then waits for the next frame instead of being freed here by mistake.
    MemoryFree(ConsoleCommandToExecute);
    ConsoleCommandToExecute = nullptr;
    // A blank command, or one that arrives while Lua is closed, has been consumed at this point
    // and is dropped.
    if (command[0] && gLua.IsOpen())
        gLua.Execute(command);
}

// ---------------------------------------------------------------------------
// Game::Render

bool Game::Render(bool drawScene)
{
    if (RenderingSuspended())
    {
        gBrenilRenderer.FlushTasks(false);
        Sleep(12);
        return !gBrenilRenderer.HasPresentFailed();
    }
    ScopedProfilerTimer frameTimer(PROFILE_RENDERFRAME);
    // The old scene is not drawn again while a switch waits for the next Tick. Nothing was
    // presented, so there is no failure to report and the result is true.
    if (SceneRequestPending)
        return true;
    BR_ASSERT(Active && CameraController);

    // A full-screen video replaces the scene, the UI and the loading screen.
    const bool videoPlaying = gVideoEngine.IsPlaying() && gVideoEngine.IsFullScreen();
    const bool covered = ScreenStack.IsSceneRenderingBlocked();
    // drawScene forces the scene passes. Without it they run only when neither a full-screen video
    // nor a blocking screen hides them.
    const bool sceneShown = drawScene || (!videoPlaying && !covered);
    if (sceneShown)
    {
        uint32_t layers[LAYER_MASK_WORDS];
        // All layers are on by default; a layer system, if there is one, replaces this mask.
        std::memset(layers, 0xFF, sizeof(layers));
        if (EntityLayerSystem* layerSystem = gEntityManager.GetLayerSystem())
            layerSystem->GetInGameLayersMask(layers);
        gBrenilRenderer.SetFrameParameters(layers, BlockRenderingMask);
    }
    gBrenilRenderer.BeginScene(nullptr, videoPlaying || !sceneShown);
    if (videoPlaying)
        gVideoEngine.RequestFullScreenDraw();

    bool cameraRenders = false;
    if (CameraController)
    {
        CameraController->SetResolution(ScreenWidth, ScreenHeight);
        // The result gates the scene, the UI, the console and the profiler display. When it is
        // false the frame is still ended and presented.
        cameraRenders = CameraController->Submit(true);
    }
    if (cameraRenders)
    {
        if (sceneShown)
        {
            // SSAO travels as bit 19 (0x80000 when on). The same word goes to gathering, shadows,
            // animation, the passes and the delegate's hooks, so they all work from one setting.
            const uint32_t f = static_cast<uint32_t>(SSAOEnabled) << 19;
            gEntityManager.GatherVisibleEntities(false, f, BlockRenderingMask);
            gEntityManager.HandleMouseClicks();
            // The bit with value 2 in the blocking mask turns off both kinds of shadow map.
            if (!ShadowsSuppressed() && !(BlockRenderingMask & 2))
            {
                if (gProjectConfig.UseCascadedShadowMaps)
                    gBrenilRenderer.RenderCascadedShadowMaps(f, 3, gProjectConfig.CascadedShadowMapsAlpha, false);
                else
                    gBrenilRenderer.RenderShadowMap(f, false);
            }
            // The gathering window opens before the first render hook, so that
            // what the delegate registers there is drawn with the frame.
            gEntityManager.AnimateVisibleEntities(f, BlockRenderingMask);
            const bool gatheringOpen = gEntityManager.BeginVisibleGathering(f, BlockRenderingMask);
            RendererSceneData sceneData;
            // A pointer into the entity manager's own list, which is cleared at the end of this
            // block; sceneData itself lives on the stack. The delegate's hooks must not keep
            // either of them after they return.
            sceneData.VisibleEntities = &gEntityManager.GetVisibleEntitiesForRendering();
            if (Delegate)
                Delegate->OnBeforeRenderEntities(&sceneData, f);
            // The scene passes clear to the camera's background colour (as
            // the delegate may have just set it).
            const Vector clearColor = CameraController->GetBackgroundColor();
            gEntityManager.RenderVisibleEntities(f, BlockRenderingMask, &clearColor, gatheringOpen);
            gBrenilRenderer.WaitForFrameSlot(0);
            if (Delegate)
                Delegate->OnRenderScene(Delegate->GetSceneRenderParams(&sceneData, f));
            // The two RenderPostPass calls differ only in the last flag. This one comes before
            // RunPostprocess, as does the UI screen below it, so the postprocess works on what
            // they draw; the second call draws on top of the processed picture.
            gEntityManager.RenderPostPass(f, 0, ENTITYFLAG_PREFSEPOSTPASS | ENTITYFLAG_POSTFSE, ENTITYFLAG_PREFSEPOSTPASS);
            if (UIScreen* preFSE = PreFSEUIScreen.Get())
                preFSE->Render(ScreenWidth, ScreenHeight, SmoothGameTimer, SmoothGameplayTimer, Input->GetCursorPosition());
            gBrenilRenderer.SetRenderLayerMask(OutlineMask);
            gBrenilRenderer.SetOutlineParameters(&OutlineParams);
            // Bit 0 is FSE and bit 2 is FXAA, so both together give 5, with ExtraFSEFlags merged
            // in.
            gBrenilRenderer.RunPostprocess((static_cast<uint32_t>(FXAAEnabled) << 2) | static_cast<uint32_t>(FSEEnabled) |
                                           ExtraFSEFlags);
            gEntityManager.RenderPostPass(f, 0, ENTITYFLAG_PREFSEPOSTPASS | ENTITYFLAG_POSTFSE, ENTITYFLAG_POSTFSE);
            gWalkMapVisualizer.Draw();
            if (Delegate)
                Delegate->DrawDebug();
            gEntityManager.ClearVisibleEntities();
        }
        else
        {
            // The UI and the console are still drawn without a scene, so the wait made in the
            // other branch is needed here as well.
            gBrenilRenderer.WaitForFrameSlot(0);
        }
        if (EnableUIRendering && !videoPlaying)
        {
            // The UI fills the letterboxed viewport, not the whole back buffer.
            const ScreenLayout& layout = gBrenilRenderer.GetComputedScreenLayout();
            // A viewport dimension of 0 falls back to the full screen size, each one on its own.
            const uint32_t uiWidth = layout.ViewportWidth ? layout.ViewportWidth : ScreenWidth;
            const uint32_t uiHeight = layout.ViewportHeight ? layout.ViewportHeight : ScreenHeight;
            ScreenStack.Render(uiWidth, uiHeight, SmoothGameTimer, SmoothGameplayTimer, Input->GetCursorPosition());
        }
        // Drawn after the UI so that they lie over it, and sized to the whole screen, not to the
        // viewport. A full-screen video hides the UI but not these two.
        if (ConsoleScreen && !RenderingSuspended())
            ConsoleScreen->Render(ScreenWidth, ScreenHeight, SmoothGameTimer, SmoothGameplayTimer, Input->GetCursorPosition());
        gProfiler.Render(ScreenWidth, ScreenHeight);
    }
    gBrenilRenderer.EndScene();
    const bool presented = gBrenilRenderer.Present(0);
    // The frame shown next is decoded and uploaded after this present.
    if (gVideoEngine.IsPlaying())
        gVideoEngine.RequestFrameUpdate();
    return presented;
}
