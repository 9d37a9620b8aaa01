// Linux back end of the game controllers: SDL2's game controllers for slot 0
// when the host switches the platform's controllers on, host-fed readings
// (SetPlatformState) otherwise.
#include "iPhone/GamepadDevice.h"

#include <SDL.h>

#include <atomic>

#include "Core/GameConsole.h"

namespace
{
// Init acts on this switch, so changing it has no effect on a device until its next Init.
std::atomic<bool> gPlatformEnabled{false};

float Axis(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    // SDL's axis values run from -32768 to 32767, so the lowest gives about -1.00003 and is
    // clamped to -1.
    const float value = static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f;
    return value < -1.0f ? -1.0f : value > 1.0f ? 1.0f : value;
}

bool Button(SDL_GameController* controller, SDL_GameControllerButton button)
{
    return SDL_GameControllerGetButton(controller, button) != 0;
}
}  // namespace

void GamepadDevice::SetPlatformEnabled(bool enabled) { gPlatformEnabled.store(enabled); }
bool GamepadDevice::IsPlatformEnabled() { return gPlatformEnabled.load(); }

void GamepadDevice::Init()
{
    // Ends any earlier session first, so the event watch is not added twice and each subsystem
    // start is matched by a quit.
    Close();
    // The host-fed readings are cleared as well, so the host must feed them after Init.
    for (int i = 0; i < MAX_CONTROLLERS; ++i)
        Current[i] = Previous[i] = Platform[i] = GamepadState();
    if (!gPlatformEnabled.load())
        return;
    // On failure UsesPlatform stays false and slot 0 takes host-fed readings like the others.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        GameConsole::PrintError(2, "Game controllers unavailable: %s", SDL_GetError());
        return;
    }
    UsesPlatform = true;
    // SDL keeps this pointer, so the device must not move or go away before Close.
    SDL_AddEventWatch(&GamepadDevice::OnPlatformEvent, this);
}

void GamepadDevice::Close()
{
    if (!UsesPlatform)
        return;
    // The watch goes first so that events stop reaching the device, and the controller is closed
    // while its subsystem is still running.
    SDL_DelEventWatch(&GamepadDevice::OnPlatformEvent, this);
    if (Controller)
        SDL_GameControllerClose(Controller);
    Controller = nullptr;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    UsesPlatform = false;
    std::lock_guard<std::mutex> lock(PendingMutex);
    // Init does not reset these, so a Start press left here would show up in the next session.
    PendingButtons = 0;
}

// The pause handler: runs wherever SDL raises the controller's events (the
// thread that pumps them), so the pending buttons are guarded.
int GamepadDevice::OnPlatformEvent(void* user, SDL_Event* event)
{
    GamepadDevice* device = static_cast<GamepadDevice*>(user);
    if (event->type == SDL_CONTROLLERDEVICEADDED)
        GameConsole::Print(0, 2, "Controller connected!");
    else if (event->type == SDL_CONTROLLERDEVICEREMOVED)
        GameConsole::Print(0, 2, "Controller disconnected!");
    else if (event->type == SDL_CONTROLLERBUTTONDOWN && event->cbutton.button == SDL_CONTROLLER_BUTTON_START)
    {
        // The press is held until the next update collects it, so one shorter than the time
        // between updates is not lost.
        std::lock_guard<std::mutex> lock(device->PendingMutex);
        device->PendingButtons |= BUTTON_START;
    }
    // SDL ignores the result of an event watch.
    return 1;
}

