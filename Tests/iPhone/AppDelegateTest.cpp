// The application delegate's launch on a test clock and a recording
// platform: the splash images' fades and holds, the intro-video chain, the
// skips by a touch and by a controller's A button, the active mode, and the
// lifecycle's effects on the view and the video player. The game thread is
// never started here, so nothing is posted to it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "iPhone/AppDelegate.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GameThread.h"

namespace
{
class RecordingPlatform : public AppDelegatePlatform
{
public:
    bool FileExists(const std::string& path) override { return Files.count(path) != 0; }
    bool ShowSplashImage(const std::string& path, bool rotated) override
    {
        Calls.push_back("show " + path.substr(path.rfind('/') + 1) + (rotated ? " rotated" : ""));
        return Files.count(path) != 0;
    }
    void SetSplashAlpha(float alpha) override { Alphas.push_back(alpha); }
    void RemoveSplashImage() override { Calls.push_back("remove image"); }
    bool PlayVideo(const std::string& path) override
    {
        const auto damaged = Damaged.find(path);
        Refusal = damaged != Damaged.end() ? damaged->second : std::string();
        if (!Files.count(path) || !Refusal.empty())
            return false;
        Calls.push_back("play " + path.substr(path.rfind('/') + 1));
        return true;
    }
    std::string GetVideoRefusal() const override { return Refusal; }
    void PauseVideo() override { Calls.push_back("pause video"); }
    void ResumeVideo() override { Calls.push_back("resume video"); }
    void RemoveVideo() override { Calls.push_back("remove video"); }
    void CreateFramebuffer() override { Calls.push_back("create framebuffer"); }
    void DestroyFramebuffer() override { Calls.push_back("destroy framebuffer"); }
    void SynchronizeCloudStore() override { Calls.push_back("synchronise"); }

    std::set<std::string> Files;
    // Files that are there but cannot be played, with why.
    std::map<std::string, std::string> Damaged;
    std::string Refusal;
    std::vector<std::string> Calls;
    std::vector<float> Alphas;
};

// Records the mode changes and the active mode instead of starting a game.
class TestDelegate : public AppDelegate
{
public:
    void startGameActiveMode() override
    {
        Mode = MODE_ACTIVE;
        ++ActiveModeStarts;
    }
    int ActiveModeStarts = 0;
};

class AppDelegateTest : public testing::Test
{
protected:
    void Launch(uint32_t width, uint32_t height, double now = 0.0)
    {
        Delegate.SetPlatform(&Platform, "/bundle", width, height, "12.4", "en");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Delegate.applicationDidFinishLaunchingWithOptions(&Game, now));
        Log += testing::internal::GetCapturedStderr();
    }
    // Runs the clock to `until` in steps of a millisecond, recording the
    // mode after each step when it changed.
    void RunTo(double until)
    {
        testing::internal::CaptureStderr();
        for (bool last = false; !last; Now += 0.001)
        {
            last = Now + 0.001 > until;
            Delegate.RunTimers(last ? until : Now);
            if (Modes.empty() || Modes.back() != Delegate.Mode)
                Modes.push_back(Delegate.Mode);
        }
        Now = until;
        Log += testing::internal::GetCapturedStderr();
    }
    void Add(const char* name) { Platform.Files.insert(std::string("/bundle/") + name); }
    bool Called(const std::string& call) const
    {
        for (const std::string& c : Platform.Calls)
            if (c == call)
                return true;
        return false;
    }

    GameThread Game{"AppDelegateTest", nullptr, nullptr};
    RecordingPlatform Platform;
    TestDelegate Delegate;
    double Now = 0.0;
    std::vector<uint32_t> Modes;
    std::string Log;
};
}  // namespace

