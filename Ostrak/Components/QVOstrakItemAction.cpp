#include "Ostrak/Components/QVOstrakItemAction.h"

#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

QVOstrakItemAction::QVOstrakItemAction(OstrakItemEntity* owner, const char* luaClassName, const Vector& localPosition)
    : Owner(owner), LuaClassName(luaClassName), Name(luaClassName), LocalPosition(localPosition)
{
}

void QVOstrakItemAction::CallLua(const char* method, int argCount)
{
    if (!gLua.IsOpen() || LuaClassName.IsEmpty())
    {
        if (gLua.IsOpen() && argCount > 0)
            gLua.Pop(argCount);
        return;
    }
    gLua.CallClassMethod(argCount, 0, this, LuaClassName.GetText(), method);
}

void QVOstrakItemAction::OnInit() { CallLua("OnInit", 0); }

void QVOstrakItemAction::OnUpdate()
{
    ++UpdateCount;
    if (Running)
        CallLua("OnUpdate", 0);
}

void QVOstrakItemAction::Interrupt()
{
    if (!Running)
        return;
    CallLua("OnInterrupt", 0);
    Running = false;
}
