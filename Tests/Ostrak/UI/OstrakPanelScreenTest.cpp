// The panel screen and the panel base on panels built from recipes compiled
// by the project's data compiler: the back stack, the opener's callback and
// its order, the paused gameplay clocks and the delayed close on the game
// clock, the scene request, gamepad bindings and the "Gamepad" help panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/UI/OstrakGameStateMenu.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelCloud.h"
#include "Ostrak/UI/OstrakUIPanelGamepad.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// Shared by the panels and the opener, so the order of calls between different objects can be
// compared as one list. SetUp clears it and TakeLog empties it, so a check sees what happened
// since the last take.
std::vector<std::string> gLog;

// A panel that notes its virtual calls in gLog under its own name. Open and DoActivate note
// themselves before they call the base, so whatever the base triggers lands after them: "A.Open"
// comes before "A.OpenSound".
class RecordingPanel : public OstrakUIPanel
{
public:
    void Open(OstrakUIPanelParams* params) override
    {
        Note("Open");
        OstrakUIPanel::Open(params);
    }
    void DoActivate() override
    {
        Note("DoActivate");
        OstrakUIPanel::DoActivate();
    }
    void OnAfterActivate() override { Note("OnAfterActivate"); }
    void OnHidden() override { Note("OnHidden"); }
    void PlayOpenSound() override { Note("OpenSound"); }
    void PlayCloseSound() override { Note("CloseSound"); }
    uint64_t GetResult() override { return Result; }

    // Set by a test while the panel is open; GetResult hands it on, and the opener receives it as
    // the event's UserValue.
    uint64_t Result = 0;

private:
    void Note(const char* what) { gLog.push_back(std::string(GetName().GetTextSafe()) + "." + what); }
};

// Hears a panel's answer and notes what the clocks and the screen say then.
struct Opener : SafePointerRoot
{
    UIEvent Heard;
    int Calls = 0;
    // Stays -1 until the first answer, so an answer that did not come cannot pass for a pause
    // count of zero.
    int GameplayPausesThen = -1;
    // Static because a panel's callback is a plain function pointer with the target passed beside
    // it. The cast holds only if CallbackTarget is an Opener, as it is in these tests.
    static void Answer(SafePointerRoot* agent, const UIEvent& event)
    {
        Opener* self = static_cast<Opener*>(agent);
        self->Heard = event;
        ++self->Calls;
        self->GameplayPausesThen = gGame.GameplayTimer.GetPauseCount();
        // The entry's text records whether the game had already been asked for a scene, which lets
        // a log comparison prove the order of answer and request.
        gLog.push_back(gGame.IsSceneSwitchPending() ? "Callback(scene pending)" : "Callback");
    }
};

struct Clicks : SafePointerRoot
{
    int Count = 0;
    static void Hear(SafePointerRoot* agent, const UIEvent&) { ++static_cast<Clicks*>(agent)->Count; }
};

