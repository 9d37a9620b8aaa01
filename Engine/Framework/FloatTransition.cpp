/*
 * Evaluates the blend on demand: Update derives Current from the start time alone, so uneven or
 * missed updates add up no error.
 */
#include "Engine/Framework/FloatTransition.h"

#include <cmath>

float FloatTransition::Ease(uint32_t curve, float t)
{
    const float pi = 3.14159265358979323846f;
    switch (curve)
    {
    case FLOATTRANSITION_SINE_EASEOUT:
        return std::sin(t * pi * 0.5f);
    case FLOATTRANSITION_SINE_EASEIN:
        return 1.0f + std::sin(-(1.0f - t) * pi * 0.5f);
    case FLOATTRANSITION_SINE_EASEINOUT:
        return (std::sin((t - 0.5f) * pi) + 1.0f) * 0.5f;
    default:
        return t;
    }
}

void FloatTransition::Update(const Time& now)
{
    if (!Active)
        return;
    double seconds = static_cast<double>(now.Ticks - StartTime.Ticks) / Timer::TicksPerSecond;
    if (seconds < 0.0)
        seconds = 0.0;
    const float t = static_cast<float>(seconds / Duration);
    if (t > 1.0f)
    {
        Active = false;
        Current = Target;
        Progress = 1.0f;
        return;
    }
    const float e = Ease(Curve, t);
    // Linear from 2 to 6 over 4 s, after 1 s: e = 0.25, so 6 * 0.25 + 2 * 0.75 = 3.
    Current = std::fma(Target, e, StartValue * (1.0f - e));
    Progress = e;
}

void FloatTransition::Start(const Time& now, float target, uint32_t curve, float duration)
{
    // Negated so that a NaN duration also lands here.
    if (!(duration > 0.0f))
    {
        Active = false;
        Progress = 0.0f;
        Current = target;
        return;
    }
    // A restart in mid-blend begins at the value reached by now, which avoids a jump.
    Update(now);
    StartValue = Current;
    Target = target;
    StartTime = now;
    Duration = duration;
    Progress = 0.0f;
    Curve = curve;
    Active = true;
}
