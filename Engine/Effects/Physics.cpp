#include "Engine/Effects/Physics.h"

#include "Core/Memory.h"

Physics gPhysics;

void Physics::Init() { BR_ASSERT(!Initialized); }
