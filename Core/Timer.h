// The high-resolution clock (Timer) and its tick values (Time).
#pragma once

#include <cstdint>

// A 64-bit tick count in the layout the clock code has always used.
struct LargeInteger
{
    int64_t QuadPart;
};

// Global clock state, set once by Timer::Init during core start-up and read
// from any thread afterwards without locks.
class Timer
{
public:
    // Runs once per process; records the clock's time base and the start time.
    static void Init();

    static LargeInteger StartTime;
    static double TicksPerSecond;
    static int64_t TicksPerSecondInteger;
    static double TicksPerMillisecond;
};

// Ticks of the absolute clock, relative to Timer::StartTime once loaded.
class Time
{
public:
    Time() = default;
    explicit Time(int64_t ticks) : Ticks(ticks) {}

    // Zero ticks, for scripts (Time.ZERO).
    static const Time ZERO;

    void LoadHardwareTime();

    float ToSeconds() const;
    float ToMilliseconds() const;
    int64_t ToMicroseconds() const;
    // Prints "%s %.6f" (prefix, seconds), or "%.6f" without a prefix.
    void Log(uint8_t severity, uint8_t channel, const char* prefix) const;

    Time operator-(const Time& other) const { return Time(Ticks - other.Ticks); }
    Time operator+(const Time& other) const { return Time(Ticks + other.Ticks); }
    Time& operator+=(const Time& other)
    {
        Ticks += other.Ticks;
        return *this;
    }

    int64_t Ticks = 0;
};
