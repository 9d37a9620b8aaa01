// Script-side construction and destruction of the character controller: the
// controller is made in place for its Lua object, which owns it, and is
// never copied. Collection or delete destroys it, once.
#pragma once

#include "Engine/Behaviour/CharacterController.h"

inline VerySimpleCharacterController* VerySimpleCharacterController_Instance(Entity* entity, float radius)
{
    return new VerySimpleCharacterController(entity, radius);
}
