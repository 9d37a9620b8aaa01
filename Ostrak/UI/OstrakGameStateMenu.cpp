/*
 * Init builds the panels from one table, and later code opens them by the names given there. Enter
 * either starts the intro or marks the menu as pending; the intro's callback sets the same mark
 * when it finishes. Tick is the one place that acts on the mark, so the menu, its music and its
 * camera are set up once per mark by the same path in both cases. The scene hooks and PreloadUI
 * stand apart from this flow.
 */
#include "Ostrak/UI/OstrakGameStateMenu.h"

#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Shelter/OstrakFieldOfVision.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakUIPanelCinematics.h"
#include "Ostrak/UI/OstrakUIPanelCredits.h"
#include "Ostrak/UI/OstrakUIPanelCloud.h"
#include "Ostrak/UI/OstrakUIPanelMainMenu.h"
#include "Ostrak/UI/OstrakUIPanelMessageBox.h"
#include "Ostrak/UI/OstrakUIPanelScenarioSelector.h"
#include "Ostrak/UI/OstrakUIPanelSettings.h"

namespace
{
// The menu's panels: name, phone template, tablet template, root element.
const OstrakPanelTableRow MenuPanels[] = {
    {"MainMenu", "UI/Phones/MainMenuUI", "UI/MainMenuUI", "MAIN_MENU"},
    {"NarrelModeMainMenu", "UI/Phones/MainMenuUI", "UI/MainMenuUI", "MAIN_MENU_KV"},
    {"Credits", "UI/Phones/CreditsUI", "UI/CreditsUI", "ROOT"},
    {"Settings", "UI/Phones/SettingsUI", "UI/SettingsUI", "ROOT"},
    {"Cinematics", "UI/Phones/CinematicsUI", "UI/CinematicsUI", "ROOT"},
    {"ScenarioSelector", "UI/Phones/ScenarioSelectorUI", "UI/ScenarioSelectorUI", "ROOT"},
    {"ScenarioSelector_KV", "UI/Phones/ScenarioSelectorUI", "UI/ScenarioSelectorUI", "ROOT_KV"},
    {"Cloud", "UI/Phones/CloudUI", "UI/CloudUI", "ROOT"},
    {"MessageBox", "UI/Phones/MessageBox", "UI/MessageBox", "FRAME"},
    {"InfoBoxAnn", "UI/Phones/Info_Box_Ann", "UI/Info_Box_Ann", "FRAME"},
};

// The values are row numbers of MenuPanels, so the two must be kept in the same order; row 8, for
// example, is the "MessageBox" line.
enum MenuPanelRow
{
    ROW_MAIN_MENU = 0,
    ROW_STORY_MENU = 1,
    ROW_CREDITS = 2,
    ROW_SETTINGS = 3,
    ROW_CINEMATICS = 4,
    ROW_SCENARIO_SELECTOR = 5,
    ROW_STORY_SCENARIO_SELECTOR = 6,
    ROW_CLOUD = 7,
    ROW_MESSAGE_BOX = 8,
    ROW_INFO_BOX_ANN = 9,
};

// A table row without a case here gets the plain base panel, so a new panel with behaviour of its
// own needs both a row and a case.
OstrakUIPanel* NewMenuPanel(int row)
{
    switch (row)
    {
        case ROW_MAIN_MENU:
            return new OstrakUIPanelMainMenu();
        case ROW_STORY_MENU:
            return new OstrakUIPanelStoryMainMenu();
        case ROW_CREDITS:
            return new OstrakUIPanelCredits();
        case ROW_CINEMATICS:
            return new OstrakUIPanelCinematics();
        case ROW_SCENARIO_SELECTOR:
            return new OstrakUIPanelScenarioSelector(0);
        // Both selector rows load the same template; the argument and the root element tell them
        // apart.
        case ROW_STORY_SCENARIO_SELECTOR:
            return new OstrakUIPanelScenarioSelector(1);
        case ROW_CLOUD:
            return new OstrakUIPanelCloud();
        case ROW_SETTINGS:
            return new OstrakUIPanelSettings();
        case ROW_MESSAGE_BOX:
        case ROW_INFO_BOX_ANN:
            return new OstrakUIPanelMessageBox();
        default:
            return new OstrakUIPanel();
    }
}

// Prefetch list for both layouts, eight templates each: the ten table rows include two pairs that
// share a template. It is kept by hand, so a new template in MenuPanels has to be added here as
// well.
const char* const MenuTemplates[] = {
    "UI/MainMenuUI",         "UI/CreditsUI",         "UI/SettingsUI",         "UI/CinematicsUI",
    "UI/ScenarioSelectorUI", "UI/CloudUI",           "UI/MessageBox",         "UI/Info_Box_Ann",
    "UI/Phones/MainMenuUI",  "UI/Phones/CreditsUI",  "UI/Phones/SettingsUI",  "UI/Phones/CinematicsUI",
    "UI/Phones/ScenarioSelectorUI", "UI/Phones/CloudUI", "UI/Phones/MessageBox", "UI/Phones/Info_Box_Ann",
};
}  // namespace

