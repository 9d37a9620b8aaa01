/*
 * Implements the geometry of axis-aligned and oriented boxes: placing them by a matrix, closest
 * points, plane culling and hit tests. Matrices act on row vectors, with the axes in rows 0 to 2
 * and the translation in row 3. Box against box, and the segment test with a matrix, first turn
 * their boxes into PlacedBox and then look for a separating axis. The plane tests share one
 * furthest-corner rule. Comparisons are strict throughout, so shapes that just touch count as
 * colliding.
 */
#include "Core/BoundingBox4.h"

#include "Core/Memory.h"

const BoundingBox4 BoundingBox4::ZERO4;
// Min lies above Max on each component, so growing it by minimum and maximum takes over the first
// point as it is.
const BoundingBox4 BoundingBox4::INVALID(Vector(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX),
                                         Vector(-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX));
// With w = 1 in both corners, a plane's fourth component enters the plane tests in full.
const BoundingBox4 BoundingBox4::UNITCUBE3D(Vector(-1.0f, -1.0f, -1.0f, 1.0f), Vector(1.0f, 1.0f, 1.0f, 1.0f));

const OBBox4 OBBox4::ONE(Vector(1.0f, 1.0f, 1.0f, 0.0f), Vector(1.0f, 0.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f, 0.0f),
                         Vector(0.0f, 0.0f, 1.0f, 0.0f));

namespace
{
constexpr uint32_t BoxCornerCount = 8;

Vector AbsVector(const Vector& v)
{
    Vector r;
    r.Abs(v);
    return r;
}

// A box in the world for the separating-axis tests: centre, unit axes and the
// half extent along each.
struct PlacedBox
{
    Vector Center;
    Vector Axis[3];
    float Half[3];

    // Axis-aligned: the world axes.
    explicit PlacedBox(const BoundingBox4& box)
    {
        box.GetCenter(Center);
        Axis[0] = Vector::UNITX;
        Axis[1] = Vector::UNITY;
        Axis[2] = Vector::UNITZ;
        for (int i = 0; i < 3; ++i)
            Half[i] = (box.Max[i] - box.Min[i]) * 0.5f;
    }

    // Placed by M: the centre goes through M as a point, the rows give the axes
    // and stretch the half extents.
    PlacedBox(const BoundingBox4& box, const Matrix& m)
    {
        box.GetCenter(Center);
        Center.Transform3D(m);
        for (int i = 0; i < 3; ++i)
        {
            // The row's length is its scale: a side of 3 under a row of length 2 gives a half
            // extent of 1.5 * 2 = 3. The rows must not have zero length, since the axis is divided
            // by it.
            const float length = m.v[i].Length();
            Axis[i] = m.v[i] * (1.0f / length);
            Half[i] = (box.Max[i] - box.Min[i]) * 0.5f * length;
        }
    }

    // Half length of the box's shadow on the axis L (scaled by |L|).
    float Radius(const Vector& l) const
    {
        return Half[0] * std::fabs(Axis[0].Dot3(l)) + Half[1] * std::fabs(Axis[1].Dot3(l)) +
               Half[2] * std::fabs(Axis[2].Dot3(l));
    }
};

// Tries up to 15 axes: three faces of each box, then the nine cross products of their edges. The
// boxes are apart as soon as the centres' distance along one axis exceeds the sum of both radii.
// On its own axis a box contributes just Half[i], which holds only while its axes are
// perpendicular.
bool SeparatingAxisOverlap(const PlacedBox& a, const PlacedBox& b)
{
    const Vector t = b.Center - a.Center;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(t.Dot3(a.Axis[i])) > a.Half[i] + b.Radius(a.Axis[i]))
            return false;
    }
    bool parallel = false;
    for (int j = 0; j < 3; ++j)
    {
        if (std::fabs(t.Dot3(b.Axis[j])) > a.Radius(b.Axis[j]) + b.Half[j])
            return false;
        for (int i = 0; i < 3; ++i)
            parallel = parallel || std::fabs(a.Axis[i].Dot3(b.Axis[j])) > 0.9999f;
    }
    // With a pair of (nearly) parallel axes the cross products vanish and the
    // face axes above have decided.
    if (parallel)
        return true;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            // The cross product needs no normalising: the distance and both radii scale by its
            // length alike.
            Vector l;
            l.Cross(a.Axis[i], b.Axis[j]);
            if (std::fabs(t.Dot3(l)) > a.Radius(l) + b.Radius(l))
                return false;
        }
    }
    return true;
}

