/*
 * Runs the shelter game and the ending as states, each with an overlay screen for panels and a
 * list of input controllers. Init builds the screens, Enter puts them on display, and Close
 * releases them so that a later Init can build them anew. BeginGame may run before the game state
 * has a flow or an overlay; GameBegun and UnreadableSaveMessagePending then carry the facts over
 * to Init and Enter. In each step Tick advances the flow before controllers, panel and HUD, and
 * LateTick offers input to the open panel first.
 */
#include "Ostrak/Flow/OstrakGameStates.h"

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Components/OstrakShelterAttackSystem.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakGamepadInputController.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Ostrak/UI/OstrakTouchInputController.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"
#include "Ostrak/UI/OstrakUIPanelNPCSpeechWindow.h"
#include "Ostrak/UI/OstrakUIPanelCinematics.h"
#include "Ostrak/UI/OstrakUIPanelIntro.h"
#include "Ostrak/UI/OstrakUIPanelTheEnd.h"
#include "Ostrak/UI/OstrakUIPanelCrafting.h"
#include "Ostrak/UI/OstrakUIPanelGamepad.h"
#include "Ostrak/UI/OstrakUIPanelNightSetup.h"
#include "Ostrak/UI/OstrakUIPanelInGameMenu.h"
#include "Ostrak/UI/OstrakUIPanelLog.h"
#include "Ostrak/UI/OstrakUIPanelInventory.h"
#include "Ostrak/UI/OstrakUIPanelMessageBox.h"
#include "Ostrak/UI/OstrakUIPanelSettings.h"
#include "Ostrak/UI/OstrakUIPanelTrading.h"
#include "Ostrak/UI/OstrakUIPanelVisit.h"
#include "Ostrak/UI/OstrakUIPanelRadio.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakSpawnInShelterSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

// One value for all states, set at the end of BeginGame and kept until the next game begins.
bool OstrakGameStateGame::StoryPack = false;

