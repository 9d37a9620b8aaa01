// The video engine and the UI's video element on Mesa: clips made by ffmpeg
// (libtheora) decoded on the render thread into the three plane textures
// and drawn by a UIVideo, read back as pixels; the play and stop counts
// across replacing, stopping and a clip that ends by itself.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Sound/VideoEngine.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIScreen.h"
#include "Support/TestHelpers.h"
#include "Tests/Engine/Sound/SoundTestSupport.h"
#include "Tests/Engine/UI/UIScreenOpenGLFixture.h"

namespace
{
class UIVideoOpenGLTest : public UIScreenOpenGLFixture
{
protected:
    void SetUp() override
    {
        UIScreenOpenGLFixture::SetUp();
        if (IsSkipped())
            return;
        if (!SoundTest::HaveTool("ffmpeg"))
            GTEST_SKIP() << "ffmpeg makes the clips";
        Dir = TestSupport::MakeTempDir("brenil_uivideo_");
        testing::internal::CaptureStderr();
        // The decoder's sound side and its deletion run on the sound thread.
        gSoundEngine.SetDeviceOpener(SoundTest::OpenLoopbackDevice);
        gSoundEngine.Start();
        testing::internal::GetCapturedStderr();
        SoundStarted = true;
        ASSERT_NO_FATAL_FAILURE(Start(320, 240));
        ASSERT_TRUE(FileSystem::MountDirectory("videos", Dir.c_str()));
        gVideoEngine.Init();
        gBrenilRenderer.FlushTasks(true);
        VideoStarted = true;
    }
    void TearDown() override
    {
        UIScreenOpenGLFixture::TearDown();
        if (!Dir.empty())
            TestSupport::RemoveTree(Dir);
    }
    // The decoder goes before the sound engine it plays through.
    void BeforeRigStop() override
    {
        if (VideoStarted)
        {
            gVideoEngine.Close();
            gBrenilRenderer.FlushTasks(true);
        }
        if (SoundStarted)
        {
            testing::internal::CaptureStderr();
            gSoundEngine.Shutdown();
            gSoundEngine.SetDeviceOpener(nullptr);
            testing::internal::GetCapturedStderr();
        }
    }
    void Ffmpeg(const std::string& arguments)
    {
        int status = 0;
        TestSupport::RunCommand("ffmpeg -v error -y " + arguments, &status);
        ASSERT_EQ(status, 0) << arguments;
    }
    // Frame updates as the game's render step posts them, until `done`.
    template <class F>
    bool UpdateUntil(F done)
    {
        for (int i = 0; i < 400; ++i)
        {
            gVideoEngine.RequestFrameUpdate();
            gBrenilRenderer.FlushTasks(true);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string Dir;
    bool SoundStarted = false;
    bool VideoStarted = false;
};
}  // namespace

TEST_F(UIVideoOpenGLTest, TheElementShowsTheDecodedFrameOnceOneIsReady)
{
    // 96 x 64: the left 64 columns orange, the right 32 (the margin this
    // mobile device crops) blue.
    Ffmpeg("-f lavfi -i color=c=0xD08030:size=64x64:rate=10:duration=2 -f lavfi -i "
           "color=c=0x2040C0:size=32x64:rate=10:duration=2 -filter_complex hstack -c:v libtheora -q:v 8 "
           "-pix_fmt yuv420p " + Dir + "/Orange.ogv");
    UIVideo* video = new UIVideo();
    video->SetSizeXY(120.0f, 80.0f);
    video->SetPositionXYZ(40.0f, 30.0f, 0.0f);
    video->SetLinearColorRGBA(1, 1, 1, 1);
    Screen->AddChild(video);

    // Before any frame the element draws nothing (the pass clears to
    // transparent black).
    Frame();
    EXPECT_EQ(At(100, 70), std::vector<int>({0, 0, 0, 0}));

    const int32_t plays = gVideoEngine.GetPlayCount();
    gVideoEngine.Play("Orange", "videos", false, true, 0.0f);
    EXPECT_TRUE(gVideoEngine.IsPlaying());
    EXPECT_FALSE(gVideoEngine.IsFullScreen());
    EXPECT_EQ(gVideoEngine.GetPlayCount(), plays + 1);
    ASSERT_TRUE(UpdateUntil([] { return gVideoEngine.GetVideoState(); }));
    EXPECT_EQ(gVideoEngine.GetFrameWidth(), 96u);
    Frame();
    // The element's whole rectangle shows the orange part of the frame.
    for (const auto& p : {std::make_pair(44u, 34u), std::make_pair(100u, 70u), std::make_pair(155u, 105u)})
    {
        const std::vector<int> got = At(p.first, p.second);
        EXPECT_NEAR(got[0], 0xD0, 10) << p.first << ", " << p.second;
        EXPECT_NEAR(got[1], 0x80, 10) << p.first << ", " << p.second;
        EXPECT_NEAR(got[2], 0x30, 10) << p.first << ", " << p.second;
    }
    EXPECT_EQ(At(165, 70), std::vector<int>({0, 0, 0, 0}));  // outside
}

TEST_F(UIVideoOpenGLTest, ReplacingStoppingAndEndingCountAsStops)
{
    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=0.5 -c:v libtheora -pix_fmt yuv420p " + Dir +
           "/Short.ogv");
    Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=2 -c:v libtheora -pix_fmt yuv420p " + Dir +
           "/Long.ogv");
    const int32_t plays = gVideoEngine.GetPlayCount(), stops = gVideoEngine.GetStopCount();
    // A stop without a video changes nothing.
    gVideoEngine.Stop();
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gVideoEngine.GetStopCount(), stops);

    // A play while one plays replaces it: both counts grow, it still plays.
    gVideoEngine.Play("Long", nullptr, true, true, 0.0f);
    gVideoEngine.Play("Long", nullptr, true, true, 0.0f);
    gBrenilRenderer.FlushTasks(true);
    EXPECT_EQ(gVideoEngine.GetPlayCount(), plays + 2);
    EXPECT_EQ(gVideoEngine.GetStopCount(), stops + 1);
    EXPECT_TRUE(gVideoEngine.IsPlaying());
    gVideoEngine.Stop();
    gBrenilRenderer.FlushTasks(true);
    EXPECT_FALSE(gVideoEngine.IsPlaying());
    EXPECT_FALSE(gVideoEngine.GetVideoState());

    // A clip that is not looped ends by itself through the frame updates;
    // so does a missing one (reported by the decoder).
    for (const char* name : {"Short", "Missing"})
    {
        gVideoEngine.Play(name, "videos", false, false, 0.0f);
        EXPECT_TRUE(gVideoEngine.IsPlaying());
        const std::string log = TestSupport::Stderr([&] {
            EXPECT_TRUE(UpdateUntil([] { return !gVideoEngine.IsPlaying(); })) << name;
            GameConsole::Flush();
        });
        EXPECT_FALSE(gVideoEngine.GetVideoState());
        if (std::string(name) == "Missing")
        {
            EXPECT_NE(log.find("Video error - can't open video file for streaming"), std::string::npos) << log;
        }
    }
    EXPECT_EQ(gVideoEngine.GetStopCount(), gVideoEngine.GetPlayCount() - plays + stops);
}
