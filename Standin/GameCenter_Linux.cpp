// Linux stand-in for Game Center: off unless the host enables its local fake.
// The fake's sign-in runs on a serial worker of its own ("gcQueue"); what the
// device does on its main thread (the delegate's views and recording steps)
// is queued for the host's main thread.
#include "iPhone/GameCenter.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/GameConsole.h"
#include "Core/InputStream.h"
#include "Core/Memory.h"
#include "Standin/GameCenterRequests_Linux.h"
#include "Standin/MainThreadRequests_Linux.h"
#include "Standin/ScreenRecorder_Standin.h"
#include "iPhone/GameCenterDelegate.h"
#include "iPhone/GameThread.h"

namespace
{
const char* const ACHIEVEMENT_FILE = "GameCenterAchievements.txt";
const size_t MAX_ACHIEVEMENTS = 1024;
const size_t MAX_IDENTIFIER = 127;

std::mutex gMutex;
std::condition_variable gSignInDone;
bool gFake = false;
bool gAuthenticated = false;
bool gSignInRunning = false;
std::string gDirectory;
uint32_t gSentReports = 0;
std::vector<std::string> gRetrieved;  // rebuilt by a sign-in, not yet handed over
bool gRetrievedPending = false;
MainThreadRequests gMainThreadRequests;
std::thread gQueue;

// The GameCenter object. The availability flags and the delegate are set by
// Init (game thread) and cleared by Close; UnlockedAchievements is the game
// thread's, handed over from the sign-in's list at message 37.
struct GameCenterState
{
    bool GameCenterAvailable = false;   // the fake's local player is there
    bool MultiplayerAvailable = false;  // and its loopback match
    bool RecordingAvailable = false;    // the record encoder is there
    std::vector<std::string> UnlockedAchievements;
};
GameCenterState gState;
GameCenterDelegate* gDelegate = nullptr;
// The fake local player's challenge-event handler: its delegate, set by the
// sign-in (under gMutex).
ChallengeDelegate* gChallengeHandlerDelegate = nullptr;

// Game thread only.
std::vector<std::string> gRequestedReports;
uint32_t gViewRequests = 0;

// A test's answers for the recording queries, in place of the delegate's.
struct RecordingAnswers
{
    bool Set = false, Supported = false, Recording = false, Preview = false;
};
RecordingAnswers gRecordingAnswers;

// Under gMutex: the completed achievements of the file, bounded.
std::vector<std::string> ReadCompleted()
{
    std::vector<std::string> list;
    // A named pipe in the file's place is refused, not waited on; no line
    // grows past an identifier, and no more bytes are read than the list holds.
    FILE* file = OpenRegularFileForReading((gDirectory + "/" + ACHIEVEMENT_FILE).c_str());
    if (!file)
        return list;
    std::string line;
    bool tooLong = false;
    size_t budget = MAX_ACHIEVEMENTS * (MAX_IDENTIFIER + 2);
    for (int c = 0; list.size() < MAX_ACHIEVEMENTS && budget > 0 && (c = std::fgetc(file)) != EOF; --budget)
    {
        if (c == '\n')
        {
            if (!line.empty() && !tooLong)
                list.push_back(line);
            line.clear();
            tooLong = false;
        }
        else if (line.size() < MAX_IDENTIFIER)
            line += static_cast<char>(c);
        else
            tooLong = true;
    }
    if (!line.empty() && !tooLong && list.size() < MAX_ACHIEVEMENTS)
        list.push_back(line);
    std::fclose(file);
    return list;
}

void JoinQueue()
{
    if (gQueue.joinable())
        gQueue.join();
}

}  // namespace

void GameCenterRequests::Post(std::function<void()> request) { gMainThreadRequests.Post(std::move(request)); }

void GameCenter::Init()
{
    Close();
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gState.GameCenterAvailable = gFake;
        folder = gDirectory;
    }
    gState.MultiplayerAvailable = gState.GameCenterAvailable;
    gState.RecordingAvailable = ScreenRecorderStandin::IsAvailable();
    GameConsole::Print(0, 2, gState.RecordingAvailable ? "[ReplayKit] API available" : "[ReplayKit] API not available");
    if (gState.GameCenterAvailable)
        gDelegate = new GameCenterDelegate(gState.MultiplayerAvailable, folder);
}

void GameCenter::Close()
{
    JoinQueue();
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gChallengeHandlerDelegate = nullptr;
    }
    if (gDelegate)
    {
        // A recording still running ends with the game; its file is finished
        // before the delegate that would take its preview goes.
        ScreenRecorderStandin::StopRecording(nullptr);
        ScreenRecorderStandin::WaitUntilIdle(30000);
        gMainThreadRequests.Clear();
        delete gDelegate;
        gDelegate = nullptr;
    }
    gState = GameCenterState();
}

