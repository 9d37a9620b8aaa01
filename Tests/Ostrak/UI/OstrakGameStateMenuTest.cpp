// The "Menu" state with its panels built from recipes written by
// Tests/scripts/ui_menu_recipes.py: the intro cinematics of the first entry
// on the game clock, the story menu after it, the main menus' labels and
// single-shot buttons, and the scenario board's tiers and pages.
#include <gtest/gtest.h>

#include <string>

#include "Core/CoreInit.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/UI/UITextBase.h"
#include "iPhone/PlatformEnvironment.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakScenariosConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakSavedGameData.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/UI/OstrakGameStateMenu.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelCinematics.h"
#include "Ostrak/UI/OstrakUIPanelMainMenu.h"
#include "Ostrak/UI/OstrakUIPanelScenarioSelector.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// Drives the menu state through the real global delegate and checks what a player would see. The
// fixture swaps process-wide settings for test values in SetUp and puts them back in TearDown,
// because the delegate, the game clock, the screen stack and the main parameters are shared by the
// tests here. A test first sets the intro, the device model, the scenarios and, where needed, the
// logged-in profile, then calls EnterMenu, since panels take these up on entry or on opening.
// After that, Step moves the clock and runs one menu tick, and results are read from the active
// panel, the overlay's flags, element labels and captured log text.
bool TestBinaryDataMode() { return true; }

OstrakIntroSequenceEntry Entry(uint32_t type, const char* data)
{
    OstrakIntroSequenceEntry entry;
    entry.Type = type;
    entry.Data = NameString(data);
    return entry;
}

// The localisation key of the named text below the parent.
std::string KeyOf(UIElement* parent, const char* name)
{
    UIElement* element = parent ? parent->FindElementByName(name) : nullptr;
    if (!element || !element->IsUITextBase())
        return "<none>";
    return static_cast<UITextBase*>(element)->GetLocalizationKey().GetTextSafe();
}

// Reads the displayed text, where KeyOf reads the localisation key. Each 16-bit unit is narrowed
// to one char, so the result is exact only for ASCII text such as "2.3.4".
std::string TextOf(UIElement* parent, const char* name)
{
    UIElement* element = parent ? parent->FindElementByName(name) : nullptr;
    if (!element || !element->IsUITextBase())
        return "<none>";
    std::string out;
    for (const char16_t* c = static_cast<UITextBase*>(element)->GetText(); *c; ++c)
        out += char(*c);
    return out;
}

