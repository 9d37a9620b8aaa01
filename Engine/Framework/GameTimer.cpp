/*
 * Advances a clock in whole ticks, one step per call, and holds its time still while counted
 * pauses are in force.
 */
#include "Engine/Framework/GameTimer.h"

#include <cmath>

void GameTimer::Reset() { *this = GameTimer(); }

void GameTimer::ResetTime(const Time& time)
{
    CurrentTime = time;
    Elapsed = 0;
}

void GameTimer::Tick(float step)
{
    ++Frame;
    if (IsPaused())
    {
        Elapsed = 0;
        return;
    }
    // Each step loses its fraction of a tick here; the lost parts are not carried into the next
    // step.
    CurrentTime.Ticks += static_cast<int64_t>(std::trunc(static_cast<double>(step) * Timer::TicksPerSecond));
    ++NonPausedFrame;
    Elapsed = step;
}

void GameTimer::Pause(bool pause)
{
    if (pause)
        ++PauseCount;
    else if (PauseCount > 0)
        --PauseCount;
}

float GameTimer::GetElapsedGameTime(const Time& since) const
{
    return static_cast<float>(static_cast<double>(CurrentTime.Ticks - since.Ticks) / Timer::TicksPerSecond);
}
