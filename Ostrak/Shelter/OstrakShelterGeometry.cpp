#include "Ostrak/Shelter/OstrakShelterGeometry.h"

#include <cmath>

#include "Engine/Renderer/BrenilRenderer.h"

namespace
{
const float PARALLEL_EPSILON = 1e-6f;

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
    if (hit)
        *hit = false;
    const Vector ndc(2.0f * screenPoint.x - 1.0f, 2.0f * screenPoint.y - 1.0f, 0.0f, 1.0f);
    const Vector q = inverseViewProjection.RowTimes(ndc);
    if (!(std::fabs(q.w) > 0.0f))
        return DropOntoPlane(cameraPosition, planeHeight);
    float dx = q.x / q.w - cameraPosition.x;
    float dy = q.y / q.w - cameraPosition.y;
    float dz = q.z / q.w - cameraPosition.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(length > 0.0f) || !std::isfinite(length))
        return DropOntoPlane(cameraPosition, planeHeight);
    dx /= length;
    dy /= length;
    dz /= length;
    if (!(std::fabs(dy) >= PARALLEL_EPSILON))
        return DropOntoPlane(cameraPosition, planeHeight);
    const float distance = std::fabs((cameraPosition.y - planeHeight) / dy);
    const Vector result(cameraPosition.x + distance * dx, cameraPosition.y + distance * dy,
                        cameraPosition.z + distance * dz, 1.0f);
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
    if (outT)
        *outT = t;
    if (clamp)
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return Vector(start.x + t * ex, start.y + t * ey, start.z + t * ez, start.w + t * (end.w - start.w));
}
