// Rotation quaternion (x, y, z vector part, w scalar). Expected to be of unit
// length; only SetAxisAlpha normalises. Angles are degrees.
#pragma once

#include <cmath>

#include "Core/Vector.h"

struct Matrix;

struct alignas(16) Quaternion
{
    float x, y, z, w;

    // A fresh quaternion is the identity rotation.
    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternion(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}

    void Set(float qx, float qy, float qz, float qw) { x = qx; y = qy; z = qz; w = qw; }

    // Hamilton product a*b: the rotation applies b first, then a. Either operand
    // may be this.
    void Mul(const Quaternion& a, const Quaternion& b)
    {
        Set(a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
            a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
    }
    // this = this*q.
    void Mul(const Quaternion& q) { Mul(*this, q); }
    void MulInPlace(const Quaternion& q) { Mul(*this, q); }

    // Shorter-arc spherical blend from a (t = 0) to b (t = 1); linear weights when
    // the two are within 0.001 of each other. Not renormalised.
    void Slerp(const Quaternion& a, const Quaternion& b, float t);

    void Conjugate() { x = -x; y = -y; z = -z; }

    float Dot(const Quaternion& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }

    // The rotated z axis (row 2 of the rotation matrix) with w = 1.
    Vector GetZAxis() const
    {
        return Vector(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 1.0f);
    }

    // Rotation by degrees about the axis (its x, y, z normalised here).
    void SetAxisAlpha(const Vector& axis, float degrees)
    {
        const float h = degrees * MATH_HALF_DEG2RAD;
        const float r = 1.0f / axis.Length();
        const float s = std::sin(h);
        Set(axis.x * r * s, axis.y * r * s, axis.z * r * s, std::cos(h));
    }
    void LoadXRotation(float degrees) { SetAxisAlpha(Vector::UNITX, degrees); }
    void LoadYRotation(float degrees) { SetAxisAlpha(Vector::UNITY, degrees); }
    void LoadZRotation(float degrees) { SetAxisAlpha(Vector::UNITZ, degrees); }

    // The rotation part of a matrix.
    void LoadMatrix(const Matrix& m);

    // Euler angles in degrees applied x, then y, then z (qz*qy*qx), the same
    // rotation as Matrix::LoadComplexTransformation.
    static Quaternion FromEulerDegrees(const Vector& angles);
    // Shortest rotation taking the unit vector from onto the unit vector to.
    static Quaternion FromTwoVectors(const Vector& from, const Vector& to);

    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }

    // (0, 0, 0, 1): the identity rotation, not the zero quaternion.
    static const Quaternion ZERO;
    // The largest finite float in all four components.
    static const Quaternion MAX;
};

static_assert(sizeof(Quaternion) == 16, "Quaternion is four packed floats");
