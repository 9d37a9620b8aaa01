// Actions on the character itself: item reservations, trading, death, facing
// the camera or a point. Logic and property tables in
// OstrakBTTaskCharacter.cpp. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Puts a reservation on the action of an item or removes it. Fails when no
// position with an action is set, or when it tries to reserve an action that
// has reached its maximum number of reservations; otherwise succeeds. Reads
// the position with the action to perform.
class BTTaskOstrakEntityItemReservation : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityItemReservation)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    static const char* const TaskNames[];

    uint32_t Task = 0;
};

// Enables or disables trading with the entity.
class BTTaskOstrakEntityEnableNPCRequest : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityEnableNPCRequest)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

    bool Enable = true;
    bool Trade = true;
};

// Kills the entity.
class BTTaskOstrakEntitySuicide : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySuicide)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
};

// Sets the position in the direction of the camera as seen from the entity;
// followed by BTTaskOstrakEntityTurnTowardsPoint it turns the character
// towards the camera. Writes the position.
class BTTaskOstrakEntitySetPositionTowardsCamera : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntitySetPositionTowardsCamera)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
};

// Checks whether the entity faces the position and, when not, turns it there,
// running until the turn has ended; always succeeds. Reads the position, or
// the target when TurnToTarget asks for it.
class BTTaskOstrakEntityTurnTowardsPoint : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityTurnTowardsPoint)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;

    bool IgnoreDepth = true;
    bool TurnToTarget = false;
    bool TurnToSnap = false;
};
