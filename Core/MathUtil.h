// Small numeric helpers shared by the math types and their users.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// Angles are degrees everywhere in the engine; these are the factors it uses.
constexpr float MATH_DEG2RAD = 0.017453292f;
constexpr float MATH_HALF_DEG2RAD = 0.008726646f;  // degrees to half-angle radians
constexpr float MATH_RAD2DEG = 57.29578f;
constexpr float MATH_PI = 3.14159265f;

// Float-to-integer conversions that truncate like a cast but never leave the
// target range: NaN gives 0, values beyond the range give its nearest end.
inline int32_t FloatToInt32Saturated(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

inline uint32_t FloatToUInt32Saturated(float value)
{
    if (!(value > 0.0f))  // negative, zero or NaN
        return 0;
    if (value >= 4294967296.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// Truncates into 0..255: the byte conversion of colour channels.
inline uint8_t FloatToByteSaturated(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}
