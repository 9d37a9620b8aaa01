// OstrakHudScreen: the in-game HUD screen, built from the whole recipe
// "UI/GameUI" or "UI/Phones/GameUI". It owns the elements that do not depend
// on the HUD layout: the fade overlays of the day and night transitions and
// of the day intro, the per-entity elements (item context menus, standalone
// messages, the selection marker), the save indicator, the pause and crouch
// elements and the gamepad buttons bound to HUD elements; it records whether
// the current touch was taken by the interface. Elements are found by name
// under the content root; a missing one is skipped. The small and large
// layouts join it with the game UI. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Core/Timer.h"
#include "Ostrak/Flow/OstrakUIRecipeScreen.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakGameEntity;
class OstrakHudLayout;
class OstrakItemEntity;
class UIProperties;

class OstrakHudScreen : public OstrakUIRecipeScreen
{
public:
    // Builds the recipe and finds its elements; the fade overlays, the save
    // indicator, the pause and crouch elements and the content container
    // start hidden; the recipe's own copies of the elements the HUD builds
    // on demand ("ItemActionButtonParent", "ShelterItemPlacement",
    // "CROSSHAIR", "InputModeExitButton") are released.
    // The layout is the small one when the game delegate's small-screen
    // flag is set, else the large one; its root lies under "HUDParent".
    explicit OstrakHudScreen(const char* templateName);
    ~OstrakHudScreen() override;
    // Deletes the layout after the screen's own removal.
    void OnRemove() override;

    // Each logic step (time 0): expired standalone messages go, the F1
    // debug toggle.
    void Update(float time) override;
    // The HUD's gamepad bindings, run only while no panel is shown: in a
    // gamepad input mode each bound live element whose button was pressed
    // for the first time is clicked and the press is ignored afterwards.
    void ProcessGamepadBindings();
    // Binds the action (an index of GamepadAction) to the element; an action
    // keeps one binding, the newest element.
    void BindGamepadButton(uint32_t action, UIElement* element);
    int GetGamepadBindingCount() const { return GamepadBindings.Size(); }
    // The element bound to the action, or null.
    UIElement* GetGamepadBinding(uint32_t action) const;
    // The named button of the HUD (on the screen, else in the layout) gets the
    // handler as its only click listener and the gamepad action; null (and
    // nothing bound) when there is no such button.
    UIElement* BindHudButton(const char* name, SafePointerRoot* agent, UIEventHandler handler, uint32_t action);
    // The screen's touch handling; TouchHandledByUI says whether an element
    // took it. Answers true as well when the point lies over the HUD's
    // artwork, so the touch goes no further, with the flag left clear.
    bool OnTouchBegin(const Vector& point, uint32_t tapId, uint64_t touchId) override;

    // The day intro of the day-begin flow: the day frame and its number
    // blend in over the time, with the day's picture.
    void PlayDayIntro(float time);
    // The picture of the latest major event that has begun by the current
    // day (its title only on the event's own day); none hides the title.
    // The end of the winter or of the bandits' attack with every starting
    // dweller still there unlocks its achievement.
    void ShowDayPicture();
    // Blinks the day number through its five steps (0.5, 0.75, 1.0, 3.25
    // and 4.75 s of elapsed time: hidden, shown, hidden, shown, hidden); at
    // the third the day-number message of the day is shown. The call after
    // the last step shows the number again and answers true.
    bool ShowDayNumber(int32_t day, float elapsed);
    // The day frame blends out over the time; the day content hides after it.
    void FlashDayFrame(float time);
    // The fade's day and common contents hide at once.
    void HideDayFadeEffects();
    // Shows the content container without the item context menus.
    void ShowContentContainer();
    // A message over the entity, built from the recipe's "StandaloneMessage"
    // (its "MessageText" a localisation key when localised, else plain
    // text); it goes after the duration in seconds of gameplay time.
    UIElement* ShowStandaloneMessage(const char* text, Entity* entity, bool localised, float duration);
    int GetStandaloneMessageCount() const { return StandaloneMessages.Size(); }
    // The debug-parameters switch shared by every HUD screen.
    static bool GetDebugParams() { return DebugParamsShown; }
    static void SetDebugParams(bool on) { DebugParamsShown = on; }
    // The named element of the content (null when missing).
    UIElement* GetContentContainer() const { return ContentContainer.Get(); }
    UIElement* GetContextContent() const { return ContextContent.Get(); }
    UIElement* GetFadeEffect() const { return FadeEffect.Get(); }
    UIElement* GetFadeEffectContentDay() const { return FadeEffectContentDay.Get(); }

