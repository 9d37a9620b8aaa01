// Go-to requests and path preparation of OstrakNewMovementComponent: the
// request filter, the path search (known ground first, refusal of detours
// that are too long, the temporary key), the corrections of the found path
// (U-turns, runs of holes, the stopping distance, reserved destinations,
// entrances, doors) and the restart of the movement state.
#include <cmath>
#include <cstdio>
#include <string>

#include "Core/GameConsole.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakWalkingConfig.h"
#include "Ostrak/Shelter/WalkingPathQuery.h"

// Turns a movement request into a path and restarts the movement state on it. GoTo is the trunk:
// it filters the request, picks a start point from the current state, gives up the old path and
// pending action, searches, corrects the points found, then commits action, reservation and move
// mode. The helpers edit the same Path and PathIndex that GoTo works on, so their order counts:
// the stopping distance is cut before a node is reserved, and the extension past a door comes
// after smoothing. Results return in the request itself, through PathFound and FinalPosition.
bool OstrakNewMovementComponent::IsStoppableLink(int32_t linkClass)
{
    return linkClass >= 0 && linkClass < WALKLINK_CONNECTOR_COUNT &&
           gOstrakMainParams.WalkLinkConnectorParams[linkClass].Flag2 != 0;
}

// The range check comes first because the class indexes the connector table; a class outside it
// counts as not walkable, which also keeps the U-turn correction in GoTo from touching such a
// link.
bool OstrakNewMovementComponent::IsWalkableLink(int32_t linkClass)
{
    return linkClass >= 0 && linkClass < WALKLINK_CONNECTOR_COUNT &&
           gOstrakMainParams.WalkLinkConnectorParams[linkClass].Flag4 != 0;
}

