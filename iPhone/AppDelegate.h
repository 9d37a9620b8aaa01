// The application delegate: the platform's main thread. It runs the launch
// (the splash images, the intro videos, then the active mode that starts the
// game thread in its two phases) and turns the application's lifecycle into
// the game thread's posting operations. It never calls into the engine.
//
// What the delegate needs of the platform (its bundle's files, the view that
// shows the splash image, the intro-video player, the framebuffer and the
// cloud store) it reaches through AppDelegatePlatform; times come from the
// caller (seconds of any monotonic clock), so a test drives the launch on a
// clock of its own. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class EAGLView;
class GameThread;

// The platform side of the delegate: the view, its splash view and the
// intro-video player.
class AppDelegatePlatform
{
public:
    virtual ~AppDelegatePlatform() = default;
    // Whether the bundle holds a file (the path is the bundle's folder, "/"
    // and the file's name).
    virtual bool FileExists(const std::string& path) = 0;
    // The splash view: shows the image file over the view (false when it
    // does not load), turned a quarter turn into the landscape view when
    // `rotated`; its opacity; its removal.
    virtual bool ShowSplashImage(const std::string& path, bool rotated) = 0;
    virtual void SetSplashAlpha(float alpha) = 0;
    virtual void RemoveSplashImage() = 0;
    // The intro-video player, full screen over the view: a new player for the
    // file (false when the platform cannot play it), pause and resume, and
    // its removal. The platform reports the end of a video through
    // AppDelegate::playerPlaybackDidFinish.
    virtual bool PlayVideo(const std::string& path) = 0;
    // After a PlayVideo that failed: for a file that is there but cannot be
    // played, its name and why ("Start.ogv: no Theora stream"); empty when
    // the file is missing.
    virtual std::string GetVideoRefusal() const { return std::string(); }
    virtual void PauseVideo() = 0;
    virtual void ResumeVideo() = 0;
    virtual void RemoveVideo() = 0;
    // The view's OpenGL ES framebuffer (nothing while the Metal device is in
    // use) and the cloud key-value store's synchronisation.
    virtual void CreateFramebuffer() = 0;
    virtual void DestroyFramebuffer() = 0;
    virtual void SynchronizeCloudStore() = 0;
    // The application's local notifications and its icon's badge: whether
    // it supports them (this host's application does, with nothing to
    // cancel and no icon to show a badge on), the cancel of every local
    // notification and the badge's number.
    virtual bool SupportsLocalNotifications() { return true; }
    virtual void CancelAllLocalNotifications() {}
    virtual void SetApplicationIconBadgeNumber(int32_t number) { (void)number; }
};

class AppDelegate;

// The root view controller: landscape only.
class MainViewController
{
public:
    MainViewController() = default;
    // Without a nib (none on any platform here): no game thread.
    void initWithNibName(const char* nibName, const char* bundle)
    {
        (void)nibName, (void)bundle;
        GamePtr = nullptr;
    }
    void setGameThread(GameThread* game) { GamePtr = game; }
    // Forwarded to the application delegate.
    void willRotateToInterfaceOrientation(AppDelegate* delegate, uint32_t orientation, double duration);
    void didRotateFromInterfaceOrientation(AppDelegate* delegate, uint32_t orientation);
    GameThread* GetGameThread() const { return GamePtr; }
    // Landscape left and right (mask 24); the two landscape orientations only.
    static uint32_t supportedInterfaceOrientations() { return ORIENTATION_MASK_LANDSCAPE; }
    static bool shouldAutorotate() { return true; }
    static bool shouldAutorotateToInterfaceOrientation(uint32_t orientation);
    static bool prefersStatusBarHidden() { return true; }
    // The drawable a window of the size keeps: landscape (the longer side
    // across).
    static void GetLandscapeSize(uint32_t& width, uint32_t& height);

    static const uint32_t ORIENTATION_LANDSCAPE_LEFT = 4;   // bit 4 of the masks
    static const uint32_t ORIENTATION_LANDSCAPE_RIGHT = 3;  // bit 3
    static const uint32_t ORIENTATION_MASK_LANDSCAPE = 24;
    static const uint32_t ORIENTATION_MASK_ALL = 30;

private:
    GameThread* GamePtr = nullptr;
};

