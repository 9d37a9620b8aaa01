// What grabbing costs a script call: the same engine call into Lua with the
// profiler idle (the reference) and grabbing every call and return.
#include <benchmark/benchmark.h>

#include "Engine/Framework/LuaProfiler.h"
#include "Engine/Framework/LuaWrapper.h"

namespace
{
struct BenchObject
{
    const char* GetLuaClassName() const { return "ProfilerBench"; }
};

// Opened for one benchmark run and closed after it.
struct Host
{
    Host()
    {
        gLua.Init();
        gLua.RegisterClass("ProfilerBench", "");
        // 1 + 2 + 4 + ... + 64 = 127 script calls per engine call.
        gLua.Execute("function fan(n) if n > 0 then fan(n - 1) fan(n - 1) end end "
                     "function ProfilerBench:Run() fan(6) end");
    }
    ~Host() { gLua.Close(); }
};

void RunCalls(benchmark::State& state, const char* command)
{
    Host host;
    LuaProfiler::Command(gLua.GetState(), "grab");
    LuaProfiler::Command(gLua.GetState(), command);
    BenchObject object;
    for (auto _ : state)
        benchmark::DoNotOptimize(gLua.CallClassMethod(0, 0, &object, object.GetLuaClassName(), "Run"));
    LuaProfiler::Command(gLua.GetState(), "stop");
    state.SetItemsProcessed(state.iterations() * 127);
}

void BM_LuaProfiler_Idle_Reference(benchmark::State& state) { RunCalls(state, "stop"); }
BENCHMARK(BM_LuaProfiler_Idle_Reference);

void BM_LuaProfiler_Grabbing(benchmark::State& state) { RunCalls(state, "grab"); }
BENCHMARK(BM_LuaProfiler_Grabbing);
}  // namespace