namespace
{
void PrefetchAll(const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        gTemplateManager.PrefetchTemplate(names[i]);
}

// The in-game panels: name, phone template, tablet template, root element.
const OstrakPanelTableRow GamePanels[] = {
    {"AskForScavenge", "UI/Phones/EndDayUI", "UI/EndDayUI", "CharacterSelectMenu"},
    {"Inventory", "UI/Phones/Inventory", "UI/Inventory", nullptr},
    {"DayLog", "UI/Phones/LogUI", "UI/LogUI", "ROOT"},
    {"EventsLog", "UI/Phones/LogUI", "UI/LogUI", "LOG_ROOT"},
    {"MajorEvent", "UI/Phones/LogUI", "UI/LogUI", "MAJOR_EVENT_ROOT"},
    {"Intro", "UI/Phones/LogUI", "UI/LogUI", "INTRO_ROOT"},
    {"Crafting", "UI/Phones/CraftingUI", "UI/CraftingUI", "ROOT"},
    {"Trading", "UI/Phones/TradingUI", "UI/TradingUI", nullptr},
    {"NPCRequest", "UI/Phones/TradingUI", "UI/TradingUI", nullptr},
    {"InGameMenu", "UI/Phones/SimpleButtonMenuUI", "UI/SimpleButtonMenuUI", nullptr},
    {"Settings", "UI/Phones/SettingsUI", "UI/SettingsUI", "ROOT"},
    {"CharacterDetails", "UI/Phones/CharacterInfoBox", "UI/CharacterInfoBox", "BOX_BIG"},
    {"MessageBox", "UI/Phones/MessageBox", "UI/MessageBox", "FRAME"},
    {"InfoBox", "UI/Phones/Info_Box", "UI/Info_Box", "FRAME"},
    {"Radio", "UI/Phones/RadioUI", "UI/RadioUI", "ROOT"},
    {"Radio_KV", "UI/Phones/RadioUI", "UI/RadioUI", "ROOT_KV"},
    {"Visit", "UI/Phones/VisitUI", "UI/VisitUI", nullptr},
    {"NPCSpeechWindow", "UI/Phones/VisitUI", "UI/VisitUI", nullptr},
    {"Gamepad", "UI/Phones/GamepadUI", "UI/GamepadUI", "ROOT"},
    {"InfoBoxAnn", "UI/Phones/Info_Box_Ann", "UI/Info_Box_Ann", "FRAME"},
    {"Cinematics", "UI/Phones/CinematicsUI", "UI/CinematicsUI", "ROOT"},
};
// These numbers are positions in GamePanels and must change with it. A row inserted before Radio,
// for example, would move Radio from 14 to 15, and NewGamePanel would build the wrong class for it
// and for the rows after it.
const int AskForScavengeRow = 0;
const int InventoryRow = 1;
const int DayLogRow = 2;
const int EventsLogRow = 3;
const int MajorEventRow = 4;
const int IntroRow = 5;
const int CraftingRow = 6;
const int TradingRow = 7;
const int NPCRequestRow = 8;
const int InGameMenuRow = 9;
const int SettingsRow = 10;
const int CharacterDetailsRow = 11;
const int MessageBoxRow = 12;
const int InfoBoxRow = 13;
const int GamepadRow = 18;
const int InfoBoxAnnRow = 19;
const int CinematicsRow = 20;
const int RadioRow = 14;
const int RadioKVRow = 15;
const int VisitRow = 16;
const int NPCSpeechWindowRow = 17;

// Picks only the class; Init supplies the name, template and root from the same table row. A row
// without a case gets the plain OstrakUIPanel, so a new row needs a case here to have behaviour of
// its own.
OstrakUIPanel* NewGamePanel(int row)
{
    if (row == GamepadRow)
        return new OstrakUIPanelGamepad();
    if (row == CharacterDetailsRow)
        return new OstrakUIPanelCharacterDetails();
    // The one row whose class, and not just its template, depends on the layout.
    if (row == AskForScavengeRow)
        return gOstrakGameDelegate.IsPhoneLayout() ? new OstrakUIPanelNightSetupSmall() : new OstrakUIPanelNightSetup();
    if (row == InGameMenuRow)
        return new OstrakUIPanelInGameMenu();
    if (row == DayLogRow)
        return new OstrakUIPanelDayLog();
    if (row == EventsLogRow)
        return new OstrakUIPanelLog();
    if (row == MajorEventRow)
        return new OstrakUIPanelMajorEvent();
    if (row == IntroRow)
        return new OstrakUIPanelIntro();
    if (row == InventoryRow)
        return new OstrakUIPanelInventory();
    if (row == SettingsRow)
        return new OstrakUIPanelSettings();
    // The three boxes share a class and differ only in the name and template of their rows.
    if (row == MessageBoxRow || row == InfoBoxRow || row == InfoBoxAnnRow)
        return new OstrakUIPanelMessageBox();
    if (row == CinematicsRow)
        return new OstrakUIPanelCinematics();
    if (row == CraftingRow)
        return new OstrakUIPanelCrafting();
    if (row == RadioRow || row == RadioKVRow)
        return new OstrakUIPanelRadio();
    if (row == VisitRow)
        return new OstrakUIPanelVisit();
    if (row == NPCSpeechWindowRow)
        return new OstrakUIPanelNPCSpeechWindow();
    if (row == TradingRow || row == NPCRequestRow)
        return new OstrakUIPanelTrading();
    return new OstrakUIPanel();
}

const char* const BaseTemplates[] = {"UI/MessageBox", "UI/Phones/MessageBox", "UI/Phones/LoadingScreen",
                                     "UI/Phones/SimpleButtonMenuUI"};

// Tablet and phone templates stand together because PreloadUI prefetches the list without asking
// for the layout.
const char* const GameTemplates[] = {
    "UI/EndDayUI",           "UI/MessageBox",           "UI/Info_Box",           "UI/Info_Box_Ann",
    "UI/Inventory",          "UI/LogUI",                "UI/CraftingUI",         "UI/TradingUI",
    "UI/SimpleButtonMenuUI", "UI/SettingsUI",           "UI/MenuElements",       "UI/CharacterInfoBox",
    "UI/GameUI",             "UI/HudUI",                "UI/Intro",              "UI/VisitUI",
    "UI/RadioUI",            "UI/GamepadUI",            "UI/GamepadCombatUI",    "UI/IngameUI",
    "UI/ItemsPresenter",     "UI/Speech_Box",           "UI/Phones/EndDayUI",    "UI/Phones/MessageBox",
    "UI/Phones/Info_Box",    "UI/Phones/Info_Box_Ann",  "UI/Phones/Inventory",   "UI/Phones/LogUI",
    "UI/Phones/CraftingUI",  "UI/Phones/TradingUI",     "UI/SimpleButtonMenuUI", "UI/Phones/SettingsUI",
    "UI/Phones/MenuElements", "UI/Phones/CharacterInfoBox", "UI/Phones/GameUI",  "UI/Phones/HudUI",
    "UI/Phones/Intro",       "UI/Phones/VisitUI",       "UI/Phones/RadioUI",     "UI/Phones/GamepadUI",
    "UI/Phones/IngameUI",    "UI/Phones/ItemsPresenter", "UI/Phones/Speech_Box", "UI/Doran_1",
    "UI/Doran_2",            "UI/Doran_3",              "UI/Doran_4",            "HelperObjects/Empty",
};

const char* const EndingTemplates[] = {"UI/EndingUI", "UI/Phones/EndingUI"};
}  // namespace