GameCenterDelegate* GameCenter::GetDelegate() { return gDelegate; }

void GameCenter::EnableFake(const char* documentsDirectory)
{
    JoinQueue();
    std::lock_guard<std::mutex> lock(gMutex);
    gFake = true;
    gAuthenticated = false;
    gDirectory = documentsDirectory ? documentsDirectory : ".";
    gSentReports = 0;
}

void GameCenter::DisableFake()
{
    JoinQueue();
    std::lock_guard<std::mutex> lock(gMutex);
    gFake = gAuthenticated = gRetrievedPending = false;
    gRetrieved.clear();
    gMainThreadRequests.Clear();
}

bool GameCenter::IsFakeEnabled()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gFake;
}

void GameCenter::AuthenticateAsync()
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gFake || gSignInRunning)
            return;
        gSignInRunning = true;
    }
    JoinQueue();
    gQueue = std::thread([] {
        // The fake's handler comes without a sign-in view: the player is
        // signed in at once, and any earlier view's pause ends.
        if (gDelegate)
            gDelegate->presentSignIn(false);
        std::unique_lock<std::mutex> lock(gMutex);
        // The fake's local player has a challenge-event handler: the
        // delegate's challenge delegate takes its events.
        gChallengeHandlerDelegate = gDelegate ? gDelegate->MyChallengeDelegate : nullptr;
        gAuthenticated = true;
        gRetrieved = ReadCompleted();
        gRetrievedPending = true;
        gSignInRunning = false;
        gMainThreadRequests.Post([] {
            if (GameThread* game = GameThread::GetCurrent())
                game->PostGameCenterEvent();
        });
        gSignInDone.notify_all();
    });
}

bool GameCenter::DeliverChallengeEvent(ChallengeEvent event, const char* message)
{
    std::lock_guard<std::mutex> lock(gMutex);
    ChallengeDelegate* handler = gFake && gAuthenticated ? gChallengeHandlerDelegate : nullptr;
    if (!handler)
        return false;
    if (event == CHALLENGE_RECEIVED)
        handler->localPlayerDidReceiveChallenge(message);
    else if (event == CHALLENGE_COMPLETED)
        handler->localPlayerDidCompleteChallenge(message);
    else
        handler->remotePlayerDidCompleteChallenge(message);
    return true;
}

bool GameCenter::WaitForSignIn(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(gMutex);
    return gSignInDone.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return !gSignInRunning; });
}

void GameCenter::TakeRetrievedAchievements()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gRetrievedPending)
        return;
    gState.UnlockedAchievements.swap(gRetrieved);
    gRetrieved.clear();
    gRetrievedPending = false;
}

void GameCenter::ReportAchievement(const char* name, bool showBanner)
{
    ReportAchievementWithPercent(name, showBanner, 100.0);
}

void GameCenter::ReportAchievementWithPercent(const char* name, bool showBanner, double percent)
{
    if (name && gRequestedReports.size() < MAX_ACHIEVEMENTS)
        gRequestedReports.emplace_back(name, strnlen(name, MAX_IDENTIFIER));
    if (!name || !IsFakeEnabled())
        return;
    if (!IsAuthenticated())
    {
        // The fake's sign-in never fails.
        GameConsole::Print(0, 2, "[gc] logged in section begin");
        {
            std::lock_guard<std::mutex> lock(gMutex);
            gAuthenticated = true;
        }
        GameConsole::Print(0, 2, "[gc] log in completion handler");
        GameConsole::Print(0, 2, "[gc] player is logged in");
    }
    SendAchievement(name, showBanner, percent);
}

void GameCenter::SendAchievement(const char* name, bool showBanner, double percent)
{
    (void)showBanner;
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gFake || !name)
        return;
    ++gSentReports;
    const std::string identifier(name, strnlen(name, MAX_IDENTIFIER));
    if (percent < 100.0 || identifier.empty() || identifier.find('\n') != std::string::npos)
        return;
    std::vector<std::string> completed = ReadCompleted();
    if (std::find(completed.begin(), completed.end(), identifier) != completed.end() ||
        completed.size() >= MAX_ACHIEVEMENTS)
        return;
    std::ofstream file(gDirectory + "/" + ACHIEVEMENT_FILE, std::ios::app);
    file << identifier << '\n';
}

