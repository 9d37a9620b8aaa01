// The "Game" and "Ending" states: the in-game panels for phones and tablets,
// the HUD, the input controllers of each input mode, the paused step and the
// intro entry of a new game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Core/FileSystem.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/GamerProfile.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/UI/UIButton.h"
#include "iPhone/PlatformEnvironment.h"
#include "Ostrak/Components/OstrakShelterAttackSystem.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakFlowState.h"
#include "Ostrak/Flow/OstrakFlowStateScavenging.h"
#include "Ostrak/Flow/OstrakFlowStateShelterDay.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/Flow/OstrakGameStart.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGameSetup.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelNightSetup.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"
#include "Ostrak/UI/OstrakUIPanelGamepad.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// Takes the place of the delegate's own check for the length of a test. Its answer is fixed, so it
// does not depend on the machine the test runs on.
bool TestBinaryDataMode() { return true; }

// A flow state that does nothing but count its steps. Neither override calls the base class, so
// the counters change only when the flow itself picks one of the two steps.
class CountingFlowState : public OstrakFlowState
{
public:
    void Tick() override { ++Ticks; }
    void PausedTick() override { ++PausedTicks; }
    // The flow is told that this state runs no scene, so the counting works without one being
    // loaded.
    bool RunsScene() const override { return false; }
    int Ticks = 0;
    int PausedTicks = 0;
};

// The device model (phone or tablet layout), the engine configuration's
// input mode and the delegate's seams, put back afterwards.
class OstrakGameStatesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetDeviceModelIdentifier(SavedModel, sizeof(SavedModel));
        SavedConfig = GetCoreConfig();
        // The global configuration points at a member of the fixture from here on. TearDown has to
        // put the old pointer back before the fixture is destroyed, or later tests would read a
        // dead object.
        SetCoreConfig(&Config);
        OstrakGameDelegate::BinaryDataMode = &TestBinaryDataMode;
        SavedClock = gOstrakCurrentDateTime;
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledRecipes()));
    }
    void TearDown() override
    {
        // Restoring the model string alone is not enough: the hardware information is cached from
        // it and the phone layout is detected after that. The three calls must stay in this order.
        SetDeviceModelIdentifier(SavedModel);
        CacheDeviceHardwareInfo();
        gOstrakGameDelegate.DetectPhoneLayout();
        SetCoreConfig(SavedConfig);
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        gOstrakCurrentDateTime = SavedClock;
        gOstrakGlobalState.Clear();
        gOstrakDiary.Clear();
        // The screen stack is emptied while the templates are still mounted; the unmounting comes
        // last.
        gGame.ScreenStack.Clear(false);
        Templates.Unmount();
    }
    // Switches the layout for the states that are created afterwards. Panels that already exist
    // are not rebuilt, so a test calls this before Init.
    void UseModel(const char* model)
    {
        SetDeviceModelIdentifier(model);
        CacheDeviceHardwareInfo();
        gOstrakGameDelegate.DetectPhoneLayout();
    }
    // Gives the input modes in the order in which the controllers were added, so one comparison
    // checks their number, kinds and order.
    static std::vector<std::string> Modes(const OstrakGameStateBase& state)
    {
        std::vector<std::string> out;
        for (int i = 0; i < state.GetInputControllerCount(); ++i)
            out.push_back(std::to_string(state.GetInputController(i)->GetInputMode()));
        return out;
    }

    char SavedModel[64] = {};
    CoreConfig* SavedConfig = nullptr;
    EngineConfig Config;
    OstrakCurrentDateTime SavedClock;
    PanelTest::MountedTemplates Templates;
};
}  // namespace

