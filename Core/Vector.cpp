/*
 * Defines the shared vector constants, the conversions between RGB and HSL, and the text output of
 * a vector. Both conversions carry w through unchanged and may read from the vector they write to,
 * because components are copied before Set stores the result.
 */
#include "Core/Vector.h"

#include <cstdio>

#include "Core/GameConsole.h"

const Vector Vector::ZERO4(0.0f, 0.0f, 0.0f, 0.0f);
const Vector Vector::ONE(1.0f, 1.0f, 1.0f, 1.0f);
const Vector Vector::HALF(0.5f, 0.5f, 0.5f, 0.5f);
const Vector Vector::RAD2DEG(MATH_RAD2DEG, MATH_RAD2DEG, MATH_RAD2DEG, MATH_RAD2DEG);
const Vector Vector::UNITX(1.0f, 0.0f, 0.0f, 0.0f);
const Vector Vector::UNITY(0.0f, 1.0f, 0.0f, 0.0f);
const Vector Vector::UNITZ(0.0f, 0.0f, 1.0f, 0.0f);
const Vector Vector::UNITW(0.0f, 0.0f, 0.0f, 1.0f);
const Vector Vector::UNITXY(1.0f, 1.0f, 0.0f, 0.0f);
const Vector Vector::UNITXZ(1.0f, 0.0f, 1.0f, 0.0f);
const Vector Vector::UNITYZ(0.0f, 1.0f, 1.0f, 0.0f);
const Vector Vector::UNITZW(0.0f, 0.0f, 1.0f, 1.0f);
const Vector Vector::UNITXYZ(1.0f, 1.0f, 1.0f, 0.0f);

void Vector::RGBToHSL(const Vector& rgb)
{
    const float r = rgb.x, g = rgb.y, b = rgb.z;
    const float mx = std::fmax(r, std::fmax(g, b));
    const float mn = std::fmin(r, std::fmin(g, b));
    const float l = (mx + mn) * 0.5f;
    float h = 0.0f, s = 0.0f;
    const float range = mx - mn;
    // Near-grey colours keep hue and saturation 0, which avoids dividing by a tiny range.
    if (!(range < 0.001f))
    {
        s = range / (l < 0.5f ? mx + mn : 2.0f - mx - mn);
        float hue;
        // The largest channel picks the sector of the hue circle, counted in sixths. For (1, 0,
        // 0.5) the hue is -0.5, wrapped to 5.5 and scaled to about 0.917, with s = 1 and l = 0.5.
        if (r == mx)
        {
            hue = (g - b) / range;
            if (g < b)
                hue += 6.0f;
        }
        else if (g == mx)
            hue = (b - r) / range + 2.0f;
        else
            hue = (r - g) / range + 4.0f;
        h = hue * 0.16666667f;
    }
    Set(h, s, l, rgb.w);
}

namespace
{
// Piecewise ramp over one turn of t: rises from p to q, holds q, falls back, then holds p. One
// correction each way suffices for hues in 0..1 shifted by a third.
float HueToRGB(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (6.0f * t < 1.0f)
        return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f)
        return q;
    if (3.0f * t < 2.0f)
        return p + (q - p) * (0.666666f - t) * 6.0f;
    return p;
}
}  // namespace

void Vector::HSLToRGB(const Vector& hsl)
{
    const float h = hsl.x, s = hsl.y, l = hsl.z;
    if (s == 0.0f)
    {
        Set(l, l, l, hsl.w);
        return;
    }
    // For (0, 1, 0.5) q is 1 and p is 0, and the three shifted hues give (1, 0, 0), pure red.
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    Set(HueToRGB(p, q, h + 0.333333f), HueToRGB(p, q, h), HueToRGB(p, q, h - 0.333333f), hsl.w);
}

void Vector::Log(uint8_t severity, uint8_t channel, const char* prefix) const
{
    if (prefix)
        GameConsole::Print(severity, channel, "%s %.6f, %.6f, %.6f, %.6f", prefix, x, y, z, w);
    else
        GameConsole::Print(severity, channel, "%.6f, %.6f, %.6f, %.6f", x, y, z, w);
}

const char* Vector::ToString() const
{
    // Per thread: the resource loader logs vectors too.
    static thread_local char buffer[1024];
    // Four floats of the largest magnitude need roughly 200 characters, so the text is not cut
    // off.
    std::snprintf(buffer, sizeof(buffer), "[%.6f, %.6f, %.6f, %.6f]", x, y, z, w);
    return buffer;
}
