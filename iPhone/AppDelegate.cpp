/*
 * Drives the application from launch to active play as a state machine held in Mode, and then
 * passes lifecycle events on to the view, the platform and the game thread. The launch tries
 * splash images, then intro videos, then the active mode, and a stage that cannot start falls
 * through to the next. Splash images advance when the caller runs RunTimers; videos advance on the
 * player's finish report or a skip. SetPlatform has to come before the launch, which reads the
 * bundle path, the drawable size and the platform pointer. Active and FramebufferCreated record
 * which half of a paired event came last, so repeated events do not repeat the work.
 */
#include "iPhone/AppDelegate.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Core/GameConsole.h"
#include "iPhone/AudioToolbox.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GameThread.h"
#include "iPhone/PushNotifications.h"
#include "iPhone/RatePrompt.h"

// ---------------------------------------------------------------------------
// The root view controller

bool MainViewController::shouldAutorotateToInterfaceOrientation(uint32_t orientation)
{
    return orientation == ORIENTATION_LANDSCAPE_LEFT || orientation == ORIENTATION_LANDSCAPE_RIGHT;
}

// Swaps the sides in place when the height is the longer one: 640 by 1136 becomes 1136 by 640.
// Square and landscape sizes stay as they are.
void MainViewController::GetLandscapeSize(uint32_t& width, uint32_t& height)
{
    if (width < height)
    {
        const uint32_t longer = height;
        height = width;
        width = longer;
    }
}

// ---------------------------------------------------------------------------
// The delegate

void MainViewController::willRotateToInterfaceOrientation(AppDelegate* delegate, uint32_t orientation,
                                                          double duration)
{
    if (delegate)
        delegate->willRotateToInterfaceOrientation(orientation, duration);
}

void MainViewController::didRotateFromInterfaceOrientation(AppDelegate* delegate, uint32_t orientation)
{
    if (delegate)
        delegate->didRotateFromInterfaceOrientation(orientation);
}

void MyWindow::resignKeyWindow()
{
    // The flag pairs the calls: two resigns in a row give one onSubViewAdded, and a become without
    // an earlier resign gives nothing. The delegate's own active and inactive changes call the
    // same overlay methods without going through this flag.
    if (paused)
        return;
    paused = true;
    if (Delegate)
        Delegate->onSubViewAdded();
}

void MyWindow::becomeKeyWindow()
{
    if (!paused)
        return;
    paused = false;
    if (Delegate)
        Delegate->onSubViewRemoved();
}

AppDelegate::AppDelegate() = default;

// Deletes only what the launch created. Platform and Game are borrowed pointers and must be
// managed elsewhere. Before a launch all three are null, which delete accepts.
AppDelegate::~AppDelegate()
{
    delete viewController;
    delete glView;
    delete window;
}

void AppDelegate::aWindowBecameVisible(const char* name)
{
    // A null name is replaced because passing null for %s is undefined in printf-style formatting.
    GameConsole::Print(0, 2, "Window just shown: %s", name ? name : "(null)");
}

void AppDelegate::aWindowBecameHidden(const char* name)
{
    GameConsole::Print(0, 2, "Window just hidden: %s", name ? name : "(null)");
}

void AppDelegate::windowVisibilityChanged(const char* window, bool visible)
{
    // Notifications that arrive before the launch has finished are dropped, including those caused
    // by creating the window itself.
    if (!ObservingWindows)
        return;
    if (visible)
        aWindowBecameVisible(window);
    else
        aWindowBecameHidden(window);
}

// Static, so that it can be registered as a plain callback; the client data carries the delegate
// given to AudioSessionInitialize at launch.
void AppDelegate::audioSessionInterruptionListener(void* delegate, uint32_t interruptionState)
{
    if (delegate)
        static_cast<AppDelegate*>(delegate)->audioSessionInterruption(interruptionState);
}

