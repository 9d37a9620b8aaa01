// The scene's dweller list as scripts walk it: gOstrakScene:GetDweller(i)
// over 32 dwellers from Lua (the index check and the push under each
// dweller's Lua class), beside the same walk over the list in C++. Each
// iteration walks the list kWalks times.
#include <benchmark/benchmark.h>

#include <vector>

extern "C" {
#include <lua.h>
}

#include "Benchmarks/LuaPackages/LuaCallLoop.h"
#include "Core/Matrix.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
const int kDwellers = 32;
const int kWalks = 100;

// A scene with 32 item entities in its dweller list and the Lua walk.
struct DwellerScene
{
    DwellerScene()
    {
        gLua.Init();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        LuaBindings::OpenGame(gLua.GetState());
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        Template.SetName("Chars/Bench");
        Scene = OstrakScene::Create(NameString(), NameString());
        for (int i = 0; i < kDwellers; ++i)
            Scene->AddDweller(
                static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0)));
        gLua.Execute("function WalkDwellers(n) local scene, count, d = gOstrakScene, gOstrakScene:GetDwellerCount()\n"
                     "  for k = 1, n do for i = 0, count - 1 do d = scene:GetDweller(i) end end\n"
                     "  return d end");
    }
    ~DwellerScene()
    {
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gLua.Close();
    }
    OstrakItemEntityTemplate Template;
    OstrakScene* Scene = nullptr;
};

void BM_GetDwellerFromLua(benchmark::State& state)
{
    DwellerScene scene;
    RunLuaCallLoop(state, gLua.GetState(), "WalkDwellers", kWalks);
    state.SetItemsProcessed(state.iterations() * kWalks * kDwellers);
}

void BM_GetDwellerInCpp(benchmark::State& state)
{
    DwellerScene scene;
    for (auto _ : state)
    {
        for (int k = 0; k < kWalks; ++k)
        {
            const int count = scene.Scene->GetDwellerCount();
            for (int i = 0; i < count; ++i)
                benchmark::DoNotOptimize(scene.Scene->GetDweller(i));
        }
    }
    state.SetItemsProcessed(state.iterations() * kWalks * kDwellers);
}
}  // namespace

BENCHMARK(BM_GetDwellerFromLua);
BENCHMARK(BM_GetDwellerInCpp);
