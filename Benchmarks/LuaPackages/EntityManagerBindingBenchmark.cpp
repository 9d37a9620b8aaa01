// The entity package's manager and gatherer as scripts call them, beside
// the same work without the generated binders: FindEntityByName through its
// binder and through a minimal lua_CFunction; a gatherer's Init over 10 000
// entities from Lua beside a brute-force loop over every entity in C++.
#include <benchmark/benchmark.h>

#include <string>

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
// Compares two manager operations called from Lua with leaner routes to the same work. Each
// benchmark builds its own Scene, which fills the global manager and defines the Lua loops, and
// tears it down on return. Both happen outside the timing loop. The lookups use 64 entities and
// the gathering pair 10000.
const int kCalls = 1000;

// The plain binder: the name, the lookup, the push under "Entity".
int FindByNameRaw(lua_State* L)
{
    Entity* e = gEntityManager.FindEntityByName(luaL_checkstring(L, 1));
    tolua_pushusertype(L, e, "Entity");
    return 1;
}

struct Scene
{
    explicit Scene(int count)
    {
        gLua.Init();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 10.0f);
        Template.SetName("props/Bench");
        for (int i = 0; i < count; ++i)
        {
            Matrix m = Matrix::ONE;
            // Spreads entities over x and z from -190 to 189, inside the manager's box; entity 7
            // lands at (69, 181). The pattern repeats every 380 entities, so large scenes stack
            // several on one spot.
            m.v[3] = Vector(static_cast<float>((i * 37) % 380 - 190), 0.0f, static_cast<float>((i * 53) % 380 - 190),
                            1.0f);
            Entity* e = gEntityManager.CreateEntity(&Template, nullptr, m, 0);
            e->SetName(("Bench" + std::to_string(i)).c_str());
            // Groups cycle through 1, 2, 4 and 8, so the mask 3 used by both gathering benchmarks
            // accepts half of the entities.
            e->SetGroup(1u << (i % 4));
        }
        lua_State* L = gLua.GetState();
        lua_register(L, "FindByNameRaw", FindByNameRaw);
        gLua.Execute("function FindBound(n) for i = 1, n do gEntityManager:FindEntityByName('Bench7') end end\n"
                     "function FindRaw(n) for i = 1, n do FindByNameRaw('Bench7') end end\n"
                     "g = NearEntitiesGatherer:Instance() p = Vector:Instance(0, 0, 0, 1)\n"
                     "function Gather(n) for i = 1, n do g:Init(3, p, 60) end end");
    }
    ~Scene()
    {
        // Runs before the Template member is destroyed, so the entities created from it are
        // cleared while it still exists.
        gEntityManager.Clear();
        gLua.Close();
    }
    EntityTemplate Template;
};

void BM_FindEntityByNameBound(benchmark::State& state)
{
    Scene scene(64);
    RunLuaCallLoop(state, gLua.GetState(), "FindBound", kCalls);
}

void BM_FindEntityByNameRawCFunction(benchmark::State& state)
{
    Scene scene(64);
    RunLuaCallLoop(state, gLua.GetState(), "FindRaw", kCalls);
}

void BM_GathererInitFromLua10000(benchmark::State& state)
{
    Scene scene(10000);
    // One gather per iteration, to match the single item the brute-force loop reports for each
    // full walk.
    RunLuaCallLoop(state, gLua.GetState(), "Gather", 1);
}

void BM_GathererBruteForce10000(benchmark::State& state)
{
    Scene scene(10000);
    for (auto _ : state)
    {
        int taken = 0;
        for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        {
            const Vector& at = e->GetGlobalPosition();
            // Compares squared distance from the origin in x and z, avoiding a root: 3600 is the
            // Lua call's radius 60 squared. Height can be ignored because every entity is placed
            // at y = 0.
            if ((e->GetGroup() & 3u) && at.x * at.x + at.z * at.z <= 3600.0f)
                ++taken;
        }
        benchmark::DoNotOptimize(taken);
    }
    state.SetItemsProcessed(state.iterations());
}
}  // namespace

BENCHMARK(BM_FindEntityByNameBound);
BENCHMARK(BM_FindEntityByNameRawCFunction);
BENCHMARK(BM_GathererInitFromLua10000);
BENCHMARK(BM_GathererBruteForce10000);