// The global delegate with a "Game" and a "Menu" state (binary-data mode),
// the main parameters' intro, the scenarios and the device model put back
// afterwards.
class OstrakGameStateMenuTest : public testing::Test
{
protected:
    // Saves each global value before overwriting it, so TearDown can undo the changes. The recipes
    // are mounted before any state exists, because EnterMenu opens panels that are built from
    // them.
    void SetUp() override
    {
        GetDeviceModelIdentifier(SavedModel, sizeof(SavedModel));
        SavedConfig = GetCoreConfig();
        // The global now points at a member of this fixture, which makes TearDown's call to
        // SetCoreConfig necessary: without it the pointer would outlive the object.
        SetCoreConfig(&Config);
        OstrakGameDelegate::BinaryDataMode = &TestBinaryDataMode;
        SavedIntro = gOstrakMainParams.IntroSequence;
        SavedThresholds = gOstrakMainParams.ComplicationTierMaxGamesPlayed;
        SavedClickBox = gOstrakMainParams.DwellerClickableBBoxSize;
        SavedDurations[0] = gOstrakMainParams.IntroMessageDuration;
        SavedDurations[1] = gOstrakMainParams.IntroMessageCooldown;
        // Short, unequal durations let the tests tell a text from a pause: a text lasts 1 s and a
        // pause 0.5 s, so a step of 0.6 s ends a pause but not a text.
        gOstrakMainParams.IntroMessageDuration = 1.0f;
        gOstrakMainParams.IntroMessageCooldown = 0.5f;
        ASSERT_TRUE(Templates.Mount(Recipes()));
        // Every test starts from the same clock reading, whatever time an earlier test had
        // reached.
        gGame.GameTimer.Reset();
        gGame.GameTimer.Tick(1.0f);
    }
    // Undoes SetUp and also clears what tests leave in the globals: pause, close state, click
    // guard, start lock, scenarios and screens. The states go first, while the test's
    // configuration and templates are still in place.
    void TearDown() override
    {
        gOstrakGameDelegate.DestroyGameStates();
        // Loops until the game reports that it is running, because a single release need not be
        // enough if several pauses were requested.
        while (gGame.IsGameplayPaused())
            gGame.PauseGameplay(false);
        gGame.SmoothGameTimer.Reset();
        OstrakUIPanel::ClearCloseState();
        gOstrakGameDelegate.MenuClickGuard = false;
        gOstrakGameDelegate.GameStartLock = false;
        gOstrakMainParams.IntroSequence = SavedIntro;
        gOstrakMainParams.ComplicationTierMaxGamesPlayed = SavedThresholds;
        gOstrakMainParams.DwellerClickableBBoxSize = SavedClickBox;
        gOstrakMainParams.IntroMessageDuration = SavedDurations[0];
        gOstrakMainParams.IntroMessageCooldown = SavedDurations[1];
        gOstrakScenariosConfig.Scenarios.Reset();
        gOstrakScenariosConfig.ClassicScenariosCount = 0;
        gOstrakGlobalState.Clear();
        // Goes through UseModel rather than setting only the identifier, since the cached hardware
        // info and the phone layout were derived from the test's model and have to be worked out
        // again.
        UseModel(SavedModel);
        SetCoreConfig(SavedConfig);
        OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
        gGame.ScreenStack.Clear(false);
        Templates.Unmount();
        // A skipped intro ignores the pad's skip key until the next input frame.
        if (gGame.Input)
            gGame.Input->BeginInputFrame();
    }
    // Compiles the recipe script on the first call and keeps the result in a static, so later
    // tests in the same process reuse it and the returned reference stays valid.
    static const std::string& Recipes()
    {
        static const std::string templates = PanelTest::CompileRecipeScript("ui_menu_recipes.py", "brenil_menus_");
        return templates;
    }
    // The order matters: the hardware info is cached from the identifier, and the delegate's
    // layout is detected last. Call it before EnterMenu so that the panels are opened under the
    // intended layout.
    static void UseModel(const char* model)
    {
        SetDeviceModelIdentifier(model);
        CacheDeviceHardwareInfo();
        gOstrakGameDelegate.DetectPhoneLayout();
    }
    // Creates a fresh pair of states and enters the menu explicitly after making it current. The
    // fixture never deletes the states itself; they go through DestroyGameStates. A test that
    // calls this in a loop must destroy the previous pair first, and the Game and Menu pointers
    // then refer to the new pair.
    void EnterMenu()
    {
        Game = new OstrakGameStateGame("Game");
        Menu = new OstrakGameStateMenu("Menu");
        gOstrakGameDelegate.AddGameState(Game);
        gOstrakGameDelegate.AddGameState(Menu);
        gOstrakGameDelegate.MakeCurrentState(Menu);
        Menu->Enter();
    }
    static std::string ActivePanel() { return gOstrakGameDelegate.GetActivePanelName().GetTextSafe(); }
    // The profile "Tester" logged in, its files in a fresh folder; null when
    // that fails. LogOutTester shuts the delegate down and removes them.
    QVOstrakGamerProfile* LogInTester(const char* folder)
    {
        ProfileRoot = TestSupport::MakeTempDir(folder);
        if (ProfileRoot.empty() || !FileSystem::MountDirectory("project", ProfileRoot.c_str()))
            return nullptr;
        // EXPECT is used inside the lambda, so a failed login is recorded but does not stop the
        // test here; the callers' null check on the returned profile does that.
        TestSupport::Stderr([] {
            EXPECT_TRUE(gOstrakGameDelegate.AddProfile("Tester"));
            EXPECT_TRUE(gOstrakGameDelegate.LogIn("Tester", 0));
        });
        return gOstrakGameDelegate.GetLoggedInProfile();
    }
    // The steps depend on each other: the states go before the delegate they use is shut down, and
    // pending saves are waited for before the folder is removed, so that no late write meets a
    // deleted directory.
    void LogOutTester()
    {
        gOstrakGameDelegate.DestroyGameStates();
        TestSupport::Stderr([] { gOstrakGameDelegate.Shutdown(); });
        GamerProfile::WaitForPendingSaves();
        TestSupport::RemoveTree(ProfileRoot);
    }
    // One logic step after the game clock moved on.
    void Step(float seconds)
    {
        // The clock moves before the menu ticks, so the tick already sees the new time. Step(0.0f)
        // therefore runs one round of logic with no time passing, which is how tests let queued
        // closes and openings happen.
        gGame.GameTimer.Tick(seconds);
        Menu->Tick();
    }
    // Looks a panel up by name in the overlay, whether or not it is the active one. The cast is
    // unchecked, so T must be the class the recipe gives that name. The result is null when there
    // is no overlay screen.
    template <typename T>
    static T* Panel(const char* name)
    {
        OstrakPanelScreen* screen = gOstrakGameDelegate.GetGameOverlayScreen();
        return screen ? static_cast<T*>(screen->GetPanel(NameString(name))) : nullptr;
    }
    // Replaces the scenario list with count entries named Scenario0, Scenario1 and so on, the tier
    // of each taken from the same index in tiers. That shared index lets a test work out which
    // tier a pin shows.
    void AddScenarios(const int32_t* tiers, int count, int classic)
    {
        gOstrakScenariosConfig.Scenarios.Reset();
        for (int i = 0; i < count; ++i)
        {
            OstrakScenarioDef def;
            def.Name = NameString(("Scenario" + std::to_string(i)).c_str());
            def.ComplicationTier = tiers[i];
            gOstrakScenariosConfig.Scenarios.Add(def);
        }
        gOstrakScenariosConfig.ClassicScenariosCount = classic;
    }

