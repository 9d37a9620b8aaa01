/*
 * Casts a ray from the camera through a screen point onto a horizontal plane, and projects points
 * onto segments. UnprojectToShelterPlane passes the renderer's current game camera to
 * UnprojectToPlane, which does the maths in double and narrows to float at the end. When no usable
 * ray results, it returns through DropOntoPlane, so the caller can tell a real hit from this
 * fallback by the flag alone.
 */
#include "Ostrak/Shelter/OstrakShelterGeometry.h"

#include <cmath>

#include "Engine/Renderer/BrenilRenderer.h"

namespace
{
const double PARALLEL_EPSILON = 1e-6;

Vector DropOntoPlane(const Vector& cameraPosition, float planeHeight)
{
    const float x = std::isfinite(cameraPosition.x) ? cameraPosition.x : 0.0f;
    const float z = std::isfinite(cameraPosition.z) ? cameraPosition.z : 0.0f;
    return Vector(x, planeHeight, z, 1.0f);
}
}  // namespace

Vector UnprojectToPlane(const Matrix& inverseViewProjection, const Vector& cameraPosition, const Vector& screenPoint,
                        float planeHeight, bool* hit)
{
    // Double precision: the near-plane point lies close to the camera, and
    // the ray from it is extended many times that distance to the plane.
    if (hit)
        *hit = false;
    // The screen centre (0.5, 0.5) becomes (0, 0, 0, 1), which makes q the last row of the matrix.
    const double ndc[4] = {2.0 * screenPoint.x - 1.0, 2.0 * screenPoint.y - 1.0, 0.0, 1.0};
    double q[4] = {0.0, 0.0, 0.0, 0.0};
    for (int r = 0; r < 4; ++r)
    {
        const Vector& row = inverseViewProjection.v[r];
        q[0] += ndc[r] * row.x;
        q[1] += ndc[r] * row.y;
        q[2] += ndc[r] * row.z;
        q[3] += ndc[r] * row.w;
    }
    // Written as a negated comparison so that a NaN w fails it as well as zero; the later tests
    // use the same form.
    if (!(std::fabs(q[3]) > 0.0))
        return DropOntoPlane(cameraPosition, planeHeight);
    double d[3] = {q[0] / q[3] - cameraPosition.x, q[1] / q[3] - cameraPosition.y, q[2] / q[3] - cameraPosition.z};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0.0) || !std::isfinite(length))
        return DropOntoPlane(cameraPosition, planeHeight);
    for (double& component : d)
        component /= length;
    // d has unit length here, so d[1] is the sine of the ray's angle to the plane and the limit
    // does not depend on the camera's distance.
    if (!(std::fabs(d[1]) >= PARALLEL_EPSILON))
        return DropOntoPlane(cameraPosition, planeHeight);
    const double distance = std::fabs((cameraPosition.y - static_cast<double>(planeHeight)) / d[1]);
    const Vector result(static_cast<float>(cameraPosition.x + distance * d[0]),
                        static_cast<float>(cameraPosition.y + distance * d[1]),
                        static_cast<float>(cameraPosition.z + distance * d[2]), 1.0f);
    // Tested after the narrowing, because a value that is finite in double can exceed the float
    // range.
    if (!std::isfinite(result.x) || !std::isfinite(result.y) || !std::isfinite(result.z))
        return DropOntoPlane(cameraPosition, planeHeight);
    if (hit)
        *hit = true;
    return result;
}

Vector UnprojectToShelterPlane(const Vector& screenPoint, float planeHeight, bool* hit)
{
    const GameCameraState& camera = gBrenilRenderer.GetGameCamera();
    return UnprojectToPlane(camera.InverseViewProjection, camera.CameraToWorld.v[3], screenPoint, planeHeight, hit);
}

Vector ClosestPointOnSegment(const Vector& point, const Vector& start, const Vector& end, bool clamp, float* outT)
{
    const float ex = end.x - start.x, ey = end.y - start.y, ez = end.z - start.z;
    const float length2 = ex * ex + ey * ey + ez * ez;
    float t = 0.0f;
    if (length2 > 0.0f)
        t = ((point.x - start.x) * ex + (point.y - start.y) * ey + (point.z - start.z) * ez) / length2;
    // Stored before the clamp, so a caller can see that the point lies past an end: from x = 0 to
    // 4, a point at 6 gives outT 1.5 while the clamped result is x = 4.
    if (outT)
        *outT = t;
    if (clamp)
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return Vector(start.x + t * ex, start.y + t * ey, start.z + t * ez, start.w + t * (end.w - start.w));
}
