// Four-float vector: points (w = 1), directions (w = 0), planes (a, b, c, d) and
// colours (r, g, b, a). Plain copyable value; every operation is inline and
// allocation-free unless it prints.
#pragma once

#include <cmath>
#include <cstdint>

#include "Core/MathUtil.h"

struct Matrix;

struct alignas(16) Vector
{
    float x, y, z, w;

    // A fresh vector is zero; scripts must still set every component.
    constexpr Vector() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vector(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}
    // A point: w = 1.
    constexpr Vector(float vx, float vy, float vz) : x(vx), y(vy), z(vz), w(1.0f) {}

    // Component 0..3 (x, y, z, w); the index is not range-checked.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    void Set(float vx, float vy, float vz, float vw) { x = vx; y = vy; z = vz; w = vw; }
    void Set(const Vector& v) { *this = v; }
    void Set3(float vx, float vy, float vz) { x = vx; y = vy; z = vz; w = 1.0f; }

    void Add(const Vector& v) { x += v.x; y += v.y; z += v.z; w += v.w; }
    void Add(const Vector& a, const Vector& b) { Set(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
    void Sub(const Vector& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; }
    void Sub(const Vector& a, const Vector& b) { Set(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }

    void Mul(float s) { x *= s; y *= s; z *= s; w *= s; }
    void Mul(const Vector& a, float s) { Set(a.x * s, a.y * s, a.z * s, a.w * s); }
    void Mul(const Vector& v) { x *= v.x; y *= v.y; z *= v.z; w *= v.w; }
    void Mul(const Vector& a, const Vector& b) { Set(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }

    // Division by a number multiplies by its reciprocal, formed once.
    void Div(float s) { Mul(1.0f / s); }
    void Div(const Vector& a, float s) { Mul(a, 1.0f / s); }
    void Div(const Vector& v) { x /= v.x; y /= v.y; z /= v.z; w /= v.w; }
    void Div(const Vector& a, const Vector& b) { Set(a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w); }

    // this += v*s; this = a + b*s; this += v*u; this = a + b*c (componentwise).
    void MulAdd(const Vector& v, float s) { x += v.x * s; y += v.y * s; z += v.z * s; w += v.w * s; }
    void MulAdd(const Vector& a, const Vector& b, float s) { Set(a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w + b.w * s); }
    void MulAdd(const Vector& v, const Vector& u) { x += v.x * u.x; y += v.y * u.y; z += v.z * u.z; w += v.w * u.w; }
    void MulAdd(const Vector& a, const Vector& b, const Vector& c)
    {
        Set(a.x + b.x * c.x, a.y + b.y * c.y, a.z + b.z * c.z, a.w + b.w * c.w);
    }

    // a*(1 - t) + b*t: exactly a at t = 0 and exactly b at t = 1.
    void Lerp(const Vector& a, const Vector& b, float t)
    {
        const float s = 1.0f - t;
        Set(a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t);
    }
    void Lerp(const Vector& a, const Vector& b, const Vector& t)
    {
        Set(a.x * (1.0f - t.x) + b.x * t.x, a.y * (1.0f - t.y) + b.y * t.y, a.z * (1.0f - t.z) + b.z * t.z,
            a.w * (1.0f - t.w) + b.w * t.w);
    }

    void Negate() { Set(-x, -y, -z, -w); }
    void Negate(const Vector& v) { Set(-v.x, -v.y, -v.z, -v.w); }
    void NegateXYZ() { Set(-x, -y, -z, w); }
    void NegateXYZ(const Vector& v) { Set(-v.x, -v.y, -v.z, v.w); }

    void Min(const Vector& v) { Min(*this, v); }
    void Min(const Vector& a, const Vector& b)
    {
        Set(b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z, b.w < a.w ? b.w : a.w);
    }
    void Max(const Vector& v) { Max(*this, v); }
    void Max(const Vector& a, const Vector& b)
    {
        Set(b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y, b.z > a.z ? b.z : a.z, b.w > a.w ? b.w : a.w);
    }
    // min(max(v, lo), hi): the upper bound wins when lo > hi.
    void Clamp(const Vector& lo, const Vector& hi) { Clamp(*this, lo, hi); }
    void Clamp(const Vector& v, const Vector& lo, const Vector& hi)
    {
        Vector t;
        t.Max(v, lo);
        t.Min(hi);
        *this = t;
    }
    void Abs() { Abs(*this); }
    void Abs(const Vector& v) { Set(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), std::fabs(v.w)); }

    // Lengths and distances use x, y, z only (the XZ forms also drop y).
    float Length2() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(Length2()); }
    float Length2XZ() const { return x * x + z * z; }
    float Distance2(const Vector& v) const
    {
        const float dx = x - v.x, dy = y - v.y, dz = z - v.z;
        return dx * dx + dy * dy + dz * dz;
    }
    float Distance(const Vector& v) const { return std::sqrt(Distance2(v)); }
    float Distance2XZ(const Vector& v) const
    {
        const float dx = x - v.x, dz = z - v.z;
        return dx * dx + dz * dz;
    }
    float DistanceXZ(const Vector& v) const { return std::sqrt(Distance2XZ(v)); }

    float Dot3(const Vector& v) const { return x * v.x + y * v.y + z * v.z; }
    float Dot4(const Vector& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }

    // Divides all four components, w included, by the length of x, y, z. A zero
    // vector gives non-finite components.
    void Normalize() { Mul(1.0f / Length()); }
    void NormalizeEst() { Normalize(); }

    // Cross product over x, y, z; w = 0.
    void Cross(const Vector& v) { Cross(*this, v); }
    void Cross(const Vector& a, const Vector& b)
    {
        Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
    }

    // Colour packed as 0xAARRGGBB, each channel clamped to 0..1, times 255, truncated.
    uint32_t GetRGBA() const
    {
        return (uint32_t(FloatToByteSaturated(w * 255.0f)) << 24) | (uint32_t(FloatToByteSaturated(x * 255.0f)) << 16) |
               (uint32_t(FloatToByteSaturated(y * 255.0f)) << 8) | uint32_t(FloatToByteSaturated(z * 255.0f));
    }

    bool Equal(const Vector& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator==(const Vector& v) const { return Equal(v); }
    bool operator!=(const Vector& v) const { return !Equal(v); }

    // Sine and cosine of each component.
    void SinCos(Vector& outSin, Vector& outCos) const
    {
        outSin.Set(std::sin(x), std::sin(y), std::sin(z), std::sin(w));
        outCos.Set(std::cos(x), std::cos(y), std::cos(z), std::cos(w));
    }

    // Row vector times matrix (defined in Matrix.h).
    void Transform(const Matrix& m);                            // this = this*M, four components
    void Transform(const Vector& v, const Matrix& m);           // this = v*M
    void SetTransformed(const Matrix& m, const Vector& v);      // this = v*M
    void Transform3D(const Matrix& m);                          // this = (x, y, z, 1)*M
    void TransformDirection3D(const Matrix& m);                 // this = (x, y, z, 0)*M
    void TransformHomogen(const Matrix& m);                     // r = this*M; (r.xyz / r.w, 1)
    void TransformHomogen(const Vector& v, const Matrix& m);    // r = v*M; (r.xyz / r.w, 1)
    void SetTransformedHomogen(const Matrix& m, const Vector& v);
    // this = plane*M; the caller passes the inverse transpose of the point transform.
    void TransformPlane(const Matrix& m, const Vector& plane);

    // Plane (a, b, c, d) through three points with the normal (c - b) x (a - b).
    // False for (nearly) collinear points: this keeps the raw cross product, w = 0.
    bool BuildPlaneFromPoints(const Vector& a, const Vector& b, const Vector& c)
    {
        Vector n;
        n.Cross(c - b, a - b);
        if (n.Length2() < 1e-6f)
        {
            *this = n;
            return false;
        }
        n.Normalize();
        n.w = -n.Dot3(a);
        *this = n;
        return true;
    }
    // this = p - (plane.p)*(plane.xyz, 0), four-component dot; the plane must be normalised.
    void ProjectOntoPlane(const Vector& plane, const Vector& p)
    {
        const float d = plane.Dot4(p);
        Set(p.x - plane.x * d, p.y - plane.y * d, p.z - plane.z * d, p.w);
    }
    // Moves p along dir onto the plane; false (this unchanged) when dir is parallel.
    bool ProjectOntoPlane(const Vector& plane, const Vector& p, const Vector& dir) { return ProjectOntoPlaneAlong(plane, p, dir); }
    bool ProjectOntoPlaneAlong(const Vector& plane, const Vector& p, const Vector& dir)
    {
        const float g = plane.Dot3(dir);
        if (!(std::fabs(g) > 0.001f))
            return false;
        const float t = -(plane.Dot3(p) + plane.w * p.w) / g;
        Set(p.x + dir.x * t, p.y + dir.y * t, p.z + dir.z * t, p.w);
        return true;
    }
    // Ray from origin along dir against the plane. The distance is written whenever
    // dir is not parallel; this is set and true returned only for a distance >= 0.
    bool ProjectForwardOntoPlane(const Vector& plane, const Vector& origin, const Vector& dir, float& outDistance)
    {
        const float g = plane.Dot3(dir);
        if (!(std::fabs(g) > 0.001f))
            return false;
        const float t = -(plane.Dot3(origin) + plane.w * origin.w) / g;
        outDistance = t;
        if (!(t >= 0.0f))
            return false;
        Set(origin.x + dir.x * t, origin.y + dir.y * t, origin.z + dir.z * t, origin.w);
        return true;
    }

    // this = v - n*(2*(n.v)), dot over x, y, z, all four components updated.
    void Reflect(const Vector& v, const Vector& n)
    {
        const float k = 2.0f * n.Dot3(v);
        Set(v.x - n.x * k, v.y - n.y * k, v.z - n.z * k, v.w - n.w * k);
    }
    void Reflect(const Vector& n) { Reflect(*this, n); }
    void ReflectInPlace(const Vector& n) { Reflect(*this, n); }

    // Colour conversions; this = the converted colour, alpha passes through.
    // HSL is stored as (h, s, l, a) with h in 0..1.
    void RGBToHSL(const Vector& rgb);
    void HSLToRGB(const Vector& hsl);
    void RGBToHSL() { RGBToHSL(*this); }
    void HSLToRGB() { HSLToRGB(*this); }

    // One console line "prefix x, y, z, w" (six decimals); no prefix and no blank
    // when prefix is null.
    void Log(uint8_t severity, uint8_t channel, const char* prefix = nullptr) const;
    // "[x, y, z, w]" in a per-thread buffer that the next call on the thread overwrites.
    const char* ToString() const;

    // Operators for short formulas; all four components.
    Vector operator+(const Vector& v) const { return Vector(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vector operator-(const Vector& v) const { return Vector(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vector operator*(float s) const { return Vector(x * s, y * s, z * s, w * s); }
    Vector operator-() const { return Vector(-x, -y, -z, -w); }
    Vector& operator+=(const Vector& v) { Add(v); return *this; }
    Vector& operator-=(const Vector& v) { Sub(v); return *this; }
    Vector& operator*=(float s) { Mul(s); return *this; }

    static const Vector ZERO4;
    static const Vector ONE;
    static const Vector HALF;
    static const Vector RAD2DEG;
    static const Vector UNITX, UNITY, UNITZ, UNITW;
    static const Vector UNITXY, UNITXZ, UNITYZ, UNITZW;
    static const Vector UNITXYZ;
};

static_assert(sizeof(Vector) == 16, "Vector is four packed floats");

// Three floats, where data stores exactly three components.
struct Vector3
{
    float x, y, z;
    constexpr Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
};

static_assert(sizeof(Vector3) == 12, "Vector3 is three packed floats");

// The matrix half of the vector operations lives with the matrix.
#include "Core/Matrix.h"