void OstrakGameStateMenu::Init()
{
    // The base Init comes first, as OverlayScreen is used below without a null check.
    OstrakGameStateBase::Init();
    OstrakPanelScreen* screen = OverlayScreen.Get();
    // The layout is read once here, so each panel keeps the template chosen at this moment.
    const bool phone = gOstrakGameDelegate.IsPhoneLayout();
    for (int row = 0; row < int(sizeof(MenuPanels) / sizeof(MenuPanels[0])); ++row)
        screen->AddPanel(NewMenuPanel(row), MenuPanels[row].Name,
                         phone ? MenuPanels[row].PhoneTemplate : MenuPanels[row].TabletTemplate, MenuPanels[row].Root);
    ActivateInputControllers();
}

void OstrakGameStateMenu::Enter()
{
    gOstrakShelterCameraController.Reset();
    gGame.SetActiveUIScreen(OverlayScreen.Get());
    // With the intro due, the menu stays unmarked until OnIntroFinished; otherwise the next Tick
    // opens it.
    MenuPending = !PlayIntro;
    if (PlayIntro)
    {
        // Starts from fresh parameters so that nothing carries over from an earlier intro. They
        // live in a member, so the pointer handed to the panel stays valid after Enter returns.
        IntroParams = OstrakUIPanelCinematicsParams();
        IntroParams.Skippable = true;
        IntroParams.Callback = &OstrakGameStateMenu::OnIntroFinished;
        IntroParams.CallbackTarget = SafePointer<SafePointerRoot>(this);
        gOstrakGameDelegate.OpenUIPanel("Cinematics", &IntroParams, true);
        // Cleared once used, so entering the state again goes straight to the menu unless the flag
        // is set anew.
        PlayIntro = false;
    }
    ActivateInputControllers();
    gOstrakGameDelegate.DwellerClickBoxSize = gOstrakMainParams.DwellerClickableBBoxSize;
}

void OstrakGameStateMenu::Leave(OstrakGameStateBase* next)
{
    (void)next;
    gGame.SetActiveUIScreen(nullptr);
}

void OstrakGameStateMenu::OnIntroFinished(SafePointerRoot* state, const UIEvent& event)
{
    (void)event;
    // The cast relies on Enter having registered this state as the callback's target. Only the
    // mark is set here; opening the menu is left to Tick.
    static_cast<OstrakGameStateMenu*>(state)->MenuPending = true;
    gOstrakGameDelegate.PerformGameCenterLogIn();
}

void OstrakGameStateMenu::Tick()
{
    // Handled before the base tick, so the menu is already requested when that runs.
    if (MenuPending)
    {
        gOstrakFieldOfVision.SetEnabled(false, false);
        gOstrakGameDelegate.OpenUIPanel("NarrelModeMainMenu", nullptr, true);
        gOstrakGameDelegate.ShowSceneFailure();
        gOstrakMusicDirector.StopMusic(-1, 0.0f);
        gOstrakMusicDirector.PlayRadio();
        gOstrakMusicDirector.PlayMusicEntry(NameString("Menu"));
        CenterCamera();
        MenuPending = false;
    }
    OstrakGameStateBase::Tick();
    OstrakGameStart::RunPending();
}

void OstrakGameStateMenu::OnSceneRequest(const char* sceneName)
{
    (void)sceneName;
    // The script hook is called only when there is a current scene to leave.
    if (gOstrakScene)
        gLua.CallGlobalFunction("OnBeforeSwitchScene", 0, 0);
}

void OstrakGameStateMenu::OnSceneSwitch()
{
    gOstrakMusicDirector.StopMusic(-1, 1.0f);
    gOstrakMusicDirector.PlayRadio();
}

void OstrakGameStateMenu::PreloadUI()
{
    OstrakGameStateBase::PreloadUI();
    // Both layouts are fetched, whichever one Init picks.
    for (const char* name : MenuTemplates)
        gTemplateManager.PrefetchTemplate(name);
}

void OstrakGameStateMenu::CenterCamera()
{
    // A scene without an entity of this name leaves the camera where it is.
    if (Entity* center = gEntityManager.FindEntityByName("CameraCenter"))
        gOstrakShelterCameraController.FocusOnPoint(center->GetGlobalPosition(), 0.0f);
}
