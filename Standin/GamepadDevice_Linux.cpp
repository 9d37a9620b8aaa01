// Linux stand-in for the platform's game controllers: no hardware is polled;
// the readings are whatever the host hands to SetPlatformState.
#include "iPhone/GamepadDevice.h"

void GamepadDevice::Init()
{
    for (int i = 0; i < MAX_CONTROLLERS; ++i)
        Current[i] = Previous[i] = Platform[i] = GamepadState();
}

void GamepadDevice::Close() { Init(); }

bool GamepadDevice::Update()
{
    bool changed = false;
    for (int i = 0; i < MAX_CONTROLLERS; ++i)
    {
        Previous[i] = Current[i];
        Current[i] = Platform[i];
        changed |= Current[i].Connected != Previous[i].Connected;
    }
    return changed;
}

const GamepadState* GamepadDevice::Get(const GamepadState* states, int controller) const
{
    if (controller < 0 || controller >= MAX_CONTROLLERS || !states[controller].Connected)
        return nullptr;
    return &states[controller];
}

bool GamepadDevice::IsControllerPresent(int controller) const { return Get(Current, controller) != nullptr; }

Vector GamepadDevice::GetAnalogInput(int controller) const
{
    const GamepadState* s = Get(Current, controller);
    return s ? Vector(s->StickX, s->StickY, 0.0f, 0.0f) : Vector();
}

float GamepadDevice::GetLeftTrigger(int controller) const
{
    const GamepadState* s = Get(Current, controller);
    return s ? s->LeftTrigger : 0.0f;
}

float GamepadDevice::GetRightTrigger(int controller) const
{
    const GamepadState* s = Get(Current, controller);
    return s ? s->RightTrigger : 0.0f;
}

bool GamepadDevice::IsButtonDown(int controller, uint32_t mask) const
{
    const GamepadState* s = Get(Current, controller);
    return s && (s->Buttons & mask) != 0;
}

bool GamepadDevice::IsButtonPressed(int controller, uint32_t mask) const
{
    const GamepadState* before = Get(Previous, controller);
    return IsButtonDown(controller, mask) && !(before && (before->Buttons & mask) != 0);
}

bool GamepadDevice::IsButtonReleased(int controller, uint32_t mask) const
{
    const GamepadState* before = Get(Previous, controller);
    return !IsButtonDown(controller, mask) && before && (before->Buttons & mask) != 0;
}

void GamepadDevice::SetPlatformState(int controller, const GamepadState& state)
{
    if (controller >= 0 && controller < MAX_CONTROLLERS)
        Platform[controller] = state;
}
