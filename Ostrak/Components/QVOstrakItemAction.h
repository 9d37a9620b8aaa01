// QVOstrakItemAction: one action an item entity offers (use, sleep, craft),
// run by a Lua class of the game's scripts. This form keeps what the item
// entity calls: its owner, its Lua class, its name, the Lua "OnInit",
// "OnUpdate" (while running) and "OnInterrupt", and the running flag.
// Game thread only; the item entity owns its actions.
#pragma once

#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/Vector.h"

class OstrakItemEntity;

class QVOstrakItemAction : public SafePointerRoot
{
public:
    // The Lua class runs the action; its name is the action's name.
    QVOstrakItemAction(OstrakItemEntity* owner, const char* luaClassName, const Vector& localPosition);
    ~QVOstrakItemAction() override = default;
    QVOstrakItemAction(const QVOstrakItemAction&) = delete;
    QVOstrakItemAction& operator=(const QVOstrakItemAction&) = delete;

    // Lua "OnInit".
    void OnInit();
    // Lua "OnUpdate" while the action runs.
    void OnUpdate();
    // Stops a running action: Lua "OnInterrupt", then not running.
    void Interrupt();
    // Calls a Lua method of the action's class with the pushed arguments;
    // nothing while no script runs.
    void CallLua(const char* method, int argCount);

    const NameString& GetName() const { return Name; }
    void SetName(const NameString& name) { Name = name; }
    const NameString& GetLuaClassName() const { return LuaClassName; }
    OstrakItemEntity* GetOwner() const { return Owner.Get(); }
    const Vector& GetLocalPosition() const { return LocalPosition; }
    bool GetIsRunning() const { return Running; }
    void SetIsRunning(bool running) { Running = running; }
    // Times OnUpdate reached the action (a statistic for tests and tools).
    int GetUpdateCount() const { return UpdateCount; }

private:
    SafePointer<OstrakItemEntity> Owner;
    NameString LuaClassName;
    NameString Name;
    Vector LocalPosition;
    bool Running = false;
    int UpdateCount = 0;
};
