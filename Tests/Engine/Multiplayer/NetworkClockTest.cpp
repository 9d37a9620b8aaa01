#include <gtest/gtest.h>

#include "Engine/Multiplayer/NetworkClock.h"

TEST(NetworkClockTest, TimeRunsAheadOfRealTimeOrFollowsTheSteps)
{
    NetworkClock clock;
    clock.UpdateAt(5000000, -1, 1.0f);  // sub-step mode: real time plus the lead
    EXPECT_EQ(clock.GetRealTime(), 5000000);
    EXPECT_EQ(clock.GetTime(), 5300000);

    clock.UpdateAt(5100000, 2, 1.0f);  // two fixed steps
    EXPECT_EQ(clock.GetTime(), 5500000);
    clock.UpdateAt(5200000, 1, 0.5f);  // half speed: a step is 0.2 s of network time
    EXPECT_EQ(clock.GetTime(), 5700000);
    clock.UpdateAt(5900000, 0, 1.0f);  // the reference lags by more than a period
    EXPECT_EQ(clock.GetTime(), 6200000);
    clock.UpdateAt(6000000, 1, 0.0f);  // no multiplier: as in sub-step mode
    EXPECT_EQ(clock.GetTime(), 6300000);
}