    char SavedModel[64] = {};
    CoreConfig* SavedConfig = nullptr;
    EngineConfig Config;
    DynArray<OstrakIntroSequenceEntry> SavedIntro;
    DynArray<uint32_t> SavedThresholds;
    Vector SavedClickBox;
    float SavedDurations[2] = {};
    // Both pointers are set by EnterMenu and are stale once DestroyGameStates has run, until the
    // next EnterMenu.
    OstrakGameStateGame* Game = nullptr;
    OstrakGameStateMenu* Menu = nullptr;
    PanelTest::MountedTemplates Templates;
    // Written by LogInTester and read by LogOutTester, which removes the folder; it stays empty in
    // tests without a profile.
    std::string ProfileRoot;
};
}  // namespace

// Follows one whole intro on the clock. Entering the menu edits the global sequence itself: of the
// video, text and cooldown added here, the video is taken out, which is why two entries remain and
// the text is the first step.
TEST_F(OstrakGameStateMenuTest, FirstEntryPlaysTheIntroThenTheStoryMenuOpensAndLaterEntriesOpenItAtOnce)
{
    gOstrakMainParams.IntroSequence.Reset();
    gOstrakMainParams.IntroSequence.Add(Entry(OstrakIntroSequenceEntry::TYPE_VIDEO, "Intro"));
    gOstrakMainParams.IntroSequence.Add(Entry(OstrakIntroSequenceEntry::TYPE_UITEXT, "Intro/Text1"));
    gOstrakMainParams.IntroSequence.Add(Entry(OstrakIntroSequenceEntry::TYPE_COOLDOWN, ""));

    testing::internal::CaptureStderr();
    EnterMenu();
    // Console output has to be flushed before the capture is read, or lines still buffered would
    // be missing from the log.
    GameConsole::Flush();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("OstrakUIPanelCinematics: ClearVideoSequencesOnMobile 0"), std::string::npos) << log;
    ASSERT_EQ(ActivePanel(), "Cinematics");
    ASSERT_EQ(gOstrakMainParams.IntroSequence.Size(), 2);
    OstrakUIPanelCinematics* intro = Panel<OstrakUIPanelCinematics>("Cinematics");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->GetStepType(), int32_t(OstrakIntroSequenceEntry::TYPE_UITEXT));
    EXPECT_TRUE(gOstrakGameDelegate.GetGameOverlayScreen()->BlocksSceneRendering);

    // The text for IntroMessageDuration, then the pause for the cooldown.
    Step(0.0f);
    // The index already points past the running step: it is 1 while entry 0, the text, plays, and
    // 2 while the cooldown does.
    EXPECT_EQ(intro->GetIndex(), 1);
    EXPECT_TRUE(intro->IsStepRunning());
    // 0.9 s is still inside the text's 1 s. The next 0.2 s brings the total to 1.1 s, so that step
    // moves on to the cooldown.
    Step(0.9f);
    EXPECT_EQ(intro->GetIndex(), 1);
    Step(0.2f);
    EXPECT_EQ(intro->GetIndex(), 2);
    EXPECT_EQ(intro->GetStepType(), int32_t(OstrakIntroSequenceEntry::TYPE_COOLDOWN));
    // The pause is counted from the step that began it: 0.4 s is short of its 0.5 s, and the
    // following 0.2 s makes 0.6 s and ends the intro.
    Step(0.4f);
    EXPECT_EQ(ActivePanel(), "Cinematics");
    EXPECT_FALSE(Menu->IsMenuPending());

    testing::internal::CaptureStderr();
    Step(0.2f);  // the pause is over: the panel closes, its callback runs
    GameConsole::Flush();
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[GameCenter] Perform log in"), std::string::npos) << log;
    // The closing callback only marks the menu as pending. The panel is opened by the next tick,
    // hence the extra step with no time passing before the active panel is checked.
    EXPECT_TRUE(Menu->IsMenuPending());
    Step(0.0f);
    EXPECT_EQ(ActivePanel(), "NarrelModeMainMenu");
    EXPECT_FALSE(Menu->IsMenuPending());

    // A second entry: no intro, the menu in the first step.
    Menu->Enter();
    EXPECT_TRUE(Menu->IsMenuPending());
    EXPECT_NE(ActivePanel(), "Cinematics");
    Step(0.0f);
    EXPECT_EQ(ActivePanel(), "NarrelModeMainMenu");
}

