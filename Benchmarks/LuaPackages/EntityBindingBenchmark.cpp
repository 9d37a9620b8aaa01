// An entity's GetGlobalPosition (a reference into the entity's world matrix,
// pushed as a "const Vector") called from Lua through the generated binder,
// beside a binder written by hand that makes the same call and push with no
// conversion rules. Each iteration runs a Lua loop of kCalls calls.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Benchmarks/LuaPackages/LuaCallLoop.h"
#include "Core/Matrix.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"

namespace
{
const int kCalls = 1000;

int HandWrittenGetGlobalPosition(lua_State* L)
{
    Entity* self = static_cast<Entity*>(tolua_tousertype(L, 1, nullptr));
    tolua_pushusertype(L, const_cast<Vector*>(&self->GetGlobalPosition()), "const Vector");
    return 1;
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
        Template.SetName("Bench");
        Walker = gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0);
        Walker->SetGlobalPosition(Vector(3, 0, 4, 1));
        gLua.PushEntity(Walker);
        lua_setglobal(L, "walker");
        // Beside the generated binder in the class table: both calls pay the
        // same method lookup.
        luaL_getmetatable(L, "Entity");
        lua_pushcfunction(L, &HandWrittenGetGlobalPosition);
        lua_setfield(L, -2, "HandGetGlobalPosition");
        lua_pop(L, 1);
        gLua.Execute("function BenchGenerated(n) local e, s = walker, 0 for i = 1, n do "
                     "  s = s + e:GetGlobalPosition().x end return s end "
                     "function BenchHand(n) local e, s = walker, 0 for i = 1, n do "
                     "  s = s + e:HandGetGlobalPosition().x end return s end");
    }
    ~Host()
    {
        gEntityManager.Clear();
        gLua.Close();
    }
    EntityTemplate Template;
    Entity* Walker = nullptr;
};

void RunLoop(benchmark::State& state, const char* function)
{
    Host host;
    RunLuaCallLoop(state, gLua.GetState(), function, kCalls);
}

void BM_EntityGetGlobalPositionGenerated(benchmark::State& state) { RunLoop(state, "BenchGenerated"); }
void BM_EntityGetGlobalPositionHandWritten(benchmark::State& state) { RunLoop(state, "BenchHand"); }
}  // namespace

BENCHMARK(BM_EntityGetGlobalPositionGenerated);
BENCHMARK(BM_EntityGetGlobalPositionHandWritten);
