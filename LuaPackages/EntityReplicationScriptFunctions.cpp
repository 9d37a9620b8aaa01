/*
 * Forwards script calls to the replicated-property operations of the entity in self, putting the
 * arguments in the order the entity expects. A null self is caught here: the adders answer -1 and
 * the owner setter does nothing.
 */
#include "LuaPackages/EntityReplicationScriptFunctions.h"

#include "Engine/Multiplayer/Player.h"
#include "Engine/Scene/Entity.h"

int Entity_MPPropAddFloat(Entity* self, float value, uint8_t type, uint8_t flags, float a, float b, float c,
                          const char* name)
{
    (void)name;
    // The value moves behind type and flags: a script's (2.5, 1, 0, ...) is passed on as (1, 0,
    // 2.5, ...). The bool, vector and int adders keep the value first.
    return self ? self->MPPropAddFloat(type, flags, value, a, b, c) : -1;
}

int Entity_MPPropAddBool(Entity* self, bool value, uint8_t type, uint8_t flags, const char* name)
{
    (void)name;
    return self ? self->MPPropAddBool(value, type, flags) : -1;
}

int Entity_MPPropAddVec(Entity* self, const Vector& value, uint8_t type, uint8_t flags, const char* name)
{
    (void)name;
    return self ? self->MPPropAddVec(value, type, flags) : -1;
}

int Entity_MPPropAddInt(Entity* self, int value, uint8_t type, uint8_t flags, int a, int b, const char* name)
{
    (void)name;
    return self ? self->MPPropAddInt(value, type, flags, a, b) : -1;
}

int Entity_MPPropAddEntity(Entity* self, int n, uint8_t flags, const char* name)
{
    (void)n, (void)name;
    // Only the flags reach the entity; no initial value is handed over, and n has no effect
    // whatever its value.
    return self ? self->MPPropAddEntity(flags) : -1;
}

int Entity_MPPropAddAnim(Entity* self, int n, uint8_t flags, const char* name)
{
    (void)n, (void)name;
    return self ? self->MPPropAddAnim(flags) : -1;
}

void Entity_SetPlayerOwner(Entity* self, Player* player)
{
    if (self)
        self->SetPlayerOwner(player);
}
