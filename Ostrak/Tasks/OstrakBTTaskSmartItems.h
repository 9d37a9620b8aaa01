// Smart items and item actions: finding and running an item's tree, the result
// of the last item action, actions run by a decorator, consuming items,
// blocking a target and listening to the guitar. Logic and property tables in
// OstrakBTTaskSmartItems.cpp. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Core/SimpleGUID.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskItems.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class Entity;
class QVOstrakItemAction;

// OSTRAK_EVENT_ISSMARTITEMIGNORED: whether the asking character may use the
// smart item, and how much it wants to. A character without an answer
// leaves the item ignored-off but not allowed, so it is never used.
struct OstrakSmartItemQuery
{
    Entity* Item = nullptr;  // not owned; valid during the call
    bool Ignored = false;
    bool Allowed = false;
    float Weight = 1.0f;
};

// The item search (its settings, data and version are the base class's),
// taking only smart items this character can start, then running the tree
// of the one found; fails when none is found. It looks for tree items
// ("TreeItem") where the plain search looks for any action.
class BTTaskOstrakEntityFindAndRunSmartItem : public BTTaskOstrakFindItem
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityFindAndRunSmartItem)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    bool IsBranchInterruptible(BehaviourTreeContext* context, int offset) const override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData) + sizeof(RunState)); }

    // Follows the base's own data. The runner is the entity running the
    // item's tree, destroyed when the run ends; the previous holder of the
    // "RunningItem" record is put back then.
    struct RunState
    {
        SafePointer<Entity> Runner;
        SafePointer<Entity> LastRun;
        SimpleGUID PreviousGUID;
    };
    RunState* GetRunState(BehaviourTreeContext* context, int offset) const;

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
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

public:
    static const char* const ResultToCheckNames[];

    uint32_t ResultToCheck = 0;
};

// Runs an action on the entity for as long as the decorator runs, with the
// current target as the action's user; never fails. Reads the target.
class BTTaskOstrakEntityRunActionDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityRunActionDecorator)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    // The action made at the start, removed by name at the finish.
    struct OwnData
    {
        QVOstrakItemAction* Action;  // owned by my actions list
        SimpleGUID User;
    };

public:
    NameString ActionName;
};

// Makes the target consume the given item, such as medicine, bandages or food;
// always succeeds. Reads the target.
class BTTaskOstrakEntityMakeTargetConsumeItem : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityMakeTargetConsumeItem)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

public:
    NameString ItemName;
};

// Blocks or unblocks the character set as the target; always succeeds. Reads
// the target.
class BTTaskOstrakEntityBlockTarget : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityBlockTarget)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

public:
    bool Block = true;
    bool StopMovement = false;
};

// Checks whether the target plays the guitar and whether this entity can
// listen to it, taking the playing skill into account. When the guitar playing
// ends while the subtree runs, the subtree is interrupted with FAILURE. Reads
// the target. The player listened to is kept per tree instance, so a second
// listener never redirects the first.
class BTTaskOstrakEntityCanListenToGuitarPlayDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCanListenToGuitarPlayDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    void OnContextRelease(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(SafePointer<Entity>)); }
};
