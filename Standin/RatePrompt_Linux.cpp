// This host's rating-prompt package: a small one of its own. It keeps the
// application name, notes launches and significant events, and "shows" a
// prompt as a console line when its delegate agrees. Its verbose logging
// writes what it does to the console.
#include "iPhone/RatePrompt.h"

#include <functional>
#include <mutex>
#include <string>

#include "Core/GameConsole.h"
#include "Standin/MainThreadRequests_Linux.h"

namespace
{
// The package's delegate.
struct RateDelegate
{
    bool Active = true;
    void Activate() { Active = true; }
    void Deactivate() { Active = false; }
    bool ShouldPrompt() const { return Active; }
};

// The package's shared instance (main thread, save the counters).
struct RatePackage
{
    std::string ApplicationName;
    bool Verbose = false;
    RateDelegate* Delegate = nullptr;
    uint32_t Launches = 0;
    uint32_t Events = 0;
    uint32_t Shown = 0;

    void ApplicationLaunched()
    {
        ++Launches;
        if (Verbose)
            GameConsole::Print(0, 2, "[Rating] Application launched (%u)", Launches);
    }
    void LogEvent()
    {
        ++Events;
        if (Verbose)
            GameConsole::Print(0, 2, "[Rating] Significant event logged (%u)", Events);
    }
    void PromptForRating()
    {
        if (Delegate && !Delegate->ShouldPrompt())
        {
            if (Verbose)
                GameConsole::Print(0, 2, "[Rating] The delegate declined the prompt");
            return;
        }
        ++Shown;
        GameConsole::Print(0, 2, "[Rating] Enjoying %s? Please rate it",
                           ApplicationName.empty() ? "the game" : ApplicationName.c_str());
    }
};

std::mutex gMutex;
RatePackage gPackage;
RateDelegate gDelegate;  // the delegate Setup creates: active from the start
MainThreadRequests gRequests;
uint32_t gPrompts = 0;
uint32_t gEvents = 0;

// The request runs on the main thread under the package's lock.
void OnMainThread(void (*request)())
{
    gRequests.Post([request] {
        std::lock_guard<std::mutex> lock(gMutex);
        request();
    });
}
}  // namespace

void RatePrompt::SetApplicationName(const char* name)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gPackage.ApplicationName = name ? name : "";
}

const char* RatePrompt::GetApplicationName() { return gPackage.ApplicationName.c_str(); }

void RatePrompt::Setup()
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gDelegate = RateDelegate();
        gPackage.Verbose = true;
        gPackage.Delegate = &gDelegate;
    }
    OnMainThread([] { gPackage.ApplicationLaunched(); });
}

void RatePrompt::PromptOrLogEvent(bool prompt)
{
    {
        std::lock_guard<std::mutex> lock(gMutex);
        ++(prompt ? gPrompts : gEvents);
    }
    if (prompt)
        OnMainThread([] { gPackage.PromptForRating(); });
    else
        OnMainThread([] { gPackage.LogEvent(); });
}

void RatePrompt::SetEnabled(bool enabled)
{
    if (enabled)
        OnMainThread([] { gDelegate.Activate(); });
    else
        OnMainThread([] { gDelegate.Deactivate(); });
}

void RatePrompt::RunMainThreadRequests() { gRequests.Run(); }

bool RatePrompt::IsEnabled()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gDelegate.ShouldPrompt();
}

uint32_t RatePrompt::GetPromptCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gPrompts;
}

uint32_t RatePrompt::GetLoggedEventCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gEvents;
}

uint32_t RatePrompt::GetShownPromptCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gPackage.Shown;
}

uint32_t RatePrompt::GetLaunchCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gPackage.Launches;
}