// Gives each test a fresh screen with four recording panels, numbered 0 to 3 in the order of
// adding. The timers, the core config and the panels' close state are shared by the whole process,
// so SetUp saves or clears them and TearDown puts them back.
class OstrakPanelScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Mounted before the panels are added, because AddPanel builds their elements from these
        // recipes.
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledRecipes()));
        // Copied by value: panels pause the gameplay clocks, and one test ticks the timers by
        // hand, so the whole timer has to be restored and not just its pause count.
        SavedGameTimer = gGame.GameTimer;
        SavedGameplay = gGame.GameplayTimer;
        SavedSmoothGameplay = gGame.SmoothGameplayTimer;
        SavedConfig = GetCoreConfig();
        // The fixture's own config replaces the global one, so a test can change the input mode
        // without touching the settings of other tests.
        SetCoreConfig(&Config);
        gLog.clear();
        // The pending close belongs to the panel class and not to one panel, so one left by an
        // earlier test would otherwise finish on this screen.
        OstrakUIPanel::ClearCloseState();
        Screen = new OstrakPanelScreen();
        for (const char* name : {"A", "B", "Settings", "MessageBox"})
            Screen->AddPanel(new RecordingPanel(), name, "UI/Test/Panels", name);
    }
    void TearDown() override
    {
        // Several tests end with a panel still open. Releasing the screen has to give back that
        // panel's pause, which the two count checks below verify; they must therefore come after
        // the release and before the saved timers overwrite the counts.
        Screen->Release();
        UIElement::ReleasePendingDeletion();
        EXPECT_EQ(gGame.GameplayTimer.GetPauseCount(), SavedGameplay.GetPauseCount());
        EXPECT_EQ(gGame.SmoothGameplayTimer.GetPauseCount(), SavedSmoothGameplay.GetPauseCount());
        gGame.GameTimer = SavedGameTimer;
        gGame.GameplayTimer = SavedGameplay;
        gGame.SmoothGameplayTimer = SavedSmoothGameplay;
        // Config is a member of the fixture, so the global pointer must leave it before the
        // fixture is destroyed.
        SetCoreConfig(SavedConfig);
        OstrakUIPanel::ClearCloseState();
        // The scene switch test leaves a request pending, which nothing here carries out.
        gGame.SceneRequestPending = false;
        Templates.Unmount();
    }

    // The cast is valid for the four panels added in SetUp. The help and cloud panels are of other
    // classes and have to be fetched through Screen->GetPanel.
    RecordingPanel* Panel(const char* name) const { return static_cast<RecordingPanel*>(Screen->GetPanel(NameString(name))); }
    // Gives "" when no panel is active, which is also the name the back stack holds for that
    // state.
    std::string Active() const { return Screen->GetActivePanelName().GetTextSafe(); }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        // Swapping with an empty vector returns the entries and clears the log in one step.
        log.swap(gLog);
        return log;
    }

    PanelTest::MountedTemplates Templates;
    OstrakPanelScreen* Screen = nullptr;
    GameTimer SavedGameTimer, SavedGameplay, SavedSmoothGameplay;
    CoreConfig* SavedConfig = nullptr;
    EngineConfig Config;
};

// A short name for expected lists. They are wrapped in parentheses inside EXPECT_EQ, because the
// preprocessor would otherwise split the braces at their commas.
typedef std::vector<std::string> Log;
}  // namespace

TEST_F(OstrakPanelScreenTest, PanelsAreBuiltFromTheirRecipesAndAMissingRecipeAddsNothing)
{
    // Stops the test on a wrong count, as the loop below relies on it.
    ASSERT_EQ(Screen->GetPanelCount(), 4);
    EXPECT_FALSE(Screen->IsVisibleFlag());
    for (int i = 0; i < Screen->GetPanelCount(); ++i)
    {
        UIElement* root = Screen->GetPanel(i)->GetRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetParent(), Screen);
        EXPECT_FALSE(root->IsVisibleFlag());
        // The root carries its panel's index, so an element can be traced back to the panel it
        // belongs to.
        EXPECT_EQ(root->UserValue, uint64_t(i));
        EXPECT_NE(root->FindElementByName("OkButton"), nullptr);
    }
    // Keeps the expected complaint about the missing recipe out of the test output; its text is
    // not checked.
    testing::internal::CaptureStderr();
    Screen->AddPanel(new RecordingPanel(), "Lost", "UI/Test/NoSuchRecipe", nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Screen->GetPanelCount(), 4);
    EXPECT_EQ(Screen->GetPanel(NameString("Lost")), nullptr);
}