TEST_F(OstrakGameStatesTest, PanelsOfPhonesAndTablets)
{
    const char* phoneOrder[] = {"AskForScavenge", "Inventory", "DayLog", "EventsLog", "MajorEvent", "Intro",
                                "Crafting", "Trading", "NPCRequest", "InGameMenu", "Settings", "CharacterDetails",
                                "MessageBox", "InfoBox", "Radio", "Radio_KV", "Visit", "NPCSpeechWindow",
                                "Gamepad", "InfoBoxAnn", "Cinematics"};
    struct Case
    {
        const char* Model;
        const char* Hud;
        const char* AskTemplate;
    } cases[] = {{"iPhone12,1", "UI/Phones/GameUI", "UI/Phones/EndDayUI"}, {"iPad8,1", "UI/GameUI", "UI/EndDayUI"}};
    for (const Case& c : cases)
    {
        UseModel(c.Model);
        // The layout comes from the delegate, while the expected HUD template is fixed in the
        // table per model. A wrong detection therefore shows up as a mismatch instead of changing
        // both sides together.
        const bool phone = gOstrakGameDelegate.IsPhoneLayout();
        OstrakGameStateGame game("Game");
        game.Init();
        OstrakPanelScreen* screen = game.GetOverlayScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->GetPanelCount(), 21);
        std::vector<std::string> names;
        for (int i = 0; i < screen->GetPanelCount(); ++i)
            names.push_back(screen->GetPanel(i)->GetName().GetText());
        std::vector<std::string> expected(phoneOrder, phoneOrder + 21);
        if (!phone)
        {
            // Tablets: "MessageBox" after "Gamepad", just before "InfoBoxAnn".
            expected.erase(expected.begin() + 12);
            // Taking out index 12 moves "Gamepad" from 18 to 17 and "InfoBoxAnn" from 19 to 18, so
            // inserting at 18 lands exactly between the two.
            expected.insert(expected.begin() + 18, "MessageBox");
        }
        EXPECT_EQ(names, expected) << c.Model;
        // Each root is its panel's sub-recipe of the set's template.
        const OstrakUIPanel* ask = screen->FindPanel(NameString("AskForScavenge"));
        EXPECT_EQ(std::string(ask->GetRoot()->GetRecipeTemplate()->GetName()), std::string("Templates/") + c.AskTemplate);
        EXPECT_STREQ(ask->GetRoot()->GetRecipe()->Name.GetText(), "CharacterSelectMenu");
        // The night setup of the set's screen size.
        EXPECT_NE(dynamic_cast<const OstrakUIPanelNightSetup*>(ask), nullptr);
        // The small class passes the cast to the common night setup on both devices. Only this
        // comparison tells the layouts apart, and it checks both directions: small on the phone,
        // not small on the tablet.
        EXPECT_EQ(dynamic_cast<const OstrakUIPanelNightSetupSmall*>(ask) != nullptr, phone);
        const OstrakUIPanel* radio = screen->FindPanel(NameString("Radio_KV"));
        EXPECT_STREQ(radio->GetRoot()->GetRecipe()->Name.GetText(), "ROOT_KV");
        // A whole template: the panel's root holds the template's content.
        EXPECT_NE(screen->FindPanel(NameString("Inventory"))->GetRoot()->FindElementByName("InventoryRoot"), nullptr);
        // The gamepad help presses its "OkButton" with actions 0 and 1.
        const OstrakUIPanel* help = screen->FindPanel(NameString("Gamepad"));
        ASSERT_NE(dynamic_cast<const OstrakUIPanelGamepad*>(help), nullptr);
        EXPECT_EQ(help->GetGamepadBindingCount(), 2);
        // The day log has no entry panels to open yet: it closes at once.
        // The character details close from "CLOSE_BTN" (gamepad: back,
        // confirm, cancel).
        ASSERT_NE(screen->OpenPanelEx("DayLog", nullptr, true), nullptr);
        // OpenPanelEx only makes the panel active. Its wish to close is carried out in
        // UpdateActivePanel, so the name is checked after that step.
        screen->UpdateActivePanel();
        EXPECT_TRUE(screen->GetActivePanelName().IsEmpty()) << screen->GetActivePanelName().GetTextSafe();
        UIElement* details = screen->OpenPanelEx("CharacterDetails", nullptr, true);
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(screen->FindPanel(NameString("CharacterDetails"))->GetGamepadBindingCount(), 3);
        // The click goes through the screen, as a real one would, and the close again takes effect
        // with the next update and not within the click.
        screen->SimulateClick(details->FindElementByName("CLOSE_BTN"));
        screen->UpdateActivePanel();
        EXPECT_TRUE(screen->GetActivePanelName().IsEmpty()) << screen->GetActivePanelName().GetTextSafe();
        ASSERT_NE(game.GetHudScreen(), nullptr);
        EXPECT_STREQ(game.GetHudScreen()->GetTemplateName().GetText(), c.Hud);
        EXPECT_TRUE(game.GetHudScreen()->IsInitialized());
        ASSERT_NE(game.GetFlow(), nullptr);
        EXPECT_TRUE(game.GetFlow()->IsRunning());
        // Close drops the overlay, the HUD and the flow, and the getters then give null. Pointers
        // taken earlier in the loop, such as `screen` and `ask`, must not be used past this line.
        game.Close(nullptr);
        EXPECT_EQ(game.GetOverlayScreen(), nullptr);
        EXPECT_EQ(game.GetHudScreen(), nullptr);
        EXPECT_EQ(game.GetFlow(), nullptr);
    }
}

