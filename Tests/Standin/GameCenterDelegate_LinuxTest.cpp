// The Game Center delegate: its views count as one overlay while shown, and
// its screen recording writes an Ogg Theora file with a sound stream that
// ffprobe and ffmpeg read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Standin/ScreenRecorder_Standin.h"
#include "Tests/Support/TestFiles.h"
#include "Tests/Support/TestHelpers.h"
#include "iPhone/GameCenter.h"
#include "iPhone/GameCenterDelegate.h"

namespace
{
// What a call prints, on either stream.
template <class F>
std::string Output(F f)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    GameConsole::Flush();
    std::string text = testing::internal::GetCapturedStdout();
    text += testing::internal::GetCapturedStderr();
    return text;
}

// One frame of the given size: the top half red, the bottom half blue, as GL
// reads it (rows bottom first) when bottomUp.
std::vector<uint8_t> HalfAndHalf(uint32_t width, uint32_t height, bool bottomUp)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4u);
    for (uint32_t y = 0; y < height; ++y)
    {
        const bool top = (bottomUp ? height - 1u - y : y) < height / 2;
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4u];
            p[0] = top ? 220 : 20;
            p[1] = 20;
            p[2] = top ? 20 : 220;
            p[3] = 255;
        }
    }
    return rgba;
}

class GameCenterDelegateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Documents = TestSupport::MakeTempDir("gcdelegate");
        ASSERT_FALSE(Documents.empty());
        GameCenter::EnableFake(Documents.c_str());
        InitLog = Output([] { GameCenter::Init(); });
        Delegate = GameCenter::GetDelegate();
        ASSERT_NE(Delegate, nullptr);
    }
    void TearDown() override
    {
        Output([] {
            GameCenter::Close();
            GameCenter::DisableFake();
        });
        ScreenRecorderStandin::SetEncoderPath("");
        TestSupport::RemoveTree(Documents);
    }
    // Runs the main thread's requests until the recorder has finished the
    // file and its preview (or error) has been handed over.
    std::string FinishStop()
    {
        return Output([] {
            EXPECT_TRUE(ScreenRecorderStandin::WaitUntilIdle(30000));
            GameCenter::RunMainThreadRequests();
        });
    }
    std::string Documents;
    std::string InitLog;
    GameCenterDelegate* Delegate = nullptr;
};
}  // namespace

TEST_F(GameCenterDelegateTest, InitLogsTheRecorderAndMakesTheDelegateWithItsChallengeDelegate)
{
    // The record encoder is built beside the test program.
    EXPECT_TRUE(ScreenRecorderStandin::IsAvailable()) << ScreenRecorderStandin::GetEncoderPath();
    EXPECT_NE(InitLog.find("[ReplayKit] API available"), std::string::npos) << InitLog;
    EXPECT_NE(Delegate->MyChallengeDelegate, nullptr);
    EXPECT_EQ(Delegate->TempViewController, nullptr);
    EXPECT_FALSE(Delegate->AppPaused);
    EXPECT_FALSE(Delegate->IsRecording.load());
    EXPECT_EQ(Delegate->RecordPreviewViewController, nullptr);
    EXPECT_TRUE(GameCenter::IsRecordingSupported());

    const std::string log = Output([this] {
        Delegate->MyChallengeDelegate->localPlayerDidReceiveChallenge("beat 3 days");
        Delegate->MyChallengeDelegate->localPlayerDidCompleteChallenge("done");
        Delegate->MyChallengeDelegate->remotePlayerDidCompleteChallenge("again");
        Delegate->notificationReceived();
    });
    EXPECT_NE(log.find("localPlayerDidReceiveChallenge with message: beat 3 days"), std::string::npos) << log;
    EXPECT_NE(log.find("localPlayerDidCompleteChallenge with message: done"), std::string::npos) << log;
    EXPECT_NE(log.find("remotePlayerDidCompleteChallenge with message: again"), std::string::npos) << log;
    EXPECT_NE(log.find("[gc] notificationReceived"), std::string::npos) << log;

    // Without the encoder the recorder is unavailable, and Init says so.
    ScreenRecorderStandin::SetEncoderPath(Documents + "/missing-encoder");
    const std::string without = Output([] { GameCenter::Init(); });
    EXPECT_NE(without.find("[ReplayKit] API not available"), std::string::npos) << without;
    EXPECT_FALSE(GameCenter::IsRecordingSupported());
    // Without Game Center there is no delegate: nothing records or answers.
    Output([] {
        GameCenter::DisableFake();
        GameCenter::Init();
    });
    EXPECT_EQ(GameCenter::GetDelegate(), nullptr);
    EXPECT_FALSE(GameCenter::IsCurrentlyRecording());
    EXPECT_FALSE(GameCenter::IsRecordingPreviewAvailable());
}

