// The script functions of the math package that have no operation of the
// same shape in the math types: the values that Instance returns (Lua owns
// them), and the forms whose script arguments differ from the operation's.
#pragma once

#include "Core/BoundingBox4.h"
#include "Core/Matrix.h"
#include "Core/Quaternion.h"
#include "Core/Vector.h"

// Without arguments every value is zero.
inline Vector Vector_Instance() { return Vector(); }
inline Vector Vector_Instance(float x, float y, float z, float w) { return Vector(x, y, z, w); }
inline Vector Vector_Instance(float x, float y, float z) { return Vector(x, y, z); }
inline Vector Vector_Instance(const Vector& v) { return v; }

inline Matrix Matrix_Instance() { return Matrix(); }
inline Matrix Matrix_Instance(const Vector& r0, const Vector& r1, const Vector& r2, const Vector& r3)
{
    return Matrix(r0, r1, r2, r3);
}
inline Matrix Matrix_Instance(const Matrix& m) { return m; }

inline Quaternion Quaternion_Instance()
{
    Quaternion q;
    q.Set(0.0f, 0.0f, 0.0f, 0.0f);
    return q;
}
inline Quaternion Quaternion_Instance(float x, float y, float z, float w)
{
    Quaternion q;
    q.Set(x, y, z, w);
    return q;
}
inline Quaternion Quaternion_Instance(const Quaternion& q) { return q; }

inline BoundingBox4 BoundingBox4_Instance() { return BoundingBox4(); }
inline BoundingBox4 BoundingBox4_Instance(const Vector& min, const Vector& max)
{
    BoundingBox4 box;
    box.Set(min, max);
    return box;
}
inline BoundingBox4 BoundingBox4_Instance(const BoundingBox4& box) { return box; }

inline OBBox4 OBBox4_Instance() { return OBBox4(); }
inline OBBox4 OBBox4_Instance(const OBBox4& box) { return box; }

// The ray's distance stays with the engine: scripts get only the answer.
inline bool Vector_ProjectForwardOntoPlane(Vector* self, const Vector& plane, const Vector& point, const Vector& dir)
{
    float distance = 0.0f;
    return self->ProjectForwardOntoPlane(plane, point, dir, distance);
}