// Videos in a row at the head of the intro: each is removed (the last one
// first), so the first step is the text after them.
TEST_F(OstrakGameStateMenuTest, VideosInARowAreAllLeftOutOfTheIntro)
{
    gOstrakMainParams.IntroSequence.Reset();
    gOstrakMainParams.IntroSequence.Add(Entry(OstrakIntroSequenceEntry::TYPE_VIDEO, "Intro"));
    gOstrakMainParams.IntroSequence.Add(Entry(OstrakIntroSequenceEntry::TYPE_VIDEO, "Intro2"));
    gOstrakMainParams.IntroSequence.Add(Entry(OstrakIntroSequenceEntry::TYPE_UITEXT, "Intro/Text1"));
    const std::string log = TestSupport::Stderr([&] {
        EnterMenu();
        GameConsole::Flush();
    });
    // The number in the log line is the entry's index. Going from the back keeps the lower indices
    // valid: once entry 1 is removed, the other video is still entry 0, and the text ends up at
    // the front.
    const size_t second = log.find("OstrakUIPanelCinematics: ClearVideoSequencesOnMobile 1");
    const size_t first = log.find("OstrakUIPanelCinematics: ClearVideoSequencesOnMobile 0");
    ASSERT_NE(second, std::string::npos) << log;
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_LT(second, first);
    ASSERT_EQ(gOstrakMainParams.IntroSequence.Size(), 1);
    EXPECT_EQ(gOstrakMainParams.IntroSequence[0].Type, uint32_t(OstrakIntroSequenceEntry::TYPE_UITEXT));
    OstrakUIPanelCinematics* intro = Panel<OstrakUIPanelCinematics>("Cinematics");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->GetStepType(), int32_t(OstrakIntroSequenceEntry::TYPE_UITEXT));
    Step(0.0f);
    EXPECT_TRUE(intro->IsStepRunning());
    EXPECT_EQ(intro->GetIndex(), 1);
}

// Covers two ways for a sequence to finish without playing through: skipping while the first of
// three texts runs, and opening a sequence with no entries.
TEST_F(OstrakGameStateMenuTest, TheBackKeyEndsTheWholeSequenceAndAnEmptyOneClosesAtOnce)
{
    gOstrakMainParams.IntroSequence.Reset();
    for (int i = 0; i < 3; ++i)
        gOstrakMainParams.IntroSequence.Add(Entry(OstrakIntroSequenceEntry::TYPE_UITEXT, "Intro/Text1"));
    EnterMenu();
    Step(0.0f);
    OstrakUIPanelCinematics* intro = Panel<OstrakUIPanelCinematics>("Cinematics");
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(intro->IsStepRunning());
    intro->SkipAll(nullptr);
    EXPECT_FALSE(intro->IsStepRunning());
    // Skipping moves the index to the sequence's size, 3, rather than to the next entry, so no
    // further text can start.
    EXPECT_EQ(intro->GetIndex(), 3);
    testing::internal::CaptureStderr();
    // No time passes in these steps. They only give the close, its callback and the pending menu
    // the ticks they need to follow one another.
    Step(0.0f);
    Step(0.0f);
    Step(0.0f);
    GameConsole::Flush();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ActivePanel(), "NarrelModeMainMenu");

    // An empty sequence: nothing to play, the panel closes in its first update.
    DynArray<OstrakIntroSequenceEntry> empty;
    OstrakUIPanelCinematicsParams params;
    // The parameters hold a pointer to the sequence, not a copy, so the array has to live for as
    // long as the panel may read it.
    params.Sequence = &empty;
    ASSERT_NE(gOstrakGameDelegate.OpenUIPanel("Cinematics", &params, true), nullptr);
    // With no entry to point at, the step type is -1. The panel looked up before is the one opened
    // again here, so the old pointer still serves.
    EXPECT_EQ(intro->GetStepType(), -1);
    Step(0.0f);
    Step(0.0f);
    EXPECT_NE(ActivePanel(), "Cinematics");
}

