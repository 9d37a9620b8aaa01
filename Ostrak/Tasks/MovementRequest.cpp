/*
 * Puts a go-to order back to its starting values so that a record can be used again. The
 * constructor runs the same Reset after the in-class initialisers.
 */
#include "Ostrak/Tasks/MovementRequest.h"

MovementRequest::MovementRequest() { Reset(false); }

void MovementRequest::Reset(bool keepMoveMode)
{
    Destination = Matrix::ZERO;
    if (!keepMoveMode)
        MoveMode = 0;
    TargetAction = nullptr;
    GoalMustBeStandable = 0;
    MayUseDoors = 1;
    DoorMode = 7;
    IgnoreMask = 0;
    WithItemActionReservation = 0;
    DistanceToStop = 0.0f;
    // The avoidance names outlive a reset, but a factor of 1 leaves link costs unchanged.
    AvoidEntityCostMult = 1.0f;
    AvoidWalkingNodeCostMult = 1.0f;
    ControllerFlag1 = 0;
    FinalPosition.Set(0.0f, 0.0f, 0.0f, 1.0f);
    ControllerFlag2 = 0;
    CheckReturnPath = 0;
    AllowRunOnShortDistances = 0;
    PathFound = 0;
    PreferredGoalNode = -1;
    ResumeSimpleAnimation = 0;
    KeepCurrentAction = 0;
    IsChase = 0;
    SkipActionExecution = 0;
    KeepActionIfBusy = 0;
    ExactDestination = 0;
    OverrideActionAnimation = NameString();
    IgnoreDangerModules = 0;
    DistanceFromDwellerToDangerModule = 0.0f;
    // Negative because 0 already counts as a price for the IgnoreMask links.
    MaskCostMultiplier = -1.0f;
    RespectReservations = 0;
    ReservationTarget = nullptr;
    GamepadDriven = 0;
    FaceDirectionOnArrival = 0;
    Issued = 0;
}
