// OstrakFlowState: the base of the flow states of the in-game flow
// (OstrakGameFlow). A flow state is long-lived: it is entered and left many
// times in a game, and within a stay it counts steps and times. Every stay
// begins at step 0 with fresh timers. Game thread only.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"

class OstrakGameFlow;

class OstrakFlowState : public SafePointerRoot
{
public:
    OstrakFlowState() = default;
    ~OstrakFlowState() override = default;
    OstrakFlowState(const OstrakFlowState&) = delete;
    OstrakFlowState& operator=(const OstrakFlowState&) = delete;

    // Once, from OstrakGameFlow::Init.
    virtual void Init() {}
    // Step 0, the four times 0, the fresh flag set; the scene's item
    // entities refresh their context menus.
    virtual void Enter();
    virtual void Leave() {}
    // Adds the step's game and gameplay time to the timers.
    virtual void Tick();
    virtual void PausedTick() {}
    // The new game scene exists (the flow state current then picks the next).
    virtual void SceneCreated() {}
    // Whether the scene ticks inside the flow's step while this state runs.
    virtual bool RunsScene() const { return true; }
    // True: the "Game" state skips its controllers' late step.
    virtual bool BlocksGameInput() const { return false; }
    virtual bool IsDuringIntro() const { return false; }
    virtual void OnExitLocationAtNight() {}
    virtual void OnExitLocationByDay() {}
    // A script asks to skip the rest of the day; only the running shelter
    // day acts on it.
    virtual void SkipDay() {}
    virtual bool IsAtLocation() const { return false; }
    virtual bool UsesDwellerInventories() const { return false; }
    virtual void OnInventoryButton() {}
    virtual bool CanPause() const { return false; }
    virtual bool CanOpenInGameMenu() const { return true; }
    virtual void OnAppDeactivated() {}
    virtual void SetCutsceneMode(bool cutscene) { IsCutsceneMode = cutscene; }

    // Step + 1 and the real step time restarts; the gameplay step time runs on.
    void NextStep();
    float GetStepTime() const { return StepTime; }
    float GetStateTime() const { return StateTime; }
    float GetStateGameplayTime() const { return StateGameplayTime; }
    float GetStepGameplayTime() const { return StepGameplayTime; }
    int GetStep() const { return Step; }
    int GetIndex() const { return Index; }
    bool IsFresh() const { return Fresh; }
    bool GetCutsceneMode() const { return IsCutsceneMode; }
    OstrakGameFlow* GetFlow() const { return Flow; }

    // Given by the flow when it creates the state.
    void Attach(OstrakGameFlow* flow, int index)
    {
        Flow = flow;
        Index = index;
    }
    // Adds times directly (the step's clocks are the Game's otherwise).
    void AddTime(float gameTime, float gameplayTime);

    // Whether the player skips: a first press of the gamepad's A button
    // (ignored for the rest of the input frame), a first press of keyboard
    // key 1, or a touch in its began phase; a pending new tap is taken.
    static bool IsSkipRequested();
    // A gamepad shortcut (an action of GamepadAction) pressed for the first
    // time, in a controller input mode and with the gamepad not locked; the
    // press is consumed when taken.
    static bool TakeGamepadShortcut(uint32_t action);
    // The character-details shortcut: the details of the focused dweller.
    static void ProcessCharacterDetailsShortcut();

protected:
    OstrakGameFlow* Flow = nullptr;
    float StateTime = 0.0f;
    float StateGameplayTime = 0.0f;
    float StepTime = 0.0f;
    float StepGameplayTime = 0.0f;
    int Step = 0;
    int Index = 0;
    bool Fresh = false;
    bool IsCutsceneMode = false;
};
