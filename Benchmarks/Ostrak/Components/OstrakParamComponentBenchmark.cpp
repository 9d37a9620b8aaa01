// One parameter question (OSTRAK_EVENT_GET_MAX_LEVEL) sent to an item
// entity, through its parameter component into the Lua rules' "GetMaxLevel"
// and back, beside a raw lua_pcall of the same Lua function with the same
// argument and the same result conversion. The difference is the event
// dispatch, the class and method lookup and the error handler.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Engine/Framework/LuaWrapper.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Components/OstrakParamComponent.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

namespace
{
const char* const kRules = "gLua:RegisterClass('BenchParams', 'OstrakParamComponent')\n"
                           "BenchParams.Levels = { Hungry = 4, Morale = 5 }\n"
                           "function BenchParams:GetMaxLevel(name) return self.Levels[name] or 0 end\n";

struct Rules
{
    Rules()
    {
        gLua.Init();
        LuaBindings::OpenGame(gLua.GetState());
        gLua.Execute(kRules);
        Config.LuaClassName = NameString("BenchParams");
        Item = new OstrakItemEntity();
        Component = static_cast<OstrakParamComponent*>(Config.CreateComponent());
        Item->GetHost().AddComponent(Component);
    }
    ~Rules()
    {
        delete Item;
        gLua.Close();
    }
    OstrakParamComponentConfig Config;
    OstrakItemEntity* Item = nullptr;
    OstrakParamComponent* Component = nullptr;
};

void BM_ParamEventThroughComponentIntoLua(benchmark::State& state)
{
    Rules rules;
    OstrakParameterQuery query;
    query.Name = NameString("Morale");
    for (auto _ : state)
    {
        rules.Item->GetHost().SendEvent(OSTRAK_EVENT_GET_MAX_LEVEL, &query, true);
        benchmark::DoNotOptimize(query.Result);
    }
    if (query.Result != 5)
        state.SkipWithError("the rules did not answer");
}
BENCHMARK(BM_ParamEventThroughComponentIntoLua);

// The reference: the method taken once from the class table, then called
// with a plain table standing in for self.
void BM_RawLuaPcallOfTheSameFunction(benchmark::State& state)
{
    Rules rules;
    lua_State* L = gLua.GetState();
    lua_getglobal(L, "BenchParams");
    lua_getfield(L, -1, "GetMaxLevel");
    const int function = lua_gettop(L);
    const int self = function - 1;
    int32_t result = 0;
    for (auto _ : state)
    {
        lua_pushvalue(L, function);
        lua_pushvalue(L, self);
        lua_pushstring(L, "Morale");
        if (lua_pcall(L, 2, 1, 0) == 0)
        {
            if (lua_type(L, -1) == LUA_TNUMBER)
                result = static_cast<int32_t>(lua_tonumber(L, -1));
        }
        lua_pop(L, 1);
        benchmark::DoNotOptimize(result);
    }
    lua_settop(L, self - 1);
    if (result != 5)
        state.SkipWithError("the function did not answer");
}
BENCHMARK(BM_RawLuaPcallOfTheSameFunction);
}  // namespace
