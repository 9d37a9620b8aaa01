// Events, sounds, visits and shelter checks: night and game events, sound
// effects, visits, joining the shelter, combat mode, selection, the intro,
// searches, groups, nearby entities and noises. Property tables in
// OstrakBTTaskEvents.cpp; until their logic lands the tasks keep the task
// layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Checks whether the given event happened last night.
class BTTaskOstrakEntityCheckLastNightsEventDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckLastNightsEventDecorator)

public:
    NameString EventID;
    NameString EventSubID;
    bool InvertCondition = false;
};

// Checks whether the given event has happened.
class BTTaskOstrakEntityCheckEventDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckEventDecorator)

public:
    NameString EventID;
    NameString EventSubID;
    bool InvertCondition = false;
};

// Starts a sound from the sound table; always succeeds. Writes the remembered
// sound (optional).
class BTTaskOstrakStartSoundFX : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakStartSoundFX)

public:
    NameString SoundId;
    NameString MountToEntity;
    NameString RememberSoundAs;
};

// Stops a sound started earlier by BTTaskOstrakStartSoundFX; always succeeds.
// Reads the remembered sounds.
class BTTaskOstrakStopSoundFX : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakStopSoundFX)

public:
    NameString SoundName;
};

// Starts a neighbourly visit by this entity; always succeeds.
class BTTaskOstrakEntityBeginVisit : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityBeginVisit)
};

// Makes the dweller join the shelter; always succeeds.
class BTTaskOstrakEntityJoinShelter : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityJoinShelter)
};

// Switches combat mode on or off for all dwellers; always succeeds.
class BTTaskOstrakEntityEnableCombatMode : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityEnableCombatMode)

public:
    bool Enable = true;
};

// Checks whether the entity is selected by the player. Reads the target
// (optional).
class BTTaskOstrakEntityIsSelectedDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsSelectedDecorator)

public:
    bool InvertCondition = false;
    bool CheckTarget = false;
};

// Checks whether the intro (the camera's approach at the start of the game) is
// running. The condition is checked only on entering the decorator; the
// decorator does not interrupt its subtree when the intro ends.
class BTTaskOstrakIsDuringIntroDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakIsDuringIntroDecorator)

public:
    bool InvertCondition = false;
};

// Checks whether the target is in a search in which this entity has not taken
// part yet; without a target the node fails. Reads the target.
class BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator)
};

// Checks whether this entity and the target share a group tag. Reads the
// target.
class BTTaskOstrakEntityTargetHasTheSameGroupDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityTargetHasTheSameGroupDecorator)

public:
    bool InvertCondition = false;
};

// Checks whether entities whose variables hold given values are nearby.
class BTTaskOstrakEntityCheckNearEntitiesDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckNearEntitiesDecorator)

public:
    float Range = 1.0f;
    NameString ValueName;
    DynArray<NameString> AcceptedValues;
    bool InvertCondition = false;
};

// Makes sure that only one entity investigates a sound within a given range:
// when one entity already runs the subtree below such a node for a position
// within the radius, the decorator fails for the next entity. Reads the
// position.
class BTTaskOstrakEntityCheckNoiseDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckNoiseDecorator)

public:
    float Range = 1.0f;
};