TEST_F(GameCenterDelegateTest, TheSignInHandsTheChallengeEventsToTheChallengeDelegate)
{
    // Before the sign-in nobody handles the player's challenge events.
    std::string log = Output([] {
        EXPECT_FALSE(GameCenter::DeliverChallengeEvent(GameCenter::CHALLENGE_RECEIVED, "too early"));
    });
    EXPECT_EQ(log.find("too early"), std::string::npos) << log;

    Output([] {
        GameCenter::AuthenticateAsync();
        EXPECT_TRUE(GameCenter::WaitForSignIn(30000));
        GameCenter::RunMainThreadRequests();
    });
    const struct
    {
        GameCenter::ChallengeEvent Event;
        const char* Line;
    } cases[] = {
        {GameCenter::CHALLENGE_RECEIVED, "localPlayerDidReceiveChallenge with message: survive 3 days"},
        {GameCenter::CHALLENGE_COMPLETED, "localPlayerDidCompleteChallenge with message: survive 3 days"},
        {GameCenter::CHALLENGE_COMPLETED_BY_REMOTE_PLAYER,
         "remotePlayerDidCompleteChallenge with message: survive 3 days"},
    };
    for (const auto& c : cases)
    {
        log = Output([&c] { EXPECT_TRUE(GameCenter::DeliverChallengeEvent(c.Event, "survive 3 days")); });
        EXPECT_NE(log.find(c.Line), std::string::npos) << log;
    }

    // Signed out (the service gone), the events are dropped again.
    Output([] { GameCenter::DisableFake(); });
    log = Output([] {
        EXPECT_FALSE(GameCenter::DeliverChallengeEvent(GameCenter::CHALLENGE_RECEIVED, "too late"));
    });
    EXPECT_EQ(log.find("too late"), std::string::npos) << log;
}

TEST_F(GameCenterDelegateTest, PauseAppLogsOnlyChangesAndAViewShowsOneAtATime)
{
    const std::string pauses = Output([this] {
        Delegate->pauseApp(true);
        Delegate->pauseApp(true);
        Delegate->pauseApp(false);
        Delegate->pauseApp(false);
    });
    EXPECT_EQ(TestSupport::CountOccurrences(pauses, "GC pause"), 1) << pauses;
    EXPECT_EQ(TestSupport::CountOccurrences(pauses, "GC resume"), 1) << pauses;

    // A sign-in view pauses the game and is shown; the achievements view then
    // waits for nothing: it is not shown at all.
    Output([this] { Delegate->presentSignIn(true); });
    ASSERT_NE(Delegate->TempViewController, nullptr);
    EXPECT_TRUE(Delegate->AppPaused);
    Delegate->displayAchievements();
    ASSERT_NE(Delegate->GetShownView(), nullptr);
    EXPECT_EQ(Delegate->GetShownView()->ViewKind, PlatformViewController::SIGN_IN);
    EXPECT_EQ(Delegate->TempViewController->Presented, Delegate->GetShownView());

    // Finishing clears the presenter and ends the pause.
    Output([this] { Delegate->achievementViewControllerDidFinish(); });
    EXPECT_EQ(Delegate->TempViewController, nullptr);
    EXPECT_EQ(Delegate->GetShownView(), nullptr);
    EXPECT_FALSE(Delegate->AppPaused);

    // ShowAchievements: the pause, the view, and the fake player's close.
    const std::string shown = Output([] {
        GameCenter::ShowAchievements();
        GameCenter::RunMainThreadRequests();
    });
    EXPECT_NE(shown.find("GC pause"), std::string::npos) << shown;
    EXPECT_NE(shown.find("GC resume"), std::string::npos) << shown;
    EXPECT_EQ(Delegate->TempViewController, nullptr);
    EXPECT_FALSE(Delegate->AppPaused);

    Output([this] { Delegate->displayLeaderboards("DAYS"); });
    ASSERT_NE(Delegate->GetShownView(), nullptr);
    EXPECT_EQ(Delegate->GetShownView()->ViewKind, PlatformViewController::LEADERBOARDS);
    Output([] { GameCenter::RunMainThreadRequests(); });
    EXPECT_EQ(Delegate->TempViewController, nullptr);
}

