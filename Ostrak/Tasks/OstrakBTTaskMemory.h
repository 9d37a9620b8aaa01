// Remembered values: a text remembered under a name in the character's own
// blackboard, the global one or the target's, and the decorators that check
// it. Property tables in OstrakBTTaskMemory.cpp; until their logic lands the
// tasks keep the task layer's hooks. Game thread only.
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
    NameString ValueName;
    NameString Value;
    NameString TargetTag;
    bool PreserveValue = false;
};

// Checks whether the given value is remembered under the given name; if so it
// runs its subtree, else it fails. A name under which nothing was remembered
// holds the empty text.
class BTTaskOstrakCheckValueDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCheckValueDecorator)

public:
    NameString ValueName;
    NameString Value;
    bool SuccessOnFailure = false;
    bool BreakOnConditionChange = false;
    bool GlobalValue = false;
    bool InTarget = false;
};

// Checks whether any of the given values is remembered under the given name;
// if so it runs its subtree, else it fails. A name under which nothing was
// remembered holds the empty text.
class BTTaskOstrakCheckMutipleValuesDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCheckMutipleValuesDecorator)

public:
    NameString ValueName;
    DynArray<NameString> Values;
    bool SuccessOnFailure = false;
    bool GlobalValue = false;
};
