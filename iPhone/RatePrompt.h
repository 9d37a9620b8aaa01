// RatePrompt: the glue to the platform's rating-prompt package, which asks
// the player to rate the application. The package and its delegate live on
// the main thread: requests from the game thread are posted there without
// waiting and run when the main thread next runs its requests. The delegate
// answers the package's should-prompt query; while it is deactivated a
// prompt request shows nothing.
#pragma once

#include <cstdint>

class RatePrompt
{
public:
    // Launch preparation: the application name the prompt shows.
    static void SetApplicationName(const char* name);
    static const char* GetApplicationName();
    // Start-up (phase 1): creates the delegate (active), turns the package's
    // verbose logging on and notes one application launch on the main thread.
    static void Setup();
    // Prompts for a rating (true) or logs one significant event without
    // deferring the prompt (false).
    static void PromptOrLogEvent(bool prompt);
    // Activates or deactivates the delegate.
    static void SetEnabled(bool enabled);
    // Main thread: runs the requests posted so far, in order.
    static void RunMainThreadRequests();

    // The delegate's answer to the package's should-prompt query.
    static bool IsEnabled();
    // Requests made since start (counted when made).
    static uint32_t GetPromptCount();
    static uint32_t GetLoggedEventCount();
    // What the package did on the main thread: prompts shown, launches noted.
    static uint32_t GetShownPromptCount();
    static uint32_t GetLaunchCount();
};
