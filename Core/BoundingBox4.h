// Axis-aligned box (BoundingBox4) and oriented box (OBBox4). Plain values; the
// tests allocate nothing and stop at the first separating plane or axis.
#pragma once

#include <cstdint>

#include "Core/Matrix.h"
#include "Core/Vector.h"

struct OBBox4;

// Min and Max in all four components; the "3D" operations look at x, y, z only.
// Corner i takes x, y, z from Max where bits 0, 1, 2 of i are set, w from Min.
struct alignas(16) BoundingBox4
{
    Vector Min;
    Vector Max;

    constexpr BoundingBox4() : Min(), Max() {}
    constexpr BoundingBox4(const Vector& min, const Vector& max) : Min(min), Max(max) {}

    void Set(const Vector& min, const Vector& max) { Min = min; Max = max; }
    void Set(const BoundingBox4& box) { *this = box; }
    const Vector& GetMin() const { return Min; }
    const Vector& GetMax() const { return Max; }

    void GetCenter(Vector& out) const { out.Set((Min.x + Max.x) * 0.5f, (Min.y + Max.y) * 0.5f, (Min.z + Max.z) * 0.5f, (Min.w + Max.w) * 0.5f); }
    void GetSize(Vector& out) const { out.Sub(Max, Min); }
    // Corner 0..7; a larger index is reported and gives corner 0.
    void GetVertex(Vector& out, uint32_t index) const;

    bool operator==(const BoundingBox4& b) const { return Min == b.Min && Max == b.Max; }
    bool operator!=(const BoundingBox4& b) const { return !(*this == b); }

    // this = the axis-aligned box around box placed by M (box may be this).
    void Transform3D(const BoundingBox4& box, const Matrix& m);
    void Transform3DFrom(const BoundingBox4& box, const Matrix& m) { Transform3D(box, m); }
    // this = the axis-aligned box around an oriented box.
    void Transform3D(const OBBox4& box);
    // Centre placed by M and half extent through |M|, without building a box.
    void TransformCenterExtent(Vector& outCenter, Vector& outExtent, const Matrix& m) const;

    // Grows this to hold the eight corners of box placed by M.
    void Expand3D(const BoundingBox4& box, const Matrix& m);
    // Grows this to hold a box or a point, all four components.
    void Expand(const BoundingBox4& box) { Min.Min(box.Min); Max.Max(box.Max); }
    void Expand(const Vector& point) { Min.Min(point); Max.Max(point); }
    void ExpandByBox(const BoundingBox4& box) { Expand(box); }
    void ExpandByPoint(const Vector& point) { Expand(point); }
    // Widens by d on every side in x, y, z.
    void Grow(float d)
    {
        Min.x -= d; Min.y -= d; Min.z -= d;
        Max.x += d; Max.y += d; Max.z += d;
    }
    bool IsValid() const { return Max.x >= Min.x && Max.y >= Min.y && Max.z >= Min.z; }

    // Containment; points on the surface are inside.
    bool Inside3D(const Vector& p) const
    {
        return Min.x <= p.x && p.x <= Max.x && Min.y <= p.y && p.y <= Max.y && Min.z <= p.z && p.z <= Max.z;
    }
    bool Inside4D(const Vector& p) const { return Inside3D(p) && Min.w <= p.w && p.w <= Max.w; }
    bool Inside3D(const BoundingBox4& box) const { return Inside3D(box.Min) && Inside3D(box.Max); }
    bool Inside4D(const BoundingBox4& box) const { return Inside4D(box.Min) && Inside4D(box.Max); }
    bool Inside3DPoint(const Vector& p) const { return Inside3D(p); }
    bool Inside4DPoint(const Vector& p) const { return Inside4D(p); }
    bool Inside3DBox(const BoundingBox4& box) const { return Inside3D(box); }
    bool Inside4DBox(const BoundingBox4& box) const { return Inside4D(box); }
    // Overlap or touch in x, y and z.
    bool Overlaps3D(const BoundingBox4& o) const
    {
        return Min.x <= o.Max.x && o.Min.x <= Max.x && Min.y <= o.Max.y && o.Min.y <= Max.y && Min.z <= o.Max.z &&
               o.Min.z <= Max.z;
    }

    // out = the point of this box placed by M nearest to p.
    void GetNearestPoint(const Vector& p, const Matrix& m, Vector& out) const;

    // Six planes (a, b, c, d), inside where a*x + b*y + c*z + d >= 0: false when
    // the box lies wholly behind one of them.
    bool IntersectsPlanes(const Vector* planes) const;
    // The same with this box placed by M.
    bool IntersectsTransformed(const Vector* planes, const Matrix& m) const;

    // Separating-axis tests; touching boxes collide.
    bool CollidesWithOrientedBox(const Matrix& m, const BoundingBox4& other) const;
    bool CollidesWithOtherBox3D(const Matrix& m, const BoundingBox4& other, const Matrix& otherM) const;

    // Segment p0..p1 against the box.
    bool CollidesWithSegment3D(const Vector& p0, const Vector& p1) const;
    // The same; on a hit outHit is where the segment enters (p0 when it starts inside).
    bool CollidesWithSegment3D(const Vector& p0, const Vector& p1, Vector& outHit) const;
    bool CollidesWithSegment3DHit(const Vector& p0, const Vector& p1, Vector& outHit) const
    {
        return CollidesWithSegment3D(p0, p1, outHit);
    }
    // Segment against this box placed by M; a slower reference test.
    bool CollidesWithSegment3DSlowSlowSlow(const Matrix& m, const Vector& p0, const Vector& p1) const;

    // Two console lines: "min:" and "max:".
    void Log(uint8_t severity, uint8_t channel) const;

    static const BoundingBox4 ZERO4;
    // Min = FLT_MAX, Max = -FLT_MAX: the neutral start for growing a box.
    static const BoundingBox4 INVALID;
    static const BoundingBox4 UNITCUBE3D;  // (-1, -1, -1, 1)..(1, 1, 1, 1)
};

// Oriented box: Center plus a*Extent[0] + b*Extent[1] + c*Extent[2], a, b, c in
// -1..1. The extents are half-axes (direction times half length).
struct alignas(16) OBBox4
{
    Vector Center;
    Vector Extent[3];

    constexpr OBBox4() : Center(), Extent{} {}
    constexpr OBBox4(const Vector& center, const Vector& e0, const Vector& e1, const Vector& e2)
        : Center(center), Extent{e0, e1, e2}
    {
    }

    void SetCenter(const Vector& c) { Center = c; }
    // Index 0..2; a larger index is reported and ignored (GetExtent gives Extent[0]).
    void SetExtent(uint32_t index, const Vector& e);
    const Vector& GetExtent(uint32_t index) const;

    // this = the oriented box of box placed by M.
    void Transform3D(const BoundingBox4& box, const Matrix& m);
    bool Inside3D(const Vector& p) const;
    void GetClosestPoint(const Vector& p, Vector& out) const;

    // Four console lines: "center:", "xextent:", "yextent:", "zextent:".
    void Log(uint8_t severity, uint8_t channel) const;

    static const OBBox4 ONE;
};
