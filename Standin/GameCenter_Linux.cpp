// Linux stand-in for Game Center: off unless the host enables its local fake.
// The fake's sign-in runs on a serial worker of its own ("gcQueue"); what the
// device does on its main thread is queued for the host's main thread.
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
#include "Core/Memory.h"
#include "Standin/MainThreadRequests_Linux.h"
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
bool gViewShown = false;
std::string gDirectory;
uint32_t gSentReports = 0;
std::vector<std::string> gRetrieved;  // rebuilt by a sign-in, not yet handed over
bool gRetrievedPending = false;
MainThreadRequests gMainThreadRequests;
std::thread gQueue;

// Game thread only.
std::vector<std::string> gUnlocked;
std::vector<std::string> gRequestedReports;
uint32_t gViewRequests = 0;

void RequestOnMainThread(std::function<void()> request) { gMainThreadRequests.Post(std::move(request)); }

// Under gMutex: the completed achievements of the file, bounded.
std::vector<std::string> ReadCompleted()
{
    std::vector<std::string> list;
    std::ifstream file(gDirectory + "/" + ACHIEVEMENT_FILE);
    std::string line;
    while (list.size() < MAX_ACHIEVEMENTS && std::getline(file, line))
        if (!line.empty() && line.size() <= MAX_IDENTIFIER)
            list.push_back(line);
    return list;
}

void JoinQueue()
{
    if (gQueue.joinable())
        gQueue.join();
}

// A shown view is one overlay of the game until it closes.
void ShowAchievementsView()
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gViewShown)
            return;
        gViewShown = true;
    }
    GameConsole::Print(0, 2, "GC pause");
    RequestOnMainThread([] {
        if (GameThread* game = GameThread::GetCurrent())
            game->PauseOrOverlayOn(true);
    });
    // The fake's view closes as soon as it is shown.
    GameConsole::Print(0, 2, "GC resume");
    RequestOnMainThread([] {
        if (GameThread* game = GameThread::GetCurrent())
            game->ResumeOrOverlayOff(true);
        std::lock_guard<std::mutex> lock(gMutex);
        gViewShown = false;
    });
}
}  // namespace

void GameCenter::Init()
{
    GameConsole::Print(0, 2, "[ReplayKit] API not available");
}

void GameCenter::Close() { JoinQueue(); }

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
    gFake = gAuthenticated = gViewShown = gRetrievedPending = false;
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
        std::unique_lock<std::mutex> lock(gMutex);
        // The fake signs in at once; then the completed achievements load.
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
    gUnlocked.swap(gRetrieved);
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
    if (!IsFakeEnabled())
        return;
    if (!IsAuthenticated())
    {
        GameConsole::Print(0, 2, "[gc] logged in section begin");
        std::lock_guard<std::mutex> lock(gMutex);
        gAuthenticated = true;
    }
    ShowAchievementsView();
}

void GameCenter::RunMainThreadRequests() { gMainThreadRequests.Run(); }

uint32_t GameCenter::GetSentReportCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gSentReports;
}

uint32_t GameCenter::GetUnlockedAchievementCount() { return static_cast<uint32_t>(gUnlocked.size()); }

const char* GameCenter::GetUnlockedAchievement(uint32_t index)
{
    if (!BR_CHECK(index < gUnlocked.size()))
        return "";
    return gUnlocked[index].c_str();
}

bool GameCenter::IsAuthenticated()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gFake && gAuthenticated;
}

uint32_t GameCenter::GetAvatarDataSize() { return 0; }
bool GameCenter::ReadAvatarData(void*, uint32_t) { return false; }

void GameCenter::StartGameplayRecording() { GameConsole::Print(0, 2, "[ReplayKit] Start gameplay video recording"); }
void GameCenter::StopGameplayRecording() { GameConsole::Print(0, 2, "[ReplayKit] Stop gameplay video recording"); }
void GameCenter::DisplayGameplayRecording() { GameConsole::Print(0, 2, "[ReplayKit] Display recorded gameplay video"); }
namespace
{
bool gRecordingSupported = false;
bool gRecording = false;
bool gRecordingPreview = false;
}  // namespace

bool GameCenter::IsRecordingSupported() { return gRecordingSupported; }
bool GameCenter::IsRecordingPreviewAvailable() { return gRecordingPreview; }
bool GameCenter::IsCurrentlyRecording() { return gRecording; }

void GameCenter::SetRecordingStandin(bool supported, bool recording, bool previewAvailable)
{
    gRecordingSupported = supported;
    gRecording = recording;
    gRecordingPreview = previewAvailable;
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
    gUnlocked.clear();
    for (uint32_t i = 0; identifiers && i < count && gUnlocked.size() < MAX_ACHIEVEMENTS; ++i)
        if (identifiers[i])
            gUnlocked.emplace_back(identifiers[i]);
}
