// The engine's one global frame clock. Its system time advances only over
// frames that count, so time spent in skipped frames (inactive application,
// the frame of a scene switch) never reaches the engine clock.
#pragma once

#include <cstdint>

#include "Core/Timer.h"

class EngineTimer
{
public:
    // last tick = system time = now; the frame count stays.
    void Reset();
    // Once per Game::Tick; skip for a frame that does not run the game.
    void Tick(bool skip);

    // The same with the absolute-clock time given by the caller.
    void ResetAt(const Time& now);
    void TickAt(const Time& now, bool skip);

    const Time& GetSystemTime() const { return SystemTime; }
    // Length of the last counted frame in seconds; 0 after a skipped frame.
    float GetElapsedSystemTime() const { return ElapsedSystemTime; }
    int GetSystemFrame() const { return SystemFrame; }

private:
    Time LastTick;
    Time SystemTime;
    float ElapsedSystemTime = 0;
    int SystemFrame = 0;
};

extern EngineTimer gEngineTimer;
