// The main menus of the "Menu" state: OstrakUIPanelMainMenu ("MainMenu",
// the classic menu with the scenario selector) and
// OstrakUIPanelStoryMainMenu ("NarrelModeMainMenu", the story menu the state
// opens). Both label their survive and new-game buttons by the logged-in
// profile's saved game, fade in and out over their "FADE" element and start
// a game at most once per opening. Game thread only.
#pragma once

#include "Core/SafePointer.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class QVOstrakGamerProfile;

class OstrakUIPanelMainMenu : public OstrakUIPanel
{
public:
    // The label situations of the current saved game.
    enum Situation
    {
        SITUATION_NO_SAVE = 0,        // no profile or no saved game
        SITUATION_UNFINISHED = 1,
        SITUATION_VICTORY = 2,
        SITUATION_LOST = 3,           // finished without victory
    };
    static Situation GetSaveSituation();

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Update() override;
    // The exit confirmation; true.
    bool OnBackPressed() override;
    void Open(OstrakUIPanelParams* params) override;
    void DoActivate() override;
    void PlayOpenSound() override;
    void PlayCloseSound() override;
    void OnAfterActivate() override;

    UIElement* GetSurviveButton() const { return SurviveButton.Get(); }
    UIElement* GetStartNewButton() const { return StartNewButton.Get(); }
    UIElement* GetAchievementsButton() const { return AchievementsButton.Get(); }

protected:
    // The story menu's own choices.
    virtual bool IsStoryMenu() const { return false; }
    virtual const char* GetStartNewButtonName() const { return "BUTTON_STARTNEW"; }
    virtual void UpdateLabels();
    virtual void OnSurvive();
    virtual void OnStartNew();

    // A saved game, or one stored that did not read: survive continues.
    static bool HasGameToContinue(const QVOstrakGamerProfile& profile);
    // Continue (the current save) or a new game (the saves deleted), then
    // the switch to the town.
    void BeginGame(bool newGame);
    void ShowLogo();
    static void SetButtonLabel(UIElement* button, const char* key);
    static void ShowButton(UIElement* button, bool show);

    SafePointer<UIElement> SurviveButton;
    SafePointer<UIElement> StartNewButton;
    SafePointer<UIElement> AchievementsButton;
    SafePointer<UIElement> FadeOverlay;
    SafePointer<UIElement> LogoPicture;

private:
    static void OnCreditsButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnSettingsButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnQuitButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnSurviveButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnStartNewButton(SafePointerRoot* agent, const UIEvent& event);
    static void OnAchievementsButton(SafePointerRoot* agent, const UIEvent& event);
};

class OstrakUIPanelStoryMainMenu : public OstrakUIPanelMainMenu
{
public:
    // Back is not handled here.
    bool OnBackPressed() override { return false; }
    void Open(OstrakUIPanelParams* params) override;
    void DoActivate() override;
    void OnAfterActivate() override;
    // The new-story confirmation was left: YES starts a new story.
    void OnChildPanelClosed(const UIEvent& event) override;

protected:
    bool IsStoryMenu() const override { return true; }
    const char* GetStartNewButtonName() const override { return "BUTTON_SELECTSCENARIO"; }
    void UpdateLabels() override;
    void OnSurvive() override;
    void OnStartNew() override;

private:
    OstrakMessageBoxParams ConfirmParams;
};
