// GamepadDevice: the platform's game controllers as the engine polls them.
// Each Update takes the platform's latest readings, so queries between two
// updates see the same values; "pressed" and "released" compare with the
// update before. Game thread only.
//
// With the platform's controllers switched on (the host does so when it runs
// with a window) slot 0 is the first game controller the platform lists: a
// full controller gives both sticks, the triggers and every button bit; a
// simple one (no sticks) gives its d-pad as the left stick and only the
// shoulder and face buttons. Its pause button (Start) sets BUTTON_START for
// exactly one update. The other slots, and slot 0 while the platform's
// controllers are off, take the readings a host hands to SetPlatformState.
#pragma once

#include <cstdint>
#include <mutex>

#include "Core/Vector.h"

// One controller's reading.
struct GamepadState
{
    bool Connected = false;
    float StickX = 0.0f, StickY = 0.0f;  // left stick, -1..1, y up
    float RightStickX = 0.0f, RightStickY = 0.0f;  // right stick, -1..1, y up
    float LeftTrigger = 0.0f, RightTrigger = 0.0f;  // 0..1
    uint32_t Buttons = 0;  // one bit per button (the BUTTON_ values)
};

class GamepadDevice
{
public:
    static const int MAX_CONTROLLERS = 4;

    // Button bits (the d-pad, Start, shoulder and face buttons have the
    // values of the scripts' XINPUT_GAMEPAD_ constants).
    enum : uint32_t
    {
        BUTTON_DPAD_UP = 0x1,
        BUTTON_DPAD_DOWN = 0x2,
        BUTTON_DPAD_LEFT = 0x4,
        BUTTON_DPAD_RIGHT = 0x8,
        BUTTON_START = 0x10,
        BUTTON_LEFT_TRIGGER = 0x40,
        BUTTON_RIGHT_TRIGGER = 0x80,
        BUTTON_LEFT_SHOULDER = 0x100,
        BUTTON_RIGHT_SHOULDER = 0x200,
        BUTTON_A = 0x1000,
        BUTTON_B = 0x2000,
        BUTTON_X = 0x4000,
        BUTTON_Y = 0x8000,
    };

    // Whether devices initialised from now on read the platform's controllers.
    static void SetPlatformEnabled(bool enabled);
    static bool IsPlatformEnabled();

    GamepadDevice() = default;
    ~GamepadDevice() { Close(); }
    GamepadDevice(const GamepadDevice&) = delete;
    GamepadDevice& operator=(const GamepadDevice&) = delete;

    void Init();
    void Close();
    // Takes the platform's readings; true when a controller was connected
    // (slot 0 of the platform: only when one became connected) or a host-fed
    // slot was connected or disconnected since the last update.
    bool Update();

    // Out-of-range controllers read as absent and idle.
    bool IsControllerPresent(int controller) const;
    Vector GetAnalogInput(int controller) const;  // (x, y, right x, right y)
    float GetLeftTriggerInput(int controller) const;
    float GetRightTriggerInput(int controller) const;
    bool IsKeyPressed(int controller, uint32_t mask) const;
    // Down now and up at the previous update.
    bool IsKeyPressedForTheFirstTime(int controller, uint32_t mask) const;
    // Up now and down at the previous update.
    bool IsKeyReleasedForTheFirstTime(int controller, uint32_t mask) const;

    // A host's newest reading of a controller, taken by the next Update.
    void SetPlatformState(int controller, const GamepadState& state);

private:
    const GamepadState* Get(const GamepadState* states, int controller) const;
    bool UpdatePlatformController();
    static int OnPlatformEvent(void* user, union SDL_Event* event);

    GamepadState Current[MAX_CONTROLLERS];
    GamepadState Previous[MAX_CONTROLLERS];
    GamepadState Platform[MAX_CONTROLLERS];
    // The platform's controllers (slot 0).
    bool UsesPlatform = false;
    struct _SDL_GameController* Controller = nullptr;
    std::mutex PendingMutex;
    uint32_t PendingButtons = 0;  // set by the pause handler, taken by Update
};
