// An enemy's patrol: choosing the next node of its patrol path, changing the
// path, and acting on a patrol node. Property tables in OstrakBTTaskPatrol.cpp.
// Their run-time logic is the patrol's own; until it lands they keep the
// task layer's hooks. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Sets "NextPatrolNode" and the position ("GoToDestination") to the next
// node of the active patrol path, the nearest one when the path starts.
class BTTaskOstrakEntityEnemyChoosePatrolNode : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityEnemyChoosePatrolNode)

public:
    bool RandomNode = false;
    bool AvoidPreviousNode = false;
    DynArray<NameString> GoToTags;
};

// Makes PathName the enemy's active patrol path.
class BTTaskOstrakEntityEnemyChangePatrolPath : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityEnemyChangePatrolPath)

public:
    NameString PathName;
};

// Succeeds when the current patrol node's action is ActionName; can save one
// of the node's target items as the position or the target.
class BTTaskOstrakEntityEnemyExecutePatrolNode : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityEnemyExecutePatrolNode)

public:
    NameString ActionName;
    bool SaveItemTargetAsPosition = false;
    bool SaveItemTargetAsTarget = false;
    NameString TargetItemActionTag;
};
