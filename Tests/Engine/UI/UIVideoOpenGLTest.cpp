// The video engine and the UI's video element on Mesa: clips made by ffmpeg
// (libtheora) decoded on the render thread into the three plane textures
// and drawn by a UIVideo, read back as pixels; the play and stop counts
// across replacing, stopping and a clip that ends by itself.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdlib>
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
#include "Tests/Engine/UI/UIVideoOpenGLFixture.h"

namespace
{
class UIVideoOpenGLTest : public UIVideoOpenGLFixture
{
};
}  // namespace

TEST_F(UIVideoOpenGLTest, TheElementShowsTheDecodedFrameOnceOneIsReady)
{
    ASSERT_NO_FATAL_FAILURE(Begin(320, 240));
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
    ASSERT_NO_FATAL_FAILURE(Begin(320, 240));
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

namespace
{
// The full-screen draw on Mesa, read back and compared with ffmpeg's own
// conversion of the same decoded frame to RGB (BT.601, limited range).
class VideoFullScreenOpenGLTest : public UIVideoOpenGLTest
{
protected:
    // One rendered frame as the game's render step makes it while a
    // full-screen video plays: the video drawn instead of the scene, the
    // present, then the next frame's update.
    void VideoFrame()
    {
        EAGLViewStandin::SetFrameCaptureEnabled(true);
        gBrenilRenderer.BeginScene(nullptr, true);
        if (gVideoEngine.IsPlaying())
            gVideoEngine.RequestFullScreenDraw();
        gBrenilRenderer.EndScene();
        gBrenilRenderer.Present(0);
        if (gVideoEngine.IsPlaying())
            gVideoEngine.RequestFrameUpdate();
        gBrenilRenderer.FlushTasks(true);
        ASSERT_TRUE(EAGLViewStandin::CopyLastFrame(Pixels, FrameWidth, FrameHeight));
        ASSERT_EQ(FrameWidth, Width);
        ASSERT_EQ(FrameHeight, Height);
    }
    // A 640 x 480 clip of colour bars (one still picture) and ffmpeg's RGB
    // of its first frame.
    void MakeBars()
    {
        Ffmpeg("-f lavfi -i smptebars=size=640x480:rate=5:duration=1 -c:v libtheora -q:v 8 -pix_fmt yuv420p " + Dir +
               "/Bars.ogv");
        Ffmpeg("-i " + Dir + "/Bars.ogv -frames:v 1 -f rawvideo -pix_fmt rgb24 " + Dir + "/Bars.rgb");
        Reference = TestSupport::ReadFile(Dir + "/Bars.rgb");
        ASSERT_EQ(Reference.size(), size_t(640 * 480 * 3));
    }
    int Ref(int x, int y, int c) const { return uint8_t(Reference[(size_t(y) * 640 + size_t(x)) * 3 + size_t(c)]); }
    // The reference is one colour (within 1) for 3 pixels around (x, y):
    // there the draw's bilinear chroma and ffmpeg's upsampling agree.
    bool Flat(int x, int y) const
    {
        if (x < 3 || y < 3 || x >= 637 || y >= 477)
            return false;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(Ref(x + dx, y + dy, c) - Ref(x, y, c)) > 1)
                        return false;
        return true;
    }
    // Plays the bars and draws until the first frame shows.
    void ShowBars()
    {
        gVideoEngine.Play("Bars", "videos", true, false, 0.0f);
        ASSERT_TRUE(UpdateUntil([] { return gVideoEngine.GetVideoState(); }));
        ASSERT_NO_FATAL_FAILURE(VideoFrame());
    }
    // Compares the view's rectangle [x0, x0 + w) x [y0, y0 + h), where the
    // frame is drawn, with the reference; returns how many pixels were
    // compared and counts those off by more than 3 in `bad`.
    int Compare(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, int& bad, std::string& first)
    {
        // This device crops the frame's 32-texel right margin.
        const float used = gBrenilRenderer.GetDevice()->IsMobileDevice() ? 608.0f : 640.0f;
        int compared = 0;
        for (uint32_t y = y0; y < y0 + h; y += 3)
            for (uint32_t x = x0; x < x0 + w; x += 3)
            {
                const int fx = int((float(x - x0) + 0.5f) / float(w) * used);
                const int fy = int((float(y - y0) + 0.5f) / float(h) * 480.0f);
                if (!Flat(fx, fy))
                    continue;
                ++compared;
                const std::vector<int> got = At(x, y);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(got[size_t(c)] - Ref(fx, fy, c)) > 3)
                    {
                        if (!bad++)
                            first = std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(c) +
                                    ": " + std::to_string(got[size_t(c)]) + " against " +
                                    std::to_string(Ref(fx, fy, c));
                        break;
                    }
            }
        return compared;
    }

    std::string Reference;
};
}  // namespace

