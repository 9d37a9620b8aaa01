/*
 * Moves a sphere-shaped character through the world, either directly by velocity or push, or along
 * a path from the pathfinder. Direct moves gather nearby triangles from the entity grid and the
 * constraint box into one shared list, then sweep the sphere against it and slide along what it
 * hits; path walking skips the sideways sweep and only settles on the ground. Position is the
 * sphere's centre, while the entity is placed at the foot point, Position minus Offset. Tick
 * drives the states of searching, testing and following, and the pathfinder has to be created
 * before a search can start.
 */
#include "Engine/Behaviour/CharacterController.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/BoundingBox4.h"
#include "Core/GameConsole.h"
#include "Engine/Behaviour/WalkMapVisualizer.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Meshes/MeshCollisionGeometry.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Meshes/MeshTemplate.h"
#include "Engine/Meshes/MeshTemplateRenderingData.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"

namespace
{
Vector CrossOf(const Vector& a, const Vector& b)
{
    Vector out;
    out.Cross(a, b);
    return out;
}
}  // namespace

// The squared length of the cross product is four times the squared area, so the limit of 1e-12
// corresponds to an area of 5e-7. Coordinates that are not finite are refused as well.
bool CollisionTriangle::HasArea(const Vector& v0, const Vector& v1, const Vector& v2)
{
    // Below this the normal's direction is noise, and a zero one gives NaN.
    const float area2 = CrossOf(v1 - v0, v2 - v0).Length2();
    return std::isfinite(area2) && area2 >= 1e-12f;
}

// Needs a triangle that passes HasArea, since the normal is divided by its own length. Plane holds
// the unit normal and the w for which n.p + w is 0 on the face; the winding of the corners decides
// which side is the front.
CollisionTriangle::CollisionTriangle(const Vector& v0, const Vector& v1, const Vector& v2) : V0(v0), V1(v1), V2(v2)
{
    Vector n = CrossOf(v1 - v0, v2 - v0);
    n.Normalize();
    Plane = Vector(n.x, n.y, n.z, -n.Dot3(v0));
}

