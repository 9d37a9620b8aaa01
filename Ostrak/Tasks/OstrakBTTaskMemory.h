// Remembered values: a text remembered under a name in the character's own
// blackboard, the global one or the target's, and the decorators that check
// it. A name never written reads as the empty text (and is created so by the
// read); texts compare case-sensitively. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Remembers a value under a name; a name holds one value, and a new one always
// replaces the old. Fails only when no name is given. Reads the target when
// InTarget asks for it.
class BTTaskOstrakRememberValue : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakRememberValue)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    // The tree debugger's column is the value's name; with an instance it
    // shows the value's current text in the owner's memory.
    bool HasDebugInfo() const override { return true; }
    const char* GetDebugInfoName() const override { return ValueName.GetTextSafe(); }
    void GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const override;

    NameString ValueName;
    NameString Value;
    bool PreserveValue = false;
    bool GlobalValue = false;
    bool InTarget = false;
};

// Remembers the value under the name in the memory of every entity of the
// scene that carries the given tag. Fails only when no name is given.
class BTTaskOstrakRememberRemoteValue : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakRememberRemoteValue)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString ValueName;
    NameString Value;
    NameString TargetTag;
    bool PreserveValue = false;
};

// Checks whether the given value is remembered under the given name; if so it
// runs its subtree, else it fails. A name under which nothing was remembered
// holds the empty text.
class BTTaskOstrakCheckValueDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCheckValueDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    // With BreakOnConditionChange, ends the branch the tick the value changes.
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    // The tree debugger's column is the value's name; an instance adds nothing.
    bool HasDebugInfo() const override { return true; }
    const char* GetDebugInfoName() const override { return ValueName.GetTextSafe(); }
    void GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const override;

    NameString ValueName;
    NameString Value;
    bool SuccessOnFailure = false;
    bool BreakOnConditionChange = false;
    bool GlobalValue = false;
    bool InTarget = false;

private:
    // The text under the name in the blackboard the checks read (the
    // target's, the global one or the character's); null when that
    // blackboard is missing or the name holds another kind.
    NameString* ReadValue(BehaviourTreeContext* context) const;
};

// Checks whether any of the given values is remembered under the given name;
// if so it runs its subtree, else it fails. A name under which nothing was
// remembered holds the empty text.
class BTTaskOstrakCheckMutipleValuesDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCheckMutipleValuesDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString ValueName;
    DynArray<NameString> Values;
    bool SuccessOnFailure = false;
    bool GlobalValue = false;

private:
    // False when the blackboard is missing; else `matches` tells whether the
    // value under the name is one of Values.
    bool Matches(BehaviourTreeContext* context, bool& matches) const;
};
