#include "Engine/Multiplayer/NetworkClock.h"

#include "Core/Timer.h"

NetworkClock gNetworkClock;

void NetworkClock::Update(int steps, float multiplier)
{
    Time now;
    now.LoadHardwareTime();
    UpdateAt(now.ToMicroseconds(), steps, multiplier);
}

void NetworkClock::UpdateAt(int64_t realTime, int steps, float multiplier)
{
    RealTime = realTime;
    if (steps < 0 || !(multiplier > 0.0f))
    {
        CurrentTime = RealTime + LEAD;
        return;
    }
    CurrentTime += static_cast<int64_t>(static_cast<double>(steps) * STEP / multiplier);
    if (RealTime - CurrentTime > MAX_LAG)
        CurrentTime = RealTime + LEAD;
}