// Finds how far the centre c can travel along motion before the sphere of radius r touches the
// triangle. Only contacts nearer than the length of motion count, and only from the front. The
// face is tried first, then corners and edges unless faceOnly is set. The out values are written
// only on a hit; outNormal is a unit vector from the touched point towards the centre, or the face
// normal.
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
    // Moving away from the front can't cause a contact. Motion exactly parallel to the face stays
    // in, because it can still meet an edge or corner.
    if (facing > 0.0f)
        return false;
    // The whole sphere is already behind the plane.
    const float s = triangle.Distance(c);
    if (s < -r)
        return false;

    bool hit = false;
    float best = length;
    Vector bestNormal;

    // The inside of the face: where the sphere's front meets the plane.
    if (std::fabs(facing) > 1e-7f)
    {
        // Distance until the centre is r in front of the plane. With s = 1, r = 0.25 and facing =
        // -0.5 this is 0.75 / 0.5 = 1.5. It is negative when the sphere already cuts the plane,
        // and is then reported as 0 below.
        const float t = -(s - r) / facing;
        // q belongs to the sphere's centre and not to the touched point. The two differ only along
        // the normal, which drops out of the dot products with the edges, so u and v come out the
        // same.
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
        // Solves |m + dir * x| = r for the smaller x. A corner 1 unit straight ahead with r = 0.25
        // gives b = -1, disc = 0.0625 and x = 1 - 0.25 = 0.75. A sphere that already contains the
        // corner gets a negative x and no hit from this test.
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
        // dir has length 1, so nLength / edgeLength is the sine of the angle between edge and
        // motion. Too small a sine leaves no usable direction for n. The negated comparison also
        // skips an edge length that is NaN.
        if (!(edgeLength > 0.0f) || nLength < 1e-6f * edgeLength)
            continue;  // along the motion: the corners cover it
        n *= 1.0f / nLength;
        const float h = (c - a).Dot3(n);
        if (std::fabs(h) > r)
            continue;
        // Radius of the circle that the plane cuts out of the sphere: r = 0.5 and h = 0.3 leave
        // 0.4.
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
        // a0 is the circle's signed distance from the edge line and approach its change per unit
        // travelled. With a0 = 1, rho = 0.4 and approach = -1 the contact comes after 0.6.
        const float x = (side * rho - a0) / approach;
        // An overlap of up to 0.01 along the motion still counts as a contact and is clamped to 0
        // below. At equal distance the edge replaces the earlier hit and its normal.
        if (x < -0.01f || x > best)
            continue;
        const Vector moved = centre + dir * x;
        const Vector touch = moved - across * (side * rho);
        // The line is endless but the edge is not: a touch outside its two ends is no hit here.
        const float along = (touch - a).Dot3(e);
        if (along < 0.0f || along > edgeLength)
            continue;
        hit = true;
        best = x > 0.0f ? x : 0.0f;
        // Measured from the real centre c, not from the circle's centre, so the part h that lies
        // outside the plane is included.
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

// ---------------------------------------------------------------------------
// VerySimpleCharacterController

namespace
{
// Corner numbers of the twelve triangles of a box, two per face, wound so
// that the normals of a right-handed box point out of it.
const uint8_t BoxTriangles[12][3] = {
    {0, 3, 1}, {0, 2, 3}, {1, 7, 5}, {1, 3, 7}, {4, 5, 7}, {4, 7, 6},
    {0, 4, 2}, {2, 4, 6}, {2, 7, 3}, {2, 6, 7}, {0, 1, 4}, {4, 1, 5},
};

BoundingBox4 BoxAround(const Vector& centre, float ex, float ey, float ez)
{
    return BoundingBox4(Vector(centre.x - ex, centre.y - ey, centre.z - ez, 1.0f),
                        Vector(centre.x + ex, centre.y + ey, centre.z + ez, 1.0f));
}
}  // namespace

VerySimpleCharacterController::VerySimpleCharacterController(Entity* entity, float radius)
{
    // Written as a negation so that NaN is caught too.
    if (!(radius > 0.0f) || !std::isfinite(radius))
    {
        GameConsole::PrintWarning(2, "Character controller radius %f is not a positive number; 0.25 is used",
                                  static_cast<double>(radius));
        radius = 0.25f;
    }
    Radius = radius;
    // The sphere rests on the foot point, so its centre lies one radius above it.
    Offset = Vector(0.0f, radius, 0.0f, 0.0f);
    Owner = entity;
    if (entity)
        Position = entity->GetGlobalPosition() + Offset;
}

VerySimpleCharacterController::~VerySimpleCharacterController()
{
    delete Finder;
}

// Distances are scaled with this timer's elapsed time, while Now reads a different one, the
// gameplay timer.
float VerySimpleCharacterController::FrameTime()
{
    return gGame.SmoothGameTimer.GetElapsedGameTime();
}

Time VerySimpleCharacterController::Now()
{
    return gGame.SmoothGameplayTimer.GetGameTime();
}

// Holds the height when frozen. It has to follow each step that may change Position.y, and come
// before the entity is synced.
void VerySimpleCharacterController::ApplyHeightFreeze()
{
    if (FreezeY)
        Position.y = FrozenY;
}

void VerySimpleCharacterController::SyncEntity()
{
    if (Entity* e = Owner.Get())
        e->SetGlobalPosition(Position - Offset);
}

void VerySimpleCharacterController::ClearDebugPath() { gWalkMapVisualizer.SetPath(0, nullptr); }

void VerySimpleCharacterController::ShowDebugPath() const
{
    // A finished search without a path clears the drawn one.
    const EngineConfig* config = GetEngineConfig();
    if (config && config->RenderPathfinderDebug)
        gWalkMapVisualizer.SetPath(uint32_t(Path.Size()), Path.Size() > 0 ? &Path[0] : nullptr);
}

void VerySimpleCharacterController::InitPathfinder()
{
    if (!Finder)
        Finder = new Pathfinder();
}

// Does nothing when idle. Path then stays as it is, which matters after TestReachability: the
// tested path waits there for MoveToLastReachablePoint.
void VerySimpleCharacterController::Stop(bool resetPathfinder)
{
    if (State == STATE_IDLE)
        return;
    State = STATE_IDLE;
    Path.Clear();
    if (resetPathfinder && Finder)
        Finder->Reset(gEntityManager.GetTileMap());
    SegmentDirection = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    SegmentRemaining = 0.0f;
    PathIndex = 0;
    ClearDebugPath();
}

void VerySimpleCharacterController::SetPosition(const Vector& footPoint)
{
    Stop(true);
    Position = footPoint + Offset;
    Position.w = 1.0f;
    ApplyHeightFreeze();
    if (Entity* e = Owner.Get())
        e->SetGlobalPosition(footPoint);
}

void VerySimpleCharacterController::FreezeYPosition(bool freeze)
{
    // The height is taken only when the freeze is switched on. Repeated calls with true keep the
    // first height.
    if (freeze == FreezeY)
        return;
    FreezeY = freeze;
    if (freeze)
        FrozenY = Position.y;
}

bool VerySimpleCharacterController::HasBeenFollowingPathRecently(float seconds) const
{
    return (Now() - LastFollowTime).ToSeconds() <= seconds;
}

void VerySimpleCharacterController::LiftByStepHeight()
{
    if (AutoStepHeight > 0.0f)
    {
        Position += Up * AutoStepHeight;
        ApplyHeightFreeze();
    }
}

// Moves the sphere sideways by length along the unit vector direction, colliding on the way. It
// leaves the sphere raised by AutoStepHeight, so callers have to settle it on the ground
// afterwards. With single set, the whole length goes into one SlideMove.
void VerySimpleCharacterController::SweepMove(const Vector& direction, float length, const Entity* ignored,
                                              bool single)
{
    // The box reaches past the end of the move in every direction, so one gathering serves all the
    // short steps below. The lift is added to its top separately.
    const float e = length * 1.1f + Radius + 0.1f;
    BoundingBox4 box = BoxAround(Position, e, e, e);
    if (AutoStepHeight > 0.0f)
    {
        Position += Up * AutoStepHeight;
        ApplyHeightFreeze();
        box.Max += Up * AutoStepHeight;
    }
    if (!GatherCollisionTriangles(box, ignored))
    {
        Position += direction * length;
        return;
    }
    if (single)
    {
        SlideMove(direction, false, length);
        return;
    }
    // Each sweep sees one world unit ahead at most: walk in short steps.
    const float step = 0.3f * Radius;
    // With a radius of 0.25 a step is 0.075, so a length of 0.2 makes two full steps and a rest of
    // 0.05. Each step starts again in the original direction; a slide does not carry over to the
    // next.
    const int count = static_cast<int>(std::floor(length / step));
    for (int i = 0; i < count; ++i)
        SlideMove(direction, false, step);
    SlideMove(direction, false, length - static_cast<float>(count) * step);
}

// Takes a velocity in units per second and ends any path walk. Speeds below 0.001 return before
// the sphere is settled or the entity synced.
void VerySimpleCharacterController::Move(const Vector& velocity)
{
    Stop(true);
    Vector v = velocity;
    v.w = 0.0f;
    if (v.Length2() < 1e-6f)
        return;
    const float dt = FrameTime();
    Entity* e = Owner.Get();
    if (e && e->IsGhostMode())
        Position += v * dt;
    else
    {
        const float length = v.Length();
        SweepMove(v * (1.0f / length), length * dt, nullptr, false);
    }
    SettleOnGround(false);
    ApplyHeightFreeze();
    SyncEntity();
}

void VerySimpleCharacterController::SettleOnGround(bool falling)
{
    float b = AutoStepHeight;
    if (falling)
        b += FallSpeed * FrameTime();
    if (b > 1e-6f)
    {
        const BoundingBox4 box = BoxAround(Position, Radius, Radius + 1.1f * b + 0.1f, Radius);
        if (GatherCollisionTriangles(box, nullptr))
            SlideMove(-Up, true, b);
        else
            Position -= Up * b;
        ApplyHeightFreeze();
    }
}

// Pushes the controller out of a sphere around centre, forwards or backwards along direction,
// whichever side it already stands on. The ignored entity takes no part in the collisions of the
// push itself.
void VerySimpleCharacterController::MoveAwayFromMySphere(const Vector& centre, const Vector& direction,
                                                         float extraRadius, Entity* ignored)
{
    const float r = Radius + extraRadius;
    if (!(Position.Distance(centre) < r))
        return;
    Vector u = direction;
    u.w = 0.0f;
    if (!(u.Length2() > 0.0f))
        return;
    u.Normalize();
    Vector d = Position - centre;
    d.w = 0.0f;
    // Only the part level with the ground counts for the push, although the test above used the
    // full distance.
    d -= Up * d.Dot3(Up);
    const float along = d.Dot3(u);
    Vector side;
    side.Cross(u, Up);
    if (side.Length2() > 0.0f)
        side.Normalize();
    const float lateral = d.Dot3(side);
    // Half the chord of the circle at this sideways offset, less the way already covered. With r =
    // 1, lateral = 0.6 and along = 0.1 the push is 0.8 - 0.1 = 0.7. The max keeps the root valid
    // when lateral exceeds r.
    const float push = std::sqrt(std::max(r * r - lateral * lateral, 0.0f)) - std::fabs(along);
    if (along < 0.0f)
        u = -u;
    if (push <= 0.001f)
        return;
    SweepMove(u, push, ignored, true);
    // A push may leave the sphere over a drop: it falls for this frame.
    SettleOnGround(true);
    SyncEntity();
}

// A search started during a walk leaves Path alone, so Tick can go on walking it for a moment. If
// the search can't start, a walk in progress is cancelled. Without a pathfinder the order is
// ignored.
void VerySimpleCharacterController::MoveToPoint(const Vector& point, float maxCost)
{
    if (!Finder)
        return;
    if (Finder->Start(gEntityManager.GetTileMap(), Position - Offset, point, false, maxCost))
        State = STATE_SEARCHING;
    else if (State != STATE_IDLE)
        Cancel();
}

// Searches without walking. Tick finishes the search and leaves the result in Reachable,
// ReachablePoint and Path. Anything in progress is cancelled first.
void VerySimpleCharacterController::TestReachability(const Vector& point, float maxCost)
{
    if (State != STATE_IDLE)
        Cancel();
    if (!Finder)
        return;
    if (Finder->Start(gEntityManager.GetTileMap(), Position, point, false, maxCost))
        State = STATE_TESTING;
    else
    {
        Reachable = false;
        ClearDebugPath();
    }
}

// Walks the path that the last test left in Path. Reachable is used up, so each walk needs a new
// test; a call while busy cancels what is going on instead.
void VerySimpleCharacterController::MoveToLastReachablePoint()
{
    if (Reachable && State == STATE_IDLE)
    {
        State = STATE_FOLLOWING;
        Reachable = false;
    }
    else if (State != STATE_IDLE)
        Cancel();
}

void VerySimpleCharacterController::Tick()
{
    switch (State)
    {
    case STATE_TESTING:
        // Step answers true while the search needs more ticks. SearchBudget is handed to it each
        // time, which spreads the work over several frames.
        if (Finder->Step(SearchBudget))
            return;
        if (Finder->GetPath(Path))
        {
            Reachable = Path.Size() >= 1;
            if (Path.Size() > 0)
            {
                SmoothPath(Path);
                // Smoothing leaves the end points where they are, so this is still the point the
                // search ended at.
                const Vector& last = Path.Last();
                ReachablePoint = Vector(last.x, last.y, last.z, 1.0f);
            }
        }
        else
            Reachable = false;
        State = STATE_IDLE;
        ShowDebugPath();
        return;
    case STATE_FOLLOWING:
        // A false answer from FollowPath means the path is used up. In a pause nothing moves, but
        // the time below is still renewed.
        if (!gGame.IsGameplayPaused() && !FollowPath() && State != STATE_IDLE)
        {
            Cancel();
            return;
        }
        LastFollowTime = Now();
        return;
    case STATE_SEARCHING:
        // The old path keeps being walked for a moment while the new one is
        // searched, so that a new order does not make the walker halt.
        if (!gGame.IsGameplayPaused() && (Now() - LastFollowTime).ToSeconds() < 0.3f)
            FollowPath();
        if (Finder->Step(SearchBudget))
            return;
        State = STATE_IDLE;
        Path.Clear();
        // Direction, rest and index belong to the old path and would send the walker the wrong way
        // on the new one.
        SegmentDirection = Vector(0.0f, 0.0f, 0.0f, 0.0f);
        SegmentRemaining = 0.0f;
        PathIndex = 0;
        ClearDebugPath();
        if (Finder->GetPath(Path))
        {
            SmoothPath(Path);
            State = STATE_FOLLOWING;
        }
        ShowDebugPath();
        return;
    default:
        return;
    }
}

// Spends this frame's walking distance along Path and returns false once no point is left. A
// budget of 0.5 with 0.2 left on the segment walks 0.2 to the corner and 0.3 beyond it, so corners
// cost no time. Sideways collisions are not tested here; only the ground is.
bool VerySimpleCharacterController::FollowPath()
{
    float budget = PathSpeed * FrameTime();
    while (budget > 0.01f)
    {
        if (SegmentRemaining < 0.01f)
        {
            // The index is raised before it is used, so a walk that begins at index 0 heads for
            // Path[1] first.
            ++PathIndex;
            if (PathIndex >= Path.Size())
            {
                LiftByStepHeight();
                SettleOnGround(false);
                ApplyHeightFreeze();
                SyncEntity();
                return false;
            }
            // Measured from the actual foot point and not from the previous path point, so changes
            // in height made by settling don't build up.
            Vector segment = Path[PathIndex] - (Position - Offset);
            segment.w = 0.0f;
            const float length = segment.Length();
            // A point closer than this leaves SegmentRemaining small, and the next round moves on
            // to the following point without using budget.
            if (length > 0.01f)
            {
                SegmentDirection = segment * (1.0f / length);
                SegmentRemaining = length;
            }
        }
        else
        {
            const float step = std::min(SegmentRemaining, budget);
            Position += SegmentDirection * step;
            SegmentRemaining -= step;
            budget -= step;
        }
    }
    LiftByStepHeight();
    SettleOnGround(false);
    ApplyHeightFreeze();
    SyncEntity();
    if (Entity* e = Owner.Get())
        e->SetGlobalRotation(Vector(0.0f, std::atan2(SegmentDirection.x, SegmentDirection.z) * 57.29578f, 0.0f, 1.0f));
    return true;
}

// Replaces each point by a Gaussian-weighted mean of itself and up to nine neighbours on each
// side. Results go to a separate array, so every mean is built from unsmoothed points.
void VerySimpleCharacterController::SmoothPath(DynArray<Vector>& path)
{
    const int count = path.Size();
    if (count < 3)
        return;
    float w[10];
    for (int k = 0; k < 10; ++k)
        w[k] = std::exp(-static_cast<float>(k * k) / (2.0f * 3.2f * 3.2f)) / (3.2f * std::sqrt(2.0f * 3.14159265f));
    DynArray<Vector> out;
    out.SetMaxSize(count);
    for (int i = 0; i < count; ++i)
    {
        const Vector& p = path[i];
        // The window is as wide on both sides as the nearer end allows. The first and last point
        // get n = 1 and stay unchanged; point 1 of 5 gets n = 2, one neighbour on each side.
        const int n = std::min(std::min(i + 1, count - i), 10);
        Vector sum = p * w[0];
        float weight = w[0];
        for (int k = 1; k < n; ++k)
        {
            const Vector& a = path[i - k];
            const Vector& b = path[i + k];
            // A pair is left out where the path doubles back between a and b, since averaging
            // would pull the turning point inwards. The weight grows only with the pairs used, so
            // the division below stays a true mean.
            if ((b - p).Dot3(p - a) > -0.3f)
            {
                sum += (a + b) * w[k];
                weight += 2.0f * w[k];
            }
        }
        out.Add(Vector(sum.x / weight, sum.y / weight, sum.z / weight, p.w));
    }
    path = out;
}

// Replaces the constraints with the inner faces of a box. Rows 0 to 2 of the matrix are its half
// axes and row 3 its centre. The bits of a corner's number choose the signs: corner 5 is c + x - y
// + z. Faces without area are dropped, so a flat box yields fewer triangles.
void VerySimpleCharacterController::SetMoveConstraints(const Matrix& box)
{
    const Vector& x = box.v[0];
    const Vector& y = box.v[1];
    const Vector& z = box.v[2];
    const Vector& c = box.v[3];
    Vector corners[8];
    for (int i = 0; i < 8; ++i)
    {
        corners[i] = c + x * ((i & 1) ? 1.0f : -1.0f) + y * ((i & 2) ? 1.0f : -1.0f) + z * ((i & 4) ? 1.0f : -1.0f);
        corners[i].w = 1.0f;
    }
    Constraints.Clear();
    for (const auto& t : BoxTriangles)
        // Wound the other way round than a solid box: the normals point in.
        if (CollisionTriangle::HasArea(corners[t[0]], corners[t[2]], corners[t[1]]))
            Constraints.Add(CollisionTriangle(corners[t[0]], corners[t[2]], corners[t[1]]));
}

bool VerySimpleCharacterController::AddConstraintTriangles()
{
    for (const CollisionTriangle& t : Constraints)
    {
        const float s = t.Distance(Position);
        if (s < 0.0f)
        {
            // Outside through this face: its plane is moved to the centre, so
            // the controller is never pushed but goes no farther out.
            const Vector n(t.Plane.x * s, t.Plane.y * s, t.Plane.z * s, 0.0f);
            CollisionTriangle moved = t;
            moved.V0 += n;
            moved.V1 += n;
            moved.V2 += n;
            // s is negative, so w grows by its size. With s = -0.2 the distance of Position to the
            // moved plane becomes 0; a move farther out then hits at once with distance 0, while a
            // move back in runs along the normal and is not stopped.
            moved.Plane.w = t.Plane.w - s;
            Triangles.Add(moved);
        }
        else
            Triangles.Add(t);
    }
    return Constraints.Size() > 0;
}

// Rebuilds Triangles for the given box; what an earlier call gathered is lost. The result is the
// number of entity triangles, plus 1 if there are constraints, so 0 means that nothing can be hit.
int VerySimpleCharacterController::GatherCollisionTriangles(const BoundingBox4& box, const Entity* ignored)
{
    Triangles.Clear();
    int result = AddConstraintTriangles() ? 1 : 0;
    SimpleSubdivisionGrid& grid = gEntityManager.GetGrid();
    if (grid.GetCellXCount() == 0 || grid.GetCellZCount() == 0)
        return result;
    // One bit per reusable entity id: an entity listed in several cells is
    // taken once.
    static uint32_t seen[32768 / 32];
    // The array is shared by all controllers and has to be cleared on each call, so two calls must
    // not run at the same time. Id 70, for example, is bit 6 of word 2.
    std::memset(seen, 0, sizeof(seen));
    const GridCellRange range = grid.ComputeRange(box);
    Entity* own = Owner.Get();
    for (int32_t cz = range.Z0; cz < range.Z1; ++cz)
        for (int32_t cx = range.X0; cx < range.X1; ++cx)
        {
            const SimpleSubdivisionGridCell* cell = grid.GetCell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz));
            if (!cell)
                continue;
            for (const SimpleSubdivisionGridEntry& entry : cell->Entries)
            {
                Entity* e = entry.Ent;
                const uint32_t id = entry.ReusableId;
                if (!e || id >= 32768 || (seen[id >> 5] & (1u << (id & 31))))
                    continue;
                // Marked before the tests below, so an entity that is refused is not examined
                // again in the next cell.
                seen[id >> 5] |= 1u << (id & 31);
                if (!e->IsMesh() || e == own || e == ignored || e->IsGhostMode())
                    continue;
                const EntityTemplate* t = e->GetTemplate();
                if (!t || !t->IsMeshTemplate())
                    continue;
                const MeshTemplate* mesh = static_cast<const MeshTemplate*>(t);
                if (!mesh->CollisionBoundingBox.CollidesWithOrientedBox(e->GetGlobalLocationMatrix(), box))
                    continue;
                // Layer numbers start at 1, with 0 for none, hence the - 1. An entity hidden in
                // the game is left out only if it has a layer and that layer exists.
                if (e->GetLayer() != 0 && !e->IsVisibleInGame() && EntityLayer::LayersById[e->GetLayer() - 1])
                    continue;
                result += AddEntityTriangles(e, box);
            }
        }
    return result;
}

