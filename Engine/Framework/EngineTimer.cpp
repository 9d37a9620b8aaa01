/*
 * Turns absolute clock readings into frame lengths: LastTick follows the hardware clock on each
 * tick, while SystemTime gains just the counted intervals.
 */
#include "Engine/Framework/EngineTimer.h"

#include <cmath>

EngineTimer gEngineTimer;

void EngineTimer::Reset()
{
    Time now;
    now.LoadHardwareTime();
    ResetAt(now);
}

void EngineTimer::Tick(bool skip)
{
    Time now;
    now.LoadHardwareTime();
    TickAt(now, skip);
}

void EngineTimer::ResetAt(const Time& now)
{
    LastTick = now;
    SystemTime = now;
    ElapsedSystemTime = 0;
}

void EngineTimer::TickAt(const Time& now, bool skip)
{
    const float dt = static_cast<float>(static_cast<double>(now.Ticks - LastTick.Ticks) / Timer::TicksPerSecond);
    LastTick = now;
    if (skip)
    {
        ElapsedSystemTime = 0;
        return;
    }
    // Advances by the rounded dt, not the raw tick difference, so the clock moves by the length
    // ElapsedSystemTime reports.
    SystemTime.Ticks += static_cast<int64_t>(std::trunc(static_cast<double>(dt) * Timer::TicksPerSecond));
    ++SystemFrame;
    ElapsedSystemTime = dt;
}
