/*
 * Checks the frame counts, time and pause rules of a game clock, first on local clocks and then on
 * the four clocks held by the global game object. A tick raises the current frame even when
 * paused, while time and the non-paused frame move on running ticks. Pausing is a counter of
 * requests, with a separate switch that overrides it without clearing it. The tests on the global
 * clocks share state across the process, so their fixture resets the clocks on both sides of a
 * test.
 */
#include <gtest/gtest.h>

#include "Core/Timer.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameTimer.h"

namespace
{
// The product is cut to whole ticks by the cast, so a fraction of a tick is dropped. The tests
// pass whole seconds and can therefore compare Ticks for equality.
Time Seconds(double seconds) { return Time(static_cast<int64_t>(seconds * Timer::TicksPerSecond)); }

class GameClocksTest : public testing::Test
{
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    // gGame outlives a test, so a pause request left on one of these clocks would freeze it in the
    // next test. Running this before and after covers both directions.
    static void ResetAll()
    {
        gGame.GameTimer.Reset();
        gGame.GameplayTimer.Reset();
        gGame.SmoothGameTimer.Reset();
        gGame.SmoothGameplayTimer.Reset();
    }
};
}  // namespace

TEST(GameTimerTest, TicksCountFramesAndAdvanceOnlyWhileRunning)
{
    GameTimer clock;
    clock.Tick(0.1f);
    clock.Tick(0.034f);
    EXPECT_EQ(clock.GetCurrentFrame(), 2u);
    EXPECT_EQ(clock.GetNonPausedFrame(), 2u);
    // Elapsed time is the last step alone (0.034), while game time is the sum of the steps (0.1 +
    // 0.034 = 0.134).
    EXPECT_FLOAT_EQ(clock.GetElapsedGameTime(), 0.034f);
    EXPECT_NEAR(clock.GetGameTime().ToSeconds(), 0.134, 1e-6);

    clock.Pause(true);
    clock.Tick(0.1f);
    EXPECT_EQ(clock.GetCurrentFrame(), 3u);      // every tick counts
    EXPECT_EQ(clock.GetNonPausedFrame(), 2u);    // but it did not advance
    EXPECT_EQ(clock.GetElapsedGameTime(), 0.0f);
    EXPECT_NEAR(clock.GetGameTime().ToSeconds(), 0.134, 1e-6);
}

TEST(GameTimerTest, PausedTwiceNeedsTwoResumesAndAResumeAtZeroDoesNothing)
{
    GameTimer clock;
    clock.Pause(false);  // nothing to release
    EXPECT_EQ(clock.GetPauseCount(), 0);
    clock.Pause(true);
    clock.Pause(true);
    clock.Pause(false);
    EXPECT_TRUE(clock.IsPaused());
    clock.Pause(false);
    EXPECT_FALSE(clock.IsPaused());
    clock.Pause(false);
    EXPECT_EQ(clock.GetPauseCount(), 0);
    clock.Pause(true);  // one request is enough again: no credit was kept
    EXPECT_TRUE(clock.IsPaused());
}

TEST(GameTimerTest, DisabledPauseKeepsCountingRequestsButRuns)
{
    GameTimer clock;
    clock.Pause(true);
    clock.DisablePause(true);
    EXPECT_FALSE(clock.IsPaused());
    EXPECT_TRUE(clock.IsPauseDisabled());
    clock.Tick(0.1f);
    EXPECT_EQ(clock.GetNonPausedFrame(), 1u);
    EXPECT_FLOAT_EQ(clock.GetElapsedGameTime(), 0.1f);
    clock.DisablePause(false);
    EXPECT_TRUE(clock.IsPaused());  // the request is still there
}

