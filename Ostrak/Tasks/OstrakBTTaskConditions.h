// Condition decorators and small actions on tags, triggers, cooldowns,
// messages, sounds, compound elements, parameters, inventory and the
// character's state. Logic and property tables in OstrakBTTaskConditions.cpp.
// Per-entity state (a cooldown's last start, the parameter decorators' last
// readings) lives in the node's block of the context. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Checks whether the entity carries the given animation tag; if so it runs its
// subtree, else it fails. Reads the target when CheckTargetInsteadOfMe asks
// for it.
class BTTaskOstrakEntityCheckAnimationTagDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckAnimationTagDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    NameString Tag;
    bool CheckTargetInsteadOfMe = false;
    bool InvertCondition = false;
};

// Checks whether the entity has received a message of the given name from a
// game trigger (OstrakTriggerEntity); if so it runs its subtree, else it
// fails.
class BTTaskOstrakEntityCheckTriggerDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckTriggerDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    NameString TriggerMessage;
};

// Lets its subtree start only once per set time, counted from the start of the
// subtree; the first time it always lets the subtree run. A start attempted
// before the time has passed fails.
class BTTaskOstrakCooldownDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCooldownDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    float CooldownTime = 0.0f;
    float CooldownTimeVar = 0.0f;

private:
    struct OwnData
    {
        int64_t StartTime;  // gameplay-clock ticks of the last start
        uint8_t Active;     // a start since the last reset
        float Cooldown;     // the span drawn at that start
    };
};

// Marked deprecated; it shows a message for a time.
class BTTaskOstrakEntityDisplayMessage : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityDisplayMessage)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString Message;
    float Duration = 3.0f;
};

// Starts the gameplay sound with the given id and attaches it to the entity;
// always succeeds.
class BTTaskOstrakEntityMakeSound : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityMakeSound)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString SoundId;
};

// Starts an audio sound from the sound table and attaches it to the entity.
class BTTaskOstrakEntityPlaySoundFromTable : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityPlaySoundFromTable)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    NameString SoundId;
};

// Hides or shows a named element of the entity's compound.
class BTTaskOstrakHideCompoundElement : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakHideCompoundElement)

public:
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    NameString ChildName;
    bool Hide = false;
};

// Checks the level of one of the entity's parameters; when it stands in the
// given relation to the given level it runs its subtree, else it fails. When
// the level changes during the subtree so that the relation no longer holds,
// the subtree is broken off with FAILURE.
class BTTaskOstrakEntityCheckParameterLevelDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckParameterLevelDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    NameString Parameter;
    int32_t Level = 0;
    uint32_t Relation = 2;
    bool CheckTargetInsteadOfMe = false;

private:
    struct OwnData
    {
        int32_t LastChangeCount;  // the entity's parameter write count when last read
    };
};

// Runs its subtree when the level of the chosen parameter has changed in the
// given way, else fails.
class BTTaskOstrakEntityCheckParameterLevelChangeDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckParameterLevelChangeDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    void ResetOwnData(BehaviourTreeContext* context, int offset) override;
    int DpGetDataSize() const override { return BEHAVIOUR_HEADER_SIZE + int(sizeof(OwnData)); }

    static const char* const DirectionNames[];

    NameString Parameter;
    int32_t From = 0;
    bool UseFrom = false;
    int32_t To = 1;
    bool UseTo = false;
    uint32_t Direction = 0;

private:
    struct OwnData
    {
        int32_t LastChangeCount;  // my parameter write count when last evaluated
        int32_t LastChangeId;     // the level-change id last evaluated
        uint8_t LastResult;       // that evaluation passed
    };
};

// Checks whether the entity has a number of the given item in its inventory
// within the given bounds; if so it runs its subtree, else it fails.
class BTTaskOstrakEntityCheckInventoryDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckInventoryDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    NameString InventoryItemName;
    int32_t MinimalCount = -1;
    int32_t MaximalCount = -1;
    bool CheckShelterItems = false;
};