// ---------------------------------------------------------------------------
// OstrakGameStateBase

OstrakGameStateBase::~OstrakGameStateBase()
{
    // In a destructor a virtual call would not reach a derived Close, so this takes down the base
    // part only. If a derived Close has already run, the overlay pointer and the controller list
    // are empty and both calls do nothing.
    OstrakGameStateBase::Close(nullptr);
    DeleteInputControllers();
}

void OstrakGameStateBase::Init()
{
    // A second Init without a Close between would overwrite the pointer to the first screen, and
    // Close could no longer release it.
    BR_ASSERT(OverlayScreen.Get() == nullptr && "OverlayScreen == nullptr");
    OstrakPanelScreen* screen = new OstrakPanelScreen();
    OverlayScreen = SafePointer<OstrakPanelScreen>(screen);
    screen->BlocksInputBelow = true;
    screen->SetProcessesInput(true);
    // Hidden until a panel opens, so that it blocks the game's input only
    // while it shows something.
    screen->Hide();
    gGame.AppendUIScreen(screen);
}

// Leaves the input controllers alone: derived Close methods delete them as their last step, and
// the destructor deletes what remains. A second call finds no screen and does nothing.
void OstrakGameStateBase::Close(OstrakGameStateBase* next)
{
    (void)next;
    if (OstrakPanelScreen* screen = OverlayScreen.Get())
    {
        // The screen leaves the stack before its reference is given up, so that the stack is not
        // left with a screen this state has released.
        gGame.ScreenStack.RemoveScreen(screen);
        screen->Release();
    }
    OverlayScreen.Reset();
}

void OstrakGameStateBase::DeleteInputControllers()
{
    for (OstrakInputController* controller : InputControllers)
        delete controller;
    // The list holds raw owned pointers; emptying it after the deletes keeps a second call from
    // deleting them again.
    InputControllers.Reset();
}

void OstrakGameStateBase::Tick()
{
    for (OstrakInputController* controller : InputControllers)
        controller->Update();
    if (OstrakPanelScreen* screen = OverlayScreen.Get())
        screen->UpdateActivePanel();
}

void OstrakGameStateBase::LateTick()
{
    // The panel goes first, and whether a visible screen blocks the controllers is asked only
    // afterwards, so a screen shown or hidden by the panel's input already counts in this step.
    if (OstrakPanelScreen* screen = OverlayScreen.Get())
        screen->ProcessActivePanelInput();
    if (gGame.ScreenStack.IsBlockedByVisibleScreen())
        return;
    for (OstrakInputController* controller : InputControllers)
        controller->ProcessInput();
}

