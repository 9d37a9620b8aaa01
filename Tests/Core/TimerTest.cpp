/*
 * Checks tick conversions, the hardware clock, the report of a repeated Init and the log format.
 * The timer's start is static state shared by all four tests, so each one goes through
 * EnsureTimerStarted first and can run alone or in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/Timer.h"
#include "Support/ExpectedAssertions.h"

namespace
{
void EnsureTimerStarted()
{
    // A start of zero counts as not yet initialised; calling Init again would trip its assertion.
    if (Timer::StartTime.QuadPart == 0)
        Timer::Init();
}
}  // namespace

TEST(Timer, ConversionsOfKnownTickCounts)
{
    EnsureTimerStarted();
    const int64_t second = Timer::TicksPerSecondInteger;
    struct Case
    {
        int64_t ticks;
        float seconds;
        float milliseconds;
        int64_t microseconds;
    };
    // Ticks are multiples of the rate, so the table holds for any clock. At 1e9 ticks per second,
    // ten hours are 3.6e13 ticks, and times 1000000 that is 3.6e19, above the int64_t limit of
    // about 9.2e18.
    const Case cases[] = {
        {0, 0.0f, 0.0f, 0},
        {second, 1.0f, 1000.0f, 1000000},
        {second / 4, 0.25f, 250.0f, 250000},
        {-second, -1.0f, -1000.0f, -1000000},
        // Ten hours: the microsecond product needs more than 64 bits.
        {second * 36000, 36000.0f, 36000000.0f, 36000000000LL},
    };
    for (const Case& c : cases)
    {
        const Time time(c.ticks);
        EXPECT_FLOAT_EQ(time.ToSeconds(), c.seconds) << c.ticks;
        EXPECT_FLOAT_EQ(time.ToMilliseconds(), c.milliseconds) << c.ticks;
        EXPECT_EQ(time.ToMicroseconds(), c.microseconds) << c.ticks;
    }
    EXPECT_DOUBLE_EQ(Timer::TicksPerMillisecond, Timer::TicksPerSecond / 1000.0);
}

TEST(Timer, HardwareTimeIsRelativeToStartAndNeverGoesBack)
{
    EnsureTimerStarted();
    Time first;
    first.LoadHardwareTime();
    Time second;
    second.LoadHardwareTime();
    EXPECT_GE(first.Ticks, 0);
    EXPECT_GE(second.Ticks, first.Ticks);
    // A count from boot would fail this on a machine that has been up for more than a day.
    EXPECT_LT(first.ToSeconds(), 24.0f * 3600.0f) << "relative to the start, not to boot";
}

TEST(Timer, SecondInitIsReported)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"StartTime.QuadPart==0"};
    EnsureTimerStarted();
    testing::internal::CaptureStderr();
    Timer::Init();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Assertion failed! (StartTime.QuadPart==0)"), std::string::npos) << err;
}

TEST(Timer, LogPrintsSecondsWithSixDecimals)
{
    EnsureTimerStarted();
    const Time time(Timer::TicksPerSecondInteger * 3 / 2);
    testing::internal::CaptureStderr();
    time.Log(0, 2, "Load");
    // A null label drops the separating space as well.
    time.Log(0, 2, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Load 1.500000\n1.500000\n");
}
