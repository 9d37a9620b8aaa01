// Dangerous modules on the path and the character's position-conflict
// resolution. Logic and property tables in OstrakBTTaskPathDanger.cpp. Game
// thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SimpleGUID.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Checks whether a dangerous module (stairs, a ladder, a hole, an edge) next
// to which a dweller stands, within the given distance, lies on this entity's
// path. Writes the target (optional) and the position (optional).
class BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    void OnConditionRejected(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void InitContextData(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }
    // Whether passages of the walking-link class (0 to 8) count as dangerous.
    bool IsDangerous(uint32_t linkClass) const;

    // The module found by the last passing check and the staging kept for a
    // rejected branch, by GUID: entities may go between check and start.
    struct OwnData
    {
        SimpleGUID Module;
        SimpleGUID SavedTarget;  // null: nothing staged over a target
        AIDestination SavedDestination;
    };

public:
    bool SaveModuleAsTargetAndPosition = false;
    float DistanceFromModuleToDweller = 2.0f;
    bool InvertCondition = false;
    bool IsStairsDanger = false;
    bool IsEdgeLeftDanger = false;
    bool IsEdgeRightDanger = false;
    bool IsHoleDanger = false;
    bool IsLadderDanger = false;
};

// Sets the entity's position-conflict resolution.
class BTTaskOstrakEntitySetResolvePositionConflicts : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySetResolvePositionConflicts)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

public:
    bool ResolvePositionConflicts = false;
};

// Applies the entity's position-conflict resolution setting around its
// subtree.
class BTTaskOstrakEntitySetResolvePositionConflictsDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySetResolvePositionConflictsDecorator)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;

public:
    bool ResolvePositionConflicts = false;
};