// Plane rule: the corner furthest along the normal, over all four components.
bool BoxInFrontOfPlane(const BoundingBox4& box, const Vector& q)
{
    float sum = 0.0f;
    for (int j = 0; j < 4; ++j)
        sum += q[j] * (q[j] > 0.0f ? box.Max[j] : box.Min[j]);
    // A corner exactly on the plane counts as in front. For q = (1, 0, 0, -5), Max.x = 4 and w = 1
    // the sum is 4 - 5 = -1, so the whole box lies behind.
    return !(sum < 0.0f);
}
}  // namespace

void BoundingBox4::GetVertex(Vector& out, uint32_t index) const
{
    // A bad index is reported and then gives corner 0, so out is always written.
    if (!AssertionCheck(index < BoxCornerCount, "index<_countof(BoundingBoxVerts)", __FILE__, __LINE__))
        index = 0;
    // Bits 0, 1 and 2 choose Max for x, y and z: index 5 is (Max.x, Min.y, Max.z).
    out.Set((index & 1) ? Max.x : Min.x, (index & 2) ? Max.y : Min.y, (index & 4) ? Max.z : Min.z, Min.w);
}

// Gets the half extents of the enclosing axis-aligned box without visiting corners: each output
// axis sums what the three rows contribute in absolute value. A quarter turn about z takes half
// extents (3, 1, 2) to (1, 3, 2).
void BoundingBox4::TransformCenterExtent(Vector& outCenter, Vector& outExtent, const Matrix& m) const
{
    Vector c;
    GetCenter(c);
    const Vector e = Max - c;
    c.Transform3D(m);
    Vector r = AbsVector(m.v[0]) * e.x;
    r.MulAdd(AbsVector(m.v[1]), e.y);
    r.MulAdd(AbsVector(m.v[2]), e.z);
    outCenter = c;
    outExtent = r;
}

// Both results are held in locals before Min and Max are written, so box may be this one.
void BoundingBox4::Transform3D(const BoundingBox4& box, const Matrix& m)
{
    Vector c, e;
    box.TransformCenterExtent(c, e, m);
    Min = c - e;
    Max = c + e;
}

void BoundingBox4::Transform3D(const OBBox4& box)
{
    Vector e = AbsVector(box.Extent[0]) + AbsVector(box.Extent[1]) + AbsVector(box.Extent[2]);
    // Min and Max then both keep the centre's w.
    e.w = 0.0f;
    Min = box.Center - e;
    Max = box.Center + e;
}

void BoundingBox4::Expand3D(const BoundingBox4& box, const Matrix& m)
{
    // Expand changes Min and Max while corners are still being read, hence the copy.
    const BoundingBox4 source = box;  // box may be this
    for (uint32_t i = 0; i < BoxCornerCount; ++i)
    {
        Vector corner;
        source.GetVertex(corner, i);
        // GetVertex hands over Min.w; the full transform needs 1 here for the translation to count
        // once.
        corner.w = 1.0f;
        corner.Transform(m);
        Expand(corner);
    }
}

void BoundingBox4::GetNearestPoint(const Vector& p, const Matrix& m, Vector& out) const
{
    const Vector origin = m.v[3];
    const Vector d = p - origin;
    Vector r = origin;
    for (int i = 0; i < 3; ++i)
    {
        const Vector& row = m.v[i];
        // Dividing by the squared length measures t in row units, the units of Min and Max, so
        // scaled matrices work. With row (2, 0, 0) and d.x = 6, t is 12 / 4 = 3; a Max.x of 1
        // clamps it, and the point lies 2 from the origin. The rows must be non-zero and
        // perpendicular.
        float t = d.Dot3(row) / row.Dot3(row);
        t = t < Max[i] ? t : Max[i];
        t = t > Min[i] ? t : Min[i];
        r.MulAdd(row, t);
    }
    out = r;
}

