// The script character controller's collision: triangles with their planes
// and the sweep of a moving sphere against one of them. The controller moves
// its sphere by sweeping it against a fresh set of nearby triangles each
// move, stopping short of the first contact and sliding once along it.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/Behaviour/Pathfinder.h"

struct BoundingBox4;
class Entity;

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

// Moves one entity for the scripts: a sphere that walks with sliding
// collision against mesh entities' collision boxes or faces and an optional
// constraint box, keeps to the ground by a small automatic step, and walks
// A* paths over the scene's walk map. Position is the sphere's centre, Offset
// (0, radius, 0) above the entity's foot point. Scripts call Tick once a
// frame to advance searches and path following.
class VerySimpleCharacterController
{
public:
    enum : int
    {
        STATE_IDLE = 0,
        STATE_SEARCHING = 1,
        STATE_FOLLOWING = 2,
        STATE_TESTING = 3,
    };
    // Tiles a running search expands per Tick.
    static const int SearchBudget = 2048;

    // A radius that is not a positive finite number would stall the sliding
    // steps: it is replaced by 0.25 with a warning.
    VerySimpleCharacterController(Entity* entity, float radius);
    ~VerySimpleCharacterController();
    // Owns arrays and a pathfinder: never copied.
    VerySimpleCharacterController(const VerySimpleCharacterController&) = delete;
    VerySimpleCharacterController& operator=(const VerySimpleCharacterController&) = delete;

    void InitPathfinder();
    void Tick();
    void Move(const Vector& velocity);
    void SetPosition(const Vector& footPoint);
    // References: a script holding one sees the controller move.
    const Vector& GetPosition() const { return Position; }
    void MoveToPoint(const Vector& point, float maxCost);
    void MoveToLastReachablePoint();
    void TestReachability(const Vector& point, float maxCost);
    void Stop(bool resetPathfinder);
    void SetPathMovementVelocity(float speed) { PathSpeed = speed; }
    bool HasBeenFollowingPathRecently(float seconds) const;
    bool IsIdle() const { return State == STATE_IDLE; }
    const Vector& GetLastPathSegmentDirection() const { return SegmentDirection; }
    bool GetReachabilityTestResult() const { return Reachable; }
    const Vector& GetReachablePoint() const { return ReachablePoint; }
    void FreezeYPosition(bool freeze);
    void SetAutoStepHeight(float height) { AutoStepHeight = height; }
    // Rows 0-2 the half axes of an oriented box, row 3 its centre.
    void SetMoveConstraints(const Matrix& box);
    void ResetMoveConstaints() { Constraints.Reset(); }
    void MoveAwayFromMySphere(const Vector& centre, const Vector& direction, float extraRadius, Entity* ignored);

    float GetRadius() const { return Radius; }
    int GetState() const { return State; }
    const DynArray<Vector>& GetPath() const { return Path; }
    const DynArray<CollisionTriangle>& GetCollisionTriangles() const { return Triangles; }

    // Fills the triangle scratch with the constraints and the collision
    // boxes of the mesh entities near the box; non-zero when any.
    int GatherCollisionTriangles(const BoundingBox4& box, const Entity* ignored);
    // Moves Position along the unit direction by up to length, stopping
    // short of the first contact and sliding once along it.
    void SlideMove(const Vector& direction, bool grounded, float length);
    // Gaussian smoothing of the path's inner points (sigma 3.2, 10 taps),
    // skipping neighbours that turn back sharply.
    static void SmoothPath(DynArray<Vector>& path);

private:
    bool AddConstraintTriangles();
    int AddEntityTriangles(Entity* entity, const BoundingBox4& box);
    // Appends the triangle (world space) when it has area and its box meets
    // the query box; a mirrored entity's planes are turned round.
    bool AddWorldTriangle(const Vector& a, const Vector& b, const Vector& c, const BoundingBox4& box, bool mirrored);
    int FindFirstHit(const Vector& direction, const Vector& lastPlane, bool faceOnly, Vector& outNormal,
                     float& outDistance) const;
    void SettleOnGround(bool falling);
    void LiftByStepHeight();
    void ApplyHeightFreeze();
    void SyncEntity();
    void Cancel() { Stop(true); }
    bool FollowPath();
    // Lifts by the step height and sweeps (length) along (direction) with
    // collision, in steps of 0.3 radius, or in one slide when single.
    void SweepMove(const Vector& direction, float length, const Entity* ignored, bool single);
    void ClearDebugPath();
    // With "Render pathfinder debug" on, the walk-map display shows Path.
    void ShowDebugPath() const;
    static float FrameTime();
    static Time Now();

    Vector Position = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    Vector Offset;
    Vector Up = Vector(0.0f, 1.0f, 0.0f, 0.0f);
    bool FreezeY = false;
    float FrozenY = 0.0f;
    float Radius = 0.25f;
    float FallSpeed = 10.0f;
    float AutoStepHeight = 0.01f;
    DynArray<CollisionTriangle> Triangles;
    SafePointer<Entity> Owner;
    Pathfinder* Finder = nullptr;
    DynArray<Vector> Path;
    Time LastFollowTime;
    DynArray<CollisionTriangle> Constraints;
    int State = STATE_IDLE;
    float PathSpeed = 1.0f;
    Vector SegmentDirection = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    float SegmentRemaining = 0.0f;
    int PathIndex = 0;
    Vector ReachablePoint = Vector(0.0f, 0.0f, 0.0f, 1.0f);
    bool Reachable = false;
};
