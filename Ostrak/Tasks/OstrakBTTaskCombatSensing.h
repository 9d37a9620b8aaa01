// Combat sensing: sharing remembered enemies, noticing damage and shots, and
// the shooting series that every burst of fire runs under. Property tables in
// OstrakBTTaskCombatSensing.cpp; until their logic lands the tasks keep the
// task layer's hooks. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Copies the target's remembered entities into this entity's memory without
// duplicating records. Fails when there is no target, otherwise always
// succeeds. Reads the target and its remembered entities.
class BTTaskOstrakEntityGetRememberedEnemies : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityGetRememberedEnemies)

public:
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

    uint32_t DamageType = 0;
    bool OnlyCriticalDamage = false;
};

// Must wrap every series of shots; it keeps the fight correct, leaning out of
// covers included.
class BTTaskOstrakEntityShootingSeriesDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityShootingSeriesDecorator)
};

// Checks whether the entity has just been shot at; if so it runs its subtree
// and sets the shooter as the target and the position, else it fails.
class BTTaskOstrakEntityShootDetectorDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityShootDetectorDecorator)
};

// Marked deprecated.
class BTTaskOstrakEntityFindFlankingPos : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityFindFlankingPos)

public:
    DynArray<NameString> GoToTags;
};
