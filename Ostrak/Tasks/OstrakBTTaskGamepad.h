// Gamepad movement waits and the gamepad locks. Logic and property tables in
// OstrakBTTaskGamepad.cpp. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/Behaviour/BehaviourTreeTask.h"
#include "Ostrak/Tasks/OstrakBTTaskRegistration.h"

// Waits until the movement controlled by the gamepad ends, then succeeds; when
// there was no gamepad movement at the start, the node fails at once.
class BTTaskOstrakEntityWaitWhileGamepadMovemement : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitWhileGamepadMovemement)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
};

// Waits until the movement ends, then succeeds; when there was no movement at
// the start, the node succeeds at once.
class BTTaskOstrakEntityWaitWhileMovemement : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitWhileMovemement)

public:
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnUpdate(BehaviourTreeContext* context, int offset) override;
};

// Checks whether the gamepad stick has been pushed for a given time.
class BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;

public:
    float Time = 0.0f;
};

// Unlocks or locks the camera.
class BTTaskOstrakForceUnlockGamepadCamera : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakForceUnlockGamepadCamera)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

public:
    bool UnlockCamera = false;
};

// Blocks or unblocks the gamepad's buttons.
class BTTaskOstrakForceBlockGamepadInput : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakForceBlockGamepadInput)

public:
    BehaviourStatus OnCheckCondition(BehaviourTreeContext* context, int offset) override;
    BehaviourStatus OnStart(BehaviourTreeContext* context, int offset) override;

public:
    bool BlockInput = false;
};
