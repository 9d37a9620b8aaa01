// Gamepad movement waits and the gamepad locks. Property tables in
// OstrakBTTaskGamepad.cpp; until their logic lands the tasks keep the task
// layer's hooks. Game thread only.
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
};

// Waits until the movement ends, then succeeds; when there was no movement at
// the start, the node succeeds at once.
class BTTaskOstrakEntityWaitWhileMovemement : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityWaitWhileMovemement)
};

// Checks whether the gamepad stick has been pushed for a given time.
class BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator : public BTTaskDecoratorBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator)

public:
    float Time = 0.0f;
};

// Unlocks or locks the camera.
class BTTaskOstrakForceUnlockGamepadCamera : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakForceUnlockGamepadCamera)

public:
    bool UnlockCamera = false;
};

// Blocks or unblocks the gamepad's buttons.
class BTTaskOstrakForceBlockGamepadInput : public BTTaskBase
{
    OSTRAK_DECLARE_TASK(BTTaskOstrakForceBlockGamepadInput)

public:
    bool BlockInput = false;
};