// Expects six planes facing inwards. It rejects only a box wholly behind one of them, so a box
// outside near an edge of the volume can still pass.
bool BoundingBox4::IntersectsPlanes(const Vector* planes) const
{
    for (int i = 0; i < 6; ++i)
    {
        if (!BoxInFrontOfPlane(*this, planes[i]))
            return false;
    }
    return true;
}

bool BoundingBox4::IntersectsTransformed(const Vector* planes, const Matrix& m) const
{
    for (int i = 0; i < 6; ++i)
    {
        const Vector& p = planes[i];
        // Brings the plane into the box's space, one dot product per row, instead of moving eight
        // corners into the world. The row 3 term carries the translation and counts through the
        // box's w.
        const Vector local(p.Dot4(m.v[0]), p.Dot4(m.v[1]), p.Dot4(m.v[2]), p.Dot4(m.v[3]));
        if (!BoxInFrontOfPlane(*this, local))
            return false;
    }
    return true;
}

bool BoundingBox4::CollidesWithOrientedBox(const Matrix& m, const BoundingBox4& other) const
{
    return SeparatingAxisOverlap(PlacedBox(*this, m), PlacedBox(other));
}

bool BoundingBox4::CollidesWithOtherBox3D(const Matrix& m, const BoundingBox4& other, const Matrix& otherM) const
{
    return SeparatingAxisOverlap(PlacedBox(*this, m), PlacedBox(other, otherM));
}

// Separating axes again, with the segment as midpoint m and half vector d, both relative to the
// box: three face axes, then the three cross products of d with the world axes. A zero-length
// segment passes the cross tests and is judged as a point.
bool BoundingBox4::CollidesWithSegment3D(const Vector& p0, const Vector& p1) const
{
    Vector c;
    GetCenter(c);
    const Vector e = Max - c;
    const Vector d = (p1 - p0) * 0.5f;
    const Vector m = p0 + d - c;
    const Vector ad = AbsVector(d);
    if (std::fabs(m.x) > e.x + ad.x || std::fabs(m.y) > e.y + ad.y || std::fabs(m.z) > e.z + ad.z)
        return false;
    if (std::fabs(d.y * m.z - d.z * m.y) > e.y * ad.z + e.z * ad.y)
        return false;
    if (std::fabs(d.z * m.x - d.x * m.z) > e.x * ad.z + e.z * ad.x)
        return false;
    if (std::fabs(d.x * m.y - d.y * m.x) > e.x * ad.y + e.y * ad.x)
        return false;
    return true;
}

// Clips the segment's parameter range (0 at p0, 1 at p1) against each pair of faces. outHit is
// written only on a hit, and is p0 itself when the segment starts inside.
bool BoundingBox4::CollidesWithSegment3D(const Vector& p0, const Vector& p1, Vector& outHit) const
{
    Vector c;
    GetCenter(c);
    const Vector e = Max - c;
    const Vector dir = p1 - p0;
    float tmin = -FLT_MAX, tmax = FLT_MAX;
    bool flat[3] = {false, false, false};
    for (int i = 0; i < 3; ++i)
    {
        // Too small a step would make the divisions below blow up, so such axes wait until the
        // range is known. The negated test also sends NaN here.
        if (!(std::fabs(dir[i]) >= 1e-5f))
        {
            flat[i] = true;
            continue;
        }
        // Makes enter the earlier crossing in either direction. For a box from -1 to 1 and x going
        // from -3 to 1, enter is (3 - 1) / 4 = 0.5 and leave is (3 + 1) / 4 = 1, so the hit is at
        // x = -1.
        const float sign = dir[i] < 0.0f ? -1.0f : 1.0f;
        const float enter = (c[i] - p0[i] - sign * e[i]) / dir[i];
        const float leave = (c[i] - p0[i] + sign * e[i]) / dir[i];
        tmin = enter > tmin ? enter : tmin;
        tmax = leave < tmax ? leave : tmax;
        if (tmin > tmax)
            return false;
    }
    if (tmin > 1.0f || tmax < 0.0f)
        return false;
    // Axes the segment (nearly) runs along: its coordinate must stay within the
    // slab over the part of the segment that the other slabs leave.
    const float t0 = tmin > 0.0f ? tmin : 0.0f;
    const float t1 = tmax < 1.0f ? tmax : 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        if (!flat[i])
            continue;
        // The coordinate changes linearly, so checking both ends covers everything between them.
        if (std::fabs(p0[i] + dir[i] * t0 - c[i]) > e[i] || std::fabs(p0[i] + dir[i] * t1 - c[i]) > e[i])
            return false;
    }
    outHit = p0 * (1.0f - t0) + p1 * t0;
    return true;
}

