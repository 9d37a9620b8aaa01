// Synchronised animations and waits for animations and speech. Logic and
// property tables in OstrakBTTaskSynchro.cpp. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SimpleGUID.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"
#include "Ostrak/Tasks/OstrakBTTaskTags.h"

// Takes the target and tries to start a synchronised animation together with
// it. It works like a dialogue: it waits until the target reaches a
// BTTaskOstrakEntityAcceptSynchroAnimation node and only then starts the
// synchronised animations on both entities. Reads the target.
class BTTaskOstrakEntityStartSynchroAnimation : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityStartSynchroAnimation)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    void InitContextData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    // Stages: 0 waiting for acceptance, 1 repositioning, 2 playing. The
    // partner is kept by GUID: it may go away at any tick.
    struct OwnData
    {
        int32_t Stage;
        float Timer;
        SimpleGUID Partner;
    };

public:
    NameString AnimationName;
    NameString TargetAnimationName;
    float Timeout = 1000.0f;
    bool BreakTargetAnimationOnMyBreak = false;
    float DistanceBetweenEntities = 0.7f;
    bool DontMoveMe = false;
};

// Checks whether another entity asked this entity to play a synchronised
// animation; if so, plays it and runs until the animation ends; if not, fails
// at once. Reads the target.
class BTTaskOstrakEntityAcceptSynchroAnimation : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityAcceptSynchroAnimation)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;

public:
    bool BreakTargetAnimationOnMyBreak = false;
    bool DontMoveMe = false;
};

// Puts the given animation tag on or takes it off; always succeeds.
class BTTaskOstrakEntityAddAnimationTag : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityAddAnimationTag)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

public:
    NameString Tag;
    uint32_t Task = 0;
};

// Waits until the entity finishes an animation started, for instance, by the
// play-animation task (not an item action); always succeeds.
class BTTaskOstrakEntityWaitForAnimation : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitForAnimation)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
};

// Waits until the speech bubble above this entity disappears; always succeeds.
class BTTaskOstrakEntityWaitForSpeak : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitForSpeak)

public:
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
};

// Waits until the end of the speech block (the blocking option of a speech),
// then succeeds; when the entity is not in a speech block when the node
// starts, the node fails.
class BTTaskOstrakEntityWaitWhileBlockingSpeech : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitWhileBlockingSpeech)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
};

// Waits a given time after any speech or dialogue, then succeeds; when the
// entity is not within that period when the node starts, the node fails.
class BTTaskOstrakEntityWaitAfterSpeech : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitAfterSpeech)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

public:
    float TimeToWait = 0.0f;
};
