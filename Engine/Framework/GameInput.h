// GameInput: the input state the Game owns. Touches become taps (records
// with a phase that game code queries and takes), keyboard characters and
// touch changes become InputEvents queued for the delegate, and game
// controllers are read through the platform's gamepad device. Touches reach
// it as game-thread messages from the platform, which filters them first
// on its main thread. Game thread only,
// except the process-wide input-blocked flag and the drag threshold.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Timer.h"
#include "Core/Vector.h"
#include "iPhone/GamepadDevice.h"

class UIScreen;
struct UIInputIconSet;

// Types of InputEvent; the value is a key code, a character or a tap id.
enum : uint32_t
{
    INPUTEVENT_KEYBOARD_KEYPRESS = 0,
    INPUTEVENT_KEYBOARD_CHAR = 1,
    INPUTEVENT_TOUCH_TAPBEGIN = 2,
    INPUTEVENT_TOUCH_TAPEND = 3,
    INPUTEVENT_TOUCH_TAPMOVE = 4,
};

// Mouse buttons share the key-code space above the keyboard keys (0..255).
enum : uint32_t
{
    LEMB_MIN = 65536,
    LEMB_LEFT = 65536,
    LEMB_RIGHT = 65537,
    LEMB_MIDDLE = 65538,
    LEMB_LEFT_DBLCLICK = 65539,
    LEMB_RIGHT_DBLCLICK = 65540,
    LEMB_MIDDLE_DBLCLICK = 65541,
    LEMB_MAX = 65542,
};

enum : uint32_t
{
    CONTROLLERINDEX_ANY = 256,  // any controller; on this platform controller 0
};

// Phases of a tap.
enum : uint32_t
{
    TAPPHASE_NEW = 0,            // down, not yet taken
    TAPPHASE_TAKEN = 1,          // down and taken
    TAPPHASE_ENDEDNOTTAKEN = 2,  // ended before it was taken
    TAPPHASE_ENDEDTAKEN = 3,     // ended after it was taken
    TAPPHASE_RELEASED = 4,       // ended and reported as released
};

const uint64_t TOUCHID_NONE = ~uint64_t(0);

struct InputEvent
{
    uint32_t Type;
    uint32_t Value;
};

struct Tap
{
    Vector StartPosition;  // corrected position at begin
    Vector Position;       // current corrected position
    Vector Reference;      // GetTapPosition reports Position - Reference
    uint32_t TapId = 0;
    uint64_t TouchId = TOUCHID_NONE;  // the platform's id; none once ended
    uint64_t BeganWithTouchId = TOUCHID_NONE;  // the platform's id, kept after the end
    uint32_t Phase = TAPPHASE_NEW;
    float MaxDistance = 0.0f;  // largest squared distance from the start seen
    Time StartTime;
    Time EndTime;  // 0 while down
};

struct IgnoredKey
{
    uint32_t Controller;
    uint32_t Key;
};

class GameInput
{
public:
    static const int KEY_COUNT = 256;
    static const int MOUSE_BUTTON_COUNT = LEMB_MAX - LEMB_MIN;

    // Pointer at the view centre, next tap id 1, mouse tap emulation on; the
    // gamepad device and the input icon set are created with it.
    GameInput();
    ~GameInput();
    GameInput(const GameInput&) = delete;
    GameInput& operator=(const GameInput&) = delete;

    // From Game::Init: pointer back to the view centre.
    void Init();
    // A touch point p becomes (p + offset) * scale.
    void SetViewportCorrection(float offsetX, float offsetY, float scaleX, float scaleY);

    // ---- Platform messages (game thread).
    void OnTapBegan(uint64_t touchId, float x, float y);   // message 17
    void OnTapEnded(uint64_t touchId, float x, float y);   // message 18, also cancels
    void OnTapMoved(uint64_t touchId, float x, float y);   // message 19
    // Application deactivation: every tap still down ends at (0, 0) and its
    // end is queued whatever the UI does.
    void CancelAllTaps(bool overlay);
    // Every tap still down ends as if its touch ended at (-1000, -1000).
    void EndAllTaps();
    void OnKeyChar(uint32_t character);
    void SetAccelerometer(float x, float y, float z, float w);  // message 31
    const Vector& GetAccelerometer() const { return Accelerometer; }

    // ---- Input frame.
    // First in Game::ProcessInput; true when the controllers changed.
    bool BeginInputFrame();
    // End of Game::Tick: drops every ended tap (order of the rest not kept).
    void EndInputFrame();
    uint32_t GetInputFrameCounter() const { return InputFrameCounter; }

    // ---- The event queue, handed to the delegate by Game::ProcessInput.
    const DynArray<InputEvent>& GetEvents() const { return Events; }
    void ClearEvents() { Events.Clear(); }