// Adds one triangle in world space if it has area and its bounds overlap the box. The area is
// tested after the transform, because scaling can flatten a triangle.
bool VerySimpleCharacterController::AddWorldTriangle(const Vector& a, const Vector& b, const Vector& c,
                                                     const BoundingBox4& box, bool mirrored)
{
    if (!CollisionTriangle::HasArea(a, b, c))
        return false;
    const BoundingBox4 around(Vector(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z}), 1.0f),
                              Vector(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z}), 1.0f));
    if (!around.Overlaps3D(box))
        return false;
    CollisionTriangle triangle(a, b, c);
    // A mirroring matrix turns the winding round, so the normal would point into the solid and the
    // sweep would ignore the face from outside. Negating all four components keeps the same plane
    // and swaps its front.
    if (mirrored)
        triangle.Plane = -triangle.Plane;
    Triangles.Add(triangle);
    return true;
}

// PlayerCollisionType decides what is solid: 2 takes the mesh's own faces, 1 its collision box,
// and other values add nothing.
int VerySimpleCharacterController::AddEntityTriangles(Entity* entity, const BoundingBox4& box)
{
    const MeshTemplate* mesh = static_cast<const MeshTemplate*>(entity->GetTemplate());
    const Matrix& world = entity->GetGlobalLocationMatrix();
    const bool mirrored = world.Det() < 0.0f;
    int added = 0;
    if (mesh->PlayerCollisionType == 2)
    {
        // The faces of the level the entity shows, in its selected preset.
        const MeshEntity* meshEntity = static_cast<const MeshEntity*>(entity);
        MeshCollisionGeometry geometry;
        // Geometry that can't be set up contributes no triangles, so the entity does not block.
        if (!geometry.Init(meshEntity->GetCurrentRenderingData(), int32_t(meshEntity->GetShaderPresetIndex())))
            return 0;
        for (uint32_t s = 0; s < geometry.GetSubMeshCount(); ++s)
        {
            const MeshTemplateDrawCallDefinition& subMesh = geometry.GetSubMesh(s);
            const uint32_t count = geometry.GetTriangleCount(subMesh);
            for (uint32_t i = 0; i < count; ++i)
            {
                Vector v[3];
                if (!geometry.GetTriangle(subMesh, i, v))
                    continue;
                for (Vector& p : v)
                {
                    p.Transform3D(world);
                    p.w = 1.0f;
                }
                added += AddWorldTriangle(v[0], v[1], v[2], box, mirrored) ? 1 : 0;
            }
        }
        return added;
    }
    if (mesh->PlayerCollisionType != 1)
        return 0;
    Vector corners[8];
    for (uint32_t i = 0; i < 8; ++i)
    {
        mesh->CollisionBoundingBoxNonSource.GetVertex(corners[i], i);
        corners[i].w = 1.0f;
        corners[i].Transform3D(world);
        corners[i].w = 1.0f;
    }
    for (const auto& t : BoxTriangles)
        added += AddWorldTriangle(corners[t[0]], corners[t[1]], corners[t[2]], box, mirrored) ? 1 : 0;
    return added;
}

