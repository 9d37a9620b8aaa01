#include "Engine/Scene/EntityTriggerSupport.h"

#include "Core/Memory.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TriggerEntity.h"

namespace
{
struct TriggerCheckState
{
    DynArray<SafePointer<Entity>> Table;
    bool Enabled = false;
};

TriggerCheckState& State()
{
    static TriggerCheckState state;
    return state;
}

// One bit per entity index: every trigger is tested once per check even when
// it spans several cells.
struct VisitedSet
{
    uint32_t Bits[EntityManager::MAX_ENTITIES / 32] = {};

    // True the first time the index is seen.
    bool Visit(uint32_t index)
    {
        index &= EntityManager::MAX_ENTITIES - 1;
        const uint32_t mask = 1u << (index & 31);
        if (Bits[index >> 5] & mask)
            return false;
        Bits[index >> 5] |= mask;
        return true;
    }
};
}  // namespace

void EntityTriggerHelper::RemoveTrigger(const TriggerEntity* trigger)
{
    for (int i = Triggers.Size() - 1; i >= 0; --i)
        if (Triggers[i].Get() == trigger)
            Triggers.RemoveFast(i);
}

int EntityTriggerHelper::CountTrigger(const TriggerEntity* trigger) const
{
    int count = 0;
    for (const SafePointer<TriggerEntity>& t : Triggers)
        if (t.Get() == trigger)
            ++count;
    return count;
}

void EntityTriggerSupport::CreateTriggerHelper(Entity* entity)
{
    if (!BR_CHECK(entity && !entity->TriggerHelper && "!TriggerHelper"))
        return;
    entity->TriggerHelper = new EntityTriggerHelper(entity);
    MarkForTriggerCheck(entity);
}

void EntityTriggerSupport::MarkForTriggerCheck(Entity* entity)
{
    TriggerCheckState& s = State();
    if (!s.Enabled || !entity || entity->CheckSystemFlag(ENTITYSYSTEMFLAG_INCHECKTRIGGERTABLE))
        return;
    if (!BR_CHECK(entity->GetTriggerHelper() && "ent->GetTriggerHelper()"))
        return;
    entity->RaiseSystemFlag(ENTITYSYSTEMFLAG_INCHECKTRIGGERTABLE);
    s.Table.Add(SafePointer<Entity>(entity));
}

void EntityTriggerSupport::DestroyTriggerHelper(Entity* entity)
{
    EntityTriggerHelper* helper = entity ? entity->TriggerHelper : nullptr;
    if (!helper)
        return;
    // Walk by index: a script reached through an exit may change the list.
    for (int i = 0; i < helper->Triggers.Size(); ++i)
    {
        TriggerEntity* trigger = helper->Triggers[i].Get();
        if (!trigger || trigger->FindInside(entity) < 0)
            continue;
        // A trigger made inactive through its property sends no exit, but
        // must not keep a pointer to an entity that is going.
        if (trigger->Active)
            trigger->OnExit(entity);
        else
            trigger->RemoveSilently(entity);
    }
    entity->TriggerHelper = nullptr;
    delete helper;
}

void EntityTriggerSupport::CheckEntity(EntityTriggerHelper* helper)
{
    Entity* entity = helper->Owner;
    SafePointer<Entity> alive(entity);
    BoundingBox4 worldBox;
    worldBox.Transform3D(entity->GetLocalBoundingBox(), entity->GetGlobalLocationMatrix());
    VisitedSet visited;

    const bool disabled = entity->CheckFlag(ENTITYFLAG_DISABLE_UPDATE) != 0;
    for (int i = 0; i < helper->Triggers.Size();)
    {
        TriggerEntity* trigger = helper->Triggers[i].Get();
        if (!trigger)
        {
            helper->Triggers.RemoveFast(i);
            continue;
        }
        visited.Visit(trigger->GetReusableId());
        if (trigger->Active && (disabled || !trigger->IsInside(entity)))
        {
            helper->Triggers.RemoveFast(i);
            trigger->OnExit(entity);
            // The exit's script may have destroyed the entity.
            if (!alive.Get() || entity->GetTriggerHelper() != helper)
                return;
            continue;
        }
        ++i;
    }
    if (disabled)
        return;

    SimpleSubdivisionGrid& grid = gEntityManager.GetGrid();
    if (grid.GetCellXCount() == 0 || grid.GetCellZCount() == 0)
        return;
    const GridCellRange range = grid.ComputeRange(worldBox);
    for (int32_t cx = range.X0; cx < range.X1; ++cx)
        for (int32_t cz = range.Z0; cz < range.Z1; ++cz)
        {
            const SimpleSubdivisionGridCell* cell = grid.GetCell(uint32_t(cx), uint32_t(cz));
            if (!cell)
                continue;
            // Entries are read by index: an enter script may move entities.
            for (int i = 0; i < cell->Entries.Size(); ++i)
            {
                const SimpleSubdivisionGridEntry entry = cell->Entries[i];
                if (!TemplateRegister::GetInstance().IsA(entry.TypeId, ENTITY_TRIGGER) ||
                    !visited.Visit(entry.ReusableId))
                    continue;
                TriggerEntity* trigger = static_cast<TriggerEntity*>(entry.Ent);
                if (trigger->Active && trigger->IsInside(entity))
                {
                    helper->Triggers.Add(SafePointer<TriggerEntity>(trigger));
                    trigger->OnEnter(entity);
                    if (!alive.Get() || entity->GetTriggerHelper() != helper)
                        return;
                }
            }
        }
}

void EntityTriggerSupport::CheckTriggerTable()
{
    TriggerCheckState& s = State();
    // The size is read again after each entity: entities marked by scripts
    // during the check are checked in the same pass.
    for (int i = 0; i < s.Table.Size(); ++i)
    {
        Entity* entity = s.Table[i].Get();
        if (!entity)
            continue;
        if (!BR_CHECK(entity->CheckSystemFlag(ENTITYSYSTEMFLAG_INCHECKTRIGGERTABLE) && entity->GetTriggerHelper() &&
                      "ent->CheckSystemFlag(ENTITYSYSTEMFLAG_INCHECKTRIGGERTABLE) && ent->GetTriggerHelper()"))
        {
            entity->ClearSystemFlag(ENTITYSYSTEMFLAG_INCHECKTRIGGERTABLE);
            continue;
        }
        entity->ClearSystemFlag(ENTITYSYSTEMFLAG_INCHECKTRIGGERTABLE);
        CheckEntity(entity->GetTriggerHelper());
    }
    // Entities marked again during the pass were cleared when their entry was
    // reached; any flag still set belongs to an entry checked before its mark.
    for (int i = 0; i < s.Table.Size(); ++i)
        if (Entity* entity = s.Table[i].Get())
            entity->ClearSystemFlag(ENTITYSYSTEMFLAG_INCHECKTRIGGERTABLE);
    s.Table.Clear();
}

void EntityTriggerSupport::ClearTriggerTable()
{
    TriggerCheckState& s = State();
    for (const SafePointer<Entity>& listed : s.Table)
        if (Entity* entity = listed.Get())
            entity->ClearSystemFlag(ENTITYSYSTEMFLAG_INCHECKTRIGGERTABLE);
    s.Table.Reset();
    s.Enabled = false;
}

void EntityTriggerSupport::EnableTriggerChecks() { State().Enabled = true; }

bool EntityTriggerSupport::AreTriggerChecksEnabled() { return State().Enabled; }

int EntityTriggerSupport::GetTableSize() { return State().Table.Size(); }
