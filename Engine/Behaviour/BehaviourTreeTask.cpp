/*
 * Implements the state machines that turn Execute calls into task hooks, for leaves, decorators,
 * monitoring decorators and composites. All of them keep their progress in the context's data
 * block, where State -1 means not running, so the node objects hold no per-run state here. An
 * Execute first filters the interrupt request, then starts the task if it is idle, then updates it
 * or its child. Interrupt requests travel down through the shared context flag, and a leaf that
 * accepts one ends with FAILURE.
 */
#include "Engine/Behaviour/BehaviourTreeTask.h"

// ---------------------------------------------------------------------------
// BTTaskBase

BehaviourStatus BTTaskBase::OnCheckCondition(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // The defaults make a task that implements no hook pass its condition, start, and succeed
    // within the same Execute.
    return BEHAVIOUR_SUCCESS;
}

void BTTaskBase::OnConditionRejected(BehaviourTreeContext* context, int offset) { (void)context, (void)offset; }

BehaviourStatus BTTaskBase::OnStart(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_RUNNING;
}

BehaviourStatus BTTaskBase::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    return BEHAVIOUR_SUCCESS;
}

void BTTaskBase::OnFinish(BehaviourTreeContext* context, int offset, bool aborted)
{
    (void)context, (void)offset, (void)aborted;
}

// Clearing the flag affects the whole context: nodes below this one, and those ticked later, no
// longer see the request.
void BTTaskBase::FilterInterruptRequest(BehaviourTreeContext* context) const
{
    if (context->InterruptRequested && !IsInterruptible(context))
        context->InterruptRequested = false;
}

BehaviourStatus BTTaskBase::Execute(BehaviourTreeContext* context, int offset)
{
    if (!GetNodeData(context, offset))
        return BEHAVIOUR_FAILURE;
    FilterInterruptRequest(context);
    if (GetState(context, offset) == -1)
    {
        // Any answer other than RUNNING ends the task here. State is still -1 and OnFinish is not
        // called, so OnStart has to undo its own work before it refuses.
        const BehaviourStatus r = OnStart(context, offset);
        if (r != BEHAVIOUR_RUNNING)
            return r;
    }
    else if (context->InterruptRequested)
    {
        // On an interrupt OnFinish runs while State still shows the task as running; on a normal
        // end below, State is already -1 when OnFinish runs. A hook that reads State sees this
        // difference.
        OnFinish(context, offset, true);
        SetState(context, offset, -1);
        return BEHAVIOUR_FAILURE;
    }
    const BehaviourStatus r = OnUpdate(context, offset);
    if (r == BEHAVIOUR_RUNNING)
    {
        SetState(context, offset, 1);
        return BEHAVIOUR_RUNNING;
    }
    SetState(context, offset, -1);
    OnFinish(context, offset, false);
    return r;
}

// A task that is already running counts as ready without its hook being asked again.
BehaviourStatus BTTaskBase::CheckCondition(BehaviourTreeContext* context, int offset)
{
    if (GetState(context, offset) != -1)
        return BEHAVIOUR_SUCCESS;
    return OnCheckCondition(context, offset);
}

// State is not put back to -1, so the block still reads as running after the call.
void BTTaskBase::Abort(BehaviourTreeContext* context, int offset)
{
    if (GetState(context, offset) != -1)
        OnFinish(context, offset, true);
}

bool BTTaskBase::IsBranchInterruptible(BehaviourTreeContext* context, int offset) const
{
    if (!IsInterruptible(context))
        return false;
    const int32_t state = GetState(context, offset);
    // State doubles as a child position here. An empty composite that runs has State 1 with 0
    // children, and 1 >= 0 ends the question before a child is looked up.
    if (IsLeaf() || state == -1 || state >= GetChildCount(context, offset))
        return true;
    const BehaviourNode* child = GetChild(context, offset, state);
    return child ? child->IsBranchInterruptible(context, offset) : true;
}

void BTTaskBase::InitContextData(BehaviourTreeContext* context, int offset)
{
    if (BehaviourNodeData* data = GetNodeData(context, offset))
    {
        data->State = -1;
        // The pointer is overwritten, not released, so a block that already holds a child order
        // has to go through FreeChildOrder first.
        data->ChildOrder = nullptr;
        data->EnabledChildCount = 0;
    }
}

