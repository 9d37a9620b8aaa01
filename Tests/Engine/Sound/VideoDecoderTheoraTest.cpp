// The Theora video decoder without GL: clips made by ffmpeg (libtheora,
// libvorbis), their planes checked against ffmpeg's own raw decode, and the
// sound played on an OpenAL Soft loopback device that the test renders in
// step with a mixer clock moved by hand. The game clock is held, as in a
// played run: the decoder's first update waits for the loader to open the
// file, so the clip starts in the step that asked for it, however long the
// loader takes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Platform.h"
#include "Core/PlatformClock.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/VideoDecoderTheora.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"

namespace
{
ALCdevice* gVideoDevice = nullptr;

ALCdevice* OpenVideoLoopback(const ALCint** attributes)
{
    gVideoDevice = SoundTest::OpenLoopbackDevice(attributes);
    return gVideoDevice;
}

class VideoDecoderTheoraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!SoundTest::HaveTool("ffmpeg") || !SoundTest::HaveTool("ffprobe"))
            GTEST_SKIP() << "ffmpeg makes the clips";
        FileSystem::UnmountAll();
        Dir = TestSupport::MakeTempDir("brenil_theora_");
        ASSERT_TRUE(FileSystem::MountDirectory("videos", Dir.c_str()));
        Ticks = static_cast<int64_t>(50 * Timer::TicksPerSecond);
        SoundTest::FakeTicks().store(Ticks);
        testing::internal::CaptureStderr();
        gSoundEngine.SetDeviceOpener(OpenVideoLoopback);
        gSoundEngine.SetClock(SoundTest::FakeClock);
        gSoundEngine.Start();
        gResourceManager.Init(true);
        gSoundEngine.ReadMixerState(State);
        testing::internal::GetCapturedStderr();
        PlatformHoldGameClock(PlatformGetAbsoluteTime());
        Started = true;
    }
    void TearDown() override
    {
        if (!Started)
            return;
        PlatformReleaseGameClock();
        testing::internal::CaptureStderr();
        gSoundEngine.ReadMixerState(State);
        gResourceManager.Close();
        gSoundEngine.Shutdown();
        gSoundEngine.SetDeviceOpener(nullptr);
        gSoundEngine.SetClock(nullptr);
        testing::internal::GetCapturedStderr();
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Dir);
        gVideoDevice = nullptr;
    }
    void Ffmpeg(const std::string& arguments)
    {
        int status = 0;
        TestSupport::RunCommand("ffmpeg -v error -y " + arguments, &status);
        ASSERT_EQ(status, 0) << arguments;
    }
    // One 10 ms step: the clock moves, the decoder updates, the sound thread
    // runs what it was sent and the step's sound is rendered.
    // One update of the video, then `ms` milliseconds of the device's sound.
    bool Step(VideoDecoderTheora& video, int ms = 10)
    {
        Ticks += Timer::TicksPerSecondInteger / 1000 * ms;
        SoundTest::FakeTicks().store(Ticks);
        const bool frame = video.Update();
        gSoundEngine.ReadMixerState(State);
        const int count = 441 * ms / 10;
        std::vector<int16_t> frames(size_t(count) * 2);
        const LPALCRENDERSAMPLESSOFT render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(gVideoDevice, "alcRenderSamplesSOFT"));
        render(gVideoDevice, frames.data(), count);
        for (int i = 0; i < count; ++i)
            Rendered.push_back(frames[size_t(i) * 2]);
        return frame;
    }
    VideoDecoderTheora* Open(const char* name)
    {
        VideoDecoderTheora* video = new VideoDecoderTheora();
        video->SetClock(SoundTest::FakeClock);
        video->Start(name, "videos", false, 1.0f);
        return video;
    }

    std::string Dir;
    // The left channel of every step's rendered sound, in order.
    std::vector<int16_t> Rendered;
    SoundEngine::MixerState State;
    int64_t Ticks = 0;
    bool Started = false;
};
}  // namespace