// The application window. Another window taking the key status (a system
// alert, a Game Center view) counts as an overlay of the game: the window
// asks the delegate for onSubViewAdded when it loses the key status, and
// for onSubViewRemoved when it takes it back.
class MyWindow
{
public:
    // initWithFrame: not paused.
    explicit MyWindow(AppDelegate* delegate) : Delegate(delegate) {}
    void resignKeyWindow();
    void becomeKeyWindow();
    bool paused = false;

private:
    AppDelegate* Delegate;
};

class AppDelegate
{
public:
    enum : uint32_t
    {
        MODE_LAUNCHING = 0,
        MODE_IMAGE = 1,
        MODE_VIDEO = 2,
        MODE_ACTIVE = 3,
    };
    static constexpr float SPLASH_ALPHA_STEP = 0.02f;
    // The audio session's interruption listener waits this long before it
    // deactivates the session, and after it has activated it again.
    static constexpr uint32_t AUDIO_INTERRUPTION_WAIT_MS = 250;
    static constexpr double SPLASH_TICK = 1.0 / 60.0;
    static constexpr double SPLASH_HOLD = 1.0;
    // Intro videos tried at most ("Start.mp4" to "Start99.mp4").
    static constexpr uint32_t MAX_VIDEOS = 100;

    // init: no game thread, mode 0.
    AppDelegate();
    virtual ~AppDelegate();

    // The platform, the bundle's folder, the drawable size, the OS version
    // and the system language code, before the launch.
    void SetPlatform(AppDelegatePlatform* platform, const std::string& bundle, uint32_t width, uint32_t height,
                     const std::string& osVersion, const std::string& language);

    // The launch (at `now`): false, with "Game init error! Game thread not
    // set!", without a game thread; otherwise the audio session with its
    // interruption listener, the view and its controller, then the splash
    // images, else the intro videos, else the active mode; last, the
    // windows' visibility is observed.
    virtual bool applicationDidFinishLaunchingWithOptions(GameThread* game, double now);

    // Lifecycle: the window's focus, minimise and restore, memory warnings
    // and close.
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidReceiveMemoryWarning();
    void applicationWillTerminate();
    static uint32_t supportedInterfaceOrientationsForWindow() { return MainViewController::ORIENTATION_MASK_ALL; }
    void willRotateToInterfaceOrientation(uint32_t orientation, double duration) { (void)orientation, (void)duration; }
    void didRotateFromInterfaceOrientation(uint32_t orientation) { (void)orientation; }
    // The window's visibility notifications: logged.
    void aWindowBecameVisible(const char* window);
    void aWindowBecameHidden(const char* window);
    // The platform's notification that a window became visible or hidden:
    // to the two above once the launch observes them.
    void windowVisibilityChanged(const char* window, bool visible);
    bool IsObservingWindows() const { return ObservingWindows; }
    // The audio session's interruption listener (the platform calls it with
    // the delegate as its client data): an interruption's beginning waits
    // AUDIO_INTERRUPTION_WAIT_MS, then deactivates the session and suspends
    // the game's sound; its end activates the session, resumes the sound,
    // then waits. Called where the game thread's posts may be made (the
    // main thread).
    static void audioSessionInterruptionListener(void* delegate, uint32_t interruptionState);
    void audioSessionInterruption(uint32_t interruptionState);
    // The body of the thread detached at launch.
    static void emptyThread() {}
    // Another window takes the key status (an overlay of the game) / ours
    // takes it back.
    void onSubViewAdded();
    void onSubViewRemoved();

    // A touch: in image mode onImageClick, in video mode onVideoClick, and
    // true; false in the other modes (the game takes it).
    bool onTouchesBegan();
    // A game controller's A button: advances an intro video.
    bool onControllerButtonA();

    // Runs the splash ticks that are due by `now`.
    void RunTimers(double now);

