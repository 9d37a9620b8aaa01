/*
 * Drives the classic and the story main menu: the logged-in profile's saved game picks the button
 * labels, and a press continues that game, starts a new one or opens a scenario selector. The
 * bound button handlers are static and get the menu as their agent; the survive and new-game ones
 * pass on to virtual methods, so the story menu changes the outcome without binding handlers of
 * its own. Games start through BeginGame, which hands over to the "Game" state and then switches
 * the scene. The shared MenuClickGuard is lifted by Open and set by the first survive or new-game
 * press, which makes further ones return at once.
 */
#include "Ostrak/UI/OstrakUIPanelMainMenu.h"

#include "Engine/Framework/Game.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakSavedGameData.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "iPhone/GameCenter.h"

namespace
{
const uint32_t GAMEPAD_ACTION_SURVIVE = 25;
const uint32_t GAMEPAD_ACTION_STARTNEW = 23;
const float MENU_OPEN_FADE_TIME = 5.0f;
const float MENU_CLOSE_DELAY = 1.0f;
const char* const LOGO_TEXTURE = "UI/MAIN_MENU/Logo_Qenn_1024.dds";

// The cast is unchecked: a handler using it must be bound with a main menu as its agent, as Init
// does with this.
OstrakUIPanelMainMenu* AsMenu(SafePointerRoot* agent) { return static_cast<OstrakUIPanelMainMenu*>(agent); }

// Accepts a null parent and gives null for an element of another kind, so callers may cast the
// result to UITextBase after one null test.
UIElement* FindText(UIElement* parent, const char* name)
{
    UIElement* element = parent ? parent->FindElementByName(name) : nullptr;
    return element && element->IsUITextBase() ? element : nullptr;
}
}  // namespace

// The order of the tests matters: unreadable comes before missing, and missing before the flags
// are read. A readable save with FinishedGame true and Victory false passes the first three tests
// and ends as SITUATION_LOST.
OstrakUIPanelMainMenu::Situation OstrakUIPanelMainMenu::GetSaveSituation()
{
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    // A game was stored but does not read: the player left a game to come
    // back to, and continuing it is where they learn it is lost.
    if (profile && profile->IsSavedGameUnreadable())
        return SITUATION_UNFINISHED;
    const OstrakSavedGameData* save = profile && profile->HasSavedGame() ? profile->GetCurrentSave() : nullptr;
    if (!save)
        return SITUATION_NO_SAVE;
    if (!save->FinishedGame)
        return SITUATION_UNFINISHED;
    return save->Victory ? SITUATION_VICTORY : SITUATION_LOST;
}

// Serves both menus: the new-game button's name comes from a virtual method, so the story menu
// finds and binds "BUTTON_SELECTSCENARIO" here. The handlers are bound by name, while the kept
// pointers serve the later label, visibility and focus changes.
void OstrakUIPanelMainMenu::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    // These two times also drive the "FADE" element: PlayOpenSound blends it out over OpenFadeTime
    // (5 seconds) and PlayCloseSound blends it in over CloseDelay (1 second), so changing one here
    // changes the matching fade.
    OpenFadeTime = MENU_OPEN_FADE_TIME;
    CloseDelay = MENU_CLOSE_DELAY;
    SetOpenSound("");
    SetBackHandler(nullptr);
    if (!root)
        return;
    SurviveButton = root->FindElementByName("BUTTON_SURVIVE");
    StartNewButton = root->FindElementByName(GetStartNewButtonName());
    AchievementsButton = root->FindElementByName("BUTTON_ACHIEVEMENTS");
    FadeOverlay = root->FindElementByName("FADE");
    LogoPicture = root->FindElementByName("LOGO_PIC");

    root->BindButtonHandler("BUTTON_CREDITS", this, &OstrakUIPanelMainMenu::OnCreditsButton, 0, 0, true);
    root->BindButtonHandler("BUTTON_SETTINGS", this, &OstrakUIPanelMainMenu::OnSettingsButton, 0, 0, true);
    root->BindButtonHandler("BUTTON_QUIT", this, &OstrakUIPanelMainMenu::OnQuitButton, 0, 0, true);
    BindGamepadButton(GAMEPAD_ACTION_SURVIVE,
                      root->BindButtonHandler("BUTTON_SURVIVE", this, &OstrakUIPanelMainMenu::OnSurviveButton, 0, 0, true));
    BindGamepadButton(GAMEPAD_ACTION_STARTNEW, root->BindButtonHandler(GetStartNewButtonName(), this,
                                                                       &OstrakUIPanelMainMenu::OnStartNewButton, 0, 0, true));
    root->BindButtonHandler("BUTTON_ACHIEVEMENTS", this, &OstrakUIPanelMainMenu::OnAchievementsButton, 0, 0, true);

    // The overlay covers the menu from the start; PlayOpenSound is what blends it away.
    if (UIElement* fade = FadeOverlay.Get())
        fade->Show();
    if (UIElement* copyright = FindText(root, "COPYRIGHT"))
    {
        static_cast<UITextBase*>(copyright)->SetText(OstrakGameDelegate::VERSION);
        copyright->Show();
    }
    // No action behind these two.
    if (UIElement* google = root->FindElementByName("BUTTON_GOOGLE"))
        google->Hide();
    if (UIElement* debug = root->FindElementByName("BUTTON_DEBUG"))
    {
        if (UIElement* name = FindText(debug, "BUTTON_NAME"))
        {
            static_cast<UITextBase*>(name)->SetLocalizedText("UI/Settings/Debug/DMStandard");
            name->Hide();
        }
        debug->Hide();
    }
}

