// Stopping, leaving the level, repositioning and the path queries of
// OstrakNewMovementComponent: a stop never ends in the middle of stairs, a
// ladder or any other link a character cannot stand on; the queries answer
// the character's own position, false or 3.4028235e38 when they cannot.
#include <cfloat>
#include <cmath>

#include "Core/GameConsole.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/QVOstrakWalkingLinkEvaluator.h"

namespace
{
float DistanceSquared3D(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Leaves y out. In this code z is the height, as the floor check in ResumeFromNearestPoint shows,
// so this measures in the plane of x and height, not on the ground.
float DistanceSquaredXZ(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The largest finite float, so a caller that looks for the smallest distance ranks this answer
// behind any shorter one without special handling.
const float NO_DISTANCE = 3.4028235e38f;
}  // namespace

// ---------------------------------------------------------------------------
// Stops

void OstrakNewMovementComponent::CutPathAtNextStop(OstrakStopRecord* record)
{
    // Starts at the size, so a path with no stoppable link ahead is left whole. With six points,
    // PathIndex 1 and the first stoppable link at 4, points 4 and 5 go and the path ends at point
    // 3.
    int j = Path.Size();
    // The search starts behind the current point, which is therefore kept. With PathIndex -1 it
    // starts at point 0, and if that one is stoppable the whole path is removed, hence the test
    // for an empty path below.
    for (int i = PathIndex + 1; i < Path.Size(); ++i)
        if (i >= 0 && IsStoppableLink(Path[i].LinkType))
        {
            j = i;
            break;
        }
    // The path ends at the last point before j: the next place to stand.
    while (Path.Size() > j)
        Path.Remove(Path.Size() - 1);
    if (Path.Size() == 0 || !record || !record->RespectReservations)
        return;
    // The new last point may be a node that the original destination was not. A node this
    // component reserved itself is no conflict, and the range is tested before the node is used as
    // an index.
    const int32_t node = Path[Path.Size() - 1].NodeIndex;
    if (node != ReservedNodeIndex && node >= 0 && node < int32_t(OSTRAK_MAX_WALKING_NODES) &&
        ReservedNodesVector[node] > 0)
        AvoidReservedDestination(record->ReservationTarget);
}

// Ends the movement on the spot unless the nearest node is reserved, is not this component's own
// reservation and the record asks to respect reservations. In that case a move request for the
// present position is issued with the reservation settings, and StoppedAtOnce is cleared because
// the character is not done yet.
void OstrakNewMovementComponent::StopHere(OstrakStopRecord* record, bool instant)
{
    Ostrak* shelter = GetShelter();
    const Vector position = GetPosition();
    // Without a shelter the node is -1, which skips the reservation check and leads straight to
    // the plain stop.
    const int node = shelter ? shelter->FindNearestNode2D(true, position.x, position.z) : -1;
    if (node >= 0 && node != ReservedNodeIndex && record && ReservedNodesVector[node] > 0 &&
        record->RespectReservations)
    {
        MovementRequest request;
        request.Destination = Matrix::ONE;
        request.Destination.v[3] = Vector(position.x, position.y, position.z, 1.0f);
        request.MoveMode = static_cast<uint32_t>(MoveMode);
        request.RespectReservations = record->RespectReservations;
        request.ReservationTarget = record->ReservationTarget;
        GoTo(request);
        record->StoppedAtOnce = 0;
        return;
    }
    StopMovement(false, false, false, instant);
    // Relies on StopMovement having ended the rotation drive; a drive still active here would go
    // on turning a character that counts as stopped.
    BR_ASSERT(!RotationDriveActive && "!RotationDriveActive");
}

// Replaces the path with a new request, where CutPathAtNextStop shortens the present one. The move
// mode is kept, and without a record the reservation fields stay at the request's defaults.
void OstrakNewMovementComponent::GoToWithStopRecord(const Vector& destination, OstrakStopRecord* record)
{
    MovementRequest request;
    request.Destination = Matrix::ONE;
    request.Destination.v[3] = destination;
    request.MoveMode = static_cast<uint32_t>(MoveMode);
    if (record)
    {
        request.RespectReservations = record->RespectReservations;
        request.ReservationTarget = record->ReservationTarget;
    }
    GoTo(request);
}

// Whether the way back to the last standing point is the shorter one.
bool OstrakNewMovementComponent::ShouldWalkBack(const Vector& ahead, OstrakStopRecord* record)
{
    const Vector position = GetPosition();
    // Squared distances are enough, as they are only compared with each other.
    float dAhead = DistanceSquared3D(position, ahead);
    float dBack = DistanceSquared3D(position, LastWalkablePoint);
    if (record && record->HasTarget && record->Target)
    {
        // With a target, the end nearer to it wins whatever the character's own distances are: its
        // distance is set to 0. Say the point ahead is 3 away and the last walkable point 5.
        // Without a target 9 > 25 is false and the way leads ahead; if the last walkable point is
        // nearer to the target, 9 > 0 sends the character back. A tie goes back with a target and
        // ahead without one.
        const Vector target = record->Target->GetGlobalPosition();
        if (DistanceSquared3D(LastWalkablePoint, target) <= DistanceSquared3D(ahead, target))
            dBack = 0.0f;
        else
            dAhead = 0.0f;
    }
    return dAhead > dBack;
}

// Chooses by movement state how to stop: at once, by cutting the path, by walking to a place to
// stand, or by leaving the current action. The record's StoppedAtOnce starts at 1 and is cleared
// through notAtOnce or by StopHere. While Blocked is set nothing happens and the record is not
// written, so its old values remain.
void OstrakNewMovementComponent::StopWhenPossible(OstrakStopRecord* record)
{
    if (Blocked)
        return;
    const bool instant = record ? record->Instant != 0 : true;
    if (record)
        record->StoppedAtOnce = 1;
    auto notAtOnce = [record]() {
        if (record)
            record->StoppedAtOnce = 0;
    };

    switch (MovementState)
    {
    // In these states a remaining path is not dropped but shortened, and the movement runs on to
    // its new end. Only with an empty path is the stop carried out directly.
    case OSTRAKMOVEMENTSTATE_NEXTLINK:
    case OSTRAKMOVEMENTSTATE_RUNTURN:
    case OSTRAKMOVEMENTSTATE_WALKTURNRUN:
    case OSTRAKMOVEMENTSTATE_RUNSTART:
    case OSTRAKMOVEMENTSTATE_STOPBEFORETARGET:
    case OSTRAKMOVEMENTSTATE_RUNSTOP:
        if (Path.Size() == 0)
            StopMovement(false, false, false, instant);
        else
        {
            notAtOnce();
            CutPathAtNextStop(record);
        }
        break;
    case OSTRAKMOVEMENTSTATE_WALK:
    {
        if (HasCurrentPoint() && Path[PathIndex].LinkType == OSTRAK_LINK_STAIRS)
        {
            notAtOnce();
            // On stairs the choice is between going on to the first stoppable point ahead, or the
            // last point if there is none, and returning to the last walkable point. If going back
            // loses, the code falls through to the check of the nearby links.
            int e = Path.Size() - 1;
            for (int i = PathIndex + 1; i < Path.Size(); ++i)
                if (IsStoppableLink(Path[i].LinkType))
                {
                    e = i;
                    break;
                }
            if (ShouldWalkBack(Path[e].Position, record))
            {
                GoToWithStopRecord(LastWalkablePoint, record);
                break;
            }
        }
        // Looks at the current point and up to two before it, since the character can still be on
        // a link whose point is already behind the index. PathIndex 5 checks points 3 to 5,
        // PathIndex 1 checks 0 and 1, and -1 checks point 0 alone.
        const int from = (PathIndex > 2 ? PathIndex : 2) - 2;
        const int to = PathIndex > 0 ? PathIndex : 0;
        bool passingUnstoppable = false;
        for (int i = from; i <= to && i < Path.Size(); ++i)
            if (!IsStoppableLink(Path[i].LinkType))
                passingUnstoppable = true;
        if (passingUnstoppable)
            CutPathAtNextStop(record);
        else
            StopHere(record, instant);
        break;
    }
    case OSTRAKMOVEMENTSTATE_SPECIAL_PLAY:
    case OSTRAKMOVEMENTSTATE_LADDERDOWN_PLAY:
    {
        // With no current point there is nothing to climb to the end, so the path is just emptied;
        // the stop is still noted after the switch.
        if (PathIndex < 0)
        {
            Path.Reset();
            break;
        }
        notAtOnce();
        // The last point before the next stoppable link, the same end CutPathAtNextStop would
        // leave. With the current ladder point at 2 and the first stoppable link at 4, this is
        // point 3.
        int stand = Path.Size() - 1;
        for (int i = PathIndex + 1; i < Path.Size(); ++i)
            if (IsStoppableLink(Path[i].LinkType))
            {
                stand = i - 1;
                break;
            }
        if (HasCurrentPoint() && Path[PathIndex].LinkType == OSTRAK_LINK_LADDER && stand >= 0)
        {
            // On a ladder a new request replaces the path, because the better place may lie
            // behind. StopExactly rules out the way back and takes the point ahead without
            // comparing distances.
            const Vector p = Path[stand].Position;
            if (record && record->StopExactly)
                GoToWithStopRecord(p, record);
            else if (ShouldWalkBack(p, record))
                GoToWithStopRecord(LastWalkablePoint, record);
            else
                GoToWithStopRecord(p, record);
        }
        else
            CutPathAtNextStop(record);
        break;
    }
    case OSTRAKMOVEMENTSTATE_ACTION_START:
    case OSTRAKMOVEMENTSTATE_ACTION_ALIGN:
    case OSTRAKMOVEMENTSTATE_ACTION_ENTER:
    case OSTRAKMOVEMENTSTATE_ACTION_LOOPSTART:
    case OSTRAKMOVEMENTSTATE_ACTION_LOOP:
    case OSTRAKMOVEMENTSTATE_ACTION_CUSTOMANIM:
    {
        // A cover action is left running and counts as stopped at once. Other actions, and a
        // pointer that no longer resolves, are sent through the exit state, so the stop completes
        // later.
        QVOstrakItemAction* action = CurrentAction.Get();
        if (!(action && action->IsCover()))
        {
            notAtOnce();
            SetMovementState(OSTRAKMOVEMENTSTATE_ACTION_EXIT);
        }
        break;
    }
    case OSTRAKMOVEMENTSTATE_SIMPLEANIMATION:
    {
        // The call is given a local copy, which keeps its values even if the member is changed
        // while the animation ends.
        AnimationRequest current = SimpleAnimation;
        EndSimpleAnimation(current, false);
        notAtOnce();
        return;
    }
    // The action is already on its way out, so restarting the exit would gain nothing; the caller
    // is only told that the stop is not complete.
    case OSTRAKMOVEMENTSTATE_ACTION_EXIT:
    case OSTRAKMOVEMENTSTATE_ACTION_EXITFAST:
    case OSTRAKMOVEMENTSTATE_ACTION_END:
        notAtOnce();
        return;
    // The door state is kept, so a passage already begun is not broken off; only the path behind
    // it is shortened.
    case OSTRAKMOVEMENTSTATE_DOOR_WAIT:
    case OSTRAKMOVEMENTSTATE_DOOR_PASS:
    case OSTRAKMOVEMENTSTATE_DOOR_TURN:
    case OSTRAKMOVEMENTSTATE_DOOR_KICK:
        CutPathAtNextStop(record);
        notAtOnce();
        break;
    case OSTRAKMOVEMENTSTATE_TURNTOPOINT:
        // A turn toward a point stands on its place already: the stop ends it
        // there, moving or not.
        StopHere(record, instant);
        break;
    // Any other state needs a stop only while the character is moving. Otherwise StoppedAtOnce
    // keeps its 1.
    default:
        if (MovingMarker)
            StopHere(record, instant);
        break;
    }
    // Reached by the branches that break. Those for a simple animation and for an action's exit
    // return earlier and so leave StopRequested and the pending action as they were.
    StopRequested = 1;
    SetPendingAction(nullptr, true, true);
}

// Extends the path sideways in the direction of FacingSide. From x = 10 with side 1 and no path,
// the path becomes two points at x = 15 and x = 25; a path that already ends at x = 30 just gains
// a point at x = 40.
void OstrakNewMovementComponent::GetOutOfLevel()
{
    const Vector position = GetPosition();
    const float side = static_cast<float>(FacingSide);
    if (Path.Size() == 0)
    {
        MovementRequest request;
        request.Destination = Matrix::ONE;
        request.Destination.v[3] = Vector(position.x - side, position.y, position.z, 1.0f);
        request.MoveMode = static_cast<uint32_t>(MoveMode);
        GoTo(request);
        // Of the path GoTo builds, only the last point is used, as a pattern for the fields other
        // than the position. If GoTo leaves no path, a default point serves instead, and the index
        // and state are set by hand so that the new path is taken up from its start.
        OstrakPathPoint templatePoint;
        if (Path.Size() == 0)
        {
            PathIndex = -1;
            SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
        }
        else
            templatePoint = Path[Path.Size() - 1];
        Path.Reset();
        templatePoint.Position = Vector(position.x + 5.0f * side, position.y, position.z, position.w);
        Path.Add(templatePoint);
    }
    if (Path.Size() > 0)
    {
        // A copy, so that moving its x does not shift the point that stays in the path.
        OstrakPathPoint point = Path[Path.Size() - 1];
        point.Position.x += 10.0f * side;
        Path.Add(point);
    }
    NextMovementState = OSTRAKMOVEMENTSTATE_LEAVELEVEL;
}

void OstrakNewMovementComponent::Reposition(const OstrakRepositionRecord& record)
{
    // Read before SetMovementState or GoTo can change MovementState. A negative NextState means
    // that the character returns to the state it is in now.
    RepositionNextState = record.NextState >= 0 ? record.NextState : MovementState;
    RepositionTarget = record.Position;
    RepositionProgress = 0.0f;
    RepositionFacing = record.Facing;
    if (record.Walk)
    {
        MovementRequest request;
        request.Destination = Matrix::ONE;
        request.Destination.v[3] = Vector(record.Position.x, record.Position.y, record.Position.z, 1.0f);
        request.ExactDestination = 1;
        request.MoveMode = 2;
        if (record.KeepAction)
        {
            // An action that is kept overrides the requested next state, so the character goes
            // back to the action's loop.
            request.KeepCurrentAction = 1;
            RepositionNextState = OSTRAKMOVEMENTSTATE_ACTION_LOOP;
        }
        GoTo(request);
        RepositionPending = 1;
        OstrakGameEntity* entity = GetGameEntity();
        // If no movement resulted from the request, there is no arrival to wait for. The pending
        // mark is taken back and the repositioning starts right here, as it does below for a
        // record without Walk.
        if (!entity || !entity->IsDuringMovement())
        {
            RepositionPending = 0;
            SetMovementState(OSTRAKMOVEMENTSTATE_REPOSITION);
            RepositionStart = GetPosition();
            RotateTowards(RepositionFacing, FLOATTRANSITION_LINEAR, true, false, 0.5f);
        }
        return;
    }
    SetMovementState(OSTRAKMOVEMENTSTATE_REPOSITION);
    // The start is taken now and not on entry, since in the walking case the character may have
    // moved in between.
    RepositionStart = GetPosition();
    RotateTowards(RepositionFacing, FLOATTRANSITION_LINEAR, true, false, 0.5f);
    if (record.PlaySlowWalk)
    {
        AnimationParams params;
        params.Id = OSTRAKANIM_IDLE;
        params.Flags |= ANIMFLAG_LOOP;
        params.StartProgress = LocomotionStartPhase;
        PlayAnimation("slowwalk", params, false);
    }
}

// ---------------------------------------------------------------------------
// Queries

void OstrakNewMovementComponent::GetPotentialStopPosition(OstrakStopPositionQuery& record)
{
    // The character's own position is the answer unless it is crossing an unstoppable link, so the
    // early returns below need no further work.
    const Vector own = GetPosition();
    record.Position = own;
    const bool moving = MovementState == OSTRAKMOVEMENTSTATE_WALK || MovementState == OSTRAKMOVEMENTSTATE_SPECIAL_PLAY ||
                        MovementState == OSTRAKMOVEMENTSTATE_LADDERDOWN_PLAY ||
                        MovementState == OSTRAKMOVEMENTSTATE_WAITFORLINK;
    if (!moving || !HasCurrentPoint() || IsStoppableLink(Path[PathIndex].LinkType))
        return;
    // Finds the end of the unstoppable stretch the way the ladder stop does: with PathIndex 2 and
    // the next stoppable link at 5, the answer is the position of point 4.
    int stand = Path.Size() - 1;
    for (int i = PathIndex + 1; i < Path.Size(); ++i)
        if (IsStoppableLink(Path[i].LinkType))
        {
            stand = i - 1;
            break;
        }
    // A LinkIndex of 0 or more names a link for which the own position is kept if the stretch
    // contains it. The sign is tested before the cast, as -1 would turn into a huge unsigned
    // index.
    if (record.LinkIndex >= 0)
        for (int i = PathIndex; i < stand; ++i)
            if (Path[i].LinkIndex == static_cast<uint32_t>(record.LinkIndex))
                return;
    // The loop is empty when the current point is itself the place to stand; this covers that
    // case.
    if (record.LinkIndex >= 0 && Path[PathIndex].LinkIndex == static_cast<uint32_t>(record.LinkIndex))
        return;
    record.Position = Path[stand].Position;
}

void OstrakNewMovementComponent::IsEntityOnPath(OstrakEntityOnPathRecord& record)
{
    record.OnPath = 0;
    if (!record.Target)
        return;
    // Tests the points, not the lines between them, and includes those already passed. A target
    // counts within 1 unit of a point; halfway between two points 4 units apart it is 2 from each
    // and does not count.
    const Vector target = record.Target->GetGlobalPosition();
    for (const OstrakPathPoint& point : Path)
        if (DistanceSquaredXZ(point.Position, target) <= 1.0f)
        {
            record.OnPath = 1;
            return;
        }
}

void OstrakNewMovementComponent::CalculateDistanceTo(OstrakDistanceRecord& record)
{
    record.Distance = NO_DISTANCE;
    Ostrak* shelter = GetShelter();
    if (!shelter)
        return;
    const Vector own = GetPosition();
    // The distance is the cost of a path through the shelter, not a straight line, so a near spot
    // behind a detour is far.
    const float cost = shelter->GetPathCost(own.x, own.z, record.X, record.Z, AddIgnoreMask, nullptr, record.Query);
    // Also turns an infinite cost into NO_DISTANCE, so callers have one value to test for.
    record.Distance = cost >= FLT_MAX ? NO_DISTANCE : cost;
}

// ---------------------------------------------------------------------------
// Path operations of the update

bool OstrakNewMovementComponent::ResumeFromNearestPoint(bool endRootDrive)
{
    // Puts the path index on the nearest usable point, which may lie before or after the old one,
    // then checks the link there. Returns true if the movement can go on. Without a current index
    // the search is skipped and only the link check remains.
    if (PathIndex >= 0)
    {
        if (endRootDrive)
            DisableRootDrive(true);
        const Vector own = GetPosition();
        // A floor's point is walked to straight, so it is no place to go on
        // from at another floor's height: on a flight's top or bottom step the
        // floor right above or below can be nearer than the flight's end.
        const auto acrossFloors = [&own](const OstrakPathPoint& point) {
            return point.LinkType == OSTRAK_LINK_SIMPLE && std::fabs(point.Position.z - own.z) > 1.0f;
        };
        int nearest = -1;
        float best = 0.0f;
        for (int i = 0; i < Path.Size(); ++i)
        {
            // Stair points are passed over except point 0, so the character does not join a flight
            // halfway.
            if ((i > 0 && Path[i].LinkType == OSTRAK_LINK_STAIRS) || acrossFloors(Path[i]))
                continue;
            const float d = DistanceSquared3D(own, Path[i].Position);
            if (nearest < 0 || d < best)
            {
                nearest = i;
                best = d;
            }
        }
        if (nearest < 0)
            return false;
        PathIndex = nearest;
        // The side must be known for the test of what lies behind. It comes from the x of the
        // mesh's facing axis; without a mesh it is 1.
        if (FacingSide == 0)
        {
            MeshEntity* mesh = GetMesh();
            const float x = mesh ? mesh->GetGlobalLocationMatrix().v[2].x : 1.0f;
            FacingSide = x > 0.0f ? 1 : -1;
        }
        bool walkOnly = false;
        bool advanced = false;
        const bool hasNext = PathIndex + 1 < Path.Size();
        const float dx = Path[PathIndex].Position.x - own.x;
        // Avoids turning round for a point just passed. At x = 10 with side 1, a point at x = 9.5
        // is behind and closer than 1.25, so the next point is taken if its link allows it.
        const bool behind = (dx > 0.0f && FacingSide < 0) || (dx < 0.0f && FacingSide > 0);
        if (std::sqrt(best) < 1.25f && hasNext && behind && !acrossFloors(Path[PathIndex + 1]))
        {
            const OstrakPathPoint& next = Path[PathIndex + 1];
            if (next.LinkType == OSTRAK_LINK_SIMPLENONSTOP)
                walkOnly = Path.Size() < 2;
            else if (next.LinkType == OSTRAK_LINK_LADDER || next.LinkType == OSTRAK_LINK_EDGELEFT ||
                     next.LinkType == OSTRAK_LINK_EDGERIGHT || next.LinkType == OSTRAK_LINK_HOLE ||
                     (next.Flags & OSTRAKPATHPOINT_FINAL))
            {
                // Stored only while empty (-1), so a mode deferred earlier is not overwritten by
                // the walking mode set below.
                if (DeferredMoveMode == -1)
                    DeferredMoveMode = MoveMode;
                walkOnly = true;
            }
            else
            {
                ++PathIndex;
                advanced = true;
            }
        }
        else
            walkOnly = Path.Size() < 2;
        if (!advanced && walkOnly)
        {
            MoveMode = 0;
            MovementKind = OSTRAKMOVEMENTKIND_WALK;
            // The speed transition is cleared and starts from 0, so no speed from the earlier
            // movement carries over. This path returns before the link evaluators are asked.
            Speed = FloatTransition();
            Speed.Current = Speed.StartValue = Speed.Target = 0.0f;
            return true;
        }
    }
    RefreshLinkContext();
    // One refusal is enough to stop the character instantly. Evaluators that no longer exist are
    // skipped and do not block.
    if (OstrakEdgeRecord* record = GetLinkEvaluators(PathIndex))
        for (SafePointer<QVOstrakWalkingLinkEvaluator>& evaluator : record->Evaluators)
            if (QVOstrakWalkingLinkEvaluator* e = evaluator.Get())
                if (!e->Evaluate(GetGameEntity(), false))
                {
                    StopMovement(false, false, false, true);
                    return false;
                }
    return HasCurrentPoint();
}

bool OstrakNewMovementComponent::PointReached()
{
    if (!HasCurrentPoint())
        return false;
    const Vector own = GetPosition();
    const Vector& point = Path[PathIndex].Position;
    const float d = std::sqrt(DistanceSquared3D(own, point));
    // While walking only the exact arrival counts. The other states go on to the test for an
    // overshot point.
    if (MovementState == OSTRAKMOVEMENTSTATE_WALK || d < 0.009f)
        return d < 0.009f;
    if (PathIndex + 1 >= Path.Size() || !(Path[PathIndex + 1].Flags & OSTRAKPATHPOINT_FINAL))
        return false;
    OstrakGameEntity* entity = GetGameEntity();
    if (!entity)
        return false;
    // The forward axis is row 0 of the entity's matrix, while the mesh's facing elsewhere is row
    // 2; the two must not be swapped. A point more than 0.1 behind counts as reached if the next
    // one is final: with forward (1, 0, 0), own x 5 and point x 4.8, the product is -0.2 and the
    // answer true.
    const Vector& forward = entity->GetGlobalLocationMatrix().v[0];
    const float dot = (point.x - own.x) * forward.x + (point.y - own.y) * forward.y + (point.z - own.z) * forward.z;
    return dot < -0.1f;
}

// Measures along x only, to the point before the first matching link, because that is where the
// link is entered. With own x 12, a match at point 5 and point 4 at x = 20, the answer is 8. If
// the current point matches, the character is on the link and the answer is 0.
float OstrakNewMovementComponent::DistanceToLinkClass(int32_t linkClass)
{
    const float x = GetPosition().x;
    for (int i = PathIndex < 0 ? 0 : PathIndex; i < Path.Size(); ++i)
    {
        if (Path[i].LinkType != linkClass)
            continue;
        if (i == PathIndex || i == 0)
            return i == PathIndex ? 0.0f : std::fabs(x - Path[i].Position.x);
        return std::fabs(x - Path[i - 1].Position.x);
    }
    return NO_DISTANCE;
}

OstrakEdgeRecord* OstrakNewMovementComponent::GetLinkEvaluators(int32_t pointIndex)
{
    Ostrak* shelter = GetShelter();
    if (!shelter || pointIndex < 0 || pointIndex >= Path.Size() || Path[pointIndex].EdgeRecordIndex < 0)
        return nullptr;
    OstrakEdgeRecord* record = shelter->GetEdgeRecord(Path[pointIndex].EdgeRecordIndex);
    // A record without evaluators also gives null, so a non-null result has at least one to ask.
    return record && record->Evaluators.Size() > 0 ? record : nullptr;
}

void OstrakNewMovementComponent::FindStopPoint(bool checkDoors)
{
    if (Path.Size() == 0)
    {
        MeshEntity* mesh = GetMesh();
        StopPoint = mesh ? mesh->GetGlobalPosition() : GetPosition();
        return;
    }
    // The end of the path is the stop point unless the search below finds an obstacle and moves it
    // to the point before.
    StopPoint = Path[Path.Size() - 1].Position;
    Ostrak* shelter = GetShelter();
    // The current link is already being travelled, so the search begins at the next point; the
    // current one is checked only when it is the last.
    int first = PathIndex < 0 ? 0 : PathIndex;
    if (PathIndex >= 0 && PathIndex + 1 < Path.Size())
        first = PathIndex + 1;
    for (int i = first; i < Path.Size(); ++i)
    {
        const OstrakPathPoint& point = Path[i];
        // Point 0 has no point before it: a refusal there leaves the stop
        // point where it was.
        if (point.LinkType == OSTRAK_LINK_LADDER || point.LinkType == OSTRAK_LINK_EDGELEFT ||
            point.LinkType == OSTRAK_LINK_EDGERIGHT)
        {
            if (i > 0)
            {
                StopPoint = Path[i - 1].Position;
                return;
            }
            continue;
        }
        if (OstrakEdgeRecord* record = GetLinkEvaluators(i))
            for (SafePointer<QVOstrakWalkingLinkEvaluator>& evaluator : record->Evaluators)
                if (QVOstrakWalkingLinkEvaluator* e = evaluator.Get())
                    if (!e->Evaluate(GetGameEntity(), true))
                    {
                        if (i > 0)
                            StopPoint = Path[i - 1].Position;
                        break;
                    }
        if (checkDoors && shelter && point.LinkType == OSTRAK_LINK_DOORIN && point.NodeIndex >= 0)
        {
            const OstrakNodeRecord* record = shelter->GetNodeRecordIfAny(static_cast<uint32_t>(point.NodeIndex));
            Entity* door = record ? record->Door.Get() : nullptr;
            // The type is checked before the cast, since a node's door is stored as a plain Entity
            // and need not be a game entity.
            const bool gameEntity =
                door && TemplateRegister::GetInstance().IsA(door->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY);
            if (gameEntity && static_cast<OstrakGameEntity*>(door)->HasTag("Closed") && i > 0)
            {
                StopPoint = Path[i - 1].Position;
                return;
            }
        }
    }
}

// Returns false when it has switched to the state that stops before the target, and true when the
// movement should simply continue, possibly slowed to a walk.
bool OstrakNewMovementComponent::TryStopBeforeTarget(int32_t mode, float minimum, float maximum)
{
    FindStopPoint(mode != 0);
    const Vector own = GetPosition();
    const float g = std::sqrt(DistanceSquaredXZ(own, StopPoint));
    float m = g;
    QVOstrakItemAction* pending = PendingAction.Get();
    if (pending && !pending->HasTag("UseEntrance"))
    {
        // An action not tagged UseEntrance can end the way earlier. StopPoint becomes FinalPoint
        // if that is nearer, otherwise Destination if that is nearer: with g = 6 and FinalPoint 4
        // away, m is 4. If neither is nearer, m falls back to g.
        m = std::sqrt(DistanceSquared3D(own, FinalPoint));
        if (g > m)
            StopPoint = FinalPoint;
        else
        {
            m = std::sqrt(DistanceSquared3D(own, Destination.v[3]));
            if (g > m)
                StopPoint = Destination.v[3];
            else
                m = g;
        }
    }
    else
    {
        // Shortly after the start, with the stop point already closer than the maximum, the
        // character walks instead of running and then stopping. The old mode is kept in
        // DeferredMoveMode, which also keeps this branch from repeating while it is set.
        if (DistanceMoved < 2.0f && maximum > g && PathIndex <= 2 && DeferredMoveMode == -1)
        {
            DeferredMoveMode = MoveMode;
            MoveMode = 0;
            MovementKind = OSTRAKMOVEMENTKIND_WALK;
            Speed.Start(GetNow(), GetSpeed(MovementKind), FLOATTRANSITION_LINEAR, 0.0f);
            return true;
        }
        m = g;
    }
    // Becomes the cosine of the angle between the facing and the way to the current point. It
    // stays 0 without such a point, which rules out the stop below. Both lengths are kept above 0
    // for the division.
    float d = 0.0f;
    if (const OstrakPathPoint* point = GetCurrentPoint())
    {
        Vector to(point->Position.x - own.x, point->Position.y - own.y, point->Position.z - own.z, 0.0f);
        float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        if (length < 0.009f)
            length = 0.009f;
        MeshEntity* mesh = GetMesh();
        Vector facing = mesh ? mesh->GetGlobalLocationMatrix().v[2] : Vector(1.0f, 0.0f, 0.0f, 0.0f);
        float facingLength = std::sqrt(facing.x * facing.x + facing.y * facing.y + facing.z * facing.z);
        if (facingLength <= 0.0f)
            facingLength = 1.0f;
        d = (to.x * facing.x + to.y * facing.y + to.z * facing.z) / (length * facingLength);
    }
    const bool nonStop = HasCurrentPoint() && Path[PathIndex].LinkType == OSTRAK_LINK_SIMPLENONSTOP;
    // The range excludes the minimum and includes the maximum: for 1 and 3, a distance of 3 stops
    // and 1 does not. A cosine above 0.9 means facing the point within about 25 degrees.
    if (minimum < m && m <= maximum && d > 0.9f && !(pending && pending->IsCover()) && !nonStop)
    {
        // Both are copied before the state changes, so they hold what the character was heading
        // for when the stop began.
        SavedPendingAction = PendingAction;
        SavedDestination = Destination;
        DisableRootDrive(true);
        SetMovementState(OSTRAKMOVEMENTSTATE_STOPBEFORETARGET);
        StopBeforeTargetMode = static_cast<uint8_t>(mode);
        return false;
    }
    if (nonStop && PathIndex == Path.Size() - 1)
        RunStopInstant = 1;
    return true;
}