void OstrakGameStateBase::OnKeyPress(uint32_t key)
{
    if (OstrakPanelScreen* screen = OverlayScreen.Get())
        screen->OnKeyPress(key);
}

void OstrakGameStateBase::OnChar(uint32_t character)
{
    if (OstrakPanelScreen* screen = OverlayScreen.Get())
        screen->OnChar(character);
}

void OstrakGameStateBase::SetInputController(int inputMode)
{
    (void)inputMode;
    // The base ignores the mode and keeps to a single default controller; with any controller
    // present the call changes nothing.
    if (InputControllers.Size() > 0)
        return;
    InputControllers.Add(new DefaultInputCallback());
    InputControllers.Last()->Activate();
}

void OstrakGameStateBase::ActivateInputControllers()
{
    if (InputControllers.Size() > 0)
    {
        for (OstrakInputController* controller : InputControllers)
            controller->ResetInputMode();
        return;
    }
    InputControllers.Add(new DefaultInputCallback());
    InputControllers.Last()->Activate();
}

void OstrakGameStateBase::PreloadUI() { PrefetchAll(BaseTemplates, sizeof(BaseTemplates) / sizeof(BaseTemplates[0])); }

// Keeps the active controller at the end of the list by swapping, so the number of controllers and
// their ownership do not change. With fewer than two there is nothing to swap, and a last
// controller that still claims the input keeps its place.
void OstrakGameStateBase::PromoteInputController()
{
    const int count = InputControllers.Size();
    if (count < 2 || InputControllers[count - 1]->IsTouchActive())
        return;
    for (int i = 0; i < count - 1; ++i)
    {
        if (!InputControllers[i]->IsTouchActive())
            continue;
        // The first claimant takes the top; later ones wait their turn.
        OstrakInputController* claimant = InputControllers[i];
        // With the list [A, B, C], C idle and both A and B claiming, A and C change places: [C, B,
        // A]. On the next call A is last and keeps the top for as long as it claims the input; B
        // can move up only after that.
        InputControllers[i] = InputControllers[count - 1];
        InputControllers[count - 1] = claimant;
        return;
    }
}

// ---------------------------------------------------------------------------
// "Game"

OstrakGameStateGame::~OstrakGameStateGame() { OstrakGameStateGame::Close(nullptr); }

OstrakHudScreen* OstrakGameStateGame::GetCurrentHud()
{
    OstrakGameStateBase* state = gOstrakGameDelegate.GetCurrentState();
    // IsInGame is what makes the unchecked cast below valid: a state that answers true must be an
    // OstrakGameStateGame.
    if (!state || !state->IsInGame())
        return nullptr;
    return static_cast<OstrakGameStateGame*>(state)->GetHudScreen();
}

// Needs the base Init first, since it creates the overlay screen the panels are added to. Panels,
// HUD and flow are all made for the layout and game known at this moment; a change of layout takes
// effect only after a Close and a new Init.
void OstrakGameStateGame::Init()
{
    OstrakGameStateBase::Init();
    OstrakPanelScreen* screen = OverlayScreen.Get();
    const bool phone = gOstrakGameDelegate.IsPhoneLayout();
    const int rows = int(sizeof(GamePanels) / sizeof(GamePanels[0]));
    for (int order = 0; order < rows; ++order)
    {
        // Tablets register the message box after the gamepad help.
        int row = order;
        if (!phone)
        {
            // On tablets orders 12 to 17 take rows 13 to 18, and order 18 takes row 12. The boxes
            // thus come as InfoBox, the radio and visit panels, Gamepad, MessageBox, then
            // InfoBoxAnn; no row is lost or added twice.
            if (order >= MessageBoxRow && order < GamepadRow)
                row = order + 1;
            else if (order == GamepadRow)
                row = MessageBoxRow;
        }
        const OstrakPanelTableRow& panel = GamePanels[row];
        OstrakUIPanel* added = NewGamePanel(row);
        screen->AddPanel(added, panel.Name, phone ? panel.PhoneTemplate : panel.TabletTemplate, panel.Root);
    }

    OstrakHudScreen* hud = new OstrakHudScreen(phone ? "UI/Phones/GameUI" : "UI/GameUI");
    HudScreen = SafePointer<OstrakHudScreen>(hud);
    hud->Initialize();

    Flow = new OstrakGameFlow();
    Flow->Init();
    // When BeginGame ran before this Init there was no flow to tell, so the flow made here learns
    // it from GameBegun.
    Flow->SetGameRunning(GameBegun);
}

