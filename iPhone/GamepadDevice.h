// GamepadDevice: the platform's game controllers as the engine polls them.
// Each Update takes the platform's latest readings, so queries between two
// updates see the same values; "pressed" and "released" compare with the
// update before. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Vector.h"

// One controller's reading.
struct GamepadState
{
    bool Connected = false;
    float StickX = 0.0f, StickY = 0.0f;  // left stick, -1..1
    float LeftTrigger = 0.0f, RightTrigger = 0.0f;  // 0..1
    uint32_t Buttons = 0;  // one bit per button (d-pad up 1, down 2, left 4, right 8, ...)
};

class GamepadDevice
{
public:
    static const int MAX_CONTROLLERS = 4;

    void Init();
    void Close();
    // Takes the platform's readings; true when a controller was connected or
    // disconnected since the last update.
    bool Update();

    // Out-of-range controllers read as absent and idle.
    bool IsControllerPresent(int controller) const;
    Vector GetAnalogInput(int controller) const;  // (x, y, 0, 0)
    float GetLeftTrigger(int controller) const;
    float GetRightTrigger(int controller) const;
    bool IsButtonDown(int controller, uint32_t mask) const;
    // Down now and up at the previous update.
    bool IsButtonPressed(int controller, uint32_t mask) const;
    // Up now and down at the previous update.
    bool IsButtonReleased(int controller, uint32_t mask) const;

    // The platform's (or a host's) newest reading of a controller, taken by
    // the next Update.
    void SetPlatformState(int controller, const GamepadState& state);

private:
    const GamepadState* Get(const GamepadState* states, int controller) const;

    GamepadState Current[MAX_CONTROLLERS];
    GamepadState Previous[MAX_CONTROLLERS];
    GamepadState Platform[MAX_CONTROLLERS];
};
