#include "Engine/Multiplayer/NetworkClock.h"

#include <cmath>
#include <limits>

#include "Core/Timer.h"

NetworkClock gNetworkClock;

namespace
{
// Whole microseconds of game time for the steps, computed in float as the
// clock always has; a value beyond the int64 range (a scale near 0) gives the
// nearest bound instead of an undefined conversion.
int64_t StepAdvance(int steps, float scale)
{
    const float advance = static_cast<float>(steps) * static_cast<float>(NetworkClock::STEP) / scale;
    if (std::isnan(advance))
        return 0;
    if (advance >= 9.2233720e18f)
        return std::numeric_limits<int64_t>::max() / 2;
    if (advance <= -9.2233720e18f)
        return std::numeric_limits<int64_t>::min() / 2;
    return static_cast<int64_t>(advance);
}
}  // namespace

void NetworkClock::Update(int steps, float scale)
{
    Time now;
    now.LoadHardwareTime();
    UpdateAt(now.ToMicroseconds(), steps, scale);
}

void NetworkClock::UpdateAt(int64_t systemTime, int steps, float scale)
{
    SystemTime = systemTime;
    int64_t target = SystemTime + LEAD;
    if (steps >= 0)
    {
        const int64_t stepped = SteppedTime + StepAdvance(steps, scale);
        // Kept while it lies from 0 to MAX_LAG behind the lag point; ahead of
        // it or further behind, the clock snaps to the lag point.
        if (static_cast<uint64_t>(target) - static_cast<uint64_t>(stepped) <= static_cast<uint64_t>(MAX_LAG))
            target = stepped;
        SteppedTime = target;
    }
    Now = target;
}
