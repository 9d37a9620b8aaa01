/*
 * Hands an entity's script texts and numbered callbacks to one of three schedulers and forwards
 * its ticks to Lua. Choose returns a scheduler together with the current time of its own clock, so
 * that scheduling and the remaining-time query measure against the same clock. Deleting takes no
 * clock and goes through all three schedulers. A scheduler can be null, so each path tests it
 * before use.
 */
#include "Engine/Scene/EntityScriptCalls.h"

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ScriptScheduler.h"

namespace
{
// A scheduler and the clock it runs on.
struct ClockedScheduler
{
    ScriptScheduler* Scheduler;
    Time Now;
};

// The clock is read even when the scheduler is null, so callers test Scheduler before relying on
// the pair.
ClockedScheduler Choose(uint32_t clock)
{
    switch (clock)
    {
    case SCRIPTCALL_GAMEPLAYTIME:
        return ClockedScheduler{gGame.GameplayScriptCallScheduler, gGame.GameplayTimer.GetGameTime()};
    case SCRIPTCALL_SYSTEMTIME:
        return ClockedScheduler{gBrenilEngine.GetScriptCallScheduler(), gEngineTimer.GetSystemTime()};
    default:
        return ClockedScheduler{gGame.ScriptCallScheduler, gGame.GameTimer.GetGameTime()};
    }
}

// The three schedulers, those that do not exist as null.
void AllSchedulers(ScriptScheduler* (&out)[3])
{
    out[0] = gBrenilEngine.GetScriptCallScheduler();
    out[1] = gGame.ScriptCallScheduler;
    out[2] = gGame.GameplayScriptCallScheduler;
}
}  // namespace

void EntityScriptCalls::EnableTickCallback(Entity* entity) { gGame.RegisterTickEntity(entity); }
void EntityScriptCalls::DisableTickCallback(Entity* entity) { gGame.UnregisterTickEntity(entity); }

void EntityScriptCalls::CallOnTick(Entity* entity)
{
    if (BR_CHECK(entity))
        gLua.CallEntityMethod(entity, "OnTick", 0, 0);
}

void EntityScriptCalls::CallOnSmoothTick(Entity* entity)
{
    if (BR_CHECK(entity))
        gLua.CallEntityMethod(entity, "OnSmoothTick", 0, 0);
}

void EntityScriptCalls::ScheduleScriptCall(Entity* entity, const char* text, uint32_t flags, float delay)
{
    // The mask keeps only the two clock bits, while the scheduler below still receives the full
    // flags.
    const ClockedScheduler chosen = Choose(flags & 0xC);
    if (!chosen.Scheduler)
    {
        // A null text is replaced here because %s needs a valid string.
        GameConsole::PrintError(4, "Cannot schedule script [%s] because the game is not active", text ? text : "");
        return;
    }
    chosen.Scheduler->ScheduleScript(entity, text, chosen.Now, flags, delay);
}

void ScheduleEntityCallback(Entity* entity, int callbackNumber, uint32_t flags, float delay)
{
    const ClockedScheduler chosen = Choose(flags & 0xC);
    if (!chosen.Scheduler)
    {
        GameConsole::PrintError(4, "Cannot schedule callback [%d] because the game is not active", callbackNumber);
        return;
    }
    chosen.Scheduler->ScheduleCallback(entity, callbackNumber, chosen.Now, flags, delay);
}

void EntityScriptCalls::DeleteScriptCalls(Entity* entity, const char* text)
{
    ScriptScheduler* schedulers[3];
    AllSchedulers(schedulers);
    // The caller does not say which clock was used for scheduling, so each existing scheduler is
    // searched.
    for (ScriptScheduler* s : schedulers)
        if (s)
            s->CancelScripts(entity, text);
}

void EntityScriptCalls::DeleteCallbacks(Entity* entity, int callbackNumber)
{
    ScriptScheduler* schedulers[3];
    AllSchedulers(schedulers);
    for (ScriptScheduler* s : schedulers)
        if (s)
            s->CancelCallbacks(entity, callbackNumber);
}

float EntityScriptCalls::GetCallbackRemainingTime(Entity* entity, int callbackNumber, uint32_t flags)
{
    // Clock codes 1 and 2 of (flags >> 2) & 3 are the gameplay and system clocks.
    const uint32_t code = (flags >> 2) & 3;
    // Flags of 0x8 give code 2, the system clock; codes 0 and 3 both fall to game time, matching
    // the default case of Choose. The flags must name the clock used for scheduling, or the
    // callback is not found.
    const ClockedScheduler chosen = Choose(code == 1 ? SCRIPTCALL_GAMEPLAYTIME
                                           : code == 2 ? SCRIPTCALL_SYSTEMTIME
                                                       : SCRIPTCALL_GAMETIME);
    int64_t dueTime = 0;
    if (!chosen.Scheduler || !chosen.Scheduler->FindCallback(entity, callbackNumber, dueTime))
        return -1.0f;
    // The subtraction comes before the narrowing to float, so a long-running clock does not cost
    // precision. A callback due 3 * TicksPerSecond ticks from now gives 3.0.
    return static_cast<float>(static_cast<double>(dueTime - chosen.Now.Ticks) / Timer::TicksPerSecond);
}
