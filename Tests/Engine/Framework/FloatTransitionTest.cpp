/*
 * Checks how a single float is eased from one value to another over time. The curves are probed
 * directly through Ease and then through Start and Update, which take explicit times, so nothing
 * waits on a real clock. Start fixes where the blend begins and ends, and Update derives Current
 * from the time it is given. Restarting halfway and durations of zero or less are covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/Timer.h"
#include "Engine/Framework/FloatTransition.h"

namespace
{
Time Seconds(double seconds) { return Time(static_cast<int64_t>(seconds * Timer::TicksPerSecond)); }
}  // namespace

TEST(FloatTransitionTest, CurvesAtAQuarterHalfAndEnd)
{
    struct Case
    {
        uint32_t curve;
        float quarter, half;
    };
    // The fraction scales a quarter turn. At 0.25 ease-out gives sin(22.5 degrees) = 0.38268,
    // ease-in gives 1 - cos(22.5 degrees) = 0.07612, and ease-in-out gives (sin(-45 degrees) + 1)
    // / 2 = 0.14645.
    const Case cases[] = {
        {FLOATTRANSITION_LINEAR, 0.25f, 0.5f},
        {FLOATTRANSITION_SINE_EASEOUT, 0.38268343f, 0.70710678f},
        {FLOATTRANSITION_SINE_EASEIN, 0.07612047f, 0.29289322f},
        {FLOATTRANSITION_SINE_EASEINOUT, 0.14644661f, 0.5f},
        {7, 0.25f, 0.5f},  // unknown curves are linear
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(FloatTransition::Ease(c.curve, 0.25f), c.quarter, 1e-6f) << c.curve;
        EXPECT_NEAR(FloatTransition::Ease(c.curve, 0.5f), c.half, 1e-6f) << c.curve;
        EXPECT_NEAR(FloatTransition::Ease(c.curve, 0.0f), 0.0f, 1e-6f) << c.curve;
        EXPECT_NEAR(FloatTransition::Ease(c.curve, 1.0f), 1.0f, 1e-6f) << c.curve;
    }
}

TEST(FloatTransitionTest, EasedValuesAgreeWithTheCLibrarySine)
{
    const float halfPi = 1.5707964f;
    // Through a running transition from 0 to 1 over 1 s, read at the time.
    auto at = [](uint32_t curve, double t) {
        FloatTransition f;
        f.Current = 0.0f;
        // A length of 1 s makes the offset t equal to the fraction of the blend that has passed.
        f.Start(Seconds(1), 1.0f, curve, 1.0f);
        f.Update(Seconds(1 + t));
        return f.Current;
    };
    EXPECT_NEAR(at(FLOATTRANSITION_SINE_EASEOUT, 0.5), 0.70710677f, 1e-6f);
    EXPECT_NEAR(at(FLOATTRANSITION_SINE_EASEOUT, 0.5), sinf(0.5f * halfPi), 1e-6f);
    EXPECT_NEAR(at(FLOATTRANSITION_SINE_EASEIN, 0.5), 0.29289323f, 1e-6f);
    EXPECT_NEAR(at(FLOATTRANSITION_SINE_EASEIN, 0.5), 1.0f - cosf(0.5f * halfPi), 1e-6f);
    EXPECT_NEAR(at(FLOATTRANSITION_SINE_EASEINOUT, 0.25), 0.14644661f, 1e-6f);
    EXPECT_NEAR(at(FLOATTRANSITION_SINE_EASEINOUT, 0.25), (sinf((0.25f - 0.5f) * 2.0f * halfPi) + 1.0f) / 2.0f, 1e-6f);
}

TEST(FloatTransitionTest, BlendsFromTheValueReachedWhenRestarted)
{
    FloatTransition t;
    t.Current = 0.0f;
    t.Start(Seconds(10), 1.0f, FLOATTRANSITION_LINEAR, 2.0f);
    t.Update(Seconds(9));  // before the start counts as the start
    EXPECT_FLOAT_EQ(t.Current, 0.0f);
    t.Update(Seconds(11));
    EXPECT_NEAR(t.Current, 0.5f, 1e-6f);
    // Turning back half-way starts from 0.75, reached at 11.5 s.
    t.Start(Seconds(11.5), 0.0f, FLOATTRANSITION_LINEAR, 1.0f);
    // The last Update was at 11 s and left Current at 0.5. Start brings the running blend up to
    // its own time first: (11.5 - 10) / 2 = 0.75.
    EXPECT_NEAR(t.StartValue, 0.75f, 1e-6f);
    EXPECT_EQ(t.Progress, 0.0f);
    t.Update(Seconds(12.5));  // exactly the end: still running
    EXPECT_TRUE(t.Active);
    t.Update(Seconds(12.6));
    EXPECT_FALSE(t.Active);
    EXPECT_EQ(t.Current, 0.0f);
    EXPECT_EQ(t.Progress, 1.0f);
}

TEST(FloatTransitionTest, NoDurationSetsTheValueAtOnce)
{
    FloatTransition t;
    t.Start(Seconds(1), 0.5f, FLOATTRANSITION_SINE_EASEOUT, 3.0f);
    const float start = t.StartValue;
    // A zero duration stops the blend started above and writes Current directly.
    t.Start(Seconds(2), 0.25f, FLOATTRANSITION_LINEAR, 0.0f);
    EXPECT_FALSE(t.Active);
    EXPECT_EQ(t.Current, 0.25f);
    // Only the value changes: the blend's ends stay as they were.
    EXPECT_EQ(t.StartValue, start);
    EXPECT_EQ(t.Target, 0.5f);
    t.Start(Seconds(3), 0.75f, FLOATTRANSITION_LINEAR, -1.0f);
    EXPECT_EQ(t.Current, 0.75f);
    EXPECT_EQ(t.Target, 0.5f);
    EXPECT_EQ(t.Progress, 0.0f);
    // With no blend active, even a much later Update leaves Current alone.
    t.Update(Seconds(100));
    EXPECT_EQ(t.Current, 0.75f);
}
