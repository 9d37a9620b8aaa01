// The launch's view on this host: splash images read from PNG files written
// by Python (struct and zlib), turned into the landscape view and faded; intro
// videos encoded by ffmpeg as Ogg Theora, decoded on their clock and fitted
// into the view; files that are missing or not video.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Standin/LaunchView_Linux.h"
#include "Tests/Support/TestFiles.h"

using namespace TestSupport;

namespace
{
class LaunchViewTest : public testing::Test
{
protected:
    void SetUp() override { Dir = MakeTempDir("launchview"); }
    void TearDown() override { RemoveTree(Dir); }

    // A 2 x 4 portrait RGBA image: its top row red, the rest blue.
    std::string WritePortrait()
    {
        const std::string path = Dir + "/Default-568h@2x.png";
        const std::string script =
            "import struct,zlib,sys\n"
            "w,h=2,4\n"
            "red,blue=b'\\xff\\x00\\x00\\xff',b'\\x00\\x00\\xff\\xff'\n"
            "rows=b''.join(b'\\x00'+(red if y==0 else blue)*w for y in range(h))\n"
            "def c(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
            "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+c(b'IHDR',struct.pack('>IIBBBBB',w,h,8,6,0,0,0))"
            "+c(b'IDAT',zlib.compress(rows))+c(b'IEND',b''))\n";
        WriteFile(Dir + "/png.py", script);
        int status = -1;
        RunCommand("python3 '" + Dir + "/png.py' '" + path + "'", &status);
        EXPECT_EQ(status, 0);
        return path;
    }
    // Dir/Start.ogv, made by ffmpeg from a lavfi source (`source`) as Ogg
    // Theora; "" when written, else why not.
    std::string WriteTheora(const std::string& source)
    {
        int status = -1;
        const std::string out = RunCommand("ffmpeg -v error -y -f lavfi -i '" + source +
                                               "' -an -c:v libtheora -q:v 8 -pix_fmt yuv420p '" + Dir +
                                               "/Start.ogv' 2>&1",
                                           &status);
        return status == 0 ? std::string() : "ffmpeg cannot write Theora here: " + out;
    }
    // Pixel (x, y) of the composed view.
    static std::vector<int> At(LaunchViewLinux& view, uint32_t x, uint32_t y)
    {
        const std::vector<uint8_t>& pixels = view.Compose();
        const uint8_t* p = &pixels[(size_t(y) * view.GetWidth() + x) * 4];
        return {p[0], p[1], p[2]};
    }
    std::string Dir;
};
}  // namespace