// Takes down what Init built, the scene and flow before the screens. Pointers are cleared on the
// way, so the destructor may call this again after a normal Close.
void OstrakGameStateGame::Close(OstrakGameStateBase* next)
{
    OstrakScene::Destroy();
    delete Flow;
    Flow = nullptr;
    // Set only around the base Close, so that a message box going away with the overlay is not
    // taken for one the player closed; OnUnreadableSaveMessageClosed asks for it through
    // IsClosing.
    Closing = true;
    OstrakGameStateBase::Close(next);
    Closing = false;
    if (OstrakHudScreen* hud = HudScreen.Get())
    {
        hud->RebuildContextList();
        gGame.ScreenStack.RemoveScreen(hud);
        hud->Release();
    }
    HudScreen.Reset();
    DeleteInputControllers();
}

void OstrakGameStateGame::Enter()
{
    // The combined mode has no controller class of its own and is split in two. Gamepad is set
    // first, so when both are newly made the touch controller ends up last and is the active one.
    const int mode = static_cast<int>(gConfigHelper.GetInputMode());
    if (mode == INPUTMODE_GAMEPAD_AND_TOUCH)
    {
        SetInputController(INPUTMODE_GAMEPAD);
        SetInputController(INPUTMODE_TOUCH);
    }
    else
        SetInputController(mode);
    // A scene without a home is a location: its state is added before the flow starts for the
    // scene.
    if (!OstrakGameFlow::SceneHasHome())
        gOstrakGlobalState.AddSceneLocationState(NameString(gEntityManager.GetSceneFileName()));
    // Catches the case in which BeginGame ran before the overlay existed and the message had to
    // wait.
    ShowUnreadableSaveMessage();
    if (Flow)
    {
        Flow->StartForScene();
        GameConsole::Print(1, 4, "Game state entered in scene %s: flow state %d",
                           gEntityManager.GetSceneFileName() ? gEntityManager.GetSceneFileName() : "",
                           Flow->GetCurrentIndex());
    }
    gGame.SetActiveUIScreen(HudScreen.Get());
    // The overlay goes in after the HUD because it blocks input below itself; the other way round
    // an open panel would not cover the HUD.
    gGame.AppendUIScreen(OverlayScreen.Get());
    for (OstrakInputController* controller : InputControllers)
        controller->Activate();
}

// Stops the flow but keeps it, with the screens and panels; Close deletes them.
void OstrakGameStateGame::Leave(OstrakGameStateBase* next)
{
    (void)next;
    gGame.SetActiveUIScreen(nullptr);
    if (Flow)
        Flow->Stop();
}

void OstrakGameStateGame::SetInputController(int inputMode)
{
    // A controller of the mode that exists is reset and not made again, so repeated Enter calls do
    // not pile up duplicates. Its place in the list stays the same, and it does not become the
    // active one by this call.
    for (int i = InputControllers.Size() - 1; i >= 0; --i)
        if (InputControllers[i]->GetInputMode() == inputMode)
        {
            InputControllers[i]->ResetInputMode();
            return;
        }
    OstrakInputController* controller = nullptr;
    switch (inputMode)
    {
    case INPUTMODE_GAMEPAD:
        controller = new OstrakGamepadInputController();
        break;
    case INPUTMODE_MOUSE:
        controller = new OstrakPointerInputController();
        break;
    case INPUTMODE_TOUCH:
        controller = new OstrakTouchInputController();
        break;
    // Any other mode creates nothing and leaves the list as it was.
    default:
        break;
    }
    if (controller)
    {
        InputControllers.Add(controller);
        controller->Activate();
    }
}

