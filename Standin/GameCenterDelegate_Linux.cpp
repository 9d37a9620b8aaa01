// The Game Center delegate on this host: views are stand-ins presented on the
// window's root view controller, the screen recorder is the stand-in that
// encodes the presented frames, and a recording's preview is played back full
// screen by the engine's video engine.
#include "iPhone/GameCenterDelegate.h"

#include <cstdint>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Renderer/BrenilPresentRate.h"
#include "Engine/Sound/VideoEngine.h"
#include "Standin/GameCenterRequests_Linux.h"
#include "Standin/ScreenRecorder_Standin.h"
#include "iPhone/GameThread.h"

namespace
{
const char* const RECORDING_NAME = "GameplayRecording";

PlatformViewController& RootViewController()
{
    // Built on first use and kept until the program exits, so it outlives any delegate that points
    // at it.
    static PlatformViewController root(PlatformViewController::ROOT);
    return root;
}

// Game thread: starts the preview's video, full screen and once, and tells
// the delegate which play it is.
void PlayPreviewOnGameThread(Thread& thread, uint32_t argument)
{
    (void)argument;
    // The message carries the delegate's address as its only data, written by displayRecording. A
    // failed read or a zero address starts nothing.
    uint64_t address = 0;
    if (!thread.ReadMessageData(&address, sizeof(address)) || !address)
        return;
    GameCenterDelegate* delegate = reinterpret_cast<GameCenterDelegate*>(static_cast<uintptr_t>(address));
    // The main thread can replace or delete the preview, so the lock is held from reading the
    // pointer until the play has started.
    std::lock_guard<std::recursive_mutex> lock(delegate->Lock);
    const PreviewViewController* preview = delegate->RecordPreviewViewController;
    if (!preview)
        return;
    gVideoEngine.Play(preview->Name.c_str(), preview->Folder.c_str(), true, false, 1.0f);
    // The count read just after Play is the number of this play; PollPreview compares it with the
    // stop count.
    delegate->OnPreviewPlayStarted(gVideoEngine.GetPlayCount());
}
}  // namespace

void ChallengeDelegate::localPlayerDidReceiveChallenge(const char* message)
{
    GameConsole::Print(0, 2, "localPlayerDidReceiveChallenge with message: %s", message ? message : "(null)");
}

void ChallengeDelegate::localPlayerDidCompleteChallenge(const char* message)
{
    GameConsole::Print(0, 2, "localPlayerDidCompleteChallenge with message: %s", message ? message : "(null)");
}

void ChallengeDelegate::remotePlayerDidCompleteChallenge(const char* message)
{
    GameConsole::Print(0, 2, "remotePlayerDidCompleteChallenge with message: %s", message ? message : "(null)");
}

GameCenterDelegate::GameCenterDelegate(bool multiplayerAvailable, const std::string& recordingFolder)
    : RecordingFolder(recordingFolder)
{
    if (multiplayerAvailable)
        MyChallengeDelegate = new ChallengeDelegate();
}

GameCenterDelegate::~GameCenterDelegate()
{
    // ShownView may be the recording's preview, which is deleted on its own below; skipping it
    // here avoids deleting it twice.
    if (ShownView && ShownView != RecordPreviewViewController)
        delete ShownView;
    // The root controller outlives this object, so its link to the view must be cleared.
    if (TempViewController)
        TempViewController->Presented = nullptr;
    delete RecordPreviewViewController;
    delete MyChallengeDelegate;
}

void GameCenterDelegate::pauseApp(bool pause)
{
    // The lock is recursive because presentSignIn and the finish handlers call this while already
    // holding it.
    std::lock_guard<std::recursive_mutex> lock(Lock);
    // Pauses are not counted: a second pause is ignored and a single resume ends both.
    if (pause == AppPaused)
        return;
    AppPaused = pause;
    GameConsole::Print(0, 2, pause ? "GC pause" : "GC resume");
    // The application delegate's onSubViewAdded / onSubViewRemoved.
    GameCenterRequests::Post([pause] {
        // Runs later, on the main thread, and looks the game thread up at that moment. The request
        // captures only the flag, not the delegate.
        if (GameThread* game = GameThread::GetCurrent())
        {
            if (pause)
                game->PauseOrOverlayOn(true);
            else
                game->ResumeOrOverlayOff(true);
        }
    });
}

