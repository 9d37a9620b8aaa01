#include <gtest/gtest.h>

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
    t.Start(Seconds(2), 0.25f, FLOATTRANSITION_LINEAR, 0.0f);
    EXPECT_FALSE(t.Active);
    EXPECT_EQ(t.Current, 0.25f);
    EXPECT_EQ(t.Progress, 0.0f);
    t.Update(Seconds(100));
    EXPECT_EQ(t.Current, 0.25f);
}
