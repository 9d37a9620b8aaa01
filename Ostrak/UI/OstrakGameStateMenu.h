// OstrakGameStateMenu: the main-menu game state "Menu". It owns the menu's
// panel screen; its first entry plays the intro cinematics and opens the
// story main menu once they are left, later entries open the menu at once.
// From here a game is started in the "Game" state.
#pragma once

#include "Ostrak/Flow/OstrakGameStart.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/UI/OstrakUIPanelCinematics.h"

class OstrakGameStateMenu : public OstrakGameStateBase
{
public:
    explicit OstrakGameStateMenu(const char* name) : OstrakGameStateBase(name) {}
    // The overlay screen with the menu's panels, from the recipes under
    // "UI/Phones/" on phones and under "UI/" otherwise.
    void Init() override;
    void Enter() override;
    void Leave(OstrakGameStateBase* next) override;
    // Opens the main menu when it is due, then the base step. A game start
    // asked for on the command line runs here too, as a press of the menu's
    // buttons would.
    void Tick() override;
    void OnSceneRequest(const char* sceneName) override;
    void OnSceneSwitch() override;
    void OnSceneCreated() override { CenterCamera(); }
    void PreloadUI() override;

    // The camera looks at the scene's "CameraCenter" (when there is one).
    static void CenterCamera();

    bool IsMenuPending() const { return MenuPending; }
    bool IsIntroPending() const { return PlayIntro; }

private:
    // The intro panel was left: the menu opens in the next step.
    static void OnIntroFinished(SafePointerRoot* state, const UIEvent& event);

    OstrakUIPanelCinematicsParams IntroParams;
    bool MenuPending = false;
    bool PlayIntro = true;
};
