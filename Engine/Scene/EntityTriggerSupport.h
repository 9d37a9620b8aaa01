// EntityTriggerSupport: the per-step trigger check. Entities whose template
// has "Activates triggers" carry an EntityTriggerHelper listing the triggers
// they are in; every move of such an entity (and every move or re-activation
// of a trigger near it) lists the entity in one table, and once per logic
// step the table is worked through: listed entities leave the triggers that
// no longer hold them and enter those that now do. Entities that did not move
// are never tested. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"

class Entity;
class TriggerEntity;

// The companion of an entity that sets triggers off; owned by the entity
// (Entity::TriggerHelper), made and freed only by EntityTriggerSupport.
class EntityTriggerHelper
{
public:
    explicit EntityTriggerHelper(Entity* owner) : Owner(owner) {}

    // Drops every occurrence of the trigger from the list.
    void RemoveTrigger(const TriggerEntity* trigger);
    int CountTrigger(const TriggerEntity* trigger) const;

    Entity* Owner;
    // Radius of the entity for triggers in mode "Position with radius" (>= 0).
    float RadiusForTrigger = 0.0f;
    // The triggers that list the entity, unordered; dead ones are dropped by
    // the next check.
    DynArray<SafePointer<TriggerEntity>> Triggers;
};

class EntityTriggerSupport
{
public:
    // From Entity::OnInit when the template activates triggers: a helper
    // with radius 0 and no triggers, and the entity is marked.
    static void CreateTriggerHelper(Entity* entity);
    // Lists the entity for the next check (once; nothing while checks are off).
    static void MarkForTriggerCheck(Entity* entity);
    // Exits from every live active trigger of the helper (in list order) and
    // silent removal from the live inactive ones, then frees the helper.
    static void DestroyTriggerHelper(Entity* entity);
    // Once per logic step: every listed entity is checked (entities listed
    // during the check are checked in the same pass); the table is emptied.
    static void CheckTriggerTable();
    // Game close: empties the table without checks and turns checks off.
    static void ClearTriggerTable();
    // Game::Init: marking is allowed from now on.
    static void EnableTriggerChecks();
    static bool AreTriggerChecksEnabled();
    static int GetTableSize();

    // Leaves / enters triggers for one entity now (the per-entity step of the check).
    static void CheckEntity(EntityTriggerHelper* helper);
};
