/*
 * Keeps delayed calls in one list sorted by due time and runs those that have come due. Scheduling
 * inserts a call and then fills in its text or callback number; Run takes the due calls off the
 * front, executes them and puts repeating ones back. Cancelling only disarms listed calls, so Run
 * later drops them without effect. Script text belongs to the list, or to Run's working copy
 * during a pass, and must be freed by hand.
 */
#include "Engine/Framework/ScriptScheduler.h"

#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Framework/LuaWrapper.h"

namespace
{
// Whole ticks of a delay, truncated; delays beyond the clock's range stop at
// its ends.
int64_t DelayToTicks(float seconds)
{
    const double ticks = std::trunc(static_cast<double>(seconds) * Timer::TicksPerSecond);
    // Converting NaN or an out-of-range double to an integer is undefined, so these cases are
    // settled before the cast.
    if (std::isnan(ticks))
        return 0;
    if (ticks >= 4.6e18)
        return INT64_C(4600000000000000000);
    if (ticks <= -4.6e18)
        return -INT64_C(4600000000000000000);
    return static_cast<int64_t>(ticks);
}

// Saturates instead of overflowing, which would be undefined for signed integers. A negative delay
// gives a due time in the past, so the call runs in the next pass.
int64_t AddTicks(int64_t now, int64_t delay)
{
    const int64_t limit = INT64_C(0x7FFFFFFFFFFFFFFF);
    if (delay > 0 && now > limit - delay)
        return limit;
    if (delay < 0 && now < -limit - delay)
        return -limit;
    return now + delay;
}

char* CopyText(const char* text)
{
    // Null, empty text and a failed allocation all give null, which Run treats like a cancelled
    // script.
    if (!text || !*text)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(CountedMalloc(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

const int kInlineCalls = 16;
}  // namespace

int ScriptScheduler::InsertCall(const ScriptCall& call)
{
    // Finds the first later call: among due times 5, 8, 8, 10 a new 8 goes to index 3.
    const int position = Calls.UpperBound(call.DueTime, [](int64_t due, const ScriptCall& c) { return due < c.DueTime; });
    Calls.Insert(position, call);
    return position;
}

ScriptCall& ScriptScheduler::Insert(Entity* entity, const Time& now, uint32_t flags, float delay)
{
    ScriptCall call;
    call.DueTime = AddTicks(now.Ticks, DelayToTicks(delay));
    // The flag records that there was an entity, so a call whose entity has since gone is not
    // mistaken for a global one in Run.
    if (entity)
        flags |= SCRIPTCALL_ENTITYBASED;
    else if (flags & SCRIPTCALL_REPEAT)
    {
        GameConsole::PrintError(4, "Only entity based scripts are allowed to repeat - ignoring");
        flags &= ~SCRIPTCALL_REPEAT;
    }
    call.Target = entity;
    call.Flags = flags;
    call.Interval = delay;
    return Calls[InsertCall(call)];
}

void ScriptScheduler::ScheduleScript(Entity* entity, const char* text, const Time& now, uint32_t flags, float delay)
{
    ScriptCall& call = Insert(entity, now, flags | SCRIPTCALL_SCRIPT, delay);
    // The reference from Insert is still good because copying the text does not touch the list.
    call.Script = CopyText(text);
}

void ScriptScheduler::ScheduleCallback(Entity* entity, int callbackNumber, const Time& now, uint32_t flags, float delay)
{
    ScriptCall& call = Insert(entity, now, flags & ~SCRIPTCALL_SCRIPT, delay);
    call.CallbackNumber = callbackNumber;
}

void ScriptScheduler::CancelScripts(Entity* entity, const char* text)
{
    for (ScriptCall& call : Calls)
    {
        // Callback calls have no text, so this skips them along with scripts already cancelled.
        if (call.Target.Get() != entity || !call.Script)
            continue;
        if (text && std::strcmp(call.Script, text) != 0)
            continue;
        call.Flags &= ~SCRIPTCALL_REPEAT;
        MemoryFree(call.Script);
        call.Script = nullptr;
    }
}

void ScriptScheduler::CancelCallbacks(Entity* entity, int callbackNumber)
{
    for (ScriptCall& call : Calls)
    {
        if ((call.Flags & SCRIPTCALL_SCRIPT) || call.Target.Get() != entity || call.CallbackNumber != callbackNumber)
            continue;
        // A script call without text does nothing in Run, and FindCallback no longer matches it.
        call.Flags = (call.Flags & ~(SCRIPTCALL_REPEAT | SCRIPTCALL_SCRIPT)) | SCRIPTCALL_SCRIPT;
    }
}

bool ScriptScheduler::FindCallback(Entity* entity, int callbackNumber, int64_t& dueTime) const
{
    // The list is sorted, so the first match is also the earliest. dueTime is left untouched when
    // nothing matches.
    for (const ScriptCall& call : Calls)
    {
        if (!(call.Flags & SCRIPTCALL_SCRIPT) && call.Target.Get() == entity && call.CallbackNumber == callbackNumber)
        {
            dueTime = call.DueTime;
            return true;
        }
    }
    return false;
}

void ScriptScheduler::Run(const Time& now)
{
    // Sorting puts all due calls at the front, so counting stops at the first later one.
    int due = 0;
    while (due < Calls.Size() && Calls[due].DueTime <= now.Ticks)
        ++due;
    if (due == 0)
        return;

    // The due calls leave the list before any of them runs, so that calls
    // scheduled or cancelled meanwhile do not touch this pass.
    ScriptCall inlineCalls[kInlineCalls];
    DynArray<ScriptCall> overflow;
    ScriptCall* work = inlineCalls;
    if (due > kInlineCalls)
    {
        overflow.Resize(due);
        work = overflow.GetData();
    }
    for (int i = 0; i < due; ++i)
        work[i] = Calls[i];
    // The end index is inclusive. From here the working copies alone hold the script texts.
    Calls.RemoveRange(0, due - 1);

    for (int i = 0; i < due; ++i)
    {
        ScriptCall& s = work[i];
        // Looked up only when the call's turn comes, since an earlier call in this pass may have
        // destroyed the entity.
        Entity* target = s.Target.Get();
        bool ranOnTarget = false;
        if (s.Flags & SCRIPTCALL_SCRIPT)
        {
            // A cancelled call has no text and does nothing.
            if (s.Script && !(s.Flags & SCRIPTCALL_ENTITYBASED))
                gLua.Execute(s.Script);
            else if (s.Script && target)
            {
                gLua.PushString(s.Script);
                gLua.CallEntityMethod(target, "ScriptSchedulerHelper", 1, 0);
                ranOnTarget = true;
            }
        }
        else if (BR_CHECK(s.Flags&SCRIPTCALL_ENTITYBASED) && target)
        {
            target->OnScheduledCallback(s.CallbackNumber);
            ranOnTarget = true;
        }

        // A call that destroyed its own entity is not put back.
        if (ranOnTarget && (s.Flags & SCRIPTCALL_REPEAT) && s.Target.Get())
        {
            // Counted from this pass, not from the old due time: a 1 s repeat due at 10.0 but run
            // at 10.3 is next due at 11.3, so late passes cause no burst of catch-up calls.
            s.DueTime = AddTicks(now.Ticks, DelayToTicks(s.Interval));
            InsertCall(s);
        }
        else
            MemoryFree(s.Script);
        // The text now belongs to the list again or has been freed.
        s.Script = nullptr;
    }
}

void ScriptScheduler::Clear()
{
    // Texts are raw pointers that ScriptCall does not free itself, so they must go before the list
    // is emptied.
    for (ScriptCall& call : Calls)
    {
        MemoryFree(call.Script);
        call.Script = nullptr;
    }
    Calls.Clear();
}