TEST_F(OstrakPanelScreenTest, TheBackStackWalksBackThroughActivatedPanelsToNone)
{
    // "A" from no panel, then back: the empty name was on the stack.
    EXPECT_EQ(Screen->OpenPanelEx("A", nullptr, true), Panel("A")->GetRoot());
    // Opening a panel also shows the screen itself, which SetUp leaves hidden; going back to no
    // panel hides it again.
    EXPECT_TRUE(Screen->IsVisibleFlag());
    Screen->GoBack();
    EXPECT_EQ(Screen->GetActivePanel(), nullptr);
    EXPECT_EQ(Screen->GetActiveUIPanel(), nullptr);
    EXPECT_FALSE(Screen->IsVisibleFlag());
    // Drops the entries of the first round, so the comparison below starts with the next open.
    TakeLog();

    // "A", "B", back, back: "A" is activated again, not reopened.
    Screen->OpenPanelEx("A", nullptr, true);
    Screen->OpenPanelEx("B", nullptr, true);
    // The old panel is hidden before the new one is activated, and activation comes before Open,
    // with the sound last. "A" has no OnHidden before its own activation because nothing was shown
    // then.
    EXPECT_EQ(TakeLog(), (Log{"A.DoActivate", "A.OnAfterActivate", "A.Open", "A.OpenSound", "A.OnHidden",
                              "B.DoActivate", "B.OnAfterActivate", "B.Open", "B.OpenSound"}));
    Screen->GoBack();
    EXPECT_EQ(Active(), "A");
    EXPECT_FALSE(Panel("B")->GetRoot()->IsVisibleFlag());
    // The return activates "A" without Open or OpenSound, so code that must run on a return as
    // well belongs in activation and not in Open. There is no CloseSound either: GoBack by itself
    // does not play it.
    EXPECT_EQ(TakeLog(), (Log{"B.OnHidden", "A.DoActivate", "A.OnAfterActivate"}));
    Screen->GoBack();
    EXPECT_EQ(Active(), "");
    EXPECT_FALSE(Screen->IsVisibleFlag());
    EXPECT_EQ(TakeLog(), (Log{"A.OnHidden"}));
    Screen->GoBack();  // nothing left
    EXPECT_EQ(Screen->GetBackStackSize(), 0);

    // Reopening the shown panel pushes nothing but opens it again.
    Screen->OpenPanelEx("A", nullptr, true);
    Screen->OpenPanelEx("A", nullptr, true);
    // The first open pushed the empty name and the second pushed nothing, hence 1 and not 2.
    EXPECT_EQ(Screen->GetBackStackSize(), 1);

    // An unknown name hides the screen; going back restores the panel.
    EXPECT_EQ(Screen->OpenPanelEx("NoSuchPanel", nullptr, true), nullptr);
    // Although the lookup failed, "A" went onto the back stack, which is why the GoBack below can
    // bring it back.
    EXPECT_EQ(Screen->GetActiveUIPanel(), nullptr);
    EXPECT_FALSE(Screen->IsVisibleFlag());
    Screen->GoBack();
    EXPECT_EQ(Active(), "A");
    EXPECT_TRUE(Screen->IsVisibleFlag());
    EXPECT_TRUE(Panel("A")->GetRoot()->IsVisibleFlag());
}

TEST_F(OstrakPanelScreenTest, ABoxOpenedWithoutHidingLeavesThePanelBeneathVisible)
{
    Screen->OpenPanelEx("Settings", nullptr, true);
    Screen->OpenPanel("MessageBox", nullptr);
    // OpenPanel does not hide the panel beneath, unlike OpenPanelEx with true as its last
    // argument. Both roots are visible, but only the box counts as active.
    EXPECT_TRUE(Panel("Settings")->GetRoot()->IsVisibleFlag());
    EXPECT_TRUE(Panel("MessageBox")->GetRoot()->IsVisibleFlag());
    EXPECT_EQ(Active(), "MessageBox");
    TakeLog();
    // The back button closes the box; the close completes in the next update.
    EXPECT_TRUE(Screen->OnBackPressed());
    Screen->UpdateActivePanel();
    EXPECT_EQ(Active(), "Settings");
    EXPECT_FALSE(Panel("MessageBox")->GetRoot()->IsVisibleFlag());
    // CloseSound appears here because the back button goes through the panel's close and not
    // straight to GoBack. "Settings" is activated again even though it stayed visible throughout.
    EXPECT_EQ(TakeLog(), (Log{"MessageBox.CloseSound", "MessageBox.OnHidden", "Settings.DoActivate",
                              "Settings.OnAfterActivate"}));
    // The screen reports these inputs as not handled while a panel is active.
    EXPECT_FALSE(Screen->OnKeyPressed(1));
    EXPECT_FALSE(Screen->OnCharacter('a'));
}

