// Physics: the interface through which the Game drives the physics world.
// This platform has no physics world: Initialized is never set and every
// operation does nothing, but the calls stay where the frame and the
// lifecycle make them. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Thread.h"

class Physics
{
public:
    // Game::Init, before the renderer hand-over: reports "!Initialized" when
    // the world already runs; nothing else on this platform.
    void Init();
    // Game::Close: when the world runs, flushes the "Physics" thread and
    // clears Initialized; otherwise nothing.
    void Close();
    // One logic step of the given length in seconds (Game::Tick, every
    // logic step while the game is not paused).
    void Step(float seconds) { (void)seconds; }
    // After a scene's entities were created.
    void OnSceneLoaded() {}
    // The scripts' reset and restore of the physical world.
    void ResetWorldDynamics() {}
    // Handed to the physical effects, which ignore it.
    void SetEffectsFadeOutScaling(bool enable) { (void)enable; }

    bool IsInitialized() const { return Initialized; }
    // How often Init and Close ran, for the lifecycle's checks.
    uint32_t GetInitCount() const { return InitCount; }
    uint32_t GetCloseCount() const { return CloseCount; }

private:
    bool Initialized = false;  // physics runs; never set on this platform
    uint32_t InitCount = 0;
    uint32_t CloseCount = 0;
};

// The thread a physical world would step on: built before main and never
// started on this platform. Were it started, it would step the world by
// 1/30 s after each batch of messages while the gameplay clock runs.
class PhysicsThread : public Thread
{
public:
    PhysicsThread();

protected:
    void ProcessMessages() override;
};

extern Physics gPhysics;
extern PhysicsThread gPhysicsThread;
