// The settings window on recipes compiled by the project's data compiler:
// the rows and their values, apply and cancel, the recording row and its
// timer, the list's stepping and highlight, and the music volume heard on an
// OpenAL Soft loopback device while it is previewed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/CoreInit.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/SysMemPool.h"
#include "Engine/UI/UITextBase.h"
#include "iPhone/GameCenter.h"
#include "iPhone/PlatformEnvironment.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanelSettings.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Tests/Ostrak/UI/BoxRecipesSupport.h"

namespace
{
// Drives the settings panel through a real screen with simulated clicks, then checks the row
// texts, the core config and the calls counted by this delegate. The base fixture points the
// global config, delegate and language mask at test values and puts the old ones back in TearDown.
// OpenSettings builds the screen on its first call and reuses it afterwards, so platform state has
// to be set before that call. A click or BeginClose only starts the closing; Close runs the update
// that finishes it. The sound fixture adds a running sound engine on a loopback device, with a
// clock that the test moves by hand.
struct CountingDelegate : GameDelegate
{
    void OnLanguageChanged() override { ++LanguageChanges; }
    void OnBeforeConfigSave() override { ++Saves; }
    int LanguageChanges = 0;
    int Saves = 0;
};

class OstrakUIPanelSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledBoxRecipes()));
        SavedGameTimer = gGame.GameTimer;
        SavedGameplay = gGame.GameplayTimer;
        SavedSmoothGameplay = gGame.SmoothGameplayTimer;
        SavedEngineTimer = gEngineTimer;
        SavedConfig = GetCoreConfig();
        SavedDelegate = gGame.Delegate;
        SavedMask = gProjectConfig.LanguageMask;
        SavedDevice = GetDeviceHardwareType();
        SavedRecording = OstrakUIPanelSettings::GetRecordingState();
        // Bits 0 to 2 offer the languages 0, 1 and 2, which the language row is expected to list
        // before its automatic entry.
        gProjectConfig.LanguageMask = (1u << 0) | (1u << 1) | (1u << 2);
        // The tests count their steps from these values: music shows 5, effects show 7, and
        // language 1 is the English entry.
        Config.MusicVolume = 0.5f;
        Config.SFXVolume = 0.7f;
        Config.TextLanguage = 1;
        SetCoreConfig(&Config);
        gGame.Delegate = &Delegate;
        // The close state is static, so it would carry over from one test to the next; it is
        // cleared at both ends.
        OstrakUIPanel::ClearCloseState();
    }
    void TearDown() override
    {
        // The screen goes first, while the test's config, delegate and templates are still in
        // place. Pending elements are then deleted before anything they may refer to is put back
        // or unmounted.
        if (Screen)
            Screen->Release();
        UIElement::ReleasePendingDeletion();
        GameCenter::SetRecordingStandin(false, false, false);
        OstrakUIPanelSettings::GetRecordingState() = SavedRecording;
        SetDeviceHardwareType(SavedDevice);
        gProjectConfig.LanguageMask = SavedMask;
        gGame.Delegate = SavedDelegate;
        gGame.GameTimer = SavedGameTimer;
        gGame.GameplayTimer = SavedGameplay;
        gGame.SmoothGameplayTimer = SavedSmoothGameplay;
        gEngineTimer = SavedEngineTimer;
        SetCoreConfig(SavedConfig);
        OstrakUIPanel::ClearCloseState();
        Templates.Unmount();
    }

    // Builds the window (after the test has set the platform up) and opens it.
    void OpenSettings()
    {
        // To rebuild the window under other platform settings, a test releases Screen and sets it
        // to null, as the recording test does.
        if (!Screen)
        {
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            Screen = new OstrakPanelScreen();
            Screen->AddPanel(new OstrakUIPanelSettings(), "Settings", "UI/Test/SettingsUI", "ROOT");
            // Kept because the panel logs the languages it finds while it is being built, and a
            // test looks for those lines.
            InitLog = testing::internal::GetCapturedStdout();
            InitLog += testing::internal::GetCapturedStderr();
            ASSERT_EQ(Screen->GetPanelCount(), 1);
            Panel = static_cast<OstrakUIPanelSettings*>(Screen->GetPanel(0));
        }
        Screen->OpenPanelEx("Settings", nullptr, true);
    }
    // Needs a close already under way, from apply, cancel, the back button or BeginClose. One
    // update has to be enough to leave no active panel.
    void Close()
    {
        Screen->UpdateActivePanel();
        EXPECT_EQ(Screen->GetActiveUIPanel(), nullptr);
    }
    OstrakSettingsList& List() { return Panel->GetList(); }
    UIElement* Find(const char* name) const { return Panel->GetRoot()->FindElementByName(name); }
    // The id must belong to a row that was built, since the result of FindRow is used directly.
    UIElement* RowButton(uint32_t id, const char* name) { return List().FindRow(id)->Element.Get()->FindElementByName(name); }
    // Returns the localization key when the text has one, otherwise the shown characters: row 6
    // gives "UI/Settings/LanguageNames/English", row 0 gives "5". Checking keys keeps the tests
    // independent of translations. The narrowing to char suits plain ASCII such as the digits of
    // the volume rows.
    std::string RowText(uint32_t id)
    {
        const UITextBase* text = static_cast<UITextBase*>(List().FindRow(id)->Element.Get()->FindElementByName("VALUE"));
        const std::u16string shown(text->GetText());
        return text->GetLocalizationKey().IsEmpty() ? std::string(shown.begin(), shown.end())
                                                    : text->GetLocalizationKey().GetTextSafe();
    }
    void Click(UIElement* element) { Screen->SimulateClick(element); }
    // The sign picks the button and the size is the number of clicks: Step(0, 4) clicks the right
    // button of row 0 four times. The button is looked up again for each click.
    void Step(uint32_t id, int count)
    {
        for (int i = 0; i < std::abs(count); ++i)
            Click(RowButton(id, count < 0 ? "BUTTON_LEFT" : "BUTTON_RIGHT"));
    }

    PanelTest::MountedTemplates Templates;
    OstrakPanelScreen* Screen = nullptr;
    OstrakUIPanelSettings* Panel = nullptr;
    std::string InitLog;
    CountingDelegate Delegate;
    // The global config pointer refers to this member between SetUp and TearDown, so a test can
    // write a field here and see it at the next open.
    EngineConfig Config;
    GameTimer SavedGameTimer, SavedGameplay, SavedSmoothGameplay;
    EngineTimer SavedEngineTimer;
    CoreConfig* SavedConfig = nullptr;
    GameDelegate* SavedDelegate = nullptr;
    uint32_t SavedMask = 0;
    int SavedDevice = 0;
    OstrakUIPanelSettings::RecordingState SavedRecording;
};
}  // namespace

