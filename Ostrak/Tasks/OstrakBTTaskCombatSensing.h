// Combat sensing: sharing remembered enemies, noticing damage and shots, and
// the shooting series that every burst of fire runs under. Logic and property
// tables in OstrakBTTaskCombatSensing.cpp; the retired flanking search keeps
// the task layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class Entity;
class QVOstrakItemAction;

// What a sensing decorator staged: the condition values it replaced. The
// block starts zeroed (nothing staged) and is never destructed: the hooks
// hand the reference back before it goes.
struct OstrakStagedAttacker
{
    SafePointer<Entity> SavedTarget;  // null: nothing to restore
    QVOstrakItemAction* SavedAction;
    Entity* SavedTargetEntity;
    Matrix SavedTransform;
    const NameString* SavedAnimationOverride;
};

// Copies the target's remembered entities into this entity's memory without
// duplicating records. Fails when there is no target, otherwise always
// succeeds. Reads the target and its remembered entities.
class BTTaskOstrakEntityGetRememberedEnemies : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityGetRememberedEnemies)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    DynArray<NameString> PassRememberedOnlyWithNames;
    bool UpdatePositionsOfAlreadyRemembered = false;
};

// Checks whether the entity has received damage of the chosen kind; if so it
// runs its subtree, else it fails. Writes the target and the position when the
// damage came from an entity.
class BTTaskOstrakEntityReceivedDamageDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityReceivedDamageDecorator)

public:
    static const char* const DamageTypeNames[];

    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    void OnConditionRejected(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    void OnContextRelease(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }


    uint32_t DamageType = 0;
    bool OnlyCriticalDamage = false;

private:
    struct OwnData
    {
        int32_t MatchIndex;  // of the matching "HPReducers" element
        OstrakStagedAttacker Staged;
    };
};

// Must wrap every series of shots; it keeps the fight correct, leaning out of
// covers included.
class BTTaskOstrakEntityShootingSeriesDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityShootingSeriesDecorator)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
};

// Checks whether the entity has just been shot at; if so it runs its subtree
// and sets the shooter as the target and the position, else it fails.
class BTTaskOstrakEntityShootDetectorDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityShootDetectorDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    void OnConditionRejected(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    void OnContextRelease(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OstrakStagedAttacker)); }
};

// Marked deprecated. Sends the character to the first walking point of the
// remembered enemy's room (else the target's room) that lies beyond the
// enemy as seen from the target. Fails without a target, a remembered enemy,
// such a room or such a point.
class BTTaskOstrakEntityFindFlankingPos : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityFindFlankingPos)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    // Kept for the tree data; the task gives the point no tags.
    DynArray<NameString> GoToTags;
};
