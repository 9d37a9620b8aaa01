// Physics: the interface through which the Game drives the physics world.
// This platform has no physics world, so every operation does nothing; the
// calls stay where the frame and the lifecycle make them. Game thread only.
#pragma once

class Physics
{
public:
    // Reports "!Initialized" when started twice; nothing else on this platform.
    void Init();
    void Close() {}
    // One logic step of the given length in seconds.
    void Step(float seconds) { (void)seconds; }
    // A scene switch begins.
    void OnSceneLoaded() {}
    void ResetWorldDynamics() {}
    void SetEffectsFadeOutScaling(bool enable) { (void)enable; }
    bool IsInitialized() const { return Initialized; }

private:
    bool Initialized = false;  // never set here: there is no world to start
};

extern Physics gPhysics;