TEST_F(OstrakUIPanelSettingsTest, InitBuildsTheCategoriesRowsAndLanguages)
{
    OpenSettings();
    // A failed ASSERT inside OpenSettings returns only from that helper, so the pointer is checked
    // again before use.
    ASSERT_NE(Panel, nullptr);
    EXPECT_NE(InitLog.find("INIT OstrakUIPanelSettings"), std::string::npos);
    EXPECT_NE(InitLog.find("lang found: 2 and German, lang name: UI/Settings/LanguageNames/German"), std::string::npos)
        << InitLog;
    // Rows in the order built: audio, video, misc (temperature before language).
    std::vector<uint32_t> ids;
    for (int i = 0; i < List().GetRowCount(); ++i)
        ids.push_back(List().GetRow(i)->Id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 1, 5, 7, 6}));
    // Steps 0 to 10, both ends included, make eleven values.
    EXPECT_EQ(List().FindRow(0)->Values.Size(), 11);
    // The offered languages and the automatic slot 15.
    std::vector<uint32_t> languages;
    for (const OstrakSettingRow::Value& value : List().FindRow(6)->Values)
        languages.push_back(value.Number);
    EXPECT_EQ(languages, (std::vector<uint32_t>{0, 1, 2, 15}));
    // Three categories, each with its title first; no recording row here.
    UIElement* layout = Find("SETTINGS_LAYOUT");
    int categories = 0;
    for (UIElement* child = layout->GetFirstChild(); child; child = child->GetNextSibling())
    {
        EXPECT_STREQ(child->GetName().GetTextSafe(), "SETTINGS_CATEGORY");
        EXPECT_STREQ(child->GetFirstChild()->GetName().GetTextSafe(), "TITLE_ELEM");
        ++categories;
    }
    EXPECT_EQ(categories, 3);
    EXPECT_EQ(Find("SETTINGS_REC"), nullptr);
    // Languages are keys; the volumes plain numbers.
    EXPECT_EQ(RowText(6), "UI/Settings/LanguageNames/English");
    EXPECT_EQ(RowText(0), "5");
    EXPECT_EQ(RowText(1), "7");
}