    // Set when the current touch belongs to the UI (a panel closed by it),
    // so that the shelter's touch input leaves it alone.
    bool TouchHandledByUI = false;

    // Builds the small or large layout of the template.
    void Initialize() { Initialized = true; }
    // Shows the fade element and blends it in over the time; the day
    // contents hide.
    void FadeIn(float time);
    // Blends the fade element out over the time and hides it.
    void FadeOut(float time);
    // The common content blends out over the time and hides.
    void FadeOutCommonContent(float time);
    // The localised text of the key ("GameFlowMessage_FlowStatus") in the
    // common content, blended in over the time.
    // gender: the text's form (0 male, 1 female, 2 neutral).
    void ShowFlowStatusMessage(const char* key, float time, int gender = 2);
    // Blends the HUD layout out over the time and hides it / shows it and
    // blends it in.
    void HideHudLayout(float time);
    void ShowHudLayout(float time);
    // The share of the day before its end at which the clock warns.
    void SetTimerValue(float ratio);
    // The clock shows the game's current time.
    void UpdateClock();
    // The shelter day begins: the layout's day look, the item context menus
    // rebuilt for every item of the scene, the content container shown.
    void EnterDayMode();
    // The day timer's end-of-day sound.
    void PlayTimerSound() { ++TimerSounds; }
    // The HUD leaves the screen while the flow changes over: the layout hides
    // over 0.3 s, the per-entity content is emptied.
    void HideForTransition();
    // The same hide, used by the night at a location.
    void HideForTransitionB() { HideForTransition(); }
    // The night layout replaces the day's, and the content container shows.
    void EnterNightMode();
    // The weapon menu of the selected character's weapons.
    void ShowWeaponMenu();
    void HideWeaponMenu();
    bool IsWeaponMenuShown() const { return WeaponMenuShown; }
    // While set the weapon menu keeps its buttons.
    void SetWeaponMenuLocked(bool locked);
    void UpdateTemperature();
    void UpdateTemperatureIcon();
    void StopTimeWarningSound();
    // The layout's parameter rows follow the debug-parameters switch.
    void RefreshParameterView();
    void ShowVisitorText(bool show, float time);
    void ShowNewRadioMessageText(bool show, float time);
    // The layout's new-biography notice, shown or hidden over the time.
    void ShowNewBioText(bool show, float time);
    bool IsNewBioTextShown() const { return NewBioTextShown; }
    int GetNewBioTextCallCount() const { return NewBioTextCalls; }
    bool IsVisitorTextVisible();
    void FlashItemBrokenText();
    // The save indicator (the game is about to be saved).
    void ShowSaveIndicator();
    int GetSaveIndicatorCount() const { return SaveIndicators; }
    // The pause element, shown while a traditional pause holds the game.
    void ShowPauseElement(bool show);
    // Opens the "InGameMenu" panel on the game's overlay screen (hiding the
    // open one); false when there is no overlay screen or no such panel.
    bool OpenInGameMenu();
    // The character selection is rebuilt at its next update.
    void RefreshCharacterSelect();
    // The texts take the new language: the character select is rebuilt and
    // the day-number properties are written again.
    void OnLanguageChanged();
    // The context list gets a new, empty selection frame; its entries go.
    void RebuildContextList();
    // Opens the "CharacterDetails" panel (hiding the open one) on the
    // character; false when no such panel opened.
    bool OpenCharacterDetails(OstrakGameEntity* character);