namespace
{
bool IsRunningMode(int32_t mode) { return mode == 1 || mode == 5 || mode == 6; }

// Height is ignored and no root is taken, so limits compared with the result must be squared too:
// 0.09 stands for a distance of 0.3.
float DistanceSquaredXZ(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// A request without an action is normal here, so a null action simply has no tags.
bool HasTag(QVOstrakItemAction* action, const char* tag) { return action && action->HasTag(tag); }
}  // namespace

// Forgets the stored request and the planned next state before delegating. GoTo alone leaves an
// older stored request in place, and it may store this one again when the door mode asks for it.
void OstrakNewMovementComponent::GoToCell(MovementRequest& request)
{
    HasStoredRequest = 0;
    StoredRequest.Reset();
    NextMovementState = OSTRAKMOVEMENTSTATE_NONE;
    GoTo(request);
}

// The request is both input and output: GoTo may clear its TargetAction and KeepActionIfBusy, and
// writes PathFound and FinalPosition. The early returns of the filter leave PathFound as the
// caller set it, so it must be initialised before the call.
void OstrakNewMovementComponent::GoTo(MovementRequest& request)
{
    OstrakGameEntity* self = GetGameEntity();
    GamepadDriven = request.GamepadDriven;

    // A dweller repeating the order it is already carrying out.
    if (self && self->IsInGroups(OSTRAK_GROUP_DWELLER) && request.TargetAction &&
        request.TargetAction == CurrentAction.Get() && static_cast<int32_t>(request.DoorMode) == DoorMode &&
        static_cast<int32_t>(request.MoveMode) == MoveMode)
        return;
    if (Blocked)
        return;
    if (self && TemplateRegister::GetInstance().IsA(self->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY) &&
        !static_cast<OstrakItemEntity*>(self)->IsAllowedToRun())
        return;

    // Cleared for the whole preparation and set again at the very end, because the test that ends
    // the current action reads it in between.
    KeepCurrentAction = 0;
    const bool actionBusy = MovementState == OSTRAKMOVEMENTSTATE_TURNTOPOINT ||
                            MovementState == OSTRAKMOVEMENTSTATE_ACTION_START ||
                            MovementState == OSTRAKMOVEMENTSTATE_ACTION_ALIGN ||
                            MovementState == OSTRAKMOVEMENTSTATE_ACTION_ENTER ||
                            MovementState == OSTRAKMOVEMENTSTATE_ACTION_LOOP ||
                            (MovementState == OSTRAKMOVEMENTSTATE_PUSHED &&
                             NextAfterStopState == OSTRAKMOVEMENTSTATE_TURNTOPOINT);
    // Someone who neither walks nor is occupied with an action has nothing to protect, so the wish
    // to keep the action is dropped and a differing current action is ended further down.
    if (!MovingMarker && !actionBusy)
        request.KeepActionIfBusy = 0;

    Vector start = GetMesh() ? GetMesh()->GetGlobalPosition() : GetPosition();
    // An all-zero reference means that none is set; otherwise its height replaces that of the
    // mesh, so the search starts on the ground level.
    if (GroundReference.x != 0.0f || GroundReference.y != 0.0f || GroundReference.z != 0.0f ||
        GroundReference.w != 0.0f)
        start.y = GroundReference.y;

    // A character passing through the shelter's exit door is not sent to
    // toggle that door.
    QVOstrakItemAction* target = request.TargetAction;
    Ostrak* shelter = GetShelter();
    if (MovingMarker && target && target->HasTag("ToggleDoor") && target->GetOwner() &&
        target->GetOwner()->HasTag("ShelterExitDoor") && HasCurrentPoint() && shelter)
    {
        const OstrakPathPoint& point = Path[PathIndex];
        Entity* door = target->GetOwner();
        const OstrakWalkingNode& node = shelter->GetNode(point.NodeIndex);
        // On the way out the current point does not carry the door record itself; the door is
        // found through the node's DOORIN edges, on the record of the node each one leads to. On
        // the way in, the point's own node has the record.
        if (point.LinkType == OSTRAK_LINK_DOOROUT)
        {
            for (int e = 0; e < node.EdgeCount; ++e)
            {
                const OstrakWalkingEdge& edge = node.Edges[e];
                if (edge.LinkClass != OSTRAK_LINK_DOORIN || edge.Target < 0)
                    continue;
                const OstrakNodeRecord* record = shelter->GetNodeRecordIfAny(static_cast<uint32_t>(edge.Target));
                if (record && record->Door.Get() == door)
                    request.TargetAction = nullptr;
            }
        }
        else if (point.LinkType == OSTRAK_LINK_DOORIN && point.NodeIndex >= 0)
        {
            const OstrakNodeRecord* record = shelter->GetNodeRecordIfAny(static_cast<uint32_t>(point.NodeIndex));
            if (record && record->Door.Get() == door)
                request.TargetAction = nullptr;
        }
        // Read again because the door test may have cleared it; the rest of the method treats the
        // request as a plain walk in that case.
        target = request.TargetAction;
    }

    int32_t uTurnNode = -1;
    bool trimAllowed = true;
    bool trimOnlyWithSeveralPoints = false;
    // The ladder, wall or hole being taken: the new path is searched from
    // its end, so it is finished first, as the new path's first link.
    bool onSpecialLink = false;
    OstrakPathPoint specialPoint;
    // Chooses the search start and the node for the U-turn test according to what the character is
    // doing now. uTurnNode stays -1 for walking and for special links, where the occupied node is
    // not used for that test.
    switch (MovementState)
    {
    case OSTRAKMOVEMENTSTATE_SPECIAL_TURN:
    case OSTRAKMOVEMENTSTATE_SPECIAL_APPROACH:
    case OSTRAKMOVEMENTSTATE_SPECIAL_PLAY:
    case OSTRAKMOVEMENTSTATE_LADDERDOWN_TURN:
    case OSTRAKMOVEMENTSTATE_LADDERDOWN_START:
    case OSTRAKMOVEMENTSTATE_LADDERDOWN_PLAY:
    {
        if (HasCurrentPoint())
        {
            onSpecialLink = true;
            specialPoint = Path[PathIndex];
        }
        const Vector own = GetPosition();
        // Within 0.25 of the link's end its x is taken exactly. Otherwise a hole starts the search
        // 0.7 beyond the end on the facing side: end at 10, facing 1, own x 9 gives 10.7. Other
        // links keep the own x, but height and depth always come from the end.
        if (std::fabs(own.x - SegmentTarget.x) < 0.25f)
            start.x = SegmentTarget.x;
        else if (HasCurrentPoint() && Path[PathIndex].LinkType == OSTRAK_LINK_HOLE)
            start.x = SegmentTarget.x + static_cast<float>(FacingSide) * 0.7f;
        else
            start.x = own.x;
        start.y = SegmentTarget.y;
        start.z = SegmentTarget.z;
        trimOnlyWithSeveralPoints = true;
        break;
    }
    case OSTRAKMOVEMENTSTATE_SIMPLEANIMATION:
    {
        // The simple animation plays its exit (or ends at once), nothing
        // after it; the walk starts below.
        ResumeSimpleAnimation = request.ResumeSimpleAnimation;
        AnimationRequest current = SimpleAnimation;
        EndSimpleAnimation(current, false);
        uTurnNode = OccupiedNode;
        break;
    }
    case OSTRAKMOVEMENTSTATE_WALK:
    case OSTRAKMOVEMENTSTATE_TURNTOPOINT:
        break;
    case OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END:
        SimpleAnimationStopping = 1;
        break;
    case OSTRAKMOVEMENTSTATE_DOOR_PASS:
        SegmentTarget = GetPosition();
        break;
    // These states refuse the request. The return stands before the old path is cleared, so path
    // and pending action survive it.
    case OSTRAKMOVEMENTSTATE_FREEFLY:
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ENTER:
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_APPROACH:
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_LEAVE:
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ANIM:
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_RESULT:
    case OSTRAKMOVEMENTSTATE_CLOSECOMBAT_ATTACK:
        return;
    default:
        uTurnNode = OccupiedNode;
        break;
    }

    // Whether the character was already following a path (the run rule).
    const bool hadPath = MovingMarker != 0;
    // From here on the old path is given up, whatever the search brings. hadPath had to be read
    // before MovingMarker is reset.
    RepositionPending = 0;
    Path.Clear();
    PathIndex = -1;
    PreviousLinkClass = -1;
    // With a null action nothing new is reserved; the call releases the reservation held for the
    // old pending action, so that it does not outlive the path.
    SetPendingAction(nullptr, true, true);
    MovingMarker = 0;
    IsBusy = 0;

    WalkingPathQuery query;
    if (!request.AvoidEntityTag.IsEmpty())
    {
        query.AvoidEntityTag = request.AvoidEntityTag;
        query.AvoidEntityCostMult = request.AvoidEntityCostMult;
    }
    if (!request.AvoidWalkingNodeEntityTag.IsEmpty())
    {
        query.AvoidWalkingNodeEntityTag = request.AvoidWalkingNodeEntityTag;
        query.AvoidWalkingNodeCostMult = request.AvoidWalkingNodeCostMult;
    }
    for (const NameString& name : request.IgnoreWalkingNodeEntityTags)
        query.AddName(name);
    query.KnownGroundOnly = false;
    query.Mover = SafePointer<Entity>(self);
    // The first dweller of the scene serves as the reference for danger modules, so an empty scene
    // leaves this part of the query unset.
    if (request.IgnoreDangerModules && gOstrakScene && gOstrakScene->GetDwellerCount() > 0)
    {
        query.DangerReference = gOstrakScene->GetDweller(0);
        query.DangerDistance = request.DistanceFromDwellerToDangerModule;
    }
    if (IgnoreDoors)
        query.CheckEvaluators = true;

    // The key that opens locked doors, lent for the search only.
    const NameString key("Key");
    const bool unlock = (request.DoorMode & 512u) != 0;
    // Remembered so that a character who owns a key keeps it after the search. The tag is removed
    // further down, and there must be no return in between, or the lent key would stay with him.
    const bool hadKey = self && self->HasTag(key);
    if (unlock && self && !hadKey)
        self->AddTag(key);

    const Vector destination = request.Destination.v[3];
    const uint32_t ignoreMask = request.IgnoreMask | AddIgnoreMask;
    const bool goalWalkable = request.GoalMustBeStandable != 0;
    bool found = false;
    if (shelter)
    {
        const bool dweller = self && self->IsInGroups(OSTRAK_GROUP_DWELLER);
        if (!dweller)
        {
            query.SkipEvaluators = true;
            bool back = true;
            // When a way back is demanded, it is searched first, from destination to start, into a
            // throwaway array. If there is none, the forward search is skipped and the request
            // fails.
            if (request.CheckReturnPath)
            {
                DynArray<OstrakPathPoint> way;
                back = shelter->FindPath(destination, start, way, ignoreMask, goalWalkable, nullptr,
                                         request.MaskCostMultiplier, &query, -1, nullptr);
            }
            if (back)
                found = shelter->FindPath(start, destination, Path, ignoreMask, goalWalkable, nullptr,
                                          request.MaskCostMultiplier, &query, request.PreferredGoalNode, nullptr);
        }
        else
        {
            float cost = 0.0f;
            const bool scavenge = gOstrakGameDelegate.IsScavenge();
            const bool entrance = HasTag(target, "UseEntrance");
            // Plain means one search over all ground. It applies to gamepad orders, to scavenging
            // without preference for known paths unless an entrance is the target, and, below, to
            // a destination in a room neither discovered nor lit, which a search limited to known
            // ground is not tried for.
            bool plain = (!gOstrakMainParams.PreferKnownPath && scavenge && !entrance) || request.GamepadDriven;
            if (!plain && gOstrakScene)
            {
                const OstrakSceneRoom* room = gOstrakScene->FindRoomAt(destination);
                plain = room && !room->Discovered && !room->Lit;
            }
            if (plain)
            {
                query.KnownGroundOnly = false;
                query.SkipEvaluators = false;
                found = shelter->FindPath(start, destination, Path, ignoreMask, goalWalkable, nullptr,
                                          request.MaskCostMultiplier, &query, request.PreferredGoalNode, &cost);
            }
            else
            {
                query.KnownGroundOnly = true;
                query.SkipEvaluators = true;
                found = shelter->FindPath(start, destination, Path, ignoreMask, goalWalkable, nullptr,
                                          request.MaskCostMultiplier, &query, request.PreferredGoalNode, &cost);
                // Known ground did not suffice, so the search is repeated without that limit and
                // with the evaluators on. Path is cleared first so that no points of the failed
                // attempt remain.
                if (!found)
                {
                    Path.Clear();
                    query.KnownGroundOnly = false;
                    query.SkipEvaluators = false;
                    found = shelter->FindPath(start, destination, Path, ignoreMask, goalWalkable, nullptr,
                                              request.MaskCostMultiplier, &query, request.PreferredGoalNode, &cost);
                }
            }
            if (found && scavenge && Path.Size() > 0 && !entrance)
            {
                // The straight distance is the measure for the detour test; the length comes from
                // the first point's remaining distance, which is why an empty path is excluded
                // above.
                const float ab = std::sqrt(DistanceSquaredXZ(start, destination));
                const float length = Path[0].RemainingDistance;
                char line[256];
                std::snprintf(line, sizeof(line), "DWELLERPATH ABlength: %f cost: %f length: %f", ab, cost, length);
                GameConsole::PrintText(0, 0, line);
                // Both conditions must hold. Were the minimum 10 and the multiplier 3, a
                // destination 5 away reached by a way of length 18 and cost 20 would be refused,
                // since 20 exceeds 15; a way of length 9 would pass at any cost.
                if (length > gOstrakMainParams.MinDwellerPathToUseMultiplier &&
                    cost > ab * gOstrakMainParams.MaxDwellerPathMultiplier)
                {
                    Path.Clear();
                    DynArray<NameString> speech;
                    speech.Add(NameString("StateSpeeches/PathFinding/PathToLong"));
                    self->SpeakTextList(speech);
                    found = false;
                }
            }
        }
    }
    if (unlock && self && !hadKey)
        self->RemoveTag(key);

    // The old path and pending action are already gone at this point, so a failure leaves the
    // character without either, and PathFound is what tells the caller.
    if (!found)
    {
        Path.Clear();
        request.PathFound = 0;
        PreviousAction.Reset();
        return;
    }

    // Where the new path starts.
    int32_t dropCount = 0;
    Vector turnPosition;
    bool climbingTurn = false;
    // While climbing, a new path that leads back to the node he came from means turning round on
    // the link. The three cases differ in how many leading points the turn itself covers:
    // dropCount says how many to remove, and turnPosition is the end he then moves towards.
    if (SpecialClimbingUp)
    {
        if (Path.Size() >= 2 && Path[0].NodeIndex == OccupiedNode && Path[1].NodeIndex == PreviousOccupiedNode)
        {
            dropCount = 2;
            turnPosition = Path[1].Position;
            climbingTurn = true;
        }
        else if (Path.Size() >= 1 && Path[0].NodeIndex == PreviousOccupiedNode)
        {
            dropCount = 1;
            turnPosition = Path[0].Position;
            climbingTurn = true;
        }
        else if (Path.Size() >= 2 && Path[1].NodeIndex == PreviousOccupiedNode)
        {
            dropCount = 1;
            turnPosition = Path[0].Position;
            climbingTurn = true;
        }
    }
    // The first point is the node he already occupies. Without its removal he would step back to
    // that node before setting off. Both links must be walkable, and a door link stays because
    // passing it is more than covering the distance.
    if (!climbingTurn && Path.Size() > 1 && Path[0].NodeIndex == uTurnNode && IsWalkableLink(Path[0].LinkType) &&
             IsWalkableLink(Path[1].LinkType))
    {
        if (Path[0].LinkType != OSTRAK_LINK_DOORIN && Path[0].LinkType != OSTRAK_LINK_DOOROUT)
            Path.Remove(0);
    }
    // Of a run of holes only the last point stays.
    for (int i = Path.Size() - 2; i >= 0; --i)
        if (Path[i].LinkType == OSTRAK_LINK_HOLE && Path[i + 1].LinkType == OSTRAK_LINK_HOLE)
            Path.Remove(i);

    // Restart of the movement state on the new path.
    PathIndex = -1;
    bool beganLink = false;
    // MovementState is read afresh, since ending the simple animation above may have changed it.
    // PathIndex stays -1 wherever the path is to be entered later, by the next-link state or at
    // the end of a special link.
    switch (MovementState)
    {
    case OSTRAKMOVEMENTSTATE_IDLE:
    case OSTRAKMOVEMENTSTATE_WALK:
    case OSTRAKMOVEMENTSTATE_SIMPLEANIMATION:
        SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
        RotationDriveActive = 0;
        break;
    case OSTRAKMOVEMENTSTATE_NEXTLINK:
        // The component was already between two links, so the first link is begun at once.
        // BeginLink may leave PathIndex negative; beganLink lets the code below recognise that and
        // stop instead.
        if (Path.Size() > 0 && MovementKind != OSTRAKMOVEMENTKIND_NONE)
        {
            PathIndex = 0;
            PreviousLinkClass = -1;
            MovingMarker = 1;
            BeginLink(false);
            beganLink = true;
        }
        break;
    // The turn or approach goes on undisturbed. PathIndex stays -1, which the insertion of the
    // special link further down relies on.
    case OSTRAKMOVEMENTSTATE_SPECIAL_APPROACH:
    case OSTRAKMOVEMENTSTATE_SPECIAL_TURN:
    case OSTRAKMOVEMENTSTATE_LADDERDOWN_TURN:
    case OSTRAKMOVEMENTSTATE_LADDERDOWN_START:
        break;
    case OSTRAKMOVEMENTSTATE_SPECIAL_PLAY:
    case OSTRAKMOVEMENTSTATE_LADDERDOWN_PLAY:
    {
        MeshEntity* mesh = GetMesh();
        // Reverses the climb in place: occupied and previous node swap roles, up becomes down or
        // the other way round, and the leading points covered by the turn are removed so that they
        // are not walked a second time.
        if (climbingTurn && mesh && mesh->GetHierarchySubobjectIndex("root") >= 0)
        {
            SegmentTarget = turnPosition;
            const int32_t node = OccupiedNode;
            OccupiedNode = PreviousOccupiedNode;
            PreviousOccupiedNode = node;
            SetMovementState(MovementState == OSTRAKMOVEMENTSTATE_SPECIAL_PLAY ? OSTRAKMOVEMENTSTATE_LADDERDOWN_PLAY
                                                                               : OSTRAKMOVEMENTSTATE_SPECIAL_PLAY);
            for (int i = 0; i < dropCount && Path.Size() > 0; ++i)
                Path.Remove(0);
        }
        break;
    }
    // The action state is not interrupted here; only the index is set, so the new path is ready at
    // its first point when the action lets go.
    case OSTRAKMOVEMENTSTATE_ACTION_ALIGN:
    case OSTRAKMOVEMENTSTATE_ACTION_ENTER:
    case OSTRAKMOVEMENTSTATE_ACTION_LOOP:
        if (Path.Size() > 0)
        {
            PathIndex = 0;
            PreviousLinkClass = -1;
        }
        break;
    case OSTRAKMOVEMENTSTATE_SIMPLEANIMATION_END:
        PathIndex = -1;
        PreviousLinkClass = -1;
        break;
    case OSTRAKMOVEMENTSTATE_AIM:
    case OSTRAKMOVEMENTSTATE_SHOT:
        if (MeshEntity* mesh = GetMesh())
            mesh->StopAllAnimations("root", 0.2f);
        PathIndex = -1;
        SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
        break;
    case OSTRAKMOVEMENTSTATE_SUFFER:
        // The reaction to a hit leads into the new path when it ends. An interruptible one is
        // ended now, and its next state has to be set before that call.
        SufferNextMovementState = OSTRAKMOVEMENTSTATE_NEXTLINK;
        if (SufferInterruptible)
            EndSuffer(true);
        break;
    case OSTRAKMOVEMENTSTATE_RUNTURN:
    case OSTRAKMOVEMENTSTATE_WALKTURNRUN:
    case OSTRAKMOVEMENTSTATE_RUNSTART:
    case OSTRAKMOVEMENTSTATE_STOPBEFORETARGET:
    case OSTRAKMOVEMENTSTATE_RUNSTOP:
        if (!AnimationCompletion.SuppressSuccess)
        {
            // Current, start and target value are made equal and the blends switched off, so
            // neither a half-finished turn nor a speed change runs on into the new path.
            const float yaw = GetYaw();
            Rotation.Active = false;
            Rotation.Current = Rotation.StartValue = Rotation.Target = yaw;
            SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
            const float speed = GetSpeed(MovementKind);
            Speed.Active = false;
            Speed.Current = Speed.StartValue = Speed.Target = speed;
            RotationDriveActive = 0;
        }
        else
        {
            // The running transition has to finish, so the path is joined at the nearest point
            // instead of restarting. If that point lies on the other side than he faces, for
            // example dx -2 while facing 1, a turn is noted for when the animation completes.
            PathIndex = 0;
            ResumeFromNearestPoint(false);
            if (!HasCurrentPoint())
                return;
            const float dx = Path[PathIndex].Position.x - GetPosition().x;
            const int32_t side = dx >= 0.0f ? 1 : -1;
            if (side != FacingSide)
                AnimationCompletion.TurnNeeded = 1;
        }
        break;
    default:
        PathIndex = 0;
        PreviousLinkClass = -1;
        break;
    }

    // The stopping distance.
    DistanceToStop = request.DistanceToStop;
    // On a special link a single remaining point is left alone; the stopping distance may shorten
    // only a path that goes on after it.
    if (trimAllowed && (!trimOnlyWithSeveralPoints || Path.Size() > 1))
    {
        for (int i = 0; i < Path.Size(); ++i)
        {
            // The first point closer to the goal than the stopping distance becomes the new end,
            // provided its link allows stopping. On other links the search moves on to a later
            // point, so he does not halt in the middle of such a link.
            if (!(Path[i].RemainingDistance < DistanceToStop) || !IsStoppableLink(Path[i].LinkType))
                continue;
            // Even the first point is close enough, so no walk is needed. The empty path leads to
            // StopMovement below, yet the request still counts as found.
            if (i == 0)
            {
                Path.Clear();
                break;
            }
            while (Path.Size() > i + 1)
                Path.Remove(Path.Size() - 1);
            const Vector from = i >= 1 ? Path[i - 1].Position : GetPosition();
            const float previousRemaining = Path[i - 1].RemainingDistance;
            OstrakPathPoint& end = Path[i];
            const float length = std::sqrt(DistanceSquaredXZ(from, end.Position));
            // The end is pulled back only on segments without a change of depth; a zero length
            // would also divide by zero below.
            if (length > 0.0f && std::fabs(end.Position.z - from.z) < 0.1f)
            {
                // The stretch to walk beyond the previous point. Previous point 5 from the goal,
                // end 2, stopping distance 3: keep is 2 of a segment 3 long, so the end moves to
                // two thirds of it. The result is held between 0 and 1.
                float keep = previousRemaining - DistanceToStop;
                if (keep < 0.0f)
                    keep = 0.0f;
                const float t = keep / length < 1.0f ? keep / length : 1.0f;
                end.Position.x = from.x + (end.Position.x - from.x) * t;
                end.Position.z = from.z + (end.Position.z - from.z) * t;
                end.Position.w = from.w + (end.Position.w - from.w) * t;
            }
            break;
        }
    }

    // Nothing to walk, or the link begun above gave the path up.
    if (Path.Size() == 0 || (beganLink && PathIndex < 0))
    {
        StopMovement(false, false, false, true);
    }
    else
    {
        StopRequested = 0;
        const int32_t lastNode = Path[Path.Size() - 1].NodeIndex;
        // A plain walk claims its end node here; with a target action the reservation is made on
        // the action instead. The bounds are tested before the reservation table is indexed, and
        // the last node is read again for ReserveNode because the correction may have moved the
        // end.
        if (!target)
        {
            if (lastNode != ReservedNodeIndex && lastNode >= 0 && lastNode < int32_t(OSTRAK_MAX_WALKING_NODES) &&
                ReservedNodesVector[lastNode] > 0 && request.RespectReservations)
                AvoidReservedDestination(request.ReservationTarget);
            ReserveNode(Path[Path.Size() - 1].NodeIndex);
        }
        if (!request.KeepActionIfBusy && CurrentAction.Get() != target && !KeepCurrentAction)
            SetCurrentAction(nullptr);
        MovingMarker = 1;
        PreviousMoveMode = MoveMode;
        MoveMode = static_cast<int32_t>(request.MoveMode);

        const OstrakWalkerConfig* config = GetWalkerConfig();
        const float runSpeed = config ? config->RunSpeed : 0.0f;
        // Running is refused without a run speed, and for a short way begun from a standstill: 2.5
        // units in mode 1 become mode 0, while someone already on a path keeps running. Cover
        // targets and requests that allow short runs are exempt from the distance rule.
        if (runSpeed <= 0.0f || (!request.AllowRunOnShortDistances && !HasTag(target, "Cover") &&
                                 Path.Size() > 0 && Path[0].RemainingDistance < 3.0f && !hadPath && !beganLink))
        {
            if (IsRunningMode(MoveMode))
            {
                const float speed = GetSpeed(MovementKind);
                Speed.Active = false;
                Speed.Current = Speed.StartValue = Speed.Target = speed;
                MoveMode = 0;
            }
        }

        DoorMode = static_cast<int32_t>(request.DoorMode);
        // A lent key has been removed by now, so the tag test concerns a key of his own. The copy
        // is taken before PathFound and FinalPosition are written for this search.
        if ((request.DoorMode & (64u | 128u | 256u)) != 0 || (self && self->HasTag(key)))
        {
            HasStoredRequest = 1;
            StoredRequest = request;
        }
        MayUseDoors = request.MayUseDoors;

        // If the target is already the current action, the pending action stays empty from the
        // reset above, and the block for exact positions and entrances is skipped.
        if (CurrentAction.Get() != target)
        {
            CanBreakMovementToAction = 0;
            SetPendingAction(target, request.WithItemActionReservation != 0, true, request.OverrideActionAnimation);
        }
        if (QVOstrakItemAction* pending = PendingAction.Get())
        {
            if (pending->HasTag("UseEntrance"))
            {
                // The side on which the entrance lies, seen from the scene's centre: 1 for right,
                // -1 for left. The way has to leave in that direction.
                const float centreX = gOstrakScene ? gOstrakScene->GetSceneCenter().x : 0.0f;
                const float ownerX = pending->GetOwner() ? pending->GetOwner()->GetGlobalPosition().x : 0.0f;
                const float side = centreX < ownerX ? 1.0f : -1.0f;
                // Takes points off the end until the last step heads outwards, so that the points
                // added below do not follow a step in the opposite direction.
                while (Path.Size() > 1)
                {
                    const float dx = Path[Path.Size() - 1].Position.x - Path[Path.Size() - 2].Position.x;
                    const float direction = dx >= 0.0f ? 1.0f : -1.0f;
                    if (direction == side)
                        break;
                    Path.Remove(Path.Size() - 1);
                }
                // With a single point left behind him, seen in the outward direction, his own x is
                // used, which spares him a step back before leaving.
                const float ownX = GetPosition().x;
                if (Path.Size() == 1 && (centreX < ownerX) == (Path[0].Position.x < ownX))
                    Path[0].Position.x = ownX;
                // Prolongs the way outwards by 15 points one unit apart: from a last point at 18
                // on the right side they stand at 19, 20 and so on up to 33.
                for (int i = 0; i < 15; ++i)
                {
                    OstrakPathPoint point = Path[Path.Size() - 1];
                    point.Position.x += side;
                    Path.Add(point);
                }
            }
            // Unless the action is tagged otherwise, the last point is moved exactly onto the
            // requested place. This comes after the entrance points, so it acts on the last of
            // those.
            ExactPositionRequired = pending->HasTag("NoExactPositionRequired") ? 0 : 1;
            Destination = request.Destination;
            OstrakPathPoint& last = Path[Path.Size() - 1];
            if (ExactPositionRequired)
                last.Position = request.Destination.v[3];
            FinalPoint = last.Position;
            last.Flags |= OSTRAKPATHPOINT_FINAL;
        }
        if (request.ExactDestination && Path.Size() > 0)
            Path[Path.Size() - 1].Position = request.Destination.v[3];
        if (shelter)
            shelter->SmoothPath(Path);
        // The flag is tested on the last point as smoothing left it; the way is extended only if
        // that is still the final point of the action.
        if (Path.Size() > 0 && (Path[Path.Size() - 1].Flags & OSTRAKPATHPOINT_FINAL) &&
            HasTag(PendingAction.Get(), "CheckPath"))
            ExtendPathPastDoor();
        // The path ends within 0.3 of where the search started, so the points between would be a
        // round trip. Only the end is kept, and an index further along is brought back to it.
        if (Path.Size() > 1 && DistanceSquaredXZ(Path[Path.Size() - 1].Position, start) < 0.09f)
        {
            while (Path.Size() > 1)
                Path.Remove(0);
            if (PathIndex > 0)
                PathIndex = 0;
        }
        // Still on the special link (not turned back on it): the way goes on
        // from the link's end once its movement has brought him there.
        if (onSpecialLink && !climbingTurn && PathIndex < 0 &&
            (Path[0].LinkIndex != specialPoint.LinkIndex || Path[0].LinkType != specialPoint.LinkType))
        {
            // The link no longer ends the way, so it loses the final mark, and its remaining
            // distance is rebuilt: a next point with 4 left and 1.5 away gives 5.5. If the path
            // already begins with the same link, nothing is inserted and only the index is set.
            specialPoint.Flags &= ~OSTRAKPATHPOINT_FINAL;
            specialPoint.RemainingDistance =
                Path[0].RemainingDistance + std::sqrt(DistanceSquaredXZ(specialPoint.Position, Path[0].Position));
            Path.Insert(0, specialPoint);
        }
        if (onSpecialLink && !climbingTurn && PathIndex < 0)
            PathIndex = 0;
        if (request.KeepCurrentAction)
            SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
    }

    // After an empty path the character's own position is the final one, so the caller gets a
    // usable place in either case.
    request.FinalPosition = Path.Size() > 0 ? Path[Path.Size() - 1].Position : GetPosition();
    FaceDirectionOnArrival = request.FaceDirectionOnArrival;
    if (FaceDirectionOnArrival)
        ArrivalFacing = request.Destination.v[2];
    // The wish alone is not enough; without a current action there is nothing to keep.
    KeepCurrentAction = request.KeepCurrentAction && CurrentAction.Get() ? 1 : 0;
    request.PathFound = 1;
    PreviousAction.Reset();
    if (self && self == gOstrakGameDelegate.GetFocusData()->GetSelected())
        LogPath(self->GetName().GetTextSafe());
}

void OstrakNewMovementComponent::LogPath(const char* name) const
{
    // The selected dweller's way: each point's link class and position.
    static const char* const LINK_NAMES[] = {"Simple", "Stairs", "Ladder", "EdgeLeft", "EdgeRight",
                                             "Hole",   "DoorIn", "DoorOut", "SimpleNonStop"};
    // At most 32 points are written. The link class is the index into the names, so their order
    // has to follow the class values; a class outside the table is shown as Other.
    std::string line;
    for (int i = 0; i < Path.Size() && i < 32; ++i)
    {
        const int32_t link = Path[i].LinkType;
        const int32_t count = static_cast<int32_t>(sizeof(LINK_NAMES) / sizeof(LINK_NAMES[0]));
        char point[96];
        std::snprintf(point, sizeof(point), "%s%s (%.1f, %.1f)", i ? ", " : "",
                      link >= 0 && link < count ? LINK_NAMES[link] : "Other",
                      double(Path[i].Position.x), double(Path[i].Position.z));
        line += point;
    }
    GameConsole::Print(1, 4, "Dweller %s walks the path %s", name, line.c_str());
}

// Replaces the pending action together with its reservation. The old reservation goes before the
// new one is added, so setting the same action again does not reserve it twice. With releaseOld
// false the component merely forgets its claim, and the reservation remains on the old action.
void OstrakNewMovementComponent::SetPendingAction(QVOstrakItemAction* action, bool reserve, bool releaseOld,
                                                  const NameString& animationOverride)
{
    Entity* self = GetGameEntity();
    if (PendingActionReserved)
    {
        if (releaseOld)
            if (QVOstrakItemAction* old = PendingAction.Get())
                old->RemoveReservation(self);
        PendingActionReserved = 0;
    }
    PendingAction = SafePointer<QVOstrakItemAction>(action);
    PendingActionName = animationOverride;
    if (reserve && action)
    {
        action->AddReservation(self);
        PendingActionReserved = 1;
    }
    if (action)
    {
        if (action->HasTag("BlockOwner") && action->GetOwner())
            action->GetOwner()->AddTag(NameString("BlockOwner"));
    }
    else if (OstrakGameEntity* entity = GetGameEntity())
        entity->RemoveTag(NameString("BlockOwner"));
}

// Looks for a free node to the left and right of the path's end and leads the path there. It tries
// up to four places on each side, 0 to 3 units away, and leaves the path unchanged if neither side
// yields a node.
void OstrakNewMovementComponent::AvoidReservedDestination(Entity* target)
{
    if (Path.Size() == 0)
        return;
    const Vector p = Path[Path.Size() - 1].Position;
    float range = -1.0f;
    if (target)
    {
        const float d = DistanceSquaredXZ(p, target->GetGlobalPosition());
        // Only a target more than 2.1 away limits the search. The value is a squared distance
        // measured from the path's end: with 5 it becomes 5.01, so the places at 0, 1 and 2 pass
        // and the one at 3, squared 9, is skipped.
        if (d > 4.41f)
            range = d + 0.01f;
    }
    OstrakGameEntity* self = GetGameEntity();

    struct Search
    {
        DynArray<int32_t> Chain;
        int32_t Result = -1;
    };
    Search searches[2];
    for (int s = 0; s < 2; ++s)
    {
        const float direction = s == 0 ? -1.0f : 1.0f;
        Search& search = searches[s];
        for (int i = 0; i < 4; ++i)
        {
            const Vector probe(p.x + direction * float(i), p.y, p.z, float(i + 1));
            if (range >= 0.0f && DistanceSquaredXZ(probe, p) > range)
                continue;
            if (target && self)
            {
                // The character is asked whether the target can be in range from near this place.
                // A refusal skips the place but not the side, so one further out may still do.
                OstrakCanBeInRangeRecord inRange;
                inRange.Target = target;
                inRange.Position = Vector(probe.x + direction, probe.y, probe.z + 2.0f, probe.w + 1.0f);
                inRange.Range = -1.0f;
                inRange.Answer = 0;
                self->Host.SendEvent(OSTRAK_EVENT_CANBEINRANGE, &inRange, true);
                if (!inRange.Answer)
                    continue;
            }
            OstrakWalkingNode reached;
            int32_t steps = 0;
            int32_t nodeIndex = -1;
            LookAhead(1, Vector(direction, 0.0f, 0.0f, 1.0f), &reached, &steps, &probe, &nodeIndex);
            // No node is reached in this direction, so places further out on this side are not
            // tried.
            if (nodeIndex < 0)
                break;
            // Occupied nodes are recorded as well, since the way to the free node leads over them.
            // A node he has reserved himself counts as free.
            search.Chain.Add(nodeIndex);
            if (ReservedNodesVector[nodeIndex] == 0 || nodeIndex == ReservedNodeIndex)
            {
                search.Result = nodeIndex;
                break;
            }
        }
    }
    Ostrak* shelter = GetShelter();
    if (!shelter)
        return;
    int winner = -1;
    if (searches[0].Result >= 0 && searches[1].Result >= 0)
    {
        const float left = std::fabs(shelter->GetNode(searches[0].Result).Position[0] - p.x);
        const float right = std::fabs(shelter->GetNode(searches[1].Result).Position[0] - p.x);
        // The nearer node along x wins; at equal distance it is the left one.
        winner = right < left ? 1 : 0;
    }
    else if (searches[0].Result >= 0)
        winner = 0;
    else if (searches[1].Result >= 0)
        winner = 1;
    if (winner < 0)
        return;

    const Search& chosen = searches[winner];
    DynArray<OstrakPathPoint> saved;
    for (int32_t node : chosen.Chain)
    {
        // Points already walked lie before PathIndex and are not cut.
        const int from = PathIndex > 0 ? PathIndex : 0;
        for (int i = from; i < Path.Size(); ++i)
        {
            if (Path[i].NodeIndex != node)
                continue;
            // If the way already passes this node, it is cut there, so he does not walk past and
            // come back. With A, B, C and C taken, a chain of C and B first replaces C, then cuts
            // at B, leaving A, B.
            for (int k = i; k < Path.Size(); ++k)
                saved.Add(Path[k]);
            while (Path.Size() > i)
                Path.Remove(Path.Size() - 1);
            break;
        }
        OstrakPathPoint point;
        for (const OstrakPathPoint& old : saved)
            if (old.NodeIndex == chosen.Result)
            {
                point = old;
                break;
            }
        const OstrakWalkingNode& graphNode = shelter->GetNode(node);
        point.Position = Vector(graphNode.Position[0], graphNode.Position[1], graphNode.Position[2], 1.0f);
        point.NodeIndex = chosen.Result;
        Path.Add(point);
    }
    // The new end is about 0.3 or less from where he stands, so the points leading there and back
    // are dropped and only the end remains.
    if (Path.Size() > 1 && DistanceSquaredXZ(Path[Path.Size() - 1].Position, GetPosition()) <= 0.1f)
    {
        while (Path.Size() > 1)
            Path.Remove(0);
        if (PathIndex >= 0)
            PathIndex = 0;
    }
}

// Moves the end of a path that stops close to a door further away from it. Destination and
// FinalPoint are changed along with the path, so all three agree on the new end.
void OstrakNewMovementComponent::ExtendPathPastDoor()
{
    Ostrak* shelter = GetShelter();
    if (!shelter || Path.Size() == 0)
        return;
    Entity* door = nullptr;
    // The loop does not stop at the first hit: the last door on the part still to be walked is the
    // one that matters for the end point.
    for (int i = PathIndex > 0 ? PathIndex : 0; i < Path.Size(); ++i)
    {
        if (Path[i].NodeIndex < 0)
            continue;
        const OstrakNodeRecord* record = shelter->GetNodeRecordIfAny(static_cast<uint32_t>(Path[i].NodeIndex));
        if (record && record->Door.Get())
            door = record->Door.Get();
    }
    if (!door)
        return;
    const Vector doorPosition = door->GetGlobalPosition();
    OstrakPathPoint point = Path[Path.Size() - 1];
    // An end 1.25 or more from the door is far enough away already.
    if (std::sqrt(DistanceSquaredXZ(doorPosition, point.Position)) >= 1.25f)
        return;
    // Doubles the distance to the door along x, on the side where the end lies: door at 10 and end
    // at 11 give 12. Height and depth stay as they were.
    point.Position.x = 2.0f * point.Position.x - doorPosition.x;
    Path.Add(point);
    Destination.v[3] = point.Position;
    FinalPoint = point.Position;
}
