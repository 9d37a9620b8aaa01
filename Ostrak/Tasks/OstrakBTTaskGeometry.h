// Target geometry and destinations: distances to the target and their change,
// remembered targets, the movement path, floors, weapon range and the action
// set on the position. Distances are measured in the x-z plane; the target
// is "ConditionAttackTarget" in condition checks and "AttackTarget" after
// the start. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"

class QVOstrakItemAction;
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class OstrakGameEntity;

// Whether the character's body (its collidable child) should turn to see x
// from fromX: its forward axis has no sideways part, or points away from x.
// False without a body.
bool IsFacingAwayFrom(const OstrakGameEntity& character, float fromX, float x);

// Sets the action to perform on an item from memory. When no item is
// remembered under the given name, or the item has no action with the given
// tag, the node fails and sets nothing; otherwise it sets the position with
// the action and succeeds. Reads the remembered entities and the target
// (optional); writes the position with the action.
class BTTaskOstrakEntitySetDestinationAction : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySetDestinationAction)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    NameString RememberedItemName;
    NameString ActionTag;
    NameString OverrideActionAnimation;

private:
    struct OwnData
    {
        QVOstrakItemAction* Action;  // plain: chosen in the check, used at start
    };
};

// Saves in the blackboard the distance from this entity (or from a remembered
// entity) to the target, for later distance-change tests. Fails when there is
// no target (or no remembered entity, when one is asked for); otherwise
// succeeds. Reads the target; writes the saved distance.
class BTTaskOstrakEntitySaveDistanceToTarget : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySaveDistanceToTarget)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString RememberedInsteadOfMeName;
};

// Checks how the distance from this entity (or from a remembered entity) to
// the target has changed since the base distance was saved by
// BTTaskOstrakEntitySaveDistanceToTarget. Reads the target, the saved distance
// and the remembered entities (optional).
class BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckDistanceToTargetChangeDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    // Whether a change x of the distance holds the relation for the distance d.
    static bool Holds(uint32_t relation, float x, float d);

    float Distance = 10.0f;
    uint32_t Relation = 0;
    NameString RememberedInsteadOfMeName;
};

// Checks whether the target is remembered under any name; without a target the
// node fails. Reads the target and the remembered entities.
class BTTaskOstrakEntityIsTargetRememberedDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsTargetRememberedDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
};

// Checks whether the target lies on this entity's current movement path;
// without a target the node fails. Reads the target.
class BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
};

// Checks whether the target is on the same floor as this entity; without a
// target the node fails. Reads the target.
class BTTaskOstrakEntityCheckIfTargetIsOnSameFloorDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckIfTargetIsOnSameFloorDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
};

// Checks whether the position meets the given conditions. Reads the position.
class BTTaskOstrakCheckPositionDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCheckPositionDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    DynArray<NameString> ExcludeRoomsWithEntityTags;
};

// Checks whether the target is within the range of the weapon in hand; without
// a target the node always fails. Reads the target.
class BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    bool FailOnNoWeapon = false;
    bool BreakOnConditionChange = false;
};

// While its subtree runs, the entity turns towards the target automatically;
// always succeeds. Reads the target.
class BTTaskOstrakEntityRotateTowardsTargetDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityRotateTowardsTargetDecorator)

public:
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
};
