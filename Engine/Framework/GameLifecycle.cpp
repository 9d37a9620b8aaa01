// The lifecycle of the Game: start-up and shutdown, scene switches at the
// start of a frame, activation and memory warnings, the loading screen and
// the console lines.
#include "Engine/Framework/Game.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Core/CoreConfig.h"
#include "Core/CoreInit.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/Semaphore.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Framework/GameProbe.h"
#include "Engine/UI/ConsoleScreen.h"
#include "iPhone/BrenilAnalytics.h"
#include "iPhone/ExternalAnalyticsEvent.h"
#include "Engine/Graphics/PostprocessManager.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTriggerSupport.h"
#include "Engine/Framework/GameCameraController.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Multiplayer/MultiplayerEngine.h"
#include "Engine/Framework/MobileDeviceEntry.h"
#include "Engine/Multiplayer/NetworkClock.h"
#include "Engine/Effects/Physics.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Behaviour/SequenceSystem.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Scene/SceneParametersEntity.h"
#include "Engine/Renderer/ScreenLayout.h"
#include "Engine/Framework/ScriptScheduler.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/VideoEngine.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIScreen.h"

// Init hands the renderer the address of this object and copies its values into the Game, so it
// has to outlive every run of the game.
OutlineParams gDefaultOutlineParams;

