// The player's orders and the gamepad: decorators that run their branch
// while an order of the player stands, or while the dweller is steered with a
// gamepad. Logic and property tables in OstrakBTTaskPlayerOrders.cpp.
// Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class Entity;

// Runs its branch while the player's attack order of one kind stands
// ("ForcedTarget" or "ForcedCloseCombatTarget"), staging the ordered entity;
// ends it when the order changes or, for close combat, is repeated. A branch
// that finishes consumes the order.
class BTTaskOstrakDwellerIsForcedTargetPresentDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakDwellerIsForcedTargetPresentDecorator)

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
    OSTRAK_DECLARE_TASK(BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator)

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
    OSTRAK_DECLARE_TASK(BTTaskOstrakDwellerIsControlledWithGamepad)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
};