TEST_F(OstrakGameStatesTest, InputModesCreateTheirControllersOnce)
{
    OstrakGameStateGame game("Game");
    // Mode 5: gamepad, then touch, the touch controller active.
    game.SetInputController(INPUTMODE_GAMEPAD);
    // Setting another mode adds a controller and keeps the earlier one. The list therefore shows
    // each mode that was ever set and not just the active one.
    game.SetInputController(INPUTMODE_TOUCH);
    EXPECT_EQ(Modes(game), (std::vector<std::string>{"0", "4"}));
    // Back to 0: the existing gamepad controller, no new one.
    game.SetInputController(INPUTMODE_GAMEPAD);
    EXPECT_EQ(game.GetInputControllerCount(), 2);
    // The list is in order of creation and not of mode number, so the mouse controller, mode 1,
    // comes last.
    game.SetInputController(INPUTMODE_MOUSE);
    EXPECT_EQ(Modes(game), (std::vector<std::string>{"0", "4", "1"}));
    OstrakGameStateGame none("Game");
    // Keyboard and D-pad have no controller of their own here. Asking for them is accepted and
    // leaves the list empty.
    none.SetInputController(INPUTMODE_KEYBOARD);
    none.SetInputController(INPUTMODE_DIPAD);
    EXPECT_EQ(none.GetInputControllerCount(), 0);

    // Enter with the configured mode 5.
    Config.InputMode = OstrakGameStateGame::INPUTMODE_GAMEPAD_AND_TOUCH;
    OstrakGameStateGame entered("Game");
    entered.Init();
    // Enter takes the mode from the configuration that SetUp installed. The combined mode must
    // give the same two controllers, in the same order, as the two separate calls above.
    entered.Enter();
    EXPECT_EQ(Modes(entered), (std::vector<std::string>{"0", "4"}));
    entered.Leave(nullptr);
    entered.Close(nullptr);
    EXPECT_EQ(entered.GetInputControllerCount(), 0);
}

TEST_F(OstrakGameStatesTest, APausedClockRunsTheFlowsPausedStep)
{
    OstrakGameStateGame game("Game");
    game.Init();
    CountingFlowState* state = new CountingFlowState();
    // The counting state takes the place of the flow's shelter day, and SwitchTo then makes it
    // current. The order matters, since a switch made first would enter the state being replaced.
    game.GetFlow()->SetState(OstrakGameFlow::STATE_SHELTER_DAY, state);
    game.GetFlow()->SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY);
    game.Tick();
    // The timer belongs to the global game, so the pause is lifted right after the one step that
    // needs it. One running and one paused step must leave both counters at 1: a paused step does
    // not also count as a normal one.
    gGame.GameplayTimer.Pause(true);
    game.Tick();
    gGame.GameplayTimer.Pause(false);
    EXPECT_EQ(state->Ticks, 1);
    EXPECT_EQ(state->PausedTicks, 1);
    game.Close(nullptr);
}

