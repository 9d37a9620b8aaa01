// No rating-prompt package on this host: requests are counted, nothing is shown.
#include "iPhone/RatePrompt.h"

namespace
{
bool gActive = true;
uint32_t gPrompts = 0;
uint32_t gEvents = 0;
}  // namespace

void RatePrompt::PromptOrLogEvent(bool prompt)
{
    if (prompt)
        ++gPrompts;
    else
        ++gEvents;
}

void RatePrompt::SetEnabled(bool enabled) { gActive = enabled; }
bool RatePrompt::IsEnabled() { return gActive; }
uint32_t RatePrompt::GetPromptCount() { return gPrompts; }
uint32_t RatePrompt::GetLoggedEventCount() { return gEvents; }
