// Flow state 5, the night at a scavenge location: the player leads the
// scavenger for the night's ScavengeTime of gameplay time (cutscenes do not
// count), is urged to hurry as the time runs out, and the night ends when
// the scavenger walks out through an entrance, when the time runs out or
// when nobody is left alive. The outcome is shown, the location stored, the
// next location group unlocked when earned, and the shelter's scene loaded;
// the scene created then leads into the next day (state 2), or back to the
// evening's choice (state 4) when a behaviour asked for it. The flow also
// starts here in the shelter's scene. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/Flow/OstrakFlowState.h"
#include "Ostrak/UI/OstrakUIPanelInventory.h"

class OstrakItemEntity;
class UIElement;
struct UIEvent;

class OstrakFlowStateScavenging : public OstrakFlowState
{
public:
    enum
    {
        STEP_NIGHT = 0,    // the player leads the scavenger
        STEP_OUTCOME = 1,  // the outcome message shows
        STEP_LEAVE = 2,    // a short pause, then home
        STEP_LOADING = 3,  // the shelter's scene is loading
    };
    // The real seconds of step 2 before the location is left.
    static constexpr float LEAVE_PAUSE = 1.2f;

    void Enter() override;
    void Leave() override;
    void Tick() override;
    // Whatever scene was created, the flow leaves the night: the next day
    // begins, or the evening's choice is made again.
    void SceneCreated() override;
    bool RunsScene() const override { return Step == STEP_NIGHT; }
    // The scavenger reached an exit of the location.
    void OnExitLocationAtNight() override;
    bool IsAtLocation() const override { return Step <= STEP_LEAVE; }
    void OnInventoryButton() override;
    bool CanPause() const override { return Step == STEP_NIGHT; }
    bool CanOpenInGameMenu() const override { return Step == STEP_NIGHT; }
    void OnAppDeactivated() override;

    // One logic step with the given real and gameplay time.
    void Advance(float gameTime, float gameplayTime);
    // The go-home button: the focused dweller walks (running) to the
    // nearest entrance by walking distance.
    void GoHome();
    void OnMenuButton();
    // The HUD's "InventoryButton", "EndDayButton" and "MenuButton" call
    // OnInventoryButton, GoHome and OnMenuButton, also through the gamepad
    // (actions 3, 13 and 12); the weapon menu shows.
    void BindHudButtons();
    UIElement* GetInventoryButton() const { return InventoryButton.Get(); }
    UIElement* GetGoHomeButton() const { return GoHomeButton.Get(); }

    int GetEntranceCount() const { return Entrances.Size(); }
    int GetEntrancesFlag() const { return EntrancesFlag; }
    bool IsExitRequested() const { return ExitRequested; }
    float GetNextHurryUpTime() const { return NextHurryUpTime; }
    // The warning mark given to the HUD's timer on entry.
    float GetTimerValue() const { return TimerValue; }
    // The night's outcome message, and whether it was shown.
    const NameString& GetOutcomeMessage() const { return OutcomeMessage; }
    // The gender its text is shown in: the scene's first dweller's (0 male,
    // 1 female), 2 (neutral) without a dweller.
    int GetOutcomeGender() const { return OutcomeGender; }
    bool IsOutcomeShown() const { return OutcomeShown; }
    const OstrakInventoryPanelParams& GetInventoryParams() const { return InventoryParams; }
    // Whether the scene's scene parameters (the active set's entity, null
    // for none) are the rainy ones: named "rain" in any case.
    static bool IsRainSceneParams(const Entity* sceneParams);

private:
    static void OnInventoryClick(SafePointerRoot* agent, const UIEvent& event);
    static void OnGoHomeClick(SafePointerRoot* agent, const UIEvent& event);
    static void OnMenuClick(SafePointerRoot* agent, const UIEvent& event);
    void CollectEntrances();
    void SetUpScavenger();
    void StartSounds();
    // Step 0.
    void RunNight();
    void EndNight(bool timedOut);
    void UnlockStoryAchievements();
    void ShowOutcome(bool timedOut);
    void LeaveLocation();
    void UnlockNextLocationGroup(const NameString& sceneName);

    SafePointer<UIElement> InventoryButton;
    SafePointer<UIElement> GoHomeButton;
    bool ExitRequested = false;
    float NextHurryUpTime = 0.0f;
    DynArray<SafePointer<OstrakItemEntity>> Entrances;
    int EntrancesFlag = -1;
    bool SingleScavenger = false;
    float TimerValue = 0.0f;
    NameString OutcomeMessage;
    int OutcomeGender = 2;
    bool OutcomeShown = false;
    OstrakInventoryPanelParams InventoryParams;
};
