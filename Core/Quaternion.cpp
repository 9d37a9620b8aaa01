/*
 * Builds and blends rotation quaternions from matrices, Euler angles, vector pairs or two other
 * quaternions. Results are stored without a final normalisation, so unit inputs are what keep the
 * outputs at unit length. Angles arrive in degrees and are halved before any sine or cosine.
 */
#include "Core/Quaternion.h"

#include "Core/Matrix.h"

const Quaternion Quaternion::ZERO(0.0f, 0.0f, 0.0f, 1.0f);
const Quaternion Quaternion::MAX(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX);

void Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    float d = a.Dot(b);
    Quaternion e = b;
    // b and -b are the same rotation; negating on a negative dot product makes the blend take the
    // shorter arc.
    if (d < 0.0f)
    {
        e.Set(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    float wa, wb;
    // Near-equal inputs would divide by a sine close to 0. The linear branch also catches d
    // rounded slightly above 1, where acos gives NaN.
    if (1.0f - d > 0.001f)
    {
        const float theta = std::acos(d);
        const float s = 1.0f / std::sin(theta);
        wa = std::sin(theta - theta * t) * s;
        wb = std::sin(theta * t) * s;
    }
    else
    {
        wa = 1.0f - t;
        wb = t;
    }
    Set(a.x * wa + e.x * wb, a.y * wa + e.y * wb, a.z * wa + e.z * wb, a.w * wa + e.w * wb);
}

void Quaternion::LoadMatrix(const Matrix& m)
{
    const float trace = m.v[0][0] + m.v[1][1] + m.v[2][2];
    if (trace > 0.0f)
    {
        // s is 2w here: the identity has trace 3, so s = 2 and w = 1.
        const float s = std::sqrt(trace + 1.0f);
        const float d = 0.5f / s;
        Set((m.v[1][2] - m.v[2][1]) * d, (m.v[2][0] - m.v[0][2]) * d, (m.v[0][1] - m.v[1][0]) * d, s * 0.5f);
        return;
    }
    // With no positive trace w may be near 0, so the largest diagonal entry picks the component to
    // divide by. A half turn about x has diagonal (1, -1, -1): i = 0, s = 2, x = 1.
    int i = 0;
    if (m.v[1][1] > m.v[0][0])
        i = 1;
    if (m.v[2][2] > m.v[i][i])
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    float s = std::sqrt(m.v[i][i] - (m.v[j][j] + m.v[k][k]) + 1.0f);
    float q[3];
    q[i] = s * 0.5f;
    if (s != 0.0f)
        s = 0.5f / s;
    w = (m.v[j][k] - m.v[k][j]) * s;
    q[j] = (m.v[i][j] + m.v[j][i]) * s;
    q[k] = (m.v[i][k] + m.v[k][i]) * s;
    x = q[0];
    y = q[1];
    z = q[2];
}

Quaternion Quaternion::FromEulerDegrees(const Vector& angles)
{
    const float hx = angles.x * MATH_HALF_DEG2RAD;
    const float hy = angles.y * MATH_HALF_DEG2RAD;
    const float hz = angles.z * MATH_HALF_DEG2RAD;
    const float cx = std::cos(hx), sx = std::sin(hx);
    const float cy = std::cos(hy), sy = std::sin(hy);
    const float cz = std::cos(hz), sz = std::sin(hz);
    return Quaternion(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                      cx * cy * cz + sx * sy * sz);
}

Quaternion Quaternion::FromTwoVectors(const Vector& from, const Vector& to)
{
    const float d = from.Dot3(to);
    if (d >= -0.999f)
    {
        // s is twice the cosine of the half angle and shrinks to 0 as d nears -1, hence the
        // threshold. Perpendicular vectors give d = 0 and w of about 0.707.
        const float s = std::sqrt(2.0f * (d + 1.0f));
        const float r = 1.0f / s;
        Vector c;
        c.Cross(from, to);
        return Quaternion(c.x * r, c.y * r, c.z * r, s * 0.5f);
    }
    // Nearly opposite: half a turn about any axis perpendicular to from.
    Vector axis;
    axis.Cross(Vector::UNITZ, from);
    // A from close to the z axis leaves almost no cross product to normalise, so x serves instead.
    if (axis.Length2() < 0.01f)
        axis.Cross(Vector::UNITX, from);
    axis.Normalize();
    Quaternion q;
    q.SetAxisAlpha(axis, 180.0f);
    return q;
}