// A sequence opened over a running screen (a trigger's clip over the game)
// hides the scene and the screens below only while it plays: the overlay is
// left as the panel found it, whether the sequence ends by itself, is backed
// out of, or another panel takes its place.
TEST_F(OstrakGameStateMenuTest, ASequenceLeavesTheSceneAsItFoundIt)
{
    gOstrakMainParams.IntroSequence.Reset();
    EnterMenu();
    for (int i = 0; i < 3; ++i)
        Step(0.0f);
    ASSERT_EQ(ActivePanel(), "NarrelModeMainMenu");
    OstrakPanelScreen* overlay = gOstrakGameDelegate.GetGameOverlayScreen();
    ASSERT_NE(overlay, nullptr);
    OstrakUIPanelCinematics* panel = Panel<OstrakUIPanelCinematics>("Cinematics");
    ASSERT_NE(panel, nullptr);

    enum Ending
    {
        BY_ITSELF,
        BACKED_OUT,
        REPLACED,
    };
    const struct
    {
        const char* Name;
        // The overlay's flag just before the sequence opens, and so the value that must be back
        // afterwards. Testing both values tells a real restore from a panel that merely clears the
        // flag.
        bool HiddenBefore;
        Ending How;
    } cases[] = {
        {"over the shown scene, to its end", false, BY_ITSELF},
        {"over a hidden scene, to its end", true, BY_ITSELF},
        {"backed out of", false, BACKED_OUT},
        {"left for another panel", false, REPLACED},
        {"left for another panel over a hidden scene", true, REPLACED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        gOstrakGameDelegate.OpenUIPanel("NarrelModeMainMenu", nullptr, true);
        // Set after the menu has been opened and right before the cinematics panel, so that the
        // panel finds exactly this case's value.
        overlay->SetBlocksSceneRendering(c.HiddenBefore);
        DynArray<OstrakIntroSequenceEntry> pause;
        // A lone cooldown needs no text element and lasts 0.5 s, so the step of 0.6 s below is
        // enough for it to end by itself.
        pause.Add(Entry(OstrakIntroSequenceEntry::TYPE_COOLDOWN, ""));
        OstrakUIPanelCinematicsParams params;
        params.Sequence = &pause;
        // Lets the back press in the BACKED_OUT case end the sequence.
        params.Skippable = true;
        ASSERT_NE(gOstrakGameDelegate.OpenUIPanel("Cinematics", &params, true), nullptr);
        Step(0.0f);
        ASSERT_TRUE(panel->IsStepRunning());
        EXPECT_TRUE(overlay->BlocksSceneRendering);
        // The overlay's own flag and the answer of the whole stack are checked separately, since
        // the stack's answer is the one that covers the screens below as well.
        EXPECT_TRUE(gGame.ScreenStack.IsSceneRenderingBlocked());

        const std::string log = TestSupport::Stderr([&] {
            if (c.How == BY_ITSELF)
                Step(0.6f);
            else if (c.How == BACKED_OUT)
                EXPECT_TRUE(overlay->OnBackPressed());
            else
                gOstrakGameDelegate.OpenUIPanel("Settings", nullptr, true);
            for (int i = 0; i < 3; ++i)
                Step(0.0f);
            GameConsole::Flush();
        });
        EXPECT_NE(ActivePanel(), "Cinematics") << log;
        EXPECT_EQ(overlay->BlocksSceneRendering, c.HiddenBefore);
        // Back on the menu, the stack hides the scene as before; a panel
        // put in the sequence's place shows what it shows itself.
        if (c.How != REPLACED)
            EXPECT_EQ(gGame.ScreenStack.IsSceneRenderingBlocked(), c.HiddenBefore);
        // Opened again, it holds the screen again and gives it back once.
        ASSERT_NE(gOstrakGameDelegate.OpenUIPanel("Cinematics", &params, true), nullptr);
        EXPECT_TRUE(overlay->BlocksSceneRendering);
        // Closing gives the flag back at once, before any tick. The steps after it let the close
        // run to its end.
        panel->BeginClose(nullptr);
        EXPECT_EQ(overlay->BlocksSceneRendering, c.HiddenBefore);
        TestSupport::Stderr([&] {
            for (int i = 0; i < 3; ++i)
                Step(1.0f);
            GameConsole::Flush();
        });
        // The close state is static, shared by the panels, and would otherwise carry over into the
        // next case.
        OstrakUIPanel::ClearCloseState();
    }
}

// Checks both main menus without a profile, then the click guard and the delayed start. One panel
// class serves both menus, so the labels are what sets them apart.
TEST_F(OstrakGameStateMenuTest, MenusWithoutASaveOfferSurviveAndStartOnce)
{
    gOstrakMainParams.IntroSequence.Reset();
    EnterMenu();
    for (int i = 0; i < 3; ++i)
        Step(0.0f);
    ASSERT_EQ(ActivePanel(), "NarrelModeMainMenu");
    for (const char* name : {"MainMenu", "NarrelModeMainMenu"})
    {
        OstrakUIPanelMainMenu* menu = Panel<OstrakUIPanelMainMenu>(name);
        ASSERT_NE(menu, nullptr) << name;
        // The story menu was already opened by the steps above, but the classic one has to be
        // opened here before its labels and buttons are filled in.
        if (std::string(name) == "MainMenu")
        {
            gOstrakGameDelegate.OpenUIPanel(name, nullptr, true);
            EXPECT_FALSE(menu->GetStartNewButton()->IsVisibleFlag());
        }
        EXPECT_EQ(TextOf(menu->GetRoot(), "COPYRIGHT"), "2.3.4");
        EXPECT_EQ(KeyOf(menu->GetSurviveButton(), "BUTTON_NAME"),
                  std::string(std::string(name) == "MainMenu" ? "UI/Menu/Survive" : "UI/Menu/NewStory"));
        ASSERT_NE(menu->GetStartNewButton(), nullptr);
        EXPECT_EQ(menu->GetOpenFadeTime(), 5.0f);
        EXPECT_EQ(menu->GetCloseDelay(), 1.0f);
        EXPECT_TRUE(menu->GetOpenSound().IsEmpty());
    }
    gOstrakGameDelegate.OpenUIPanel("NarrelModeMainMenu", nullptr, true);
    OstrakUIPanelMainMenu* story = Panel<OstrakUIPanelMainMenu>("NarrelModeMainMenu");
    EXPECT_FALSE(story->GetStartNewButton()->IsVisibleFlag());
    // The story menu does not consume the back key; it reports the press as unhandled.
    EXPECT_FALSE(story->OnBackPressed());
    Step(0.0f);
    EXPECT_FALSE(story->GetAchievementsButton()->IsEnabledFlag());

    // Two quick presses of survive: one start, the switch to the town after
    // the menu's 1 s close on the game clock.
    gOstrakGlobalState.TownName = NameString("Town");
    // Cleared first, so that a true value seen later can only come from the click.
    gGame.SceneRequestPending = false;
    story->SimulateClick(story->GetSurviveButton());
    story->SimulateClick(story->GetSurviveButton());
    EXPECT_TRUE(gOstrakGameDelegate.MenuClickGuard);
    // Two different flags are involved. The panel's request is pending from the click on, while
    // the game's own SceneRequestPending is set only when the close is over: still false after 0.5
    // s, true after 1.1 s, against a close delay of 1 s.
    EXPECT_TRUE(OstrakUIPanel::IsSceneRequestPending());
    Step(0.5f);
    EXPECT_FALSE(gGame.SceneRequestPending);
    Step(0.6f);
    EXPECT_TRUE(gGame.SceneRequestPending);
    // The game object is global and TearDown does not touch its scene request, so the request is
    // replaced and the flag dropped here to keep the start out of later tests.
    gGame.SwitchScene("", 0, 255, nullptr);
    gGame.SceneRequestPending = false;
}

TEST_F(OstrakGameStateMenuTest, BoardTiersAndPagesOnLargeAndSmallScreens)
{
    gOstrakMainParams.IntroSequence.Reset();
    // Seven scenarios for three pins. At page offset 0 the pins show the first three entries, so
    // one page covers tiers 0, 1 and 2.
    const int32_t tiers[] = {0, 1, 2, 0, 0, 0, 0};
    struct Case
    {
        const char* Model;
        bool Small;
    } cases[] = {{"iPad13,5", false}, {"iPhone10,3", true}};
    for (const Case& c : cases)
    {
        UseModel(c.Model);
        ASSERT_EQ(gOstrakGameDelegate.IsPhoneLayout(), c.Small);
        AddScenarios(tiers, 7, 7);
        EnterMenu();
        OstrakUIPanelScenarioSelector* board = Panel<OstrakUIPanelScenarioSelector>("ScenarioSelector");
        ASSERT_NE(board, nullptr);
        // Set by hand so that the check after BeginClose proves that the board released it.
        gOstrakGameDelegate.GameStartLock = true;
        gOstrakGameDelegate.OpenUIPanel("ScenarioSelector", nullptr, true);
        UIElement* pins = board->GetRoot()->FindElementByName("PINS_PARENT");
        ASSERT_NE(pins, nullptr);
        // Without a profile the tier is 0: tier 0 selectable and never new,
        // tier 1 stamped, tier 2 hidden on large screens, stamped on small.
        int count = 0;
        for (UIElement* pin = pins->GetFirstChild(); pin; pin = pin->GetNextSibling(), ++count)
        {
            UIElement* select = pin->FindElementByName("BUTTON_SELECT");
            ASSERT_NE(select, nullptr);
            const int32_t tier = tiers[count];
            // Only the tier 2 pin differs between layouts: hidden on the iPad model, visible but
            // disabled on the iPhone model.
            EXPECT_EQ(select->IsVisibleFlag(), tier < 2 || c.Small) << c.Model << " pin " << count;
            if (select->IsVisibleFlag())
            {
                EXPECT_EQ(select->IsEnabledFlag(), tier == 0) << c.Model << " pin " << count;
            }
        }
        EXPECT_EQ(count, 3);
        if (c.Small)
        {
            UIElement* right = board->GetRoot()->FindElementByName("BUTTON_RIGHT");
            ASSERT_NE(right, nullptr);
            // Each press moves the board by one scenario. With seven scenarios and three pins the
            // last offset is 7 - 3 = 4, so the button is enabled at offsets 0 to 3 and disabled at
            // 4.
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_TRUE(right->IsEnabledFlag()) << board->GetPageOffset();
                board->PageRight();
            }
            EXPECT_EQ(board->GetPageOffset(), 4);
            EXPECT_FALSE(right->IsEnabledFlag());
        }
        // Back frees the start lock.
        board->BeginClose(nullptr);
        EXPECT_FALSE(gOstrakGameDelegate.GameStartLock);
        OstrakUIPanel::ClearCloseState();
        // Each model needs its own states and panels, so everything is torn down before the next
        // EnterMenu; board and pins must not be used after this.
        gOstrakGameDelegate.DestroyGameStates();
        gGame.ScreenStack.Clear(false);
    }
}

