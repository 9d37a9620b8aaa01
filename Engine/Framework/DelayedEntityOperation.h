// A delayed entity operation: work an entity asked for that the Game runs at
// the start of a frame once its due time on the network clock has come.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"

class Entity;

enum : uint32_t
{
    DELAYEDENTITYOPERATION_NETWORKINIT = 0,
    DELAYEDENTITYOPERATION_DESTROY = 1,
    DELAYEDENTITYOPERATION_TEAROFF = 2,
};

struct DelayedEntityOperation
{
    int64_t DueTime = 0;  // microseconds of the network clock; 0 while still on the server list
    uint32_t Kind = DELAYEDENTITYOPERATION_NETWORKINIT;
    SafePointer<Entity> Target;  // skipped when the entity is gone
};