TEST_F(OstrakGameStatesTest, ANewGameAtALocationWritesNoIntro)
{
    OstrakGameDelegate& d = gOstrakGameDelegate;
    d.CreateGameStates();
    OstrakGameStateGame* game = static_cast<OstrakGameStateGame*>(d.FindGameState(NameString("Game")));
    d.MakeCurrentState(game);
    struct Case
    {
        int FlowState;
        int IntroEntries;
    } cases[] = {{OstrakGameFlow::STATE_SCAVENGE_NIGHT, 0}, {OstrakGameFlow::STATE_SHELTER_DAY, 1}};
    for (const Case& c : cases)
    {
        // The flow is already in its state when BeginGame runs, and that state alone decides about
        // the intro. At a location the diary stays empty, in the shelter it gets one entry.
        game->GetFlow()->SwitchTo(c.FlowState);
        TestSupport::Stderr([&] { game->BeginGame(true, nullptr); });
        EXPECT_EQ(gOstrakDiary.GetPlainTextCount(), c.IntroEntries) << c.FlowState;
        // The clock stands at the very end of day 0 in both cases. The entry's day 1 is therefore
        // not taken from the current date but set for it.
        EXPECT_EQ(gOstrakCurrentDateTime.DayOfWar, 0u);
        EXPECT_FLOAT_EQ(gOstrakCurrentDateTime.Progress, 1.0f);
    }
    // The intro tells of the first day and is dated to its morning: the
    // end log reads "Day 1" above it, not the eve's day 0.
    const OstrakDiaryEntryPlainText& intro = gOstrakDiary.GetPlainText(0);
    EXPECT_STREQ(intro.Title.GetText(), "DailyLog/IntroTitle");
    EXPECT_STREQ(intro.Description.GetText(), "DailyLog/IntroMessage");
    EXPECT_EQ(intro.Day, 1u);
    EXPECT_EQ(intro.Time.Hours, gOstrakMainParams.DayBeginHour);
    EXPECT_EQ(intro.Time.Minutes, 0u);
    EXPECT_EQ(intro.Flags & 2u, 2u);
    // It stays out of the first day's log, which the second morning opens
    // from the first day's begin hour.
    DynArray<OstrakDiaryEntry*> since;
    // The starting time passed here is exactly the intro's own day and hour, so the entry sits on
    // the boundary of the query. An empty result shows that it is left out all the same.
    gOstrakDiary.CollectEntriesSince(1, OstrakTime{gOstrakMainParams.DayBeginHour, 0}, since, 0, true, true);
    EXPECT_EQ(since.Size(), 0);
    game->Close(nullptr);
    d.DestroyGameStates();
}

TEST_F(OstrakGameStatesTest, TheEndingOpensTheEndPanel)
{
    OstrakGameStateEnding ending("Ending");
    ending.Init();
    OstrakPanelScreen* screen = ending.GetOverlayScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetPanelCount(), 4);
    // The count is taken before Enter, so Init alone has created the controller.
    EXPECT_EQ(ending.GetInputControllerCount(), 1);
    ending.Enter();
    EXPECT_STREQ(screen->GetActivePanelName().GetText(), "TheEnd");
    ending.Leave(nullptr);
    ending.Close(nullptr);
    EXPECT_EQ(ending.GetOverlayScreen(), nullptr);
}

