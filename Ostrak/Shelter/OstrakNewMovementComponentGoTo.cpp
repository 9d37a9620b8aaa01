// Go-to requests and path preparation of OstrakNewMovementComponent: the
// least form (a plain path search and the start of the walk).
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"

#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

void OstrakNewMovementComponent::GoTo(MovementRequest& request)
{
    GamepadDriven = request.GamepadDriven;
    request.PathFound = 0;
    if (Blocked)
        return;
    Ostrak* shelter = GetShelter();
    if (!shelter)
        return;
    DynArray<OstrakPathPoint> path;
    const Vector from = GetPosition();
    const Vector to = request.Destination.v[3];
    if (!shelter->FindPath(from, to, path, request.IgnoreMask | AddIgnoreMask, request.GoalMustBeStandable != 0,
                           nullptr, request.MaskCostMultiplier, nullptr, request.PreferredGoalNode, nullptr) ||
        path.Size() == 0)
        return;
    shelter->SmoothPath(path);
    path[path.Size() - 1].Flags |= OSTRAKPATHPOINT_FINAL;
    Path = path;
    Destination = request.Destination;
    MoveMode = static_cast<int32_t>(request.MoveMode);
    DoorMode = static_cast<int32_t>(request.DoorMode);
    MayUseDoors = request.MayUseDoors;
    DistanceToStop = request.DistanceToStop;
    ExactPositionRequired = request.ExactDestination;
    FaceDirectionOnArrival = request.FaceDirectionOnArrival;
    ArrivalFacing = request.Destination.v[2];
    FinalPoint = Path[Path.Size() - 1].Position;
    SetPendingAction(request.TargetAction, request.WithItemActionReservation != 0, true,
                     request.OverrideActionAnimation);
    PathIndex = -1;
    PreviousLinkClass = -1;
    MovingMarker = 1;
    StopRequested = 0;
    if (MovementState == OSTRAKMOVEMENTSTATE_IDLE || MovementState == OSTRAKMOVEMENTSTATE_WAITFORLINK)
        SetMovementState(OSTRAKMOVEMENTSTATE_NEXTLINK);
    else if (MovementState == OSTRAKMOVEMENTSTATE_WALK)
        BeginLink(true);
    ReserveNode(Path[Path.Size() - 1].NodeIndex);
    request.PathFound = 1;
    request.FinalPosition = FinalPoint;
}

void OstrakNewMovementComponent::SetPendingAction(QVOstrakItemAction* action, bool reserve, bool releaseOld,
                                                  const NameString& animationOverride)
{
    QVOstrakItemAction* old = PendingAction.Get();
    if (old && releaseOld && PendingActionReserved && old != action)
        old->RemoveReservation(GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr);
    PendingAction = action;
    PendingActionName = action ? animationOverride : NameString();
    PendingActionReserved = 0;
    if (action && reserve && GetMyHost())
    {
        action->AddReservation(GetMyHost()->GetOwnerEntity());
        PendingActionReserved = 1;
    }
}

void OstrakNewMovementComponent::AvoidReservedDestination(Entity*) {}

void OstrakNewMovementComponent::ExtendPathPastDoor() {}