TEST_F(OstrakPanelScreenTest, TheOpenerHearsTheResultBeforeTheReturnAndBeforeTheClocksRun)
{
    Opener opener;
    // "A" is opened first so that the return from "B" has a panel to activate, whose place in the
    // log can then be compared with the callback's.
    Screen->OpenPanelEx("A", nullptr, true);
    OstrakUIPanelParams params;
    params.Callback = &Opener::Answer;
    params.CallbackTarget = &opener;
    Screen->OpenPanelEx("B", &params, true);
    // Needs 33 bits: a result cut to 32 bits on its way to the opener would arrive as 0x23456789.
    Panel("B")->Result = 0x123456789ull;
    TakeLog();
    // Taken while "B" holds its pause. If the clocks resumed before the callback, the opener would
    // see a count one lower.
    const int pausedWhileOpen = gGame.GameplayTimer.GetPauseCount();
    Screen->GoBack();
    ASSERT_EQ(opener.Calls, 1);
    EXPECT_EQ(opener.Heard.Target, Panel("B")->GetRoot());
    EXPECT_EQ(opener.Heard.UserValue, 0x123456789ull);
    EXPECT_EQ(opener.Heard.TapId, 0xffffu);
    EXPECT_EQ(opener.Heard.TouchId, 0xffffu);
    // Before "B" resumed the clocks and before "A" became active.
    EXPECT_EQ(opener.GameplayPausesThen, pausedWhileOpen);
    EXPECT_EQ(TakeLog(), (Log{"Callback", "B.OnHidden", "A.DoActivate", "A.OnAfterActivate"}));

    // A dead target means no callback.
    {
        // Destroyed at the closing brace while "B" is still open. The panel still has its
        // callback, but the target is gone by the time GoBack would answer, so the return must
        // pass without a call.
        Opener gone;
        params.CallbackTarget = &gone;
        Screen->OpenPanelEx("B", &params, true);
    }
    Screen->GoBack();
    EXPECT_EQ(opener.Calls, 1);
}

TEST_F(OstrakPanelScreenTest, GameplayClocksStandStillAndTheCloseDelayRunsOnTheGameClock)
{
    // The counts below are compared with this one, so the test does not depend on the clocks
    // starting without a pause.
    const int gameplayPauses = gGame.GameplayTimer.GetPauseCount();
    Screen->OpenPanelEx("A", nullptr, true);
    EXPECT_TRUE(gGame.GameplayTimer.IsPaused());
    EXPECT_TRUE(gGame.SmoothGameplayTimer.IsPaused());
    // The game clock has to keep running under an open panel, because the close delay is measured
    // on it.
    EXPECT_FALSE(gGame.GameTimer.IsPaused());
    Screen->OpenPanelEx("B", nullptr, true);  // one pause at a time
    EXPECT_EQ(gGame.GameplayTimer.GetPauseCount(), gameplayPauses + 1);

    Panel("B")->SetCloseDelay(1.0f);
    Panel("B")->BeginClose(nullptr);
    EXPECT_TRUE(OstrakUIPanel::IsClosePending());
    const Time gameplayBefore = gGame.GameplayTimer.GetGameTime();
    // Nine steps of 0.1 s make 0.9 s, short of the 1 s delay, so "B" must still be active after
    // each update. Ticking the paused gameplay timer alongside must leave its time unchanged.
    for (int step = 0; step < 9; ++step)
    {
        gGame.GameTimer.Tick(0.1f);
        gGame.GameplayTimer.Tick(0.1f);
        Screen->UpdateActivePanel();
        ASSERT_EQ(Active(), "B") << step;
    }
    // Brings the total to 1.01 s. The extra 0.01 s keeps rounding in the summed steps from
    // deciding whether the delay has passed.
    gGame.GameTimer.Tick(0.11f);
    Screen->UpdateActivePanel();
    EXPECT_EQ(Active(), "A");
    EXPECT_FALSE(OstrakUIPanel::IsClosePending());
    // Compared in ticks, so even the smallest advance of the paused clock would fail.
    EXPECT_EQ(gGame.GameplayTimer.GetGameTime().Ticks, gameplayBefore.Ticks);

    // Any open, a silent one too, drops a pending close.
    Panel("A")->BeginClose(nullptr);
    // Drops what starting the close on "A" has logged, leaving the entries of the silent open
    // alone.
    TakeLog();
    OstrakUIPanelParams silent;
    silent.Silent = true;
    Screen->OpenPanelEx("B", &silent, true);
    EXPECT_FALSE(OstrakUIPanel::IsClosePending());
    // Silent leaves out OpenSound and nothing else; the activation and Open still take place.
    EXPECT_EQ(TakeLog(), (Log{"A.OnHidden", "B.DoActivate", "B.OnAfterActivate", "B.Open"}));

    // The first return leads from "B" to "A", the second from "A" to no panel, and only then is
    // the last pause given back.
    Screen->GoBack();
    Screen->GoBack();
    EXPECT_FALSE(gGame.GameplayTimer.IsPaused());
    EXPECT_EQ(gGame.GameplayTimer.GetPauseCount(), gameplayPauses);
}

