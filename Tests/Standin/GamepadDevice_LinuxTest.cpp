// The game controllers through SDL's virtual joysticks: a full controller, a
// simple one (d-pad and buttons only), Start for one update, detach and
// re-attach.
#include <gtest/gtest.h>

#include <SDL.h>

#include "iPhone/GamepadDevice.h"

namespace
{
// Each test drives one GamepadDevice through at most one virtual joystick: Attach creates it,
// Press and the axis setters change its state, and Device.Update() must run before the device's
// getters show the change.
class GamepadDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // This switch belongs to the class, not to Device, so it outlives the test and TearDown
        // turns it off again.
        GamepadDevice::SetPlatformEnabled(true);
        Device.Init();
    }
    void TearDown() override
    {
        // The joystick goes first, while SDL's subsystem is still up. After a test that already
        // detached, or never attached, this call does nothing.
        Detach();
        Device.Close();
        GamepadDevice::SetPlatformEnabled(false);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // A virtual controller with the buttons of `buttonMask` (SDL's button
    // numbering) and, when `sticks`, both sticks and triggers.
    void Attach(bool sticks)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = sticks ? SDL_CONTROLLER_AXIS_MAX : 0;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
        desc.axis_mask = sticks ? (1u << SDL_CONTROLLER_AXIS_MAX) - 1u : 0u;
        // Both masks set one bit per control with no gaps: 15 buttons (A is 0, d-pad right is 14)
        // give 0x7FFF, and 6 axes give 0x3F. Without gaps, a button's SDL number is also its index
        // on the joystick, which Press relies on.
        desc.button_mask = (1u << desc.nbuttons) - 1u;
        desc.name = sticks ? "Full test pad" : "Simple test pad";
        Index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(Index, 0) << SDL_GetError();
        Joystick = SDL_JoystickOpen(Index);
        ASSERT_TRUE(Joystick) << SDL_GetError();
    }
    void Detach()
    {
        // Handle and index are checked separately, because attaching can succeed and opening fail.
        // The handle is closed before its device disappears.
        if (Joystick)
            SDL_JoystickClose(Joystick);
        if (Index >= 0)
            SDL_JoystickDetachVirtual(Index);
        // Cleared so that a second Detach is harmless and Attach can follow.
        Joystick = nullptr;
        Index = -1;
    }
    void Press(SDL_GameControllerButton button, bool down)
    {
        // The button keeps this state until the next call for it, so one press spans several
        // updates.
        SDL_JoystickSetVirtualButton(Joystick, button, down ? 1 : 0);
    }

    GamepadDevice Device;
    SDL_Joystick* Joystick = nullptr;
    // 0 is a valid device index, so -1 stands for no device.
    int Index = -1;
};
}  // namespace

TEST_F(GamepadDeviceTest, FullControllerButtonsSticksAndStartForOneUpdate)
{
    EXPECT_FALSE(Device.Update());
    EXPECT_FALSE(Device.IsControllerPresent(0));
    Attach(true);
    EXPECT_TRUE(Device.Update());  // the poll in which it became connected
    EXPECT_TRUE(Device.IsControllerPresent(0));
    // Still connected: false here means only that no controller has newly connected.
    EXPECT_FALSE(Device.Update());

    Press(SDL_CONTROLLER_BUTTON_A, true);
    SDL_JoystickSetVirtualAxis(Joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // SDL's vertical axis grows downwards, so its minimum is full up, which the device reports as
    // +1.
    SDL_JoystickSetVirtualAxis(Joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(Joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Device.Update();
    EXPECT_TRUE(Device.IsKeyPressed(0, GamepadDevice::BUTTON_A));
    EXPECT_TRUE(Device.IsKeyPressedForTheFirstTime(0, 0x1000));
    EXPECT_TRUE(Device.IsKeyPressed(0, GamepadDevice::BUTTON_RIGHT_TRIGGER));
    EXPECT_FLOAT_EQ(Device.GetRightTriggerInput(0), 1.0f);
    EXPECT_FLOAT_EQ(Device.GetAnalogInput(0).x, 1.0f);
    EXPECT_FLOAT_EQ(Device.GetAnalogInput(0).y, 1.0f);  // up
    Device.Update();
    EXPECT_TRUE(Device.IsKeyPressed(0, 0x1000));
    EXPECT_FALSE(Device.IsKeyPressedForTheFirstTime(0, 0x1000));  // first time only once
    Press(SDL_CONTROLLER_BUTTON_A, false);
    Device.Update();
    EXPECT_TRUE(Device.IsKeyReleasedForTheFirstTime(0, 0x1000));

    Press(SDL_CONTROLLER_BUTTON_START, true);
    Device.Update();
    EXPECT_TRUE(Device.IsKeyPressed(0, GamepadDevice::BUTTON_START));
    Device.Update();  // still held, but the pause handler fired once
    EXPECT_FALSE(Device.IsKeyPressed(0, GamepadDevice::BUTTON_START));

    Press(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    Device.Update();
    EXPECT_TRUE(Device.IsKeyPressed(0, GamepadDevice::BUTTON_DPAD_UP));
    EXPECT_FALSE(Device.IsKeyPressed(1, GamepadDevice::BUTTON_DPAD_UP));
}

TEST_F(GamepadDeviceTest, SimpleControllerGivesItsDpadAsTheLeftStick)
{
    Attach(false);
    EXPECT_TRUE(Device.Update());
    Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Press(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    Press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    Device.Update();
    // Left and up together give (-1, 1): each axis reaches its full value and the diagonal is not
    // shortened to length 1.
    EXPECT_FLOAT_EQ(Device.GetAnalogInput(0).x, -1.0f);
    EXPECT_FLOAT_EQ(Device.GetAnalogInput(0).y, 1.0f);
    // Directions turned into the stick are not also reported as this pair of buttons, while the
    // shoulder button still comes through.
    EXPECT_FALSE(Device.IsKeyPressed(0, GamepadDevice::BUTTON_DPAD_LEFT | GamepadDevice::BUTTON_DPAD_UP));
    EXPECT_TRUE(Device.IsKeyPressed(0, GamepadDevice::BUTTON_LEFT_SHOULDER));
    EXPECT_FLOAT_EQ(Device.GetLeftTriggerInput(0), 0.0f);
}

TEST_F(GamepadDeviceTest, DetachedControllerIsAbsentAtTheNextPollAndReattachingConnectsAgain)
{
    Attach(true);
    EXPECT_TRUE(Device.Update());
    Press(SDL_CONTROLLER_BUTTON_B, true);
    Device.Update();
    EXPECT_TRUE(Device.IsKeyPressed(0, GamepadDevice::BUTTON_B));
    // B is still held when the controller goes, so no release is ever sent.
    Detach();
    EXPECT_FALSE(Device.Update());
    EXPECT_FALSE(Device.IsControllerPresent(0));
    EXPECT_FALSE(Device.IsKeyPressed(0, GamepadDevice::BUTTON_B));  // absent reads idle
    Attach(true);
    EXPECT_TRUE(Device.Update());
    EXPECT_TRUE(Device.IsControllerPresent(0));
}
