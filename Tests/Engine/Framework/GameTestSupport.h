// A game delegate that writes every hook it receives into one line of text,
// a clock the test moves by hand, and a fixture that starts and closes the
// Game around each test with both.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/GameInput.h"

// Hooks are appended as "Name " (with the argument where one matters).
class RecordingDelegate : public GameDelegate
{
public:
    bool UsesFixedTimeStep() override { return FixedStep; }
    bool CanClose() override
    {
        ++CanCloseCalls;
        return CanCloseCalls > RefusedCloses;
    }
    bool CanUnloadResourcesOnMemoryWarning() override { return CanUnload; }
    bool CanSleep() override { return true; }
    void OnLoadMainScript() override { Add("OnLoadMainScript"); }
    void OnInit() override
    {
        Add("OnInit");
        BlockedDuringInit = GameInput::IsInputBlocked();
    }
    void OnAfterInit() override { Add("OnAfterInit"); }
    void OnQuit() override { Add("OnQuit"); }
    void OnClose() override { Add("OnClose"); }
    void OnAfterClose() override { Add("OnAfterClose"); }
    bool OnSceneRequest(const char* name) override
    {
        Add(std::string("OnSceneRequest(") + (name ? name : "") + ")");
        return AcceptScenes;
    }
    void OnSwitchScene(const char* name) override
    {
        Add(std::string("OnSwitchScene(") + (name ? name : "") + ")");
        BlockedDuringSwitch = GameInput::IsInputBlocked();
    }
    void OnSwitchSceneAfterNetEntitiesDestroyed() override { Add("OnSwitchSceneAfterNetEntitiesDestroyed"); }
    void OnDuringSwitchScene() override { Add("OnDuringSwitchScene"); }
    void OnAfterSwitchScene() override { Add("OnAfterSwitchScene"); }
    void OnSceneSwitchFinished() override { Add("OnSceneSwitchFinished"); }
    void OnFirstGameplaySceneLoaded() override { Add("OnFirstGameplaySceneLoaded"); }
    void OnAppActivate(bool overlay) override { Add(overlay ? "OnAppActivate(overlay)" : "OnAppActivate"); }
    void OnAppDeactivate(bool overlay) override { Add(overlay ? "OnAppDeactivate(overlay)" : "OnAppDeactivate"); }
    void OnEntityCreatedInGame(Entity*) override
    {
        // Logged once per run of entities.
        ++EntitiesCreated;
        if (Log.size() < 8 || Log.compare(Log.size() - 8, 8, "Created ") != 0)
            Add("Created");
    }
    void OnEndOfTick() override { Add("OnEndOfTick"); }
    void OnTick() override
    {
        Add("OnTick");
        Steps.push_back(gGame.GameTimer.GetElapsedGameTime());
    }
    void OnSmoothTick() override { Add("OnSmoothTick"); }
    void OnAfterTick() override { Add("OnAfterTick"); }
    void OnPauseTick() override
    {
        Add("OnPauseTick");
        Steps.push_back(gGame.GameTimer.GetElapsedGameTime());
    }
    void OnTickInput() override { Add("OnTickInput"); }
    void OnInputEvent(uint32_t type, uint32_t value) override
    {
        Add("OnInputEvent(" + std::to_string(type) + "," + std::to_string(value) + ")");
    }
    void OnInputConfigChanged() override { Add("OnInputConfigChanged"); }
    void OnBackPressed() override { Add("OnBackPressed"); }
    void OnScreenResolutionChanged() override { Add("OnScreenResolutionChanged"); }
    void OnCloudKeyValueChanged() override { Add("OnCloudKeyValueChanged"); }

    void Add(const std::string& hook)
    {
        if (Recording)
            Log += hook + " ";
    }
    // The log since the last call, then cleared.
    std::string Take()
    {
        std::string text = Log;
        Log.clear();
        return text;
    }

    std::string Log;
    std::vector<float> Steps;  // the game clock's step at each OnTick or OnPauseTick
    bool Recording = true;
    bool FixedStep = true;
    bool AcceptScenes = true;
    bool CanUnload = true;
    int RefusedCloses = 0;
    int CanCloseCalls = 0;
    int EntitiesCreated = 0;
    bool BlockedDuringInit = false;
    bool BlockedDuringSwitch = false;
};

// The Game's clock, moved by the test; sleeps advance it too.
struct ManualClock
{
    static inline std::atomic<int64_t> Ticks{0};
    static int64_t Now() { return Ticks.load(); }
    static void Sleep(uint32_t milliseconds)
    {
        Ticks += static_cast<int64_t>(milliseconds * Timer::TicksPerMillisecond);
    }
    static void Advance(double seconds) { Ticks += static_cast<int64_t>(seconds * Timer::TicksPerSecond); }
    static void Install(double startSeconds)
    {
        Ticks = static_cast<int64_t>(startSeconds * Timer::TicksPerSecond);
        Game::SetTimeSource(&ManualClock::Now, &ManualClock::Sleep);
    }
};

// The Game started with a recording delegate on the manual clock; closed at
// the end. Lines written meanwhile are swallowed.
class GameFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ManualClock::Install(100.0);
        gEngineTimer.ResetAt(Game::Now());
        testing::internal::CaptureStderr();
        gGame.Init(nullptr, 1280, 720, &Delegate, 0, 0);
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        Delegate.Take();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gGame.Close();
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        // Game::Init handed the delegate to the renderer too; it dies with
        // the fixture, so a later engine start must not find it there.
        gBrenilRenderer.SetGameDelegate(nullptr);
        gGame.Delegate = nullptr;
        gGame.SingleTouchLock = false;
        gGame.LockedTouchId = ~uint64_t(0);
        gGame.FirstGameplaySceneLoaded = false;
        gGame.MemoryWarningReceived = false;
        gGame.ResourcesUnloaded = false;
        gGame.OverlayShown = false;
        gGame.AppInactive = false;
        gGame.ScreenWidth = 1280;
        gGame.ScreenHeight = 720;
        gGame.Input->ClearEvents();
        gGame.Input->EndAllTaps();
        gGame.Input->EndInputFrame();
        // Game::Init took its touch correction from the renderer's last screen
        // layout, which an earlier renderer test may have letterboxed.
        gGame.Input->SetViewportCorrection(0.0f, 0.0f, 1.0f, 1.0f);
        GameInput::SetTapMoveThreshold(0.0f);
        gGame.SetTimeMultiplier(1.0f, 0.0f);
        Game::SetTimeSource(nullptr, nullptr);
    }

    // One frame after the clock moved by `seconds`.
    void Frame(double seconds)
    {
        ManualClock::Advance(seconds);
        gGame.Tick();
    }

    RecordingDelegate Delegate;
};
