// The built-in kinds of sequence action: starting, stopping and choosing
// sequences, and raising, clearing, counting and waiting for semaphores,
// local to the running sequence or global. Each is a reflected class
// created by its name (scene data, the spawner).
#pragma once

#include "Engine/Behaviour/SequenceSystem.h"

class SequenceActionStartSequence : public SequenceAction
{
    // Goes with an RTTI_IMPLEMENT_CLASS and a RegisterProperties body in the source file; the base
    // named there must match the C++ base, or inherited properties would not fit the object.
    RTTI_DECLARE_CLASS(SequenceActionStartSequence)

public:
    void OnStart(Sequence* sequence, bool skipping) override;

    NameString SequenceName;  // "Sequence"
    // Handed unchanged to the game's delegate and, if that declines, to the system.
    bool GameplayTime = false;
};

// Requests the stop of an active sequence found by name; with no such sequence it does nothing.
class SequenceActionStopSequence : public SequenceAction
{
    RTTI_DECLARE_CLASS(SequenceActionStopSequence)

public:
    void OnStart(Sequence* sequence, bool skipping) override;

    NameString SequenceName;  // "Sequence"
};

// Starts IfYes or IfNo by the condition, evaluated once as it starts.
class SequenceActionConditionalSequence : public SequenceAction
{
    RTTI_DECLARE_CLASS(SequenceActionConditionalSequence)

public:
    void OnStart(Sequence* sequence, bool skipping) override;
    // The plain class answers true and so starts IfYes. A derived kind overrides this alone and
    // inherits the choice and the start from OnStart.
    virtual bool EvaluateCondition() { return true; }

    NameString IfYes;
    NameString IfNo;
    bool GameplayTime = false;
};

class SequenceActionCheckGlobalSemaphore : public SequenceActionConditionalSequence
{
    RTTI_DECLARE_CLASS(SequenceActionCheckGlobalSemaphore)

public:
    bool EvaluateCondition() override;

    // Declared and registered here because this kind derives from the conditional one, not from
    // SequenceActionSemaphore.
    NameString Semaphore;
};

// The base of the semaphore kinds: the name they work on.
class SequenceActionSemaphore : public SequenceAction
{
    RTTI_DECLARE_CLASS(SequenceActionSemaphore)

public:
    NameString Semaphore;
};

// Acts on the sequence that runs it; to signal another sequence, use the global kind.
class SequenceActionRaiseSemaphore : public SequenceActionSemaphore
{
    RTTI_DECLARE_CLASS(SequenceActionRaiseSemaphore)

public:
    void OnStart(Sequence* sequence, bool skipping) override;
};

class SequenceActionClearSemaphore : public SequenceActionSemaphore
{
    RTTI_DECLARE_CLASS(SequenceActionClearSemaphore)

public:
    void OnStart(Sequence* sequence, bool skipping) override;
};

class SequenceActionWaitForSemaphore : public SequenceActionSemaphore
{
    RTTI_DECLARE_CLASS(SequenceActionWaitForSemaphore)

public:
    int OnUpdate(Sequence* sequence, bool skipping, float time, float fraction) override;
    // Reports the same field that OnUpdate tests, so the answer agrees with what a skip really
    // does. Keep the two in step.
    bool IsSkippable() override { return Skippable; }

    // By default a skip does not pass the wait, and the action runs until the semaphore is raised.
    bool Skippable = false;
};

class SequenceActionRaiseGlobalSemaphore : public SequenceActionSemaphore
{
    RTTI_DECLARE_CLASS(SequenceActionRaiseGlobalSemaphore)

public:
    void OnStart(Sequence* sequence, bool skipping) override;
};

class SequenceActionClearGlobalSemaphore : public SequenceActionSemaphore
{
    RTTI_DECLARE_CLASS(SequenceActionClearGlobalSemaphore)

public:
    void OnStart(Sequence* sequence, bool skipping) override;
};

// Polls on update, so it also ends if the semaphore was raised before the wait began.
class SequenceActionWaitForGlobalSemaphore : public SequenceActionSemaphore
{
    RTTI_DECLARE_CLASS(SequenceActionWaitForGlobalSemaphore)

public:
    int OnUpdate(Sequence* sequence, bool skipping, float time, float fraction) override;
    bool IsSkippable() override { return Skippable; }

    bool Skippable = false;
};

class SequenceActionIncreaseGlobalCountingSemaphore : public SequenceActionSemaphore
{
    RTTI_DECLARE_CLASS(SequenceActionIncreaseGlobalCountingSemaphore)

public:
    void OnStart(Sequence* sequence, bool skipping) override;

    // Passed on as set, without a range check.
    int32_t Value = 1;
};

class SequenceActionWaitForGlobalCountingSemaphoreToReach : public SequenceActionSemaphore
{
    RTTI_DECLARE_CLASS(SequenceActionWaitForGlobalCountingSemaphoreToReach)

public:
    int OnUpdate(Sequence* sequence, bool skipping, float time, float fraction) override;
    bool IsSkippable() override { return Skippable; }

    // The lowest count that ends the wait. One increase of the default 1, from a count of zero, is
    // enough for this default.
    int32_t Value = 1;
    bool Skippable = false;
};
