// The cost of a call through the generated binders, beside an empty C
// function, the same arithmetic in plain Lua and a binder written by hand.
// Each iteration runs a Lua loop of kCalls calls.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Benchmarks/LuaPackages/LuaCallLoop.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "LuaPackages/GameScriptFunctions.h"

namespace
{
const int kCalls = 1000;

int EmptyFunction(lua_State*) { return 0; }

// SetHardwareCursor(name, a, b) bound by hand: the reads a binder needs and
// the call, with no conversion rules.
int HandWrittenSetHardwareCursor(lua_State* L)
{
    Game* self = static_cast<Game*>(tolua_tousertype(L, 1, nullptr));
    const char* name = lua_tostring(L, 2);
    const float a = static_cast<float>(lua_tonumber(L, 3));
    const float b = static_cast<float>(lua_tonumber(L, 4));
    Game_SetHardwareCursor(self, name, a, b);
    return 0;
}

// Opened for one benchmark run and closed after it, so that no engine state
// outlives the run.
struct Host
{
    Host()
    {
        gLua.Init();
        lua_State* L = gLua.GetState();
        lua_register(L, "EmptyFunction", &EmptyFunction);
        // The hand-written binder sits in the class table beside the
        // generated one, so that both calls pay the same method lookup.
        luaL_getmetatable(L, "Game");
        lua_pushcfunction(L, &HandWrittenSetHardwareCursor);
        lua_setfield(L, -2, "HandSetHardwareCursor");
        lua_pop(L, 1);
        gLua.Execute(
            "a = Vector:Instance(1, 2, 3, 4) b = Vector:Instance(5, 6, 7, 8) v = Vector:Instance() "
            "pa = {x = 1, y = 2, z = 3, w = 4} pb = {x = 5, y = 6, z = 7, w = 8} pv = {x = 0, y = 0, z = 0, w = 0} "
            "function BenchAdd(n) local v, a, b = v, a, b for i = 1, n do v:Add(a, b) end end "
            "function BenchMul(n) local v, a, b = v, a, b for i = 1, n do v:Mul(a, b) end end "
            "function BenchMulCatchAll(n) local v = v for i = 1, n do v:Mul(2) end end "
            "function BenchEmpty(n) local f, v, a, b = EmptyFunction, v, a, b for i = 1, n do f(v, a, b) end end "
            "function BenchPlainLua(n) local v, a, b = pv, pa, pb for i = 1, n do "
            "  v.x = a.x + b.x v.y = a.y + b.y v.z = a.z + b.z v.w = a.w + b.w end end "
            "function BenchGameCall(n) local g = gGame for i = 1, n do g:SetHardwareCursor('arrow', 1, 2) end end "
            "function BenchHandCall(n) local g = gGame for i = 1, n do g:HandSetHardwareCursor('arrow', 1, 2) end end");
    }
    ~Host() { gLua.Close(); }
};

void RunLoop(benchmark::State& state, const char* function)
{
    Host host;
    RunLuaCallLoop(state, gLua.GetState(), function, kCalls);
}

void BM_VectorAddTwoVectors(benchmark::State& state) { RunLoop(state, "BenchAdd"); }
void BM_VectorMulFirstOfFourVariants(benchmark::State& state) { RunLoop(state, "BenchMul"); }
void BM_VectorMulCatchAllAfterThreeTests(benchmark::State& state) { RunLoop(state, "BenchMulCatchAll"); }
void BM_EmptyCFunctionThreeArguments(benchmark::State& state) { RunLoop(state, "BenchEmpty"); }
void BM_PlainLuaAddOfTables(benchmark::State& state) { RunLoop(state, "BenchPlainLua"); }
void BM_GameCallThreeArgumentsGenerated(benchmark::State& state) { RunLoop(state, "BenchGameCall"); }
void BM_GameCallThreeArgumentsHandWritten(benchmark::State& state) { RunLoop(state, "BenchHandCall"); }
}  // namespace

BENCHMARK(BM_VectorAddTwoVectors);
BENCHMARK(BM_VectorMulFirstOfFourVariants);
BENCHMARK(BM_VectorMulCatchAllAfterThreeTests);
BENCHMARK(BM_EmptyCFunctionThreeArguments);
BENCHMARK(BM_PlainLuaAddOfTables);
BENCHMARK(BM_GameCallThreeArgumentsGenerated);
BENCHMARK(BM_GameCallThreeArgumentsHandWritten);