TEST_F(AppDelegateTest, TheSplashImageHoldsASecondThenFadesByTwoHundredthsEverySixtiethOfASecond)
{
    Add("Default-568h@2x.png");
    Add("ExtraSplash-568h@2x.png");
    Add("Start.mp4");
    Launch(1136, 640);
    EXPECT_EQ(Delegate.Mode, AppDelegate::MODE_IMAGE);
    EXPECT_EQ(Delegate.SplashScreenFadeView, "/bundle/Default-568h@2x.png");
    EXPECT_TRUE(Called("show Default-568h@2x.png rotated"));
    EXPECT_FLOAT_EQ(Delegate.SplashScreenAlpha, 1.0f);
    RunTo(0.999);
    EXPECT_FLOAT_EQ(Delegate.SplashScreenAlpha, 1.0f) << "held for a second";

    // The fade out: one step of 0.02 every 1/60 s from 1.0 s.
    const struct
    {
        double time;
        float alpha;
        uint32_t step;
    } points[] = {
        {1.0, 0.98f, 0},                       // the first tick
        {1.0 + 24.0 / 60.0, 0.5f, 0},          // 25 ticks
        {1.0 + 49.0 / 60.0, 0.0f, 1},          // 50: "ExtraSplash" takes over, step 1
        {1.0 + 74.0 / 60.0, 0.5f, 1},          // fading in
        {1.0 + 99.0 / 60.0, 1.0f, 2},          // in: held a second
        {1.0 + 99.0 / 60.0 + 0.99, 1.0f, 2},
        {1.0 + 99.0 / 60.0 + 1.0, 0.98f, 2},   // fading out
    };
    for (const auto& p : points)
    {
        RunTo(p.time);
        EXPECT_NEAR(Delegate.SplashScreenAlpha, p.alpha, 1e-4) << "at " << p.time << " s";
        EXPECT_EQ(Delegate.SplashScreenMode, p.step) << "at " << p.time << " s";
    }
    EXPECT_EQ(Delegate.SplashScreenFadeView, "/bundle/ExtraSplash-568h@2x.png");
    // "ExtraSplash2" is missing: at 0 the image mode ends and the videos start.
    RunTo(1.0 + 99.0 / 60.0 + 1.0 + 49.0 / 60.0);
    EXPECT_EQ(Delegate.Mode, AppDelegate::MODE_VIDEO);
    EXPECT_EQ(Modes, (std::vector<uint32_t>{AppDelegate::MODE_IMAGE, AppDelegate::MODE_VIDEO}));
    EXPECT_TRUE(Delegate.SplashScreenFadeView.empty());
    EXPECT_TRUE(Called("remove image"));
    EXPECT_TRUE(Called("play Start.mp4"));
    // Every alpha the view got is a whole number of steps.
    for (float alpha : Platform.Alphas)
        EXPECT_NEAR(alpha * 50.0f, std::round(alpha * 50.0f), 1e-3) << alpha;
}