// The flow steps first, so controllers, panel and HUD update against its new state. Controllers,
// panel and HUD also update while the gameplay timer is paused; only the flow's step changes.
void OstrakGameStateGame::Tick()
{
    if (Flow)
    {
        if (gGame.GameplayTimer.IsPaused())
            Flow->PausedTick();
        else
            Flow->Tick();
    }
    OstrakGameStateBase::Tick();
    if (OstrakHudScreen* hud = HudScreen.Get())
        hud->Update(0.0f);
    ShowFailedSaveMessage();
}

// Called each Tick. A reported failure is latched in FailedSaveMessagePending because the overlay
// may be missing or a message box may be open; several failures before the box can show lead to
// one message.
void OstrakGameStateGame::ShowFailedSaveMessage()
{
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        if (profile->TakeFailedWrite())
            FailedSaveMessagePending = true;
    OstrakPanelScreen* screen = OverlayScreen.Get();
    // One box at a time: a message the player is reading keeps its own.
    if (!FailedSaveMessagePending || !screen || screen->GetActivePanelName() == NameString("MessageBox"))
        return;
    // The parameters are a member handed over by address, rewritten only here, after the check
    // that no message box is active.
    FailedSaveMessage = OstrakMessageBoxParams();
    FailedSaveMessage.Message = NameString("UI/Menu/SaveFailed");
    // If the panel does not open, the flag stays set and the next Tick tries again.
    if (screen->OpenPanelEx("MessageBox", &FailedSaveMessage, false))
    {
        FailedSaveMessagePending = false;
        GameConsole::Print(1, 4, "Saved game: the player is told the game could not be saved");
    }
}

// Replaces the base version: here the flow, and not the screen stack, decides whether the
// controllers get their input.
void OstrakGameStateGame::LateTick()
{
    OstrakPanelScreen* screen = OverlayScreen.Get();
    if (screen)
        screen->ProcessActivePanelInput();
    if (!Flow || !Flow->TakesInput())
        for (OstrakInputController* controller : InputControllers)
            controller->ProcessInput();
    // The active panel is looked up after the input above, so a panel opened there keeps the HUD
    // bindings from acting in the same step.
    if (OstrakHudScreen* hud = HudScreen.Get())
        if (!screen || !screen->GetActivePanel())
            hud->ProcessGamepadBindings();
}

void OstrakGameStateGame::OnSceneSwitch()
{
    for (OstrakInputController* controller : InputControllers)
        controller->Activate();
}

// The flow hears of the new scene before the controllers are activated for it.
void OstrakGameStateGame::OnSceneCreated()
{
    if (Flow)
        Flow->SceneCreated();
    for (OstrakInputController* controller : InputControllers)
        controller->Activate();
}

void OstrakGameStateGame::OnAppDeactivated()
{
    if (Flow)
        Flow->OnAppDeactivated();
}

void OstrakGameStateGame::PreloadUI()
{
    OstrakGameStateBase::PreloadUI();
    PrefetchAll(GameTemplates, sizeof(GameTemplates) / sizeof(GameTemplates[0]));
}

