// The game delegate's operations on the current state's screens and
// controllers: panels, message and info boxes, the back button, language
// changes, the pause element, cutscene mode, the defeat's fade and the
// gamepad's vibration; and what each does without a state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakFlowState.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakShelterCameraController.h"
#include "Ostrak/UI/OstrakGameStateMenu.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Support/ExpectedAssertions.h"
#include "Support/TestHelpers.h"

namespace
{
// SetUp installs this in the delegate's BinaryDataMode hook, so each test in this file runs in
// that mode.
bool TestBinaryDataMode() { return true; }

// Stands in for a real controller and keeps the vibration requests it receives, without passing
// them on to the base class.
class VibratingController : public OstrakInputController
{
public:
    void AddVibration(float left, float right, float duration) override
    {
        // One row per call, so a single comparison checks the number of calls, their order and the
        // order of the three arguments.
        Vibrations.push_back({left, right, duration});
    }
    std::vector<std::vector<float>> Vibrations;
};

// The global delegate with the "Game" state current (binary-data mode, so
// that no game begins), the engine configuration's input mode and the
// process-wide flags put back afterwards.
class OstrakGameDelegateUITest : public testing::Test
{
protected:
    // Runs before each test. It registers both states but makes neither current; a test that needs
    // the game screens calls EnterGame itself. That gap is what the test without a state relies
    // on.
    void SetUp() override
    {
        SavedConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        OstrakGameDelegate::BinaryDataMode = &TestBinaryDataMode;
        SavedTraditionalPause = gOstrakMainParams.TraditionalPause;
        // A failed ASSERT here returns before the states exist; GoogleTest then skips the test
        // body but still calls TearDown.
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledRecipes()));
        Game = new OstrakGameStateGame("Game");
        Menu = new OstrakGameStateMenu("Menu");
        // The fixture never deletes the two states. It hands the raw pointers to the delegate and
        // leaves their end to DestroyGameStates, so Game and Menu must not be used after that
        // call.
        gOstrakGameDelegate.AddGameState(Game);
        gOstrakGameDelegate.AddGameState(Menu);
    }
    void TearDown() override
    {
        gOstrakGameDelegate.DestroyGameStates();
        // Repeats until the game reports that it runs again, because gGame outlives the test: a
        // check that fails between two TogglePause calls must not leave the next test paused.
        while (gGame.IsGameplayPaused())
            gGame.PauseGameplay(false);
        gOstrakMainParams.TraditionalPause = SavedTraditionalPause;
        GamepadInputBlocked = false;
        gOstrakGlobalState.Clear();
        gOstrakDiary.Clear();
        gOstrakShelterCameraController.Lock(false);
        gOstrakShelterCameraController.Reset();
        // The global configuration points at the fixture's own Config member, so the saved pointer
        // has to go back before the fixture is destroyed.
        SetCoreConfig(SavedConfig);
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        gGame.ScreenStack.Clear(false);
        Templates.Unmount();
    }
    void EnterGame() { gOstrakGameDelegate.MakeCurrentState(Game); }
    // Tests compare the result with "" to say that no panel is open, so an empty name has to come
    // back as usable text.
    static std::string ActivePanel() { return gOstrakGameDelegate.GetActivePanelName().GetTextSafe(); }

    CoreConfig* SavedConfig = nullptr;
    // GoogleTest builds a new fixture for each test, so an InputMode written here lasts for one
    // test only.
    EngineConfig Config;
    bool SavedTraditionalPause = false;
    OstrakGameStateGame* Game = nullptr;
    OstrakGameStateMenu* Menu = nullptr;
    PanelTest::MountedTemplates Templates;
};
}  // namespace

// EnterGame is not called, so the states are registered but none is current. The queries must
// answer null, empty, zero or false, and the other calls must simply return.
TEST_F(OstrakGameDelegateUITest, WithoutAStateTheScreenOperationsDoNothing)
{
    OstrakGameDelegate& d = gOstrakGameDelegate;
    EXPECT_EQ(d.GetGameOverlayScreen(), nullptr);
    EXPECT_EQ(d.GetGameHud(), nullptr);
    // The same panel name opens once the game state is current, so the null here comes from the
    // missing state and not from the name.
    EXPECT_EQ(d.OpenUIPanel(NameString("InGameMenu"), nullptr, true), nullptr);
    d.ShowSimpleMessageBox("UI/Message", "", true);
    d.ShowInfoBox("UI/Info");
    d.OnNPCSpeechWindowAction(nullptr, nullptr);
    d.VibrateGamepad(1.0f, 1.0f, 0.5f);
    d.OnBackPressed();
    d.OnLanguageChanged();
    d.RefreshCharacterSelect();
    d.OnExitLocation();
    EXPECT_TRUE(d.GetActivePanelName().IsEmpty());
    EXPECT_EQ(d.GetActiveInputController(), nullptr);
    EXPECT_EQ(d.GetInputControllers().Size(), 0);
    EXPECT_FALSE(d.UsesDwellerInventories());
    EXPECT_FALSE(d.IsScavenge());
}

