// Conversations: starting and accepting a dialogue, waiting for its end, and
// running the tree an item action assigned. The speech components hold the
// conversation; these tasks ask, accept and wait. Logic and property tables
// in OstrakBTTaskConversations.cpp. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class Entity;

// Sends a request to start a dialogue to the target and runs until the
// dialogue ends (or while it waits for it); never fails. Reads the target.
class BTTaskOstrakEntityStartConversation : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityStartConversation)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;

    bool WaitForCompletion = true;
    NameString MyRole;
    DynArray<NameString> TheirRoles;
    NameString ConversationId;
    float Timeout = -1.0f;
    bool InterruptConversationOnNodeInterruption = true;
    bool RotateToSpeaker = false;
    DynArray<NameString> ConversationAnimations;
    bool LoopedConversationAnimation = true;
};

// Accepts a dialogue request and runs until the dialogue ends. Without a
// request the node fails at once, unless a timeout is set.
class BTTaskOstrakEntityAcceptConversation : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityAcceptConversation)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    bool WaitForCompletion = true;
    bool InterruptConversationOnNodeInterruption = true;
    bool RotateToSpeaker = false;
    DynArray<NameString> ConversationAnimations;
    bool LoopedConversationAnimation = true;
    float Timeout = -1.0f;

private:
    struct OwnData
    {
        float Waited;  // seconds of gameplay time waited for a request
        bool WaitingForRequest;
    };
    // Fills the request's answer fields and accepts it.
    void Accept(BehaviourTreeContext* context) const;
};

// Checks whether the entity is in a dialogue (inverted: is not); its child
// runs only then. With BreakOnConditionChange the test is repeated on every
// tick and the child is stopped, with FAILURE, once it no longer holds.
class BTTaskOstrakIsDuringConversationDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakIsDuringConversationDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
    bool BreakOnConditionChange = false;
};

// Waits until the entity ends its dialogue; always succeeds.
class BTTaskOstrakEntityWaitForConversationEnd : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitForConversationEnd)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
};

// Runs the tree attached to an item; the tree must have been assigned before
// by running, on that item, the action that assigns it. The node's result is
// the tree's result; the node runs as long as that tree and may be pre-empted
// or interrupted like any node.
class BTTaskOstrakEntityRunItemTree : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityRunItemTree)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    bool IsBranchInterruptible(BehaviourTreeContext* context, int offset) const override;
    void OnContextRelease(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

private:
    // The block starts zeroed (both references null) and is never
    // destructed: the hooks hand both references back before it goes.
    struct OwnData
    {
        // The runner made for this run; its destruction is scheduled when
        // the run ends, so runs leave no entities behind.
        SafePointer<Entity> TreeEntity;
        SafePointer<Entity> PreviousRunningItem;
    };
};
