// One benchmark iteration runs a global Lua function with the call count,
// the function making that many calls in a Lua loop; the items processed
// are the calls.
#pragma once

#include <benchmark/benchmark.h>

extern "C" {
#include <lua.h>
}

inline void RunLuaCallLoop(benchmark::State& state, lua_State* L, const char* function, int calls)
{
    for (auto _ : state)
    {
        lua_getglobal(L, function);
        lua_pushnumber(L, calls);
        if (lua_pcall(L, 1, 0, 0) != 0)
        {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * calls);
}