void OstrakUIPanelMainMenu::Update()
{
    // Set again on every update because the player can sign in to or out of Game Center while the
    // menu is open.
    if (UIElement* achievements = AchievementsButton.Get())
        achievements->SetEnable(GameCenter::IsAuthenticated());
    OstrakUIPanel::Update();
}

// Returning true marks the press as handled; the menu itself stays open under the confirmation.
bool OstrakUIPanelMainMenu::OnBackPressed()
{
    gOstrakGameDelegate.ShowConfirmationBox("UI/Crafting/Exit");
    return true;
}

void OstrakUIPanelMainMenu::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    if (OstrakPanelScreen* screen = GetOwner())
        screen->SetBlocksSceneRendering(false);
    // The story menu sets its logo later, in OnAfterActivate.
    if (!IsStoryMenu())
        ShowLogo();
    UpdateLabels();
    // A gamepad player needs a focused element to start from; touch players get no focus.
    if (IsGamepadInputMode())
        if (UIElement* survive = SurviveButton.Get())
            gGame.ScreenStack.SetFocusedElement(survive);
    // Each opening allows one start again. Without this reset a menu reopened after a game would
    // ignore its survive and new-game buttons.
    gOstrakGameDelegate.MenuClickGuard = false;
}

// Refreshes what Open has already labelled: with a state value of 1 the labels from Open stay,
// from 2 on they are worked out anew.
void OstrakUIPanelMainMenu::DoActivate()
{
    OstrakUIPanel::DoActivate();
    Game::EnableAppDeactivationOnBackPressed(true);
    // The labels wait for the stored data to be ready (cloud copies merged).
    if (gOstrakGameDelegate.GetStateValue() >= 2)
        UpdateLabels();
}

// The opening sound's hook also starts the fade, so the overlay clears at the moment the sound
// would play.
void OstrakUIPanelMainMenu::PlayOpenSound()
{
    OstrakUIPanel::PlayOpenSound();
    if (UIElement* fade = FadeOverlay.Get())
    {
        // Shown first, so that the blend starts from a visible overlay even when an earlier blend
        // has hidden it.
        fade->Show();
        fade->BlendOutAndHide(0, 0, false, OpenFadeTime);
    }
}

// Replaces the base class's close sound rather than adding to it, and darkens the menu over the
// close delay.
void OstrakUIPanelMainMenu::PlayCloseSound()
{
    gSoundEntriesContainer.PlaySoundEntry("UI_Exit", nullptr, 0, nullptr, 0, nullptr, 0.0f, 1.0f);
    if (UIElement* fade = FadeOverlay.Get())
        fade->ShowAndBlendIn(0, 0, CloseDelay);
}

void OstrakUIPanelMainMenu::OnAfterActivate() { ShowLogo(); }

// Does nothing when the recipe has no "LOGO_PIC" or it is not a picture, so it can be called at
// any point after Init.
void OstrakUIPanelMainMenu::ShowLogo()
{
    if (UIElement* logo = LogoPicture.Get())
        if (logo->IsUIPicture())
            static_cast<UIPicture*>(logo)->SetTexture(LOGO_TEXTURE);
}