void GameCenter::ShowAchievements()
{
    ++gViewRequests;
    GameConsole::Print(0, 2, "[gc] show achievements view");
    if (!IsFakeEnabled() || !gDelegate)
        return;
    if (!IsAuthenticated())
    {
        // The fake's sign-in never fails.
        GameConsole::Print(0, 2, "[gc] logged in section begin");
        {
            std::lock_guard<std::mutex> lock(gMutex);
            gAuthenticated = true;
        }
        GameConsole::Print(0, 2, "[gc] log in completion handler");
        GameConsole::Print(0, 2, "[gc] player is logged in");
    }
    GameCenterDelegate* delegate = gDelegate;
    std::lock_guard<std::recursive_mutex> lock(delegate->Lock);
    delegate->pauseApp(true);
    gMainThreadRequests.Post([delegate] { delegate->displayAchievements(); });
}

void GameCenter::RunMainThreadRequests()
{
    gMainThreadRequests.Run();
    if (gDelegate)
        gDelegate->PollPreview();
}

uint32_t GameCenter::GetSentReportCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gSentReports;
}

uint32_t GameCenter::GetUnlockedAchievementCount()
{
    return static_cast<uint32_t>(gState.UnlockedAchievements.size());
}

const char* GameCenter::GetUnlockedAchievement(uint32_t index)
{
    if (!BR_CHECK(index < gState.UnlockedAchievements.size()))
        return "";
    return gState.UnlockedAchievements[index].c_str();
}

bool GameCenter::IsAuthenticated()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gFake && gAuthenticated;
}

uint32_t GameCenter::GetAvatarDataSize() { return 0; }
bool GameCenter::ReadAvatarData(void*, uint32_t) { return false; }

namespace
{
// Game thread: the delegate performs the recording step on the main thread.
void RequestRecordingStep(void (GameCenterDelegate::*step)())
{
    GameCenterDelegate* delegate = gDelegate;
    if (!gState.RecordingAvailable || !delegate)
        return;
    std::lock_guard<std::recursive_mutex> lock(delegate->Lock);
    gMainThreadRequests.Post([delegate, step] { (delegate->*step)(); });
}
}  // namespace

void GameCenter::StartGameplayRecording()
{
    GameConsole::Print(0, 2, "[ReplayKit] Start gameplay video recording");
    RequestRecordingStep(&GameCenterDelegate::startScreenRecording);
}

void GameCenter::StopGameplayRecording()
{
    GameConsole::Print(0, 2, "[ReplayKit] Stop gameplay video recording");
    RequestRecordingStep(&GameCenterDelegate::stopScreenRecording);
}

void GameCenter::DisplayGameplayRecording()
{
    GameConsole::Print(0, 2, "[ReplayKit] Display recorded gameplay video");
    RequestRecordingStep(&GameCenterDelegate::displayRecording);
}

bool GameCenter::IsRecordingSupported()
{
    if (gRecordingAnswers.Set)
        return gRecordingAnswers.Supported;
    return gDelegate && gDelegate->isRecordingSupported();
}

bool GameCenter::IsRecordingPreviewAvailable()
{
    if (gRecordingAnswers.Set)
        return gRecordingAnswers.Preview;
    return gDelegate && gDelegate->isRecordingPreviewAvailabe();
}

bool GameCenter::IsCurrentlyRecording()
{
    if (gRecordingAnswers.Set)
        return gRecordingAnswers.Recording;
    return gDelegate && gDelegate->isCurrentlyRecording();
}

void GameCenter::SetRecordingStandin(bool supported, bool recording, bool previewAvailable)
{
    gRecordingAnswers.Set = supported || recording || previewAvailable;
    gRecordingAnswers.Supported = supported;
    gRecordingAnswers.Recording = recording;
    gRecordingAnswers.Preview = previewAvailable;
}

void GameCenter::OpenMatchmakingUI(bool) {}

uint32_t GameCenter::GetRequestedReportCount() { return static_cast<uint32_t>(gRequestedReports.size()); }

const char* GameCenter::GetRequestedReport(uint32_t index)
{
    if (!BR_CHECK(index < gRequestedReports.size()))
        return "";
    return gRequestedReports[index].c_str();
}

void GameCenter::ClearRequestedReports() { gRequestedReports.clear(); }

uint32_t GameCenter::GetAchievementsViewRequestCount() { return gViewRequests; }

void GameCenter::ClearAchievementsViewRequests() { gViewRequests = 0; }

void GameCenter::InjectUnlockedAchievements(const char* const* identifiers, uint32_t count)
{
    std::vector<std::string>& unlocked = gState.UnlockedAchievements;
    unlocked.clear();
    for (uint32_t i = 0; identifiers && i < count && unlocked.size() < MAX_ACHIEVEMENTS; ++i)
        if (identifiers[i])
            unlocked.emplace_back(identifiers[i]);
}
