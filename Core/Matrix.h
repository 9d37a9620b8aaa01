// 4x4 float matrix for row vectors: p' = p*M, rows r0..r2 are the images of the
// x, y and z axes, r3 the translation. View and projection are left-handed with
// depth 0 at the near and 1 at the far plane. Angles are degrees.
#pragma once

#include <cstdint>

#include "Core/Vector.h"
#include "Core/Quaternion.h"

struct Quaternion;  // complete once Quaternion.h has been read to its end

struct alignas(16) Matrix
{
    Vector v[4];  // rows; element [r][c] is v[r][c]

    // A fresh matrix is all zero.
    constexpr Matrix() : v{} {}
    constexpr Matrix(const Vector& r0, const Vector& r1, const Vector& r2, const Vector& r3) : v{r0, r1, r2, r3} {}

    void Set(const Vector& r0, const Vector& r1, const Vector& r2, const Vector& r3)
    {
        v[0] = r0; v[1] = r1; v[2] = r2; v[3] = r3;
    }
    void SetRows(const Vector& r0, const Vector& r1, const Vector& r2, const Vector& r3) { Set(r0, r1, r2, r3); }
    void Set(const Matrix& m) { *this = m; }
    void Copy(const Matrix& m) { *this = m; }

    // this = b*a: a point transformed by the result goes through b first, then a.
    // this may be a or b.
    void Mul(const Matrix& a, const Matrix& b)
    {
        // All four rows are formed before any is stored.
        const Vector r0 = a.RowTimes(b.v[0]), r1 = a.RowTimes(b.v[1]), r2 = a.RowTimes(b.v[2]),
                     r3 = a.RowTimes(b.v[3]);
        v[0] = r0;
        v[1] = r1;
        v[2] = r2;
        v[3] = r3;
    }
    // The row vector p times this matrix.
    Vector RowTimes(const Vector& p) const
    {
        return Vector(v[0].x * p.x + v[1].x * p.y + v[2].x * p.z + v[3].x * p.w,
                      v[0].y * p.x + v[1].y * p.y + v[2].y * p.z + v[3].y * p.w,
                      v[0].z * p.x + v[1].z * p.y + v[2].z * p.z + v[3].z * p.w,
                      v[0].w * p.x + v[1].w * p.y + v[2].w * p.z + v[3].w * p.w);
    }

    // this = b*this: b is applied before the old content.
    void Mul(const Matrix& b) { Mul(*this, b); }
    void MulInPlace(const Matrix& b) { Mul(*this, b); }

    void Transpose() { TransposeFrom(*this); }
    void Transpose(const Matrix& m) { TransposeFrom(m); }
    void TransposeFrom(const Matrix& m)
    {
        const Matrix s = m;
        for (int r = 0; r < 4; ++r)
            v[r].Set(s.v[0][r], s.v[1][r], s.v[2][r], s.v[3][r]);
    }

    // Full 4x4 cofactor expansion.
    float Det() const;
    // Adjugate over determinant; a singular matrix gives non-finite elements.
    void InverseFrom(const Matrix& m);
    void Inverse(const Matrix& m) { InverseFrom(m); }
    void Inverse() { InverseFrom(*this); }

    void LoadIdentity() { *this = ONE; }
    void LoadXRotation(float degrees);
    void LoadYRotation(float degrees);
    void LoadZRotation(float degrees);
    // Identity with r3 = (x, y, z, 1).
    void LoadTranslation(const Vector& t) { LoadTranslationXYZ(t.x, t.y, t.z); }
    void LoadTranslation(float tx, float ty, float tz) { LoadTranslationXYZ(tx, ty, tz); }
    void LoadTranslationXYZ(float tx, float ty, float tz)
    {
        Set(Vector(1, 0, 0, 0), Vector(0, 1, 0, 0), Vector(0, 0, 1, 0), Vector(tx, ty, tz, 1));
    }
    // Diagonal (sx, sy, sz, 1).
    void LoadScale(const Vector& s) { LoadScale3(s.x, s.y, s.z); }
    void LoadScale3(float sx, float sy, float sz)
    {
        Set(Vector(sx, 0, 0, 0), Vector(0, sy, 0, 0), Vector(0, 0, sz, 0), Vector(0, 0, 0, 1));
    }
    void LoadUniformScale(float s) { LoadScale3(s, s, s); }

    // Rotation of a quaternion, optionally followed by a translation.
    void LoadQuaternion(const Quaternion& q) { LoadQuaternion(q, Vector::ZERO4); }
    void LoadQuaternion(const Quaternion& q, const Vector& t);
    void LoadQuaternionAndTranslation(const Quaternion& q, const Vector& t) { LoadQuaternion(q, t); }

