// The script character controller's collision: triangles with their planes
// and the sweep of a moving sphere against one of them. The controller moves
// its sphere by sweeping it against a fresh set of nearby triangles each
// move, stopping short of the first contact and sliding once along it.
// Game thread only.
#pragma once

#include "Core/Vector.h"

// A triangle and its plane: N . p + d = 0 on it, N unit.
struct CollisionTriangle
{
    Vector V0, V1, V2;
    // x, y, z the unit normal, w the distance d.
    Vector Plane;

    CollisionTriangle() = default;
    // The plane is normalize((V1 - V0) x (V2 - V0)), d = -N . V0.
    CollisionTriangle(const Vector& v0, const Vector& v1, const Vector& v2);
    // False for a triangle without area (its normal would not be finite);
    // such triangles are never gathered.
    static bool HasArea(const Vector& v0, const Vector& v1, const Vector& v2);
    float Distance(const Vector& p) const { return Plane.x * p.x + Plane.y * p.y + Plane.z * p.z + Plane.w; }
};

// Where a sphere of radius r moving from centre c along motion first touches
// the triangle's front: the distance along the motion's direction (at most
// |motion|) and the contact normal. A triangle faced from behind, or moved
// away from, is never hit. With faceOnly only the inside of the face is
// tested, not its edges and corners.
bool SweepSphereTriangle(const CollisionTriangle& triangle, const Vector& c, const Vector& motion, float r,
                         bool faceOnly, float& outDistance, Vector& outNormal);
