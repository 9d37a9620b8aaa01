// The panels' open and close sounds heard on an OpenAL Soft loopback device:
// a sound table written by Tests/scripts/sound_table_writer.py maps
// "UI_WindowPop" and "UI_Exit" to two tones (Python's wave module) that the
// test tells apart by their frequency in what OpenAL mixed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/SysMemPool.h"
#include "Engine/Sound/SoundEntriesContainer.h"
#include "Engine/Sound/SoundEngine.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// Kept global because OpenPanelLoopback is handed to the engine as a plain function and cannot
// reach the fixture. Hear needs the handle to render from the device the engine is playing on.
ALCdevice* gPanelDevice = nullptr;

ALCdevice* OpenPanelLoopback(const ALCint** attributes)
{
    gPanelDevice = SoundTest::OpenLoopbackDevice(attributes);
    return gPanelDevice;
}

class OstrakUIPanelSoundTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body, but TearDown still runs, so TearDown
        // has to cope with a half-built fixture.
        ASSERT_TRUE(Templates.Mount(PanelTest::CompiledRecipes()));
        Dir = TestSupport::MakeTempDir("brenil_panelsound_");
        ASSERT_TRUE(FileSystem::MountDirectory("sounds", Dir.c_str()));
        // The tones lie far enough apart that the tests' tolerances, 475 to 525 Hz and 1450 to
        // 1550 Hz, cannot overlap.
        for (const auto& tone : {std::make_pair("Pop.wav", 500), std::make_pair("Exit.wav", 1500)})
            TestSupport::RunTestScript("sound_fixtures.py", "tone-wav " + Dir + "/" + tone.first + " 1 44100 0.6 " +
                                                                std::to_string(tone.second) + " 0.5");
        TestSupport::WriteFile(Dir + "/entries.json",
                               R"([{"name": "UI_Exit", "lists": [{"sounds": ["Exit.wav"]}], "2d": true},
                                   {"name": "UI_WindowPop", "lists": [{"sounds": ["Pop.wav"]}], "2d": true}])");
        TestSupport::RunTestScript("sound_table_writer.py", Dir + "/SoundTable.bin " + Dir + "/entries.json");
        ASSERT_TRUE(gSoundEntriesContainer.LoadSoundTable());

        SavedPoolMB = gProjectConfig.SoundPoolMB;
        gProjectConfig.SoundPoolMB = 8;
        // The fake clock starts at 100 s and moves only when Hear advances it. Ticks is the
        // fixture's own copy of that time.
        Ticks = static_cast<int64_t>(100 * Timer::TicksPerSecond);
        SoundTest::FakeTicks().store(Ticks);
        testing::internal::CaptureStderr();
        // The opener and the clock go in before Start, so the engine starts on the loopback device
        // and on fake time.
        gSoundEngine.SetDeviceOpener(OpenPanelLoopback);
        gSoundEngine.SetClock(SoundTest::FakeClock);
        gSoundEngine.Start();
        gSoundEngine.ApplyVolumes(1.0f, 1.0f, 1.0f);
        // A pool of another size is rebuilt at 8 MB (8u << 20 bytes), but only while its first
        // chunk is free, so memory in use is not pulled away.
        if (gSoundMemoryPool.GetSize() != (8u << 20) && !gSoundMemoryPool.GetFirstChunk()->IsUsed())
        {
            gSoundMemoryPool.Stop();
            gSoundMemoryPool.Start(8);
        }
        gSoundEngine.SetListener(Matrix::ONE);
        gSoundEngine.ReadMixerState(State);
        testing::internal::GetCapturedStderr();
        // Checked after the capture has ended: a failing ASSERT returns at once and would
        // otherwise leave stderr captured.
        ASSERT_TRUE(State.HasContext);

        OstrakUIPanel::ClearCloseState();
        Screen = new OstrakPanelScreen();
        for (const char* name : {"A", "B"})
            Screen->AddPanel(new OstrakUIPanel(), name, "UI/Test/Panels", name);
        ASSERT_EQ(Screen->GetPanelCount(), 2);
    }
    void TearDown() override
    {
        // Screen is still null when an assertion in SetUp failed before creating it.
        if (Screen)
            Screen->Release();
        testing::internal::CaptureStderr();
        gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
        // Put back while the thread runs, so no post waits for its next start.
        gSoundEngine.ApplyVolumes(1.0f, 1.0f, 1.0f);
        gSoundEngine.ReadMixerState(State);
        gSoundEngine.Shutdown();
        // Reset only after Shutdown, so the running engine keeps its loopback opener and fake
        // clock to the end.
        gSoundEngine.SetDeviceOpener(nullptr);
        gSoundEngine.SetClock(nullptr);
        testing::internal::GetCapturedStderr();
        gSoundEntriesContainer.RemoveAllSoundEntries();
        OstrakUIPanel::ClearCloseState();
        Templates.Unmount();
        TestSupport::RemoveTree(Dir);
        gProjectConfig.SoundPoolMB = SavedPoolMB;
        gPanelDevice = nullptr;
    }

    // Renders the time in 10 ms steps (once the sound thread has given the
    // played sound a source, when one is expected); the mid signal.
    std::vector<float> Hear(double seconds, bool played)
    {
        // The sound thread runs in real time while the clock is fake. Without this wait the first
        // steps could be rendered before the sound has a source.
        if (played)
        {
            EXPECT_TRUE(TestSupport::Eventually([&] {
                gSoundEngine.ReadMixerState(State);
                return SoundEngine::SOURCE_COUNT - State.FreeSources > 0;
            }));
        }
        std::vector<float> mid;
        const LPALCRENDERSAMPLESSOFT render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(gPanelDevice, "alcRenderSamplesSOFT"));
        // 441 frames are 10 ms at 44100 Hz, with two 16-bit samples per frame.
        int16_t frames[441 * 2];
        // 0.5 s gives 50 steps and 22050 samples. Rounding matters because a product such as 0.29
        // * 100 falls just below 29 and would be cut to 28.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 100)); ++i)
        {
            Ticks += Timer::TicksPerSecondInteger / 100;
            SoundTest::FakeTicks().store(Ticks);
            gSoundEngine.ReadMixerState(State);
            render(gPanelDevice, frames, 441);
            // Dividing the sum of both channels by 65536 averages them and scales to -1..1 in one
            // step.
            for (int f = 0; f < 441; ++f)
                mid.push_back((frames[f * 2] + frames[f * 2 + 1]) / 65536.0f);
        }
        // Stopped here so that the next call's wait is not met by this sound's source.
        gSoundEngine.StopSound(SoundEngine::ALL_IDS, 0, 0.0f);
        gSoundEngine.ReadMixerState(State);
        return mid;
    }
    // The frequency from the zero crossings of 0.1 to 0.4 s; 0 for silence.
    static double Frequency(const std::vector<float>& pcm)
    {
        // Samples 4410 to 17640 are 0.1 to 0.4 s, which leaves out the start of the sound.
        // Hear(0.5) renders enough to cover them.
        const size_t a = 4410, b = 17640;
        double energy = 0;
        int crossings = 0;
        for (size_t i = a + 1; i < b && i < pcm.size(); ++i)
        {
            energy += pcm[i] * pcm[i];
            if ((pcm[i - 1] < 0.0f) != (pcm[i] < 0.0f))
                ++crossings;
        }
        // An RMS level under 0.01 counts as silence and gives exactly 0.0, so the tests can
        // compare with EXPECT_EQ.
        if (std::sqrt(energy / double(b - a)) < 0.01)
            return 0.0;
        // A tone crosses zero twice per period: 300 crossings in 0.3 s give 300 / 2 / 0.3 = 500
        // Hz.
        return crossings / 2.0 / ((b - a) / 44100.0);
    }

    PanelTest::MountedTemplates Templates;
    std::string Dir;
    SoundEngine::MixerState State;
    int64_t Ticks = 0;
    uint32_t SavedPoolMB = 0;
    OstrakPanelScreen* Screen = nullptr;
};
}  // namespace

