// gEntityManager:CreateEntityInGame from Lua through its chain of four
// overloads: the variant tried first (path, parent, matrix), the full GUID
// variant (a GUID under "const", tried second) and the catch-all (a plain
// SimpleGUID and no matrix), which is reached after the three others turned
// the arguments down. Each call creates an entity and destroys it again, so
// the difference between the GUID variant and the catch-all is the cost of
// the failed overload checks.
#include <benchmark/benchmark.h>

#include <cstring>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "Benchmarks/LuaPackages/LuaCallLoop.h"
#include "Core/Matrix.h"
#include "Core/SimpleGUID.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
const int kCalls = 1000;

char* OwnedText(const char* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

// One template, found as "Props/Bench" and by its GUID.
struct CreationScene
{
    CreationScene()
    {
        gLua.Init();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        gTemplateManager.Init(false);
        auto* props = new EntityTemplateDirectory();
        props->Name = OwnedText("Props");
        gTemplateManager.GetRoot()->AddSubdirectory(props);
        Stub = new EntityTemplateStub();
        Stub->FileName = OwnedText("Bench");
        props->AddStub(Stub);
        Template.SetName("Bench");
        Template.GUID.Generate();
        Stub->GUID = Template.GUID;
        Stub->Template = &Template;
        gTemplateManager.AddStubToGUIDIndex(Stub);

        lua_State* L = gLua.GetState();
        Guid = Template.GUID;
        tolua_pushusertype(L, &Guid, "const");
        lua_setglobal(L, "templateGuid");
        tolua_pushusertype(L, &Guid, "SimpleGUID");
        lua_setglobal(L, "plainGuid");
        gLua.Execute("local m = Matrix:Instance()\n"
                     "function ByPath(n) for i = 1, n do\n"
                     "  gEntityManager:DestroyEntity(gEntityManager:CreateEntityInGame('Props/Bench', nil, m)) end end\n"
                     "function ByGuid(n) for i = 1, n do\n"
                     "  gEntityManager:DestroyEntity(gEntityManager:CreateEntityInGame(templateGuid, nil, m)) end end\n"
                     "function CatchAll(n) for i = 1, n do\n"
                     "  gEntityManager:DestroyEntity(gEntityManager:CreateEntityInGame(plainGuid, nil)) end end");
    }
    ~CreationScene()
    {
        gEntityManager.Clear();
        gLua.Close();
        gTemplateManager.RemoveStubFromGUIDIndex(Stub);
        Stub->Template = nullptr;
        Template.SetStub(nullptr);
        gTemplateManager.Close();
    }
    EntityTemplate Template;
    EntityTemplateStub* Stub = nullptr;
    SimpleGUID Guid;
};

void BM_CreateEntityInGameFirstVariant(benchmark::State& state)
{
    CreationScene scene;
    RunLuaCallLoop(state, gLua.GetState(), "ByPath", kCalls);
}

void BM_CreateEntityInGameGUIDVariant(benchmark::State& state)
{
    CreationScene scene;
    RunLuaCallLoop(state, gLua.GetState(), "ByGuid", kCalls);
}

void BM_CreateEntityInGameCatchAll(benchmark::State& state)
{
    CreationScene scene;
    RunLuaCallLoop(state, gLua.GetState(), "CatchAll", kCalls);
}
}  // namespace

BENCHMARK(BM_CreateEntityInGameFirstVariant);
BENCHMARK(BM_CreateEntityInGameGUIDVariant);
BENCHMARK(BM_CreateEntityInGameCatchAll);
