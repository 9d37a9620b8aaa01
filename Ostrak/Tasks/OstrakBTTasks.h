// The game's behaviour-tree tasks: the task classes that the characters'
// trees are made of, and what they share.
//
// A task runs for the character that owns the tree: the context's Owner is
// the character's behaviour-tree entity, whose parent is the OstrakGameEntity.
// Tasks reach its AI blackboard (OstrakAIBlackboardRecords.h), send game
// events to its components and read its position. All per-run state lives in
// the node's block of the context, never in the node.
//
// Every class is registered, in its fixed order, by OstrakBTTasks.cpp; the
// tasks' own behaviour lives in one file per family (OstrakBTTaskGoTo.cpp...).
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"

class AIBlackboard;
class Entity;
class OstrakGameEntity;
class OstrakSoundEntry;
struct MovementRequest;

namespace OstrakBTTask
{
// The character the tree runs for, or null (no owner, or an owner that is
// not a game entity's tree).
OstrakGameEntity* GetCharacter(BehaviourTreeContext* context);
// The character's blackboard, or null.
AIBlackboard* GetBlackboard(BehaviourTreeContext* context);
// The character's position; where the character's own movement is measured,
// the position of its collidable child (the character's own without one).
Vector GetPosition(const Entity* entity);
Vector GetMovingPosition(OstrakGameEntity* character);
// Squared distance in the x-z plane.
float DistanceSquaredXZ(const Vector& a, const Vector& b);

// A bound enumeration reads its speaker value by name ("Run") or by number.
uint32_t ReadBoundEnum(const BehaviourNode* node, BehaviourTreeContext* context, const char* propertyName,
                       const char* const* names, uint32_t own);
NameString ReadBoundName(const BehaviourNode* node, BehaviourTreeContext* context, const char* propertyName,
                         const NameString& own);
// A bound name list reads its speaker value split at each ','.
DynArray<NameString> ReadBoundNameList(const BehaviourNode* node, BehaviourTreeContext* context,
                                       const char* propertyName, const DynArray<NameString>& own);
}  // namespace OstrakBTTask

// Moves the character to "GoToDestination" (performing the destination's
// action on arrival unless told not to), or stops it where it can stop. The
// only sender of OSTRAK_EVENT_GOTOCELL among the tasks.
class BTTaskOstrakEntityGoTo : public BTTaskBase
{
    RTTI_DECLARE_CLASS(BTTaskOstrakEntityGoTo)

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
    RTTI_DECLARE_CLASS(BTTaskOstrakEntityChaseTarget)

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

// Runs its branch while the player's attack order of one kind stands
// ("ForcedTarget" or "ForcedCloseCombatTarget"), staging the ordered entity;
// ends it when the order changes or, for close combat, is repeated. A branch
// that finishes consumes the order.
class BTTaskOstrakDwellerIsForcedTargetPresentDecorator : public BTTaskMonitoringDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskOstrakDwellerIsForcedTargetPresentDecorator)

public:
    enum : uint32_t
    {
        TARGET_SHOOT = 0,
        TARGET_CLOSE_COMBAT = 1,
    };
    static const char* const TargetTypeNames[];

    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    void OnConditionRejected(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    uint32_t TargetType = TARGET_SHOOT;
    bool CheckMoveMode = false;
    uint32_t AcceptedMoveMode = 0;

private:
    struct OwnData
    {
        Entity* ForcedEntity;          // plain: compared, never used
        Entity* SavedConditionTarget;  // plain: read back only while staging
        int32_t SetCount;
        int32_t MoveMode;
        uint8_t Started;
    };
    const char* OrderName() const;
};

// Runs its branch for each new move order of the player ("ForcedDestination"
// with a new RequestCounter), staging its destination; ends it when a newer
// order comes.
class BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator : public BTTaskMonitoringDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    void OnConditionRejected(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

private:
    struct OwnData
    {
        // The RequestCounter of the order last admitted.
        uint32_t LastRequest;
    };
};

