// Target geometry and destinations: distances to the target and their change,
// remembered targets, the movement path, floors, weapon range and the action
// set on the position. Property tables in OstrakBTTaskGeometry.cpp; until
// their logic lands the tasks keep the task layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Sets the action to perform on an item from memory. When no item is
// remembered under the given name, or the item has no action with the given
// tag, the node fails and sets nothing; otherwise it sets the position with
// the action and succeeds. Reads the remembered entities and the target
// (optional); writes the position with the action.
class BTTaskOstrakEntitySetDestinationAction : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySetDestinationAction)

public:
    NameString RememberedItemName;
    NameString ActionTag;
    NameString OverrideActionAnimation;
};

// Saves in the blackboard the distance from this entity (or from a remembered
// entity) to the target, for later distance-change tests. Fails when there is
// no target (or no remembered entity, when one is asked for); otherwise
// succeeds. Reads the target; writes the saved distance.
class BTTaskOstrakEntitySaveDistanceToTarget : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySaveDistanceToTarget)

public:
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
    bool InvertCondition = false;
};

// Checks whether the target lies on this entity's current movement path;
// without a target the node fails. Reads the target.
class BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsTargetOnMyMovementPathDecorator)

public:
    bool InvertCondition = false;
};

// Checks whether the target is on the same floor as this entity; without a
// target the node fails. Reads the target.
class BTTaskOstrakEntityCheckIfTargetIsOnSameFloorDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckIfTargetIsOnSameFloorDecorator)
};

// Checks whether the position meets the given conditions. Reads the position.
class BTTaskOstrakCheckPositionDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCheckPositionDecorator)

public:
    DynArray<NameString> ExcludeRoomsWithEntityTags;
};

// Checks whether the target is within the range of the weapon in hand; without
// a target the node always fails. Reads the target.
class BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsTargetInWeaponsRangeDecorator)

public:
    bool FailOnNoWeapon = false;
    bool BreakOnConditionChange = false;
};

// While its subtree runs, the entity turns towards the target automatically;
// always succeeds. Reads the target.
class BTTaskOstrakEntityRotateTowardsTargetDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityRotateTowardsTargetDecorator)
};
