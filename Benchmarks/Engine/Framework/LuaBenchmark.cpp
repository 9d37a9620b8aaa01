// The Lua host's call paths and allocator, each beside the same job done
// through the raw Lua C API or the stock allocator.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "Engine/Framework/LuaMemory.h"
#include "Engine/Framework/LuaWrapper.h"

namespace
{
const char* const kSum3 = "calls = 0 function Sum3(a, b, c) calls = calls + 1 return a + b + c end";

// The scripts' message handler, as the game's main script defines one.
const char* const kHandler = "function _ERRORMESSAGE(message) return message end";

// The host, opened for one benchmark run and closed after it, so that no
// engine state outlives the run; its log goes to stderr.
struct Host
{
    explicit Host(bool handler)
    {
        gLua.Init();
        gLua.Execute(kSum3);
        if (handler)
            gLua.Execute(kHandler);
        gLua.Execute("function CallBound(n) local lua = gLua for i = 1, n do lua:GetErrorCount() end end");
        gLua.Execute("function CallRaw(n) local object = gRawHost for i = 1, n do object:GetErrorCount() end end");
        RegisterRawHost(gLua.GetState());
    }
    ~Host() { gLua.Close(); }

    // The same method bound by hand: a userdata holding the host's address and
    // a metatable whose __index is a table of C functions.
    static int RawErrorCount(lua_State* L)
    {
        LuaWrapper* host = *static_cast<LuaWrapper**>(luaL_checkudata(L, 1, "RawHost"));
        lua_pushnumber(L, host->GetErrorCount());
        return 1;
    }
    static void RegisterRawHost(lua_State* L)
    {
        *static_cast<LuaWrapper**>(lua_newuserdata(L, sizeof(LuaWrapper*))) = &gLua;
        luaL_newmetatable(L, "RawHost");
        lua_newtable(L);
        lua_pushcfunction(L, RawErrorCount);
        lua_setfield(L, -2, "GetErrorCount");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "gRawHost");
    }
};

// C++ into a Lua function with three arguments through the host, beside the
// same call made with the raw C API in the host's own state: the message
// handler (read raw) and the function read as globals, a protected call with
// the handler below the function, the handler removed.
void RunHostCall(benchmark::State& state, bool handler)
{
    Host host(handler);
    int i = 0;
    for (auto _ : state)
    {
        gLua.PushInt(i);
        gLua.PushFloat(2.5f);
        gLua.PushInt(7);
        benchmark::DoNotOptimize(gLua.CallGlobalFunction("Sum3", 3, 0));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void RunRawCall(benchmark::State& state, bool handler)
{
    Host host(handler);
    lua_State* L = gLua.GetState();
    int i = 0;
    for (auto _ : state)
    {
        lua_pushstring(L, "_ERRORMESSAGE");
        lua_rawget(L, LUA_GLOBALSINDEX);
        lua_getglobal(L, "Sum3");
        lua_pushnumber(L, i);
        lua_pushnumber(L, 2.5);
        lua_pushnumber(L, 7);
        const int errorFunction = lua_isfunction(L, -5) ? lua_gettop(L) - 4 : 0;
        benchmark::DoNotOptimize(lua_pcall(L, 3, 0, errorFunction));
        lua_pop(L, 1);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LuaHost_CallGlobalFunction3(benchmark::State& state) { RunHostCall(state, true); }
BENCHMARK(BM_LuaHost_CallGlobalFunction3);

void BM_RawLua_PCall3(benchmark::State& state) { RunRawCall(state, true); }
BENCHMARK(BM_RawLua_PCall3);

// The same pair when the scripts define no handler.
void BM_LuaHost_CallGlobalFunction3NoHandler(benchmark::State& state) { RunHostCall(state, false); }
BENCHMARK(BM_LuaHost_CallGlobalFunction3NoHandler);

void BM_RawLua_PCall3NoHandler(benchmark::State& state) { RunRawCall(state, false); }
BENCHMARK(BM_RawLua_PCall3NoHandler);

// Lua into a bound C++ method: the generated binding beside the same method
// bound by hand through the raw C API.
const int kCallsPerRun = 1000;

void BM_LuaHost_LuaCallsBoundMethod(benchmark::State& state)
{
    Host host(true);
    for (auto _ : state)
    {
        gLua.PushInt(kCallsPerRun);
        gLua.CallGlobalFunction("CallBound", 1, 0);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_LuaHost_LuaCallsBoundMethod);

void BM_RawLua_LuaCallsHandBoundMethod(benchmark::State& state)
{
    Host host(true);
    for (auto _ : state)
    {
        gLua.PushInt(kCallsPerRun);
        gLua.CallGlobalFunction("CallRaw", 1, 0);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_RawLua_LuaCallsHandBoundMethod);

// A table-heavy script: the engine's counted allocator beside the stock one.
const char* const kTableWork =
    "local list = {}\n"
    "for i = 1, 2000 do list[i] = {id = i, name = 'item' .. (i % 50), pos = {i, i * 2, i * 3}} end\n"
    "local index = {}\n"
    "for _, v in ipairs(list) do local bucket = index[v.name] or {} bucket[#bucket + 1] = v index[v.name] = bucket end\n"
    "local total = 0\n"
    "for name, bucket in pairs(index) do for _, v in ipairs(bucket) do total = total + v.pos[2] end end\n"
    "return total\n";

void RunTableWork(benchmark::State& state, lua_State* L)
{
    luaL_openlibs(L);
    for (auto _ : state)
    {
        luaL_loadstring(L, kTableWork);
        lua_pcall(L, 0, 1, 0);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    lua_close(L);
}

void BM_LuaHost_TableScriptEngineAllocator(benchmark::State& state)
{
    RunTableWork(state, lua_newstate(LuaAllocate, nullptr));
}
BENCHMARK(BM_LuaHost_TableScriptEngineAllocator)->Unit(benchmark::kMicrosecond);

void BM_RawLua_TableScriptStockAllocator(benchmark::State& state) { RunTableWork(state, luaL_newstate()); }
BENCHMARK(BM_RawLua_TableScriptStockAllocator)->Unit(benchmark::kMicrosecond);
}  // namespace