TEST_F(OstrakPanelScreenTest, ASceneSwitchIsAskedForOnlyAfterTheReturn)
{
    Opener opener;
    OstrakUIPanelParams params;
    params.Callback = &Opener::Answer;
    params.CallbackTarget = &opener;
    Screen->OpenPanelEx("A", &params, true);
    // Cleared so that a request seen later can only come from this panel.
    gGame.SceneRequestPending = false;
    Panel("A")->CloseAndSwitchScene("SampleShelter");
    // Until the close completes, the request is held by the panel class and the game knows nothing
    // of it.
    EXPECT_TRUE(OstrakUIPanel::IsSceneRequestPending());
    EXPECT_FALSE(gGame.IsSceneSwitchPending());
    TakeLog();
    Screen->UpdateActivePanel();
    // The plain "Callback" shows that the opener was answered before the game was asked for the
    // scene. No panel is activated, since "A" was opened from none.
    EXPECT_EQ(TakeLog(), (Log{"Callback", "A.OnHidden"}));
    EXPECT_EQ(Active(), "");
    ASSERT_TRUE(gGame.IsSceneSwitchPending());
    EXPECT_STREQ(gGame.GetPendingSceneName(), "SampleShelter");
    EXPECT_EQ(gGame.PendingSceneFlags, 0);
    EXPECT_EQ(gGame.PendingSceneVariation, 255);
    EXPECT_FALSE(OstrakUIPanel::IsSceneRequestPending());
}

TEST_F(OstrakPanelScreenTest, GamepadBindingsClickOncePerPressInTheGamepadModes)
{
    RecordingPanel* a = Panel("A");
    UIElement* ok = a->GetRoot()->FindElementByName("OkButton");
    ASSERT_NE(ok, nullptr);
    Clicks clicks;
    ok->AddEventListener(&clicks, &Clicks::Hear, UIEVENT_CLICK, 0, UIEVENTFLAG_ONENABLE);

    // One pair per action, with the newer element.
    a->BindGamepadButton(0, a->GetRoot());
    a->BindGamepadButton(0, ok);
    // Binding an action again replaces its element and does not add a second pair.
    ASSERT_EQ(a->GetGamepadBindingCount(), 1);
    EXPECT_EQ(a->GetGamepadBinding(0).Element.Get(), ok);
    // A binding whose element is gone is skipped.
    UIElement* doomed = new UIElement();
    a->BindGamepadButton(1, doomed);
    // Released and purged while still bound. The binding stays in the list but its element reads
    // as null, so the code that walks the bindings has to test for that.
    doomed->Release();
    UIElement::ReleasePendingDeletion();
    EXPECT_EQ(a->GetGamepadBinding(1).Element.Get(), nullptr);

    Screen->OpenPanelEx("A", nullptr, true);
    // The project config is global and the fixture does not save it, so the test keeps the old
    // value itself.
    const bool savedController = gProjectConfig.EnableController;
    gProjectConfig.EnableController = true;
    GameInput& input = *gGame.Input;
    // Start from released controllers and a fresh input frame, whatever an
    // earlier test pressed or ignored.
    for (int controller = 0; controller < GamepadDevice::MAX_CONTROLLERS; ++controller)
        input.GetGamepadDevice().SetPlatformState(controller, GamepadState());
    // Updated twice so that the released state also counts as the previous one, and the next press
    // is seen as new.
    input.GetGamepadDevice().Update();
    input.GetGamepadDevice().Update();
    input.EndInputFrame();
    input.BeginInputFrame();
    // An input mode and the clicks one press should cause in it. Mode 4 is neither of the two
    // gamepad modes, so the same press must do nothing there.
    struct Case
    {
        uint32_t Mode;
        int Clicks;
    } cases[] = {{INPUTMODE_GAMEPAD, 1}, {uint32_t(OstrakGameStateGame::INPUTMODE_GAMEPAD_AND_TOUCH), 1}, {4, 0}};
    for (const Case& c : cases)
    {
        Config.InputMode = c.Mode;
        clicks.Count = 0;
        GamepadState pad;
        pad.Connected = true;
        pad.Buttons = 0x1000 | 0x2000;  // A, and B for the dead binding
        input.GetGamepadDevice().SetPlatformState(0, pad);
        input.GetGamepadDevice().Update();
        // Proves that the press is there to be read; without this, no click in mode 4 would prove
        // nothing.
        ASSERT_TRUE(input.IsXControllerKeyPressedForTheFirstTime(0x1000, CONTROLLERINDEX_ANY));
        Screen->ProcessActivePanelInput();
        // The second button is held too, and its dead binding must neither crash nor add a click.
        EXPECT_EQ(clicks.Count, c.Clicks) << c.Mode;
        // Nothing else sees that press in this input frame.
        EXPECT_EQ(input.IsXControllerKeyPressedForTheFirstTime(0x1000, CONTROLLERINDEX_ANY), c.Clicks == 0) << c.Mode;
        // The button is still held in the same input frame, so a second pass must not click again.
        Screen->ProcessActivePanelInput();
        EXPECT_EQ(clicks.Count, c.Clicks) << c.Mode;
        // Lets go of the buttons and starts a new input frame, since a press taken in one frame
        // would stay hidden from the next case.
        input.GetGamepadDevice().SetPlatformState(0, GamepadState());
        input.GetGamepadDevice().Update();
        input.GetGamepadDevice().Update();
        input.EndInputFrame();
        input.BeginInputFrame();
    }
    gProjectConfig.EnableController = savedController;
}