// Walks the menus through each kind of save, then declines a new story. The profile is logged in
// before the menu is entered, and the panels are reopened for every case because the labels are
// chosen on opening.
TEST_F(OstrakGameStateMenuTest, LabelsFollowTheSaveAndDecliningTheNewStoryKeepsIt)
{
    gOstrakMainParams.IntroSequence.Reset();
    QVOstrakGamerProfile* profile = LogInTester("menu_labels");
    ASSERT_NE(profile, nullptr);
    EnterMenu();
    for (int i = 0; i < 3; ++i)
        Step(0.0f);

    enum
    {
        NONE,
        UNFINISHED,
        VICTORY,
        LOST,
    };
    struct Case
    {
        int Save;
        // Matters here only for a lost game on the story menu: after KV_Story1 it offers to
        // continue, after KV_Story2 a new story. The classic menu shows Survive for both.
        const char* Timeline;
        const char* Classic;  // survive label; the new button shown when not null
        bool ClassicNew;
        const char* Story;
        bool StoryNew;
    } cases[] = {
        {NONE, "", "UI/Menu/Survive", false, "UI/Menu/NewStory", false},
        {UNFINISHED, "", "UI/Menu/Continue", true, "UI/Menu/Continue", true},
        {VICTORY, "", "UI/Buttons/Epilogue", true, "UI/Buttons/Epilogue", true},
        {LOST, "KV_Story1", "UI/Menu/Survive", false, "UI/Menu/Continue", true},
        {LOST, "KV_Story2", "UI/Menu/Survive", false, "UI/Menu/NewStory", false},
    };
    for (const Case& c : cases)
    {
        // Starts each case without a record, so the save added below is the only one and the NONE
        // case really has none.
        profile->DeleteSavedGame();
        if (c.Save != NONE)
        {
            OstrakSavedGameData* save = profile->AddSaveRecord();
            ASSERT_NE(save, nullptr);
            // LOST is the remaining combination: finished but not a victory. UNFINISHED sets
            // neither flag.
            save->FinishedGame = c.Save != UNFINISHED;
            save->Victory = c.Save == VICTORY;
        }
        // The timeline name is kept next to the save records, not inside one, so it is set in
        // every case, even when there is no record.
        profile->GetSavedGames().Save.LastTimelineName = NameString(c.Timeline);
        for (const char* name : {"MainMenu", "NarrelModeMainMenu"})
        {
            const bool story = std::string(name) == "NarrelModeMainMenu";
            gOstrakGameDelegate.OpenUIPanel(name, nullptr, true);
            OstrakUIPanelMainMenu* menu = Panel<OstrakUIPanelMainMenu>(name);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(KeyOf(menu->GetSurviveButton(), "BUTTON_NAME"), story ? c.Story : c.Classic)
                << name << " " << c.Save << " " << c.Timeline;
            EXPECT_EQ(menu->GetStartNewButton()->IsVisibleFlag(), story ? c.StoryNew : c.ClassicNew)
                << name << " " << c.Save << " " << c.Timeline;
            if (story && c.StoryNew)
            {
                EXPECT_EQ(KeyOf(menu->GetStartNewButton(), "BUTTON_NAME"), "UI/Menu/NewStory");
            }
        }
    }

    // The new-story confirmation: NO (the box's plain answer 0) keeps the
    // unfinished save and frees the buttons; a second press meanwhile does
    // nothing.
    profile->DeleteSavedGame();
    profile->AddSaveRecord()->FinishedGame = false;
    OstrakUIPanelMainMenu* story = Panel<OstrakUIPanelMainMenu>("NarrelModeMainMenu");
    gOstrakGameDelegate.OpenUIPanel("NarrelModeMainMenu", nullptr, true);
    story->SimulateClick(story->GetStartNewButton());
    EXPECT_EQ(ActivePanel(), "MessageBox");
    // The guard stays on while the question is open, so the menu's buttons cannot start anything
    // behind the message box.
    EXPECT_TRUE(gOstrakGameDelegate.MenuClickGuard);
    // Popping the box without choosing a button counts as answer 0, so this stands for NO.
    gOstrakGameDelegate.PopUIPanel();
    EXPECT_EQ(ActivePanel(), "NarrelModeMainMenu");
    EXPECT_FALSE(gOstrakGameDelegate.MenuClickGuard);
    EXPECT_TRUE(profile->HasSavedGame());
    EXPECT_FALSE(OstrakUIPanel::IsSceneRequestPending());

    LogOutTester();
}