TEST_F(LaunchViewTest, APortraitSplashTurnsIntoTheLandscapeViewAndFades)
{
    const std::string path = WritePortrait();
    LaunchViewLinux view(8, 4);
    EXPECT_TRUE(view.FileExists(path));
    EXPECT_FALSE(view.FileExists(Dir + "/ExtraSplash-568h@2x.png"));
    ASSERT_TRUE(view.ShowSplashImage(path, true));
    EXPECT_STREQ(view.GetShown(), "image");
    // A quarter turn: the portrait image's top row is the view's right edge.
    EXPECT_EQ(At(view, 7, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(At(view, 7, 3), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(At(view, 0, 2), (std::vector<int>{0, 0, 255}));
    view.SetSplashAlpha(0.5f);
    EXPECT_EQ(At(view, 7, 1), (std::vector<int>{128, 0, 0}));
    // Unturned, the top row stays on top.
    ASSERT_TRUE(view.ShowSplashImage(path, false));
    view.SetSplashAlpha(1.0f);
    EXPECT_EQ(At(view, 0, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(At(view, 0, 3), (std::vector<int>{0, 0, 255}));
    view.RemoveSplashImage();
    EXPECT_EQ(At(view, 7, 0), (std::vector<int>{0, 0, 0}));
    // Not an image.
    WriteFile(Dir + "/Broken.png", "not a png");
    EXPECT_FALSE(view.ShowSplashImage(Dir + "/Broken.png", false));
    // Skipped, the launch finds nothing.
    view.SetIntroSkipped(true);
    EXPECT_FALSE(view.FileExists(path));
}

TEST_F(LaunchViewTest, AnIntroVideoPlaysOnItsClockFittedIntoTheView)
{
    // Five green frames at 10 a second, 32 x 16 (a little noise, so that the
    // encoder keeps every frame): in a 64 x 64 view it is fitted across, with
    // black above and below.
    const std::string unwritten = WriteTheora("color=c=0x00C000:size=32x16:rate=10:duration=0.5,noise=alls=8:allf=t");
    if (!unwritten.empty())
        GTEST_SKIP() << unwritten;
    LaunchViewLinux view(64, 64);
    EXPECT_FALSE(view.PlayVideo(Dir + "/Start01.mp4")) << "missing";
    WriteFile(Dir + "/Broken.ogv", std::string(5000, 'x'));
    EXPECT_FALSE(view.PlayVideo(Dir + "/Broken.mp4")) << "not Ogg Theora";
    ASSERT_TRUE(view.PlayVideo(Dir + "/Start.mp4")) << "the .mp4 name plays the Theora file beside it";
    EXPECT_FALSE(view.Pump(100.0));
    EXPECT_EQ(view.GetVideoFramesShown(), 1) << "the first frame at once";
    EXPECT_STREQ(view.GetShown(), "video");
    const std::vector<int> centre = At(view, 32, 32);
    EXPECT_LT(centre[0], 40);
    EXPECT_GT(centre[1], 150);
    EXPECT_LT(centre[2], 40);
    EXPECT_EQ(At(view, 32, 2), (std::vector<int>{0, 0, 0})) << "black above the fitted picture";
    EXPECT_FALSE(view.Pump(100.25));
    EXPECT_EQ(view.GetVideoFramesShown(), 3);
    // A pause holds the clock.
    view.PauseVideo();
    EXPECT_FALSE(view.Pump(100.28));
    EXPECT_FALSE(view.Pump(105.0));
    view.ResumeVideo();
    EXPECT_FALSE(view.Pump(105.01));
    EXPECT_EQ(view.GetVideoFramesShown(), 3);
    // The end: the last frame keeps its tenth of a second.
    bool ended = false;
    for (double t = 105.0; t < 106.0 && !ended; t += 0.01)
        ended = view.Pump(t);
    EXPECT_TRUE(ended);
    EXPECT_EQ(view.GetVideoFramesShown(), 5);
    view.RemoveVideo();
    EXPECT_STREQ(view.GetShown(), "black");
}

TEST_F(LaunchViewTest, EveryNthViewIsWrittenAsAFrame)
{
    const std::string path = WritePortrait();
    LaunchViewLinux view(8, 4);
    ASSERT_TRUE(view.ShowSplashImage(path, true));
    view.SetFrameDirectory(Dir, 2);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(view.Present());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Ostrak: launch frame 2 written (image, alpha 1.00)"), std::string::npos) << log;
    EXPECT_NE(log.find("Ostrak: launch frame 4 written"), std::string::npos) << log;
    EXPECT_EQ(RunTestScript("png_reader.py", Dir + "/launch-000004.png 7 0"), "8 4\n255 0 0 255\n");
    EXPECT_FALSE(view.FileExists(Dir + "/launch-000005.png"));
}

TEST_F(LaunchViewTest, AViewOnAFramesStartShowsThatFrameWhateverTheClocksValue)
{
    // 24 frames a second shown at 60 views a second: every fifth view falls
    // exactly on a frame's start. Runs whose clocks start at different values
    // (a played run's views count from zero, a real launch from the machine's
    // clock) show the same frame at every view.
    const std::string unwritten = WriteTheora("color=c=0x00C000:size=16x16:rate=24:duration=1,noise=alls=8:allf=t");
    if (!unwritten.empty())
        GTEST_SKIP() << unwritten;
    for (const double base : {0.0, 33641.123456789, 1.0e6 + 0.7, 9.87654321e8})
    {
        LaunchViewLinux view(16, 16);
        ASSERT_TRUE(view.PlayVideo(Dir + "/Start.mp4"));
        for (int k = 0; k < 55; ++k)
        {
            view.Pump(base + k / 60.0);
            // Frame n starts at n / 24 s, so view k shows frame floor(2k / 5) (counted from 0).
            ASSERT_EQ(view.GetVideoFramesShown(), 2 * k / 5 + 1) << "view " << k << " from " << base;
        }
    }
}
