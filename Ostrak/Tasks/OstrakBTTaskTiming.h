// Timing and values: time limits, once-only branches, stoppers, integer
// variables, value comparisons, the game day and the AI constants. Logic and
// property tables in OstrakBTTaskTiming.cpp. Stoppers live in the character's
// blackboard, the other timers in the context. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeDecorators.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Makes sure that its subtree does not run longer than a given time.
class BTTaskOstrakEnsureMaxExecutionTimeDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEnsureMaxExecutionTimeDecorator)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    float Time = 2.0f;
    bool SuccessOnTimeout = false;

private:
    struct OwnData
    {
        float Elapsed;   // gameplay seconds since the start
        int64_t LastTime; // the gameplay clock at the last start or update
    };
};

// Runs its subtree only the first time, per run of the tree (a restart of
// the tree starts over); afterwards it answers without running it.
class BTTaskOstrakExecuteOnlyOnceDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakExecuteOnlyOnceDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    bool ReturnFailure = false;

private:
    struct OwnData
    {
        uint8_t Executed;
    };
};

// Resets the stopper of the given name with the given time: from the reset on
// the stopper is active for that time and then becomes inactive. Always
// succeeds.
class BTTaskOstrakResetStopper : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakResetStopper)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString StopperName;
    float Time = 1.0f;
    bool IsSmartItemTimer = false;
};

// Checks whether the stopper of the given name is active. When the stopper
// becomes inactive while the subtree runs, the subtree is interrupted and the
// node fails (the default, which a property changes). A stopper reset with a
// negative time makes this decorator fail always.
class BTTaskOstrakCheckStopperDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCheckStopperDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    bool HasDebugInfo() const override { return true; }
    const char* GetDebugInfoName() const override { return StopperName.GetTextSafe(); }
    const char* GetDebugInfoLabel() const override { return "Stopper"; }
    // The stopper's name and its seconds left ("%.5f").
    void GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const override;

    bool InvertCondition = false;
    NameString StopperName;
    bool CheckOnlyOnEnter = false;
};

// Changes the number stored under the given name; always succeeds.
class BTTaskOstrakEntityChangeIntValue : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityChangeIntValue)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    static const char* const OperationNames[];

    NameString ValueName;
    uint32_t Operation = 0;
    int32_t Value = 0;
};

// Checks a number variable against a condition.
class BTTaskOstrakEntityCheckIntDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckIntDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    NameString ValueName;
    int32_t Value = 0;
    uint32_t Relation = 0;
};

// Checks whether Value1 equals Value2; the values are meant to be set through
// listeners and speakers.
class BTTaskOstrakValueComparatorDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakValueComparatorDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString Value1;
    NameString Value2;
    bool SuccessOnFailure = false;
};

// Checks the number of the current day against a condition.
class BTTaskOstrakCheckGameDayDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCheckGameDayDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    uint32_t Value = 0u;
    uint32_t Relation = 0;
};

// Takes the AI constants of the entity and plugs them into its speakers; a
// change-property decorator, whose Speakers its data holds.
class BTTaskOstrakEntityGetAIConstantsDecorator : public BTTaskChangePropertyDecorator
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityGetAIConstantsDecorator)

protected:
    // The character's AI constant of the speaker's Listener name; the
    // speaker's own Value when that is empty.
    NameString SpeakerValue(BehaviourTreeContext* context, const BehaviourTreePropertySpeaker& speaker) const override;
};
