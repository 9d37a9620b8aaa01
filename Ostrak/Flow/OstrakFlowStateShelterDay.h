// Flow state 3, the shelter day: the day clock runs from 0 to 1 over the
// main parameters' DayDurationInSeconds of gameplay time (cutscenes do not
// count), late scavengers are reported as they come home, and the day ends
// when the clock runs out or the player confirms its end. The state keeps
// the achievement bookkeeping of the dwellers' condition, decides the end of
// the war (victory) and the loss of every dweller (defeat), and otherwise
// hands over to asking for the night's scavenger. Game thread only.
#pragma once

#include "Core/SafePointer.h"
#include "Ostrak/Flow/OstrakFlowState.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelInventory.h"

struct UIEvent;

// What the "DayLog" panel shows: the log of a day up to a time of it; with
// the from-now flag only what happened since that time.
class OstrakDayLogParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakDayLogParams"; }

    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    bool FromNow = false;
};

class OstrakFlowStateShelterDay : public OstrakFlowState
{
public:
    enum
    {
        STEP_SHOW_LOG = 1,     // the previous day's log opens
        STEP_DAY = 2,          // the clock runs, the player acts
        STEP_DAY_OVER = 3,     // the war's end, or the night is announced
        STEP_NIGHT_FALLS = 4,  // a short pause, then asking for the scavenger
    };

    void Enter() override;
    void Leave() override;
    void Tick() override;
    // The day ends now (in the running day only).
    void OnExitLocationByDay() override { EndDayNow(); }
    void SkipDay() override { EndDayNow(); }
    void OnInventoryButton() override;
    bool CanPause() const override { return Step == STEP_DAY; }
    bool CanOpenInGameMenu() const override { return Step == STEP_DAY; }
    void OnAppDeactivated() override;

    // One logic step with the given real and gameplay time (Tick passes the
    // game's clocks).
    void Advance(float gameTime, float gameplayTime);
    // The rest of the day is skipped: the clock jumps to the evening, the
    // scavengers still out come home, every entity lives through the
    // remaining time; then the day's end is decided.
    void EndDayNow();
    // "Are you sure?" before the day ends (the end-day button).
    void ConfirmEndDay();
    // The menu button: the in-game menu, in the running day.
    void OnMenuButton();
    // The HUD's "InventoryButton", "EndDayButton" and "MenuButton" call
    // OnInventoryButton, ConfirmEndDay and OnMenuButton, also through the
    // gamepad (actions 3, 8 and 12).
    void BindHudButtons();
    UIElement* GetInventoryButton() const { return InventoryButton.Get(); }
    UIElement* GetEndDayButton() const { return EndDayButton.Get(); }

    float GetWarningRatio() const { return WarningRatio; }
    const OstrakDayLogParams& GetDayLogParams() const { return DayLogParams; }
    const OstrakMessageBoxParams& GetConfirmParams() const { return ConfirmParams; }

private:
    static void OnConfirmAnswered(SafePointerRoot* agent, const UIEvent& event);
    static void OnInventoryClick(SafePointerRoot* agent, const UIEvent& event);
    static void OnEndDayClick(SafePointerRoot* agent, const UIEvent& event);
    static void OnMenuClick(SafePointerRoot* agent, const UIEvent& event);
    // Step 2's gamepad shortcuts: the focused dweller's details, the menu.
    void ProcessGamepadShortcuts();
    void StartAchievementRecord();
    void PrepareDwellers();
    void TrackDwellerConditions();
    void UnlockLocationsOnEvents();
    // Whether the shelter's containers hold nothing any more.
    static bool ShelterItemsEmptied();
    void OpenDayLog(int day, int hour, int minute, bool fromNow);
    // Step 2's clock; true when the day ran out this step.
    bool AdvanceClock(float gameplayTime);
    void DecideDayOver();
    void HandOverToNight();

    SafePointer<UIElement> EndDayButton;
    SafePointer<UIElement> InventoryButton;
    float WarningRatio = 0.0f;
    OstrakDayLogParams DayLogParams;
    OstrakMessageBoxParams ConfirmParams;
    OstrakInventoryPanelParams InventoryParams;
};