    // Placement triple: scale, then rotation about x, y, z (degrees), then translation.
    void LoadComplexTransformation(const Vector& translation, const Vector& rotation, const Vector& scale);
    // Rows of the quaternion's rotation scaled by scale.x, .y, .z; r3 = translation.
    void LoadQuaternionTranslationScale(const Quaternion& q, const Vector& translation, const Vector& scale);
    // Splits into translation, angles in degrees 0..360 (w = 1) and scale (w left
    // as it was); a mirror is reported as a negative z scale.
    void Decompose(Vector& outTranslation, Vector& outRotation, Vector& outScale) const;

    // View matrix of a camera at eye looking at target, and its inverse (the
    // camera's own placement: right, up, view direction, position).
    void LoadLookAtLH(const Vector& eye, const Vector& target, const Vector& up);
    void LoadInverseLookAtLH(const Vector& eye, const Vector& target, const Vector& up);
    void LoadPerspectiveLH(float width, float height, float zn, float zf);
    void LoadPerspectiveFovLH(float fovYDegrees, float aspect, float zn, float zf);
    void LoadPerspectiveOffCenterLH(float l, float r, float b, float t, float zn, float zf);
    void LoadOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf);
    // Maps the unit cube 0..1 onto the box min..max.
    void LoadZeroOneToBox(const Vector& min, const Vector& max);

    // Columns 0..2 as three rows of four floats: the renderer's 3x4 form.
    void Store3x4Transposed(float out[12]) const;
    // The reverse; column 3 becomes (0, 0, 0, 1).
    void LoadTransposed3x4(const float in[12]);

    bool operator==(const Matrix& m) const { return v[0] == m.v[0] && v[1] == m.v[1] && v[2] == m.v[2] && v[3] == m.v[3]; }
    bool operator!=(const Matrix& m) const { return !(*this == m); }

    // Four console lines, the rows with the prefixes "r0:" to "r3:".
    void Log(uint8_t severity, uint8_t channel) const;

    // out = source turned towards the camera by a face-camera mode (FaceCameraMode).
    // camera is the camera's own placement; a positive offset moves the object
    // towards the camera. Pure: safe on the game and the render thread at once.
    static void BuildFaceCamera(Matrix& out, const Matrix& source, uint32_t mode, const Matrix& camera, float offset);

    static const Matrix ZERO;
    static const Matrix ONE;  // the identity
};

static_assert(sizeof(Matrix) == 64, "Matrix is sixteen packed floats");

// Values of the template property "Face camera mode"; any other value is None.
enum FaceCameraMode : uint32_t
{
    FACECAMERA_NONE = 0,
    FACECAMERA_SCREEN_FULL = 1,
    FACECAMERA_CAMERA_FULL = 2,
    FACECAMERA_FIX_X = 3,
    FACECAMERA_FIX_Y = 4,
    FACECAMERA_SCREEN_FIX_X = 5,
    FACECAMERA_SCREEN_FIX_Y = 6,
    FACECAMERA_CAMERA_OFFSET = 7,
    FACECAMERA_WORLD_GROUND = 8,
    FACECAMERA_COUNT = 9
};

// Display names of the modes, in value order.
extern const char* const FaceCameraModeNames[FACECAMERA_COUNT];

// ---------------------------------------------------------------------------
// Vector operations with a matrix.

inline void Vector::SetTransformed(const Matrix& m, const Vector& p) { *this = m.RowTimes(p); }
inline void Vector::Transform(const Vector& p, const Matrix& m) { SetTransformed(m, p); }
inline void Vector::Transform(const Matrix& m) { SetTransformed(m, *this); }
inline void Vector::Transform3D(const Matrix& m)
{
    Vector r = m.v[0] * x;
    r.MulAdd(m.v[1], y);
    r.MulAdd(m.v[2], z);
    r.Add(m.v[3]);
    *this = r;
}
inline void Vector::TransformDirection3D(const Matrix& m)
{
    Vector r = m.v[0] * x;
    r.MulAdd(m.v[1], y);
    r.MulAdd(m.v[2], z);
    *this = r;
}
inline void Vector::SetTransformedHomogen(const Matrix& m, const Vector& p)
{
    Vector r;
    r.SetTransformed(m, p);
    const float k = 1.0f / r.w;
    Set(r.x * k, r.y * k, r.z * k, 1.0f);
}
inline void Vector::TransformHomogen(const Vector& p, const Matrix& m) { SetTransformedHomogen(m, p); }
inline void Vector::TransformHomogen(const Matrix& m) { SetTransformedHomogen(m, *this); }
inline void Vector::TransformPlane(const Matrix& m, const Vector& plane) { SetTransformed(m, plane); }