TEST_F(OstrakGameStatesTest, ACommandLineStartBeginsTheGameOnce)
{
    OstrakGameDelegate& d = gOstrakGameDelegate;
    const NameString savedHome = gOstrakMainParams.HACKDefaultHomeSceneName;
    gOstrakMainParams.HACKDefaultHomeSceneName = NameString();  // no town: no scene switch
    // With nothing requested there is nothing to run, and the call reports that with false.
    EXPECT_FALSE(OstrakGameStart::RunPending());
    OstrakGameStart::Request(OstrakGameStart::NEW_GAME, "NoSuchScenario");
    EXPECT_EQ(OstrakGameStart::GetPendingKind(), OstrakGameStart::NEW_GAME);
    // Without a "Game" state the request is dropped.
    EXPECT_FALSE(OstrakGameStart::RunPending());
    EXPECT_EQ(OstrakGameStart::GetPendingKind(), OstrakGameStart::NONE);

    d.CreateGameStates();
    // A scenario the data does not hold is refused, naming those there are.
    OstrakGameStart::Request(OstrakGameStart::NEW_GAME, "NoSuchScenario");
    // The flag starts with the opposite of the expected result, so the check fails if the captured
    // call never sets it.
    bool ran = true;
    std::string log = TestSupport::Stderr([&] { ran = OstrakGameStart::RunPending(); });
    EXPECT_FALSE(ran);
    // The fixture loads no scenarios, hence the "none" at the end. With data present, the list of
    // names would stand in its place.
    EXPECT_EQ(OstrakGameStart::GetRefusal(), "no scenario \"NoSuchScenario\"; the scenarios are: none");
    EXPECT_NE(log.find("Game start refused"), std::string::npos);
    // The refusal comes before the game begins, so no intro has been written.
    EXPECT_EQ(gOstrakDiary.GetPlainTextCount(), 0);

    // Without a name there is nothing to look up and nothing to refuse. The game starts even
    // though the configuration has no scenarios, and the log shows that a setup was made.
    OstrakGameStart::Request(OstrakGameStart::NEW_GAME, nullptr);
    log = TestSupport::Stderr([&] { ran = OstrakGameStart::RunPending(); });
    EXPECT_TRUE(ran);
    EXPECT_NE(log.find("INITIAL SETUP Scenario:"), std::string::npos);
    EXPECT_EQ(gOstrakDiary.GetPlainTextCount(), 1);
    // A successful start uses up the request as well; otherwise each later call would begin the
    // game again.
    EXPECT_FALSE(OstrakGameStart::RunPending());
    // The game began before the state made its flow: the flow learns it.
    auto* game = static_cast<OstrakGameStateGame*>(d.FindGameState(NameString("Game")));
    // The order is reversed here: the game has begun, but the state has no flow until Init. The
    // flow made now must find out by itself that a game is running.
    TestSupport::Stderr([&] { game->Init(); });
    ASSERT_NE(game->GetFlow(), nullptr);
    EXPECT_TRUE(game->GetFlow()->IsGameRunning());
    game->Close(nullptr);
    d.DestroyGameStates();
    // A state that no game began only looks at its scene.
    d.CreateGameStates();
    // The states were destroyed and created again, so the pointer has to be fetched anew. The
    // fresh state must not take over the running game of the one before it.
    game = static_cast<OstrakGameStateGame*>(d.FindGameState(NameString("Game")));
    TestSupport::Stderr([&] { game->Init(); });
    EXPECT_FALSE(game->GetFlow()->IsGameRunning());
    game->Close(nullptr);
    d.DestroyGameStates();
    gOstrakMainParams.HACKDefaultHomeSceneName = savedHome;
}

// The raid days drawn when a game began are saved with it: a continued game
// keeps them (the loaded game's random state would draw others), and a new
// game over it draws its own.
TEST_F(OstrakGameStatesTest, AContinuedGameKeepsItsRaidDays)
{
    const std::string root = TestSupport::MakeTempDir("raiddays");
    ASSERT_FALSE(root.empty());
    // The profile and its saved game are written below this temporary directory, so it has to be
    // mounted before the profile is added.
    ASSERT_TRUE(FileSystem::MountDirectory("project", root.c_str()));
    OstrakGameDelegate& d = gOstrakGameDelegate;
    const char* user = OstrakGameDelegate::DEFAULT_PROFILE;
    ASSERT_TRUE(d.AddProfile(user));
    bool loggedIn = false;
    TestSupport::Stderr([&] { loggedIn = d.LogIn(user, 0); });
    ASSERT_TRUE(loggedIn);
    QVOstrakGamerProfile* profile = d.GetLoggedInProfile();
    ASSERT_NE(profile, nullptr);
    const bool enabled = gOstrakScenariosConfig.ShelterAttackConfig.Enabled;
    // The raid system is switched on for this test whatever the data says. The old value is kept
    // and put back at the end, because the configuration is global.
    gOstrakScenariosConfig.ShelterAttackConfig.Enabled = true;
    const NameString savedHome = gOstrakMainParams.HACKDefaultHomeSceneName;
    gOstrakMainParams.HACKDefaultHomeSceneName = NameString();
    d.CreateGameStates();
    auto* game = static_cast<OstrakGameStateGame*>(d.FindGameState(NameString("Game")));
    ASSERT_NE(game, nullptr);

    OstrakGameSetup setup;
    ShelterAttackRule rule;
    rule.ValidFromDay = 10;
    rule.ValidToDay = 5000;
    // The interval spans 100 to 4000, which makes it unlikely that two different seeds lead to the
    // same day. A narrow range could make the last comparison fail by chance.
    rule.MinIntervalBetweenAttacks = 100;
    rule.MaxIntervalBetweenAttacks = 4000;
    rule.PowerRules.Add(ShelterAttackPower());
    setup.ShelterAttackRuleSet.Rules.Add(rule);
    // A fixed seed makes the drawn day the same in each run of the test.
    gRandomSeed.Reseed(7);
    TestSupport::Stderr([&] { game->BeginGame(true, &setup); });
    ASSERT_EQ(gOstrakShelterAttackSystem.GetAttackRules().Size(), 1);
    // The day is copied as a number, since the calls to BeginGame below change the rules held by
    // the global system.
    const uint32_t drawn = gOstrakShelterAttackSystem.GetAttackRules()[0].NextAttackOn;
    TestSupport::Stderr([&] { profile->SaveCurrentGame(); });
    ASSERT_TRUE(profile->HasSavedGame());

    // False continues the saved game. The same setup is passed in, so the rule could also have
    // been made from it a second time; one rule with the old day shows that the saved one took its
    // place.
    TestSupport::Stderr([&] { game->BeginGame(false, &setup); });
    ASSERT_EQ(gOstrakShelterAttackSystem.GetAttackRules().Size(), 1);
    EXPECT_EQ(gOstrakShelterAttackSystem.GetAttackRules()[0].NextAttackOn, drawn);
    EXPECT_EQ(gOstrakShelterAttackSystem.GetAttackRules()[0].MaxIntervalBetweenAttacks, 4000);

    // The seed has to differ from the first one. With 7 again, a new game would draw the same day
    // and could not be told from one that had kept it.
    gRandomSeed.Reseed(8);
    TestSupport::Stderr([&] { game->BeginGame(true, &setup); });
    ASSERT_EQ(gOstrakShelterAttackSystem.GetAttackRules().Size(), 1);
    EXPECT_NE(gOstrakShelterAttackSystem.GetAttackRules()[0].NextAttackOn, drawn);

    d.DestroyGameStates();
    TestSupport::Stderr([&] { d.Shutdown(); });
    // The saves are finished before the directory is unmounted and removed, as a write still under
    // way needs both. The raid system is then reset by assigning a fresh object, which leaves no
    // rule for later tests.
    GamerProfile::WaitForPendingSaves();
    gOstrakShelterAttackSystem = OstrakShelterAttackSystem();
    gOstrakScenariosConfig.ShelterAttackConfig.Enabled = enabled;
    gOstrakMainParams.HACKDefaultHomeSceneName = savedHome;
    FileSystem::UnmountAll();
    TestSupport::RemoveTree(root);
}

