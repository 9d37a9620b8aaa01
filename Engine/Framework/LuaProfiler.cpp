/*
 * Measures how often Lua functions run and how long they take. BeforeEngineCall and
 * AfterEngineCall bracket each engine call into Lua; the outermost pair installs and removes a
 * hook that enters and leaves a record per function. Nested activations are kept on a stack of
 * record indices, from which each record learns its parent and charges its time there. Command
 * starts, stops and reports the grabbing, while BeginStep and EndStep limit a requested grab to
 * one step. All of them share a single state, which has no locking.
 */
#include "Engine/Framework/LuaProfiler.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <lua.h>
}

#include "Core/GameConsole.h"
#include "Core/Memory.h"

namespace
{
const uint8_t kChannel = 4;

struct ProfilerState
{
    ProfilerState() : Records(64) {}

    int State = LuaProfiler::STATE_IDLE;
    // Records are referred to by index, which stays right as the array grows. An index is only
    // meaningful until the records are dropped.
    DynArray<LuaFuncProfileInfo> Records;
    DynArray<int> IndexStack;  // live activations, innermost last
    // Null means the hardware time is used.
    LuaProfiler::ClockFunction Clock = nullptr;
};

// Constructed on first use, so it is ready whichever function is called first.
ProfilerState& Profiler()
{
    static ProfilerState state;
    return state;
}

bool IsGrabbing(int state)
{
    return state == LuaProfiler::STATE_GRABBING || state == LuaProfiler::STATE_GRABBING_ONE_STEP;
}

Time Now()
{
    ProfilerState& p = Profiler();
    if (p.Clock)
        return p.Clock();
    Time now;
    now.LoadHardwareTime();
    return now;
}

// Both go together: the stack holds indices into Records and would point at nothing if it outlived
// them.
void DropRecords()
{
    ProfilerState& p = Profiler();
    p.Records.Clear();
    p.IndexStack.Clear();
}

// "<source>|<first>-<last>"; a source too long to fit is cut and marked "...".
void MakeSourceKey(char (&key)[LuaFuncProfileInfo::MAX_SOURCE_INFO_LEN], const char* source, int first, int last)
{
    char lines[32];
    const int lineLength = std::snprintf(lines, sizeof(lines), "|%d-%d", first, last);
    const size_t room = sizeof(key) - 1;
    const size_t sourceLength = source ? std::strlen(source) : 0;
    if (sourceLength + static_cast<size_t>(lineLength) <= room)
        std::snprintf(key, sizeof(key), "%s%s", source ? source : "", lines);
    else
        std::snprintf(key, sizeof(key), "%.*s...%s", static_cast<int>(room - 3 - static_cast<size_t>(lineLength)),
                      source, lines);
}

int FindRecord(const char* key)
{
    const DynArray<LuaFuncProfileInfo>& records = Profiler().Records;
    for (int i = 0; i < records.Size(); ++i)
        if (std::strcmp(records[i].SourceInfo, key) == 0)
            return i;
    return -1;
}

// The name is stored only when the record is created, so a function called under several names
// keeps the first.
int FindOrAddRecord(const char* key, const char* name)
{
    const int found = FindRecord(key);
    if (found >= 0)
        return found;
    LuaFuncProfileInfo info{};
    std::snprintf(info.SourceInfo, sizeof(info.SourceInfo), "%s", key);
    std::snprintf(info.FuncName, sizeof(info.FuncName), "%s", name ? name : "");
    info.Parent = -1;
    DynArray<LuaFuncProfileInfo>& records = Profiler().Records;
    records.Add(info);
    return records.Size() - 1;
}

void Enter(int index, Time now)
{
    ProfilerState& p = Profiler();
    LuaFuncProfileInfo& info = p.Records[index];
    // Only the outermost activation sets the parent and start time. Resetting them on recursion
    // would lose the time already spent.
    if (info.OnStackCount == 0)
    {
        info.Parent = p.IndexStack.IsEmpty() ? -1 : p.IndexStack.Last();
        info.StartTime = now;
    }
    ++info.Count;
    ++info.OnStackCount;
    p.IndexStack.Add(index);
}

void ReturnFrom(int infoIdx, Time now)
{
    ProfilerState& p = Profiler();
    if (!BR_CHECK(infoIdx >= 0 && infoIdx < p.Records.Size()))
        return;
    LuaFuncProfileInfo& info = p.Records[infoIdx];
    // A return that does not match the innermost activation is dropped whole.
    if (!BR_CHECK(info.OnStackCount > 0) || !BR_CHECK(!p.IndexStack.IsEmpty() && p.IndexStack.Last() == infoIdx))
        return;
    --info.OnStackCount;
    p.IndexStack.Remove(p.IndexStack.Size() - 1);
    // Inner recursive returns add no time, so it is not counted twice: an outer call of 5 ms
    // containing an inner one of 3 ms gives a count of 2 and a total of 5 ms.
    if (info.OnStackCount > 0)
        return;
    const Time spent = now - info.StartTime;
    info.TotalTime += spent;
    // If the engine context runs 10 ms and calls a function taking 6 ms, the context ends with a
    // total of 10 and a child time of 6, leaving 4 ms of its own.
    if (info.Parent >= 0 && info.Parent < p.Records.Size())
        p.Records[info.Parent].ChildTime += spent;
    info.Parent = -1;
}

void Hook(lua_State* L, lua_Debug* ar)
{
    ProfilerState& p = Profiler();
    if (!IsGrabbing(p.State))
    {
        // Grabbing stopped or its records were dropped while this call ran.
        lua_sethook(L, nullptr, 0, 0);
        return;
    }
    const Time now = Now();
    if (ar->event == LUA_HOOKTAILRET)
    {
        // The function that made a tail call returns with its callee. A chunk
        // that ends in a tail call was never entered: leave the engine's
        // context record to the engine.
        const int context = FindRecord(LuaProfiler::CONTEXT_RECORD);
        // If A tail-calls B, the stack is context, A, B. B's return removes B, and the tail return
        // that follows removes A.
        if (!p.IndexStack.IsEmpty() && p.IndexStack.Last() != context)
            ReturnFrom(p.IndexStack.Last(), now);
        return;
    }
    // Main chunks and C functions are not "Lua" here and get no record; their time stays with the
    // caller's record. The name is requested only on a call, as a return just looks up the key.
    if (!lua_getinfo(L, ar->event == LUA_HOOKCALL ? "nS" : "S", ar) || !ar->what || std::strcmp(ar->what, "Lua") != 0)
        return;
    char key[LuaFuncProfileInfo::MAX_SOURCE_INFO_LEN];
    MakeSourceKey(key, ar->source, ar->linedefined, ar->lastlinedefined);
    if (ar->event == LUA_HOOKCALL)
        Enter(FindOrAddRecord(key, ar->name), now);
    else if (ar->event == LUA_HOOKRET)
    {
        const int infoIdx = FindRecord(key);
        if (BR_CHECK(infoIdx >= 0))
            ReturnFrom(infoIdx, now);
    }
}
}  // namespace

