/*
 * Fills a button menu whose handlers close it, open another panel or ask the surrender question.
 * The answer to that question returns through OnChildPanelClosed, which ends the game on YES and
 * otherwise leaves the menu as it is.
 */
#include "Ostrak/UI/OstrakUIPanelInGameMenu.h"

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/UI/OstrakUIPanelMessageBox.h"

namespace
{
// Shown with every descendant.
void ShowAll(UIElement* element)
{
    // Works down the tree by recursion and needs a non-null element, which the caller checks.
    element->SetVisible(true, true, true);
    for (UIElement* child = element->GetFirstChild(); child; child = child->GetNextSibling())
        ShowAll(child);
}
}  // namespace

void OstrakUIPanelInGameMenu::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanelButtonMenu::Init(owner, root);
    CreateButton("UI/Menu/Resume", &OnResume, 0);
    CreateButton("UI/Menu/Settings", &OnSettings, 0);
    // The input mode is read once, here, so a later change of mode does not add or remove the
    // button.
    if (IsGamepadInputMode())
        CreateButton("UI/Menu/Gamepad", &OnGamepad, 0);
    CreateButton("UI/Menu/Surrender", &OnSurrender, 0);
    if (UIElement* blur = Blur.Get())
        ShowAll(blur);
}

void OstrakUIPanelInGameMenu::OnChildPanelClosed(const UIEvent& event)
{
    if (event.UserValue != OstrakUIPanelMessageBox::RESULT_YES)
        return;
    gOstrakMusicDirector.StopRadioStations();
    gGame.ResetPausedClocks();
    BeginClose(nullptr);
    // The question said the game's progress is lost: a surrendered game is
    // over as a lost one is, and no Continue brings it back.
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
    {
        // Deleting comes before Save, so the profile is written without the game. Save's flag is
        // true just for the timeline KV_Story1. With no profile logged in, both are skipped and
        // the game is still left.
        profile->DeleteSavedGame();
        profile->Save(gOstrakGlobalState.GameSetup.ActiveTimelineName == NameString("KV_Story1"));
        GameConsole::Print(1, 0, "Surrender: the saved game is deleted");
    }
    gOstrakGameDelegate.ExitToMainMenu();
}

void OstrakUIPanelInGameMenu::OnResume(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelInGameMenu*>(panel)->BeginClose(nullptr);
}

void OstrakUIPanelInGameMenu::OnSettings(SafePointerRoot* panel, const UIEvent& event)
{
    (void)panel;
    (void)event;
    gOstrakGameDelegate.OpenUIPanel(NameString("Settings"), nullptr, true);
}

void OstrakUIPanelInGameMenu::OnGamepad(SafePointerRoot* panel, const UIEvent& event)
{
    (void)panel;
    (void)event;
    gOstrakGameDelegate.OpenUIPanel(NameString("Gamepad"), nullptr, true);
}

void OstrakUIPanelInGameMenu::OnSurrender(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    OstrakUIPanelInGameMenu* menu = static_cast<OstrakUIPanelInGameMenu*>(panel);
    // Without an overlay screen the question cannot be shown, so nothing is surrendered.
    OstrakPanelScreen* screen = gOstrakGameDelegate.GetGameOverlayScreen();
    if (!screen)
        return;
    // The message box receives a pointer to these parameters, so they live in the menu and not on
    // this function's stack. Resetting them first clears what an earlier question left.
    menu->SurrenderQuestion = OstrakMessageBoxParams();
    menu->SurrenderQuestion.Kind = OstrakMessageBoxParams::KIND_YES_NO;
    menu->SurrenderQuestion.Message = NameString("UI/MessageBox/LossProgressWarning");
    menu->SurrenderQuestion.Callback = &OstrakUIPanel::ChildPanelClosed;
    // Names this menu as the receiver of the answer; the Settings and Gamepad panels are opened
    // without such a callback.
    menu->SurrenderQuestion.CallbackTarget = SafePointer<SafePointerRoot>(menu);
    screen->OpenPanel("MessageBox", &menu->SurrenderQuestion);
}