// Called with Lock held and no view up. Dismiss later deletes the view unless it is the
// recording's preview. A non-null TempViewController is what marks a view as being shown.
void GameCenterDelegate::Present(PlatformViewController* view, bool fullScreen)
{
    view->FullScreen = fullScreen;
    TempViewController = &RootViewController();
    TempViewController->Presented = view;
    ShownView = view;
}

// Called with Lock held. The recording's preview is only taken down, not deleted, so it can be
// displayed again.
void GameCenterDelegate::Dismiss()
{
    if (TempViewController)
        TempViewController->Presented = nullptr;
    if (ShownView && ShownView != RecordPreviewViewController)
        delete ShownView;
    ShownView = nullptr;
    TempViewController = nullptr;
}

PlatformViewController* GameCenterDelegate::GetShownView()
{
    std::lock_guard<std::recursive_mutex> lock(Lock);
    return ShownView;
}

void GameCenterDelegate::displayAchievements()
{
    std::lock_guard<std::recursive_mutex> lock(Lock);
    // One view at a time: a request made while another is up is dropped.
    if (TempViewController)
        return;
    Present(new PlatformViewController(PlatformViewController::ACHIEVEMENTS), false);
    // The stand-in's view has nothing to show: its player closes it at once.
    GameCenterRequests::Post([this] { achievementViewControllerDidFinish(); });
}

void GameCenterDelegate::displayLeaderboards(const char* category)
{
    (void)category;
    std::lock_guard<std::recursive_mutex> lock(Lock);
    if (TempViewController)
        return;
    Present(new PlatformViewController(PlatformViewController::LEADERBOARDS), false);
    // Posted rather than called, so this method returns with the view still presented.
    GameCenterRequests::Post([this] { leaderboardViewControllerDidFinish(); });
}

void GameCenterDelegate::achievementViewControllerDidFinish()
{
    std::lock_guard<std::recursive_mutex> lock(Lock);
    Dismiss();
    // Does nothing if the app was not paused, as with leaderboards opened without a pause.
    pauseApp(false);
}

void GameCenterDelegate::leaderboardViewControllerDidFinish()
{
    std::lock_guard<std::recursive_mutex> lock(Lock);
    Dismiss();
    pauseApp(false);
}

void GameCenterDelegate::presentSignIn(bool withView)
{
    std::lock_guard<std::recursive_mutex> lock(Lock);
    // Without a view the player needs no dialog, so any pause left by an earlier view ends here.
    if (!withView)
    {
        pauseApp(false);
        return;
    }
    // The app is paused even when another view is already up; only the sign-in view itself is left
    // out then.
    pauseApp(true);
    if (!TempViewController)
        Present(new PlatformViewController(PlatformViewController::SIGN_IN), false);
}

void GameCenterDelegate::startScreenRecording()
{
    std::lock_guard<std::recursive_mutex> lock(Lock);
    GameConsole::Print(0, 2, "[ReplayKit] startScreenRecording");
    // The microphone is not part of this host's recording: the file's sound
    // is the game's mixed sound.
    const uint32_t rate = BrenilPresentRate::Get();
    std::string error;
    // Each recording goes to the same file name in the folder. A present rate of 0 becomes 30
    // frames per second, while 60 stays 60.
    if (!ScreenRecorderStandin::StartRecording(RecordingFolder + "/" + RECORDING_NAME + ".ogv", rate ? rate : 30u,
                                               error))
    {
        GameConsole::Print(0, 2, "startScreenRecording: %s", error.c_str());
        return;
    }
    // Set only after the recorder has started. The flag is atomic, so isCurrentlyRecording reads
    // it without the lock.
    IsRecording.store(true);
}