TEST_F(OstrakGameStatesTest, HudGamepadBindingsClickOnlyWhileNoPanelIsShown)
{
    UseModel("iPad8,1");
    OstrakGameStateGame game("Game");
    game.Init();
    OstrakHudScreen* hud = game.GetHudScreen();
    ASSERT_NE(hud, nullptr);
    UIButton* menu = UIButton::Construct();
    menu->SetName("MenuButton");
    hud->AddChild(menu);
    // The listener's agent is passed as a SafePointerRoot, so the counter derives from it and the
    // static handler casts back. The cast is valid because this handler is registered with no
    // other kind of object.
    struct Clicks : SafePointerRoot
    {
        int Count = 0;
        static void Hear(SafePointerRoot* agent, const UIEvent&) { ++static_cast<Clicks*>(agent)->Count; }
    } clicks;
    menu->AddEventListener(&clicks, &Clicks::Hear, UIEVENT_CLICK, 0, UIEVENTFLAG_ONENABLE);
    hud->BindGamepadButton(12, menu);  // the menu button's action (Start)
    ASSERT_EQ(hud->GetGamepadBindingCount(), 1);

    const bool savedController = gProjectConfig.EnableController;
    // Both switches are needed for the press to be read as gamepad input: controllers allowed in
    // the project configuration, and the gamepad as input mode.
    gProjectConfig.EnableController = true;
    Config.InputMode = INPUTMODE_GAMEPAD;
    GameInput& input = *gGame.Input;
    // Lets go of everything between the passes. The second Update makes the reading before the
    // latest one empty too, so the next press counts as new, and the input frame is ended and
    // begun again to drop what was gathered in it.
    auto release = [&input]() {
        for (int controller = 0; controller < GamepadDevice::MAX_CONTROLLERS; ++controller)
            input.GetGamepadDevice().SetPlatformState(controller, GamepadState());
        input.GetGamepadDevice().Update();
        input.GetGamepadDevice().Update();
        input.EndInputFrame();
        input.BeginInputFrame();
    };
    release();
    // The pass without a panel comes first, because the panel opened in the second pass stays
    // open.
    for (const bool panel : {false, true})
    {
        if (panel)
        {
            ASSERT_NE(game.GetOverlayScreen()->OpenPanelEx("InGameMenu", nullptr, true), nullptr);
        }
        clicks.Count = 0;
        GamepadState pad;
        pad.Connected = true;
        // The table turns an action number into its button bits. The pad state takes the bits,
        // while the HUD binding above was made with the action number 12.
        pad.Buttons = GamepadAction[12];
        input.GetGamepadDevice().SetPlatformState(0, pad);
        input.GetGamepadDevice().Update();
        // The press reaches the bound button in the late step. Without a panel it must give one
        // click, and with the in-game menu open none, although the pad state is the same.
        game.LateTick();
        EXPECT_EQ(clicks.Count, panel ? 0 : 1) << panel;
        release();
    }
    gProjectConfig.EnableController = savedController;
    game.Close(nullptr);
}

