// Flow state 4, asking for the night's scavenger: at the end of the shelter
// day the player gives every dweller a night task in the "AskForScavenge"
// panel, picks a location and equips the scavenger in the "Inventory"
// panel, or lets nobody go. When someone goes the scene switches to the
// location and, once that scene exists, the night at the location begins
// (state 5); when nobody goes the night passes at once and the next day
// begins (state 2). A game resumed at a location also starts here.
// Game thread only.
#pragma once

#include "Core/SafePointer.h"
#include "Ostrak/Flow/OstrakFlowState.h"
#include "Ostrak/Flow/OstrakNightTasksManager.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelInventory.h"

struct UIEvent;

// What the "AskForScavenge" panel opens with: the evening's night tasks,
// which the panel reads and writes.
class OstrakAskForScavengeParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakAskForScavengeParams"; }

    OstrakNightTasksManager* NightTasks = nullptr;  // the flow state's
};

class OstrakFlowStateAskForScavenge : public OstrakFlowState
{
public:
    enum
    {
        STEP_EVENING = 0,  // a short pause
        STEP_CHOOSE = 1,   // the player chooses the night tasks
        STEP_CHOSEN = 2,   // send the scavenger or let the night pass
        STEP_LOADING = 3,  // the location's scene is loading
    };
    // The scavenge time of a game resumed at a location: the night does not
    // run out by itself.
    static constexpr float RESUMED_SCAVENGE_TIME = 100000.0f;

    // Binds "NoScavengeButton" and "DoneButton" of "AskForScavenge".
    void Init() override;
    void Enter() override;
    void Leave() override;
    void Tick() override;
    void PausedTick() override { Tick(); }
    // The location's scene (or any scene) exists: its level is set up and
    // the night begins.
    void SceneCreated() override;
    bool RunsScene() const override { return false; }
    bool IsAtLocation() const override;
    bool UsesDwellerInventories() const override { return true; }
    void OnInventoryButton() override;
    bool CanPause() const override { return false; }

    // One logic step with the given real and gameplay time.
    void Advance(float gameTime, float gameplayTime);

    // The panels' buttons.
    void OnNoScavengeButton();
    void OnDoneButton();
    void OnBackButton();
    void OnGoScavengeButton();

    OstrakNightTasksManager& GetNightTasks() { return NightTasks; }
    int GetNextFlowIndex() const { return NextFlowIndex; }
    const OstrakAskForScavengeParams& GetAskParams() const { return AskParams; }
    const OstrakInventoryPanelParams& GetInventoryParams() const { return InventoryParams; }

private:
    static void NoScavengeClicked(SafePointerRoot* agent, const UIEvent& event);
    static void DoneClicked(SafePointerRoot* agent, const UIEvent& event);
    static void BackClicked(SafePointerRoot* agent, const UIEvent& event);
    static void GoScavengeClicked(SafePointerRoot* agent, const UIEvent& event);
    // Binds (or unbinds) the buttons of a panel, each once.
    void BindButtons(const char* panel, const char* first, const char* second, bool bind);
    // Whether the story pack's first days block scavenging (tablets only).
    static bool StoryBlocksScavenging(uint32_t lastBlockedDay);
    void OpenBlockadeMessage();
    void BeginChoice();
    void DecideNight();
    void SendScavenger();
    // Nobody goes (or the location has no name): the dwellers' behaviour
    // trees run again and the flow goes on.
    void LetNightPass(int nextIndex);
    OstrakItemEntity* Scavenger() const;

    int NextFlowIndex = 0;
    bool Busy = false;
    OstrakNightTasksManager NightTasks;
    OstrakAskForScavengeParams AskParams;
    OstrakMessageBoxParams BlockadeParams;
    OstrakInventoryPanelParams InventoryParams;
};
