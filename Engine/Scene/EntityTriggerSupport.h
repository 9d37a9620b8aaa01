// EntityTriggerSupport: the entities that take part in trigger tests (those
// whose template has "Activates triggers") and the table of entities that
// moved since the last test. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/SafePointer.h"

class Entity;

class EntityTriggerSupport
{
public:
    // The entity takes part in trigger tests from now on.
    static void Register(Entity* entity);
    // After every world-transform change of a registered entity: lists it for
    // the next test.
    static void OnEntityMoved(Entity* entity);
    // The entity no longer takes part (called when it is destroyed).
    static void Unregister(Entity* entity);
    static bool IsRegistered(const Entity* entity);
    // Once per logic step: tests the listed entities against the trigger
    // volumes, then empties the table.
    static void CheckTriggerTable();
    // Empties the table (game close and scene switch).
    static void ClearTriggerTable();
    static int GetTableSize();
};