// The board over an unfinished save: a start asks first, and NO keeps the
// board, the save and nothing chosen. No scenario editor is registered, so
// its button is hidden.
TEST_F(OstrakGameStateMenuTest, TheBoardAsksBeforeAnUnfinishedSaveIsReplaced)
{
    gOstrakMainParams.IntroSequence.Reset();
    QVOstrakGamerProfile* profile = LogInTester("menu_board_confirm");
    ASSERT_NE(profile, nullptr);
    profile->AddSaveRecord()->FinishedGame = false;
    ASSERT_TRUE(profile->HasSavedGame());
    // Tier 0 throughout, so whichever scenario the random choice picks is selectable and the
    // outcome does not depend on chance.
    const int32_t tiers[] = {0, 0, 0};
    AddScenarios(tiers, 3, 3);
    EnterMenu();
    for (int i = 0; i < 3; ++i)
        Step(0.0f);
    OstrakUIPanelScenarioSelector* board = Panel<OstrakUIPanelScenarioSelector>("ScenarioSelector");
    ASSERT_NE(board, nullptr);
    gOstrakGameDelegate.OpenUIPanel("ScenarioSelector", nullptr, true);
    ASSERT_EQ(ActivePanel(), "ScenarioSelector");
    UIElement* custom = board->GetRoot()->FindElementByName("BUTTON_CUSTOM");
    ASSERT_NE(custom, nullptr);
    EXPECT_FALSE(custom->IsVisibleFlag());

    // The random choice has to pass the same question as a picked scenario. Until it is confirmed
    // nothing is stored, which the empty selection below shows.
    board->ChooseRandom();
    ASSERT_EQ(ActivePanel(), "MessageBox");
    gOstrakGameDelegate.PopUIPanel();  // NO
    EXPECT_EQ(ActivePanel(), "ScenarioSelector");
    EXPECT_TRUE(board->GetSelectedScenario().IsEmpty());
    EXPECT_TRUE(profile->HasSavedGame());
    EXPECT_FALSE(OstrakUIPanel::IsSceneRequestPending());
    LogOutTester();
}

