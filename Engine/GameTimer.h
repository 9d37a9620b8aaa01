// A pausable clock: the Game runs four of them (game, gameplay and their
// per-frame smooth twins).
#pragma once

#include <cstdint>

#include "Core/Timer.h"

class GameTimer
{
public:
    // Every field to zero.
    void Reset();
    // time = the given time; elapsed = 0.
    void ResetTime(const Time& time);
    // One tick of the given length; the time advances only when not paused.
    void Tick(float step);
    // true asks for a pause, false releases one (never below zero).
    void Pause(bool pause);
    void DisablePause(bool disable) { PauseDisabled = disable; }

    bool IsPaused() const { return PauseCount > 0 && !PauseDisabled; }
    bool IsPauseDisabled() const { return PauseDisabled; }
    const Time& GetGameTime() const { return CurrentTime; }
    float GetElapsedGameTime() const { return Elapsed; }
    uint32_t GetCurrentFrame() const { return Frame; }
    uint32_t GetNonPausedFrame() const { return NonPausedFrame; }

private:
    Time CurrentTime;
    float Elapsed = 0;  // seconds of the last tick; 0 when it was paused
    uint32_t Frame = 0;
    uint32_t NonPausedFrame = 0;
    bool PauseDisabled = false;
    int PauseCount = 0;
};