// ---------------------------------------------------------------------------
// BTTaskDecoratorBase

BehaviourStatus BTTaskDecoratorBase::OnUpdate(BehaviourTreeContext* context, int offset)
{
    (void)context, (void)offset;
    // RUNNING lets Execute go on to the child; any other answer from an override ends the
    // decorator before the child runs.
    return BEHAVIOUR_RUNNING;
}

// State is cleared before OnFinish, the same order as a leaf's normal end.
BehaviourStatus BTTaskDecoratorBase::Finish(BehaviourTreeContext* context, int offset, BehaviourStatus status)
{
    SetState(context, offset, -1);
    OnFinish(context, offset, false);
    return status;
}

BehaviourStatus BTTaskDecoratorBase::ExecuteChild(BehaviourTreeContext* context, int offset, BehaviourNode* child)
{
    return child->Execute(context, offset);
}

BehaviourStatus BTTaskDecoratorBase::RunChild(BehaviourTreeContext* context, int offset)
{
    BehaviourNode* child = GetChildCount(context, offset) > 0 ? GetChild(context, offset, 0) : nullptr;
    // A decorator without an enabled child still gets its OnFinish, because OnStart has already
    // succeeded by now.
    if (!child)
        return Finish(context, offset, BEHAVIOUR_FAILURE);
    const BehaviourStatus c = ExecuteChild(context, offset, child);
    if (c == BEHAVIOUR_RUNNING)
    {
        SetState(context, offset, 1);
        return BEHAVIOUR_RUNNING;
    }
    return Finish(context, offset, c);
}

BehaviourStatus BTTaskDecoratorBase::Execute(BehaviourTreeContext* context, int offset)
{
    if (!GetNodeData(context, offset))
        return BEHAVIOUR_FAILURE;
    FilterInterruptRequest(context);
    // Once running, only the child is ticked. An interrupt request is not handled here but left in
    // the context for the child, and the decorator ends when the child does.
    if (GetState(context, offset) != -1)
        return RunChild(context, offset);
    BehaviourStatus r = OnStart(context, offset);
    if (r != BEHAVIOUR_RUNNING)
        return r;
    r = OnUpdate(context, offset);
    if (r != BEHAVIOUR_RUNNING)
        return Finish(context, offset, r);
    return RunChild(context, offset);
}

// The decorator's own hook is asked first and the child only after it agrees. If the child then
// fails, OnConditionRejected tells the decorator that its agreement came to nothing, so it can
// take back what the hook did.
BehaviourStatus BTTaskDecoratorBase::CheckCondition(BehaviourTreeContext* context, int offset)
{
    if (GetChildCount(context, offset) == 0)
        return BEHAVIOUR_FAILURE;
    const BehaviourStatus r = OnCheckCondition(context, offset);
    if (r != BEHAVIOUR_SUCCESS)
        return r;
    BehaviourNode* child = GetChild(context, offset, 0);
    const BehaviourStatus c = child ? child->CheckCondition(context, offset) : BEHAVIOUR_FAILURE;
    if (c == BEHAVIOUR_FAILURE)
    {
        OnConditionRejected(context, offset);
        return BEHAVIOUR_FAILURE;
    }
    return c;
}

// A decorator's State of 1 is a flag and not a position. The base version would compare 1 with a
// child count of 1 and answer true without asking the child, so this one asks child 0 directly.
bool BTTaskDecoratorBase::IsBranchInterruptible(BehaviourTreeContext* context, int offset) const
{
    if (!IsInterruptible(context))
        return false;
    if (GetState(context, offset) == -1 || GetChildCount(context, offset) == 0)
        return true;
    const BehaviourNode* child = GetChild(context, offset, 0);
    return child ? child->IsBranchInterruptible(context, offset) : true;
}

BehaviourNode* BTTaskDecoratorBase::GetChild(BehaviourTreeContext* context, int offset, int index) const
{
    return GetOrderedChild(context, offset, index);
}

int BTTaskDecoratorBase::GetChildCount(BehaviourTreeContext* context, int offset) const
{
    return GetOrderedChildCount(context, offset);
}

void BTTaskDecoratorBase::ResetContextData(BehaviourTreeContext* context, int offset)
{
    BuildChildOrder(context, offset, true);
}