// The shelter day binds the HUD's inventory, end-day and menu buttons to its
// handlers and to the gamepad's actions 3, 8 and 12; its gamepad shortcuts
// open the focused dweller's details and the in-game menu unless the gamepad
// is locked. The night binds the end-day button to going home (13) instead
// and shows the weapon menu.
TEST_F(OstrakGameStatesTest, TheDayAndTheNightBindTheHudButtons)
{
    UseModel("iPad8,1");
    OstrakGameDelegate& d = gOstrakGameDelegate;
    d.CreateGameStates();
    OstrakGameStateGame* game = static_cast<OstrakGameStateGame*>(d.FindGameState(NameString("Game")));
    TestSupport::Stderr([&] { d.MakeCurrentState(game); });
    OstrakHudScreen* hud = game->GetHudScreen();
    OstrakPanelScreen* panels = game->GetOverlayScreen();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(panels, nullptr);
    UIElement* buttons[3] = {};
    const char* const names[3] = {"InventoryButton", "EndDayButton", "MenuButton"};
    // The buttons are added by name before the flow switches state, because the day state looks
    // them up in the HUD when it is entered.
    for (int i = 0; i < 3; ++i)
    {
        buttons[i] = UIButton::Construct();
        buttons[i]->SetName(names[i]);
        hud->AddChild(buttons[i]);
    }
    UIElement* inventory = buttons[0];
    UIElement* endDay = buttons[1];
    UIElement* menu = buttons[2];
    // Gives an empty string when no panel is active, so the comparisons below never touch a null
    // panel.
    auto active = [panels]() {
        OstrakUIPanel* panel = panels->GetActiveUIPanel();
        return std::string(panel ? panel->GetName().GetTextSafe() : "");
    };

    OstrakGameFlow* flow = game->GetFlow();
    TestSupport::Stderr([&] { flow->SwitchTo(OstrakGameFlow::STATE_SHELTER_DAY); });
    auto* day = dynamic_cast<OstrakFlowStateShelterDay*>(flow->GetCurrentState());
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->GetInventoryButton(), inventory);
    EXPECT_EQ(day->GetEndDayButton(), endDay);
    EXPECT_EQ(hud->GetGamepadBinding(GAMEPAD_ACTION_INVENTORY), inventory);
    EXPECT_EQ(hud->GetGamepadBinding(GAMEPAD_ACTION_END_DAY), endDay);
    EXPECT_EQ(hud->GetGamepadBinding(GAMEPAD_ACTION_MENU), menu);
    // Before the day runs the inventory stays shut.
    TestSupport::Stderr([&] { hud->SimulateClick(inventory); });
    EXPECT_NE(active(), "Inventory");
    // A step of zero time is enough to bring the state to STEP_DAY. From then on the inventory
    // button works, which it did not a few lines earlier.
    TestSupport::Stderr([&] { day->Advance(0.0f, 0.0f); });
    ASSERT_EQ(day->GetStep(), int(OstrakFlowStateShelterDay::STEP_DAY));
    struct Click
    {
        UIElement* Button;
        const char* Panel;
    } clicks[] = {{inventory, "Inventory"}, {menu, "InGameMenu"}, {endDay, "MessageBox"}};
    // The panels are not closed between the clicks, so each one opens over the last. The end-day
    // question in the message box is therefore still showing when the shortcuts are tried.
    for (const Click& c : clicks)
    {
        TestSupport::Stderr([&] { hud->SimulateClick(c.Button); });
        EXPECT_EQ(active(), c.Panel);
    }

    const bool savedController = gProjectConfig.EnableController;
    gProjectConfig.EnableController = true;
    Config.InputMode = INPUTMODE_GAMEPAD;
    GameInput& input = *gGame.Input;
    // A value of 0 means a disconnected pad and also starts a new input frame. With buttons, only
    // one update is made, so the press is still new when the day state looks at it.
    auto press = [&input](uint32_t buttons) {
        GamepadState pad;
        pad.Connected = buttons != 0;
        pad.Buttons = buttons;
        for (int controller = 0; controller < GamepadDevice::MAX_CONTROLLERS; ++controller)
            input.GetGamepadDevice().SetPlatformState(controller, controller == 0 ? pad : GamepadState());
        input.GetGamepadDevice().Update();
        if (!buttons)
        {
            input.GetGamepadDevice().Update();
            input.EndInputFrame();
            input.BeginInputFrame();
        }
    };
    press(0);
    struct Shortcut
    {
        uint32_t Action;
        bool Locked;
        // In the locked row "MessageBox" is not opened by the shortcut: it is the panel left from
        // the end-day click, and seeing it again shows that nothing happened.
        const char* Panel;
    } shortcuts[] = {{GAMEPAD_ACTION_CHARACTER_DETAILS, true, "MessageBox"},
                     {GAMEPAD_ACTION_CHARACTER_DETAILS, false, "CharacterDetails"},
                     {GAMEPAD_ACTION_INGAME_MENU, false, "InGameMenu"}};
    for (const Shortcut& c : shortcuts)
    {
        GamepadInputBlocked = c.Locked;
        press(GamepadAction[c.Action]);
        TestSupport::Stderr([&] { day->Advance(0.0f, 0.0f); });
        EXPECT_EQ(active(), c.Panel) << c.Action;
        // The first two rows press the same button. Without letting go in between, the second one
        // would be a held button and not a new press.
        press(0);
    }
    GamepadInputBlocked = false;
    auto* details = dynamic_cast<OstrakUIPanelCharacterDetails*>(panels->GetPanel(NameString("CharacterDetails")));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->GetCurrent(), nullptr);  // nobody has the focus
    gProjectConfig.EnableController = savedController;
    Config.InputMode = INPUTMODE_TOUCH;

    bool (*hasHome)() = OstrakGameFlow::SceneHasHome;
    // The function pointer is replaced only for the switch to the night and put back straight
    // after it, so the answer "no home" affects nothing but the entry into that state.
    OstrakGameFlow::SceneHasHome = [] { return false; };
    TestSupport::Stderr([&] { flow->SwitchTo(OstrakGameFlow::STATE_SCAVENGE_NIGHT); });
    OstrakGameFlow::SceneHasHome = hasHome;
    auto* night = dynamic_cast<OstrakFlowStateScavenging*>(flow->GetCurrentState());
    ASSERT_NE(night, nullptr);
    EXPECT_EQ(night->GetInventoryButton(), inventory);
    // The same HUD button now has another role. The night has to replace the day's handler and not
    // add its own beside it, which the click below checks.
    EXPECT_EQ(night->GetGoHomeButton(), endDay);
    EXPECT_EQ(hud->GetGamepadBinding(GAMEPAD_ACTION_GO_HOME), endDay);
    EXPECT_EQ(hud->GetGamepadBinding(GAMEPAD_ACTION_MENU), menu);
    EXPECT_TRUE(hud->IsWeaponMenuShown());
    // The end-day button no longer asks to end the day: with nobody to lead
    // home it does nothing; the menu button opens the menu.
    const int stacked = panels->GetBackStackSize();
    const std::string before = active();
    TestSupport::Stderr([&] { hud->SimulateClick(endDay); });
    EXPECT_EQ(panels->GetBackStackSize(), stacked);
    EXPECT_EQ(active(), before);
    TestSupport::Stderr([&] { hud->SimulateClick(menu); });
    EXPECT_EQ(active(), "InGameMenu");

    // The flow is stopped before the state that owns it is closed, and the states are destroyed
    // last, since `game`, `hud` and `panels` point into them.
    flow->Stop();
    game->Close(nullptr);
    d.DestroyGameStates();
}
