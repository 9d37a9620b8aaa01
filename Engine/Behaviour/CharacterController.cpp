#include "Engine/Behaviour/CharacterController.h"

#include <cmath>

namespace
{
Vector CrossOf(const Vector& a, const Vector& b)
{
    Vector out;
    out.Cross(a, b);
    return out;
}
}  // namespace

bool CollisionTriangle::HasArea(const Vector& v0, const Vector& v1, const Vector& v2)
{
    // Below this the normal's direction is noise, and a zero one gives NaN.
    const float area2 = CrossOf(v1 - v0, v2 - v0).Length2();
    return std::isfinite(area2) && area2 >= 1e-12f;
}

CollisionTriangle::CollisionTriangle(const Vector& v0, const Vector& v1, const Vector& v2) : V0(v0), V1(v1), V2(v2)
{
    Vector n = CrossOf(v1 - v0, v2 - v0);
    n.Normalize();
    Plane = Vector(n.x, n.y, n.z, -n.Dot3(v0));
}

bool SweepSphereTriangle(const CollisionTriangle& triangle, const Vector& c, const Vector& motion, float r,
                         bool faceOnly, float& outDistance, Vector& outNormal)
{
    const float length2 = motion.Length2();
    if (length2 < 1e-7f)
        return false;
    const float length = std::sqrt(length2);
    const Vector dir = motion * (1.0f / length);
    const Vector normal(triangle.Plane.x, triangle.Plane.y, triangle.Plane.z, 0.0f);
    const float facing = normal.Dot3(dir);
    if (facing > 0.0f)
        return false;
    const float s = triangle.Distance(c);
    if (s < -r)
        return false;

    bool hit = false;
    float best = length;
    Vector bestNormal;

    // The inside of the face: where the sphere's front meets the plane.
    if (std::fabs(facing) > 1e-7f)
    {
        const float t = -(s - r) / facing;
        const Vector q = c + dir * t - triangle.V0;
        const Vector e1 = triangle.V1 - triangle.V0, e2 = triangle.V2 - triangle.V0;
        const float e11 = e1.Dot3(e1), e22 = e2.Dot3(e2), e12 = e1.Dot3(e2);
        const float qe1 = q.Dot3(e1), qe2 = q.Dot3(e2);
        const float det = e11 * e22 - e12 * e12;
        if (det != 0.0f)
        {
            const float u = (qe1 * e22 - qe2 * e12) / det;
            const float v = (qe2 * e11 - qe1 * e12) / det;
            if (u >= 0.0f && u <= 1.0f && v >= 0.0f && u + v <= 1.0f && t < best)
            {
                hit = true;
                best = t > 0.0f ? t : 0.0f;
                bestNormal = normal;
            }
        }
    }
    if (faceOnly)
    {
        if (hit)
        {
            outDistance = best;
            outNormal = bestNormal;
        }
        return hit;
    }

    // The corners: the first time the centre comes within r of one.
    const Vector* corners[3] = {&triangle.V0, &triangle.V1, &triangle.V2};
    for (const Vector* v : corners)
    {
        const Vector m = c - *v;
        const float b = m.Dot3(dir);
        if (b > 0.0f)  // the corner lies behind the centre
            continue;
        const float disc = b * b - (m.Length2() - r * r);
        if (disc < 0.0f)
            continue;
        const float x = -b - std::sqrt(disc);
        if (x >= 0.0f && x < best)
        {
            hit = true;
            best = x;
            bestNormal = c + dir * x - *v;
            bestNormal.Normalize();
        }
    }

    // The edges: in the plane through the edge along the motion, the
    // sphere's circle against the edge's line.
    for (int i = 0; i < 3; ++i)
    {
        const Vector& a = *corners[i];
        const Vector& b = *corners[(i + 1) % 3];
        const Vector edge = b - a;
        const float edgeLength = edge.Length();
        Vector n = CrossOf(edge, dir);
        const float nLength = n.Length();
        if (!(edgeLength > 0.0f) || nLength < 1e-6f * edgeLength)
            continue;  // along the motion: the corners cover it
        n *= 1.0f / nLength;
        const float h = (c - a).Dot3(n);
        if (std::fabs(h) > r)
            continue;
        const float rho = std::sqrt(r * r - h * h);
        const Vector centre = c - n * h;
        const Vector e = edge * (1.0f / edgeLength);
        const Vector across = CrossOf(n, e);  // in the plane, square to the edge
        const float a0 = (centre - a).Dot3(across);
        const float approach = dir.Dot3(across);
        if (approach == 0.0f)
            continue;
        const float side = a0 >= 0.0f ? 1.0f : -1.0f;
        // Ahead of the circle's centre: the motion closes in on the line.
        if (side * approach >= 0.0f)
            continue;
        const float x = (side * rho - a0) / approach;
        if (x < -0.01f || x > best)
            continue;
        const Vector moved = centre + dir * x;
        const Vector touch = moved - across * (side * rho);
        const float along = (touch - a).Dot3(e);
        if (along < 0.0f || along > edgeLength)
            continue;
        hit = true;
        best = x > 0.0f ? x : 0.0f;
        bestNormal = c + dir * x - touch;
        bestNormal.Normalize();
    }
    if (hit)
    {
        outDistance = best;
        outNormal = bestNormal;
    }
    return hit;
}