// Follows the stack of panels as well as the parameter record. Inventory stays at the bottom
// throughout, so each pop can be checked by seeing it become active again.
TEST_F(OstrakGameDelegateUITest, MessageAndInfoBoxesOpenOverTheOpenPanelWithTheirRecord)
{
    EnterGame();
    OstrakGameDelegate& d = gOstrakGameDelegate;
    ASSERT_NE(d.GetGameOverlayScreen(), nullptr);
    ASSERT_NE(d.GetGameHud(), nullptr);
    ASSERT_NE(d.OpenUIPanel(NameString("Inventory"), nullptr, true), nullptr);
    // An unknown panel name gives null. That attempt and the pop after it together leave Inventory
    // active.
    EXPECT_EQ(d.OpenUIPanel(NameString("NoSuchPanel"), nullptr, true), nullptr);
    d.PopUIPanel();
    ASSERT_EQ(ActivePanel(), "Inventory");

    // NoBlur is the reverse of the Blur argument: passing false stores true. The order of the rows
    // matters too. The last one leaves NoBlur true, so the info box check after the loop would
    // notice a record that was carried over.
    struct Case
    {
        bool Blur;
        const char* Button;
        bool NoBlur;
    } cases[] = {{true, "", false}, {false, "UI/Buttons/Yes", true}};
    for (const Case& c : cases)
    {
        d.ShowSimpleMessageBox("UI/Trading/NotEnoughSpace", c.Button, c.Blur);
        EXPECT_EQ(ActivePanel(), "MessageBox");
        // The record is read while the box is still open, after the call that filled it.
        const OstrakMessageBoxParams& params = d.GetMessageBoxParams();
        EXPECT_EQ(params.Kind, int(OstrakMessageBoxParams::KIND_CONFIRM));
        EXPECT_STREQ(params.Message.GetText(), "UI/Trading/NotEnoughSpace");
        // The first row has no button text, so the safe getter is used here; the info box below
        // has a text of its own and uses the plain one.
        EXPECT_STREQ(params.ButtonText.GetTextSafe(), c.Button);
        EXPECT_EQ(params.NoBlur, c.NoBlur);
        d.PopUIPanel();
        EXPECT_EQ(ActivePanel(), "Inventory");
    }

    // No button text is passed in, so "UI/Buttons/Continue" is supplied by the delegate. The
    // record before this call held "UI/Buttons/Yes".
    d.ShowInfoBox("UI/Tutorial/Radio");
    EXPECT_EQ(ActivePanel(), "InfoBox");
    EXPECT_STREQ(d.GetMessageBoxParams().Message.GetText(), "UI/Tutorial/Radio");
    EXPECT_STREQ(d.GetMessageBoxParams().ButtonText.GetText(), "UI/Buttons/Continue");
    // A fresh record each time: nothing of the message box is left.
    EXPECT_FALSE(d.GetMessageBoxParams().NoBlur);

    // The info box has not been popped, so the speech window opens on top of it. That is why two
    // pops are needed to get back to Inventory.
    d.OnNPCSpeechWindowAction(nullptr, nullptr);
    EXPECT_EQ(ActivePanel(), "NPCSpeechWindow");
    d.PopUIPanel();
    d.PopUIPanel();
    EXPECT_EQ(ActivePanel(), "Inventory");
}