// The text sits in a child named "BUTTON_NAME"; a missing button or child is skipped.
void OstrakUIPanelMainMenu::SetButtonLabel(UIElement* button, const char* key)
{
    if (UIElement* name = FindText(button, "BUTTON_NAME"))
        static_cast<UITextBase*>(name)->SetLocalizedText(key);
}

void OstrakUIPanelMainMenu::ShowButton(UIElement* button, bool show)
{
    if (button)
        button->SetVisible(show, true, true);
}

// With a lost game or none the label is "UI/Menu/Survive" and the new-game button is hidden, since
// survive is then the one way on. With an unfinished or won game both buttons show.
void OstrakUIPanelMainMenu::UpdateLabels()
{
    const Situation situation = GetSaveSituation();
    const char* label = situation == SITUATION_UNFINISHED ? "UI/Menu/Continue"
                        : situation == SITUATION_VICTORY  ? "UI/Buttons/Epilogue"
                                                          : "UI/Menu/Survive";
    SetButtonLabel(SurviveButton.Get(), label);
    ShowButton(StartNewButton.Get(), situation == SITUATION_UNFINISHED || situation == SITUATION_VICTORY);
}

bool OstrakUIPanelMainMenu::HasGameToContinue(const QVOstrakGamerProfile& profile)
{
    // An unreadable game is continued too: the game state's continue tells
    // the player it is lost and keeps its files until they have read that.
    return profile.HasSavedGame() || profile.IsSavedGameUnreadable();
}

// Every start goes through here, in a fixed order: check the state, delete the old saves for a new
// game, let the state begin, then switch the scene.
void OstrakUIPanelMainMenu::BeginGame(bool newGame)
{
    OstrakGameStateBase* state = gOstrakGameDelegate.FindGameState(NameString("Game"));
    // This precedes the deletion, so a start that cannot go ahead costs the player no save. It
    // also guards the cast to OstrakGameStateGame below.
    if (!state || !state->IsInGame())
        return;
    if (newGame)
        if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
            profile->DeleteSavedGame();
    static_cast<OstrakGameStateGame*>(state)->BeginGame(newGame);
    // The town's name is read after the state has begun, so a name chosen by that call is the one
    // used.
    CloseAndSwitchScene(gOstrakGlobalState.TownName.GetTextSafe());
}

// Without a profile it asks for a continue. With one, a game to continue comes first; then an
// empty history starts a new game directly, while a history of, say, 2 games opens the selector.
void OstrakUIPanelMainMenu::OnSurvive()
{
    if (gOstrakGameDelegate.MenuClickGuard)
        return;
    gOstrakGameDelegate.MenuClickGuard = true;
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    if (!profile || HasGameToContinue(*profile))
        BeginGame(false);
    else if (profile->GetGameHistory().GameInfoHistory.Size() == 0)
        BeginGame(true);
    else
        gOstrakGameDelegate.OpenUIPanel("ScenarioSelector", nullptr, true);
}

// Opening the selector deletes nothing: the old saves go when BeginGame runs with newGame true.
void OstrakUIPanelMainMenu::OnStartNew()
{
    if (gOstrakGameDelegate.MenuClickGuard)
        return;
    gOstrakGameDelegate.MenuClickGuard = true;
    gOstrakGameDelegate.OpenUIPanel("ScenarioSelector", nullptr, true);
}

void OstrakUIPanelMainMenu::OnCreditsButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)agent;
    (void)event;
    gOstrakGameDelegate.OpenUIPanel("Credits", nullptr, true);
}

void OstrakUIPanelMainMenu::OnSettingsButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)agent;
    (void)event;
    gOstrakGameDelegate.OpenUIPanel("Settings", nullptr, true);
}

void OstrakUIPanelMainMenu::OnQuitButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)agent;
    (void)event;
    gGame.Quit();
}

// OnSurvive is virtual, so this one handler reaches the story menu's version too.
void OstrakUIPanelMainMenu::OnSurviveButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    AsMenu(agent)->OnSurvive();
}

void OstrakUIPanelMainMenu::OnStartNewButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    AsMenu(agent)->OnStartNew();
}

void OstrakUIPanelMainMenu::OnAchievementsButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)agent;
    (void)event;
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        profile->ShowAchievementsUI("Achievements");
}

// ---------------------------------------------------------------------------
// OstrakUIPanelStoryMainMenu

namespace
{
// Names are compared exactly; another timeline takes the general path in OnSurvive.
bool IsStoryTimeline(const NameString& timeline)
{
    return timeline == NameString("KV_Story1") || timeline == NameString("KV_Story2");
}
}  // namespace