void LuaProfiler::BeforeEngineCall(lua_State* L)
{
    ProfilerState& p = Profiler();
    if (!L || !IsGrabbing(p.State))
        return;
    const int context = FindOrAddRecord(CONTEXT_RECORD, nullptr);
    Enter(context, Now());
    // An engine call made from within a running script nests in the same record, so only the first
    // one installs the hook.
    if (p.Records[context].OnStackCount == 1)
        lua_sethook(L, Hook, LUA_MASKCALL | LUA_MASKRET, 0);
}

void LuaProfiler::AfterEngineCall(lua_State* L)
{
    ProfilerState& p = Profiler();
    if (!L || !IsGrabbing(p.State))
        return;
    const int context = FindRecord(CONTEXT_RECORD);
    // Grabbing began while this call was already running, so there is no matching entry to close.
    if (context < 0 || p.Records[context].OnStackCount <= 0)
        return;
    const Time now = Now();
    // Functions left by a script error never reported their return.
    while (!p.IndexStack.IsEmpty() && p.IndexStack.Last() != context)
        ReturnFrom(p.IndexStack.Last(), now);
    ReturnFrom(context, now);
    if (p.Records[context].OnStackCount == 0)
        lua_sethook(L, nullptr, 0, 0);
}

void LuaProfiler::BeginStep()
{
    ProfilerState& p = Profiler();
    // The request waits for the start of a step so that the grab does not begin in the middle of
    // one.
    if (p.State == STATE_ONE_STEP_REQUESTED)
        p.State = STATE_GRABBING_ONE_STEP;
}

