/*
 * Converts between float vectors and byte colours that share one multiplier, and does arithmetic
 * on the packed form. Bytes and multipliers are combined separately, without repacking. The
 * weighted operations round their weight to whole 255ths for the bytes but apply it unrounded to
 * the multiplier.
 */
#include "Core/HDRColor.h"

#include <cmath>

uint8_t SceneLightingModeSet = 0;

const HDRColor HDRColor::WHITE(255, 255, 255, 255, 1.0f);
const HDRColor HDRColor::ZERO(0, 0, 0, 0, 0.0f);

namespace
{
uint8_t SaturateByte(int64_t value) { return value < 0 ? 0 : value > 255 ? 255 : static_cast<uint8_t>(value); }

// Weight in 1/255 steps; out-of-range and NaN weights saturate.
uint32_t ByteWeight(float s) { return FloatToUInt32Saturated(s * 255.0f + 0.5f); }

uint8_t ScaleByte(uint8_t value, uint32_t k) { return SaturateByte(int64_t(value) * k / 255); }

// The signed difference lets a channel fall as well as rise: from 200 to 100 with k 128 the step
// is -50, giving 150.
uint8_t LerpByte(uint8_t a, uint8_t b, uint32_t k)
{
    return SaturateByte(int64_t(a) + int64_t(k) * (int64_t(b) - int64_t(a)) / 255);
}

float Gamma(float c) { return std::pow(c, 2.2f); }
}  // namespace

HDRColor HDRColor::FromVector(const Vector& v)
{
    // Starting at 1 keeps the divisor above zero and leaves colours within 0..1 unscaled; (2, 1,
    // 0.5, 1) gives bytes 255, 127, 63, 255 and multiplier 2.
    float m = 1.0f;
    if (v.x > m)
        m = v.x;
    if (v.y > m)
        m = v.y;
    if (v.z > m)
        m = v.z;
    return HDRColor(FloatToByteSaturated(v.x / m * 255.0f), FloatToByteSaturated(v.y / m * 255.0f),
                    FloatToByteSaturated(v.z / m * 255.0f), FloatToByteSaturated(v.w * 255.0f), m);
}

Vector HDRColor::ToVector() const
{
    const float k = 0.003921569f;
    return Vector(r * k * Multiplier, g * k * Multiplier, b * k * Multiplier, a * k);
}

Vector HDRColor::ToLinearVector() const
{
    return SceneLightingModeSet ? ToLinearVectorAlways() : ToVector();
}

Vector HDRColor::ToLinearVectorAlways() const
{
    Vector c = ToVector();
    c.Set(Gamma(c.x), Gamma(c.y), Gamma(c.z), c.w);
    return c;
}

HDRColor& HDRColor::operator*=(const HDRColor& c)
{
    // A product of two bytes over 255 is at most 255, so no saturation is needed.
    r = uint8_t(r * c.r / 255);
    g = uint8_t(g * c.g / 255);
    b = uint8_t(b * c.b / 255);
    a = uint8_t(a * c.a / 255);
    Multiplier *= c.Multiplier;
    return *this;
}

HDRColor& HDRColor::operator+=(const HDRColor& c)
{
    r = SaturateByte(int64_t(r) + c.r);
    g = SaturateByte(int64_t(g) + c.g);
    b = SaturateByte(int64_t(b) + c.b);
    a = SaturateByte(int64_t(a) + c.a);
    Multiplier += c.Multiplier;
    return *this;
}

void HDRColor::MulAdd(const HDRColor& c, float s)
{
    // A weight above 1 gives k above 255; the 64-bit products hold it and the sums saturate.
    const uint32_t k = ByteWeight(s);
    r = SaturateByte(int64_t(r) + int64_t(c.r) * k / 255);
    g = SaturateByte(int64_t(g) + int64_t(c.g) * k / 255);
    b = SaturateByte(int64_t(b) + int64_t(c.b) * k / 255);
    a = SaturateByte(int64_t(a) + int64_t(c.a) * k / 255);
    Multiplier += c.Multiplier * s;
}

HDRColor HDRColor::Scaled(const HDRColor& c, float s)
{
    const uint32_t k = ByteWeight(s);
    return HDRColor(ScaleByte(c.r, k), ScaleByte(c.g, k), ScaleByte(c.b, k), ScaleByte(c.a, k), c.Multiplier * s);
}

HDRColor HDRColor::Lerp(const HDRColor& a, const HDRColor& b, float t)
{
    // For t 0.5, k is 128, so bytes move 128/255 of the way while the multiplier moves half.
    const uint32_t k = ByteWeight(t);
    return HDRColor(LerpByte(a.r, b.r, k), LerpByte(a.g, b.g, k), LerpByte(a.b, b.b, k), LerpByte(a.a, b.a, k),
                    a.Multiplier + (b.Multiplier - a.Multiplier) * t);
}