// A player of tier 2: tiers 0 to 2 selectable, the next tier stamped, the one
// after it hidden on large screens and stamped on small ones; on entry the
// delegate takes the main parameters' dweller touch box.
TEST_F(OstrakGameStateMenuTest, ATierTwoPlayerSeesThreeTiersAndTheNextStamped)
{
    gOstrakMainParams.IntroSequence.Reset();
    gOstrakMainParams.ComplicationTierMaxGamesPlayed.Reset();
    // The tier is the index of the first threshold the games count does not exceed. With 4 games,
    // 1 and 3 are passed and 6 is not, which gives tier 2.
    for (uint32_t games : {1u, 3u, 6u, 10u})
        gOstrakMainParams.ComplicationTierMaxGamesPlayed.Add(games);
    gOstrakMainParams.DwellerClickableBBoxSize = Vector(2, 3, 4, 1);
    QVOstrakGamerProfile* profile = LogInTester("menu_tiers");
    ASSERT_NE(profile, nullptr);
    profile->GetGameHistory().SetRelevantGamesCount(4);
    ASSERT_EQ(profile->GetUnlockedComplicationTier(), 2);

    // Chosen so that one page move is enough: the first page shows tiers 2, 0 and 3, and after one
    // move to the right the pins show 0, 3 and 4.
    const int32_t tiers[] = {2, 0, 3, 4, 1, 0, 0};
    struct Case
    {
        const char* Model;
        bool Small;
    } cases[] = {{"iPad13,5", false}, {"iPhone10,3", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Model);
        UseModel(c.Model);
        AddScenarios(tiers, 7, 7);
        EnterMenu();
        // On entry the delegate must carry the parameter's value; y is 3 in the vector set above.
        EXPECT_EQ(gOstrakGameDelegate.DwellerClickBoxSize.y, 3.0f);
        OstrakUIPanelScenarioSelector* board = Panel<OstrakUIPanelScenarioSelector>("ScenarioSelector");
        ASSERT_NE(board, nullptr);
        gOstrakGameDelegate.OpenUIPanel("ScenarioSelector", nullptr, true);
        UIElement* pins = board->GetRoot()->FindElementByName("PINS_PARENT");
        ASSERT_NE(pins, nullptr);
        // Shown: enabled; hidden; stamped (disabled).
        auto state = [&](int pin) {
            // Walks the siblings again on each call, so it reports what the pin shows after the
            // last page move. A pin that does not exist gives "missing" rather than a null access.
            UIElement* p = pins->GetFirstChild();
            for (int i = 0; p && i < pin; ++i)
                p = p->GetNextSibling();
            UIElement* select = p ? p->FindElementByName("BUTTON_SELECT") : nullptr;
            if (!select)
                return std::string("missing");
            if (!select->IsVisibleFlag())
                return std::string("hidden");
            return std::string(select->IsEnabledFlag() ? "selectable" : "stamped");
        };
        EXPECT_EQ(state(0), "selectable");  // tier 2
        EXPECT_EQ(state(1), "selectable");  // tier 0
        EXPECT_EQ(state(2), "stamped");     // tier 3
        board->PageRight();
        EXPECT_EQ(state(2), c.Small ? "stamped" : "hidden");  // tier 4
        // The same tier 3 scenario as before, now one pin further left, so its stamp has moved
        // with the scenario and does not belong to the pin.
        EXPECT_EQ(state(1), "stamped");
        board->BeginClose(nullptr);
        OstrakUIPanel::ClearCloseState();
        gOstrakGameDelegate.DestroyGameStates();
        gGame.ScreenStack.Clear(false);
    }

    LogOutTester();
}
