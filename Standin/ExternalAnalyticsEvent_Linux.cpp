/*
 * Keeps one analytics event's name and parameter count in memory and sends nothing. Begin opens
 * the event, the Add calls count parameters while a name is set, and End clears both. These calls
 * do nothing while disabled or paused, but the getters read the state regardless.
 */
#include "iPhone/ExternalAnalyticsEvent.h"

#include <cstdio>

namespace
{
bool gEnabled = false;
bool gPaused = false;
char gName[ExternalAnalyticsEvent::TEXT_SIZE] = {};
int gParameterCount = 0;

bool Active() { return gEnabled && !gPaused; }
}  // namespace

void ExternalAnalyticsEvent::Begin(const char* name)
{
    if (!Active())
        return;
    gParameterCount = 0;
    // Cuts the name to TEXT_SIZE - 1 characters. A null name is stored as empty, and the Add calls
    // then count nothing.
    std::snprintf(gName, sizeof(gName), "%s", name ? name : "");
}

void ExternalAnalyticsEvent::End()
{
    if (!Active())
        return;
    gName[0] = 0;
    gParameterCount = 0;
}

void ExternalAnalyticsEvent::AddInt(const char* name, int value)
{
    (void)name, (void)value;
    if (Active() && gName[0])
        ++gParameterCount;
}

void ExternalAnalyticsEvent::AddFloat(const char* name, float value)
{
    (void)name, (void)value;
    if (Active() && gName[0])
        ++gParameterCount;
}

void ExternalAnalyticsEvent::AddString(const char* name, const char* value)
{
    (void)name, (void)value;
    if (Active() && gName[0])
        ++gParameterCount;
}

void ExternalAnalyticsEvent::Pause() { gPaused = true; }
void ExternalAnalyticsEvent::Unpause() { gPaused = false; }
void ExternalAnalyticsEvent::SetEnabled(bool enabled) { gEnabled = enabled; }
bool ExternalAnalyticsEvent::IsEnabled() { return gEnabled; }
const char* ExternalAnalyticsEvent::GetEventName() { return gName; }
int ExternalAnalyticsEvent::GetParameterCount() { return gParameterCount; }