// Checks whether the entity has a number of any of the given items in its
// inventory within the given bounds; if so it runs its subtree, else it fails.
class BTTaskOstrakEntityCheckMultipleInventoryDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckMultipleInventoryDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    DynArray<NameString> InventoryItemNames;
    int32_t MinimalCount = -1;
    int32_t MaximalCount = -1;
    bool CheckShelterItems = false;
};

// Checks whether the entity is moving; if so it runs its subtree, else it
// fails.
class BTTaskOstrakEntityIsDuringMovementDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsDuringMovementDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
};

// Checks whether the entity is in one of the special movements chosen by the
// properties (stairs, ladder); if so it runs its subtree, else it fails.
class BTTaskOstrakEntityIsDuringSpecialMovementDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsDuringSpecialMovementDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
    bool CheckStairs = true;
    bool CheckLadder = true;
};

// Checks whether it is winter; if so it runs its subtree, else it fails.
class BTTaskOstrakIsWinterDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakIsWinterDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
};

// Checks whether the entity is on a scavenging map; if so it runs its subtree,
// else it fails.
class BTTaskOstrakEntityIsScavengeModeDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsScavengeModeDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
};

// Checks whether the entity faces the target; if so it runs its subtree, else
// it fails; it also fails without a target. Reads the target.
class BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    bool BreakOnConditionChange = false;
};

// Checks whether this entity is inside the trigger of the given name;
// hierarchical triggers are supported. When no trigger of that name exists, or
// the target is to be tested and no target is set, the node fails at once.
// Reads the target (optional).
class BTTaskOstrakEntityIsInTriggerDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsInTriggerDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    NameString TriggerName;
    bool CheckTargetInsteadOfMe = false;
    bool InvertCondition = false;
    bool BreakOnConditionBreakWithSuccess = false;
    bool BreakOnConditionBreakWithFailure = false;
};

// Checks whether the location carries a given tag.
class BTTaskOstrakCheckLocationTagDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCheckLocationTagDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    NameString Tag;
};

// Checks the distance from this entity (or from a remembered entity, or from
// the position itself, as the properties choose) to the target. Reads the
// target, the remembered entities (optional) and the position (optional).
class BTTaskOstrakEntityCheckDistanceToTargetDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckDistanceToTargetDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    float Distance = 10.0f;
    uint32_t Relation = 0;
    NameString RememberedInsteadOfMeName;
    bool PositionInsteadOfTarget = false;
};

// Checks whether the dweller has any targets it could shoot at.
class BTTaskOstrakDwellerAnyShootTargetsDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakDwellerAnyShootTargetsDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
};

// Deprecated. Checks whether the position carries any of the given tags. Reads
// the position.
class BTTaskOstrakCheckGoToDestinationDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCheckGoToDestinationDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

    DynArray<NameString> Tags;
};

// Checks whether the entity is trading (an NPC request). When the entity ends
// the trade while the subtree runs, the decorator interrupts the subtree and
// fails.
class BTTaskOstrakEntityIsDuringNPCRequestDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsDuringNPCRequestDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
    bool ReturnSuccessOnBreak = true;
};

// Checks the result of the last trade; while there has been none, the node
// always fails.
class BTTaskOstrakEntityCheckLastNPCRequestResultDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckLastNPCRequestResultDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    static const char* const CheckSuccessNames[];

    uint32_t CheckSuccess = 1;
};

// Checks whether this entity is in combat mode; only dwellers have a combat
// mode.
class BTTaskOstrakEntityCheckIfIsInCombatModeDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckIfIsInCombatModeDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
    bool CheckOnlyOnEnter = true;
};

// Checks whether the target is in combat mode; only dwellers have a combat
// mode. Without a target the node fails. Reads the target.
class BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator : public BTTaskMonitoringDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    bool InvertCondition = false;
    bool CheckOnlyOnEnter = true;
};