void GameCenterDelegate::stopScreenRecording()
{
    std::lock_guard<std::recursive_mutex> lock(Lock);
    GameConsole::Print(0, 2, "[ReplayKit] stopScreenRecording");
    const std::string folder = RecordingFolder;
    // The result takes two steps: the recorder calls the handler, which posts a request that
    // installs the preview on the main thread. The request copies the values it needs because it
    // runs after the handler has returned.
    const bool stopping = ScreenRecorderStandin::StopRecording(
        [this, folder](bool ok, const std::string& path, uint32_t frames, const std::string& error) {
            (void)path;
            // The recorder's handler: the preview arrives on the main thread.
            GameCenterRequests::Post([this, folder, ok, frames, error] {
                // The outer lock is gone by the time this request runs, so it takes its own.
                std::lock_guard<std::recursive_mutex> guard(Lock);
                if (!ok)
                {
                    GameConsole::Print(0, 2, "stopScreenRecording: %s", error.c_str());
                    return;
                }
                GameConsole::Print(0, 2, "[ReplayKit] recording of %u frames ready", frames);
                // The delegate is the preview's delegate: previewControllerDidFinish.
                if (RecordPreviewViewController && ShownView == RecordPreviewViewController)
                    Dismiss();
                // If the old preview was on screen, the Dismiss above has already cleared the
                // pointers to it. For a first recording the pointer is null and the delete does
                // nothing.
                delete RecordPreviewViewController;
                RecordPreviewViewController = new PreviewViewController(folder, RECORDING_NAME, frames);
                // Cleared last, so on success the recording counts as running until its preview
                // exists.
                IsRecording.store(false);
            });
        });
    if (!stopping)
        GameConsole::Print(0, 2, "stopScreenRecording: %s", "No recording is in progress");
}

void GameCenterDelegate::displayRecording()
{
    {
        std::lock_guard<std::recursive_mutex> lock(Lock);
        GameConsole::Print(0, 2, "[ReplayKit] displayRecording");
        if (!RecordPreviewViewController || TempViewController)
            return;
        Present(RecordPreviewViewController, true);
        // Zero means that no play is known yet. Without this reset, the number of an earlier play,
        // already stopped, would make PollPreview close the new preview at once.
        PreviewPlay.store(0);
        PreviewShown = true;
    }
    // Posted outside the lock: the game thread takes it to start the video.
    GameThread* game = GameThread::GetCurrent();
    if (!game || !game->IsRunning())
        return;
    // Widened to 64 bits so that the size written matches what PlayPreviewOnGameThread reads,
    // whatever the pointer size.
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    if (game->BeginFunctionCall(&PlayPreviewOnGameThread, 0, sizeof(address)))
        game->WriteMessageData(&address, sizeof(address));
    game->EndMessage();
}

void GameCenterDelegate::OnPreviewPlayStarted(int32_t play) { PreviewPlay.store(play); }

void GameCenterDelegate::PollPreview()
{
    std::lock_guard<std::recursive_mutex> lock(Lock);
    const int32_t play = PreviewPlay.load();
    // The preview ends once the engine has stopped as many plays as had started with this one.
    // With play 3, a stop count of 2 keeps it open, and 3 or more closes it.
    if (PreviewShown && play > 0 && gVideoEngine.GetStopCount() >= play)
        previewControllerDidFinish();
}

void GameCenterDelegate::previewControllerDidFinish()
{
    std::lock_guard<std::recursive_mutex> lock(Lock);
    // The second test matters when there is no preview and no view: both pointers are then null
    // and compare equal.
    if (ShownView == RecordPreviewViewController && ShownView)
        Dismiss();
    PreviewShown = false;
    PreviewPlay.store(0);
}

bool GameCenterDelegate::isRecordingSupported() { return ScreenRecorderStandin::IsAvailable(); }

bool GameCenterDelegate::isCurrentlyRecording() { return IsRecording.load(); }

bool GameCenterDelegate::isRecordingPreviewAvailabe()
{
    // The main thread swaps the preview under this lock, so the pointer is read under it too.
    std::lock_guard<std::recursive_mutex> lock(Lock);
    return RecordPreviewViewController != nullptr;
}

void GameCenterDelegate::notificationReceived() { GameConsole::Print(0, 2, "[gc] notificationReceived"); }

void GameCenterDelegate::screenRecorderDidStopRecordingWithError(const char* error) { (void)error; }

void GameCenterDelegate::screenRecorderDidChangeAvailability() {}
