// One segment of a uniform Catmull-Rom spline: from P1 (t = 0) to P2 (t = 1),
// shaped by the neighbours P0 and P3. Callers walk a chain of control points
// segment by segment.
#pragma once

#include "Core/Vector.h"

// The point at t (all four components).
void CatmullRom(Vector& out, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, float t);
// The derivative of the point with respect to t (all four components).
void CatmullRomTangent(Vector& out, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, float t);
// The nearest of 129 evenly spaced samples to position (x, y, z), its t and the
// length of the sample polyline from P1 to it. The first of equally near
// samples wins.
void CatmullRomNearestPoint(Vector& outPoint, float& outT, float& outLength, const Vector& position, const Vector& p0,
                            const Vector& p1, const Vector& p2, const Vector& p3);