TEST_F(AppDelegateTest, ATapEndsTheImageAtTheNextTickAndSizesWithoutImagesSkipThem)
{
    Add("Default-568h@2x.png");
    Launch(1136, 640);
    RunTo(0.5);
    EXPECT_TRUE(Delegate.onTouchesBegan());
    EXPECT_TRUE(Delegate.SplashScreenFadeView.empty()) << "the tap removes the image";
    EXPECT_EQ(Delegate.Mode, AppDelegate::MODE_IMAGE) << "until the next tick";
    RunTo(1.0);
    EXPECT_EQ(Delegate.Mode, AppDelegate::MODE_ACTIVE) << "no video: the active mode";
    EXPECT_EQ(Delegate.ActiveModeStarts, 1);
    EXPECT_FALSE(Delegate.onTouchesBegan()) << "the game takes touches now";

    // 1280 x 720 has no splash image: the launch goes straight on.
    TestDelegate wide;
    wide.SetPlatform(&Platform, "/bundle", 1280, 720, "12.4", "en");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(wide.applicationDidFinishLaunchingWithOptions(&Game, 0.0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(wide.Mode, AppDelegate::MODE_ACTIVE);
    // Without a game thread nothing starts.
    TestDelegate none;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(none.applicationDidFinishLaunchingWithOptions(nullptr, 0.0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Game init error! Game thread not set!"), std::string::npos);
    EXPECT_EQ(none.Mode, AppDelegate::MODE_LAUNCHING);
}

TEST_F(AppDelegateTest, TheVideoChainEndsAtTheFirstMissingFile)
{
    // "Start02.mp4" exists but "Start01.mp4" does not: the chain stops at 1.
    Add("Start.mp4");
    Add("Start02.mp4");
    Launch(1280, 720);
    EXPECT_EQ(Delegate.Mode, AppDelegate::MODE_VIDEO);
    EXPECT_EQ(Delegate.VideoIndex, 0u);
    EXPECT_TRUE(Delegate.moviePlayer);
    Delegate.playerPlaybackDidFinish();
    EXPECT_EQ(Delegate.VideoIndex, 1u);
    EXPECT_EQ(Delegate.Mode, AppDelegate::MODE_ACTIVE);
    EXPECT_FALSE(Delegate.moviePlayer);
    EXPECT_FALSE(Called("play Start02.mp4"));
    EXPECT_TRUE(Called("remove video"));
    EXPECT_EQ(Delegate.ActiveModeStarts, 1);

    // Without "Start.mp4" no video plays, even when the next one exists.
    RecordingPlatform other;
    other.Files.insert("/bundle/Start01.mp4");
    TestDelegate skipped;
    skipped.SetPlatform(&other, "/bundle", 1280, 720, "12.4", "en");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(skipped.applicationDidFinishLaunchingWithOptions(&Game, 0.0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(skipped.Mode, AppDelegate::MODE_ACTIVE);
    EXPECT_EQ(skipped.VideoIndex, 0u);
}

TEST_F(AppDelegateTest, ADamagedVideoIsNamedWithWhyAndTheNextOnePlaysInItsPlace)
{
    Add("Start.mp4");
    Add("Start01.mp4");
    Add("Start02.mp4");
    Add("Start03.mp4");
    Platform.Damaged["/bundle/Start.mp4"] = "Start.ogv: no Theora stream";
    Platform.Damaged["/bundle/Start02.mp4"] = "Start02.ogv: no Ogg page within 1048576 bytes";
    Launch(1280, 720);
    EXPECT_NE(Log.find("Launch: intro video Start.mp4 skipped: Start.ogv: no Theora stream"), std::string::npos) << Log;
    EXPECT_EQ(Delegate.Mode, AppDelegate::MODE_VIDEO);
    EXPECT_EQ(Delegate.VideoIndex, 1u);
    EXPECT_TRUE(Called("play Start01.mp4"));
    testing::internal::CaptureStderr();
    Delegate.playerPlaybackDidFinish();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Launch: intro video Start02.mp4 skipped: Start02.ogv: no Ogg page within 1048576 bytes"),
              std::string::npos)
        << log;
    EXPECT_EQ(Delegate.VideoIndex, 3u);
    EXPECT_TRUE(Called("play Start03.mp4"));
    EXPECT_EQ(Delegate.Mode, AppDelegate::MODE_VIDEO);
}

TEST_F(AppDelegateTest, ATapOrTheAButtonSkipsOneVideoEvenWhenTwiceQuickly)
{
    Add("Start.mp4");
    Add("Start01.mp4");
    Add("Start02.mp4");
    Launch(1280, 720);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Delegate.onControllerButtonA());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Delegate.VideoIndex, 1u) << "the A button skipped Start.mp4";
    EXPECT_TRUE(Called("play Start01.mp4"));
    EXPECT_FALSE(Delegate.VideoClicked) << "a new video takes the next skip";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Delegate.onTouchesBegan());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Delegate.VideoIndex, 2u) << "the tap skipped Start01.mp4";
    // Two taps before the player answers: the clicked flag takes one only.
    Delegate.VideoClicked = true;
    Delegate.onVideoClick();
    Delegate.playerPlaybackDidFinish();
    EXPECT_EQ(Delegate.VideoIndex, 2u);
    Delegate.VideoClicked = false;
    Delegate.playerPlaybackDidFinish();
    EXPECT_EQ(Delegate.Mode, AppDelegate::MODE_ACTIVE);
    EXPECT_FALSE(Delegate.onControllerButtonA()) << "no video left to skip";
}

TEST_F(AppDelegateTest, TheLifecyclePausesTheVideoAndRecreatesTheFramebuffer)
{
    Add("Start.mp4");
    Launch(1280, 720);
    EXPECT_TRUE(Delegate.Active);
    EXPECT_TRUE(Delegate.IsFramebufferCreated());
    Platform.Calls.clear();
    // Resigning twice pauses once; becoming active resumes.
    Delegate.applicationWillResignActive();
    Delegate.applicationWillResignActive();
    EXPECT_FALSE(Delegate.Active);
    Delegate.applicationDidBecomeActive();
    EXPECT_TRUE(Delegate.Active);
    Delegate.applicationDidEnterBackground();
    EXPECT_FALSE(Delegate.IsFramebufferCreated());
    EXPECT_FALSE(Delegate.IsAnimating());
    Delegate.applicationWillEnterForeground();
    EXPECT_TRUE(Delegate.IsFramebufferCreated());
    EXPECT_TRUE(Delegate.IsAnimating());
    EXPECT_EQ(Platform.Calls, (std::vector<std::string>{"pause video", "resume video", "destroy framebuffer",
                                                        "synchronise", "create framebuffer"}));
    Delegate.applicationWillTerminate();
    EXPECT_FALSE(Delegate.Active);
    // Landscape only, the window's drawable too.
    EXPECT_EQ(MainViewController::supportedInterfaceOrientations(), 24u);
    EXPECT_EQ(AppDelegate::supportedInterfaceOrientationsForWindow(), 30u);
    EXPECT_TRUE(
        MainViewController::shouldAutorotateToInterfaceOrientation(MainViewController::ORIENTATION_LANDSCAPE_LEFT));
    EXPECT_FALSE(MainViewController::shouldAutorotateToInterfaceOrientation(1));
    uint32_t width = 640, height = 1136;
    MainViewController::GetLandscapeSize(width, height);
    EXPECT_EQ(width, 1136u);
    EXPECT_EQ(height, 640u);
    ASSERT_NE(Delegate.viewController, nullptr);
    EXPECT_EQ(Delegate.viewController->GetGameThread(), &Game);
}

TEST_F(AppDelegateTest, TheLaunchMakesTheWindowAndTheViewWhoseKeyStatusCountsOnce)
{
    Launch(720, 1280);
    ASSERT_NE(Delegate.window, nullptr);
    ASSERT_NE(Delegate.glView, nullptr);
    EXPECT_FALSE(Delegate.window->paused);
    // The view of the window's landscape drawable, with the game thread.
    EXPECT_EQ(Delegate.glView->getBackingWidth(), 1280u);
    EXPECT_EQ(Delegate.glView->getBackingHeight(), 720u);
    EXPECT_EQ(Delegate.glView->GamePtr, &Game);
    EXPECT_EQ(Delegate.viewController->GetGameThread(), &Game);
    // Another window taking the key status twice is one overlay; taking it
    // back ends it.
    Delegate.window->resignKeyWindow();
    Delegate.window->resignKeyWindow();
    EXPECT_TRUE(Delegate.window->paused);
    Delegate.window->becomeKeyWindow();
    EXPECT_FALSE(Delegate.window->paused);
    Delegate.window->becomeKeyWindow();
    EXPECT_FALSE(Delegate.window->paused);
    // The windows' visibility is only logged.
    testing::internal::CaptureStderr();
    Delegate.aWindowBecameVisible("Alert");
    Delegate.aWindowBecameHidden("Alert");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Window just shown: Alert"), std::string::npos) << log;
    EXPECT_NE(log.find("Window just hidden: Alert"), std::string::npos) << log;
    // A view without a game thread reaches nothing.
    EAGLView view;
    view.initWithFrame(0, 0);
    EXPECT_EQ(view.getBackingWidth(), 1u);
    view.initGamePhase1("12.4");
    view.initGamePhase2();
    view.startAnimation();
    view.onOverlayEnabled();
    view.iCloudKeyValueStoreDidChange();
    view.close();
    EXPECT_EQ(view.GamePtr, nullptr);
}

TEST_F(AppDelegateTest, TheViewOffersAFirstTouchToTheLaunchAndMapsPointsToTheSurface)
{
    Add("Start.mp4");
    Add("Start01.mp4");
    Launch(1280, 720);
    ASSERT_EQ(Delegate.Mode, AppDelegate::MODE_VIDEO);
    // In the video mode the delegate takes the touch: the video advances.
    Delegate.glView->touchesBegan(&Delegate, 1, 0.5f, 0.5f);
    EXPECT_TRUE(Called("play Start01.mp4"));
    float u = 0.0f, v = 0.0f;
    EAGLView::convertPointFromViewToSurface(330.0f, 190.0f, 10.0f, 10.0f, 640.0f, 360.0f, u, v);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // Force touch follows the view's traits.
    Delegate.glView->traitCollectionDidChange(true);
    EXPECT_TRUE(Delegate.glView->IsForceTouchAvailable());
    Delegate.glView->traitCollectionDidChange(false);
    EXPECT_FALSE(Delegate.glView->IsForceTouchAvailable());
}