void AppDelegate::audioSessionInterruption(uint32_t interruptionState)
{
    // The two branches mirror each other: the wait comes first on a beginning and last on an end,
    // and the session is active again before the game's sound resumes. The calling thread is
    // blocked for the wait. Other state values are ignored.
    if (interruptionState == kAudioSessionBeginInterruption)
    {
        SleepMilliseconds(AUDIO_INTERRUPTION_WAIT_MS);
        AudioSessionSetActive(false);
        if (Game)
            Game->SuspendSound();
    }
    else if (interruptionState == kAudioSessionEndInterruption)
    {
        AudioSessionSetActive(true);
        if (Game)
            Game->ResumeSound();
        SleepMilliseconds(AUDIO_INTERRUPTION_WAIT_MS);
    }
}

void AppDelegate::SleepMilliseconds(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void AppDelegate::SetPlatform(AppDelegatePlatform* platform, const std::string& bundle, uint32_t width,
                              uint32_t height, const std::string& osVersion, const std::string& language)
{
    Platform = platform;
    Bundle = bundle;
    // A zero side becomes 1, so the view is not created with an empty frame.
    Width = width ? width : 1;
    Height = height ? height : 1;
    OSVersion = osVersion;
    Language = language;
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(GameThread* game, double now)
{
    // Detaching is possible here because emptyThread is static and touches no member, so the
    // thread does not depend on the delegate's lifetime.
    std::thread(&AppDelegate::emptyThread).detach();
    Game = game;
    // Returns before the window, view and controller are built. After a failed first launch they
    // stay null, which is why the other methods test glView before using it.
    if (!Game)
    {
        GameConsole::Print(0, 2, "Game init error! Game thread not set!");
        return false;
    }
    // The audio session: an interruption takes the sound device away.
    AudioSessionInitialize(nullptr, nullptr, &AppDelegate::audioSessionInterruptionListener, this);
    // The window, then the view of the window's (landscape) drawable.
    delete window;
    window = new MyWindow(this);
    // Must run before the frame is set and before the splash lookup: GetLaunchImageSuffix matches
    // landscape sizes only, so 640 by 1136 left unswapped would find no image.
    MainViewController::GetLandscapeSize(Width, Height);
    delete glView;
    glView = new EAGLView();
    glView->initWithFrame(Width, Height);
    glView->setMultipleTouchEnabled(true);
    // Set before the launch stages start, because startGameActiveMode can run within this call and
    // starts the animation only when Active is true.
    Active = true;
    // The root view controller holds the view.
    delete viewController;
    viewController = new MainViewController();
    viewController->initWithNibName(nullptr, nullptr);
    // Has to follow initWithNibName, which resets the controller's game thread to null.
    viewController->setGameThread(Game);
    // The view's initialisation: the game thread, then its framebuffer.
    glView->init(Game);
    if (Platform)
        Platform->CreateFramebuffer();
    FramebufferCreated = true;
    // The tests run in order and stop at the first stage that starts. With neither images nor
    // videos, the active mode begins before this method returns.
    if (!startInitialImageMode(now) && !startInitialVideoMode())
        startGameActiveMode();
    // The windows' visibility, from here on logged.
    ObservingWindows = true;
    return true;
}

void AppDelegate::startAnimation()
{
    Animating = true;
    if (glView)
        glView->startAnimation();
}

void AppDelegate::stopAnimation()
{
    Animating = false;
    if (glView)
        glView->stopAnimation();
}

void AppDelegate::applicationWillResignActive()
{
    // Acts once per loss of focus, and does nothing before a launch has set Active.
    if (!Active)
        return;
    Active = false;
    if (moviePlayer && Platform)
        Platform->PauseVideo();
    onSubViewAdded();
    if (Game)
        Game->SuspendSound();
}

void AppDelegate::applicationDidBecomeActive()
{
    // The launch already sets Active, so a first activation right after it skips the resume work
    // but still resets touch handling and the badge below.
    if (!Active)
    {
        Active = true;
        if (Game)
            Game->ResumeSound();
        if (moviePlayer && Platform)
            Platform->ResumeVideo();
        onSubViewRemoved();
    }
    // Whether or not it was inactive.
    if (glView)
        glView->setMultipleTouchEnabled(true);
    if (Platform && Platform->SupportsLocalNotifications())
    {
        Platform->CancelAllLocalNotifications();
        Platform->SetApplicationIconBadgeNumber(0);
        GameConsole::Print(0, 2, "Badges were reset.");
    }
}

void AppDelegate::applicationDidEnterBackground()
{
    // The animation stops before its framebuffer is destroyed; applicationWillEnterForeground goes
    // the other way and creates the framebuffer before it starts the animation.
    stopAnimation();
    if (FramebufferCreated && Platform)
        Platform->DestroyFramebuffer();
    FramebufferCreated = false;
    if (Platform)
        Platform->SynchronizeCloudStore();
}

void AppDelegate::applicationWillEnterForeground()
{
    if (!FramebufferCreated && Platform)
        Platform->CreateFramebuffer();
    FramebufferCreated = true;
    startAnimation();
}

void AppDelegate::applicationDidReceiveMemoryWarning()
{
    if (Game)
        Game->PostMemoryWarning();
}

void AppDelegate::applicationWillTerminate()
{
    // With Active cleared, a later applicationWillResignActive does nothing and a late
    // startGameActiveMode does not start the animation.
    Active = false;
    stopAnimation();
    // The view's close: the game thread's stop.
    if (glView)
        glView->close();
}

void AppDelegate::onSubViewAdded()
{
    if (glView)
        glView->onOverlayEnabled();
}

void AppDelegate::onSubViewRemoved()
{
    if (glView)
        glView->onOverlayDisabled();
}

bool AppDelegate::onTouchesBegan()
{
    if (Mode == MODE_IMAGE)
    {
        onImageClick();
        return true;
    }
    if (Mode == MODE_VIDEO)
    {
        onVideoClick();
        return true;
    }
    return false;
}

bool AppDelegate::onControllerButtonA()
{
    // Splash images do not react to the button; only a touch ends them early.
    if (Mode != MODE_VIDEO)
        return false;
    onVideoClick();
    return true;
}

// ---------------------------------------------------------------------------
// Splash images

const char* AppDelegate::GetLaunchImageSuffix(uint32_t width, uint32_t height, bool& rotated)
{
    struct Entry
    {
        uint32_t Width, Height;
        const char* Suffix;
        bool Rotated;
    };
    static const Entry entries[] = {
        {1136, 640, "-568h@2x.png", true},
        {960, 640, "@2x.png", true},
        {1024, 768, "-Landscape~ipad.png", false},
        {2048, 1536, "-Landscape@2x~ipad.png", false},
        {480, 320, ".png", true},
    };
    for (const Entry& entry : entries)
        if (entry.Width == width && entry.Height == height)
        {
            rotated = entry.Rotated;
            return entry.Suffix;
        }
    rotated = false;
    return nullptr;
}

bool AppDelegate::startInitialImageMode(double now)
{
    if (fadeOutLaunchImage(now))
    {
        Mode = MODE_IMAGE;
        GameConsole::Print(1, 4, "Launch: splash image mode");
        return true;
    }
    cleanInitialImageMode();
    return false;
}

bool AppDelegate::fadeOutLaunchImage(double now)
{
    // An image that is already showing counts as a failed start, and startInitialImageMode then
    // removes it.
    if (!SplashScreenFadeView.empty())
        return false;
    // The opacity must be set before setLaunchImage, which applies the current SplashScreenAlpha
    // to the new image.
    SplashScreenAlpha = 1.0f;
    SplashScreenMode = 0;
    if (!setLaunchImage("Default"))
        return false;
    NextTick = now + SPLASH_HOLD;
    return true;
}

bool AppDelegate::setLaunchImage(const char* name)
{
    // The previous image goes first, so it is gone even when the new one cannot be shown.
    // SplashScreenFadeView is filled only after ShowSplashImage succeeds, so a non-empty value
    // means an image is up.
    cleanImage();
    if (!name)
        return false;
    bool rotated = false;
    const char* suffix = GetLaunchImageSuffix(Width, Height, rotated);
    if (!suffix)
        return false;
    char path[4096];
    std::snprintf(path, sizeof(path), "%s/%s%s", Bundle.c_str(), name, suffix);
    if (!Platform || !Platform->FileExists(path) || !Platform->ShowSplashImage(path, rotated))
        return false;
    SplashScreenFadeView = path;
    Platform->SetSplashAlpha(SplashScreenAlpha);
    return true;
}

void AppDelegate::RunTimers(double now)
{
    // Catches up on a late call: with a tick due at 11.0 and now at 11.04, the ticks for 11.0,
    // 11.0167 and 11.0333 run in turn. The loop ends when the next tick lies ahead, or when a tick
    // leaves the image mode. A negative NextTick means none is scheduled, so the caller's clock
    // must not run below zero.
    while (Mode == MODE_IMAGE && NextTick >= 0.0 && now >= NextTick)
        tickInitialImageMode(now);
}

// Performs one step of the splash sequence. Even values of SplashScreenMode fade an image out and
// odd ones fade the next in, so a complete run goes from 0 to 4. With a launch at 10.0, "Default"
// holds until 11.0 and its fiftieth step, due near 11.82, brings it to zero.
void AppDelegate::tickInitialImageMode(double now)
{
    if (Mode != MODE_IMAGE)
        return;
    const double due = NextTick;
    NextTick = -1.0;
    // An empty name here means that a touch removed the image since the last tick.
    if (SplashScreenFadeView.empty())
    {
        EndImageMode(now);
        return;
    }
    // Fifty steps of 0.02 in float arithmetic land within rounding of 0 and 1.
    const float epsilon = 1e-4f;
    // Counted from the due time rather than from now, so late calls do not stretch the fades.
    double next = due + SPLASH_TICK;
    switch (SplashScreenMode)
    {
    case 0:  // "Default" fades out
    case 2:  // "ExtraSplash" fades out
    case 4:  // "ExtraSplash2" fades out
        SplashScreenAlpha -= SPLASH_ALPHA_STEP;
        if (SplashScreenAlpha <= epsilon)
        {
            SplashScreenAlpha = 0.0f;
            if (Platform)
                Platform->SetSplashAlpha(0.0f);
            // The opacity is zero at this point, so the next image appears fully transparent and
            // the odd mode can fade it in. A missing "ExtraSplash" ends the whole sequence, and
            // "ExtraSplash2" is then not tried.
            if (SplashScreenMode == 4 || !setLaunchImage(SplashScreenMode == 0 ? "ExtraSplash" : "ExtraSplash2"))
            {
                EndImageMode(now);
                return;
            }
            ++SplashScreenMode;
        }
        break;
    default:  // 1, 3: fade in, then hold a second
        SplashScreenAlpha += SPLASH_ALPHA_STEP;
        if (SplashScreenAlpha >= 1.0f - epsilon)
        {
            SplashScreenAlpha = 1.0f;
            ++SplashScreenMode;
            next = due + SPLASH_HOLD;
        }
        break;
    }
    if (Platform)
        Platform->SetSplashAlpha(SplashScreenAlpha);
    NextTick = next;
}

void AppDelegate::EndImageMode(double now)
{
    (void)now;
    // Clears the schedule before handing over; Mode itself changes in whichever of the next two
    // stages starts.
    NextTick = -1.0;
    cleanInitialImageMode();
    if (!startInitialVideoMode())
        startGameActiveMode();
}

void AppDelegate::cleanImage()
{
    // The platform is called only while an image is up, so repeated cleaning is harmless.
    if (!SplashScreenFadeView.empty() && Platform)
        Platform->RemoveSplashImage();
    SplashScreenFadeView.clear();
}

void AppDelegate::cleanInitialImageMode() { cleanImage(); }

// Leaves NextTick alone, so a touch during a one-second hold removes the image at once but the
// next stage starts only when that hold runs out.
void AppDelegate::onImageClick()
{
    // The next tick ends the image mode.
    cleanImage();
}

// ---------------------------------------------------------------------------
// Intro videos

std::string AppDelegate::GetVideoName(uint32_t index)
{
    char name[32];
    if (index == 0)
        std::snprintf(name, sizeof(name), "Start.mp4");
    else
        std::snprintf(name, sizeof(name), "Start%02u.mp4", index);
    // The number has at least two digits: index 7 gives "Start07.mp4".
    return name;
}

bool AppDelegate::startInitialVideoMode()
{
    VideoIndex = 0;
    if (playTovakVideo())
    {
        Mode = MODE_VIDEO;
        GameConsole::Print(1, 4, "Launch: intro video mode");
        return true;
    }
    cleanInitialVideoMode();
    return false;
}

// Starts the first playable video from VideoIndex on and leaves the index at the one that plays.
// If "Start01.mp4" is present but refused, "Start02.mp4" is tried; if it is missing, the empty
// refusal ends the search, so the files must be numbered without gaps.
bool AppDelegate::playTovakVideo()
{
    if (!Platform)
        return false;
    // The player finds the file in the bundle; a missing one fails. One that
    // is there but cannot be played is named with why, and the next one is
    // tried in its place.
    for (; VideoIndex < MAX_VIDEOS; ++VideoIndex)
    {
        const std::string name = GetVideoName(VideoIndex);
        if (Platform->PlayVideo(Bundle + "/" + name))
        {
            moviePlayer = true;
            VideoClicked = false;
            GameConsole::Print(1, 4, "Launch: intro video %s plays", name.c_str());
            return true;
        }
        const std::string refusal = Platform->GetVideoRefusal();
        if (refusal.empty())
            return false;
        GameConsole::PrintError(4, "Launch: intro video %s skipped: %s", name.c_str(), refusal.c_str());
    }
    return false;
}

void AppDelegate::playerPlaybackDidFinish()
{
    if (!moviePlayer || VideoClicked)
        return;
    // Set before onFinishVideo, so a finish report raised while the player is being replaced or
    // removed is ignored. playTovakVideo clears the flag once the next video plays.
    VideoClicked = true;
    onFinishVideo();
}

void AppDelegate::onVideoClick()
{
    if (!moviePlayer || VideoClicked)
        return;
    VideoClicked = true;
    GameConsole::Print(1, 4, "Launch: intro video %s skipped", GetVideoName(VideoIndex).c_str());
    onFinishVideo();
}

void AppDelegate::onFinishVideo()
{
    // Steps past the video that just ended; without this the same file would play again.
    ++VideoIndex;
    if (playTovakVideo())
        return;
    cleanInitialVideoMode();
    startGameActiveMode();
}

void AppDelegate::cleanInitialVideoMode()
{
    cleanImage();
    // Also reached when no video could start; moviePlayer is then false and the player is not
    // touched.
    if (moviePlayer && Platform)
    {
        Platform->PauseVideo();
        Platform->RemoveVideo();
    }
    moviePlayer = false;
}

// ---------------------------------------------------------------------------
// Active mode

void AppDelegate::startGameActiveMode()
{
    // The mode changes even without a game thread, so touches are no longer taken by the launch
    // stages.
    Mode = MODE_ACTIVE;
    GameConsole::Print(1, 4, "Launch: active mode");
    if (!Game)
        return;
    // The view's first start phase: the engine and the game start; the
    // second: the game thread runs its frames.
    if (glView)
    {
        glView->initGamePhase1(OSVersion.c_str());
        glView->initGamePhase2();
    }
    Game->PostLanguage(Language.c_str());
    // The view's traits: no force touch on this host.
    if (glView)
        glView->traitCollectionDidChange(false);
    if (Active)
        startAnimation();
}

// ---------------------------------------------------------------------------
// Push notifications

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const uint8_t* token, size_t length)
{
    // The cast matches %d, which expects an int where length is a size_t.
    GameConsole::Print(0, 2, "[Push] Device token received (%d).", static_cast<int>(length));
    std::string text;
    char digits[3];
    // Two uppercase digits per byte: 0x0A and 0xFF become "0AFF". A null token gives empty text,
    // which is still sent.
    for (size_t i = 0; token && i < length; ++i)
    {
        std::snprintf(digits, sizeof(digits), "%02X", token[i]);
        text += digits;
    }
    PushNotifications::SendPushDeviceToken(PushNotifications::GetProductCode().c_str(), text.c_str(), false);
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(int code, const char* description)
{
    GameConsole::Print(0, 2, "[Push] Failed to register for push notifications. Error: %d (%s)", code,
                       description ? description : "");
}

void AppDelegate::applicationDidReceiveRemoteNotification()
{
    GameConsole::Print(0, 2, "[Push] Notification received.");
}

uint32_t AppDelegate::userNotificationCenterWillPresentNotification(const char* userInfo)
{
    GameConsole::Print(0, 2, "User Info : %s", userInfo ? userInfo : "");
    return PRESENT_BADGE_SOUND_ALERT;
}

void AppDelegate::userNotificationCenterDidReceiveNotificationResponse(const char* userInfo)
{
    GameConsole::Print(0, 2, "User Info : %s", userInfo ? userInfo : "");
}

// ---------------------------------------------------------------------------
// The game's delegate

bool OstrakAppDelegate::applicationDidFinishLaunchingWithOptions(GameThread* game, double now)
{
    // The view flags are set before the base launch creates the view. The product code must
    // precede the registration, because a stored token is answered within that call and the answer
    // reads the code. This happens before Game is set, so the token handler must not rely on it.
    EAGLView::SetStencilFlag(true);
    SecondFramebufferFlag = true;
    EAGLView::SetSRGBDrawableFlag(true);
    PushNotifications::SetProductCode("VLMK");
    RatePrompt::SetApplicationName("Vellmark");
    if (PushNotificationSystemHelper* helper = PushNotificationSystemHelper::Get())
        helper->registerForPushNotifications(this, DeviceTokenHex);
    return AppDelegate::applicationDidFinishLaunchingWithOptions(game, now);
}

// ---------------------------------------------------------------------------
// Push registration

namespace
{
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Other characters count as zero rather than failing, so "G1" decodes to 0x01.
    return 0;
}
}  // namespace

PushNotificationSystemHelper* PushNotificationSystemHelper::Get()
{
    // Constructed on the first call and kept until the program exits; callers must not delete the
    // returned pointer.
    static PushNotificationSystemHelper helper;
    return &helper;
}

void PushNotificationSystemHelper::registerForPushNotifications(AppDelegate* delegate,
                                                                const std::string& deviceTokenHex)
{
    GameConsole::Print(0, 2, "[Push] Registering...");
    if (!delegate || deviceTokenHex.empty())
        return;
    // The platform's token is bytes; the setting holds them as hexadecimal
    // text (at most 256 bytes of token).
    std::vector<uint8_t> token;
    const size_t length = deviceTokenHex.size() < 512 ? deviceTokenHex.size() : 512;
    // Reads whole pairs only: "ABC" gives the single byte 0xAB and the odd last digit is dropped.
    for (size_t i = 0; i + 1 < length; i += 2)
        token.push_back(static_cast<uint8_t>(HexDigit(deviceTokenHex[i]) * 16 + HexDigit(deviceTokenHex[i + 1])));
    // The bytes live in a local vector, so the delegate may use the pointer only during this call.
    delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(token.data(), token.size());
}

void PushNotificationSystemHelper::unregisterForPushNotifications()
{
    GameConsole::Print(0, 2, "[Push] Unregistering...");
}
