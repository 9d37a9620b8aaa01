// Condition decorators and small actions on tags, triggers, cooldowns,
// messages, sounds, compound elements, parameters, inventory and the
// character's state. Property tables in OstrakBTTaskConditions.cpp; until
// their logic lands the tasks keep the task layer's hooks. Game thread only.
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
    NameString TriggerMessage;
};

// Lets its subtree start only once per set time, counted from the start of the
// subtree; the first time it always lets the subtree run. A start attempted
// before the time has passed fails.
class BTTaskOstrakCooldownDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCooldownDecorator)

public:
    float CooldownTime = 0.0f;
    float CooldownTimeVar = 0.0f;
};

// Marked deprecated; it shows a message for a time.
class BTTaskOstrakEntityDisplayMessage : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityDisplayMessage)

public:
    NameString Message;
    float Duration = 3.0f;
};

// Starts the gameplay sound with the given id and attaches it to the entity;
// always succeeds.
class BTTaskOstrakEntityMakeSound : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityMakeSound)

public:
    NameString SoundId;
};

// Starts an audio sound from the sound table and attaches it to the entity.
class BTTaskOstrakEntityPlaySoundFromTable : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityPlaySoundFromTable)

public:
    NameString SoundId;
};

// Hides or shows a named element of the entity's compound.
class BTTaskOstrakHideCompoundElement : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakHideCompoundElement)

public:
    NameString ChildName;
    bool Hide = false;
};

// Checks the level of one of the entity's parameters; when it stands in the
// given relation to the given level it runs its subtree, else it fails. When
// the level changes during the subtree so that the relation no longer holds,
// the subtree is broken off with FAILURE.
class BTTaskOstrakEntityCheckParameterLevelDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckParameterLevelDecorator)

public:
    NameString Parameter;
    int32_t Level = 0;
    uint32_t Relation = 2;
    bool CheckTargetInsteadOfMe = false;
};

// Runs its subtree when the level of the chosen parameter has changed in the
// given way, else fails.
class BTTaskOstrakEntityCheckParameterLevelChangeDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckParameterLevelChangeDecorator)

public:
    static const char* const DirectionNames[];

    NameString Parameter;
    int32_t From = 0;
    bool UseFrom = false;
    int32_t To = 1;
    bool UseTo = false;
    uint32_t Direction = 0;
};

// Checks whether the entity has a number of the given item in its inventory
// within the given bounds; if so it runs its subtree, else it fails.
class BTTaskOstrakEntityCheckInventoryDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckInventoryDecorator)

public:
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
    bool InvertCondition = false;
};

// Checks whether the entity is in one of the special movements chosen by the
// properties (stairs, ladder); if so it runs its subtree, else it fails.
class BTTaskOstrakEntityIsDuringSpecialMovementDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsDuringSpecialMovementDecorator)

public:
    bool InvertCondition = false;
    bool CheckStairs = true;
    bool CheckLadder = true;
};

// Checks whether it is winter; if so it runs its subtree, else it fails.
class BTTaskOstrakIsWinterDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakIsWinterDecorator)

public:
    bool InvertCondition = false;
};

// Checks whether the entity is on a scavenging map; if so it runs its subtree,
// else it fails.
class BTTaskOstrakEntityIsScavengeModeDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsScavengeModeDecorator)

public:
    bool InvertCondition = false;
};

// Checks whether the entity faces the target; if so it runs its subtree, else
// it fails; it also fails without a target. Reads the target.
class BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsTurnedTowardsEnemyDecorator)

public:
    bool BreakOnConditionChange = false;
};

// Checks whether this entity is inside the trigger of the given name;
// hierarchical triggers are supported. When no trigger of that name exists, or
// the target is to be tested and no target is set, the node fails at once.
// Reads the target (optional).
class BTTaskOstrakEntityIsInTriggerDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsInTriggerDecorator)

public:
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
    NameString Tag;
};

// Checks the distance from this entity (or from a remembered entity, or from
// the position itself, as the properties choose) to the target. Reads the
// target, the remembered entities (optional) and the position (optional).
class BTTaskOstrakEntityCheckDistanceToTargetDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckDistanceToTargetDecorator)

public:
    float Distance = 10.0f;
    uint32_t Relation = 0;
    NameString RememberedInsteadOfMeName;
    bool PositionInsteadOfTarget = false;
};

// Checks whether the dweller has any targets it could shoot at.
class BTTaskOstrakDwellerAnyShootTargetsDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakDwellerAnyShootTargetsDecorator)
};

// Deprecated. Checks whether the position carries any of the given tags. Reads
// the position.
class BTTaskOstrakCheckGoToDestinationDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakCheckGoToDestinationDecorator)

public:
    DynArray<NameString> Tags;
};

// Checks whether the entity is trading (an NPC request). When the entity ends
// the trade while the subtree runs, the decorator interrupts the subtree and
// fails.
class BTTaskOstrakEntityIsDuringNPCRequestDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsDuringNPCRequestDecorator)

public:
    bool InvertCondition = false;
    bool ReturnSuccessOnBreak = true;
};

// Checks the result of the last trade; while there has been none, the node
// always fails.
class BTTaskOstrakEntityCheckLastNPCRequestResultDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckLastNPCRequestResultDecorator)

public:
    static const char* const CheckSuccessNames[];

    uint32_t CheckSuccess = 1;
};

// Checks whether this entity is in combat mode; only dwellers have a combat
// mode.
class BTTaskOstrakEntityCheckIfIsInCombatModeDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckIfIsInCombatModeDecorator)

public:
    bool InvertCondition = false;
    bool CheckOnlyOnEnter = true;
};

// Checks whether the target is in combat mode; only dwellers have a combat
// mode. Without a target the node fails. Reads the target.
class BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckIfTargetIsInCombatModeDecorator)

public:
    bool InvertCondition = false;
    bool CheckOnlyOnEnter = true;
};