TEST_F(VideoDecoderTheoraTest, PlanesMatchFfmpegFrameByFrameAndTheSoundIsAllSent)
{
    const std::string clip = Dir + "/Clip.ogv";
    Ffmpeg("-f lavfi -i testsrc=size=100x60:rate=10 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 2 "
           "-c:v libtheora -pix_fmt yuv420p -c:a libvorbis -ac 1 " + clip);
    Ffmpeg("-i " + clip + " -f rawvideo -pix_fmt yuv420p " + Dir + "/Clip.yuv");
    const int expectedFrames = std::atoi(
        TestSupport::RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=nb_read_frames -of csv=p=0 " + clip).c_str());
    ASSERT_GT(expectedFrames, 10);
    const std::string reference = TestSupport::ReadFile(Dir + "/Clip.yuv");
    const size_t frameBytes = 100 * 60 * 3 / 2;
    ASSERT_EQ(reference.size(), frameBytes * static_cast<size_t>(expectedFrames));

    VideoDecoderTheora* video = Open("Clip");
    int frames = 0;
    int mismatches = 0;
    TestSupport::Stderr([&] {
        for (int step = 0; step < 600 && (video->IsPlaying() || step == 0); ++step)
        {
            if (!Step(*video))
                continue;
            const uint8_t *y, *u, *v;
            int yStride = 0, uvStride = 0;
            if (!video->GetFrameYUV(y, u, v, yStride, uvStride))
                continue;
            ASSERT_EQ(video->GetWidth(), 100u);
            ASSERT_EQ(video->GetHeight(), 60u);
            ASSERT_LT(frames, expectedFrames);
            const uint8_t* ref = reinterpret_cast<const uint8_t*>(reference.data()) + frameBytes * frames;
            for (int row = 0; row < 60; ++row)
                mismatches += std::memcmp(y + row * yStride, ref + row * 100, 100) != 0;
            for (int row = 0; row < 30; ++row)
            {
                mismatches += std::memcmp(u + row * uvStride, ref + 6000 + row * 50, 50) != 0;
                mismatches += std::memcmp(v + row * uvStride, ref + 7500 + row * 50, 50) != 0;
            }
            ++frames;
        }
        GameConsole::Flush();
    });
    EXPECT_EQ(frames, expectedFrames);
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(video->GetSoundChannels(), 1u);
    // Two seconds at 44.1 kHz, to within one Vorbis block.
    EXPECT_NEAR(video->GetBytesSent() / 2.0, 88200.0, 2048.0);
    video->Destroy();
}

TEST_F(VideoDecoderTheoraTest, AVideoWhoseSoundEndsEarlyStillEnds)
{
    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=2 -f lavfi -i sine=frequency=300:duration=1 "
           "-c:v libtheora -pix_fmt yuv420p -c:a libvorbis -ac 1 " + Dir + "/Short.ogv");
    VideoDecoderTheora* video = Open("Short");
    int frames = 0;
    int step = 0;
    TestSupport::Stderr([&] {
        // Two seconds are 200 steps: the bound tells an end from a video
        // left waiting for sound that never comes.
        for (; step < 3000 && (video->IsPlaying() || step == 0); ++step)
            frames += Step(*video) ? 1 : 0;
        GameConsole::Flush();
    });
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(frames, 20);
    EXPECT_LT(step, 3000);
    video->Destroy();
}

TEST_F(VideoDecoderTheoraTest, MissingAndCutFilesReportAndStop)
{
    VideoDecoderTheora* missing = Open("Nothing");
    std::string log = TestSupport::Stderr([&] {
        TestSupport::Eventually([&] { return !missing->Update() && !missing->IsPlaying(); });
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("Video error - can't open video file for streaming"), std::string::npos) << log;
    missing->Destroy();

    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v libtheora -pix_fmt yuv420p " + Dir +
           "/Whole.ogv");
    const std::string whole = TestSupport::ReadFile(Dir + "/Whole.ogv");
    ASSERT_GT(whole.size(), 120u);
    // The first page holds the identification header; the comment and setup
    // headers follow on a later page, cut off here.
    TestSupport::WriteFile(Dir + "/Cut.ogv", whole.substr(0, 120));
    VideoDecoderTheora* cut = Open("Cut");
    log = TestSupport::Stderr([&] {
        TestSupport::Eventually([&] { return !cut->Update() && !cut->IsPlaying(); });
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("Video error - incomplete file header"), std::string::npos) << log;
    // The error's text stands alone; the video and the reason follow apart.
    EXPECT_NE(log.find("Video error - can't parse headers or init decoders\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Video Cut"), std::string::npos) << log;
    cut->Destroy();
    gSoundEngine.ReadMixerState(State);
}

// On the held game clock the first update waits for the file to open,
// however long the loader takes to come to it: the clip's headers are read
// and its first frame shows in the step that started it.
TEST_F(VideoDecoderTheoraTest, TheFirstStepShowsTheFirstFrameHoweverLateTheFileOpens)
{
    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i sine=frequency=300:duration=1 "
           "-c:v libtheora -pix_fmt yuv420p -c:a libvorbis -ac 1 " + Dir + "/Late.ogv");
    SoundTest::LoaderHold hold(std::chrono::milliseconds(300));
    VideoDecoderTheora* video = Open("Late");
    bool shown = false;
    TestSupport::Stderr([&] {
        shown = Step(*video);
        GameConsole::Flush();
    });
    hold.LetGo();
    EXPECT_EQ(video->GetWidth(), 64u) << "the first update did not open the clip";
    EXPECT_TRUE(shown) << "the first frame did not show in the first step";
    video->Destroy();
}

