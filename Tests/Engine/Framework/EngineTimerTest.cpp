#include <gtest/gtest.h>

#include "Core/Timer.h"
#include "Engine/Framework/EngineTimer.h"

namespace
{
Time Seconds(double seconds) { return Time(static_cast<int64_t>(seconds * Timer::TicksPerSecond)); }
}  // namespace

TEST(EngineTimer, CountedFramesAdvanceTheSystemTime)
{
    EngineTimer timer;
    timer.ResetAt(Seconds(100));
    EXPECT_EQ(timer.GetSystemTime().Ticks, Seconds(100).Ticks);
    timer.TickAt(Seconds(100.5), false);
    EXPECT_FLOAT_EQ(timer.GetElapsedSystemTime(), 0.5f);
    EXPECT_EQ(timer.GetSystemFrame(), 1);
    EXPECT_EQ(timer.GetSystemTime().Ticks, Seconds(100.5).Ticks);
}

TEST(EngineTimer, SkippedFramesDoNotCount)
{
    EngineTimer timer;
    timer.ResetAt(Seconds(10));
    timer.TickAt(Seconds(10.25), false);
    // A long pause in a skipped frame leaves the system time and the frame count.
    timer.TickAt(Seconds(70), true);
    EXPECT_EQ(timer.GetElapsedSystemTime(), 0.0f);
    EXPECT_EQ(timer.GetSystemFrame(), 1);
    EXPECT_EQ(timer.GetSystemTime().Ticks, Seconds(10.25).Ticks);
    // The next counted frame measures only from the skipped frame onwards.
    timer.TickAt(Seconds(70.125), false);
    EXPECT_FLOAT_EQ(timer.GetElapsedSystemTime(), 0.125f);
    EXPECT_EQ(timer.GetSystemFrame(), 2);
    EXPECT_EQ(timer.GetSystemTime().Ticks, Seconds(10.375).Ticks);
}

TEST(EngineTimer, ResetKeepsTheFrameCount)
{
    EngineTimer timer;
    timer.ResetAt(Seconds(1));
    timer.TickAt(Seconds(2), false);
    timer.TickAt(Seconds(3), false);
    timer.ResetAt(Seconds(50));
    EXPECT_EQ(timer.GetSystemFrame(), 2);
    EXPECT_EQ(timer.GetElapsedSystemTime(), 0.0f);
    EXPECT_EQ(timer.GetSystemTime().Ticks, Seconds(50).Ticks);
}

TEST(EngineTimer, SystemTimeGrowsByTheFloatFrameLength)
{
    // The frame length is kept as a float; the system time advances by that
    // float, truncated to whole ticks.
    EngineTimer timer;
    timer.ResetAt(Time(0));
    const int64_t step = Timer::TicksPerSecondInteger / 3;
    timer.TickAt(Time(step), false);
    const float dt = static_cast<float>(static_cast<double>(step) / Timer::TicksPerSecond);
    EXPECT_EQ(timer.GetSystemTime().Ticks, static_cast<int64_t>(static_cast<double>(dt) * Timer::TicksPerSecond));
}

TEST(EngineTimer, ClockDrivenTicksMoveForward)
{
    EngineTimer timer;
    timer.Reset();
    const int64_t start = timer.GetSystemTime().Ticks;
    timer.Tick(false);
    timer.Tick(true);
    EXPECT_EQ(timer.GetSystemFrame(), 1);
    EXPECT_GE(timer.GetSystemTime().Ticks, start);
    EXPECT_EQ(timer.GetElapsedSystemTime(), 0.0f);
}