// Admits its child when the character is (or, inverted, is not) the
// selected dweller steered with a gamepad.
class BTTaskOstrakDwellerIsControlledWithGamepad : public BTTaskDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskOstrakDwellerIsControlledWithGamepad)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
};

// Admits its branch when enough of what the character's sensors hear
// ("HearingTargets") and see ("SightTargets") passes its filters, stages the
// last target that passed and, on start, makes it the working target (or
// remembers it under a name); can break the branch when that target no
// longer passes.
class BTTaskOstrakEntitySensorConditionDecorator : public BTTaskMonitoringDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskOstrakEntitySensorConditionDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    void OnConditionRejected(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    int32_t AtLeastVisibleEnemies = 0;
    float MaxDistToVisibleEnemies = -1.0f;
    int32_t AtLeastHeardEnemies = 0;
    float MaxDistToHeardEnemies = -1.0f;
    bool SaveLastHeardPos = false;
    bool SaveLastSightedPos = false;
    bool OnlyActiveTargets = true;
    bool IgnoreCovers = false;
    NameString TargetTag;
    NameString SoundTag;
    bool BreakOnTargetOutOfRange = false;
    bool FirstTime = false;
    DynArray<NameString> AdditionalTargetTags;
    DynArray<NameString> ExcludeTargetTags;
    bool FilterOutDeadBodies = true;
    NameString SaveAsRememberedEntityName;
    bool SameGroupAsMine = false;
    bool FirstTimePerTarget = false;

private:
    // The filter settings of one evaluation, read through the bindings once.
    struct Settings;
    struct OwnData
    {
        // The noise chosen (plain: compared only) and its position then.
        OstrakSoundEntry* HeardNoise;
        Vector HeardPosition;
        int32_t HeardIndex;
        uint8_t HeardChosen;
        Entity* HeardSource;  // plain: compared, or used in the tick it was chosen
        Entity* SeenEntity;   // plain, as HeardSource
        int32_t SeenIndex;
        Entity* SavedConditionTarget;
        AIDestination SavedConditionDestination;
    };
    Settings ReadSettings(BehaviourTreeContext* context) const;
    // Stages a choice: saves the Condition values, then (without a memory
    // name) points them at the position and the entity.
    void Stage(AIBlackboard& board, OwnData& own, const Settings& settings, const Vector& position,
               Entity* entity) const;
};

// Waits a time drawn around WaitTime (WaitTime ± WaitTimeVar) of the
// gameplay clock, which stands still while the game is paused.
class BTTaskOstrakWait : public BTTaskBase
{
    RTTI_DECLARE_CLASS(BTTaskOstrakWait)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    float WaitTime = 1.0f;
    float WaitTimeVar = 0.25f;

private:
    struct OwnData
    {
        float Elapsed;
        float Duration;
        Time LastTime;  // the gameplay clock at the last start or update
    };
};

// Admits its child when the character (or its condition target) carries
// Tag, or, inverted, when it does not.
class BTTaskOstrakEntityCheckTagDecorator : public BTTaskDecoratorBase
{
    RTTI_DECLARE_CLASS(BTTaskOstrakEntityCheckTagDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString Tag;
    bool CheckTargetInsteadOfMe = false;
    bool InvertCondition = false;
};

// Puts Tag on the target ("AttackTarget"), or on the character itself, or
// takes it off.
class BTTaskOstrakEntityAddTagInTarget : public BTTaskBase
{
    RTTI_DECLARE_CLASS(BTTaskOstrakEntityAddTagInTarget)

public:
    enum : uint32_t
    {
        TAG_ADD = 0,
        TAG_REMOVE = 1,
        TAG_DO_NOTHING = 2,
    };
    static const char* const TaskNames[];

    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString Tag;
    uint32_t Task = TAG_ADD;
    bool UseMeInsteadOfTarget = false;
};
