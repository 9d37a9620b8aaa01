/*
 * Spreads script initialisation over numbered passes by keeping one shared queue of weak entity
 * references. The caller for which Begin returned true creates its entities, each of which passes
 * through AddEntity, and then calls RunPasses to sweep the queue once per pass. CurrentPass is
 * shared between the two, so an entity created by a script in mid-sweep can catch up before it
 * joins the queue. Script calls leave through the replaceable pointer gScriptCall.
 */
#include "Engine/Scene/InGameEntitiyInitializer.h"

#include "Core/Memory.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Framework/LuaWrapper.h"

namespace
{
struct InitializerState
{
    bool Active = false;
    int32_t CurrentPass = 0;
    DynArray<SafePointer<Entity>> Entities;
};

InitializerState& State()
{
    static InitializerState state;
    return state;
}

void CallThroughLua(Entity* entity, const char* method, int32_t pass)
{
    int argCount = 0;
    if (pass >= 0)
    {
        gLua.PushInt(pass);
        argCount = 1;
    }
    gLua.CallEntityMethod(entity, method, argCount, 0);
}

InGameEntitiyInitializer::ScriptCallFunction gScriptCall = &CallThroughLua;
}  // namespace

bool InGameEntitiyInitializer::Begin()
{
    InitializerState& s = State();
    // A nested creator gets false and leaves the sweep to the outermost one, so a burst is swept
    // once.
    if (s.Active)
        return false;
    s.Active = true;
    s.CurrentPass = 0;
    return true;
}

void InGameEntitiyInitializer::AddEntity(Entity* entity)
{
    if (!BR_CHECK(entity))
        return;
    InitializerState& s = State();
    const int32_t passes = static_cast<int32_t>(entity->GetInitializationPassCount());
    if (passes == 0)
        return;
    const SafePointer<Entity> reference(entity);
    // Catch up with the passes the burst has already run.
    for (int32_t pass = 0; pass < passes && pass < s.CurrentPass && reference.Get(); ++pass)
        gScriptCall(reference.Get(), "OnInit", pass);
    // With CurrentPass at 2, an entity of 3 passes has just had 0 and 1 and is queued for 2; one
    // of 2 passes is finished and stays out.
    if (reference.Get() && s.CurrentPass < passes)
        s.Entities.Add(reference);
}

void InGameEntitiyInitializer::RunPasses()
{
    InitializerState& s = State();
    BR_ASSERT(s.Active);
    s.CurrentPass = 0;
    bool allDone = s.Entities.Size() == 0;
    while (!allDone)
    {
        allDone = true;
        // Entities appended by scripts during the sweep are swept too.
        for (int i = 0; i < s.Entities.Size(); ++i)
        {
            Entity* entity = s.Entities[i].Get();
            if (!entity)
                continue;
            // Read before the script call, which may delete the entity; for the same reason the
            // slot is indexed afresh afterwards, as the array may also have grown.
            const int32_t pc = static_cast<int32_t>(entity->GetInitializationPassCount());
            BR_ASSERT(pc>s.CurrentPass);
            gScriptCall(entity, "OnInit", s.CurrentPass);
            if (pc <= s.CurrentPass + 1)
                s.Entities[i].Reset();
            else
                allDone = false;
        }
        ++s.CurrentPass;
    }
    s.Entities.Reset();
    s.Active = false;
}

void InGameEntitiyInitializer::OnNetInit(Entity* entity)
{
    if (BR_CHECK(entity))
        gScriptCall(entity, "OnNetInit", -1);
}

void InGameEntitiyInitializer::OnNetDestroy(Entity* entity)
{
    if (BR_CHECK(entity))
        gScriptCall(entity, "OnNetDestroy", -1);
}

bool InGameEntitiyInitializer::IsActive()
{
    return State().Active;
}

void InGameEntitiyInitializer::SetScriptCall(ScriptCallFunction call)
{
    // Null restores the route through Lua, so the pointer can be called without a test.
    gScriptCall = call ? call : &CallThroughLua;
}
