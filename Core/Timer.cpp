#include "Core/Timer.h"

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Platform.h"

// The rates start at the monotonic clock's nanosecond base, so conversions of
// early values never divide by zero.
LargeInteger Timer::StartTime = {0};
double Timer::TicksPerSecond = 1e9;
int64_t Timer::TicksPerSecondInteger = 1000000000LL;
double Timer::TicksPerMillisecond = 1e6;

void Timer::Init()
{
    BR_ASSERT(StartTime.QuadPart==0);
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    PlatformGetTimeBase(numerator, denominator);
    if (numerator == 0)
        numerator = 1;
    TicksPerSecond = static_cast<double>(denominator) * 1e9 / static_cast<double>(numerator);
    TicksPerSecondInteger = static_cast<int64_t>(TicksPerSecond);
    TicksPerMillisecond = TicksPerSecond / 1000.0;
    StartTime.QuadPart = PlatformGetAbsoluteTime();
}

void Time::LoadHardwareTime() { Ticks = PlatformGetAbsoluteTime() - Timer::StartTime.QuadPart; }

const Time Time::ZERO(0);

float Time::ToSeconds() const { return static_cast<float>(static_cast<double>(Ticks) / Timer::TicksPerSecond); }

float Time::ToMilliseconds() const
{
    return static_cast<float>(static_cast<double>(Ticks) / Timer::TicksPerMillisecond);
}

// The product is taken in 128 bits: in 64 bits it would overflow after about
// two and a half hours of nanosecond ticks.
int64_t Time::ToMicroseconds() const
{
    return static_cast<int64_t>(static_cast<__int128>(Ticks) * 1000000 / Timer::TicksPerSecondInteger);
}

void Time::Log(uint8_t severity, uint8_t channel, const char* prefix) const
{
    const double seconds = static_cast<float>(static_cast<double>(Ticks) / Timer::TicksPerSecond);
    if (prefix)
        GameConsole::Print(severity, channel, "%s %.6f", prefix, seconds);
    else
        GameConsole::Print(severity, channel, "%.6f", seconds);
}
