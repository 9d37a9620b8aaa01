// Colour in eight bytes: the hue as four bytes and the intensity above 1 in a
// multiplier. Stands for (r/255*M, g/255*M, b/255*M, a/255).
#pragma once

#include <cstdint>

#include "Core/Vector.h"

// Set to 1 by the renderer once it has been given a scene lighting mode; from
// then on ToLinearVector raises colours to the power 2.2. 0 at start.
extern uint8_t SceneLightingModeSet;

struct HDRColor
{
    uint8_t r, g, b, a;
    float Multiplier;

    constexpr HDRColor() : r(0), g(0), b(0), a(0), Multiplier(0.0f) {}
    constexpr HDRColor(uint8_t cr, uint8_t cg, uint8_t cb, uint8_t ca, float multiplier)
        : r(cr), g(cg), b(cb), a(ca), Multiplier(multiplier)
    {
    }

    // Multiplier = max(r, g, b, 1); bytes are the channels over it (alpha as is)
    // times 255, truncated into 0..255 (NaN becomes 0).
    static HDRColor FromVector(const Vector& v);
    Vector ToVector() const;
    // ToVector with r, g, b raised to 2.2 while SceneLightingModeSet is set.
    Vector ToLinearVector() const;
    Vector ToLinearVectorAlways() const;

    // Bytes multiply (x*y/255), multipliers multiply.
    HDRColor& operator*=(const HDRColor& c);
    // Bytes add and saturate at 255, multipliers add.
    HDRColor& operator+=(const HDRColor& c);
    // this += c scaled by s (s in 0..1 in 1/255 steps), bytes saturating.
    void MulAdd(const HDRColor& c, float s);
    static HDRColor Scaled(const HDRColor& c, float s);
    static HDRColor Lerp(const HDRColor& a, const HDRColor& b, float t);

    bool operator==(const HDRColor& c) const
    {
        return r == c.r && g == c.g && b == c.b && a == c.a && Multiplier == c.Multiplier;
    }
    bool operator!=(const HDRColor& c) const { return !(*this == c); }

    static const HDRColor WHITE;  // bytes 255 and multiplier 1
    static const HDRColor ZERO;   // bytes 0 and multiplier 0
};

static_assert(sizeof(HDRColor) == 8, "HDRColor is four bytes and a float");
