// The visibility polygon of the field-of-vision overlay: the boundary
// nearest to the eye in every direction, cut from the square of the senses
// range by the walls' middle lines, and the triangle fan drawn from it.
#include "Ostrak/Shelter/OstrakFieldOfVision.h"

#include <cmath>

#include "Core/GameConsole.h"
#include "Engine/Framework/Profiler.h"

namespace
{
// Segments the 16-bit indices of the fan can reach (2n + 1 vertices).
constexpr int MAX_SEGMENTS = 32767;
constexpr float INSIDE_TOLERANCE = -1e-4f;
constexpr float PARALLEL_LIMIT = 0.001f;
constexpr float MIN_LENGTH2 = 0.001f;
// The fan's triangles reach this far past each segment's ends, so that
// neighbours overlap instead of leaving hairline gaps.
constexpr float FAN_OVERLAP = 0.1f;
// The polygon lies at this depth.
constexpr float FAN_DEPTH = 2.0f;

struct Point
{
    float x, z;
};

Point At(const Vector& v) { return {v.x, v.z}; }
Vector ToVector(const Point& p) { return Vector(p.x, 0.0f, p.z, 1.0f); }

// > 0 when x lies to one side of the line u-v, < 0 to the other.
float Side(const Point& u, const Point& v, const Point& x) { return (v.z - u.z) * (x.x - u.x) - (v.x - u.x) * (x.z - u.z); }

// Bits 0-2: x lies on the inner side of e-p, q-p and e-q; 7 is inside the
// triangle (e, p, q), that is between the eye and the segment.
int InsideCode(const Point& e, const Point& p, const Point& q, const Point& x)
{
    int code = 0;
    if (Side(p, e, x) > INSIDE_TOLERANCE)
        code |= 1;
    if (Side(q, p, x) > INSIDE_TOLERANCE)
        code |= 2;
    if (Side(e, q, x) > INSIDE_TOLERANCE)
        code |= 4;
    return code;
}

// Where the line e-a meets the line p-q; false when they are parallel.
bool LineCross(const Point& e, const Point& a, const Point& p, const Point& q, Point& out)
{
    const float d = (a.x - e.x) * (q.z - p.z) - (q.x - p.x) * (a.z - e.z);
    if (std::fabs(d) <= PARALLEL_LIMIT)
        return false;
    const float t = ((q.x - p.x) * (e.z - p.z) - (e.x - p.x) * (q.z - p.z)) / d;
    out = {e.x + t * (a.x - e.x), e.z + t * (a.z - e.z)};
    return true;
}
}  // namespace

void OstrakFieldOfVision::StoreSegment(int index, const Vector& eye, float x1, float z1, float x2, float z2)
{
    // Stored facing the eye: the eye lies on the inner side of q-p.
    Segment s{x1, z1, x2, z2};
    if (Side({x2, z2}, {x1, z1}, At(eye)) < 0.0f)
        s = Segment{x2, z2, x1, z1};
    if (index < 0)
        Segments.Add(s);
    else
        Segments[index] = s;
}

