// FloatTransition: one float blended from its value towards a target over a
// time span along one of four easing curves, evaluated on demand against a
// clock time. A plain record owned by whoever embeds it; no allocation, no
// threads.
#pragma once

#include <cstdint>

#include "Core/Timer.h"

enum : uint32_t
{
    FLOATTRANSITION_LINEAR = 0,
    FLOATTRANSITION_SINE_EASEOUT = 1,
    FLOATTRANSITION_SINE_EASEIN = 2,
    FLOATTRANSITION_SINE_EASEINOUT = 3,
};

struct FloatTransition
{
    // With duration > 0: brings the value up to date at `now`, then blends
    // from it to the target starting at `now`. Otherwise ends any blend and
    // sets the value at once (StartValue and Target keep what they held).
    void Start(const Time& now, float target, uint32_t curve, float duration);
    // Advances the blend to `now`; past its end the value is the target and
    // the blend stops (an update exactly at the end still eases and stays
    // active). A time before the start counts as the start. Nothing while
    // inactive.
    void Update(const Time& now);
    // The eased fraction of the curve at t in 0..1 (unknown curves are linear).
    static float Ease(uint32_t curve, float t);

    bool Active = false;
    float Current = 1.0f;
    float StartValue = 1.0f;
    float Target = 1.0f;
    Time StartTime;
    float Duration = 0.0f;  // seconds
    float Progress = 0.0f;
    uint32_t Curve = FLOATTRANSITION_LINEAR;
};