TEST_F(VideoDecoderTheoraTest, TheToneStartsWithinAFrameOfTheFirstFrame)
{
    // 12.5 frames a second: a frame time of 80 ms, eight steps.
    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=12.5:duration=1 -f lavfi -i sine=frequency=500:duration=1 "
           "-c:v libtheora -pix_fmt yuv420p -c:a libvorbis -ac 1 " + Dir + "/Tone.ogv");
    VideoDecoderTheora* video = Open("Tone");
    int firstFrameStep = -1;
    TestSupport::Stderr([&] {
        // The file opens on the loader thread in its own time: the clock
        // stands still until the voice exists, so what is measured is the
        // picture against the sound, not a slow open. The first frame is
        // due at the clip's start and may show meanwhile.
        for (int i = 0; i < 5000 && !video->HasVoice() && video->IsPlaying(); ++i)
        {
            if (video->Update() && firstFrameStep < 0)
                firstFrameStep = 0;
            gSoundEngine.ReadMixerState(State);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int step = 0; step < 3000 && (video->IsPlaying() || step == 0); ++step)
            if (Step(*video) && firstFrameStep < 0)
                firstFrameStep = step;
        GameConsole::Flush();
    });
    ASSERT_GE(firstFrameStep, 0);
    EXPECT_TRUE(video->HasVoice() || !video->IsPlaying());
    size_t toneStart = 0;
    while (toneStart < Rendered.size() && std::abs(Rendered[toneStart]) < 1000)
        ++toneStart;
    ASSERT_LT(toneStart, Rendered.size()) << "the tone was never heard";
    // The first frame is on screen from the end of its step.
    const double frameAt = (firstFrameStep + 1) * 0.01;
    const double toneAt = double(toneStart) / 44100.0;
    EXPECT_LE(std::fabs(frameAt - toneAt), 0.08 + 0.01) << "frame " << frameAt << " s, tone " << toneAt << " s";
    video->Destroy();
}

