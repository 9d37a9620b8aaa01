#include <gtest/gtest.h>

#include "Core/Platform.h"
#include "Core/PlatformClock.h"

// The game clock: held, the absolute clock reads what the host set and moves
// only by the host's steps; released, it runs on from there at the machine's
// pace and never goes back. The test starts the clock at the machine's own
// time, so the rest of the process sees the absolute clock about where it was.
TEST(PlatformClockTest, HeldClockMovesOnlyByStepsAndRunsOnWhenReleased)
{
    ASSERT_FALSE(PlatformIsGameClockHeld());
    const int64_t start = PlatformGetAbsoluteTime();
    PlatformHoldGameClock(start);
    EXPECT_TRUE(PlatformIsGameClockHeld());
    EXPECT_EQ(PlatformGetAbsoluteTime(), start);
    const int64_t real = PlatformGetRealTime();
    while (PlatformGetRealTime() - real < 2000000)
    {
    }
    EXPECT_EQ(PlatformGetAbsoluteTime(), start) << "the held clock moved with the machine";
    const int64_t frame = 1000000000LL / 35;
    PlatformAdvanceGameClock(frame);
    PlatformAdvanceGameClock(0);
    PlatformAdvanceGameClock(-5);
    EXPECT_EQ(PlatformGetAbsoluteTime(), start + frame);
    PlatformReleaseGameClock();
    EXPECT_FALSE(PlatformIsGameClockHeld());
    const int64_t after = PlatformGetAbsoluteTime();
    EXPECT_GE(after, start + frame);
    EXPECT_LT(after, start + frame + 1000000000LL);
    EXPECT_GE(PlatformGetAbsoluteTime(), after);
}
