// The engine's composite nodes, which order and choose among their children,
// and the logging leaf BTTaskAction. In the comments n is the number of
// enabled children and "child i" the i-th of them.
#pragma once

#include "Engine/Behaviour/BehaviourTreeTask.h"

// Runs its children in order until one fails.
class BTTaskSequence : public BTTaskCompositeBase
{
    RTTI_DECLARE_CLASS(BTTaskSequence)

public:
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus CheckCondition(BehaviourTreeContext* context, int offset) override;

    bool FullConditionCheck = false;
    // A failed pass waits in State n and starts over when child 0 is ready.
    bool ForceCompletion = false;
};

// Fields of the selectors that remember where they stand.
struct BTTaskSelectorData
{
    int32_t LastIndex;    // rotation position: the next pass starts after it
    int32_t FirstPassed;  // the child the last CheckCondition found ready
};

// A sequence whose starting child moves on after failures.
class BTTaskRotateSequence : public BTTaskCompositeBase
{
    RTTI_DECLARE_CLASS(BTTaskRotateSequence)

public:
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus CheckCondition(BehaviourTreeContext* context, int offset) override;
    void InitContextData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(BTTaskSelectorData)); }

    bool FullConditionCheck = false;
    bool SkipFailure = true;

private:
    BehaviourStatus Fail(BTTaskSelectorData* data, int failed, int n) const;
};

// Runs its children in order until one succeeds, from the first ready one.
class BTTaskSelector : public BTTaskCompositeBase
{
    RTTI_DECLARE_CLASS(BTTaskSelector)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus CheckCondition(BehaviourTreeContext* context, int offset) override;
    void InitContextData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(BTTaskSelectorData)); }

protected:
    // Runs the children from position `from` on that are ready.
    BehaviourStatus RunReadyFrom(BehaviourTreeContext* context, int offset, int from);
};

// A selector that, while a child runs, keeps checking the children before it
// and interrupts the running one for the first that becomes ready.
class BTTaskPrioritySelector : public BTTaskSelector
{
    RTTI_DECLARE_CLASS(BTTaskPrioritySelector)

public:
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
};

// A selector that starts after the child that succeeded last.
class BTTaskRotateSelector : public BTTaskSelector
{
    RTTI_DECLARE_CLASS(BTTaskRotateSelector)

public:
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus CheckCondition(BehaviourTreeContext* context, int offset) override;
};

// Own fields of BTTaskRandomSelector; one Tried byte per child follows.
struct BTTaskRandomSelectorData
{
    uint8_t NewRound;
    uint8_t* Tried;  // the bytes after this record, in the same block
    int32_t PreviousChoice;
};

// Picks children at random by their Weight, drawing from the shared
// multiply-with-carry generator.
class BTTaskRandomSelector : public BTTaskCompositeBase
{
    RTTI_DECLARE_CLASS(BTTaskRandomSelector)

public:
    static constexpr int TRIED_OFFSET = 24;  // from the own fields

    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus CheckCondition(BehaviourTreeContext* context, int offset) override;
    void InitContextData(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + TRIED_OFFSET + Children.Size(); }

    bool SingleCheckInTick = false;
    bool PickOnlyOne = false;
    bool AvoidPreviousResult = false;

private:
    BehaviourStatus AvoidPrevious(BehaviourTreeContext* context, int offset, BTTaskRandomSelectorData* data, int n);
};

// A leaf that only logs its start, tick and end (channel 9).
class BTTaskAction : public BTTaskBase
{
    RTTI_DECLARE_CLASS(BTTaskAction)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
};