TEST_F(VideoFullScreenOpenGLTest, AFrameOfTheSameAspectFillsTheViewInFfmpegsColours)
{
    ASSERT_NO_FATAL_FAILURE(Begin(1024, 768));
    ASSERT_NO_FATAL_FAILURE(MakeBars());
    ASSERT_NO_FATAL_FAILURE(ShowBars());
    int bad = 0;
    std::string first;
    const int compared = Compare(0, 0, 1024, 768, bad, first);
    EXPECT_GT(compared, 1024 * 768 / 9 / 2);
    EXPECT_EQ(bad, 0) << "first at " << first;
    // The corners are the frame's (the bars' top left is grey, the bottom
    // right black), and no edge is left uncovered.
    EXPECT_GT(At(4, 4)[0], 150);
    for (uint32_t x : {0u, 1023u})
        for (uint32_t y : {0u, 767u})
            EXPECT_EQ(At(x, y)[3], 255);
    gVideoEngine.Stop();
    gBrenilRenderer.FlushTasks(true);
}

TEST_F(VideoFullScreenOpenGLTest, AWiderViewCentresTheFrameAtHalfItsWidth)
{
    ASSERT_NO_FATAL_FAILURE(Begin(1280, 480));
    ASSERT_NO_FATAL_FAILURE(MakeBars());
    ASSERT_NO_FATAL_FAILURE(ShowBars());
    // Scale (0.5, 1): the frame covers x 320 to 960 and the whole height.
    int bad = 0;
    std::string first;
    const int compared = Compare(320, 0, 640, 480, bad, first);
    EXPECT_GT(compared, 640 * 480 / 9 / 2);
    EXPECT_EQ(bad, 0) << "first at " << first;
    // Left and right of it the view stays black.
    for (uint32_t x : {0u, 100u, 317u, 963u, 1100u, 1279u})
        for (uint32_t y : {2u, 240u, 477u})
        {
            const std::vector<int> got = At(x, y);
            EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 3), std::vector<int>({0, 0, 0})) << x << ", " << y;
        }
    // Its edges are the frame's: the grey bar at the left, the top.
    EXPECT_GT(At(322, 2)[0], 150);
    gVideoEngine.Stop();
    gBrenilRenderer.FlushTasks(true);
}

TEST_F(VideoFullScreenOpenGLTest, AVideoStopsPlayingOneRenderedFrameAfterItsLastFrame)
{
    ASSERT_NO_FATAL_FAILURE(Begin(64, 48));
    // Five frames at 10 per second, frame k of luma 40 + 40 k.
    Ffmpeg("-f lavfi -i nullsrc=size=64x48:rate=10:duration=0.5,geq=lum='40+40*N':cb=128:cr=128 -c:v libtheora "
           "-q:v 10 -pix_fmt yuv420p " + Dir + "/Steps.ogv");
    gVideoEngine.Play("Steps", "videos", true, false, 0.0f);
    // The grey the draw shows for frame k.
    auto frameShown = [&]() {
        const int grey = At(20, 24)[1];
        for (int k = 0; k < 5; ++k)
            if (std::abs(grey - int(1.164 * (40 + 40 * k - 16))) <= 6)
                return k;
        return -1;
    };
    std::vector<int> shown;
    int playingAfterLast = -1;
    for (int i = 0; i < 400 && gVideoEngine.IsPlaying(); ++i)
    {
        ASSERT_NO_FATAL_FAILURE(VideoFrame());
        const int k = frameShown();
        if (k >= 0 && (shown.empty() || shown.back() != k))
            shown.push_back(k);
        if (k == 4)
            playingAfterLast = gVideoEngine.IsPlaying() ? 1 : 0;
        if (k == 4)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Every frame showed in turn, none skipped.
    EXPECT_EQ(shown, std::vector<int>({0, 1, 2, 3, 4}));
    // The update after the frame that showed the last picture ended the
    // video, so the next rendered frame is no longer a video frame.
    EXPECT_EQ(playingAfterLast, 0);
    EXPECT_FALSE(gVideoEngine.GetVideoState());
}
