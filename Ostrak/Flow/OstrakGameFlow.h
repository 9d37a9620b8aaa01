// OstrakGameFlow: the day and night state machine of the "Game" state, over
// eight flow states of which exactly one (or none) is current:
//   0 none, 1 war start, 2 day begin, 3 shelter day, 4 ask for scavenge,
//   5 night at a scavenge location, 6 defeat ending, 7 victory ending.
// The flow survives the scene switches between the shelter and the
// locations: a flow state decides when to switch the scene, and the flow
// state current when the new scene is created decides what follows. The
// scene's own tick runs inside the flow's step while the current state lets
// it. Game thread only.
#pragma once

#include "Core/SafePointer.h"

class OstrakFlowState;

class OstrakGameFlow : public SafePointerRoot
{
public:
    enum
    {
        STATE_NONE = 0,
        STATE_WAR_START = 1,
        STATE_DAY_BEGIN = 2,
        STATE_SHELTER_DAY = 3,
        STATE_ASK_FOR_SCAVENGE = 4,
        STATE_SCAVENGE_NIGHT = 5,
        STATE_ENDING_DEFEAT = 6,
        STATE_ENDING_VICTORY = 7,
        STATE_COUNT = 8,
    };

    // Creates the seven states, each with its index.
    OstrakGameFlow();
    ~OstrakGameFlow() override;
    OstrakGameFlow(const OstrakGameFlow&) = delete;
    OstrakGameFlow& operator=(const OstrakGameFlow&) = delete;

    // Init of every state, the text parameter "TownName" emptied, started.
    void Init();
    // Leaves the current state, enters the state of the index (8 or more: no
    // state) and clears the at-location override. The current index leaves
    // and re-enters its state.
    void SwitchTo(int index);
    // When started, switches to 0; then no longer started.
    void Stop();
    // The "Game" state was entered in a new scene: a finished, won game
    // requests "Ending"; a scene with a "Home" entity starts state 5, any
    // other state 4 (in an editor run with the at-location override).
    void StartForScene();
    // The scene ticks when the current state runs it (or no state is
    // current), then the state's Tick. PausedTick: the scene's pause hook and
    // the state's PausedTick.
    void Tick();
    void PausedTick();

    // The current state's answer; with none, whether the scene lacks "Home".
    bool IsAtLocation() const;
    bool IsInShelterDay() const { return CurrentIndex == STATE_SHELTER_DAY; }

    // Forwarders to the current state; nothing (or false) with none.
    void SceneCreated();
    void OnAppDeactivated();
    void SetCutsceneMode(bool cutscene);
    void OnExitLocationAtNight();
    void OnExitLocationByDay();
    // A script asks to skip the rest of the day.
    void SkipDay();
    bool UsesDwellerInventories() const;
    bool TakesInput() const;
    bool IsDuringIntro() const;
    bool CanPause() const;
    bool CanOpenInGameMenu() const;

    // Whether a game was begun (new or continued); without one a shelter
    // scene is only looked at and its morning is not played. A flow made
    // on its own counts as running.
    void SetGameRunning(bool running) { GameRunning = running; }
    bool IsGameRunning() const { return GameRunning; }

    int GetCurrentIndex() const { return CurrentIndex; }
    OstrakFlowState* GetCurrentState() const { return States[CurrentIndex]; }
    OstrakFlowState* GetState(int index) const
    {
        return index > 0 && index < STATE_COUNT ? States[index] : nullptr;
    }
    bool IsRunning() const { return Started; }
    bool HasAtLocationOverride() const { return AtLocationOverride; }

    // Replaces a state (owned from now on; the old one is deleted); tools
    // and tests.
    void SetState(int index, OstrakFlowState* state);

    // Whether the scene has an entity named "Home" (the shelter); tests
    // replace it.
    static bool (*SceneHasHome)();
    static bool DefaultSceneHasHome();
    // The scene's step (paused: its pause hook) inside the flow's step;
    // tests replace it.
    static void (*TickScene)(bool paused);
    static void DefaultTickScene(bool paused);

private:
    int CurrentIndex = STATE_NONE;
    bool GameRunning = true;
    OstrakFlowState* States[STATE_COUNT] = {};  // owned; entry 0 stays null
    bool Started = false;
    bool AtLocationOverride = false;
};
