// MeshTemplate::TestLineOfSight: a segment against the triangles of one
// shader preset of the active level, on its collision copy or on positions a
// caller skinned.
#include "Engine/Meshes/MeshTemplate.h"

#include "Engine/Framework/Profiler.h"
#include "Engine/Meshes/MeshCollisionGeometry.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"

namespace
{
inline float TripleProduct(const Vector& a, const Vector& b, const Vector& d)
{
    Vector c;
    c.Cross(a, b);
    return c.Dot3(d);
}

// The fraction of from + t·d at which the segment's line passes through the
// triangle from its front side; false when it does not.
inline bool HitFraction(const Vector tri[3], const Vector& from, const Vector& d, float& t, Vector& normal)
{
    const Vector a = tri[0] - from, b = tri[1] - from, c = tri[2] - from;
    if (TripleProduct(a, b, d) > 0.0f || TripleProduct(b, c, d) > 0.0f || TripleProduct(c, a, d) > 0.0f)
        return false;
    normal.Cross(tri[1] - tri[0], tri[2] - tri[0]);
    const float denominator = normal.Dot3(d);
    // A segment along the triangle's plane (or of no length) passes no face.
    if (denominator == 0.0f)
        return false;
    t = normal.Dot3(a) / denominator;
    return true;
}
}  // namespace

uint32_t MeshTemplate::TestLineOfSight(const Vector& from, const Vector& to, uint32_t flags, MeshLineOfSightHit* hit,
                                       uint32_t vertexType, const uint8_t* vertices, uint32_t stride,
                                       int32_t presetIndex) const
{
    if (!ActiveRenderingData)
        return 1;
    MeshCollisionGeometry geometry;
    if (!geometry.Init(ActiveRenderingData, presetIndex, vertexType, vertices, stride))
        return 1;
    const Vector d = to - from;
    const bool stopAtFirst = (flags & (MESHLOS_FIRST_HIT | MESHLOS_ANY_HIT)) != 0;
    float best = 1.0f;
    bool found = false;
    Vector normal(0.0f, 0.0f, 0.0f, 0.0f);
    uint32_t tested = 0;
    for (uint32_t s = 0; s < geometry.GetSubMeshCount() && !(found && stopAtFirst); ++s)
    {
        const MeshTemplateDrawCallDefinition& subMesh = geometry.GetSubMesh(s);
        if ((flags & MESHLOS_SKIP_MARKED) && (subMesh.DrawCallFlags & MESHLOS_DRAWCALL_EXCLUDED))
            continue;
        const uint32_t count = geometry.GetTriangleCount(subMesh);
        for (uint32_t i = 0; i < count; ++i)
        {
            ++tested;
            Vector tri[3];
            if (!geometry.GetTriangle(subMesh, i, tri))
                continue;
            float t = 0.0f;
            Vector n;
            if (!HitFraction(tri, from, d, t, n) || !(t >= 0.0f && t <= best))
                continue;
            best = t;
            normal = n;
            found = true;
            if (stopAtFirst)
                break;
        }
    }
    gProfiler.Accumulate(PROFILE_LOSTRIANGLES, PROFILERTHREAD_GAME, float(tested));
    if (!found)
        return 1;
    if (hit)
    {
        hit->Position = from + d * best;
        hit->Position.w = 1.0f;
        hit->Normal = Vector(normal.x, normal.y, normal.z, 0.0f);
    }
    return 0;
}
