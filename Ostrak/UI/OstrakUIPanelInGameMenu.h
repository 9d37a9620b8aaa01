// OstrakUIPanelInGameMenu: the pause menu of a running game ("InGameMenu"),
// a button menu with resume, settings, the gamepad help (gamepad input
// modes only) and surrender, which asks first and then leaves for the main
// menu. Game thread only.
#pragma once

#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelButtonMenu.h"

class OstrakUIPanelInGameMenu : public OstrakUIPanelButtonMenu
{
public:
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // The surrender question's answer: YES leaves the game for the menu.
    void OnChildPanelClosed(const UIEvent& event) override;

private:
    static void OnResume(SafePointerRoot* panel, const UIEvent& event);
    static void OnSettings(SafePointerRoot* panel, const UIEvent& event);
    static void OnGamepad(SafePointerRoot* panel, const UIEvent& event);
    static void OnSurrender(SafePointerRoot* panel, const UIEvent& event);

    OstrakMessageBoxParams SurrenderQuestion;
};