    // Splash image mode.
    bool startInitialImageMode(double now);
    bool fadeOutLaunchImage(double now);
    bool setLaunchImage(const char* name);
    void tickInitialImageMode(double now);
    void cleanInitialImageMode();
    void cleanImage();
    void onImageClick();
    // Intro video mode.
    bool startInitialVideoMode();
    bool playTovakVideo();
    void onVideoClick();
    void playerPlaybackDidFinish();
    void onFinishVideo();
    void cleanInitialVideoMode();
    // Active mode: the game thread's two start phases, the language, then the
    // animation when active.
    virtual void startGameActiveMode();

    // Push notifications: the platform's answers to the registration.
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const uint8_t* token, size_t length);
    void applicationDidFailToRegisterForRemoteNotificationsWithError(int code, const char* description);
    void applicationDidReceiveRemoteNotification();
    // A notification while the game is in front: presented with badge,
    // sound and alert (the options returned).
    uint32_t userNotificationCenterWillPresentNotification(const char* userInfo);
    void userNotificationCenterDidReceiveNotificationResponse(const char* userInfo);
    static const uint32_t PRESENT_BADGE_SOUND_ALERT = 7;

    // The splash image file for a drawable size: its suffix and whether it
    // is a portrait image turned into the landscape view; null when the size
    // has none.
    static const char* GetLaunchImageSuffix(uint32_t width, uint32_t height, bool& rotated);
    // The intro video of an index: "Start.mp4", "Start01.mp4", ...
    static std::string GetVideoName(uint32_t index);

    // The state, by the names the launch uses.
    GameThread* Game = nullptr;
    bool Active = false;
    uint32_t Mode = MODE_LAUNCHING;
    bool VideoClicked = false;
    // The splash image shown ("" when none).
    std::string SplashScreenFadeView;
    float SplashScreenAlpha = 0.0f;
    uint32_t SplashScreenMode = 0;
    uint32_t VideoIndex = 0;
    MainViewController* viewController = nullptr;
    MyWindow* window = nullptr;
    EAGLView* glView = nullptr;
    // Whether the intro-video player exists.
    bool moviePlayer = false;

    // The next splash tick, or a negative time when none is scheduled.
    double GetNextTick() const { return NextTick; }
    bool IsFramebufferCreated() const { return FramebufferCreated; }
    bool IsAnimating() const { return Animating; }

protected:
    // The listener's waits: the calling thread sleeps.
    virtual void SleepMilliseconds(uint32_t milliseconds);
    // The view's start and stop of its animation (resume and pause of the
    // game thread) and its framebuffer.
    void startAnimation();
    void stopAnimation();
    void EndImageMode(double now);

    AppDelegatePlatform* Platform = nullptr;
    std::string Bundle;
    uint32_t Width = 1, Height = 1;
    std::string OSVersion;
    std::string Language;
    double NextTick = -1.0;
    bool FramebufferCreated = false;
    bool Animating = false;
    bool ObservingWindows = false;
};

// The game's delegate: the launch preparation (the view's stencil and sRGB
// drawable flags, the product code of the push registration, the rating
// prompt's application name, the registration itself), then the launch.
class OstrakAppDelegate : public AppDelegate
{
public:
    bool applicationDidFinishLaunchingWithOptions(GameThread* game, double now) override;
    // The device token this host stands in for the platform's (hexadecimal
    // text; empty: none), handed over once the registration is asked for.
    void SetDeviceToken(const std::string& hex) { DeviceTokenHex = hex; }

private:
    std::string DeviceTokenHex;
    // Set with the other two; nothing reads it (the depth renderbuffer is
    // always made).
    bool SecondFramebufferFlag = false;
};

// Push-notification registration: one object, created at start-up. On this
// host the platform's permission prompt and token come from the host's
// settings: a registration with a token hands it to the delegate's
// application:didRegisterForRemoteNotificationsWithDeviceToken:.
class PushNotificationSystemHelper
{
public:
    static PushNotificationSystemHelper* Get();
    // Logs "[Push] Registering..."; with the delegate and a token (hex text)
    // the platform's answer follows at once.
    void registerForPushNotifications(AppDelegate* delegate, const std::string& deviceTokenHex);
    // Logs "[Push] Unregistering...".
    void unregisterForPushNotifications();
};