TEST_F(OstrakUIPanelSettingsTest, StoredVolumesShowTheirStepAndEveryStepReadsBack)
{
    // A stored value between two steps shows the lower one: 0.95 lies between 9 and 10 and shows
    // 9. Values outside 0 to 1 are held at the ends, so 1.2 shows 10 and -0.3 shows 0.
    const struct
    {
        float Stored;
        uint32_t Shown;
    } cases[] = {{0.95f, 9}, {1.2f, 10}, {-0.3f, 0}, {0.0f, 0}, {1.0f, 10}};
    for (const auto& c : cases)
    {
        Config.MusicVolume = c.Stored;
        Config.SFXVolume = c.Stored;
        // Only the first pass builds the window. The later ones reopen the same panel, so they
        // also check that the rows are filled from the config at each open.
        OpenSettings();
        EXPECT_EQ(List().GetValue(0, nullptr), c.Shown) << c.Stored;
        EXPECT_EQ(List().GetValue(1, nullptr), c.Shown) << c.Stored;
        Panel->BeginClose(nullptr);
        Close();
    }
    // Every step applied reads back as itself (0.7 and 0.9 included).
    for (uint32_t step = 0; step <= 10; ++step)
    {
        // The window is closed here; Panel stays valid because the screen is kept. The float
        // nearest to 0.7 is slightly below it, so ten times its exact value, cut to a whole
        // number, would give 6 instead of 7. The same holds for 0.9.
        Panel->ApplySetting(0, step);
        Panel->ApplySetting(1, step);
        OpenSettings();
        EXPECT_EQ(List().GetValue(0, nullptr), step);
        EXPECT_EQ(List().GetValue(1, nullptr), step);
        Panel->BeginClose(nullptr);
        Close();
    }
}

TEST_F(OstrakUIPanelSettingsTest, ApplySetsTheLanguageOnceAndSavesCancelLeavesIt)
{
    OpenSettings();
    Step(6, 1);  // English -> German, waits for apply
    EXPECT_EQ(RowText(6), "UI/Settings/LanguageNames/German");
    EXPECT_EQ(Delegate.LanguageChanges, 0);
    // A second pending change, so the cancel has to drop more than the language.
    Step(5, 1);
    Click(Find("BUTTON_CANCEL"));
    Close();
    EXPECT_EQ(Delegate.LanguageChanges, 0);
    EXPECT_EQ(Delegate.Saves, 0);
    EXPECT_EQ(Config.TextLanguage, 1u);
    EXPECT_EQ(Config.CustomParam[0], 0u);

    // The cancelled change does not survive the next open.
    OpenSettings();
    EXPECT_EQ(RowText(6), "UI/Settings/LanguageNames/English");
    Step(6, 1);
    Step(7, 1);
    Click(Find("BUTTON_APPLY"));
    Close();
    // Two rows were changed, yet the apply may report the language once and save once.
    EXPECT_EQ(Delegate.LanguageChanges, 1);
    EXPECT_EQ(Delegate.Saves, 1);
    EXPECT_EQ(Config.TextLanguage, 2u);
    EXPECT_EQ(Config.CustomParam[1], 1u);
    // TearDown restores the core config pointer but not the language held by gConfigHelper, so the
    // test sets that back itself.
    gConfigHelper.SetLanguage(1);
}

