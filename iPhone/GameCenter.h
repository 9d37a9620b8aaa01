// GameCenter: the platform's online-player service (sign-in, achievements,
// the achievements view) and its screen recording, as the engine and the game
// call them on the game thread. The achievements Game Center reports as
// completed reach the game with game-thread message 37: the list is rebuilt
// aside and handed over when the game thread handles that message, so its
// readers never see it change under them.
//
// This host has no Game Center: every operation does nothing (or answers
// false or 0) unless the host enables the local fake, which signs the player
// in at once and keeps completed achievements in a file of the documents
// directory. Views the service shows count as overlays of the game (13 when
// shown, 14 when closed); the delegate (GameCenterDelegate) shows them on the
// platform's main thread, which runs its requests from RunMainThreadRequests.
// Screen recording is the screen recorder stand-in's: the presented frames
// and the mixed sound go into "GameplayRecording.ogv" of the documents
// directory, whose preview the video engine plays full screen.
#pragma once

#include <cstdint>

class GameCenterDelegate;

class GameCenter
{
public:
    // Init sets the availability flags (Game Center: the fake is enabled;
    // recording: the record encoder is there), logs "[ReplayKit] API
    // available" or "... not available" and, with Game Center, creates the
    // delegate. Close finishes a running recording and releases the delegate.
    static void Init();
    static void Close();
    // The delegate Init created, null without Game Center.
    static GameCenterDelegate* GetDelegate();

    // Game thread.
    static void AuthenticateAsync();
    static void ReportAchievement(const char* name, bool showBanner);
    static void ReportAchievementWithPercent(const char* name, bool showBanner, double percent);
    static void SendAchievement(const char* name, bool showBanner, double percent);
    static void ShowAchievements();
    static uint32_t GetUnlockedAchievementCount();
    // The identifier at the index ("" outside the list).
    static const char* GetUnlockedAchievement(uint32_t index);
    // Whether Game Center is there and the local player signed in.
    static bool IsAuthenticated();
    static uint32_t GetAvatarDataSize();
    static bool ReadAvatarData(void* buffer, uint32_t size);
    static void StartGameplayRecording();
    static void StopGameplayRecording();
    static void DisplayGameplayRecording();
    static bool IsRecordingSupported();
    static bool IsRecordingPreviewAvailable();
    static bool IsCurrentlyRecording();
    // The matchmaking interface; nothing on this platform.
    static void OpenMatchmakingUI(bool show);
    // Message 37 (game thread): takes the list rebuilt by the last sign-in.
    static void TakeRetrievedAchievements();

    // Host (main thread): the local fake, keeping its achievements in
    // "GameCenterAchievements.txt" of the directory; DisableFake signs out.
    static void EnableFake(const char* documentsDirectory);
    static void DisableFake();
    static bool IsFakeEnabled();
    // Main thread: runs the requests the service made of it (view overlays,
    // the post of message 37) in order.
    static void RunMainThreadRequests();
    // Reports sent to the service since it was enabled.
    static uint32_t GetSentReportCount();
    // Waits (bounded, up to the milliseconds given) until no sign-in runs.
    static bool WaitForSignIn(uint32_t milliseconds);
    // Game thread: every identifier the game asked to report (complete or
    // not, signed in or not), in order, since the last clear; the stand-in
    // records them whether or not anything is sent.
    static uint32_t GetRequestedReportCount();
    static const char* GetRequestedReport(uint32_t index);
    static void ClearRequestedReports();
    // Game thread: how often the achievements view was asked for since the
    // last clear (shown or not).
    static uint32_t GetAchievementsViewRequestCount();
    static void ClearAchievementsViewRequests();
    // Game thread: replaces the list of achievements the service reports as
    // completed (at most 1024 identifiers, as the sign-in would hand over).
    static void InjectUnlockedAchievements(const char* const* identifiers, uint32_t count);
    // The local player's challenge events as the service delivers them (any
    // thread): they go to the challenge-event handler's delegate, which the
    // sign-in makes the delegate's MyChallengeDelegate; before a sign-in,
    // without Game Center or without multiplayer nobody takes them (false).
    enum ChallengeEvent
    {
        CHALLENGE_RECEIVED,
        CHALLENGE_COMPLETED,
        CHALLENGE_COMPLETED_BY_REMOTE_PLAYER,
    };
    static bool DeliverChallengeEvent(ChallengeEvent event, const char* message);
    // Game thread: a test's answers to the three recording queries
    // (supported, recording, preview available) in place of the delegate's;
    // all false takes the delegate's again.
    static void SetRecordingStandin(bool supported, bool recording, bool previewAvailable);
};