void BTTaskDecoratorBase::FreeChildOrder(BehaviourTreeContext* context, int offset)
{
    DeleteChildOrder(context, offset);
}

// With exactly one child the new node is wedged in between: D over A becomes D over B over A after
// adding B. With any other number of children it is placed in the usual way. The refusals come
// before any link is changed.
bool BTTaskDecoratorBase::PlaceAboveChild(BehaviourNode* child)
{
    if (Children.Size() != 1)
        return PlaceChild(child, false);
    if (!child || child == this || IsAncestorOf(child))
        return false;
    if (child->Parent)
    {
        child->Parent->Children.RemoveValue(child);
        child->Parent = nullptr;
    }
    BehaviourNode* current = Children[0];
    Children.Clear();
    // The old child is detached completely before it is handed on; otherwise child->AddChild would
    // find its old Parent and try to remove it from this list.
    current->Parent = nullptr;
    child->AddChild(current);
    child->Parent = this;
    Children.Add(child);
    return true;
}

bool BTTaskDecoratorBase::InsertChild(BehaviourNode* child) { return PlaceAboveChild(child); }
bool BTTaskDecoratorBase::AddChild(BehaviourNode* child) { return PlaceAboveChild(child); }

// ---------------------------------------------------------------------------
// BTTaskMonitoringDecoratorBase

BehaviourStatus BTTaskMonitoringDecoratorBase::Execute(BehaviourTreeContext* context, int offset)
{
    if (!GetNodeData(context, offset))
        return BEHAVIOUR_FAILURE;
    FilterInterruptRequest(context);
    if (GetState(context, offset) == -1)
    {
        const BehaviourStatus r = OnStart(context, offset);
        if (r != BEHAVIOUR_RUNNING)
            return r;
    }
    // The update runs on every tick, before the child, so a condition that has failed is noticed
    // before the child does more work.
    const BehaviourStatus r = OnUpdate(context, offset);
    BehaviourNode* child = GetChildCount(context, offset) > 0 ? GetChild(context, offset, 0) : nullptr;
    if (!child)
        return Finish(context, offset, BEHAVIOUR_FAILURE);
    if (r == BEHAVIOUR_RUNNING)
        return RunChild(context, offset);
    // The condition no longer holds: one interrupted tick for the child.
    context->InterruptRequested = true;
    const BehaviourStatus c = ExecuteChild(context, offset, child);
    // Taken back whatever the child answered, so that nodes ticked later in this context do not
    // see the request.
    context->InterruptRequested = false;
    // The child did not stop, for example because it may not be interrupted. The decorator stays
    // running and tries again on the next tick if OnUpdate still fails; once the child ends, the
    // result is OnUpdate's r and not the child's.
    if (c == BEHAVIOUR_RUNNING)
    {
        SetState(context, offset, 1);
        return BEHAVIOUR_RUNNING;
    }
    return Finish(context, offset, r);
}

// ---------------------------------------------------------------------------
// BTTaskCompositeBase

BehaviourStatus BTTaskCompositeBase::Execute(BehaviourTreeContext* context, int offset)
{
    if (!GetNodeData(context, offset))
        return BEHAVIOUR_FAILURE;
    FilterInterruptRequest(context);
    if (GetState(context, offset) == -1)
    {
        const BehaviourStatus r = OnStart(context, offset);
        if (r != BEHAVIOUR_RUNNING)
            return r;
    }
    const BehaviourStatus r = OnUpdate(context, offset);
    if (r == BEHAVIOUR_RUNNING)
    {
        // While children exist, OnUpdate itself is responsible for storing the running child's
        // position in State. Without children nothing would mark the node as running, and the next
        // Execute would call OnStart again.
        if (GetChildCount(context, offset) == 0)
            SetState(context, offset, 1);
        return BEHAVIOUR_RUNNING;
    }
    SetState(context, offset, -1);
    OnFinish(context, offset, false);
    return r;
}

void BTTaskCompositeBase::ResetContextData(BehaviourTreeContext* context, int offset)
{
    // Differs from the decorator only in the last argument passed to BuildChildOrder.
    BuildChildOrder(context, offset, false);
}

void BTTaskCompositeBase::FreeChildOrder(BehaviourTreeContext* context, int offset)
{
    DeleteChildOrder(context, offset);
}