TEST_F(OstrakPanelScreenTest, TheGamepadHelpClosesWithItsOkButtonAndAnswersActionsZeroAndOne)
{
    Screen->AddPanel(new OstrakUIPanelGamepad(), "Gamepad", "UI/Test/GamepadUI", "ROOT");
    OstrakUIPanel* help = Screen->GetPanel(NameString("Gamepad"));
    ASSERT_NE(help, nullptr);
    UIElement* ok = help->GetRoot()->FindElementByName("OkButton");
    ASSERT_NE(ok, nullptr);
    // Both actions lead to the same button, so either one closes the help.
    ASSERT_EQ(help->GetGamepadBindingCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(help->GetGamepadBinding(i).Action, uint32_t(i));
        EXPECT_EQ(help->GetGamepadBinding(i).Element.Get(), ok);
    }
    // The table maps action 0 to 0x1000 and action 1 to 0x2000, the two masks pressed in the
    // binding test above.
    EXPECT_EQ(GamepadAction[0], 0x1000u);
    EXPECT_EQ(GamepadAction[1], 0x2000u);

    Screen->OpenPanelEx("A", nullptr, true);
    Screen->OpenPanel("Gamepad", nullptr);
    help->SimulateClick(ok);
    // The click only starts the close; "A" becomes active again in the next update.
    EXPECT_TRUE(OstrakUIPanel::IsClosePending());
    Screen->UpdateActivePanel();
    EXPECT_EQ(Active(), "A");
}

TEST_F(OstrakPanelScreenTest, TheCloudWindowClosesOnceTheStoredDataIsReadyAndASecondHasPassed)
{
    // The engine timer and the delegate's state are global and not covered by the fixture, so they
    // are saved here and restored at the end.
    const Time savedEngineTime = gEngineTimer.GetSystemTime();
    const uint32_t savedState = gOstrakGameDelegate.GetStateValue();
    // Sets the engine clock to an absolute time, which may lie before the current one, as in the
    // steps below from 5.0 s back to 0.5 s.
    const auto at = [](double seconds) { gEngineTimer.ResetAt(Time(static_cast<int64_t>(seconds * Timer::TicksPerSecond))); };

    Screen->AddPanel(new OstrakUIPanelCloud(), "Cloud", "UI/Test/Panels", "B");
    OstrakUIPanel* cloud = Screen->GetPanel(NameString("Cloud"));
    ASSERT_NE(cloud, nullptr);
    UIElement* window = cloud->GetRoot()->FindElementByName("WINDOW");
    ASSERT_NE(window, nullptr);
    // Hidden by hand first, so the check after opening shows that the panel itself makes its
    // window visible.
    window->Hide();
    Screen->OpenPanelEx("A", nullptr, true);
    Screen->OpenPanel("Cloud", nullptr);
    EXPECT_TRUE(window->IsVisibleFlag());

    struct Step
    {
        uint32_t State;
        double EngineSeconds;
        const char* Active;
    };
    // In states 0 and 1 the window stays even at 5.0 s, so time alone does not close it. In state
    // 2 it still stays at 0.5 s and 1.0 s and closes at 1.5 s, within a single update.
    const Step steps[] = {{0, 5.0, "Cloud"}, {1, 5.0, "Cloud"}, {2, 0.5, "Cloud"}, {2, 1.0, "Cloud"}, {2, 1.5, "A"}};
    for (const Step& step : steps)
    {
        gOstrakGameDelegate.SetStateValue(step.State);
        at(step.EngineSeconds);
        Screen->UpdateActivePanel();
        EXPECT_EQ(Active(), step.Active) << step.State << " at " << step.EngineSeconds;
    }

    gOstrakGameDelegate.SetStateValue(savedState);
    gEngineTimer.ResetAt(savedEngineTime);
}

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// One line per element: kind, name, flags, state, position, size, anchor.
void Dump(const UIElement* e, std::string& out, int depth)
{
    // The first match decides, so an element that answers to more than one kind is listed under
    // the earlier one.
    const char* kind = e->IsUIButton() ? "Button" : e->IsUITextBase() ? "Text" : e->IsUIPicture() ? "Picture" : "Element";
    char line[512];
    const Vector& p = e->GetRenderPosition();
    const Vector& s = e->GetRenderSize();
    const Vector& a = e->GetRenderAnchor();
    // The width argument indents by two spaces per level, so a wrong parent shows up in the
    // comparison even if the element itself is equal. snprintf cuts a line that would not fit into
    // the buffer.
    std::snprintf(line, sizeof(line), "%*s%s %s flags=%08x state=%03x pos=%g,%g size=%g,%g anchor=%g,%g pad=%d\n",
                  depth * 2, "", kind, e->GetName().GetTextSafe(), e->GetFlags(), e->GetStateBits(), p.x, p.y, s.x,
                  s.y, a.x, a.y, int(e->ClickableWithGamepad));
    out += line;
    // Children follow in sibling order, which makes their order part of the comparison.
    for (const UIElement* c = e->GetFirstChild(); c; c = c->GetNextSibling())
        Dump(c, out, depth + 1);
}