TEST_F(VideoDecoderTheoraTest, SoundFallingBehindResyncsTheClockOnce)
{
    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=2 -f lavfi -i sine=frequency=300:duration=2 "
           "-c:v libtheora -pix_fmt yuv420p -c:a libvorbis -ac 1 " + Dir + "/Drift.ogv");
    VideoDecoderTheora* video = Open("Drift");
    int frames = 0;
    const std::string log = TestSupport::Stderr([&] {
        // As above: the clock stands still until the loader thread has made
        // the voice, so the only drift is the one made below. The first
        // frame is due at the clip's start and may show meanwhile.
        for (int i = 0; i < 5000 && !video->HasVoice() && video->IsPlaying(); ++i)
        {
            frames += video->Update() ? 1 : 0;
            gSoundEngine.ReadMixerState(State);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int step = 0; step < 50; ++step)
            frames += Step(*video) ? 1 : 0;
        // The wall clock runs 0.3 s on while the mixer renders nothing: the
        // sound is that far behind the picture's clock.
        Ticks += static_cast<int64_t>(0.3 * Timer::TicksPerSecond);
        SoundTest::FakeTicks().store(Ticks);
        for (int step = 0; step < 3000 && video->IsPlaying(); ++step)
            frames += Step(*video) ? 1 : 0;
        GameConsole::Flush();
    });
    size_t count = 0;
    for (size_t at = log.find("Video synchronization error. Resyncing..."); at != std::string::npos;
         at = log.find("Video synchronization error. Resyncing...", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << log;
    // The clock followed the sound back: no frame was skipped.
    EXPECT_EQ(frames, 20);
    EXPECT_FALSE(video->IsPlaying());
    video->Destroy();
}

#ifdef BRENIL_SAMPLE_DATA_DIR
// The sample's intro clip, read from its packed container: a picture of
// 320 x 240 and a mono Vorbis track with the 660 Hz tone from the start,
// a second and a half long.
TEST_F(VideoDecoderTheoraTest, TheSampleIntroClipCarriesItsTone)
{
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountContainer(
        "videos", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/videos.dat").c_str(), 6, 0x5BD1E995, 8));
    VideoDecoderTheora* video = Open("Intro");
    int frames = 0;
    TestSupport::Stderr([&] {
        for (int step = 0; step < 3000 && (video->IsPlaying() || step == 0); ++step)
            frames += Step(*video) ? 1 : 0;
        GameConsole::Flush();
    });
    EXPECT_EQ(video->GetWidth(), 320u);
    EXPECT_EQ(video->GetHeight(), 240u);
    EXPECT_EQ(video->GetSoundChannels(), 1u);
    EXPECT_GE(frames, 20);
    EXPECT_NEAR(video->GetBytesSent() / 2.0, 1.5 * 44100, 2048.0);
    // The tone's pitch: swings from above +500 to below -500 and back over
    // the loud stretch of the heard samples (the band keeps the coding
    // noise around zero from counting).
    size_t first = 0, last = Rendered.size();
    while (first < last && std::abs(Rendered[first]) < 1000)
        ++first;
    while (last > first && std::abs(Rendered[last - 1]) < 1000)
        --last;
    ASSERT_GT(last - first, size_t(44100));
    int swings = 0, side = 0;
    for (size_t i = first; i < last; ++i)
    {
        const int now = Rendered[i] > 500 ? 1 : (Rendered[i] < -500 ? -1 : side);
        swings += now != side && side != 0;
        side = now;
    }
    const double pitch = swings / 2.0 / (double(last - first) / 44100.0);
    EXPECT_NEAR(pitch, 1480.0, 30.0);
    video->Destroy();
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountDirectory("videos", Dir.c_str()));
}

// The sample clip's file is read whole at once. At 20 frames a second (each
// frame longer than a packet of its sound) the sound still runs ahead of the
// picture: the tone is heard for the clip's length without a gap.
TEST_F(VideoDecoderTheoraTest, AClipReadWholeKeepsItsVoiceFedAtALowFrameRate)
{
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountContainer(
        "videos", (std::string(BRENIL_SAMPLE_DATA_DIR) + "/packed/videos.dat").c_str(), 6, 0x5BD1E995, 8));
    VideoDecoderTheora* video = Open("Intro");
    TestSupport::Stderr([&] {
        for (int step = 0; step < 600 && (video->IsPlaying() || step == 0); ++step)
            Step(*video, 50);
        GameConsole::Flush();
    });
    size_t first = 0, last = Rendered.size();
    while (first < last && std::abs(Rendered[first]) < 1000)
        ++first;
    while (last > first && std::abs(Rendered[last - 1]) < 1000)
        --last;
    // A sine's quiet stretch round a zero crossing is a few samples; a voice
    // that ran dry leaves thousands. (The first frame's update starts the
    // voice with what the file's first read held: its first 0.1 s is left
    // out.)
    size_t longestQuiet = 0, quiet = 0;
    for (size_t i = first + 4410; i < last; ++i)
    {
        quiet = std::abs(Rendered[i]) < 300 ? quiet + 1 : 0;
        longestQuiet = quiet > longestQuiet ? quiet : longestQuiet;
    }
    EXPECT_NEAR(double(last - first) / 44100.0, 1.5, 0.1);
    EXPECT_LT(longestQuiet, size_t(20));
    video->Destroy();
    FileSystem::UnmountAll();
    ASSERT_TRUE(FileSystem::MountDirectory("videos", Dir.c_str()));
}
#endif