bool BoundingBox4::CollidesWithSegment3DSlowSlowSlow(const Matrix& m, const Vector& p0, const Vector& p1) const
{
    const PlacedBox box(*this, m);
    const Vector mid = (p0 + p1) * 0.5f;
    Vector u = p1 - p0;
    const float length = u.Length();
    // A zero-length segment is a point: no direction, no length.
    u = length > 0.0f ? u * (1.0f / length) : Vector::ZERO4;
    const float h = length * 0.5f;
    const Vector t = mid - box.Center;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(t.Dot3(box.Axis[i])) > box.Half[i] + h * std::fabs(u.Dot3(box.Axis[i])))
            return false;
    }
    Vector ut;
    // One cross product serves all three edge axes: t along u x Axis[i] equals ut along Axis[i] up
    // to sign. The segment adds no radius there, since those axes are perpendicular to it.
    ut.Cross(u, t);
    for (int i = 0; i < 3; ++i)
    {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        if (std::fabs(ut.Dot3(box.Axis[i])) >
            box.Half[j] * std::fabs(u.Dot3(box.Axis[k])) + box.Half[k] * std::fabs(u.Dot3(box.Axis[j])))
            return false;
    }
    return true;
}

void BoundingBox4::Log(uint8_t severity, uint8_t channel) const
{
    Min.Log(severity, channel, "min:");
    Max.Log(severity, channel, "max:");
}

void OBBox4::SetExtent(uint32_t index, const Vector& e)
{
    if (BR_CHECK(index < 3))
        Extent[index] = e;
}

const Vector& OBBox4::GetExtent(uint32_t index) const
{
    if (!BR_CHECK(index < 3))
        return Extent[0];
    return Extent[index];
}

void OBBox4::Transform3D(const BoundingBox4& box, const Matrix& m)
{
    Vector c;
    box.GetCenter(c);
    const Vector half = (box.Max - box.Min) * 0.5f;
    c.Transform3D(m);
    Center = c;
    // Each extent is an axis and its half size in one vector, which the tests below rely on.
    for (int i = 0; i < 3; ++i)
        Extent[i] = m.v[i] * half[i];
}

bool OBBox4::Inside3D(const Vector& p) const
{
    const Vector d = p - Center;
    for (int i = 0; i < 3; ++i)
    {
        // Both sides carry the extent's length once more, which saves a square root. With extent
        // (2, 0, 0), d.x = 2 gives 4 against 4 and is inside; 3 gives 6 and is outside.
        if (std::fabs(d.Dot3(Extent[i])) > Extent[i].Dot3(Extent[i]))
            return false;
    }
    return true;
}

void OBBox4::GetClosestPoint(const Vector& p, Vector& out) const
{
    const Vector d = p - Center;
    Vector r = Center;
    for (int i = 0; i < 3; ++i)
    {
        // Here t counts in extents, so the faces are at -1 and 1: extent (2, 0, 0) and d.x = 3
        // give 6 / 4 = 1.5, clamped to 1. Extents must be non-zero.
        float t = d.Dot3(Extent[i]) / Extent[i].Dot3(Extent[i]);
        t = t < -1.0f ? -1.0f : (t > 1.0f ? 1.0f : t);
        r.MulAdd(Extent[i], t);
    }
    out = r;
}

void OBBox4::Log(uint8_t severity, uint8_t channel) const
{
    Center.Log(severity, channel, "center:");
    Extent[0].Log(severity, channel, "xextent:");
    Extent[1].Log(severity, channel, "yextent:");
    Extent[2].Log(severity, channel, "zextent:");
}