TEST_F(OstrakUIPanelSettingsTest, TheEndButtonsHideAtTheEndsAndTheHighlightWraps)
{
    OpenSettings();
    Step(0, 4);  // 5 -> 9
    EXPECT_TRUE(RowButton(0, "BUTTON_RIGHT")->IsVisibleFlag());
    Step(0, 1);  // last value: the right button goes
    EXPECT_EQ(RowText(0), "10");
    EXPECT_FALSE(RowButton(0, "BUTTON_RIGHT")->IsVisibleFlag());
    // Hidden and disabled are separate flags, and the end button must have both changed.
    EXPECT_FALSE(RowButton(0, "BUTTON_RIGHT")->IsEnabledFlag());
    EXPECT_TRUE(RowButton(0, "BUTTON_LEFT")->IsVisibleFlag());

    // A missing value with reset shows the first one and warns once.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    List().SelectValue(5, 7, true);
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("SETTINGS: Invalid Value [7] for setting with id [5]"), std::string::npos) << log;
    EXPECT_EQ(RowText(5), "UI/Settings/Soft");
    EXPECT_FALSE(RowButton(5, "BUTTON_LEFT")->IsVisibleFlag());

    // Highlight: from the first row up wraps to the last and back.
    EXPECT_EQ(List().GetHighlightedRow(), -1);  // touch input
    // With nothing highlighted, the first move down lands on row 0 and does not skip past it.
    List().MoveHighlight(1);
    EXPECT_EQ(List().GetHighlightedRow(), 0);
    List().MoveHighlight(-1);
    EXPECT_EQ(List().GetHighlightedRow(), List().GetRowCount() - 1);
    List().MoveHighlight(1);
    EXPECT_EQ(List().GetHighlightedRow(), 0);
    EXPECT_TRUE(List().IsStickLatched());
    // Stepping the highlighted row clicks its visible button only.
    List().StepHighlightedRow(1);
    EXPECT_EQ(RowText(0), "10");
    List().StepHighlightedRow(-1);
    EXPECT_EQ(RowText(0), "9");
    // A volume step is written to the config at once as a preview, while the language row waits
    // for apply. Cancel therefore has to restore the 0.5 the window was opened with.
    EXPECT_FLOAT_EQ(Config.MusicVolume, 0.9f);
    // The back button cancels: the previewed volume goes back.
    EXPECT_TRUE(Screen->OnBackPressed());
    Close();
    EXPECT_FLOAT_EQ(Config.MusicVolume, 0.5f);
}

TEST_F(OstrakUIPanelSettingsTest, TheRecordingRowAndItsTimer)
{
    // iPhone X: no row even with recording supported.
    GameCenter::SetRecordingStandin(true, false, false);
    SetDeviceHardwareType(27);
    OpenSettings();
    EXPECT_EQ(Find("SETTINGS_REC"), nullptr);
    Panel->BeginClose(nullptr);
    Close();
    // The recording row is decided when the window is built, so a new device type needs a new
    // screen. Panel still points into the released one until OpenSettings sets it again.
    Screen->Release();
    Screen = nullptr;
    // The recording state is static and outlives the panel, so it is reset by hand for the second
    // window.
    OstrakUIPanelSettings::GetRecordingState() = OstrakUIPanelSettings::RecordingState();

    SetDeviceHardwareType(0);
    // Starting at 1000 s and not at zero shows that the timer counts from the start of the
    // recording and does not print the engine time.
    gEngineTimer.ResetAt(Time(int64_t(1000) * Timer::TicksPerSecondInteger));
    OpenSettings();
    ASSERT_NE(Find("SETTINGS_REC"), nullptr);
    UITextBase* time = static_cast<UITextBase*>(Find("TIME_VALUE"));
    EXPECT_EQ(std::u16string(time->GetText()), u"00:00:00");
    EXPECT_TRUE(Find("REC")->IsEnabledFlag());
    EXPECT_FALSE(Find("STOP")->IsEnabledFlag());
    EXPECT_FALSE(Find("EDIT")->IsEnabledFlag());

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Click(Find("REC"));
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[ReplayKit] Start gameplay video recording"), std::string::npos) << log;
    EXPECT_FALSE(Find("REC")->IsEnabledFlag());
    Panel->Update();  // the platform does not record yet
    EXPECT_FALSE(Find("STOP")->IsEnabledFlag());
    // The click on REC only disables that button. STOP becomes usable when an update sees that the
    // platform is really recording.
    GameCenter::SetRecordingStandin(true, true, false);
    Panel->Update();
    EXPECT_TRUE(Find("STOP")->IsEnabledFlag());
    // 3723 s after the start is 3600 + 120 + 3, so one hour, two minutes and three seconds.
    gEngineTimer.TickAt(Time(int64_t(1000 + 3723) * Timer::TicksPerSecondInteger), false);
    Panel->Update();
    EXPECT_EQ(std::u16string(time->GetText()), u"01:02:03");

    testing::internal::CaptureStderr();
    Click(Find("STOP"));
    testing::internal::GetCapturedStderr();
    GameCenter::SetRecordingStandin(true, false, true);
    // This update sees that the platform has stopped: it clears the static Recording flag and
    // makes REC usable again, now together with EDIT.
    Panel->Update();
    EXPECT_FALSE(OstrakUIPanelSettings::GetRecordingState().Recording);
    EXPECT_TRUE(Find("REC")->IsEnabledFlag());
    EXPECT_TRUE(Find("EDIT")->IsEnabledFlag());
    Panel->BeginClose(nullptr);
    Close();
}

