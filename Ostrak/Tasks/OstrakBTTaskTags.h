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

class OstrakGameEntity;

namespace OstrakBTTask
{
// The live game entity that the named target value of the character's
// blackboard holds; null without one.
OstrakGameEntity* GameEntityIn(BehaviourTreeContext* context, const char* record);

// a and b stand in the relation of the relation decorators: "Less" (0),
// "Less Equal", "Equal", "Greater", "Greater Equal" (4); any other value
// never holds.
template <class T>
bool StandInRelation(T a, T b, uint32_t relation)
{
    switch (relation)
    {
    case 0: return a < b;
    case 1: return a <= b;
    case 2: return a == b;
    case 3: return a > b;
    case 4: return a >= b;
    default: return false;
    }
}

// The tag operations of the tag tasks' enumerations: 0 adds, 1 removes,
// anything else does nothing.
void ApplyTagOperation(OstrakGameEntity* entity, uint32_t operation, const NameString& tag);
}  // namespace OstrakBTTask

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
    bool HasDebugInfo() const override { return true; }
    const char* GetDebugInfoName() const override { return Tag.GetTextSafe(); }
    const char* GetDebugInfoLabel() const override { return "Tag"; }
    void GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const override;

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
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    bool HasDebugInfo() const override { return true; }
    const char* GetDebugInfoName() const override { return Tag.GetTextSafe(); }
    const char* GetDebugInfoLabel() const override { return "Tag"; }
    void GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const override;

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
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    bool HasDebugInfo() const override { return true; }
    const char* GetDebugInfoName() const override { return Tag.GetTextSafe(); }
    const char* GetDebugInfoLabel() const override { return "Tag"; }
    void GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const override;

    NameString Tag;
};
