// Dangerous modules on the path and the character's position-conflict
// resolution. Property tables in OstrakBTTaskPathDanger.cpp; until their logic
// lands the tasks keep the task layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Checks whether a dangerous module (stairs, a ladder, a hole, an edge) next
// to which a dweller stands, within the given distance, lies on this entity's
// path. Writes the target (optional) and the position (optional).
class BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsDangerModuleOnMyPathDecorator)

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
    bool ResolvePositionConflicts = false;
};

// Applies the entity's position-conflict resolution setting around its
// subtree.
class BTTaskOstrakEntitySetResolvePositionConflictsDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySetResolvePositionConflictsDecorator)

public:
    bool ResolvePositionConflicts = false;
};