// Returns the index in Triangles of the nearest hit, or -1 with outDistance at FLT_MAX. direction
// has to be a unit vector, or distances would not be in world units. On a tie the earlier triangle
// stays.
int VerySimpleCharacterController::FindFirstHit(const Vector& direction, const Vector& lastPlane, bool faceOnly,
                                                Vector& outNormal, float& outDistance) const
{
    float best = FLT_MAX;
    int result = -1;
    for (int i = 0; i < Triangles.Size(); ++i)
    {
        const CollisionTriangle& t = Triangles[i];
        // The plane just slid along is skipped as a whole, which includes other triangles with
        // exactly the same plane, such as the second half of a box face.
        if (t.Plane == lastPlane)
            continue;
        if (!(t.Plane.x * direction.x + t.Plane.y * direction.y + t.Plane.z * direction.z < 0.0f))
            continue;
        float distance;
        Vector normal;
        // The motion is the unit direction itself: one world unit ahead.
        if (SweepSphereTriangle(t, Position, direction, Radius, faceOnly, distance, normal) && distance < best)
        {
            best = distance;
            result = i;
            outNormal = normal;
        }
    }
    outDistance = best;
    return result;
}

// Moves Position by up to length, turning along the first obstacle. The second obstacle ends the
// move, so one call uses at most two directions. With grounded set it is a downward step that may
// come to rest on the ground.
void VerySimpleCharacterController::SlideMove(const Vector& direction, bool grounded, float length)
{
    const Vector start = Position;
    Vector d = direction;
    d.w = 0.0f;
    Vector lastPlane(0.0f, 0.0f, 0.0f, 0.0f);
    float remaining = length;
    int slides = 0;
    bool faceOnly = false;
    for (;;)
    {
        Vector n;
        float e = 0.0f;
        const int hit = FindFirstHit(d, lastPlane, faceOnly, n, e);
        // The sweep looks a full unit ahead, so a hit beyond the remaining length doesn't matter.
        if (hit < 0 || e >= remaining)
        {
            Position += d * remaining;
            break;
        }
        // Stops 0.001 short of the surface, so the next sweep does not begin in contact. A smaller
        // gap is left as it is.
        if (e > 0.001f)
            Position += d * (e - 0.001f);
        const CollisionTriangle& t = Triangles[hit];
        if (grounded)
        {
            // Ground with a slope of up to 60 degrees carries the sphere, as the cosine of 60 is
            // 0.5.
            if (Up.Dot3(n) >= 0.5f)
                break;
            // A steep face slides the ground step only when it rises above
            // where the step began.
            const float top = std::max({Up.Dot3(t.V0), Up.Dot3(t.V1), Up.Dot3(t.V2)});
            if (!(top > Up.Dot3(start)))
                break;
        }
        remaining -= e;
        // Either nothing is left to move, or the hit is so nearly head-on that no sideways
        // direction can be derived from it.
        if (remaining <= 1e-5f || std::fabs(n.Dot3(d)) >= 0.9999f)
            break;
        Vector slide;
        if (grounded)
            slide = n + d;
        else
            slide.Cross(n, Up);
        slide.w = 0.0f;
        if (slide.Dot3(d) < 0.0f)
            slide = -slide;
        if (!(slide.Length2() > 1e-4f))
            break;
        d = slide * (1.0f / slide.Length());
        if (++slides >= 2)
            break;
        // The next search ignores corners and edges as well as the plane just hit, so the seams of
        // the surface being slid along don't catch the sphere.
        faceOnly = true;
        lastPlane = t.Plane;
    }
    ApplyHeightFreeze();
}
