// Camera and segment geometry of the shelter: the world point under a
// screen point on a horizontal plane, and the point of a segment nearest to
// a point. Row vectors, as everywhere in the engine.
#pragma once

#include "Core/Matrix.h"
#include "Core/Vector.h"

// The screen point (x, y in the unit square) becomes normalised device
// coordinates (2x - 1, 2y - 1, 0, 1), is transformed by the inverse
// view-projection and divided by its w; the ray from the camera position
// through it meets the plane y = planeHeight. The result has w = 1. A ray
// parallel to the plane (or a degenerate matrix) meets nothing: `hit` (when
// given) is false and the result is the camera position dropped onto the
// plane, always finite.
Vector UnprojectToPlane(const Matrix& inverseViewProjection, const Vector& cameraPosition, const Vector& screenPoint,
                        float planeHeight, bool* hit = nullptr);
// UnprojectToPlane through the game camera the renderer was last given.
Vector UnprojectToShelterPlane(const Vector& screenPoint, float planeHeight, bool* hit = nullptr);
// t = ((p - a) . (b - a)) / |b - a|^2 over x, y, z (0 when a = b), written
// unclamped to outT; with `clamp` limited to 0..1; the result is
// a + t (b - a) in all four components.
Vector ClosestPointOnSegment(const Vector& point, const Vector& start, const Vector& end, bool clamp,
                             float* outT = nullptr);