// Resets everything that belongs to one game, then either prepares a new one or loads the save.
// The resets come before the load, so that the loaded values are not wiped by them. Works without
// Init: the flow is told only if it exists.
void OstrakGameStateGame::BeginGame(bool newGame, const OstrakGameSetup* setup)
{
    // Writes held for a game begun in place of a lost one and left unread
    // belong to that game, not to this one.
    UnreadableSaveMessagePending = false;
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        profile->DropHeldWrites();
    gOstrakGlobalState.StartNewGame(newGame, setup);
    GameBegun = true;
    if (Flow)
        Flow->SetGameRunning(true);
    // Must follow StartNewGame, since it reads the setup that call has just been given.
    gOstrakVisitsSystem.Init(gOstrakGlobalState.GameSetup);
    gOstrakSpawnInShelterSystem.Init();
    gOstrakCurrentDateTime.SetDay(0);
    gOstrakCurrentDateTime.SetProgress(1.0f);
    gOstrakDiary.Clear();
    if (!gOstrakGameDelegate.IsScavenge())
        gOstrakDiary.LogWarIntro();
    gOstrakScavengeReturnSystem.Reset();
    // Nothing of an earlier game's raids is left for a save to read over.
    gOstrakShelterAttackSystem = OstrakShelterAttackSystem();
    bool loaded = false;
    if (gOstrakGameDelegate.FindGameState(NameString("Game")))
    {
        QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
        if (newGame)
        {
            gOstrakGlobalState.InitLocationStates();
            gOstrakGlobalState.InitRadioChannels();
            // Only a new game clears the profile's saves; continuing goes to the load below with
            // them untouched.
            if (profile)
                profile->ClearSavesAndAddPlaythrough();
        }
        else if (!profile || !profile->LoadCurrentSave())
        {
            // Nothing to continue, or a save that does not read: a new game
            // rather than a half-loaded one.
            const bool lost = profile && (profile->HasSavedGame() || profile->IsSavedGameUnreadable());
            GameConsole::Print(1, 4, "BeginGame: no saved game to continue, starting a new game");
            // The call goes one level deep at most, since a true newGame takes the branch above.
            // Whether a save was lost is asked before it, because the new game clears the saves
            // and the answer would be gone.
            BeginGame(true, setup);
            // Reported after the inner BeginGame, which drops held writes and clears the pending
            // flag at its start; an earlier report would be undone. A profile that had nothing
            // saved gets no message.
            if (lost)
                ReportUnreadableSave(*profile);
            // The inner call has already done the steps below for the new game; running on would
            // initialise the attack system twice.
            return;
        }
        // True only when LoadCurrentSave succeeded, as a failed load has returned above.
        loaded = !newGame;
    }
    // A loaded game keeps the raid days its save holds; a new one draws them.
    gOstrakShelterAttackSystem.Init(nullptr, loaded);
    gOstrakGlobalState.ResyncRadioChannels();
    // Read last, so the timeline is that of the setup in force once a load, if any, is done.
    StoryPack = gOstrakGlobalState.GameSetup.Info.TimelineName == NameString("KV_Story1");
}

namespace
{
// Called when the message of ReportUnreadableSave closes, for whatever reason. Only a close that
// ends the box releases the profile's writes; each early return leaves them held.
void OnUnreadableSaveMessageClosed(SafePointerRoot* target, const UIEvent&)
{
    // A panel opened over the box leaves it too; the box comes back when that
    // one closes, and only its own close lets the writes go.
    // The state's screen going away with the box unread (the game closes, or
    // the state is left) is no answer either: what is held stays unwritten.
    OstrakGameStateBase* game = gOstrakGameDelegate.FindGameState(NameString("Game"));
    if (game && static_cast<OstrakGameStateGame*>(game)->IsClosing())
        return;
    // With the box showing and a second panel opened over it, "MessageBox" is found in the back
    // stack and the writes stay held. When the box is closed for good the name is no longer there
    // and the loop falls through.
    if (const OstrakPanelScreen* screen = game ? game->GetOverlayScreen() : nullptr)
        for (int i = 0; i < screen->GetBackStackSize(); ++i)
            if (screen->GetBackStackEntry(i) == NameString("MessageBox"))
                return;
    // The cast relies on ReportUnreadableSave having set the target to a profile; a null target
    // leaves nothing to release.
    if (target)
        static_cast<QVOstrakGamerProfile*>(target)->ReleaseHeldWrites();
}
}  // namespace

