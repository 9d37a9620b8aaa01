#include "Engine/Framework/FloatTransition.h"

#include <cmath>

float FloatTransition::Ease(uint32_t curve, float t)
{
    const double pi = 3.14159265358979323846;
    switch (curve)
    {
    case FLOATTRANSITION_SINE_EASEOUT:
        return static_cast<float>(std::sin(t * pi * 0.5));
    case FLOATTRANSITION_SINE_EASEIN:
        return static_cast<float>(1.0 - std::sin((1.0 - t) * pi * 0.5));
    case FLOATTRANSITION_SINE_EASEINOUT:
        return static_cast<float>((std::sin((t - 0.5) * pi) + 1.0) * 0.5);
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
    Current = StartValue * (1.0f - e) + Target * e;
    Progress = e;
}

void FloatTransition::Start(const Time& now, float target, uint32_t curve, float duration)
{
    if (!(duration > 0.0f))
    {
        Active = false;
        Progress = 0.0f;
        Current = target;
        Target = target;
        return;
    }
    Update(now);
    StartValue = Current;
    Target = target;
    StartTime = now;
    Duration = duration;
    Progress = 0.0f;
    Curve = curve;
    Active = true;
}
