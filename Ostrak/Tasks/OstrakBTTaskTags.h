// Small tasks on tags and time: testing a tag, putting one on or taking it
// off (at once, or for as long as a branch runs), and waiting. Logic and
// property tables in OstrakBTTaskTags.cpp.
// Game thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/Timer.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Waits a time drawn around WaitTime (WaitTime ± WaitTimeVar) of the
// gameplay clock, which stands still while the game is paused.
class BTTaskOstrakWait : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakWait)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    float WaitTime = 1.0f;
    float WaitTimeVar = 0.25f;

private:
    struct OwnData
    {
        float Elapsed;
        float Duration;
        Time LastTime;  // the gameplay clock at the last start or update
    };
};

// Admits its child when the character (or its condition target) carries
// Tag, or, inverted, when it does not.
class BTTaskOstrakEntityCheckTagDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckTagDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString Tag;
    bool CheckTargetInsteadOfMe = false;
    bool InvertCondition = false;
};

// Puts Tag on the target ("AttackTarget"), or on the character itself, or
// takes it off.
class BTTaskOstrakEntityAddTagInTarget : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityAddTagInTarget)

public:
    enum : uint32_t
    {
        TAG_ADD = 0,
        TAG_REMOVE = 1,
        TAG_DO_NOTHING = 2,
    };
    static const char* const TaskNames[];

    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString Tag;
    uint32_t Task = TAG_ADD;
    bool UseMeInsteadOfTarget = false;
};

// Puts the given tag on the entity for as long as the decorator runs and takes
// it off afterwards, as chosen by the properties.
class BTTaskOstrakEntityAddTagDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityAddTagDecorator)

public:
    NameString Tag;
    uint32_t OnEnter = BTTaskOstrakEntityAddTagInTarget::TAG_ADD;
    uint32_t OnComplete = BTTaskOstrakEntityAddTagInTarget::TAG_REMOVE;
    uint32_t OnInterrupt = BTTaskOstrakEntityAddTagInTarget::TAG_REMOVE;
};

// Puts the given tag on the target for as long as the decorator runs and takes
// it off afterwards; fails without a target. Reads the target.
class BTTaskOstrakEntityAddTagInTargetDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityAddTagInTargetDecorator)

public:
    NameString Tag;
};