void OstrakUIPanelStoryMainMenu::Open(OstrakUIPanelParams* params)
{
    // Asked for before the base Open, because that call works out the labels from the profile's
    // saves.
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        profile->LoadEditionSavesFromCloud(false);
    OstrakUIPanelMainMenu::Open(params);
}

// Calls OstrakUIPanel's version and not the classic menu's, so the back-press setting and the
// state value test there do not apply; the labels are refreshed on every activation.
void OstrakUIPanelStoryMainMenu::DoActivate()
{
    OstrakUIPanel::DoActivate();
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        profile->LoadEditionSavesFromCloud(false);
    UpdateLabels();
}

void OstrakUIPanelStoryMainMenu::OnAfterActivate()
{
    ShowLogo();
    UpdateLabels();
}

// Starts from the case without a save: one "UI/Menu/NewStory" button and the second one hidden. An
// unfinished or won game adds the second button.
void OstrakUIPanelStoryMainMenu::UpdateLabels()
{
    const Situation situation = GetSaveSituation();
    const char* label = "UI/Menu/NewStory";
    bool showNew = false;
    if (situation == SITUATION_UNFINISHED || situation == SITUATION_VICTORY)
    {
        label = situation == SITUATION_UNFINISHED ? "UI/Menu/Continue" : "UI/Buttons/Epilogue";
        showNew = true;
    }
    else if (situation == SITUATION_LOST)
    {
        QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
        // A lost game whose last timeline is "KV_Story1" still offers to go on, next to a new
        // story.
        if (profile && profile->GetLastTimelineName() == NameString("KV_Story1"))
        {
            label = "UI/Menu/Continue";
            showNew = true;
        }
    }
    SetButtonLabel(SurviveButton.Get(), label);
    SetButtonLabel(StartNewButton.Get(), "UI/Menu/NewStory");
    ShowButton(StartNewButton.Get(), showNew);
}

// Differs from the classic menu for story timelines: with no save or a lost one it loads the
// edition saves and continues. An unreadable save counts as unfinished, so it skips that branch
// and continues through HasGameToContinue.
void OstrakUIPanelStoryMainMenu::OnSurvive()
{
    if (gOstrakGameDelegate.MenuClickGuard)
        return;
    gOstrakGameDelegate.MenuClickGuard = true;
    QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile();
    if (!profile)
    {
        BeginGame(false);
        return;
    }
    const Situation situation = GetSaveSituation();
    if (IsStoryTimeline(profile->GetLastTimelineName()) &&
        (situation == SITUATION_NO_SAVE || situation == SITUATION_LOST))
    {
        // Must come before BeginGame, which continues from the saves as they stand.
        profile->LoadEditionSavesFromCloud(true);
        BeginGame(false);
    }
    else if (HasGameToContinue(*profile))
        BeginGame(false);
    else if (profile->GetGameHistory().GameInfoHistory.Size() != 0)
        gOstrakGameDelegate.OpenUIPanel("ScenarioSelector_KV", nullptr, true);
    else
        BeginGame(true);
}

// Asks first, because a new story deletes the saves. The guard stays set while the question is
// open, so survive cannot start a game behind it.
void OstrakUIPanelStoryMainMenu::OnStartNew()
{
    if (gOstrakGameDelegate.MenuClickGuard)
        return;
    gOstrakGameDelegate.MenuClickGuard = true;
    // Reset so that nothing from an earlier question remains. The params are a member, not a
    // local, because the box is handed their address and outlives this call.
    ConfirmParams = OstrakMessageBoxParams();
    ConfirmParams.Kind = OstrakMessageBoxParams::KIND_YES_NO;
    ConfirmParams.Message = NameString("UI/MessageBox/StartNewGameConfirm");
    ConfirmParams.Callback = &OstrakUIPanel::ChildPanelClosed;
    ConfirmParams.CallbackTarget = SafePointer<SafePointerRoot>(this);
    OpenPanel("MessageBox", &ConfirmParams);
}

// The value is the message box's result: 1 is YES. NO, or leaving the box without a button, gives
// 2 and lifts the guard so the menu's buttons work again.
void OstrakUIPanelStoryMainMenu::OnChildPanelClosed(const UIEvent& event)
{
    if (event.UserValue == 1)
        BeginGame(true);
    else
        gOstrakGameDelegate.MenuClickGuard = false;
}