namespace
{
std::atomic<bool> gAppDeactivationOnBackPressed{false};

// The first start-up failure, kept for the host's exit code.
std::atomic<bool> gStartupFinished{false};
// Guards gStartupFailure, whose first byte stays 0 until a failure is stored.
CriticalSection gStartupFailureLock;
char gStartupFailure[256] = {};

// The copy comes from CountedMalloc and must be freed with MemoryFree. Null gives null, while an
// empty text gives a one-byte copy.
char* CopyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(CountedMalloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

double SecondsSince(const Time& start) { return static_cast<double>((Game::Now() - start).Ticks) / Timer::TicksPerSecond; }

// Seconds since the process started (the clock's start time).
double SecondsSinceProgramStart() { return static_cast<double>(Game::Now().Ticks) / Timer::TicksPerSecond; }

// Touch points in the view's unit square become points of the letterboxed
// viewport: offset by minus its origin, scaled by 1 / its size.
void ApplyViewportCorrection(GameInput& input, const ScreenLayout& layout)
{
    // A fraction of 0 falls back to scale 1 instead of dividing by zero. For a viewport 0.75 wide
    // that starts at 0.125, the offset is -0.125 and the scale 1.333, so a touch at 0.5 stays at
    // 0.5.
    const float scaleX = layout.ViewportWidthFraction > 0.0f ? 1.0f / layout.ViewportWidthFraction : 1.0f;
    const float scaleY = layout.ViewportHeightFraction > 0.0f ? 1.0f / layout.ViewportHeightFraction : 1.0f;
    input.SetViewportCorrection(-layout.ViewportLeft, -layout.ViewportTop, scaleX, scaleY);
    GameProbe::SetViewport(layout.ViewportLeft, layout.ViewportTop, layout.ViewportWidthFraction,
                           layout.ViewportHeightFraction);
}

bool BinaryDataMode()
{
    // Without a core config the answer is no: LoadPendingScene then reads no scene file, and
    // memory warnings unload nothing.
    CoreConfig* config = GetCoreConfig();
    return config && config->IsStandaloneBuild();
}
}  // namespace

// ---------------------------------------------------------------------------
// Start-up and shutdown

void Game::Init(void* windowHandle, uint32_t screenWidth, uint32_t screenHeight, GameDelegate* gameDelegate,
                uint32_t reserved1, uint32_t reserved2)
{
    (void)windowHandle;
    (void)reserved1;
    (void)reserved2;
    // Close clears Active, so a restart needs a Close before the next Init.
    BR_ASSERT(!Active);
    // Stays set until the last line of Init, so that no touch reaches a game that is only half set
    // up.
    GameInput::SetInputBlocked(true);

    gPhysics.Init();
    QualitySettingsHook();

    HardwareCursorEnabled = false;
    Delegate = gameDelegate;
    if (Delegate && Delegate->IsAnalyticsEnabled() && !BrenilAnalytics::IsInitialized())
        BrenilAnalytics::Init();
    gBrenilRenderer.SetGameDelegate(gameDelegate);
    // Hidden meshes turned by a targeting animation animate each logic step.
    SetMeshAnimationFunctions(&MeshEntity::AnimateEntity, &MeshEntity::ReplicateEntity);
    gBrenilRenderer.SetOutlineParameters(&gDefaultOutlineParams);

    OutlineParams = gDefaultOutlineParams;
    BlockRenderingMask = 0;
    if (EngineConfig* config = gBrenilEngine.GetConfig())
        gProfiler.SetEnabledSet(config->InGameProfilers);

    GameConsole::SetCallback(&Game::ConsolePrinter);
    GameConsole::SetFrameCounterProvider(&Game::ProvideFrameCounters);

    ScreenWidth = screenWidth;
    ScreenHeight = screenHeight;
    UIScreen::SetScreenResolution(static_cast<float>(screenWidth), static_cast<float>(screenHeight), true, true);

    // Set ahead of the delegate's callbacks below, which therefore already see an active game.
    Active = true;
    QuitRequested = false;
    Input->Init();
    ApplyViewportCorrection(*Input, gBrenilRenderer.GetComputedScreenLayout());

    // May be left from an earlier run; deleting null does nothing.
    delete CameraController;
    CameraController = new GameCameraController(screenWidth, screenHeight);
    UserPaused = false;
    GameTimer.Reset();
    GameplayTimer.Reset();
    SmoothGameTimer.Reset();
    SmoothGameplayTimer.Reset();

    BR_ASSERT(!ConsoleScreen);
    // Comes before OnLoadMainScript, the first delegate call below that is meant to bring in
    // scripts.
    CreateScriptSchedulers();
    // Entities initialised from here on take part in trigger checks.
    EntityTriggerSupport::EnableTriggerChecks();

    if (Delegate)
        Delegate->OnLoadMainScript();
    // A restart after a scene was loaded starts with no sequences.
    if (gEntityManager.GetSceneFileName())
        gSequenceSystem.SetEnabled(true);
    if (Delegate)
        Delegate->OnInit();
    // The delegate sees a fixed order: main script, OnInit, entity initialisation, OnAfterInit.
    // The flags are 0 because no scene request lies behind this call.
    InitEntities(0);
    if (Delegate)
        Delegate->OnAfterInit();
    CameraController->Update();

    if (BinaryDataMode() && LoadingUIScreen.Get())
        ShowLoadingScreen();

    // The scripts and entities above took real time. Resetting the clocks again here keeps the
    // first frame from seeing it as one long step.
    const Time now = Now();
    GameTimer.ResetTime();
    GameplayTimer.ResetTime();
    ResetFrameClocks(now);
    FrameTimeScale = 1.0f;
    TimeMultiplier.Start(gEngineTimer.GetSystemTime(), 1.0f, FLOATTRANSITION_LINEAR, 0.0f);

    BR_ASSERT(!ConsoleCommandToExecute);
    // Builds with assertions reported (level 2) get the in-game console.
    if (gAssertionsEnabled == 2)
        ConsoleScreen = new ::ConsoleScreen();
    GameInput::SetInputBlocked(false);
}

// Makes the next frame measure its time from now. The history is emptied too, so that frame times
// from before a load do not mix with those after it.
void Game::ResetFrameClocks(const Time& now)
{
    LastFrameTime = now;
    LogicTime = now;
    LastNetworkTime = gNetworkClock.GetTime();
    // Relaxed order will do, since the counters publish no other data.
    UIFrameCounter.store(0, std::memory_order_relaxed);
    LogicStepCounter.store(0, std::memory_order_relaxed);
    for (float& entry : FrameTimeHistory)
        entry = 0.0f;
}

// Takes the game down in dependency order: the delegate agrees, sequences and scene go, the
// delegate gets its last callback, and only then are the camera, screens, console and schedulers
// released.
void Game::Close()
{
    GameConsole::Print(1, 2, "Game closing...");
    // The game's text values go; texts that share the body stay bound to it.
    gDefaultReplacementContainer.Clear(false);
    if (LoadingUIScreen.Get() || LoadingScreenShown)
        TurnLoadingScreenOff();
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        gVideoEngine.Stop();
    gBrenilRenderer.FlushTasks(false);

    // The delegate may hold the close up for a while, never for ever.
    const Time start = Now();
    while (Delegate && !Delegate->CanClose() && SecondsSince(start) < CLOSE_TIMEOUT)
        Sleep(10);

    // Sequences stop while the scene they act on is still there, and before OnClose.
    gSequenceSystem.StopAllSequences(true, false, NameString());
    // Without a prior Init, or on a second Close, the delegate gets neither OnClose nor
    // OnAfterClose, but the cleanup still runs.
    if (Active && Delegate)
        Delegate->OnClose();

    SceneParametersEntity::DeactivateOverrideParams();
    // Delayed entities are dealt with before NewScene replaces the scene they belong to.
    ProcessDelayedEntities(true);
    if (gSoundEngine.IsRunning())
    {
        gSoundEngine.StopSound(~0u, 0, 0.8f);
        gSoundEngine.SetChannelFrequencyRatio(-1, 1.0f, 3.0f, 0);
    }
    if (gEntityManager.IsInitialized())
        gEntityManager.NewScene();
    EntityTriggerSupport::ClearTriggerTable();

    if (Active && Delegate)
        Delegate->OnAfterClose();
    Active = false;
    // The renderer keeps no delegate of a closed game: a renderer started
    // later would call into whatever the delegate's memory holds by then.
    gBrenilRenderer.SetGameDelegate(nullptr);

    TickEntities.Reset();
    MPPropsEntities.Reset();
    delete CameraController;
    CameraController = nullptr;
    // Screens go after OnAfterClose, so the delegate can still reach them in its last callback.
    ScreenStack.Clear(true);
    UIElement::DisableUIMemoryGuard();
    PreFSEUIScreen.Reset();
    LoadingUIScreen.Reset();
    if (ConsoleScreen)
        ConsoleScreen->Release();
    // Must be null before FlushConsoleLines runs, which then frees the waiting lines instead of
    // appending them to a released screen.
    ConsoleScreen = nullptr;
    // Detached before the flush, since a line queued afterwards would keep its text allocated. The
    // closing message below therefore does not reach the in-game console.
    GameConsole::SetCallback(nullptr);
    GameConsole::SetFrameCounterProvider(nullptr);
    FlushConsoleLines();
    MemoryFree(ConsoleCommandToExecute);
    ConsoleCommandToExecute = nullptr;
    MemoryFree(PendingSceneName);
    PendingSceneName = nullptr;
    SceneRequestPending = false;
    // The semaphore belongs to whoever called SwitchScene, so the pointer is only dropped, not
    // freed.
    PendingSceneSemaphore = nullptr;
    ReleaseScriptSchedulers();

    BrenilAnalytics::Close();
    gPhysics.Close();
    if (EngineConfig* config = gBrenilEngine.GetConfig())
        gProfiler.SetEnabledSet(config->EditorProfilers);
    HardwareCursorEnabled = true;
    GameConsole::Print(1, 2, "Game closed");
}

void Game::Quit()
{
    GameConsole::Print(1, 2, "gGame::Quit");
    // Only the first call reaches the delegate. The flag is set before OnQuit, so a Quit from
    // inside that callback returns at once; Init clears it again.
    if (QuitRequested)
        return;
    QuitRequested = true;
    if (Delegate)
        Delegate->OnQuit();
}

// ---------------------------------------------------------------------------
// Scene switches

void Game::SwitchScene(const char* sceneName, uint32_t flags, uint32_t variation, Semaphore* semaphore)
{
    // Only records the request; LoadPendingScene carries it out later. A newer accepted request
    // replaces one still waiting.
    const int variationCount = gProjectConfig.SceneVariations.Size();
    // 255 stands for no variation. With 3 variations, 7 is clamped to 2; with none defined, any
    // value becomes 255.
    if (variation == 255 || variationCount == 0)
        variation = 255;
    else if (variation > static_cast<uint32_t>(variationCount - 1))
        variation = static_cast<uint32_t>(variationCount - 1);

    MemoryFree(PendingSceneName);
    PendingSceneName = nullptr;
    if (Delegate && !Delegate->OnSceneRequest(sceneName))
        return;

    // Copied because the caller's text need not live until the switch. An empty name is stored as
    // null, which empties the old scene and loads nothing in its place.
    PendingSceneName = (sceneName && sceneName[0]) ? CopyText(sceneName) : nullptr;
    PendingSceneSemaphore = semaphore;
    // Narrowed to 8 bits, so request flags must stay below 256.
    PendingSceneFlags = static_cast<uint8_t>(flags);
    PendingSceneVariation = static_cast<uint8_t>(variation);
    SceneRequestPending = true;
}

bool Game::IsLastSwitchedSceneEqual(const char* name) const
{
    // LoadPendingScene keeps the name after the switch, so this also answers for a scene that is
    // already loaded. A null name equals an empty one.
    const char* last = PendingSceneName ? PendingSceneName : "";
    return std::strcmp(last, name ? name : "") == 0;
}

void Game::ReportStartupFailure(const char* text)
{
    // Once the first scene switch has finished, reports are dropped here without taking the lock.
    if (gStartupFinished.load(std::memory_order_acquire) || !text || !*text)
        return;
    ScopedCriticalSection lock(gStartupFailureLock);
    // The first text wins and later ones are ignored. snprintf cuts it to 255 characters plus the
    // terminator.
    if (!gStartupFailure[0])
        std::snprintf(gStartupFailure, sizeof(gStartupFailure), "%s", text);
}

void Game::GetStartupFailure(char* out, uint32_t outSize)
{
    if (!out || outSize == 0)
        return;
    ScopedCriticalSection lock(gStartupFailureLock);
    // An empty result means that no failure was stored. The text is cut to outSize - 1 characters
    // and ends with a terminator.
    std::snprintf(out, outSize, "%s", gStartupFailure);
}

// Does the whole switch in one blocking call: the old scene goes, the loading screen comes up, the
// new scene is read and initialised, the caller's semaphore is awaited and the clocks restart. The
// delegate is called between these steps, so moving one changes what its callbacks find.
void Game::LoadPendingScene()
{
    if (!SceneRequestPending)
        return;
    GameInput::SetInputBlocked(true);
    // Set anew for each switch. Code that runs during the switch can clear it, and the check near
    // the end goes by the result.
    CurrentSceneIsGameplay = true;
    const Time start = Now();
    const char* name = PendingSceneName;
    const uint32_t flags = PendingSceneFlags;

    if (Delegate)
        Delegate->OnSwitchScene(name);
    // Delayed and networked entities go first, so that OnSwitchSceneAfterNetEntitiesDestroyed
    // finds the rest of the old scene still in place.
    ProcessDelayedEntities(true);
    gEntityManager.NetDestroyScene();
    if (Delegate)
        Delegate->OnSwitchSceneAfterNetEntitiesDestroyed();

    ShowLoadingScreen();
    SceneVariation = PendingSceneVariation;
    gSceneVariation = SceneVariation;

    // Outside a standalone build no file is read, but the steps after this block still run:
    // timers, callbacks, entity initialisation and the wait.
    if (BinaryDataMode())
    {
        // The old scene is emptied before the garbage collection and the template check below,
        // because templates it still used would not count as unused.
        gEntityManager.NewScene();
        gPhysics.OnSceneLoaded();
        gLua.GarbageCollect(true);
        gSceneParameters.LoadLightmaps(name, PendingSceneVariation);
        if (!(flags & NEWSCENEREQUEST_NORESOURCEEVICTION))
            gTemplateManager.UnloadUnusedTemplates();

        // The loader hands back the scene file's size with its bytes, so that
        // they are read bounded.
        uint32_t sceneSize = 0;
        // Still null after the flush when there was no name, when the loader was not running or
        // when it read nothing; each of these ends in the branch without scene data.
        char* sceneData = nullptr;
        gBrenilRenderer.FlushTasks(false);
        // Loader work is posted only while the loader runs: a request left in
        // its queue would run at a later start, writing into a dead slot.
        if (name && gResourceManager.IsRunning())
        {
            gResourceManager.PreloadResourceList(name, "ResList", "scenes");
            gResourceManager.ReadFile(&sceneData, name, "BinaryScene", "scenes", &sceneSize);
        }
        gBrenilRenderer.FlushTasks(false);
        // ReadFile fills sceneData and sceneSize through their addresses. The flush waits for that
        // work, so neither may be read before this line.
        gResourceManager.Flush();
        // The file reader keeps no statistics of its own on this host.
        GameConsole::Print(0, 2,
                           "Resource preloaded in %f sec. Decompression time: %f, wait for read time: %f, read time: %f, "
                           "read bytes: %fMiB, seeks: %d",
                           SecondsSince(start), 0.0, 0.0, 0.0, sceneData ? sceneSize / 1048576.0 : 0.0, 0);

        if (sceneData)
        {
            Time step = Now();
            gTemplateManager.LoadOptimizedTemplates(name, "scenes", SceneVariation);
            GameConsole::Print(0, 2, "Optimized templates loaded in %f sec", SecondsSince(step));
            step = Now();
            char source[300];
            std::snprintf(source, sizeof(source), "scene scenes/%s", name);
            RTTIReadSource reading(source);
            // NewScene has already emptied the scene above, hence the flag against doing so again.
            // The size lets the reader stop at the end of the bytes.
            gEntityManager.LoadBinaryScene(sceneData, sceneSize,
                                           SCENELOADFLAG_KEEPTILEMAP | SCENELOADFLAG_NONEWSCENE | SCENELOADFLAG_SEQUENCES,
                                           0, SceneVariation);
            GameConsole::Print(0, 2, "Scene deserialized in %f sec", SecondsSince(step));
            // The bytes belong to this method and are freed whether or not the scene was accepted.
            // Nothing below may use them.
            delete[] sceneData;
            // A refused scene has no scene name, so its scene scripts do not run.
            if (gEntityManager.GetLastLoadSucceeded())
            {
                gEntityManager.SetSceneFileName(name);
                QualitySettingsHook();
            }
            else
            {
                gEntityManager.SetSceneFileName(nullptr);
                ReportStartupFailure("Binary scene is corrupt; scene not loaded");
            }
        }
        else
        {
            gEntityManager.SetSceneFileName(nullptr);
            if (name)
            {
                // The loader hands back nothing for a missing or empty file.
                if (FileSystem::FileExists(name, "BinaryScene", "scenes"))
                    GameConsole::PrintError(2, "Binary scene is corrupt (empty or unreadable file); scene not loaded");
                else
                    GameConsole::PrintError(2, "Unable to open file for reading (scenes/%s)", name);
                ReportStartupFailure("scene not loaded");
            }
        }
    }

    // The load time must not count as game time for the callbacks and the entity initialisation
    // that follow.
    GameTimer.ResetTime();
    GameplayTimer.ResetTime();
    SmoothGameTimer.ResetTime();
    SmoothGameplayTimer.ResetTime();
    GameConsole::Print(0, 2, "Scene data loaded in %f seconds (%f since program start)", SecondsSince(start),
                       SecondsSinceProgramStart());

    if (Delegate)
        Delegate->OnDuringSwitchScene();
    InitEntities(flags);
    if (Delegate)
        Delegate->OnAfterSwitchScene();

    // Lets the work started by the initialisation finish before the loading screen can go.
    gBrenilRenderer.FlushTasks(false);
    gResourceManager.Flush();
    ProcessDelayedEntities(true);
    gLua.GarbageCollect(true);

    // Records that the wait below already took the loading screen down, so that it is not hidden a
    // second time.
    bool hidden = false;
    if (Semaphore* semaphore = PendingSceneSemaphore)
    {
        // With this flag the wait comes first and rendering is switched on only after it.
        if (flags & NEWSCENEREQUEST_DISPLAYLOADINGSCREENDURINGINITIALIZATION)
        {
            semaphore->Wait();
            gBrenilRenderer.SetRenderingEnabled(true);
        }
        else if (!LoadingUIScreen.Get() || (flags & NEWSCENEREQUEST_KEEPLOADINGSCREENAFTERSWITCH))
        {
            // There is no loading screen to remove, or it has to stay, so a plain wait is enough.
            semaphore->Wait();
        }
        else if (!semaphore->TimedWait(0.0f))
        {
            // Reached when the semaphore was not ready at once: the screen goes first and the wait
            // follows. Had the zero-length wait succeeded, it would have used up the signal, and a
            // second Wait would block; so that case does nothing more.
            HideLoadingScreen();
            hidden = true;
            semaphore->Wait();
        }
    }
    else if (flags & NEWSCENEREQUEST_DISPLAYLOADINGSCREENDURINGINITIALIZATION)
    {
        // Nothing to wait for: rendering resumes at once.
        gBrenilRenderer.SetRenderingEnabled(true);
    }

    if (CameraController)
        CameraController->Update();
    // A frame of the new scene, with the camera updated just above, is scheduled before the
    // loading screen is hidden.
    gBrenilRenderer.ScheduleFrame(gEngineTimer.GetSystemTime().Ticks, gEngineTimer.GetElapsedSystemTime(),
                                  SmoothGameTimer.GetGameTime().Ticks, SmoothGameTimer.GetElapsedGameTime(),
                                  SmoothGameplayTimer.GetGameTime().Ticks, SmoothGameplayTimer.GetElapsedGameTime(), 0);

    if (!(flags & NEWSCENEREQUEST_KEEPLOADINGSCREENAFTERSWITCH) && !hidden)
        HideLoadingScreen();

    // Neither Init nor Close clears FirstGameplaySceneLoaded, so a restart of the game does not
    // report it again.
    if (CurrentSceneIsGameplay && !FirstGameplaySceneLoaded)
    {
        if (Delegate)
            Delegate->OnFirstGameplaySceneLoaded();
        FirstGameplaySceneLoaded = true;
    }
    if (Delegate)
        Delegate->OnSceneSwitchFinished();

    // A second reset, because the initialisation and the semaphore wait since the first one would
    // otherwise show up as elapsed game time.
    GameTimer.ResetTime();
    GameplayTimer.ResetTime();
    SceneRequestPending = false;
    PendingSceneSemaphore = nullptr;
    ResetFrameClocks(Now());

    GameConsole::Print(0, 2, "Scene switched in %f seconds (%f since program start)", SecondsSince(start),
                       SecondsSinceProgramStart());
    // The first scene switch ends the start-up; later failures do not count.
    gStartupFinished.store(true, std::memory_order_release);
    GameInput::SetInputBlocked(false);
    gBrenilRenderer.InsertSyncPoint();
    PendingSceneFlags = 0;
    PendingSceneVariation = 0;
}

// ---------------------------------------------------------------------------
// Activation and memory warnings

void Game::UnloadTextureData()
{
    if (gResourceManager.IsInitialized())
        gResourceManager.UnloadResourceData(1, 1);
}

// The overlay and the background state have separate flags and may overlap. Each flag makes a
// repeated call skip its own branch, while the memory check at the end runs for both kinds.
void Game::OnDeactivate(bool overlay)
{
    bool deactivated = false;
    if (overlay)
    {
        if (!OverlayShown)
        {
            OverlayShown = true;
            Input->CancelAllTaps(true);
            if (Delegate)
                Delegate->OnAppDeactivate(true);
            deactivated = true;
        }
    }
    else if (!AppInactive)
    {
        AppInactive = true;
        GameConsole::Print(0, 2, "Deactivating the app");
        // Time spent in the background is no part of an analytics event.
        ExternalAnalyticsEvent::Pause();
        if (gSoundEngine.IsRunning())
        {
            gSoundEngine.FadeMasterVolume(0, 0.0f, 1.0f);
            // The sound engine may enter its wait mode only if sleeping is enabled, no multiplayer
            // command is still unprocessed and the delegate agrees. OnActivate sets the mode back
            // to 0.
            const bool commandsPending = gMultiplayerEngine && !gMultiplayerEngine->AreAllCommandsProcessed();
            if (SleepEnabled && !commandsPending && (!Delegate || Delegate->CanSleep()))
                gSoundEngine.SetWaitMode(1);
            gSoundEngine.Suspend();
        }
        Input->CancelAllTaps(false);
        if (Delegate)
            Delegate->OnAppDeactivate(false);
        deactivated = true;
    }
    (void)deactivated;

    // The warning flag is not cleared here, so after one warning later deactivations unload again.
    // ResourcesUnloaded limits that to once until the data is reloaded.
    if (MemoryWarningReceived && !ResourcesUnloaded && BinaryDataMode() &&
        (!Delegate || Delegate->CanUnloadResourcesOnMemoryWarning()))
    {
        if (!overlay)
        {
            UnloadTextureData();
            ResourcesUnloaded = true;
        }
        else
        {
            GameConsole::Print(0, 2, "Unloading resources on deactivation");
            // Under an overlay the loading screen covers the unload, and both the loader and the
            // renderer are drained before it is taken away again.
            ShowLoadingScreen();
            UnloadTextureData();
            if (gResourceManager.IsInitialized())
                gResourceManager.Flush();
            gBrenilRenderer.FlushTasks(true);
            HideLoadingScreen();
            ResourcesUnloaded = true;
        }
    }
}

void Game::ReloadUnloadedResources()
{
    if (!ResourcesUnloaded)
        return;
    GameConsole::Print(0, 2, "Loading unloaded resources");
    // A fade begun before the deactivation would leave the screen see-through.
    if (UIScreen* screen = LoadingUIScreen.Get())
    {
        screen->RemoveAllActions(-1);
        screen->SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    }
    ShowLoadingScreen();
    if (gResourceManager.IsInitialized())
    {
        gResourceManager.ReloadUnloadedResourceData(1);
        // Waits for the data to be back, so that the loading screen does not uncover a scene
        // without its resources.
        gResourceManager.Flush();
    }
    ResourcesUnloaded = false;
    HideLoadingScreen();
}

void Game::OnActivate(bool overlay)
{
    if (overlay)
    {
        // An activation without a matching deactivation is ignored, here and in the check of
        // AppInactive below.
        if (!OverlayShown)
            return;
        OverlayShown = false;
        // The reload waits until the overlay and the background state are both over. If the
        // overlay closes while the app is inactive, nothing is loaded here, and the later
        // activation does it.
        if (!AppInactive)
            ReloadUnloadedResources();
        if (Delegate)
            Delegate->OnAppActivate(true);
        return;
    }
    if (!AppInactive)
        return;
    AppInactive = false;
    GameConsole::Print(0, 2, "Activating the app");
    if (gSoundEngine.IsRunning())
    {
        // Undoes OnDeactivate: the engine runs again before its volume is faded back up.
        gSoundEngine.Resume();
        gSoundEngine.FadeMasterVolume(0, 1.0f, 1.0f);
        gSoundEngine.SetWaitMode(0);
    }
    if (!OverlayShown)
        ReloadUnloadedResources();
    ExternalAnalyticsEvent::Unpause();
    if (Delegate)
        Delegate->OnAppActivate(false);
    // The blurred background behind the UI was taken before the pause.
    if (gPostprocessManager.IsInitialized())
        gPostprocessManager.RequestBlurredImageRefresh(2.0f);
    // Before Init and after Close there is no camera controller, so nothing can be drawn.
    if (Active && CameraController)
        Render(true);
}

void Game::OnMemoryWarning()
{
    // In the foreground the warning is only remembered, and the unload happens at the next
    // OnDeactivate. When the game is already covered or inactive, it happens right here.
    MemoryWarningReceived = true;
    GameConsole::Print(0, 2, "Memory warning!");
    if ((OverlayShown || AppInactive) && !ResourcesUnloaded && BinaryDataMode() &&
        (!Delegate || Delegate->CanUnloadResourcesOnMemoryWarning()))
    {
        ShowLoadingScreen();
        UnloadTextureData();
        ResourcesUnloaded = true;
        HideLoadingScreen();
    }
}

void Game::OnBackPressed()
{
    GameConsole::Print(0, 2, "Game::OnBackPressed");
    if (Delegate)
        Delegate->OnBackPressed();
}

void Game::OnScreenResolutionChanged(uint32_t value, uint32_t width, uint32_t height, bool skipLayout)
{
    (void)value;
    // Zero means that no change is requested, so a waiting request counts as settled by whatever
    // size arrived.
    RequestedScreenWidth = RequestedScreenHeight = 0;
    ScreenWidth = width;
    ScreenHeight = height;
    // With skipLayout the touch correction stays as it was; the UI resolution and the delegate are
    // updated either way.
    if (!skipLayout)
    {
        ScreenLayout layout;
        gBrenilRenderer.ComputeScreenLayout(width, height, true, true, layout);
        if (gResourceManager.IsInitialized())
            gResourceManager.EvictResources(8, 1, 0, 0);
        ApplyViewportCorrection(*Input, layout);
    }
    UIScreen::SetScreenResolution(static_cast<float>(width), static_cast<float>(height), true, true);
    if (Delegate)
        Delegate->OnScreenResolutionChanged();
}

void Game::RequestScreenResoultionChange(uint32_t width, uint32_t height)
{
    // A zero in either value is ignored, because 0 is the mark for no request. The size is only
    // stored here, for GetRequestedScreenResolution to hand out.
    if (width && height)
    {
        RequestedScreenWidth = width;
        RequestedScreenHeight = height;
    }
}

void Game::GetRequestedScreenResolution(uint32_t& width, uint32_t& height) const
{
    width = RequestedScreenWidth;
    height = RequestedScreenHeight;
}

void Game::OnKeyChar(uint32_t character)
{
    // The console key opens and closes the console; while it is open it
    // takes every key.
    if (ConsoleScreen && !LoadingScreenShown)
    {
        ::ConsoleScreen* console = static_cast<::ConsoleScreen*>(ConsoleScreen);
        if (character == 96)
        {
            // Works whether the console is open or closed, and the key itself is neither typed
            // into it nor passed on.
            console->Toggle();
            return;
        }
        if (console->IsActive())
        {
            console->TypeCharacter(character);
            return;
        }
    }
    // The UI sees the character first, but it is queued for the delegate whether or not a screen
    // made use of it.
    ScreenStack.ProcessKeyEvent(character);
    Input->OnKeyChar(character);
}

// ---------------------------------------------------------------------------
// Loading screen and UI screens

void Game::SetLoadingUIScreen(UIScreen* screen, bool showNow, bool rendererFlag, bool temporaryResources)
{
    // Remembered for later calls, because ShowLoadingScreen and TurnLoadingScreenOff hand the same
    // value to the renderer.
    TemporaryLoadingScreenResources = temporaryResources;
    if (LoadingUIScreen.Get() != screen)
        LoadingUIScreen = SafePointer<UIScreen>(screen);
    if (showNow)
    {
        // Without showNow the new screen is only stored, and what the renderer shows stays as it
        // is. With showNow, a null screen takes the current one down.
        gBrenilRenderer.SetLoadingScreen(screen, rendererFlag, temporaryResources);
        LoadingScreenShown = screen != nullptr;
    }
}

void Game::ShowLoadingScreen()
{
    // Without a loading screen nothing is shown and the flag is left alone, so callers need not
    // check for one.
    if (UIScreen* screen = LoadingUIScreen.Get())
    {
        gBrenilRenderer.SetLoadingScreen(screen, true, TemporaryLoadingScreenResources);
        LoadingScreenShown = true;
    }
}

void Game::TurnLoadingScreenOff()
{
    // Only the renderer lets go of the screen; LoadingUIScreen keeps it, so it can be shown again.
    gBrenilRenderer.SetLoadingScreen(nullptr, true, TemporaryLoadingScreenResources);
    LoadingScreenShown = false;
}

void Game::HideLoadingScreen()
{
    // The screens of this build do not fade, so the screen goes at once.
    if (LoadingScreenShown)
        TurnLoadingScreenOff();
}

void Game::SetActiveUIScreen(UIScreen* screen)
{
    ScreenStack.Clear(false);
    // Null leaves the stack empty, which is how all screens are taken down.
    if (screen)
        ScreenStack.PushScreen(screen);
}

void Game::AppendUIScreen(UIScreen* screen)
{
    if (screen)
        ScreenStack.PushScreen(screen);
}

// ---------------------------------------------------------------------------
// Console lines. The log calls its callback on the thread that logs, so the
// lines wait here for the game thread.

void Game::ConsolePrinter(uint8_t severity, uint8_t channel, const char* text)
{
    (void)channel;
    const Vector color = severity >= 4 ? Vector(1.0f, 0.0f, 0.0f, 1.0f)
                                       : severity == 3 ? Vector(1.0f, 1.0f, 0.0f, 1.0f) : Vector(0.5f, 0.5f, 0.5f, 1.0f);
    gGame.QueueConsoleLine(text, color);
}

void Game::ProvideFrameCounters(uint32_t& logicStepCounter, uint32_t& uiFrameCounter)
{
    logicStepCounter = gGame.GetLogicStepCounter();
    uiFrameCounter = gGame.GetUIFrameCounter();
}

void Game::QueueConsoleLine(const char* text, const Vector& color)
{
    if (!text)
        return;
    ScopedCriticalSection lock(ConsoleLinesLock);
    // A full queue gives up its oldest line, so memory stays bounded when the game thread does not
    // flush for a while.
    if (ConsoleLines.Size() >= MAX_CONSOLE_LINES)
    {
        // The line owns its text, and removing the entry does not free it.
        MemoryFree(ConsoleLines[0].Text);
        ConsoleLines.Remove(0);
    }
    // The text is copied because the log's own buffer need not outlive the callback.
    ConsoleLines.Add(ConsoleLine{CopyText(text), color});
}

int Game::GetQueuedConsoleLineCount()
{
    ScopedCriticalSection lock(ConsoleLinesLock);
    return ConsoleLines.Size();
}

void Game::FlushConsoleLines()
{
    DynArray<ConsoleLine> lines;
    {
        ScopedCriticalSection lock(ConsoleLinesLock);
        if (ConsoleLines.IsEmpty())
            return;
        // The lines are moved out under the lock and appended after it is released. Logging
        // threads are not held up, and a message logged while appending goes into the emptied
        // queue, not into the list being walked.
        lines = std::move(ConsoleLines);
        ConsoleLines.Clear();
    }
    for (ConsoleLine& line : lines)
    {
        // Inside Game the plain name is the member, so the class needs the leading colons. Without
        // a console the lines are only freed.
        if (ConsoleScreen)
            static_cast<::ConsoleScreen*>(ConsoleScreen)->AppendLine(line.Text, line.Color);
        MemoryFree(line.Text);
    }
}

void Game::SetConsoleCommandToExecute(const char* command)
{
    // Frees a command that was not yet run, so the latest one wins; null just clears it.
    MemoryFree(ConsoleCommandToExecute);
    ConsoleCommandToExecute = CopyText(command);
}

// ---------------------------------------------------------------------------
// Script interface helpers

void Game::SetUserPause(bool pause)
{
    // A repeated call with the same value returns here, so the timers hear of real changes only.
    // All of them are paused together, which keeps game and gameplay time in step.
    if (UserPaused == pause)
        return;
    UserPaused = pause;
    GameTimer.Pause(pause);
    GameplayTimer.Pause(pause);
    SmoothGameTimer.Pause(pause);
    SmoothGameplayTimer.Pause(pause);
}

void Game::SetOutlineMaskStr(const char* text)
{
    unsigned int value = 0;
    // The text is hexadecimal, with or without 0x: "FF00" gives 65280. Null or unreadable text
    // leaves the mask as it was.
    if (text && std::sscanf(text, "%x", &value) == 1)
        OutlineMask = value;
}

void Game::EnableAppDeactivationOnBackPressed(bool enable) { gAppDeactivationOnBackPressed.store(enable); }

bool Game::IsAppDeactivationOnBackPressedEnabled() { return gAppDeactivationOnBackPressed.load(); }

// This notice and the three below only pass the call on; without a delegate they do nothing.
void Game::OnMainMenuEntered()
{
    if (Delegate)
        Delegate->OnMainMenuEntered();
}

void Game::OnMainMenuLeft()
{
    if (Delegate)
        Delegate->OnMainMenuLeft();
}

void Game::OnAfterMainMenuSceneLoaded()
{
    if (Delegate)
        Delegate->OnAfterMainMenuSceneLoaded();
}

void Game::OnBeforeMainMenuSceneUnloaded()
{
    if (Delegate)
        Delegate->OnBeforeMainMenuSceneUnloaded();
}
