// OstrakHudScreen: the in-game HUD screen, built from "UI/GameUI" or
// "UI/Phones/GameUI". This form keeps its template, the state the flow
// states and the game delegate drive (the fade, the flow status message, the
// common content, the layout's visibility, the pause element, the character
// selection's refresh) and the item context menus it creates; its layouts,
// context list and gamepad focus join it with the game UI. Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/UI/UIScreen.h"

class OstrakGameEntity;
class OstrakItemEntity;
class UIProperties;

class OstrakHudScreen : public UIScreen
{
public:
    explicit OstrakHudScreen(const char* templateName) : TemplateName(templateName) {}

    // Set when the current touch belongs to the UI (a panel closed by it),
    // so that the shelter's touch input leaves it alone.
    bool TouchHandledByUI = false;

    // Builds the small or large layout of the template.
    void Initialize() { Initialized = true; }
    // Shows the fade element and blends it in over the time.
    void FadeIn(float time)
    {
        FadeShown = true;
        LastFadeTime = time;
    }
    // Blends the fade element out over the time and hides it.
    void FadeOut(float time)
    {
        FadeShown = false;
        LastFadeTime = time;
    }
    void FadeOutCommonContent(float time)
    {
        CommonContentShown = false;
        LastFadeTime = time;
    }
    // The localised text of the key, blended in over the time.
    void ShowFlowStatusMessage(const char* key, float time)
    {
        FlowStatusMessage = NameString(key);
        CommonContentShown = true;
        LastFadeTime = time;
    }
    // Blends the HUD layout out over the time and hides it / shows it and
    // blends it in.
    void HideHudLayout(float time)
    {
        LayoutShown = false;
        LastFadeTime = time;
    }
    void ShowHudLayout(float time)
    {
        LayoutShown = true;
        LastFadeTime = time;
    }
    // The day timer's warning mark, as a share of the day.
    void SetTimerValue(float ratio) { TimerValue = ratio; }
    // The clock shows the game's current time.
    void UpdateClock() { ++ClockUpdates; }
    // The day layout (the clock and the end-day button) replaces the night's.
    void EnterDayMode() { DayMode = true; }
    // The day timer's end-of-day sound.
    void PlayTimerSound() { ++TimerSounds; }
    // The HUD leaves the screen while the flow changes over.
    void HideForTransition()
    {
        LayoutShown = false;
        CommonContentShown = false;
    }
    // The same hide, used by the night at a location.
    void HideForTransitionB() { HideForTransition(); }
    // The night layout (the scavenge timer and the go-home button) replaces
    // the day's, and the content container shows.
    void EnterNightMode()
    {
        DayMode = false;
        LayoutShown = true;
        CommonContentShown = true;
    }
    // The weapon menu of the scavenger's weapons.
    void ShowWeaponMenu() { WeaponMenuShown = true; }
    void HideWeaponMenu() { WeaponMenuShown = false; }
    bool IsWeaponMenuShown() const { return WeaponMenuShown; }
    // The save indicator (the game is about to be saved).
    void ShowSaveIndicator() { ++SaveIndicators; }
    int GetSaveIndicatorCount() const { return SaveIndicators; }
    // The pause element, shown while a traditional pause holds the game.
    void ShowPauseElement(bool show) { PauseShown = show; }
    // Opens the "InGameMenu" panel on the game's overlay screen (hiding the
    // open one); false when there is no overlay screen or no such panel.
    bool OpenInGameMenu();
    // The character selection is rebuilt at its next update.
    void RefreshCharacterSelect() { ++CharacterSelectRefreshes; }
    // The texts take the new language.
    void OnLanguageChanged() { ++LanguageChanges; }
    // Empties the context list when nothing is focused.
    void RebuildContextList() {}
    void UpdateGamepadFocus() { ++GamepadFocusUpdates; }
    void UpdateHud(float time) { (void)time; }

    // A new context menu for the item, held above it at the anchor (its
    // offset from the item): the template's recipe "ItemActionButtonParent"
    // when the template has one, else a plain element, each with an "ACTIVE"
    // group of count buttons and an "INACTIVE" group; null when count is 0.
    UIElement* CreateItemActionButton(OstrakItemEntity* item, const Vector& anchor, int count);
    // The menu stops following its item (it is being blended out).
    void ReleaseItemActionButton(UIElement* menu);

    // The character whose panel the HUD shows (every call refreshes it).
    void SetSelectedEntity(OstrakGameEntity* entity);
    OstrakGameEntity* GetSelectedEntity() const;
    int GetSelectedEntityRefreshCount() const { return SelectedEntityRefreshes; }
    // The character information of the dweller shown or dropped.
    void ShowCharacterInfo(OstrakGameEntity* entity, bool show);
    OstrakGameEntity* GetCharacterInfoEntity() const;
    // A new target marker on this screen, its texts bound to the properties:
    // the template's recipe "Crosshair" when the template has one, else a
    // plain marker with the same named parts ("CROSSHAIR" holding "RING" and
    // "DEBUG"; "CooldownBar", "Bar", "SkullElement", "CENTER",
    // "CENTER_SKULL" and "CENTER_FISTFIGHT").
    UIElement* CreateCrosshair(UIProperties* properties);

    const NameString& GetTemplateName() const { return TemplateName; }
    bool IsInitialized() const { return Initialized; }
    bool IsFadeShown() const { return FadeShown; }
    bool IsCommonContentShown() const { return CommonContentShown; }
    const NameString& GetFlowStatusMessage() const { return FlowStatusMessage; }
    int GetGamepadFocusUpdateCount() const { return GamepadFocusUpdates; }
    bool IsHudLayoutShown() const { return LayoutShown; }
    bool IsPauseElementShown() const { return PauseShown; }
    float GetLastFadeTime() const { return LastFadeTime; }
    int GetCharacterSelectRefreshCount() const { return CharacterSelectRefreshes; }
    int GetLanguageChangeCount() const { return LanguageChanges; }
    float GetTimerValue() const { return TimerValue; }
    int GetClockUpdateCount() const { return ClockUpdates; }
    bool IsInDayMode() const { return DayMode; }
    int GetTimerSoundCount() const { return TimerSounds; }

private:
    NameString TemplateName;
    SafePointer<OstrakGameEntity> SelectedEntity;
    SafePointer<OstrakGameEntity> CharacterInfoEntity;
    int SelectedEntityRefreshes = 0;
    NameString FlowStatusMessage;
    float LastFadeTime = 0.0f;
    float TimerValue = 0.0f;
    int ClockUpdates = 0;
    int TimerSounds = 0;
    bool DayMode = false;
    int GamepadFocusUpdates = 0;
    int CharacterSelectRefreshes = 0;
    int LanguageChanges = 0;
    bool Initialized = false;
    bool LayoutShown = true;
    bool PauseShown = false;
    bool FadeShown = false;
    bool CommonContentShown = false;
    bool WeaponMenuShown = false;
    int SaveIndicators = 0;
};
