// Events, sounds, visits and shelter checks: night and game events, sound
// effects, visits, joining the shelter, combat mode, selection, the intro,
// searches, groups, nearby entities and noises. Logic and property tables in
// OstrakBTTaskEvents.cpp. Game thread only.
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
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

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
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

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
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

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
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

public:
    NameString SoundName;
};

// Starts a neighbourly visit by this entity; always succeeds.
class BTTaskOstrakEntityBeginVisit : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityBeginVisit)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
};

// Makes the dweller join the shelter; always succeeds.
class BTTaskOstrakEntityJoinShelter : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityJoinShelter)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
};

// Switches combat mode on or off for all dwellers; always succeeds.
class BTTaskOstrakEntityEnableCombatMode : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityEnableCombatMode)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

public:
    bool Enable = true;
};

// Checks whether the entity is selected by the player. Reads the target
// (optional).
class BTTaskOstrakEntityIsSelectedDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityIsSelectedDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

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
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

public:
    bool InvertCondition = false;
};

// Checks whether the target is in a search in which this entity has not taken
// part yet; without a target the node fails. Reads the target.
class BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckIfTargetIsDuringLookupDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
};

// Checks whether this entity and the target share a group tag. Reads the
// target.
class BTTaskOstrakEntityTargetHasTheSameGroupDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityTargetHasTheSameGroupDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

public:
    bool InvertCondition = false;
};

// Checks whether entities whose variables hold given values are nearby.
class BTTaskOstrakEntityCheckNearEntitiesDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckNearEntitiesDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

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
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    void OnFinish(BehaviourTreeContext* context, int offset, bool aborted) override;

public:
    float Range = 1.0f;
};
