// Property tables of the Gamepad tasks.
#include "Ostrak/Tasks/OstrakBTTaskGamepad.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

using namespace OstrakBTTaskRegistration;

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitWhileGamepadMovemement, BehaviourNode,
                      "Waits until the movement controlled by the gamepad ends, then succeeds; when there was no "
                      "gamepad movement at the start, the node fails at once.", 0)

void BTTaskOstrakEntityWaitWhileGamepadMovemement::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityWaitWhileMovemement, BehaviourNode,
                      "Waits until the movement ends, then succeeds; when there was no movement at the start, the "
                      "node succeeds at once.", 0)

void BTTaskOstrakEntityWaitWhileMovemement::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator, BehaviourNode,
                      "Checks whether the gamepad stick has been pushed for a given time.", 0)

void BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddFloatProperty("Time", &BTTaskOstrakEntityCheckGamepadMoveAttemptDecorator::Time, 0, nullptr,
                        "time in seconds");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakForceUnlockGamepadCamera, BehaviourNode, "Unlocks or locks the camera.", 0)

void BTTaskOstrakForceUnlockGamepadCamera::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("UnlockCamera", &BTTaskOstrakForceUnlockGamepadCamera::UnlockCamera, BINDABLE, nullptr,
                       "unlock (true) or lock (false) the camera");
}

OSTRAK_IMPLEMENT_TASK(BTTaskOstrakForceBlockGamepadInput, BehaviourNode,
                      "Blocks or unblocks the gamepad's buttons.", 0)

void BTTaskOstrakForceBlockGamepadInput::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("BlockInput", &BTTaskOstrakForceBlockGamepadInput::BlockInput, BINDABLE, nullptr,
                       "block (true) or unblock (false) the buttons");
}