TEST(OstrakUIPanelSettingsTimeTest, PartsBelowTenGetALeadingZero)
{
    // Hours are not capped and may take three digits: 363599 s gives 100:59:59. A negative time is
    // shown as zero.
    const struct
    {
        int64_t Seconds;
        const char* Text;
    } cases[] = {{0, "00:00:00"}, {3723, "01:02:03"}, {59, "00:00:59"}, {600, "00:10:00"},
                 {36000 + 61, "10:01:01"}, {3600 * 100 + 3599, "100:59:59"}, {-5, "00:00:00"}};
    for (const auto& c : cases)
    {
        char text[32];
        OstrakUIPanelSettings::FormatRecordingTime(c.Seconds, text, sizeof(text));
        EXPECT_STREQ(text, c.Text) << c.Seconds;
    }
}

namespace
{
// Set by the opener when the engine opens its device, read by Loudness, and cleared in TearDown
// once the engine is shut down.
ALCdevice* gSettingsDevice = nullptr;

ALCdevice* OpenSettingsLoopback(const ALCint** attributes)
{
    gSettingsDevice = SoundTest::OpenLoopbackDevice(attributes);
    return gSettingsDevice;
}

// The same window with the sound thread on a loopback device and a looping
// tone in the music class on mixer channel 6.
class OstrakUIPanelSettingsSoundTest : public OstrakUIPanelSettingsTest
{
protected:
    void SetUp() override
    {
        // Has to run first: it installs the config whose volumes, music at 0.5, are picked up when
        // the engine starts.
        OstrakUIPanelSettingsTest::SetUp();
        Dir = TestSupport::MakeTempDir("brenil_settingssound_");
        ASSERT_TRUE(FileSystem::MountDirectory("sounds", Dir.c_str()));
        TestSupport::RunTestScript("sound_fixtures.py", "tone-wav " + Dir + "/Tone.wav 1 44100 2 440 0.5");
        SavedPoolMB = gProjectConfig.SoundPoolMB;
        gProjectConfig.SoundPoolMB = 8;
        // The fake clock starts at 100 s and stands still until Loudness moves it.
        Ticks = static_cast<int64_t>(100 * Timer::TicksPerSecond);
        SoundTest::FakeTicks().store(Ticks);
        testing::internal::CaptureStderr();
        // The opener and the clock are set before Start, so the engine comes up on the loopback
        // device and on test time.
        gSoundEngine.SetDeviceOpener(OpenSettingsLoopback);
        gSoundEngine.SetClock(SoundTest::FakeClock);
        gSoundEngine.Start();  // the configuration's volumes: music 0.5
        // The pool may be running already with another size. It is restarted at 8 MB, which is
        // 8388608 bytes, only while its first chunk is unused, because a restart would pull the
        // memory from under anything stored there.
        if (gSoundMemoryPool.GetSize() != (8u << 20) && !gSoundMemoryPool.GetFirstChunk()->IsUsed())
        {
            gSoundMemoryPool.Stop();
            gSoundMemoryPool.Start(8);
        }
        gSoundEngine.SetListener(Matrix::ONE);
        // Channel 6 starts at the same 0.5 as the music class, so both factors of the loudness are
        // known when the test takes its first measurement.
        gSoundEngine.SetChannelVolume(6, 0.5f, 0.0f, 0);
        gSoundEngine.ReadMixerState(State);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(State.HasContext);
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
        for (uint32_t channel : {0u, 1u, 2u, 3u, 6u})
            gSoundEngine.SetChannelVolume(channel, 1.0f, 0.0f, 0);
        // Put back while the thread runs, so no post waits for its next start.
        gSoundEngine.ApplyVolumes(1.0f, 1.0f, 1.0f);
        gSoundEngine.ReadMixerState(State);
        gSoundEngine.Shutdown();
        // The hooks are cleared only after Shutdown, so the running engine does not lose its
        // device opener or clock. The base TearDown comes last, in reverse of SetUp.
        gSoundEngine.SetDeviceOpener(nullptr);
        gSoundEngine.SetClock(nullptr);
        testing::internal::GetCapturedStderr();
        TestSupport::RemoveTree(Dir);
        gProjectConfig.SoundPoolMB = SavedPoolMB;
        gSettingsDevice = nullptr;
        OstrakUIPanelSettingsTest::TearDown();
    }

