/*
 * Runs the lifecycle of the physics world: Init and Close count every call, even one that then
 * does nothing, and the thread steps the world after its messages.
 */
#include "Engine/Effects/Physics.h"

#include "Core/Memory.h"
#include "Engine/Framework/Game.h"

void Physics::Init()
{
    ++InitCount;
    BR_ASSERT(!Initialized);
}

void Physics::Close()
{
    ++CloseCount;
    if (!Initialized)
        return;
    gPhysicsThread.Flush();
    Initialized = false;
}

PhysicsThread::PhysicsThread() : Thread("Physics", 8192, false, 33, 4u * 1024u * 1024u) {}

void PhysicsThread::ProcessMessages()
{
    Thread::ProcessMessages();
    if (!gGame.IsGameplayPaused())
        gPhysics.Step(1.0f / 30.0f);
}
