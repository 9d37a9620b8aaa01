// The entry points through which scripts and entity kinds time work for an
// entity: script texts and numbered callbacks scheduled on one of the three
// clocks, and the per-step and per-frame tick calls of the Game's tick list.
// Game thread only.
#pragma once

#include <cstdint>

class Entity;

class EntityScriptCalls
{
public:
    // The entity joins (leaves) the Game's tick list: "OnTick" each logic
    // step, "OnSmoothTick" each frame.
    static void EnableTickCallback(Entity* entity);
    static void DisableTickCallback(Entity* entity);
    // The entity's Lua method "OnTick" / "OnSmoothTick", without arguments.
    static void CallOnTick(Entity* entity);
    static void CallOnSmoothTick(Entity* entity);

    // The clock is chosen by flags AND 0xC (SCRIPTCALL_GAMETIME, _GAMEPLAYTIME,
    // _SYSTEMTIME; 12 counts as game time). A Game scheduler that does not
    // exist yet is reported and nothing is scheduled.
    static void ScheduleScriptCall(Entity* entity, const char* text, uint32_t flags, float delay);
    // The entity's script calls with that text (any text for null) in every scheduler.
    static void DeleteScriptCalls(Entity* entity, const char* text);
    // The entity's callbacks with that number in every scheduler.
    static void DeleteCallbacks(Entity* entity, int callbackNumber);
    // Seconds until the callback is due on the clock of flags; -1 when it is not scheduled.
    static float GetCallbackRemainingTime(Entity* entity, int callbackNumber, uint32_t flags);
};

// ScheduleScriptCall for a numbered callback (Entity::OnScheduledCallback).
void ScheduleEntityCallback(Entity* entity, int callbackNumber, uint32_t flags, float delay);
