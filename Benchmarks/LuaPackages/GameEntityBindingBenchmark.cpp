// An item entity's GetParameterValue (a value and a level, two results)
// called from Lua through the generated binder, beside a binder written by
// hand that reads the same arguments and makes the same call. Each
// iteration runs a Lua loop of kCalls calls.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Benchmarks/LuaPackages/LuaCallLoop.h"
#include "Core/Matrix.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/Game/OstrakItemEntityScript.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

namespace
{
const int kCalls = 1000;

// The reads, the call and the two pushes, with no conversion rules.
int HandWrittenGetParameterValue(lua_State* L)
{
    OstrakItemEntity* self = static_cast<OstrakItemEntity*>(tolua_tousertype(L, 1, nullptr));
    const char* name = lua_tostring(L, 2);
    int32_t level = static_cast<int32_t>(lua_tonumber(L, 3));
    const float value = OstrakItemEntity_GetParameterValue(self, name, level);
    lua_pushnumber(L, value);
    lua_pushnumber(L, level);
    return 2;
}

// Opened for one benchmark run and closed after it, so that no engine state
// outlives the run.
struct Host
{
    Host()
    {
        gLua.Init();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        lua_State* L = gLua.GetState();
        LuaBindings::OpenGame(L);
        Template.SetName("Chars/Bench");
        Item = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        Item->SetParameterValue(NameString("Hungry"), 2, 0.5f);
        Item->SetParameterValue(NameString("Tired"), 1, 0.25f);
        gLua.PushEntity(Item);
        lua_setglobal(L, "item");
        // Beside the generated binder in the class table: both calls pay the
        // same method lookup.
        luaL_getmetatable(L, "OstrakItemEntity");
        lua_pushcfunction(L, &HandWrittenGetParameterValue);
        lua_setfield(L, -2, "HandGetParameterValue");
        lua_pop(L, 1);
        gLua.Execute("function BenchGenerated(n) local e, s = item, 0 for i = 1, n do "
                     "  local v, l = e:GetParameterValue('Tired') s = s + v + l end return s end "
                     "function BenchHand(n) local e, s = item, 0 for i = 1, n do "
                     "  local v, l = e:HandGetParameterValue('Tired') s = s + v + l end return s end");
    }
    ~Host()
    {
        gEntityManager.Clear();
        gLua.Close();
    }
    OstrakItemEntityTemplate Template;
    OstrakItemEntity* Item = nullptr;
};

void RunLoop(benchmark::State& state, const char* function)
{
    Host host;
    RunLuaCallLoop(state, gLua.GetState(), function, kCalls);
}

void BM_GetParameterValueGenerated(benchmark::State& state) { RunLoop(state, "BenchGenerated"); }
void BM_GetParameterValueHandWritten(benchmark::State& state) { RunLoop(state, "BenchHand"); }
}  // namespace

BENCHMARK(BM_GetParameterValueGenerated);
BENCHMARK(BM_GetParameterValueHandWritten);
