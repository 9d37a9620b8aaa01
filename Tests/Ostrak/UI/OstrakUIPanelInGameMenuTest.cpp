// The pause menu on recipes compiled by the project's data compiler, in a
// state of its own whose screen holds the pause menu and the message box:
// its buttons by input mode, the paused clocks, and surrender.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelInGameMenu.h"
#include "Ostrak/UI/OstrakUIPanelMessageBox.h"
#include "Tests/Ostrak/UI/BoxRecipesSupport.h"

namespace
{
// The smallest state that can show the menu and its question. The order of the two AddPanel calls
// matters: Enter takes panel 0 as the menu and BoxButton takes panel 1 as the message box.
class PauseState : public OstrakGameStateBase
{
public:
    PauseState() : OstrakGameStateBase("Pause") {}
    void Init() override
    {
        OstrakGameStateBase::Init();
        OverlayScreen->AddPanel(new OstrakUIPanelInGameMenu(), "InGameMenu", "UI/Test/SimpleButtonMenuUI", nullptr);
        OverlayScreen->AddPanel(new OstrakUIPanelMessageBox(), "MessageBox", "UI/Test/MessageBox", "FRAME");
    }
};

class OstrakUIPanelInGameMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledBoxRecipes()));
        // The tests get a configuration of their own, so Enter can choose the input mode without
        // touching the shared one.
        SavedConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        // Opening the menu pauses global clocks and surrender resets them, so all four are copied
        // here and restored in TearDown.
        SavedGameTimer = gGame.GameTimer;
        SavedGameplay = gGame.GameplayTimer;
        SavedSmoothGameplay = gGame.SmoothGameplayTimer;
        SavedSmoothGame = gGame.SmoothGameTimer;
        SavedMenuScene = gOstrakMainParams.MenuSceneName;
        // A known name lets the surrender test recognise the scene that was asked for.
        gOstrakMainParams.MenuSceneName = NameString("TestMenuScene");
        OstrakUIPanel::ClearCloseState();
    }
    void TearDown() override
    {
        // The states and their screens go first, then the elements waiting for deletion, and the
        // templates those were built from are unmounted last.
        gOstrakGameDelegate.DestroyGameStates();
        gGame.ScreenStack.Clear(false);
        UIElement::ReleasePendingDeletion();
        gGame.GameTimer = SavedGameTimer;
        gGame.GameplayTimer = SavedGameplay;
        gGame.SmoothGameplayTimer = SavedSmoothGameplay;
        gGame.SmoothGameTimer = SavedSmoothGame;
        // Surrender leaves a scene request behind; no game loop runs here to carry it out, so it
        // would still be pending in the next test.
        gGame.SceneRequestPending = false;
        gOstrakMainParams.MenuSceneName = SavedMenuScene;
        // Config is a member and ends with the fixture, so the global pointer must be turned away
        // from it here.
        SetCoreConfig(SavedConfig);
        OstrakUIPanel::ClearCloseState();
        Templates.Unmount();
    }
    // Builds the state with the configured input mode and makes it current.
    void Enter(uint32_t inputMode)
    {
        // Set before the state is built, because the menu chooses its buttons by this mode.
        Config.InputMode = inputMode;
        // Handed over to the delegate and taken down by DestroyGameStates; the fixture keeps only
        // a plain pointer and does not delete it.
        State = new PauseState();
        gOstrakGameDelegate.AddGameState(State);
        gOstrakGameDelegate.MakeCurrentState(State);
        Screen = State->GetOverlayScreen();
        ASSERT_NE(Screen, nullptr);
        ASSERT_EQ(Screen->GetPanelCount(), 2);
        // The cast is unchecked and relies on PauseState adding the menu first.
        Menu = static_cast<OstrakUIPanelInGameMenu*>(Screen->GetPanel(0));
    }
    // Lists the buttons in layout order by localization key and not by shown text, so the result
    // is the same in any language.
    std::vector<std::string> ButtonKeys() const
    {
        std::vector<std::string> keys;
        for (UIElement* button = Menu->GetButtonsLayout()->GetFirstChild(); button; button = button->GetNextSibling())
            keys.push_back(static_cast<UITextBase*>(button->FindElementByName("BUTTON_NAME"))
                               ->GetLocalizationKey()
                               .GetTextSafe());
        return keys;
    }
    // Counts in the same order as ButtonKeys and returns null past the last button. In input mode
    // 4, 0 is resume, 1 settings and 2 surrender.
    UIElement* Button(int index) const
    {
        UIElement* button = Menu->GetButtonsLayout()->GetFirstChild();
        for (int i = 0; i < index && button; ++i)
            button = button->GetNextSibling();
        return button;
    }
    // The name is empty when no panel is open.
    std::string Active() const { return Screen->GetActivePanelName().GetTextSafe(); }
    UIElement* BoxButton(const char* name) const
    {
        return Screen->GetPanel(1)->GetRoot()->FindElementByName(name);
    }

    PanelTest::MountedTemplates Templates;
    EngineConfig Config;
    CoreConfig* SavedConfig = nullptr;
    GameTimer SavedGameTimer, SavedGameplay, SavedSmoothGameplay, SavedSmoothGame;
    NameString SavedMenuScene;
    // These three point into the state built by the last Enter and are stale once
    // DestroyGameStates has run.
    PauseState* State = nullptr;
    OstrakPanelScreen* Screen = nullptr;
    OstrakUIPanelInGameMenu* Menu = nullptr;
};
}  // namespace

