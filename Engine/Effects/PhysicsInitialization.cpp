// The physics globals, built by static initialisation before main and
// checked at program exit: the world must not be left running.
#include <cstdio>

#include "Engine/Effects/Physics.h"

Physics gPhysics;
PhysicsThread gPhysicsThread;

namespace
{
struct PhysicsExitCheck
{
    ~PhysicsExitCheck()
    {
        if (gPhysics.IsInitialized())
            std::fprintf(stderr, "Assertion failed! (!Initialized) in %d:%s. Info: \n", __LINE__, __FILE__);
    }
} gPhysicsExitCheck;
}  // namespace