void OstrakFieldOfVision::InsertOccluder(const Vector& eye, const Vector& from, const Vector& to)
{
    const Point e = At(eye);
    Point a = At(from), b = At(to);
    if (Side(b, a, e) < 0.0f)
    {
        const Point swap = a;
        a = b;
        b = swap;
    }
    const Vector va = ToVector(a), vb = ToVector(b);
    const int count = Segments.Size();
    for (int i = 0; i < count; ++i)
    {
        const Segment s = Segments[i];
        const Point p{s.X1, s.Z1}, q{s.X2, s.Z2};
        const int codeA = InsideCode(e, p, q, a);
        const int codeB = InsideCode(e, p, q, b);
        if ((codeA | codeB) != 7)
            continue;
        Point xa{}, xb{};
        const bool hasA = LineCross(e, a, p, q, xa);
        const bool hasB = LineCross(e, b, p, q, xb);
        if (codeA == 7 && codeB == 7)
        {
            // The new line lies wholly in front of this one.
            if (hasA)
                StoreSegment(-1, eye, p.x, p.z, xa.x, xa.z);
            if (hasB)
                StoreSegment(-1, eye, xb.x, xb.z, q.x, q.z);
            StoreSegment(i, eye, a.x, a.z, b.x, b.z);
            continue;
        }
        const Vector vp = ToVector(p), vq = ToVector(q);
        Vector h1, h2, h3;
        const int i1 = IntersectSegments(eye, vp, va, vb, &h1);
        const int i2 = IntersectSegments(vp, vq, va, vb, &h2);
        const int i3 = IntersectSegments(vq, eye, va, vb, &h3);
        if (i1 == 2 || i2 == 2 || i3 == 2)
            continue;
        const bool aInside = codeA == 7, bInside = codeB == 7;
        if (i1 && i3)
            StoreSegment(i, eye, h1.x, h1.z, h3.x, h3.z);
        else if (i1 && i2)
        {
            StoreSegment(-1, eye, h2.x, h2.z, q.x, q.z);
            StoreSegment(i, eye, h1.x, h1.z, h2.x, h2.z);
        }
        else if (i1 && !i2 && (aInside || bInside))
        {
            if (hasB)
                StoreSegment(-1, eye, xb.x, xb.z, q.x, q.z);
            StoreSegment(i, eye, h1.x, h1.z, b.x, b.z);
        }
        else if (i2 && i3)
        {
            StoreSegment(-1, eye, h2.x, h2.z, h3.x, h3.z);
            StoreSegment(i, eye, p.x, p.z, h2.x, h2.z);
        }
        else if (i3 && !i2)
        {
            if (hasA)
                StoreSegment(-1, eye, p.x, p.z, xa.x, xa.z);
            StoreSegment(i, eye, a.x, a.z, h3.x, h3.z);
        }
        else if (i2 && aInside)
        {
            if (hasA)
                StoreSegment(-1, eye, p.x, p.z, xa.x, xa.z);
            StoreSegment(-1, eye, a.x, a.z, h2.x, h2.z);
            StoreSegment(i, eye, h2.x, h2.z, q.x, q.z);
        }
        else if (i2 && bInside)
        {
            StoreSegment(-1, eye, h2.x, h2.z, b.x, b.z);
            if (hasB)
                StoreSegment(-1, eye, xb.x, xb.z, q.x, q.z);
            StoreSegment(i, eye, p.x, p.z, h2.x, h2.z);
        }
    }
    for (int i = 0; i < Segments.Size();)
    {
        const Segment& s = Segments[i];
        const float dx = s.X2 - s.X1, dz = s.Z2 - s.Z1;
        if (dx * dx + dz * dz < MIN_LENGTH2)
        {
            Segments.RemoveFast(i);  // the last one comes here and is looked at next
        }
        else
            ++i;
    }
}

void OstrakFieldOfVision::BuildVisibility(const Vector& eye, float range, const DynArray<Segment>& lines)
{
    Segments.Reset();
    const float r = 3.0f * range;
    const float x0 = eye.x - r, x1 = eye.x + r, z0 = eye.z - r, z1 = eye.z + r;
    StoreSegment(-1, eye, x0, z0, x1, z0);
    StoreSegment(-1, eye, x1, z0, x1, z1);
    StoreSegment(-1, eye, x1, z1, x0, z1);
    StoreSegment(-1, eye, x0, z1, x0, z0);
    for (const Segment& line : lines)
    {
        if (Segments.Size() > MAX_SEGMENTS)
        {
            GameConsole::PrintWarning(0, "Field of vision: more than %d boundary segments, the rest is left out",
                                      MAX_SEGMENTS);
            break;
        }
        gProfiler.StartTimer(PROFILE_TESTM, PROFILERTHREAD_RENDER);
        InsertOccluder(eye, Vector(line.X1, 0.0f, line.Z1, 1.0f), Vector(line.X2, 0.0f, line.Z2, 1.0f));
        gProfiler.StopTimer(PROFILE_TESTM, PROFILERTHREAD_RENDER);
    }
}

void OstrakFieldOfVision::BuildFan(const Vector& eye, DynArray<float>& vertices, DynArray<uint16_t>& indices) const
{
    vertices.Reset();
    indices.Reset();
    const int count = Segments.Size() < MAX_SEGMENTS ? Segments.Size() : MAX_SEGMENTS;
    if (count == 0)
        return;
    vertices.Add(eye.x);
    vertices.Add(FAN_DEPTH);
    vertices.Add(eye.z);
    for (int k = 0; k < count; ++k)
    {
        const Segment& s = Segments[k];
        float dx = s.X2 - s.X1, dz = s.Z2 - s.Z1;
        const float length = std::sqrt(dx * dx + dz * dz);
        const float scale = length > 0.0f ? FAN_OVERLAP / length : 0.0f;
        dx *= scale;
        dz *= scale;
        const float fan[6] = {s.X1 - dx, FAN_DEPTH, s.Z1 - dz, s.X2 + dx, FAN_DEPTH, s.Z2 + dz};
        for (float f : fan)
            vertices.Add(f);
        indices.Add(0);
        indices.Add(static_cast<uint16_t>(2 * k + 1));
        indices.Add(static_cast<uint16_t>(2 * k + 2));
    }
}