void LuaProfiler::EndStep()
{
    ProfilerState& p = Profiler();
    // The records are kept for a later report, and a continuous grab is not affected.
    if (p.State == STATE_GRABBING_ONE_STEP)
        p.State = STATE_IDLE;
}

void LuaProfiler::Command(lua_State* L, const char* text)
{
    ProfilerState& p = Profiler();
    const char* command = text ? text : "";
    if (std::strcmp(command, "grab") == 0)
    {
        // Starting from idle discards the previous results; repeating the command during a grab
        // keeps what has been gathered.
        if (p.State == STATE_IDLE)
            DropRecords();
        p.State = STATE_GRABBING;
    }
    else if (std::strcmp(command, "grabOneTick") == 0)
    {
        if (p.State == STATE_IDLE || p.State == STATE_GRABBING)
            DropRecords();
        // A one-step grab already running is left to finish instead of being requested again.
        if (p.State != STATE_GRABBING_ONE_STEP)
            p.State = STATE_ONE_STEP_REQUESTED;
    }
    else if (std::strcmp(command, "report") == 0)
    {
        GameConsole::Print(1, kChannel, "======= Lua Profiler data ==========");
        // Activations still running have not yet added their current time to these totals.
        for (const LuaFuncProfileInfo& info : p.Records)
            GameConsole::Print(1, kChannel, "%s, [%s], count %d, totalTime=%0.4f, childTime=%0.4f", info.SourceInfo,
                               info.FuncName, static_cast<int>(info.Count),
                               static_cast<double>(info.TotalTime.ToSeconds()),
                               static_cast<double>(info.ChildTime.ToSeconds()));
    }
    else if (std::strcmp(command, "reportLuaTable") == 0)
    {
        if (!L)
            return;
        lua_createtable(L, p.Records.Size(), 0);
        for (int i = 0; i < p.Records.Size(); ++i)
        {
            const LuaFuncProfileInfo& info = p.Records[i];
            lua_createtable(L, 0, 5);
            lua_pushstring(L, info.SourceInfo);
            lua_setfield(L, -2, "source");
            lua_pushstring(L, info.FuncName);
            lua_setfield(L, -2, "funcName");
            lua_pushnumber(L, static_cast<lua_Number>(info.Count));
            lua_setfield(L, -2, "count");
            lua_pushnumber(L, static_cast<lua_Number>(info.TotalTime.ToSeconds()));
            lua_setfield(L, -2, "totalTime");
            lua_pushnumber(L, static_cast<lua_Number>(info.ChildTime.ToSeconds()));
            lua_setfield(L, -2, "childTime");
            // Lua arrays start at 1, so record 0 becomes element 1. The call also pops the row,
            // leaving the outer table on top for the next one.
            lua_rawseti(L, -2, i + 1);
        }
        lua_setglobal(L, "gLuaProfilerReport");
    }
    else
    {
        // Any other text, including none, stops grabbing, but the records remain available to the
        // report commands.
        if (L)
            lua_sethook(L, nullptr, 0, 0);
        p.State = STATE_IDLE;
    }
}

int LuaProfiler::GetState() { return Profiler().State; }

const DynArray<LuaFuncProfileInfo>& LuaProfiler::GetRecords() { return Profiler().Records; }

// Switching clocks while a function is being measured would subtract a start time of one clock
// from an end time of the other.
void LuaProfiler::SetClock(ClockFunction clock) { Profiler().Clock = clock; }
