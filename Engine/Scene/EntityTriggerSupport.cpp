#include "Engine/Scene/EntityTriggerSupport.h"

#include "Core/Memory.h"
#include "Engine/Scene/Entity.h"

namespace
{
struct TriggerState
{
    DynArray<Entity*> Registered;
    DynArray<SafePointer<Entity>> Table;
};

TriggerState& State()
{
    static TriggerState state;
    return state;
}
}  // namespace

void EntityTriggerSupport::Register(Entity* entity)
{
    if (BR_CHECK(entity) && !IsRegistered(entity))
        State().Registered.Add(entity);
}

void EntityTriggerSupport::OnEntityMoved(Entity* entity)
{
    TriggerState& s = State();
    if (!entity || !IsRegistered(entity))
        return;
    for (const SafePointer<Entity>& listed : s.Table)
        if (listed.Get() == entity)
            return;
    s.Table.Add(SafePointer<Entity>(entity));
}

void EntityTriggerSupport::Unregister(Entity* entity)
{
    TriggerState& s = State();
    const int index = s.Registered.Find(entity);
    if (index >= 0)
        s.Registered.RemoveFast(index);
    for (int i = s.Table.Size() - 1; i >= 0; --i)
        if (s.Table[i].Get() == entity)
            s.Table.Remove(i);
}

bool EntityTriggerSupport::IsRegistered(const Entity* entity)
{
    return State().Registered.Find(const_cast<Entity*>(entity)) >= 0;
}

void EntityTriggerSupport::CheckTriggerTable()
{
    // No trigger volume kind exists yet, so no entity is inside one: the
    // listed entities have been tested once their entries are dropped.
    State().Table.Clear();
}

void EntityTriggerSupport::ClearTriggerTable()
{
    State().Table.Clear();
}

int EntityTriggerSupport::GetTableSize()
{
    return State().Table.Size();
}
