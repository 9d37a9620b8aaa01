// Opening the input-constant package (160 numeric globals through tolua++)
// beside registering 160 empty C functions as globals with lua_register,
// each on a fresh Lua state; the state's creation alone is the floor.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <string>
#include <vector>

#include "LuaPackages/LuaBindings.h"

namespace
{
int EmptyFunction(lua_State*) { return 0; }

void BM_LuaStateAlone(benchmark::State& state)
{
    for (auto _ : state)
    {
        lua_State* L = luaL_newstate();
        lua_close(L);
    }
}
BENCHMARK(BM_LuaStateAlone);

void BM_OpenInputConstants(benchmark::State& state)
{
    for (auto _ : state)
    {
        lua_State* L = luaL_newstate();
        LuaBindings::OpenInputConstants(L);
        lua_close(L);
    }
}
BENCHMARK(BM_OpenInputConstants);

void BM_Register160EmptyFunctions(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < 160; ++i)
        names.push_back("EmptyFunction" + std::to_string(i));
    for (auto _ : state)
    {
        lua_State* L = luaL_newstate();
        for (const std::string& name : names)
            lua_register(L, name.c_str(), EmptyFunction);
        lua_close(L);
    }
}
BENCHMARK(BM_Register160EmptyFunctions);
}  // namespace
