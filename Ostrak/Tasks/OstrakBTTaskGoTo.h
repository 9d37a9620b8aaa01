// Moving a character: going to the blackboard's position and chasing the
// target. Their logic is in OstrakBTTaskGoTo.cpp, beside their property tables.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class Entity;
class OstrakGameEntity;
struct MovementRequest;

// Moves the character to "GoToDestination" (performing the destination's
// action on arrival unless told not to), or stops it where it can stop. The
// only sender of OSTRAK_EVENT_GOTOCELL among the tasks.
class BTTaskOstrakEntityGoTo : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityGoTo)

public:
    enum : uint32_t
    {
        DOORS_LEAVE_OPEN = 0,
        DOORS_CLOSE_PREVIOUSLY_CLOSED = 1,
        DOORS_CLOSE_ALL = 2,
    };
    static const char* const DoorModeNames[];
    static const char* const MoveModeNames[];
    // FillMovementRequest's answer when the request is ready to send.
    static constexpr int REQUEST_READY = -1;

    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    // Builds the request from the properties and the blackboard: REQUEST_READY,
    // or RUNNING when a stop was requested instead, or SUCCESS when the
    // destination's instant action was begun in place.
    virtual int FillMovementRequest(MovementRequest& request, BehaviourTreeContext* context, int offset);

    uint32_t DoorMode = DOORS_LEAVE_OPEN;
    bool UnlockLockedDoors = false;
    uint32_t MoveMode = 0;
    bool InstantStop = false;
    bool PushToTarget = false;
    Vector StopOffset{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t IgnoreMask = 0;
    float MaskCostMultiplier = -1.0f;
    bool WithItemActionReservation = false;
    bool WaitForCompletion = true;
    float DistanceToStop = 0.0f;
    NameString AvoidEntityTag;
    float AvoidEntityCostMult = 10.0f;
    NameString AvoidWalkingNodeEntityTag;
    float AvoidWalkingNodeCostMult = 10.0f;
    bool FailOnPathNotFound = false;
    NameString IgnoreWalkingNodeEntityTag;
    bool CheckReturnPath = false;
    DynArray<NameString> AdditionalIgnoreWalkingNodeEntityTags;
    bool InheritAllGoToData = false;
    bool SkipActionExecution = false;
    bool FailWhenDestinationNotReached = false;
    bool IgnoreDangerModules = false;
    float DistanceFromDwellerToDangerModule = 0.0f;
    bool RespectReservations = false;
    bool RespectReservationsWithTarget = false;
    bool AllowRunOnShortDistances = false;

protected:
    struct OwnData
    {
        // The destination position of the request last sent.
        Vector Destination;
    };
    // The stop request (OSTRAK_EVENT_STOPMOVEMENTWHENPOSSIBLE); true once the
    // character has stopped.
    bool SendStopRequest(BehaviourTreeContext* context);
    // "AttackTarget"'s live entity, or null.
    static Entity* GetAttackTarget(BehaviourTreeContext* context);
};

// Follows "AttackTarget" (the entity it started with, even when the
// blackboard's target changes), re-issuing the move while the target walks
// away; "ChaseTarget" holds the entity while the chase runs.
class BTTaskOstrakEntityChaseTarget : public BTTaskOstrakEntityGoTo
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityChaseTarget)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    int FillMovementRequest(MovementRequest& request, BehaviourTreeContext* context, int offset) override;

private:
    // Where the target will stop, asked with the character's walking link.
    static Vector GetTargetStopPosition(OstrakGameEntity* character, Entity* target);
    // Sends the go-to towards the target's stop position.
    BehaviourStatus Approach(BehaviourTreeContext* context, int offset, OstrakGameEntity* character, Entity* target);
};