    // A new context menu above the entity, built from the recipe
    // "ItemActionButtonParent" of the HUD's template: its "INACTIVE" group
    // (sub-recipe "ItemInactive") shown and its "ACTIVE" group hidden, with
    // count buttons in centred rows (2 per row and 4 apart for items, 10 in
    // one background "DwellerButtonParent" for characters and dead children
    // in care), following the entity at the offset (raised 2.3 for
    // characters). Null for no entity, a count of 0 or a missing recipe.
    UIElement* CreateItemActionButton(OstrakItemEntity* item, const Vector& anchor, int count);
    // Shows the menu's groups for the state (an item context menu lying
    // directly under the context content): 0 and 3 hide both, 1 shows
    // "ACTIVE" and hides "INACTIVE", 2 the reverse; each change blends over
    // 0.2 s. The state is kept in bits 28-29 of the menu's integer tag; an
    // unchanged state, a larger value or another parent answer false.
    bool SetItemActionButtonActive(UIElement* menu, uint32_t state);
    // A copy of the content's "InstantActionElement" (from its own recipe)
    // added to the content root, with its named parts; all null when the
    // content has none.
    struct InstantActionElement
    {
        UIElement* Root = nullptr;
        UIElement* Button = nullptr;
        UIElement* MainText = nullptr;
        UIElement* AdditionalText = nullptr;
        UIElement* AdditionalText2 = nullptr;
        UIElement* AdditionalText3 = nullptr;
        UIElement* ProgressBar = nullptr;
        UIElement* Bar = nullptr;
    };
    InstantActionElement CreateInstantActionElement();
    // The menu stops following its item (it is being blended out).
    void ReleaseItemActionButton(UIElement* menu);

    // The layout (null without a running template manager).
    OstrakHudLayout* GetLayout() const { return Layout; }

    // The character whose panel the HUD shows (every call refreshes it).
    void SetSelectedEntity(OstrakGameEntity* entity);
    OstrakGameEntity* GetSelectedEntity() const;
    int GetSelectedEntityRefreshCount() const { return SelectedEntityRefreshes; }
    // The character information of the dweller shown or dropped.
    void ShowCharacterInfo(OstrakGameEntity* entity, bool show);
    OstrakGameEntity* GetCharacterInfoEntity() const;
    // A new target marker: the game UI recipe's button "CROSSHAIR" built
    // with the properties, wrapped in a transparent element under the
    // content container; the wrapper is returned. Null without the recipe
    // or when "CROSSHAIR" is no button.
    UIElement* CreateCrosshair(UIProperties* properties);
    // The game UI recipe's "HPBar" or "StaminaBar", shown under the content
    // container and held over the top of the entity's world box (hidden
    // with the entity). Null without an entity or the recipe.
    UIElement* CreateHPBar(Entity* entity);
    UIElement* CreateStaminaBar(Entity* entity);

    const NameString& GetTemplateName() const { return TemplateName; }
    bool IsInitialized() const { return Initialized; }
    bool IsFadeShown() const { return FadeShown; }
    bool IsCommonContentShown() const { return CommonContentShown; }
    const NameString& GetFlowStatusMessage() const { return FlowStatusMessage; }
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
    bool NewBioTextShown = false;
    int NewBioTextCalls = 0;
    int CharacterSelectRefreshes = 0;
    int LanguageChanges = 0;
    bool Initialized = false;

    // A standalone message: when it appeared (gameplay clock), its element
    // and how long it stays in seconds.
    struct StandaloneMessage
    {
        Time Start;
        SafePointer<UIElement> Element;
        float Duration = 0.0f;
    };
    // Removes the running actions of the item context menus and deletes them.
    void EmptyContextContent();
    void ShowLayoutRootAtOnce();
    UIElement* CreateEntityBar(Entity* entity, const char* recipe);
    // The named element below the content root, or null.
    UIElement* FindContent(const char* name) const;

    OstrakHudLayout* Layout = nullptr;  // owned
    SafePointer<UIElement> ContentContainer;
    SafePointer<UIElement> ContextContent;
    SafePointer<UIElement> ContextContainer;
    SafePointer<UIElement> ContextList;
    SafePointer<UIElement> Cursor;
    SafePointer<UIElement> FadeEffect;
    SafePointer<UIElement> FadeEffectContentDay;
    SafePointer<UIElement> FadeEffectContentCommon;
    SafePointer<UIElement> SaveIndicator;
    SafePointer<UIElement> Message;
    SafePointer<UIElement> MessageText;
    SafePointer<UIElement> SelectedMarker;
    SafePointer<UIElement> PauseElement;
    SafePointer<UIElement> CrouchButton;
    DynArray<StandaloneMessage> StandaloneMessages;
    DynArray<OstrakUIPanel::GamepadBinding> GamepadBindings;
    // The day number's blink step, shared by every HUD screen.
    static int DayNumberStep;
    static bool DebugParamsShown;
    bool LayoutShown = true;
    bool PauseShown = false;
    bool FadeShown = false;
    bool CommonContentShown = false;
    bool WeaponMenuShown = false;
    int SaveIndicators = 0;
};
