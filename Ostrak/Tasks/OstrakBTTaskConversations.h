// Conversations: starting and accepting a dialogue, waiting for its end, and
// running the tree an item action assigned. Property tables in
// OstrakBTTaskConversations.cpp; until their logic lands the tasks keep the
// task layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Sends a request to start a dialogue to the target and runs until the
// dialogue ends (or while it waits for it); never fails. Reads the target.
class BTTaskOstrakEntityStartConversation : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityStartConversation)

public:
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
    bool WaitForCompletion = true;
    bool InterruptConversationOnNodeInterruption = true;
    bool RotateToSpeaker = false;
    DynArray<NameString> ConversationAnimations;
    bool LoopedConversationAnimation = true;
    float Timeout = -1.0f;
};

// Checks whether the entity is in a dialogue.
class BTTaskOstrakIsDuringConversationDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakIsDuringConversationDecorator)

public:
    bool InvertCondition = false;
    bool BreakOnConditionChange = false;
};

// Waits until the entity ends its dialogue; always succeeds.
class BTTaskOstrakEntityWaitForConversationEnd : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitForConversationEnd)
};

// Runs the tree attached to an item; the tree must have been assigned before
// by running, on that item, the action that assigns it. The node's result is
// the tree's result; the node runs as long as that tree and may be pre-empted
// or interrupted like any node.
class BTTaskOstrakEntityRunItemTree : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityRunItemTree)
};
