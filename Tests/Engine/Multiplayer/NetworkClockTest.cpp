#include <gtest/gtest.h>

#include "Engine/Multiplayer/NetworkClock.h"

namespace
{
const int64_t T = 50000000;  // the system time of every case, 50 s
}

TEST(NetworkClockTest, WithoutFixedStepsNowIsTheLagPointAndTheSteppedTimeStays)
{
    NetworkClock clock;
    clock.SetSteppedTime(T + 123);
    clock.UpdateAt(T, -1, 1.0f);
    EXPECT_EQ(clock.GetRealTime(), T);
    EXPECT_EQ(clock.GetTime(), T + 300000);
    EXPECT_EQ(clock.GetSteppedTime(), T + 123);
}

TEST(NetworkClockTest, FixedStepsAdvanceWhileWithinAStepBehindTheLagPoint)
{
    struct Case
    {
        int64_t stepped;
        int steps;
        float scale;
        int64_t expected;
    };
    const Case cases[] = {
        {T + 150000, 1, 1.0f, T + 250000},  // 0.05 s behind the lag point: kept
        {T + 250000, 2, 1.0f, T + 300000},  // would be 0.15 s ahead: snaps
        {T + 200000, 1, 1.0f, T + 300000},  // lands exactly on the lag point
        {T + 100000, 1, 1.0f, T + 200000},  // exactly 0.1 s behind: kept
        {T + 99999, 1, 1.0f, T + 300000},   // a microsecond further: snaps
        {T + 150000, 1, 2.0f, T + 200000},  // double speed: a step is 0.05 s of real time
        {T + 220000, 1, 2.0f, T + 270000},  // double speed, kept
        {T + 280000, 0, 1.0f, T + 280000},  // no step this frame, still within reach
        {0, 3, 0.0f, T + 300000},           // a zero scale gives no usable step
    };
    for (const Case& c : cases)
    {
        NetworkClock clock;
        clock.SetSteppedTime(c.stepped);
        clock.UpdateAt(T, c.steps, c.scale);
        EXPECT_EQ(clock.GetTime(), c.expected) << c.stepped - T << " " << c.steps << " " << c.scale;
        EXPECT_EQ(clock.GetSteppedTime(), c.expected);
    }
}