// Drives the button through a chain of situations on one screen, then repeats it in a state that
// has no HUD.
TEST_F(OstrakGameDelegateUITest, TheBackButtonClosesAPanelElseOpensTheInGameMenuOnlyInGame)
{
    EnterGame();
    OstrakGameDelegate& d = gOstrakGameDelegate;
    // The steps build on each other and cannot be reordered: the first leaves InGameMenu open, and
    // the second has nothing to open because it closes that menu. The third starts from the empty
    // screen this leaves.
    struct Step
    {
        const char* Before;  // a panel to open first, or null
        const char* After;
    } steps[] = {
        {nullptr, "InGameMenu"},  // no panel: the HUD's menu
        {nullptr, ""},            // the menu handles the button: it closes
        {"Crafting", ""},         // an open panel closes
    };
    for (const Step& step : steps)
    {
        if (step.Before)
            d.OpenUIPanel(NameString(step.Before), nullptr, true);
        d.OnBackPressed();
        // A panel's close completes in the next logic step.
        d.GetGameOverlayScreen()->UpdateActivePanel();
        EXPECT_EQ(ActivePanel(), step.After) << (step.Before ? step.Before : "-");
    }

    // The menu state's screen has no panel: the button does nothing more.
    d.MakeCurrentState(Menu);
    // With the menu state current there is no HUD to open InGameMenu from, so the active panel
    // stays empty.
    d.OnBackPressed();
    EXPECT_EQ(ActivePanel(), "");
    EXPECT_EQ(d.GetGameHud(), nullptr);
}

// Each delegate call is checked by what it changes on the HUD: a counter, the visible pause
// element or the last fade.
TEST_F(OstrakGameDelegateUITest, LanguagePauseDefeatAndCharacterSelectReachTheHud)
{
    EnterGame();
    OstrakGameDelegate& d = gOstrakGameDelegate;
    OstrakHudScreen* hud = d.GetGameHud();
    ASSERT_NE(hud, nullptr);
    d.OnLanguageChanged();
    d.RefreshCharacterSelect();
    // Exactly one is expected after one call, so entering the game must not have raised either
    // counter already.
    EXPECT_EQ(hud->GetLanguageChangeCount(), 1);
    EXPECT_EQ(hud->GetCharacterSelectRefreshCount(), 1);

    // The pause element shows only with the traditional pause.
    struct Case
    {
        bool Traditional;
        bool Shown;
    } cases[] = {{false, false}, {true, true}};
    // Each row toggles the pause on and off again, so the next row starts from a running game.
    // Gameplay pauses in both rows; only the visible element depends on the parameter.
    for (const Case& c : cases)
    {
        gOstrakMainParams.TraditionalPause = c.Traditional;
        d.TogglePause();
        EXPECT_TRUE(gGame.IsGameplayPaused());
        EXPECT_EQ(hud->IsPauseElementShown(), c.Shown);
        d.TogglePause();
        EXPECT_FALSE(gGame.IsGameplayPaused());
        EXPECT_FALSE(hud->IsPauseElementShown());
    }

    // The defeat moves the flow to its ending state at once. Marking the game as finished is left
    // to that state and is not expected here.
    d.EndGame(OstrakGameDelegate::ENDGAME_DEFEAT);
    EXPECT_TRUE(hud->IsFadeShown());
    EXPECT_EQ(hud->GetLastFadeTime(), 1.0f);
    EXPECT_EQ(Game->GetFlow()->GetCurrentIndex(), int(OstrakGameFlow::STATE_ENDING_DEFEAT));
}

// Cutscene mode is kept in several places: the delegate, the global state and the current flow
// state each report it, and the HUD layout and the gamepad follow. All of them must change
// together on entry and on exit.
TEST_F(OstrakGameDelegateUITest, CutsceneModeHoldsTheGamepadTheFlowAndTheHudUntilItEnds)
{
    EnterGame();
    OstrakGameDelegate& d = gOstrakGameDelegate;
    OstrakHudScreen* hud = d.GetGameHud();
    ASSERT_NE(hud, nullptr);
    // A known flow state must be current before the cutscene starts, since the test reads the flag
    // from that very state object afterwards.
    Game->GetFlow()->SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY);
    OstrakFlowState* day = Game->GetFlow()->GetCurrentState();
    ASSERT_NE(day, nullptr);

    // Only the gamepad's own input mode blocks the gamepad. In touch mode the cutscene starts in
    // the same way but GamepadInputBlocked stays false.
    struct Case
    {
        uint32_t InputMode;
        bool Blocked;
    } cases[] = {{INPUTMODE_GAMEPAD, true}, {INPUTMODE_TOUCH, false}};
    for (const Case& c : cases)
    {
        // Config is the installed core configuration, so the new mode is in force for the next
        // EnterCutsceneMode.
        Config.InputMode = c.InputMode;
        // No entity has the name: asserted, and the camera stays where it is.
        {
            // The object lives only for the inner block, which holds nothing but the
            // EnterCutsceneMode call. The mode must still be entered although the entity is not
            // found.
            const TestSupport::ExpectedAssertions assertionsExpected{"entity"};
            TestSupport::Stderr([&] { d.EnterCutsceneMode("NoSuchEntity"); });
        }
        EXPECT_EQ(GamepadInputBlocked, c.Blocked) << c.InputMode;
        EXPECT_TRUE(d.IsInCutsceneMode());
        EXPECT_TRUE(gOstrakGlobalState.CutsceneMode);
        EXPECT_TRUE(day->GetCutsceneMode());
        EXPECT_FALSE(hud->IsHudLayoutShown());
        EXPECT_EQ(hud->GetLastFadeTime(), 0.0f);

        // Leaving must undo every change, also because the touch row expects an unblocked gamepad
        // and would fail on a flag left over from the gamepad row.
        d.ExitCutsceneMode();
        EXPECT_FALSE(GamepadInputBlocked);
        EXPECT_FALSE(d.IsInCutsceneMode());
        EXPECT_FALSE(gOstrakGlobalState.CutsceneMode);
        EXPECT_FALSE(day->GetCutsceneMode());
        EXPECT_TRUE(hud->IsHudLayoutShown());
    }
}

