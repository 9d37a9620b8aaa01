// Synchronised animations and waits for animations and speech. Property tables
// in OstrakBTTaskSynchro.cpp; until their logic lands the tasks keep the task
// layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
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
    bool BreakTargetAnimationOnMyBreak = false;
    bool DontMoveMe = false;
};

// Puts the given animation tag on or takes it off; always succeeds.
class BTTaskOstrakEntityAddAnimationTag : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityAddAnimationTag)

public:
    NameString Tag;
    uint32_t Task = 0;
};

// Waits until the entity finishes an animation started, for instance, by the
// play-animation task (not an item action); always succeeds.
class BTTaskOstrakEntityWaitForAnimation : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitForAnimation)
};

// Waits until the speech bubble above this entity disappears; always succeeds.
class BTTaskOstrakEntityWaitForSpeak : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitForSpeak)
};

// Waits until the end of the speech block (the blocking option of a speech),
// then succeeds; when the entity is not in a speech block when the node
// starts, the node fails.
class BTTaskOstrakEntityWaitWhileBlockingSpeech : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitWhileBlockingSpeech)
};

// Waits a given time after any speech or dialogue, then succeeds; when the
// entity is not within that period when the node starts, the node fails.
class BTTaskOstrakEntityWaitAfterSpeech : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitAfterSpeech)

public:
    float TimeToWait = 0.0f;
};
