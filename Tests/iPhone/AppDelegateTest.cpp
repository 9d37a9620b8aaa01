// The application delegate's launch on a test clock and a recording
// platform: the splash images' fades and holds (the image of each drawable
// size), the intro-video chain, the skips by a touch and by a controller's
// A button, the active mode, the lifecycle's effects on the view, the video
// player and the badges, the windows' visibility, and the audio session's
// interruptions. The game thread is started only where its posts are
// looked at, and then runs no engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Engine/Renderer/BrenilRenderer.h"
#include "Standin/AudioToolbox_Standin.h"
#include "iPhone/AppDelegate.h"

#include "Engine/Framework/GameInput.h"
#include "iPhone/AudioToolbox.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GameThread.h"
#include "iPhone/RatePrompt.h"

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
    bool SupportsLocalNotifications() override { return Notifications; }
    void CancelAllLocalNotifications() override { Calls.push_back("cancel local notifications"); }
    void SetApplicationIconBadgeNumber(int32_t number) override
    {
        Calls.push_back("badge " + std::to_string(number));
    }

    bool Notifications = true;
    std::set<std::string> Files;
    // Files that are there but cannot be played, with why.
    std::map<std::string, std::string> Damaged;
    std::string Refusal;
    std::vector<std::string> Calls;
    std::vector<float> Alphas;
};

// Records the mode changes and the active mode instead of starting a game;
// its waits pass on a clock of its own.
class TestDelegate : public AppDelegate
{
public:
    void startGameActiveMode() override
    {
        Mode = MODE_ACTIVE;
        ++ActiveModeStarts;
    }
    // "what", stamped with the clock's time.
    std::string Stamp(const std::string& what) const
    {
        char at[32];
        std::snprintf(at, sizeof(at), "%.3f ", Clock);
        return at + what;
    }
    int ActiveModeStarts = 0;
    double Clock = 0.0;
    std::vector<std::string> Timeline;

protected:
    void SleepMilliseconds(uint32_t milliseconds) override
    {
        Timeline.push_back(Stamp("wait " + std::to_string(milliseconds)));
        Clock += milliseconds / 1000.0;
    }
};

// A game thread that runs no engine: it takes its messages and drops them.
// Its posts are seen as they are made, on the posting thread.
class QuietGameThread : public GameThread
{
public:
    QuietGameThread() : GameThread("AppDelegateQuiet", nullptr, nullptr) {}
    ~QuietGameThread() override
    {
        if (IsRunning())
            Thread::Stop();
    }

protected:
    void OnMessage(uint32_t type) override
    {
        (void)type;
        SkipReadData(GetReadDataRemaining());
    }
};

class AppDelegateTest : public testing::Test
{
protected:
    // Every launch gives the audio session its listener, which goes with
    // the delegate; a pause (a termination among them) switches rendering
    // off, a view without the sRGB drawable flag marks the renderer, and the
    // game's launch sets the view's flags: back to their values at load.
    void TearDown() override
    {
        AudioSessionStandin::Reset();
        gBrenilRenderer.SetRenderingEnabled(true);
        gBrenilRenderer.SetFlag(RENDERERFLAG_NO_SRGB, false);
        EAGLView::SetStencilFlag(true);
        EAGLView::SetSRGBDrawableFlag(false);
    }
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

    QuietGameThread Game;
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
    EXPECT_EQ(Platform.Calls,
              (std::vector<std::string>{"pause video", "resume video", "cancel local notifications", "badge 0",
                                        "destroy framebuffer", "synchronise", "create framebuffer"}));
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
    GameInput::SetInputBlocked(false);
    Launch(720, 1280);
    // The view holds input back until the game's start-up lets it go.
    EXPECT_TRUE(GameInput::IsInputBlocked());
    GameInput::SetInputBlocked(false);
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

TEST_F(AppDelegateTest, EveryBecomeActiveResetsTheBadgesAndTakesMultipleTouches)
{
    Launch(1280, 720);
    ASSERT_TRUE(Delegate.Active);
    EXPECT_TRUE(Delegate.glView->isMultipleTouchEnabled()) << "enabled when the view is made";
    Platform.Calls.clear();
    // Active already, and after a resign: the same half each time.
    testing::internal::CaptureStderr();
    Delegate.glView->setMultipleTouchEnabled(false);
    Delegate.applicationDidBecomeActive();
    EXPECT_TRUE(Delegate.glView->isMultipleTouchEnabled());
    Delegate.applicationWillResignActive();
    Delegate.glView->setMultipleTouchEnabled(false);
    Delegate.applicationDidBecomeActive();
    EXPECT_TRUE(Delegate.glView->isMultipleTouchEnabled());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Platform.Calls, (std::vector<std::string>{"cancel local notifications", "badge 0",
                                                        "cancel local notifications", "badge 0"}));
    size_t resets = 0;
    const std::string reset = "Badges were reset.";
    for (size_t at = log.find(reset); at != std::string::npos; at = log.find(reset, at + 1))
        ++resets;
    EXPECT_EQ(resets, 2u) << log;