TEST(GameTimerTest, ResetClearsEverythingResetTimeOnlyTheTime)
{
    GameTimer clock;
    clock.Tick(0.5f);
    clock.Pause(true);
    clock.DisablePause(true);

    // Instance returns a clock by value: a copy of the one pointed to, or a fresh clock at frame 0
    // when given nothing or null.
    GameTimer copy = GameTimer::Instance(&clock);
    EXPECT_EQ(copy.GetCurrentFrame(), 1u);
    EXPECT_EQ(copy.GetPauseCount(), 1);
    EXPECT_EQ(GameTimer::Instance().GetCurrentFrame(), 0u);
    EXPECT_EQ(GameTimer::Instance(nullptr).GetGameTime().Ticks, 0);

    clock.ResetTime(Seconds(3.0));
    EXPECT_EQ(clock.GetGameTime().Ticks, Seconds(3.0).Ticks);
    EXPECT_EQ(clock.GetElapsedGameTime(), 0.0f);
    EXPECT_EQ(clock.GetCurrentFrame(), 1u);
    EXPECT_EQ(clock.GetPauseCount(), 1);
    // With an argument, the elapsed time is measured from that moment to the clock's present: 3.0
    // - 1.0 = 2.0 seconds.
    EXPECT_NEAR(clock.GetElapsedGameTime(Seconds(1.0)), 2.0f, 1e-6);
    clock.ResetTime();
    EXPECT_EQ(clock.GetGameTime().Ticks, 0);

    clock.Reset();
    EXPECT_EQ(clock.GetCurrentFrame(), 0u);
    EXPECT_EQ(clock.GetNonPausedFrame(), 0u);
    EXPECT_EQ(clock.GetPauseCount(), 0);
    EXPECT_FALSE(clock.IsPauseDisabled());
}

TEST_F(GameClocksTest, PauseStopsAClockAndItsSmoothTwinTogether)
{
    // One call reaches the game clock and its smooth twin, but leaves the gameplay pair running
    // until it is paused by its own call.
    gGame.Pause(true);
    EXPECT_TRUE(gGame.IsPaused());
    EXPECT_TRUE(gGame.SmoothGameTimer.IsPaused());
    EXPECT_FALSE(gGame.IsGameplayPaused());
    gGame.PauseGameplay(true);
    EXPECT_TRUE(gGame.SmoothGameplayTimer.IsPaused());

    // A frame of the smooth clocks and one logic step of the others.
    gGame.SmoothGameTimer.Tick(0.05f);
    gGame.GameTimer.Tick(0.1f);
    EXPECT_EQ(gGame.SmoothGameTimer.GetElapsedGameTime(), 0.0f);
    EXPECT_EQ(gGame.GameTimer.GetElapsedGameTime(), 0.0f);

    gGame.DisablePause(true);
    EXPECT_FALSE(gGame.IsPaused());
    EXPECT_FALSE(gGame.IsGameplayPaused());
    EXPECT_TRUE(gGame.SmoothGameplayTimer.IsPauseDisabled());
    gGame.DisablePause(false);
    // The requests survived the override, so both pairs still need their own release here.
    gGame.Pause(false);
    gGame.PauseGameplay(false);
    EXPECT_FALSE(gGame.IsPaused());
    EXPECT_FALSE(gGame.SmoothGameplayTimer.IsPaused());
}

TEST_F(GameClocksTest, ResetPausedClocksRestartsOnlyClocksThatArePaused)
{
    for (GameTimer* clock : {&gGame.GameTimer, &gGame.GameplayTimer, &gGame.SmoothGameTimer, &gGame.SmoothGameplayTimer})
        clock->Tick(0.1f);
    gGame.GameplayTimer.Pause(true);
    gGame.SmoothGameTimer.Pause(true);
    // The request is counted but IsPaused() is false under the override, so the reset below passes
    // this clock by and its frame stays 1.
    gGame.SmoothGameTimer.DisablePause(true);  // may not pause: kept

    gGame.ResetPausedClocks();
    EXPECT_EQ(gGame.GameTimer.GetCurrentFrame(), 1u);
    EXPECT_EQ(gGame.GameplayTimer.GetCurrentFrame(), 0u);
    EXPECT_EQ(gGame.GameplayTimer.GetPauseCount(), 0);
    EXPECT_EQ(gGame.GameplayTimer.GetGameTime().Ticks, 0);
    EXPECT_EQ(gGame.SmoothGameTimer.GetCurrentFrame(), 1u);
    EXPECT_EQ(gGame.SmoothGameplayTimer.GetCurrentFrame(), 1u);
}
