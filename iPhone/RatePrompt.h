// RatePrompt: the glue to the platform's rating-prompt package, which asks
// the player to rate the application. Requests from the game thread are
// handed to the main thread without waiting.
#pragma once

#include <cstdint>

class RatePrompt
{
public:
    // Prompts for a rating (true) or logs one significant event (false).
    static void PromptOrLogEvent(bool prompt);
    // Activates or deactivates the prompt.
    static void SetEnabled(bool enabled);

    // The delegate's answer to the package's should-prompt query.
    static bool IsEnabled();
    // Requests made since start.
    static uint32_t GetPromptCount();
    static uint32_t GetLoggedEventCount();
};