    // An application without local notifications resets nothing.
    Platform.Notifications = false;
    Platform.Calls.clear();
    Delegate.glView->setMultipleTouchEnabled(false);
    testing::internal::CaptureStderr();
    Delegate.applicationDidBecomeActive();
    log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Platform.Calls.empty());
    EXPECT_EQ(log.find("Badges were reset."), std::string::npos) << log;
    EXPECT_TRUE(Delegate.glView->isMultipleTouchEnabled());
}

TEST_F(AppDelegateTest, WindowsVisibilityIsLoggedOnceTheLaunchObservesIt)
{
    // Before the launch nobody observes the windows.
    testing::internal::CaptureStderr();
    Delegate.windowVisibilityChanged("Alert", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Window just"), std::string::npos);
    EXPECT_FALSE(Delegate.IsObservingWindows());
    Launch(1280, 720);
    EXPECT_TRUE(Delegate.IsObservingWindows());
    testing::internal::CaptureStderr();
    Delegate.windowVisibilityChanged("Alert", false);
    Delegate.windowVisibilityChanged("Alert", true);
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t hidden = log.find("Window just hidden: Alert"), shown = log.find("Window just shown: Alert");
    ASSERT_NE(hidden, std::string::npos) << log;
    ASSERT_NE(shown, std::string::npos) << log;
    EXPECT_LT(hidden, shown);
}

namespace
{
// The posts of the game thread and the session's state at each, on the
// delegate's clock.
struct PostTimeline
{
    TestDelegate* Delegate;
    static void Record(uint32_t id, const void*, uint32_t, void* user)
    {
        PostTimeline* self = static_cast<PostTimeline*>(user);
        const char* session = AudioSessionStandin::IsActive() ? " (session active)" : " (session inactive)";
        self->Delegate->Timeline.push_back(self->Delegate->Stamp("post " + std::to_string(id) + session));
    }
};
}  // namespace

TEST_F(AppDelegateTest, AnInterruptionWaitsAQuarterSecondThenSuspendsTheSoundAndItsEndResumesThenWaits)
{
    AudioSessionStandin::Reset();
    EXPECT_FALSE(AudioSessionStandin::Interrupt(true)) << "no listener before the launch";
    Launch(1280, 720);
    // The sound messages need a started game thread (phase 1).
    PostTimeline timeline{&Delegate};
    Game.SetPostObserver(&PostTimeline::Record, &timeline);
    testing::internal::CaptureStderr();
    Game.InitPhase1(1280, 720, "12.4");
    Delegate.Timeline.clear();

    Delegate.Clock = 10.0;
    ASSERT_TRUE(AudioSessionStandin::Interrupt(true));
    EXPECT_EQ(Delegate.Timeline, (std::vector<std::string>{"10.000 wait 250", "10.250 post 23 (session inactive)"}));
    EXPECT_FALSE(AudioSessionStandin::IsActive());

    Delegate.Timeline.clear();
    Delegate.Clock = 20.0;
    ASSERT_TRUE(AudioSessionStandin::Interrupt(false));
    EXPECT_EQ(Delegate.Timeline, (std::vector<std::string>{"20.000 post 24 (session active)", "20.000 wait 250"}));
    EXPECT_DOUBLE_EQ(Delegate.Clock, 20.25) << "the listener returns after its wait";
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Audio session deactivated"), std::string::npos) << log;
    EXPECT_NE(log.find("Audio session activated"), std::string::npos) << log;

    // A state the listener does not know does nothing.
    Delegate.Timeline.clear();
    Delegate.audioSessionInterruption(7);
    EXPECT_TRUE(Delegate.Timeline.empty());
    Game.SetPostObserver(nullptr, nullptr);
}

namespace
{
struct SuffixRow
{
    uint32_t Width, Height;
    const char* Suffix;  // null: the size has no splash image
    bool Rotated;
};

const SuffixRow SUFFIX_ROWS[] = {
    {1136, 640, "-568h@2x.png", true},          {960, 640, "@2x.png", true},
    {1024, 768, "-Landscape~ipad.png", false},  {2048, 1536, "-Landscape@2x~ipad.png", false},
    {480, 320, ".png", true},                   {1280, 720, nullptr, false},
};

void PrintTo(const SuffixRow& row, std::ostream* out)
{
    *out << row.Width << "x" << row.Height << " " << (row.Suffix ? row.Suffix : "(none)")
         << (row.Rotated ? " rotated" : "");
}

class SplashSuffixTest : public AppDelegateTest, public testing::WithParamInterface<SuffixRow>
{
};
}  // namespace

// Every size's image is in the bundle: the launch shows the one of its own
// row, turned when the row says so, and a size of no row shows none.
TEST_P(SplashSuffixTest, TheDrawableSizeChoosesItsImage)
{
    const SuffixRow& row = GetParam();
    for (const SuffixRow& any : SUFFIX_ROWS)
        if (any.Suffix)
            Add((std::string("Default") + any.Suffix).c_str());
    bool rotated = !row.Rotated;
    const char* suffix = AppDelegate::GetLaunchImageSuffix(row.Width, row.Height, rotated);
    EXPECT_EQ(rotated, row.Rotated);
    Launch(row.Width, row.Height);
    if (!row.Suffix)
    {
        EXPECT_EQ(suffix, nullptr);
        EXPECT_EQ(Delegate.Mode, AppDelegate::MODE_ACTIVE);
        for (const std::string& call : Platform.Calls)
            EXPECT_NE(call.rfind("show ", 0), 0u) << call;
        return;
    }
    ASSERT_NE(suffix, nullptr);
    EXPECT_STREQ(suffix, row.Suffix);
    EXPECT_EQ(Delegate.Mode, AppDelegate::MODE_IMAGE);
    EXPECT_EQ(Delegate.SplashScreenFadeView, std::string("/bundle/Default") + row.Suffix);
    EXPECT_TRUE(Called(std::string("show Default") + row.Suffix + (row.Rotated ? " rotated" : "")))
        << (Platform.Calls.empty() ? "" : Platform.Calls[0]);
}

INSTANTIATE_TEST_SUITE_P(EachRow, SplashSuffixTest, testing::ValuesIn(SUFFIX_ROWS),
                         [](const testing::TestParamInfo<SuffixRow>& info) {
                             return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
                         });

namespace
{
// Whether rendering was enabled at each post.
void RecordRendering(uint32_t id, const void*, uint32_t, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(
        "post " + std::to_string(id) + (gBrenilRenderer.IsRenderingEnabled() ? " rendering on" : " rendering off"));
}
}  // namespace

TEST_F(AppDelegateTest, TheStartPhasesSwitchRenderingOffAfterPhaseOneAndOnBeforePhaseTwo)
{
    gBrenilRenderer.SetRenderingEnabled(true);  // as at load
    std::vector<std::string> posts;
    Game.SetPostObserver(&RecordRendering, &posts);
    EAGLView view;
    view.initWithFrame(1280, 720);
    view.init(&Game);
    testing::internal::CaptureStderr();
    view.initGamePhase1("12.4");
    const bool betweenPhases = gBrenilRenderer.IsRenderingEnabled();
    view.initGamePhase2();
    const bool after = gBrenilRenderer.IsRenderingEnabled();
    Game.Close();
    RatePrompt::RunMainThreadRequests();
    const std::string log = testing::internal::GetCapturedStderr();
    Game.SetPostObserver(nullptr, nullptr);
    gBrenilRenderer.SetRenderingEnabled(true);

    EXPECT_FALSE(betweenPhases) << "nothing is drawn until the second phase";
    EXPECT_TRUE(after);
    // Message 9 is posted before rendering goes off, 10 once it is on again.
    ASSERT_GE(posts.size(), 2u);
    EXPECT_EQ(posts[0], "post 9 rendering on");
    EXPECT_EQ(posts[1], "post 10 rendering on");
    // Phase 1 is told on the main thread (phase 2 by the game thread, which
    // this one's drops its messages).
    EXPECT_NE(log.find("Start phase 1: rendering disabled"), std::string::npos) << log;
}

namespace
{
// The game's delegate without the active mode's start.
class TestOstrakDelegate : public OstrakAppDelegate
{
public:
    void startGameActiveMode() override { Mode = MODE_ACTIVE; }
};
}  // namespace

TEST_F(AppDelegateTest, TheGamesLaunchSetsTheViewsFlagsAndWithoutSRGBTheRendererIsToldSo)
{
    // At load: stencil, no sRGB drawable. A view initialised so tells the
    // renderer, before it starts, that its final target is not sRGB.
    EXPECT_TRUE(EAGLView::GetStencilFlag());
    EXPECT_FALSE(EAGLView::GetSRGBDrawableFlag());
    Launch(1280, 720);
    EXPECT_EQ(gBrenilRenderer.GetFlags() & RENDERERFLAG_NO_SRGB, RENDERERFLAG_NO_SRGB);

    // The game's launch preparation sets both flags before its view.
    gBrenilRenderer.SetFlag(RENDERERFLAG_NO_SRGB, false);
    EAGLView::SetStencilFlag(false);
    TestOstrakDelegate game;
    game.SetPlatform(&Platform, "/bundle", 1280, 720, "12.4", "en");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game.applicationDidFinishLaunchingWithOptions(&Game, 0.0));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(EAGLView::GetStencilFlag());
    EXPECT_TRUE(EAGLView::GetSRGBDrawableFlag());
    EXPECT_EQ(gBrenilRenderer.GetFlags() & RENDERERFLAG_NO_SRGB, 0u);
}
