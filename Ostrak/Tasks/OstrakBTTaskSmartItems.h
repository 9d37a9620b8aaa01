// Smart items and item actions: finding and running an item's tree, the result
// of the last item action, actions run by a decorator, consuming items,
// blocking a target and listening to the guitar. Property tables in
// OstrakBTTaskSmartItems.cpp; until their logic lands the tasks keep the task
// layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskItems.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// The item search (its settings, data and version are the base class's),
// taking only smart items this character can start, then running the tree
// of the one found; fails when none is found. It looks for tree items
// ("TreeItem") where the plain search looks for any action.
class BTTaskOstrakEntityFindAndRunSmartItem : public BTTaskOstrakFindItem
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityFindAndRunSmartItem)

public:
    BTTaskOstrakEntityFindAndRunSmartItem() { ActionTag = NameString("TreeItem"); }

    bool DebugLog = false;
    bool AvoidPreviousItem = false;
};

// Checks the result of the item action performed last and succeeds or fails
// accordingly; while an action runs, the node keeps running until that action
// ends.
class BTTaskOstrakEntityCheckLastItemActionResult : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckLastItemActionResult)

public:
    static const char* const ResultToCheckNames[];

    uint32_t ResultToCheck = 0;
};

// Runs an action on the entity for as long as the decorator runs, with the
// current target as the action's user; never fails. Reads the target.
class BTTaskOstrakEntityRunActionDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityRunActionDecorator)

public:
    NameString ActionName;
};

// Makes the target consume the given item, such as medicine, bandages or food;
// always succeeds. Reads the target.
class BTTaskOstrakEntityMakeTargetConsumeItem : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityMakeTargetConsumeItem)

public:
    NameString ItemName;
};

// Blocks or unblocks the character set as the target; always succeeds. Reads
// the target.
class BTTaskOstrakEntityBlockTarget : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityBlockTarget)

public:
    bool Block = true;
    bool StopMovement = false;
};

// Checks whether the target plays the guitar and whether this entity can
// listen to it, taking the playing skill into account. When the guitar playing
// ends while the subtree runs, the subtree is interrupted with FAILURE. Reads
// the target.
class BTTaskOstrakEntityCanListenToGuitarPlayDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCanListenToGuitarPlayDecorator)
};