TEST_F(OstrakUIPanelSoundTest, OpeningPopsOnChannelZeroAndClosingPlaysTheExit)
{
    Screen->OpenPanelEx("A", nullptr, true);
    EXPECT_NEAR(Frequency(Hear(0.5, true)), 500.0, 25.0);

    Screen->GetActiveUIPanel()->BeginClose(nullptr);
    EXPECT_NEAR(Frequency(Hear(0.5, true)), 1500.0, 50.0);

    // A silent open plays nothing; going back plays nothing either.
    OstrakUIPanelParams silent;
    silent.Silent = true;
    Screen->OpenPanelEx("B", &silent, true);
    // Called with false because no source is expected to become busy, and waiting for one would
    // fail.
    EXPECT_EQ(Frequency(Hear(0.5, false)), 0.0);
    Screen->GoBack();
    EXPECT_EQ(Frequency(Hear(0.5, false)), 0.0);

    // The pop plays on mixer channel 0: muted with it.
    gSoundEngine.SetChannelVolume(0, 0.0f, 0.0f, 0);
    Screen->OpenPanelEx("B", nullptr, true);
    // Called with true: the muted pop must still take a source, so the silence comes from the
    // channel's volume and not from a sound that never started.
    EXPECT_EQ(Frequency(Hear(0.5, true)), 0.0);
    gSoundEngine.SetChannelVolume(0, 1.0f, 0.0f, 0);
}