TEST_F(GameCenterDelegateTest, ARecordingOfSubmittedFramesAndSoundBecomesThePreview)
{
    // A sound output attached to the recorder: 44100 Hz stereo.
    ScreenRecorderStandin::SetMixedSoundSource(44100, 2);
    const std::string started = Output([] {
        GameCenter::StartGameplayRecording();
        GameCenter::RunMainThreadRequests();
    });
    ScreenRecorderStandin::SetMixedSoundSource(0, 0);
    EXPECT_NE(started.find("[ReplayKit] Start gameplay video recording"), std::string::npos) << started;
    EXPECT_NE(started.find("[ReplayKit] startScreenRecording"), std::string::npos) << started;
    ASSERT_TRUE(GameCenter::IsCurrentlyRecording()) << started;
    ASSERT_TRUE(ScreenRecorderStandin::IsCapturingFrames());

    // What the render thread and the sound output hand over as the game
    // runs: 24 frames, and after each a frame's time of a loud square wave
    // (a little less than a frame's at 35 frames a second: the end is filled
    // with silence).
    const std::vector<uint8_t> frame = HalfAndHalf(64, 48, true);
    std::vector<int16_t> wave(1000 * 2);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = (i / 2 / 50) % 2 ? 12000 : -12000;
    for (int i = 0; i < 24; ++i)
    {
        ScreenRecorderStandin::SubmitFrame(frame.data(), 64, 48, true);
        ScreenRecorderStandin::SubmitMixedSound(wave.data(), 1000);
    }

    const std::string stopped = Output([] {
        GameCenter::StopGameplayRecording();
        GameCenter::RunMainThreadRequests();
    });
    EXPECT_NE(stopped.find("[ReplayKit] stopScreenRecording"), std::string::npos) << stopped;
    EXPECT_FALSE(ScreenRecorderStandin::IsCapturingFrames());
    const std::string finished = FinishStop();
    EXPECT_NE(finished.find("[ReplayKit] recording of 24 frames ready"), std::string::npos) << finished;
    EXPECT_FALSE(GameCenter::IsCurrentlyRecording());
    ASSERT_TRUE(GameCenter::IsRecordingPreviewAvailable());
    EXPECT_EQ(Delegate->RecordPreviewViewController->Name, "GameplayRecording");
    EXPECT_EQ(Delegate->RecordPreviewViewController->Folder, Documents);

    // ffprobe: 24 frame times of video (a frame that repeats the one before
    // is stored as an empty packet) and sound at least as long.
    const std::string file = Documents + "/GameplayRecording.ogv";
    const std::string streams = TestSupport::RunCommand(
        "ffprobe -v error -show_entries stream=codec_name,width,height,duration_ts,duration -of compact '" + file +
        "'");
    EXPECT_NE(streams.find("codec_name=theora|width=64|height=48|duration_ts=24|"), std::string::npos) << streams;
    const size_t video = streams.find("codec_name=theora"), sound = streams.find("codec_name=vorbis");
    ASSERT_NE(sound, std::string::npos) << streams;
    const auto duration = [&](size_t from) {
        const size_t at = streams.find("duration=", from);
        return at == std::string::npos ? -1.0 : std::atof(streams.c_str() + at + 9);
    };
    EXPECT_GE(duration(sound), duration(video) - 0.001) << streams;

    // The first frame's picture is upright: red above, blue below.
    const std::string pixels = TestSupport::RunCommand("ffmpeg -v error -i '" + file +
                                                       "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(pixels.size(), size_t(64 * 48 * 3));
    const auto at = [&](int x, int y, int c) { return int(uint8_t(pixels[size_t(y * 64 + x) * 3 + c])); };
    EXPECT_GT(at(32, 8, 0), 150);
    EXPECT_LT(at(32, 8, 2), 90);
    EXPECT_GT(at(32, 40, 2), 150);
    EXPECT_LT(at(32, 40, 0), 90);
    // The sound is there, loud.
    const std::string samples =
        TestSupport::RunCommand("ffmpeg -v error -i '" + file + "' -vn -f s16le -ac 1 -ar 44100 -");
    ASSERT_GE(samples.size(), size_t(20000 * 2));
    int peak = 0;
    for (size_t i = 0; i + 1 < 20000 * 2; i += 2)
        peak = std::max(peak, std::abs(int(int16_t(uint16_t(uint8_t(samples[i])) |
                                                   uint16_t(uint8_t(samples[i + 1]) << 8)))));
    EXPECT_GT(peak, 6000);

    // The preview shows full screen until it is finished; then it stays.
    Output([this] { Delegate->displayRecording(); });
    ASSERT_NE(Delegate->TempViewController, nullptr);
    EXPECT_EQ(Delegate->GetShownView(), Delegate->RecordPreviewViewController);
    EXPECT_TRUE(Delegate->GetShownView()->FullScreen);
    Delegate->previewControllerDidFinish();
    EXPECT_EQ(Delegate->TempViewController, nullptr);
    EXPECT_TRUE(GameCenter::IsRecordingPreviewAvailable());
}

TEST_F(GameCenterDelegateTest, AStopWithoutAPreviewKeepsTheOldOneAndTheRecordingFlag)
{
    // A first recording leaves a preview.
    Output([] {
        GameCenter::StartGameplayRecording();
        GameCenter::RunMainThreadRequests();
    });
    const std::vector<uint8_t> frame = HalfAndHalf(32, 32, false);
    ScreenRecorderStandin::SubmitFrame(frame.data(), 32, 32, false);
    Output([] {
        GameCenter::StopGameplayRecording();
        GameCenter::RunMainThreadRequests();
    });
    FinishStop();
    ASSERT_TRUE(GameCenter::IsRecordingPreviewAvailable());
    const PreviewViewController* first = Delegate->RecordPreviewViewController;
    const std::string before = TestSupport::ReadFile(Documents + "/GameplayRecording.ogv");
    ASSERT_FALSE(before.empty());

    // A second one without a single frame: the encoder cannot finish it.
    Output([] {
        GameCenter::StartGameplayRecording();
        GameCenter::RunMainThreadRequests();
    });
    ASSERT_TRUE(GameCenter::IsCurrentlyRecording());
    Output([] {
        GameCenter::StopGameplayRecording();
        GameCenter::RunMainThreadRequests();
    });
    const std::string failed = FinishStop();
    EXPECT_NE(failed.find("stopScreenRecording: "), std::string::npos) << failed;
    EXPECT_EQ(Delegate->RecordPreviewViewController, first);
    EXPECT_TRUE(GameCenter::IsCurrentlyRecording());
    EXPECT_EQ(TestSupport::ReadFile(Documents + "/GameplayRecording.ogv"), before);

    // A start while the recorder is gone is logged and changes nothing.
    Delegate->IsRecording.store(false);
    ScreenRecorderStandin::SetEncoderPath(Documents + "/missing-encoder");
    const std::string refused = Output([this] { Delegate->startScreenRecording(); });
    EXPECT_NE(refused.find("startScreenRecording: The screen recorder is not available"), std::string::npos)
        << refused;
    EXPECT_FALSE(GameCenter::IsCurrentlyRecording());
    // The recording queries go through the delegate only while Game Center
    // was there at Init; a stop with nothing recording is logged.
    const std::string idle = Output([this] { Delegate->stopScreenRecording(); });
    EXPECT_NE(idle.find("stopScreenRecording: No recording is in progress"), std::string::npos) << idle;
}
