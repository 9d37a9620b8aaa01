// Perception and the memory of entities: the sight and hearing sensor
// condition, remembering and recalling entities, checking them in the
// sensor, and aiming. The sensor condition's logic and property table are in
// OstrakBTTaskSensorCondition.cpp, the others' tables in
// OstrakBTTaskPerception.cpp; until their logic lands they keep the task
// layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class AIBlackboard;
class Entity;
class OstrakSoundEntry;
class UIElement;

// Admits its branch when enough of what the character's sensors hear
// ("HearingTargets") and see ("SightTargets") passes its filters, stages the
// last target that passed and, on start, makes it the working target (or
// remembers it under a name); can break the branch when that target no
// longer passes.
class BTTaskOstrakEntitySensorConditionDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySensorConditionDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    void OnConditionRejected(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }
    // The tree debugger's line: "*Target*" and the current attack target's
    // name ("NULL" without one).
    bool HasDebugInfo() const override { return true; }
    void GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const override;

    int32_t AtLeastVisibleEnemies = 0;
    float MaxDistToVisibleEnemies = -1.0f;
    int32_t AtLeastHeardEnemies = 0;
    float MaxDistToHeardEnemies = -1.0f;
    bool SaveLastHeardPos = false;
    bool SaveLastSightedPos = false;
    bool OnlyActiveTargets = true;
    bool IgnoreCovers = false;
    NameString TargetTag;
    NameString SoundTag;
    bool BreakOnTargetOutOfRange = false;
    bool FirstTime = false;
    DynArray<NameString> AdditionalTargetTags;
    DynArray<NameString> ExcludeTargetTags;
    bool FilterOutDeadBodies = true;
    NameString SaveAsRememberedEntityName;
    bool SameGroupAsMine = false;
    bool FirstTimePerTarget = false;

private:
    // The filter settings of one evaluation, read through the bindings once.
    struct Settings;
    struct OwnData
    {
        // The noise chosen (plain: compared only) and its position then.
        OstrakSoundEntry* HeardNoise;
        Vector HeardPosition;
        int32_t HeardIndex;
        uint8_t HeardChosen;
        Entity* HeardSource;  // plain: compared, or used in the tick it was chosen
        Entity* SeenEntity;   // plain, as HeardSource
        int32_t SeenIndex;
        Entity* SavedConditionTarget;
        AIDestination SavedConditionDestination;
    };
    void ReadSettings(BehaviourTreeContext* context, Settings& settings) const;
    // Stages a choice: saves the Condition values, then (without a memory
    // name) points them at the position and the entity.
    void Stage(AIBlackboard& board, OwnData& own, const Settings& settings, const Vector& position,
               Entity* entity) const;
};

// Shows the HUD's icon named IconName above the character while its child
// runs. Kept for old tree data: its one property is described as deprecated.
class BTTaskOstrakEntityStateIconDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityStateIconDecorator)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    void OnContextRelease(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(IconData)); }

    NameString IconName;

private:
    struct IconData
    {
        // Built for this run and added to the HUD, which owns it once added;
        // a reset forgets it without releasing it.
        UIElement* Icon;
    };
};

// Remembers the target ("AttackTarget") in "RememberedEnemies" under
// WithName, or forgets it.
class BTTaskOstrakEntityRememberedEnemy : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityRememberedEnemy)

public:
    enum : uint32_t
    {
        TASK_REMEMBER = 0,
        TASK_FORGET = 1,
    };
    static const char* const TaskNames[];

    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    // The tree debugger's column: the names of every remembered entity.
    bool HasDebugInfo() const override { return true; }
    const char* GetDebugInfoName() const override { return "RememberedEnemy"; }
    const char* GetDebugInfoLabel() const override { return WithName.GetTextSafe(); }
    void GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const override;

    uint32_t Task = TASK_REMEMBER;
    NameString WithName;
};

// Takes a remembered entity out of "RememberedEnemies" as the target.
class BTTaskOstrakEntityRememberedEnemyDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityRememberedEnemyDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    void OnConditionRejected(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }
    // The tree debugger's column: the first matching memory's entity.
    bool HasDebugInfo() const override { return true; }
    const char* GetDebugInfoName() const override { return "RememberedEnemy"; }
    const char* GetDebugInfoLabel() const override
    {
        return OnlyRememberedWithNames.Size() > 0 ? OnlyRememberedWithNames[0].GetTextSafe() : "";
    }
    void GetDebugInfo(BehaviourTreeContext* context, NameString* labelAndValue) const override;

    bool InvertCondition = false;
    DynArray<NameString> OnlyRememberedWithNames;
    bool SaveActualPosition = false;
    bool SuccessOnFailure = false;
    bool GetLast = false;

private:
    struct OwnData
    {
        uint8_t Staged;
        Entity* SavedTarget;  // plain: restored only
        AIDestination SavedDestination;
    };
    // The memory the decorator takes, or null.
    const AIRememberedEnemy* Match(BehaviourTreeContext* context, RememberedEnemyList& list) const;
};

// What both sight decorators share: the chosen entity staged as the
// condition target and destination, restored when the branch is rejected,
// published at start. Not a reflected class.
class BTTaskOstrakSightDecoratorBase : public BTTaskDecoratorBase
{
public:
    BehaviourStatus OnUpdate(BehaviourTreeContext*, int) override { return BEHAVIOUR_RUNNING; }
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
    void OnConditionRejected(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(SightOwnData)); }

protected:
    struct SightOwnData
    {
        Entity* SeenEntity;  // plain: chosen in the check, used at start
        Entity* Target;      // plain
        Vector MemoryPosition;
        Vector DestinationPosition;
        Entity* SavedTarget;  // plain: restored only
        AIDestination SavedDestination;
    };
    // Stages the match at the position; SUCCESS.
    BehaviourStatus Stage(BehaviourTreeContext* context, int offset, Entity* match, const Vector& position) const;
    // Publishes Target at the position as the working and condition values.
    void Publish(BehaviourTreeContext* context, Entity* target, const Vector& position) const;
};

// Admits its branch when an entity remembered under the names is sensed.
class BTTaskOstrakEntityIsRememberedEnemyInSightDecorator : public BTTaskOstrakSightDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsRememberedEnemyInSightDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    bool InSight = true;
    bool Heard = false;
    bool OnlyActiveTargets = false;
    DynArray<NameString> OnlyRememberedWithNames;
};

// Admits its branch when an entity with one of the tags is sensed.
class BTTaskOstrakEntityIsTaggedEntityInSightDecorator : public BTTaskOstrakSightDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsTaggedEntityInSightDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    bool InSight = true;
    bool Heard = false;
    bool OnlyActiveTargets = false;
    DynArray<NameString> OnlyRememberedWithTags;
};

// Aims at the target (or a remembered entity) while its branch runs.
class BTTaskOstrakTargetingDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakTargetingDecorator)

public:
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;

    NameString RememberedInsteadOfTargetName;
    bool OnlyTargetsInSight = true;
};
