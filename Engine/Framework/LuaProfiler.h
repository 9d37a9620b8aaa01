// LuaProfiler: per script function, how often it was called and how long it
// took with and without its callees. It records only while grabbing (all the
// time, or for one logic step) and only inside the engine's calls into Lua:
// the first such call installs a call-and-return hook and the outermost return
// removes it. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Timer.h"

struct lua_State;

// One script function, keyed by "<source>|<first line>-<last line>".
struct LuaFuncProfileInfo
{
    static constexpr int MAX_SOURCE_INFO_LEN = 256;
    static constexpr int MAX_FUNC_NAME_LEN = 64;

    char SourceInfo[MAX_SOURCE_INFO_LEN];
    char FuncName[MAX_FUNC_NAME_LEN];  // empty when the function has no name
    Time StartTime;                    // of the outermost live activation
    uint32_t Count;
    Time TotalTime;  // summed over outermost activations
    Time ChildTime;  // the part of TotalTime spent in callees
    int OnStackCount;
    int Parent;  // record that called the outermost live activation, or -1
};

class LuaProfiler
{
public:
    enum
    {
        STATE_IDLE = 0,
        STATE_GRABBING = 1,
        STATE_ONE_STEP_REQUESTED = 2,
        STATE_GRABBING_ONE_STEP = 3,
    };
    // The record that stands for the engine's own call into Lua.
    static constexpr const char* CONTEXT_RECORD = "ProfilerContext";

    // Around every engine call into Lua.
    static void BeforeEngineCall(lua_State* L);
    static void AfterEngineCall(lua_State* L);
    // Around the logic step: a requested one-step grab runs for that step.
    static void BeginStep();
    static void EndStep();
    // "grab", "grabOneTick", "report", "reportLuaTable"; any other text stops.
    static void Command(lua_State* L, const char* text);

    static int GetState();
    static const DynArray<LuaFuncProfileInfo>& GetRecords();
    // The time source; null is the absolute clock. For tests.
    typedef Time (*ClockFunction)();
    static void SetClock(ClockFunction clock);
};