    // ---- Tap queries (the Game's script functions of the same names).
    // For 0 the first tap's id, else the id of the tap after the given one; 0 when none.
    uint32_t GetNextTapId(uint32_t tapId) const;
    // Takes the first tap not yet taken (new or ended); its id, 0 when none.
    // touchId receives the platform's id the tap began with (a mouse button
    // too for a click that ended before the tap was taken).
    uint32_t GetNewTap(uint64_t* touchId = nullptr);
    // The same, limited to taps inside the screen's candidate of that element.
    uint32_t GetNewTapForUIElement(const UIScreen* screen, int32_t elementId);
    bool IsTapWithinUIElement(uint32_t tapId, const UIScreen* screen, int32_t elementId) const;
    // Reports the first ended tap as released; its id, 0 when none.
    uint32_t GetNextReleasedTap();
    bool IsTapStillActive(uint32_t tapId) const;
    // Position minus reference, the largest distance from the start and the
    // duration in seconds so far; zeros for an unknown id.
    void GetTapPosition(uint32_t tapId, Vector& position, float& distance, float& duration) const;
    // The tap no longer counts as a click.
    void CancelTapAsClick(uint32_t tapId);
    void MarkTapRetrieved(uint32_t tapId);
    const DynArray<Tap>& GetTaps() const { return Taps; }
    const Tap* FindTap(uint32_t tapId) const;

    // Engine callers.
    bool HasNewTap() const;            // some tap is down and taken
    bool IsTapDown(uint32_t tapId) const;
    bool IsAnyTapDown() const;

    // ---- Mouse tap emulation flag (scripts).
    void EnableMouseTapEmulation(bool enable) { MouseTapEmulation = enable; }
    bool IsMouseTapEmulationEnabled() const { return MouseTapEmulation; }

    // ---- Keyboard, mouse and pointer. The script queries answer "nothing
    // pressed" on this platform.
    bool IsKeyPressed(uint32_t key) const;
    bool IsKeyPressedForTheFirstTime(uint32_t key) const;
    bool IsMouseButtonPressed(uint32_t button) const;
    bool IsMouseButtonPressedForTheFirstTime(uint32_t button) const;
    bool IsMouseButtonReleasedForTheFirstTime(uint32_t button) const;
    float GetMouseWheel() const { return 0.0f; }
    float GetMouseDoubleClickTime() const { return 0.5f; }
    // The engine's own key query (key binds): a key is down when bit 7 of its
    // state is set and it is not ignored; a mouse button when it was released
    // this frame.
    bool IsKeyActive(uint32_t key) const;
    const Vector& GetCursorPosition() const { return PointerPosition; }
    // Clamped to 0..1 per component.
    void SetCursorPosition(const Vector& position);
    bool IsCursorOnGameWindow() const { return PointerOnWindow; }

    // ---- Game controllers (nothing unless the project enables controllers).
    bool IsXControllerPresent(uint32_t controller = CONTROLLERINDEX_ANY) const;
    Vector GetXControllerAnalogInput(uint32_t controller = CONTROLLERINDEX_ANY) const;
    float GetXControllerLeftTriggerInput(uint32_t controller = CONTROLLERINDEX_ANY) const;
    float GetXControllerRightTriggerInput(uint32_t controller = CONTROLLERINDEX_ANY) const;
    bool IsXControllerKeyPressed(uint32_t button, uint32_t controller = CONTROLLERINDEX_ANY) const;
    bool IsXControllerKeyPressedForTheFirstTime(uint32_t button, uint32_t controller = CONTROLLERINDEX_ANY) const;
    // Whether a vibration request would reach the device (it does nothing here).
    bool RequestControllerVibration(uint32_t controller, float strength) const;
    void EnableControllerInput(bool enable) { (void)enable; }
    bool IsDIControllerPresent() const { return false; }
    GamepadDevice& GetGamepadDevice() { return Gamepad; }

    // The pair is ignored until the next input frame.
    void IgnoreKey(uint32_t button, uint32_t controller);
    // Controller CONTROLLERINDEX_ANY matches any entry with that button.
    bool IsKeyIgnored(uint32_t button, uint32_t controller) const;

    // ---- Process-wide values the platform's main thread reads.
    // Set while Game::Init and scene switches run: the platform drops touches.
    static void SetInputBlocked(bool blocked);
    static bool IsInputBlocked();
    // The distance a touch must move from its start before the platform
    // posts its moves (unit square of the view).
    static void SetTapMoveThreshold(float distance);
    static float GetTapMoveThreshold();

private:
    Vector Correct(float x, float y) const;
    Tap* FindTapById(uint32_t tapId);
    // Takes the tap (phase 0 -> 1, 2 -> 3).
    static void Take(Tap& tap);
    void Queue(uint32_t type, uint32_t value);
    // The controller a query reads (any = 0 on this platform).
    static int ControllerSlot(uint32_t controller) { return controller == CONTROLLERINDEX_ANY ? 0 : int(controller); }

    uint8_t MouseButtons[MOUSE_BUTTON_COUNT] = {};
    uint8_t PreviousMouseButtons[MOUSE_BUTTON_COUNT] = {};
    int8_t KeyIgnore[KEY_COUNT] = {};
    uint8_t KeyStates[KEY_COUNT] = {};
    uint8_t PendingMouseButtons[MOUSE_BUTTON_COUNT] = {};
    DynArray<IgnoredKey> IgnoredKeys;
    float ViewportScale[2] = {1.0f, 1.0f};
    float ViewportOffset[2] = {0.0f, 0.0f};
    Vector PointerPosition = Vector(0.5f, 0.5f, 0.0f, 0.0f);
    bool PointerOnWindow = true;
    uint32_t InputFrameCounter = 0;
    DynArray<Tap> Taps;
    uint32_t NextTapId = 1;
    bool MouseTapEmulation = true;
    DynArray<InputEvent> Events;
    UIInputIconSet* InputIcons = nullptr;  // owned
    Vector Accelerometer;
    GamepadDevice Gamepad;
};
