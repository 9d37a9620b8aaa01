// Smart items and item actions: finding and running an item's tree, the result
// of the last item action, actions run by a decorator, consuming items,
// blocking a target and listening to the guitar. Property tables in
// OstrakBTTaskSmartItems.cpp; until their logic lands the tasks keep the task
// layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Ostrak/Tasks/OstrakBTTaskItems.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Action; base BTTaskOstrakFindItem: besides the two properties below, the
// node's data holds the class level of BTTaskOstrakFindItem with all its
// properties and its class version 2, in the order of class levels of
// Searches for smart items within the defined ranges, taking only those that
// this character can start; when it finds one, it runs that item's smart tree;
// otherwise it fails. Its constructor is that of BTTaskOstrakFindItem except
// that ActionTag defaults to "TreeItem".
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
