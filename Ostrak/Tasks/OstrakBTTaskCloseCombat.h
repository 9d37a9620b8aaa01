// Close combat and suffering: starting and waiting out a fight, its range,
// cooldown and result, hit points, and the suffer mode. The fight itself is
// the combat component's, the suffer mode the movement's. Logic and property
// tables in OstrakBTTaskCloseCombat.cpp. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

class Entity;
class OstrakGameEntity;
class QVOstrakItemAction;

// Puts the character into the suffer mode. Fails when the mode cannot be
// entered; otherwise runs until the suffer mode ends and then succeeds.
class BTTaskOstrakEntitySuffer : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySuffer)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    NameString Animation;
    float Time = -1.0f;
    bool ContinueAction = true;
    bool Interruptable = false;
};

// Waits until the entity has left the suffer mode or the push-back after a
// shot or after close combat; always succeeds.
class BTTaskOstrakEntityWaitForSuffer : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitForSuffer)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
};

// Checks whether the entity's probability of winning close combat against the
// target is high enough; if so it runs its subtree, else it fails. Reads the
// target.
class BTTaskOstrakEntityCheckHitProbabilityDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckHitProbabilityDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    float MinProbability = 0.5f;
};

// Checks whether the entity and the target are in places and states from which
// close combat can start; if so it runs its subtree, else it fails. Reads the
// target.
class BTTaskOstrakEntityIsInCloseCombatRangeDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsInCloseCombatRangeDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    // The reach test against the target of the named record: whether a
    // close combat between the two can start now. Without a live target it
    // logs and answers false; the close-combat task's condition
    // (strict) answers false, silently, where the test would answer true
    // early (free fly).
    static bool IsInRange(OstrakGameEntity* owner, OstrakGameEntity* target, bool strict);

    bool InvertCondition = false;
    bool BreakOnConditionChange = false;
};

// Starts close combat with the target. Fails when there is no target or the
// conditions for starting are not met; otherwise runs until the close combat
// ends and succeeds. Reads the target.
class BTTaskOstrakEntityCloseCombat : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCloseCombat)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    // In a fight as the tasks see it: fighting or scheduled to, then while
    // the movement pushes back after the exchange (state 46).
    static bool IsInCombat(OstrakGameEntity* character);
};

// Runs as long as the entity is in close combat, then succeeds.
class BTTaskOstrakEntityWaitWhileInCloseCombat : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitWhileInCloseCombat)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    bool FailWhenNoCombat = true;
};

// Keeps the entity ready to fight the target for as long as the decorator
// runs, which gives it bonuses; fails without a target. Reads the target.
class BTTaskOstrakEntityCloseCombatAwerenessDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCloseCombatAwerenessDecorator)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;
};

// Checks whether the entity is in close combat; if so it runs its subtree and
// sets the opponent as the target and the position, else it fails.
class BTTaskOstrakEntityIsInCloseCombatDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsInCloseCombatDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    void OnConditionRejected(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    void OnContextRelease(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    bool InvertCondition = false;
    bool FirstTime = false;

private:
    // The block starts zeroed and is never destructed: the hooks hand the
    // reference back before it goes.
    struct OwnData
    {
        SafePointer<Entity> SavedTarget;  // null: nothing staged
        QVOstrakItemAction* SavedAction;
        Entity* SavedTargetEntity;
        Matrix SavedTransform;
        const NameString* SavedAnimationOverride;
        int32_t LastCombatId;
        int32_t StagedCombatId;
    };
};

// Checks whether the entity is in the cooldown after close combat, during
// which it cannot start another; if so it runs its subtree, else it fails.
class BTTaskOstrakEntityIsInCloseCombatCooldownDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsInCloseCombatCooldownDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
};

// Checks the entity's hit points; when they match the properties it runs its
// subtree, else it fails.
class BTTaskOstrakEntityHPCheckDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityHPCheckDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    float HPPercent = 0.0f;
    uint32_t Relation = 0;
    bool CheckTargetInsteadOfMe = false;
};

// Compares the entity's hit points with the target's; when the comparison
// matches the properties it runs its subtree, else it fails; it also fails
// without a target.
class BTTaskOstrakEntityCompareHPDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCompareHPDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    float HPOffset = 0.0f;
    uint32_t Relation = 0;
};

// Checks whether the result of the entity's last close combat is the given
// one; if so it runs its subtree, else it fails.
class BTTaskOstrakEntityCloseCombatResultDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCloseCombatResultDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    static const char* const ResultNames[];

    uint32_t Result = 0;
};
