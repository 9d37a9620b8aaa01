// MovementRequest: a go-to order, the data of OSTRAK_EVENT_GOTOCELL (the
// movement component plans the path inside the event and writes PathFound
// and FinalPosition before the sender's call returns) and the record the
// dweller controller keeps under the blackboard's "ForcedDestination".
// Copies are deep (names and the tag list). Also the reposition order.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/Vector.h"

class Entity;
class QVOstrakItemAction;

struct MovementRequest
{
    // Empty names and tag list, then Reset (move mode cleared).
    MovementRequest();

    // Every field to its reset value except the two avoidance names, the
    // ignored tag list, the request counter and, when keepMoveMode, MoveMode.
    void Reset(bool keepMoveMode = false);

    // Where to go: the fourth row is the destination position, the third a
    // facing direction.
    Matrix Destination = Matrix::ZERO;
    // 0 walk, 1 run, 2 slow walk.
    uint32_t MoveMode = 0;
    // The item action to perform on arrival; not owned.
    QVOstrakItemAction* TargetAction = nullptr;
    // The goal edge must be of a Walkable link class; every writer sets it.
    uint8_t GoalMustBeStandable = 0;
    uint8_t MayUseDoors = 1;
    // 7 leave doors open, 16 close a door that was closed, 56 close all
    // doors; plus 512 to unlock locked doors.
    uint32_t DoorMode = 7;
    // Links of these masks are excluded, or priced by MaskCostMultiplier.
    uint32_t IgnoreMask = 0;
    uint8_t WithItemActionReservation = 0;
    float DistanceToStop = 0.0f;
    NameString AvoidEntityTag;
    float AvoidEntityCostMult = 1.0f;
    NameString AvoidWalkingNodeEntityTag;
    float AvoidWalkingNodeCostMult = 1.0f;
    // Set by the dweller controller for the player's orders.
    uint8_t ControllerFlag1 = 0;
    // Answer: where the character will end.
    Vector FinalPosition{0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t ControllerFlag2 = 0;
    // Walking nodes on which an entity with one of these tags stands are skipped.
    DynArray<NameString> IgnoreWalkingNodeEntityTags;
    // Accept only destinations with a way back (characters other than dwellers).
    uint8_t CheckReturnPath = 0;
    uint8_t AllowRunOnShortDistances = 0;
    // Answer: the movement component found a path.
    uint8_t PathFound = 0;
    // Handed to the pathfinder; -1 for none.
    int32_t PreferredGoalNode = -1;
    uint8_t ResumeSimpleAnimation = 0;
    uint8_t KeepCurrentAction = 0;
    // Set by the chase task.
    uint8_t IsChase = 0;
    // Do not perform the action on arrival.
    uint8_t SkipActionExecution = 0;
    uint8_t KeepActionIfBusy = 0;
    // The last point is moved onto the destination position.
    uint8_t ExactDestination = 0;
    // Replaces the target action's name in its animation names; empty: the
    // action's own name.
    NameString OverrideActionAnimation;
    // Avoid stairs, ladders and edges near a dweller (handed to the path query).
    uint8_t IgnoreDangerModules = 0;
    float DistanceFromDwellerToDangerModule = 0.0f;
    // 0 or more: links of IgnoreMask are priced by it instead of excluded.
    float MaskCostMultiplier = -1.0f;
    // Look for a destination node no other character reserved.
    uint8_t RespectReservations = 0;
    // The entity to stay near when avoiding a reserved node; not owned.
    Entity* ReservationTarget = nullptr;
    uint8_t GamepadDriven = 0;
    uint8_t FaceDirectionOnArrival = 0;
    // Set by the dweller controller when it issues a forced destination.
    uint8_t Issued = 0;
    // Raised by the dweller controller for every new forced destination;
    // 0 when made, kept by Reset.
    uint32_t RequestCounter = 0;
};

// The data of OSTRAK_EVENT_REPOSITION: the character slides to Position
// (walking when Walk) and faces Facing, then enters NextState (< 0: the
// current state stays).
struct OstrakRepositionRecord
{
    Vector Position{0.0f, 0.0f, 0.0f, 1.0f};
    Vector Facing{1.0f, 0.0f, 0.0f, 0.0f};
    int32_t NextState = -1;
    uint8_t Walk = 0;
    uint8_t PlaySlowWalk = 0;
    uint8_t KeepAction = 0;
};