void OstrakGameStateGame::ReportUnreadableSave(QVOstrakGamerProfile& profile)
{
    // The stored copies are the only trace of the lost game: nothing is
    // written over them until the player has read the message, which shows
    // now or, before the state has its screen, when the state is entered.
    GameConsole::PrintError(4, "BeginGame: the saved game could not be read; a new game begins");
    // Held before the message is tried, because ShowUnreadableSaveMessage may release at once when
    // no box opens. Holding afterwards would leave the writes held with no message to end it.
    profile.HoldWrites();
    UnreadableSaveMessage = OstrakMessageBoxParams();
    UnreadableSaveMessage.Message = NameString("UI/Menu/SaveUnreadable");
    UnreadableSaveMessage.Callback = &OnUnreadableSaveMessageClosed;
    UnreadableSaveMessage.CallbackTarget = SafePointer<SafePointerRoot>(&profile);
    UnreadableSaveMessagePending = true;
    // Without an overlay this returns with the flag still set, and Enter calls it again.
    ShowUnreadableSaveMessage();
}

// Shows the message at most once for each report. It may be called at any time: with nothing
// pending, or no screen yet, it changes nothing.
void OstrakGameStateGame::ShowUnreadableSaveMessage()
{
    OstrakPanelScreen* screen = OverlayScreen.Get();
    if (!UnreadableSaveMessagePending || !screen)
        return;
    // Cleared before the attempt, so a failed one is not repeated, unlike the failed-save message;
    // the writes are released below instead.
    UnreadableSaveMessagePending = false;
    if (screen->OpenPanelEx("MessageBox", &UnreadableSaveMessage, false))
        return;
    // No box to show it in: the writes go on rather than wait for ever.
    if (SafePointerRoot* target = UnreadableSaveMessage.CallbackTarget.Get())
        static_cast<QVOstrakGamerProfile*>(target)->ReleaseHeldWrites();
}

// ---------------------------------------------------------------------------
// "Ending"

void OstrakGameStateEnding::Init()
{
    // Must come first: it creates the overlay that the panels below are added to.
    OstrakGameStateBase::Init();
    OstrakPanelScreen* screen = OverlayScreen.Get();
    const char* recipe = gOstrakGameDelegate.IsPhoneLayout() ? "UI/Phones/EndingUI" : "UI/EndingUI";
    // Both ending panels come from one template and differ in the root element they use.
    screen->AddPanel(new OstrakUIPanelTheEnd(), "TheEnd", recipe, "THE_END");
    screen->AddPanel(new OstrakUIPanelEndLog(), "EndLog", recipe, "END_LOG");
    screen->AddPanel(new OstrakUIPanelMessageBox(), "MessageBox", "UI/MessageBox", "FRAME");
    screen->AddPanel(new OstrakUIPanelMessageBox(), "MessageBox2", "UI/MessageBox", "FRAME");
    // The base version ignores the mode, so -1 selects nothing; the call adds the default
    // controller, which Enter then activates.
    OstrakGameStateBase::SetInputController(-1);
}

// The base Close keeps the controllers, so they are deleted here; the next Init then finds an
// empty list and adds a fresh one.
void OstrakGameStateEnding::Close(OstrakGameStateBase* next)
{
    OstrakGameStateBase::Close(next);
    DeleteInputControllers();
}

void OstrakGameStateEnding::Enter()
{
    OstrakPanelScreen* screen = OverlayScreen.Get();
    gGame.SetActiveUIScreen(screen);
    if (screen)
    {
        screen->OpenPanelEx("TheEnd", nullptr, true);
        // The base Init left the screen hidden, so it is shown here once its first panel is open.
        screen->Show();
    }
    for (OstrakInputController* controller : InputControllers)
        controller->Activate();
}

// Only takes the screen off display; the panels live on until Close.
void OstrakGameStateEnding::Leave(OstrakGameStateBase* next)
{
    (void)next;
    gGame.SetActiveUIScreen(nullptr);
}

void OstrakGameStateEnding::PreloadUI()
{
    OstrakGameStateBase::PreloadUI();
    PrefetchAll(EndingTemplates, sizeof(EndingTemplates) / sizeof(EndingTemplates[0]));
}
