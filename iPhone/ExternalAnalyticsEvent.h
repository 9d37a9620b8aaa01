// ExternalAnalyticsEvent: the event builder kept for an external analytics
// service. Nothing switches it on in this program, so no call has an effect
// and no event is sent anywhere. Game thread only.
#pragma once

class ExternalAnalyticsEvent
{
public:
    static const int TEXT_SIZE = 128;  // names and string values, terminated

    // Starts an event: clears the parameters, stores the name.
    static void Begin(const char* name);
    // Closes the event: clears its name and parameters.
    static void End();
    // A parameter of the open event.
    static void AddInt(const char* name, int value);
    static void AddFloat(const char* name, float value);
    static void AddString(const char* name, const char* value);
    static void SimpleEvent(const char* name) { (void)name; }
    // While paused every call is ignored.
    static void Pause();
    static void Unpause();

    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // The open event's name ("" when none) and its parameter count.
    static const char* GetEventName();
    static int GetParameterCount();
};