// Mounts the templates for this one build and frees the tree before they are unmounted. A recipe
// that cannot be built gives "", so callers must look for known content before they compare two
// results.
std::string BuiltTree(const std::string& templates, const char* recipe)
{
    PanelTest::MountedTemplates mounted;
    if (!mounted.Mount(templates))
        return "not mounted";
    UIElement* root = UIElement::CreateFromRecipe(recipe, "ROOT");
    std::string out;
    if (root)
    {
        Dump(root, out, 0);
        root->Release();
        UIElement::ReleasePendingDeletion();
    }
    return out;
}
}  // namespace

TEST(OstrakGamepadUIRecipeTest, TheSampleRecipeBuildsTheTreeOfAnIndependentlyWrittenOne)
{
    const std::string sample = std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/templates";
    const std::string tablet = BuiltTree(sample, "UI/GamepadUI");
    // Rules out two failed builds that would compare as equal.
    EXPECT_NE(tablet.find("Button OkButton"), std::string::npos) << tablet;
    EXPECT_EQ(tablet, BuiltTree(PanelTest::CompiledRecipes(), "UI/Test/GamepadUI"));
    const std::string phone = BuiltTree(sample, "UI/Phones/GamepadUI");
    EXPECT_NE(phone.find("Button OkButton"), std::string::npos) << phone;
    // The phone layout must be a recipe of its own and not lead to the same tree as the tablet
    // one.
    EXPECT_NE(phone, tablet);
}

TEST(OstrakGamepadUIRecipeTest, TheMenuStateBuildsItsPanelsFromTheSampleRecipes)
{
    // Declared before the menu state, so it is destroyed after it and the templates stay mounted
    // for the state's whole life.
    PanelTest::MountedTemplates mounted;
    ASSERT_TRUE(mounted.Mount(std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/templates"));
    OstrakGameStateMenu menu("Menu");
    menu.Init();
    OstrakPanelScreen* screen = menu.GetOverlayScreen();
    ASSERT_NE(screen, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < screen->GetPanelCount(); ++i)
        names.push_back(screen->GetPanel(i)->GetName().GetTextSafe());
    // The list follows the panel index, so it checks the order of adding as well as the names.
    EXPECT_EQ(names, (std::vector<std::string>{"MainMenu", "NarrelModeMainMenu", "Credits", "Settings", "Cinematics",
                                               "ScenarioSelector", "ScenarioSelector_KV", "Cloud", "MessageBox",
                                               "InfoBoxAnn"}));
    menu.Close(nullptr);
    // The stack is global; it is emptied so that no screen of this state remains on it for later
    // tests.
    gGame.ScreenStack.Clear(false);
}
#endif
