// GameCenterDelegate: the platform object behind GameCenter that shows its
// views (sign-in, achievements, leaderboards, the recording's preview), turns
// a shown view into an overlay of the game, and drives the screen recorder.
// Its methods run on the platform's main thread unless noted; pauseApp and
// the main-thread requests of GameCenter are serialised by its lock.
// ChallengeDelegate receives the challenge events of the local player.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// A presentable view: the window's root view controller presents one other
// view controller at a time.
struct PlatformViewController
{
    enum Kind
    {
        ROOT,
        SIGN_IN,
        ACHIEVEMENTS,
        LEADERBOARDS,
        RECORD_PREVIEW,
    };
    explicit PlatformViewController(Kind kind) : ViewKind(kind) {}
    Kind ViewKind;
    PlatformViewController* Presented = nullptr;  // not owned
    bool FullScreen = false;
};

// The preview of a finished recording: its file in the documents folder,
// played back full screen by the engine's video engine.
struct PreviewViewController : PlatformViewController
{
    PreviewViewController(const std::string& folder, const std::string& name, uint32_t frames)
        : PlatformViewController(RECORD_PREVIEW), Folder(folder), Name(name), Frames(frames)
    {
    }
    std::string Folder;  // absolute
    std::string Name;    // without ".ogv"
    uint32_t Frames;
};

class ChallengeDelegate
{
public:
    // Each logs the challenge's message.
    void localPlayerDidReceiveChallenge(const char* message);
    void localPlayerDidCompleteChallenge(const char* message);
    void remotePlayerDidCompleteChallenge(const char* message);
};

class GameCenterDelegate
{
public:
    // initWithMultiplayerAvailable: clears the members; with multiplayer
    // creates MyChallengeDelegate. Recordings are written as
    // "<recordingName>.ogv" into the folder.
    GameCenterDelegate(bool multiplayerAvailable, const std::string& recordingFolder);
    ~GameCenterDelegate();
    GameCenterDelegate(const GameCenterDelegate&) = delete;
    GameCenterDelegate& operator=(const GameCenterDelegate&) = delete;

    // Any thread, under the lock: a change of AppPaused logs "GC pause" or
    // "GC resume" and has the application delegate add or remove the
    // game's overlay on the main thread (game-thread message 13 or 14).
    void pauseApp(bool pause);

    // Views; only when none is shown.
    void displayAchievements();
    void displayLeaderboards(const char* category);
    void achievementViewControllerDidFinish();
    void leaderboardViewControllerDidFinish();
    // The sign-in handler with the platform's sign-in view (or none).
    void presentSignIn(bool withView);

    // Recording.
    void startScreenRecording();
    void stopScreenRecording();
    void displayRecording();
    void previewControllerDidFinish();
    // Accessors (any thread).
    bool isRecordingSupported();
    bool isCurrentlyRecording();
    bool isRecordingPreviewAvailabe();

    void notificationReceived();
    void screenRecorderDidStopRecordingWithError(const char* error);
    void screenRecorderDidChangeAvailability();

    // Main thread, every pass: a preview whose video has ended is finished
    // (the platform's preview reports its "Done").
    void PollPreview();
    // Game thread: the preview's video was handed to the video engine as
    // its play of that count.
    void OnPreviewPlayStarted(int32_t play);
    // Main thread: the shown view, null when none.
    PlatformViewController* GetShownView();

    // The members, in the platform object's order.
    PlatformViewController* TempViewController = nullptr;
    bool AppPaused = false;
    std::atomic<bool> IsRecording{false};
    PreviewViewController* RecordPreviewViewController = nullptr;  // owned
    ChallengeDelegate* MyChallengeDelegate = nullptr;             // owned

    std::recursive_mutex Lock;

private:
    void Present(PlatformViewController* view, bool fullScreen);
    void Dismiss();

    std::string RecordingFolder;
    PlatformViewController* ShownView = nullptr;  // owned, except the preview
    // The video engine's play count once the game thread has started the
    // preview's video (0 before).
    std::atomic<int32_t> PreviewPlay{0};
    bool PreviewShown = false;
};
