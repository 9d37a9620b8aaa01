// An enemy's patrol: choosing the next node of its patrol path, changing the
// path, and acting on a patrol node. The path is the enemy's own
// (OstrakEnemyEntity::FindPatrolPath, by "CurrentPatrolPath"); a tree
// typically runs ChoosePatrolNode, a go-to to the node, then
// ExecutePatrolNode under the branch of the node's action. Logic and
// property tables in OstrakBTTaskPatrol.cpp. Game thread only.
#pragma once

#include <cstdint>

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
    // Fails without the current path or with a path of no nodes.
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    // Chooses and writes the node; ends at once.
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    bool RandomNode = false;
    bool AvoidPreviousNode = false;
    DynArray<NameString> GoToTags;

private:
    struct OwnData
    {
        // The index this node chose last for this entity; none: INT32_MAX.
        int32_t LastChosenIndex;
    };
};

// Makes PathName the enemy's active patrol path.
class BTTaskOstrakEntityEnemyChangePatrolPath : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityEnemyChangePatrolPath)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString PathName;
};

// Succeeds when the current patrol node's action is ActionName; can save one
// of the node's target items as the position or the target.
class BTTaskOstrakEntityEnemyExecutePatrolNode : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityEnemyExecutePatrolNode)

public:
    // Succeeds only when the chosen node lives and its action is ActionName.
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    // Picks one of the node's live item targets at random and saves it as
    // asked; ends at once.
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString ActionName;
    bool SaveItemTargetAsPosition = false;
    bool SaveItemTargetAsTarget = false;
    NameString TargetItemActionTag;
};