bool GamepadDevice::UpdatePlatformController()
{
    SDL_GameControllerUpdate();
    // An unplugged controller is closed first, so the search below can open another in the same
    // update.
    if (Controller && !SDL_GameControllerGetAttached(Controller))
    {
        SDL_GameControllerClose(Controller);
        Controller = nullptr;
    }
    // Stops at the first controller that opens; if one fails to open, the next index is tried.
    for (int i = 0, count = SDL_NumJoysticks(); !Controller && i < count; ++i)
        if (SDL_IsGameController(i))
            Controller = SDL_GameControllerOpen(i);
    GamepadState& state = Current[0];
    // Copied before anything changes, because state refers to Current[0] itself.
    Previous[0] = state;
    if (!Controller)
    {
        // The old buttons and axes stay in the record, but Get hides it while Connected is false.
        state.Connected = false;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(PendingMutex);
        // Starts the button bits afresh. Start comes only from the press event, so holding it
        // through five updates sets its bit in the first one alone.
        state.Buttons = PendingButtons;
        PendingButtons = 0;
    }
    state.LeftTrigger = state.RightTrigger = 0.0f;
    // A controller without a left stick axis is treated as the simple profile.
    const bool full = SDL_GameControllerHasAxis(Controller, SDL_CONTROLLER_AXIS_LEFTX) == SDL_TRUE;
    const bool up = Button(Controller, SDL_CONTROLLER_BUTTON_DPAD_UP);
    const bool down = Button(Controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    const bool left = Button(Controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    const bool right = Button(Controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    if (!full)
    {
        // The simple profile: the d-pad is the left stick, never d-pad bits.
        state.StickX = static_cast<float>(right) - static_cast<float>(left);
        // Opposite directions cancel: up alone gives 1, up with down gives 0.
        state.StickY = static_cast<float>(up) - static_cast<float>(down);
        state.RightStickX = state.RightStickY = 0.0f;
    }
    else
    {
        // SDL's y axes point down; the record's point up.
        state.StickX = Axis(Controller, SDL_CONTROLLER_AXIS_LEFTX);
        state.StickY = -Axis(Controller, SDL_CONTROLLER_AXIS_LEFTY);
        state.RightStickX = Axis(Controller, SDL_CONTROLLER_AXIS_RIGHTX);
        state.RightStickY = -Axis(Controller, SDL_CONTROLLER_AXIS_RIGHTY);
        state.LeftTrigger = Axis(Controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        state.RightTrigger = Axis(Controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        // A trigger also counts as a button past the halfway point: 0.51 sets the bit, exactly 0.5
        // does not.
        if (state.LeftTrigger > 0.5f)
            state.Buttons |= BUTTON_LEFT_TRIGGER;
        if (state.RightTrigger > 0.5f)
            state.Buttons |= BUTTON_RIGHT_TRIGGER;
        state.Buttons |= (up ? BUTTON_DPAD_UP : 0u) | (down ? BUTTON_DPAD_DOWN : 0u) |
                         (left ? BUTTON_DPAD_LEFT : 0u) | (right ? BUTTON_DPAD_RIGHT : 0u);
    }
    struct Mapping
    {
        SDL_GameControllerButton Button;
        uint32_t Bit;
    };
    // Start is left out because its presses arrive through the event watch.
    static const Mapping buttons[] = {
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, BUTTON_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, BUTTON_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, BUTTON_A},
        {SDL_CONTROLLER_BUTTON_B, BUTTON_B},
        {SDL_CONTROLLER_BUTTON_X, BUTTON_X},
        {SDL_CONTROLLER_BUTTON_Y, BUTTON_Y},
    };
    for (const Mapping& m : buttons)
        if (Button(Controller, m.Button))
            state.Buttons |= m.Bit;
    // True only in the update where slot 0 goes from disconnected to connected.
    const bool connected = !state.Connected;
    state.Connected = true;
    return connected;
}

bool GamepadDevice::Update()
{
    bool changed = false;
    // While SDL is in use it owns slot 0, and readings the host feeds for that slot are not looked
    // at.
    for (int i = UsesPlatform ? 1 : 0; i < MAX_CONTROLLERS; ++i)
    {
        // Previous is exactly one update behind, so a first press or release is visible only until
        // the next Update.
        Previous[i] = Current[i];
        Current[i] = Platform[i];
        changed |= Current[i].Connected != Previous[i].Connected;
    }
    if (UsesPlatform)
        changed |= UpdatePlatformController();
    return changed;
}

// Gives null for a slot out of range or disconnected, which the queries turn into neutral results.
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
    return s ? Vector(s->StickX, s->StickY, s->RightStickX, s->RightStickY) : Vector();
}

float GamepadDevice::GetLeftTriggerInput(int controller) const
{
    const GamepadState* s = Get(Current, controller);
    return s ? s->LeftTrigger : 0.0f;
}

float GamepadDevice::GetRightTriggerInput(int controller) const
{
    const GamepadState* s = Get(Current, controller);
    return s ? s->RightTrigger : 0.0f;
}

// With several bits in the mask, any one of them is enough.
bool GamepadDevice::IsKeyPressed(int controller, uint32_t mask) const
{
    const GamepadState* s = Get(Current, controller);
    return s && (s->Buttons & mask) != 0;
}

// The whole mask must have been up before: with A held and B newly pressed, a mask of A and B
// gives false. A controller that was not connected in the previous update counts as having had
// nothing pressed.
bool GamepadDevice::IsKeyPressedForTheFirstTime(int controller, uint32_t mask) const
{
    const GamepadState* before = Get(Previous, controller);
    return IsKeyPressed(controller, mask) && !(before && (before->Buttons & mask) != 0);
}

// Unplugging a controller with a button held counts as a release, since the previous record still
// has the bit.
bool GamepadDevice::IsKeyReleasedForTheFirstTime(int controller, uint32_t mask) const
{
    const GamepadState* before = Get(Previous, controller);
    return !IsKeyPressed(controller, mask) && before && (before->Buttons & mask) != 0;
}

// Takes effect at the next Update and stays until replaced; a slot out of range is ignored.
void GamepadDevice::SetPlatformState(int controller, const GamepadState& state)
{
    if (controller >= 0 && controller < MAX_CONTROLLERS)
        Platform[controller] = state;
}