TEST_F(OstrakGameDelegateUITest, TheGamepadVibratesThroughTheActiveController)
{
    EnterGame();
    OstrakGameDelegate& d = gOstrakGameDelegate;
    auto* first = new VibratingController();
    // Controllers form a stack: the one added last is the active one. Two are added to show that
    // the request goes to the top one alone and not to both.
    auto* active = new VibratingController();
    Game->AddInputController(first);
    Game->AddInputController(active);
    EXPECT_EQ(d.GetActiveInputController(), active);
    EXPECT_EQ(d.GetInputControllers().Size(), 2);
    d.VibrateGamepad(0.25f, 0.75f, 0.5f);
    EXPECT_TRUE(first->Vibrations.empty());
    EXPECT_EQ(active->Vibrations, (std::vector<std::vector<float>>{{0.25f, 0.75f, 0.5f}}));
}

// Builds one real item entity, since the info box takes its text and picture from the item's
// properties and not from arguments.
TEST_F(OstrakGameDelegateUITest, AStoryItemsInfoBoxShowsItsStoryTextAndPicture)
{
    // The captured output of the set-up is discarded. Each capture must be closed before the next
    // starts, because GoogleTest allows one stderr capture at a time.
    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    // The entity manager is set up with its bounds before CreateEntity is called on it.
    gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
    testing::internal::GetCapturedStderr();
    // The entity is made from this local template. The Clear at the end of the test runs while the
    // template still exists.
    OstrakItemEntityTemplate letterTemplate;
    letterTemplate.SetName("Items/Letter");
    Entity* entity = gEntityManager.CreateEntity(&letterTemplate, nullptr, Matrix::ONE, 0);
    ASSERT_NE(entity, nullptr);
    // The template is an item template, so the cast is valid; the null check comes first because a
    // static_cast checks nothing.
    auto* letter = static_cast<OstrakItemEntity*>(entity);
    // The properties are set by their text names, and the result is asserted, so a renamed
    // property fails here and not later as a missing text.
    ASSERT_TRUE(letter->SetPropertyFromString("Story string", "Story/Letter"));
    ASSERT_TRUE(letter->SetPropertyFromString("Story image", "UI/Pictures/Letter"));

    gOstrakGameDelegate.ShowStoryItemInfoBox(letter);  // no state: nothing opens
    EXPECT_EQ(gOstrakGameDelegate.GetGameOverlayScreen(), nullptr);
    EnterGame();
    // A null item opens nothing even with the game current, so the InfoBox seen next can only come
    // from the letter.
    gOstrakGameDelegate.ShowStoryItemInfoBox(nullptr);
    EXPECT_EQ(ActivePanel(), "");
    gOstrakGameDelegate.ShowStoryItemInfoBox(letter);
    EXPECT_EQ(ActivePanel(), "InfoBox");
    const OstrakMessageBoxParams& params = gOstrakGameDelegate.GetMessageBoxParams();
    EXPECT_STREQ(params.Message.GetText(), "Story/Letter");
    EXPECT_STREQ(params.Picture.GetText(), "UI/Pictures/Letter");
    EXPECT_STREQ(params.ButtonText.GetText(), "UI/Buttons/Continue");

    testing::internal::CaptureStderr();
    gEntityManager.Clear();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}