TEST_F(OstrakUIPanelInGameMenuTest, TouchesGetThreeButtonsAndAGamepadFour)
{
    const struct
    {
        // Mode 4 leaves out the gamepad button, which moves surrender from index 3 to index 2.
        uint32_t InputMode;
        std::vector<std::string> Keys;
    } cases[] = {
        {4, {"UI/Menu/Resume", "UI/Menu/Settings", "UI/Menu/Surrender"}},
        {0, {"UI/Menu/Resume", "UI/Menu/Settings", "UI/Menu/Gamepad", "UI/Menu/Surrender"}},
        {5, {"UI/Menu/Resume", "UI/Menu/Settings", "UI/Menu/Gamepad", "UI/Menu/Surrender"}},
    };
    for (const auto& c : cases)
    {
        Enter(c.InputMode);
        EXPECT_EQ(ButtonKeys(), c.Keys) << c.InputMode;
        EXPECT_TRUE(Menu->GetRoot()->FindElementByName("BLUR")->IsVisibleFlag());
        // Takes this case's state and screen away, so the next Enter builds its menu afresh for
        // another mode.
        gOstrakGameDelegate.DestroyGameStates();
        gGame.ScreenStack.Clear(false);
    }
}

TEST_F(OstrakUIPanelInGameMenuTest, TheGameplayClockStaysPausedWhileOpenAndResumeFreesIt)
{
    Enter(4);
    ASSERT_EQ(gGame.GameplayTimer.GetPauseCount(), 0);
    gOstrakGameDelegate.OpenUIPanel("InGameMenu", nullptr, true);
    // Pauses are counted, and opening the menu holds this clock twice. Resume has to give back
    // both: releasing one would leave a count of 1 and a game that stands still.
    EXPECT_EQ(gGame.GameplayTimer.GetPauseCount(), 2);
    Screen->SimulateClick(Button(0));  // resume
    // The close is checked only after an update of the screen, not straight after the click.
    Screen->UpdateActivePanel();
    EXPECT_EQ(Active(), "");
    EXPECT_EQ(gGame.GameplayTimer.GetPauseCount(), 0);
    EXPECT_EQ(gGame.SmoothGameTimer.GetPauseCount(), 0);
}

TEST_F(OstrakUIPanelInGameMenuTest, SurrenderAsksAndOnlyYesLeavesForTheMenu)
{
    // Touch mode, so that Button(2) below is surrender.
    Enter(4);
    gOstrakGameDelegate.OpenUIPanel("InGameMenu", nullptr, true);

    // NO: the question closes, the menu stays and the game goes on.
    Screen->SimulateClick(Button(2));
    // The question is active straight after the click, without an update, and takes the menu's
    // place as the active panel.
    EXPECT_EQ(Active(), "MessageBox");
    EXPECT_STREQ(static_cast<UITextBase*>(Screen->GetPanel(1)->GetRoot()->FindElementByName("MESSAGE"))
                     ->GetLocalizationKey()
                     .GetTextSafe(),
                 "UI/MessageBox/LossProgressWarning");
    Screen->SimulateClick(BoxButton("BUTTON_NO"));
    Screen->UpdateActivePanel();
    EXPECT_EQ(Active(), "InGameMenu");
    EXPECT_FALSE(gGame.IsSceneSwitchPending());
    // The menu is open again after NO, so its pauses must still be held.
    EXPECT_GT(gGame.GameplayTimer.GetPauseCount(), 0);

    // YES: the paused clocks start again from 0, the menu scene is asked
    // for and the pause menu closes, leaving every clock running.
    gGame.GameplayTimer.ResetTime(Time(int64_t(5) * Timer::TicksPerSecondInteger));
    Screen->SimulateClick(Button(2));
    Screen->SimulateClick(BoxButton("BUTTON_YES"));
    Screen->UpdateActivePanel();
    EXPECT_EQ(gGame.GameplayTimer.GetGameTime().Ticks, 0);
    // Stops the test if nothing was asked for, since the pending name is read next.
    ASSERT_TRUE(gGame.IsSceneSwitchPending());
    EXPECT_STREQ(gGame.GetPendingSceneName(), "TestMenuScene");
    // The first update followed the answer in the box; the pause menu is checked as closed only
    // after this second one.
    Screen->UpdateActivePanel();
    EXPECT_EQ(Active(), "");
    EXPECT_EQ(gGame.GameplayTimer.GetPauseCount(), 0);
}
