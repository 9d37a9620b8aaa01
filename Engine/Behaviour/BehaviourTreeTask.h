// The task layer: turns a node's raw operations (Execute, CheckCondition,
// Abort) into the five hooks a task author implements, in four forms:
//  - BTTaskBase: leaf tasks;
//  - BTTaskDecoratorBase: single-child decorators whose hooks gate the child
//    (their own OnUpdate runs once, when they start);
//  - BTTaskMonitoringDecoratorBase: decorators whose OnUpdate runs on every
//    tick and stops the child when it no longer answers RUNNING;
//  - BTTaskCompositeBase: composites whose OnUpdate drives their children.
// None is a reflected class of its own: every task class registers
// "BehaviourNode" as its base.
//
// Per-run data: the block header (State -1 not running, 1 running; a
// composite's State is its running child's position) and, from byte 32 on,
// the class's own fields. OnFinish runs exactly once after every OnStart
// that returned RUNNING: aborted when an interrupt request or the context's
// release ends the task.
#pragma once

#include "Engine/Behaviour/BehaviourTree.h"

class BTTaskBase : public BehaviourNode
{
public:
    // The hooks, in their fixed order.
    virtual BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset);
    virtual void OnConditionRejected(BehaviourTreeContext* context, int offset);
    virtual BehaviourStatus OnStart(BehaviourTreeContext* context, int offset);
    virtual BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset);
    virtual void OnFinish(BehaviourTreeContext* context, int offset, bool aborted);

    BehaviourStatus Execute(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus CheckCondition(BehaviourTreeContext* context, int offset) override;
    void Abort(BehaviourTreeContext* context, int offset) override;
    bool IsBranchInterruptible(BehaviourTreeContext* context, int offset) const override;
    void InitContextData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + 1; }

    // The State of the node's block; -1 without a block. Inline: every
    // Execute and CheckCondition asks it.
    int32_t GetState(BehaviourTreeContext* context, int offset) const
    {
        const BehaviourNodeData* data = GetNodeData(context, offset);
        return data ? data->State : -1;
    }
    void SetState(BehaviourTreeContext* context, int offset, int32_t state) const
    {
        if (BehaviourNodeData* data = GetNodeData(context, offset))
            data->State = state;
    }

protected:
    // Request handling of step 1 of every Execute: a request that reaches a
    // node that may not be interrupted is cleared.
    void FilterInterruptRequest(BehaviourTreeContext* context) const;
};

class BTTaskDecoratorBase : public BTTaskBase
{
public:
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    BehaviourStatus Execute(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus CheckCondition(BehaviourTreeContext* context, int offset) override;
    bool IsBranchInterruptible(BehaviourTreeContext* context, int offset) const override;
    BehaviourNode* GetChild(BehaviourTreeContext* context, int offset, int index) const override;
    int GetChildCount(BehaviourTreeContext* context, int offset) const override;
    void ResetContextData(BehaviourTreeContext* context, int offset) override;
    void FreeChildOrder(BehaviourTreeContext* context, int offset) override;
    // The new child takes the decorator's place above its current child.
    bool InsertChild(BehaviourNode* child) override;
    bool AddChild(BehaviourNode* child) override;

protected:
    // Ends the decorator: State -1, OnFinish (false), the status.
    BehaviourStatus Finish(BehaviourTreeContext* context, int offset, BehaviourStatus status);
    // Runs the child (position 0): RUNNING keeps the decorator running.
    BehaviourStatus RunChild(BehaviourTreeContext* context, int offset);
    // The child's Execute; the change-property decorator puts its speakers around it.
    virtual BehaviourStatus ExecuteChild(BehaviourTreeContext* context, int offset, BehaviourNode* child);

private:
    bool PlaceAboveChild(BehaviourNode* child);
};

class BTTaskMonitoringDecoratorBase : public BTTaskDecoratorBase
{
public:
    BehaviourStatus Execute(BehaviourTreeContext* context, int offset) override;
};

class BTTaskCompositeBase : public BTTaskBase
{
public:
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override = 0;

    BehaviourStatus Execute(BehaviourTreeContext* context, int offset) override;
    // The enabled children in their order. Final and inline: the composites'
    // loops ask them for every child they look at.
    BehaviourNode* GetChild(BehaviourTreeContext* context, int offset, int index) const final
    {
        return GetOrderedChild(context, offset, index);
    }
    int GetChildCount(BehaviourTreeContext* context, int offset) const final
    {
        return GetOrderedChildCount(context, offset);
    }
    void ResetContextData(BehaviourTreeContext* context, int offset) override;
    void FreeChildOrder(BehaviourTreeContext* context, int offset) override;

protected:
    // Whether child i (a position among the enabled children) may start now.
    bool IsChildReady(BehaviourTreeContext* context, int offset, int index)
    {
        BehaviourNode* child = GetChild(context, offset, index);
        return child && child->CheckCondition(context, offset) == BEHAVIOUR_SUCCESS;
    }
    BehaviourStatus RunChild(BehaviourTreeContext* context, int offset, int index)
    {
        BehaviourNode* child = GetChild(context, offset, index);
        return child ? child->Execute(context, offset) : BEHAVIOUR_FAILURE;
    }
};
