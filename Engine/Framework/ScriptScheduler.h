// Script calls that run later: a piece of script text or a numbered entity
// callback, due after a delay on one clock, optionally repeating. The owner
// picks the clock and passes its current time with every call. Game thread.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"

class Entity;

// Flags of a scheduled call.
enum : uint32_t
{
    SCRIPTCALL_GAMETIME = 0,      // the game clock (chosen by the owner)
    SCRIPTCALL_REPEAT = 1,        // again every interval until cancelled; entity calls only
    SCRIPTCALL_SCRIPT = 2,        // carries script text, not a callback number
    SCRIPTCALL_GAMEPLAYTIME = 4,  // the gameplay clock (chosen by the owner)
    SCRIPTCALL_SYSTEMTIME = 8,    // the engine's system time (chosen by the owner)
    SCRIPTCALL_ENTITYBASED = 0x80000000u,
};

struct ScriptCall
{
    int64_t DueTime = 0;  // ticks of the scheduler's clock
    SafePointer<Entity> Target;  // null for a global call; null once the entity is gone
    char* Script = nullptr;  // owned by the scheduler; null when cancelled
    int CallbackNumber = 0;
    uint32_t Flags = 0;
    float Interval = 0;  // seconds: the delay, reused when repeating
};

class ScriptScheduler
{
public:
    ScriptScheduler() = default;
    ~ScriptScheduler() { Clear(); }

    ScriptScheduler(const ScriptScheduler&) = delete;
    ScriptScheduler& operator=(const ScriptScheduler&) = delete;

    // Due at now + delay, after every call due at the same time. A repeat
    // without an entity is logged and dropped. The reference is valid until
    // the list changes.
    ScriptCall& Insert(Entity* entity, const Time& now, uint32_t flags, float delay);
    // Copies the text (an empty text is stored as none).
    void ScheduleScript(Entity* entity, const char* text, const Time& now, uint32_t flags, float delay);
    void ScheduleCallback(Entity* entity, int callbackNumber, const Time& now, uint32_t flags, float delay);

    // Script calls of the entity (null: global calls and calls whose entity is
    // gone) with that text (null: any) lose text and repeat; they stay listed
    // and do nothing when due.
    void CancelScripts(Entity* entity, const char* text);
    // Callback calls of the entity with that number become empty script calls.
    void CancelCallbacks(Entity* entity, int callbackNumber);
    // The due time of the first callback call of the entity with that number.
    bool FindCallback(Entity* entity, int callbackNumber, int64_t& dueTime) const;

    // Runs every call due at or before now, in due order. Calls scheduled
    // while the pass runs wait for a later pass.
    void Run(const Time& now);
    // Frees every text, drops every entity reference and empties the list.
    void Clear();

    const DynArray<ScriptCall>& GetCalls() const { return Calls; }

private:
    int InsertCall(const ScriptCall& call);

    DynArray<ScriptCall> Calls;  // sorted by due time; equal times in order of adding
};