    // The RMS of the mid signal over 0.2 s, after 0.1 s for the change to
    // reach the mixer.
    double Loudness()
    {
        // The render call is an OpenAL Soft extension and has to be looked up by name for the
        // device. A loopback device has no speaker output; it mixes samples only when asked to.
        const LPALCRENDERSAMPLESSOFT render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(gSettingsDevice, "alcRenderSamplesSOFT"));
        // One pass renders 441 stereo frames, 10 ms of sound. Thirty passes make 0.3 s, of which
        // the first ten are skipped and twenty, or 8820 frames, are measured.
        int16_t frames[441 * 2];
        double energy = 0;
        int count = 0;
        for (int i = 0; i < 30; ++i)
        {
            // The clock moves by the same 10 ms that is rendered below, so engine time and sound
            // stay in step.
            Ticks += Timer::TicksPerSecondInteger / 100;
            SoundTest::FakeTicks().store(Ticks);
            gSoundEngine.ReadMixerState(State);
            render(gSettingsDevice, frames, 441);
            if (i < 10)
                continue;
            for (int f = 0; f < 441; ++f)
            {
                // Dividing the sum by 65536 averages the two channels and scales to the range -1
                // to 1 in one step: 16384 on both sides gives 0.5.
                const double mid = (frames[f * 2] + frames[f * 2 + 1]) / 65536.0;
                energy += mid * mid;
                ++count;
            }
        }
        return std::sqrt(energy / count);
    }

    std::string Dir;
    SoundEngine::MixerState State;
    int64_t Ticks = 0;
    uint32_t SavedPoolMB = 0;
};
}  // namespace

TEST_F(OstrakUIPanelSettingsSoundTest, TheMusicVolumeIsHeardWhileChangedAndRestoredOnCancel)
{
    SoundParamWrapper params;
    params.Class = SOUNDCLASS_MUSIC;
    params.Channel = 6;
    // Zero keeps the tone looping, which matters because the three Loudness calls render 0.9 s in
    // total.
    params.LoopCount = 0;
    params.Flags = SOUNDSTARTFLAG_NOATTENUATION;
    ASSERT_NE(gSoundEngine.PlaySound("Tone.wav", &params, nullptr), 0u);
    // The sound thread starts the tone on its own time, so the test waits until at least one
    // source is taken before it measures.
    ASSERT_TRUE(TestSupport::Eventually([&] {
        gSoundEngine.ReadMixerState(State);
        return SoundEngine::SOURCE_COUNT - State.FreeSources > 0;
    }));
    const double before = Loudness();
    // This level is the divisor of both ratios below, so silence has to be ruled out first.
    ASSERT_GT(before, 0.01);

    OpenSettings();
    EXPECT_EQ(List().GetValue(0, nullptr), 5u);
    Step(0, 3);  // 5 -> 8: class volume and channel 6 both 0.8
    const double preview = Loudness();
    // Class and channel volume multiply: 0.64 / 0.25 is 2.56. If only one of them had followed the
    // slider, the ratio would be 1.6, far outside the tolerance.
    EXPECT_NEAR(preview / before, 0.8 * 0.8 / (0.5 * 0.5), 0.08);
    gSoundEngine.ReadMixerState(State);
    EXPECT_FLOAT_EQ(State.ChannelVolume[6], 0.8f);
    EXPECT_FLOAT_EQ(State.ClassVolumes[SOUNDCLASS_MUSIC], 0.8f);

    Click(Find("BUTTON_CANCEL"));
    Close();
    // Cancel has to return both volumes to 0.5. With either one left at 0.8 the ratio would be 1.6
    // instead of 1.
    EXPECT_NEAR(Loudness() / before, 1.0, 0.04);
    EXPECT_FLOAT_EQ(Config.MusicVolume, 0.5f);
    EXPECT_EQ(Delegate.Saves, 0);
}
