// A pausable clock: the Game runs four of them (game, gameplay and their
// per-frame smooth twins). Scripts see it as the class "GameTimer". Plain
// value, copyable; game thread only.
#pragma once

#include <cstdint>

#include "Core/Timer.h"

class GameTimer
{
public:
    // A zeroed clock, or a copy of the given one (null gives a zeroed clock).
    static GameTimer Instance(const GameTimer* source = nullptr) { return source ? *source : GameTimer(); }

    // Every field to zero (pause count and pause-disabled flag included).
    void Reset();
    // time = the given time (zero without one); elapsed = 0.
    void ResetTime(const Time& time);
    void ResetTime() { ResetTime(Time()); }
    // One tick of the given length: the frame count always grows; the time,
    // the non-paused count and the elapsed step only when not paused.
    void Tick(float step);
    // true asks for a pause, false releases one (never below zero).
    void Pause(bool pause);
    // While set, pause requests are counted but stop nothing.
    void DisablePause(bool disable) { PauseDisabled = disable; }

    bool IsPaused() const { return PauseCount > 0 && !PauseDisabled; }
    bool IsPauseDisabled() const { return PauseDisabled; }
    int GetPauseCount() const { return PauseCount; }
    const Time& GetGameTime() const { return CurrentTime; }
    // Seconds of the last tick; 0 when that tick was paused.
    float GetElapsedGameTime() const { return Elapsed; }
    // Seconds from the given time to this clock's time.
    float GetElapsedGameTime(const Time& since) const;
    uint32_t GetCurrentFrame() const { return Frame; }
    uint32_t GetNonPausedFrame() const { return NonPausedFrame; }

private:
    Time CurrentTime;
    float Elapsed = 0;
    uint32_t Frame = 0;
    uint32_t NonPausedFrame = 0;
    bool PauseDisabled = false;
    int PauseCount = 0;
};
