/*
 * Turns platform touch messages into tap records and queued input events, and answers queries
 * about taps, keys, the pointer and game controllers. A touch begin adds a record to Taps; moves
 * and the end find it again by its touch id, and the UI screen stack hears of each step before the
 * event is queued. Queries leave records in the list and at most change their phase or distance,
 * so a tap that began and ended between two frames can still be taken. A frame runs
 * BeginInputFrame, then the queries, then EndInputFrame, which drops the ended records.
 */
#include "Engine/Framework/GameInput.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/UI/UIInputIconSet.h"
#include "Engine/UI/UIScreen.h"

namespace
{
// Written by the game thread, read by the platform's main thread.
std::atomic<bool> InputBlocked(false);
// Relaxed access is enough for this one, because no other data is published along with it.
std::atomic<float> TapMoveThreshold(0.0f);


Time Now()
{
    Time now;
    now.LoadHardwareTime();
    return now;
}

// Squared distance in x and y only. From (0.5, 0.5) to (0.8, 0.9) it is 0.09 + 0.16 = 0.25, which
// GetTapPosition reports as 0.5.
float Distance2(const Vector& a, const Vector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool IsDown(const Tap& tap) { return tap.Phase == TAPPHASE_NEW || tap.Phase == TAPPHASE_TAKEN; }
// Counts taps that have already ended, so a tap shorter than a frame is not lost to the code that
// polls for new ones.
bool IsUntaken(const Tap& tap) { return tap.Phase == TAPPHASE_NEW || tap.Phase == TAPPHASE_ENDEDNOTTAKEN; }

// A tap that was down ends: 0 -> 2, 1 -> 3.
void End(Tap& tap, const Time& now)
{
    // The tap must still be down: any phase but NEW takes the second branch, so a tap that ended
    // untaken would become taken and GetNewTap would skip it.
    tap.Phase = tap.Phase == TAPPHASE_NEW ? TAPPHASE_ENDEDNOTTAKEN : TAPPHASE_ENDEDTAKEN;
    tap.EndTime = now;
}

bool ControllersEnabled() { return gProjectConfig.EnableController; }
}  // namespace

GameInput::GameInput() : Taps(16)
{
    Gamepad.Init();
    InputIcons = UIInputIconSet::Create();
}

GameInput::~GameInput()
{
    UIInputIconSet::Release(InputIcons);
    InputIcons = nullptr;
    Gamepad.Close();
}

// Resets the pointer only; taps, queued events and the tap id counter carry over a restart of the
// game.
void GameInput::Init() { PointerPosition = Vector(0.5f, 0.5f, 0.0f, 0.0f); }

void GameInput::SetViewportCorrection(float offsetX, float offsetY, float scaleX, float scaleY)
{
    ViewportOffset[0] = offsetX;
    ViewportOffset[1] = offsetY;
    ViewportScale[0] = scaleX;
    ViewportScale[1] = scaleY;
}

// With offset -0.125 and scale 1.333, x = 0.125 becomes 0 and x = 0.875 becomes 1. Touches outside
// that range come out below 0 or above 1 and are not clamped.
Vector GameInput::Correct(float x, float y) const
{
    return Vector((x + ViewportOffset[0]) * ViewportScale[0], (y + ViewportOffset[1]) * ViewportScale[1], 0.0f, 0.0f);
}

void GameInput::Queue(uint32_t type, uint32_t value) { Events.Add(InputEvent{type, value}); }

// ---------------------------------------------------------------------------
// Platform messages

void GameInput::OnTapBegan(uint64_t touchId, float x, float y)
{
    // All ones marks an ended record; no live touch may carry it.
    if (touchId == TOUCHID_NONE)
        return;
    // With the lock on, the first touch to begin claims it, and other touches are dropped until
    // OnTapEnded gives it back.
    if (gGame.SingleTouchLock)
    {
        if (gGame.LockedTouchId == TOUCHID_NONE)
            gGame.LockedTouchId = touchId;
        else if (gGame.LockedTouchId != touchId)
            return;
    }
    GameConsole::Print(0, 0, "Inject Tap Begin %d", static_cast<int>(touchId));

    const Vector p = Correct(x, y);
    Tap tap;
    tap.StartPosition = p;
    tap.Position = p;
    // Ids are not reused until the 32-bit counter wraps, so a caller may keep the id of a dropped
    // tap: lookups simply find nothing.
    tap.TapId = NextTapId++;
    if (NextTapId == 0)
        NextTapId = 1;  // 0 answers "no tap" in every query
    tap.TouchId = touchId;
    tap.BeganWithTouchId = touchId;
    tap.StartTime = Now();
    // The record goes in before the UI is told, so a screen can already look the tap up by its id.
    Taps.Add(tap);

    PointerPosition = p;
    gGame.ScreenStack.OnTouchBegin(tap.TapId, touchId, p.x, p.y);
    // Unlike moves and ends, a begin is queued whatever the UI does with the touch.
    Queue(INPUTEVENT_TOUCH_TAPBEGIN, tap.TapId);
}

// A touch without a record still reaches the UI, with tap id 0, but queues no event.
void GameInput::OnTapEnded(uint64_t touchId, float x, float y)
{
    if (gGame.SingleTouchLock)
    {
        if (touchId != gGame.LockedTouchId)
            return;
        gGame.LockedTouchId = TOUCHID_NONE;
    }
    const Vector p = Correct(x, y);
    const Time now = Now();
    uint32_t tapId = 0;
    // The marker must not be searched for: ended records carry it too and would match.
    if (touchId != TOUCHID_NONE)
        for (Tap& tap : Taps)
        {
            if (tap.TouchId != touchId)
                continue;
            tapId = tap.TapId;
            if (IsDown(tap))
            {
                tap.Position = p;
                tap.MaxDistance = std::fmax(tap.MaxDistance, Distance2(p, tap.StartPosition));
                End(tap, now);
            }
            // Cutting the link lets the platform reuse the touch id while this record waits for
            // EndInputFrame; a new touch then matches only its own record.
            tap.TouchId = TOUCHID_NONE;
        }

    // Parks the pointer far outside the 0..1 view, so that nothing visible lies under it after the
    // touch.
    PointerPosition = Vector(-10000.0f, -10000.0f, 0.0f, 0.0f);
    const bool taken = gGame.ScreenStack.OnTouchEnd(tapId, touchId, p.x, p.y);
    if (!taken && tapId)
        Queue(INPUTEVENT_TOUCH_TAPEND, tapId);
}

void GameInput::OnTapMoved(uint64_t touchId, float x, float y)
{
    if (gGame.SingleTouchLock && touchId != gGame.LockedTouchId)
        return;
    const Vector p = Correct(x, y);
    uint32_t tapId = 0;
    if (touchId != TOUCHID_NONE)
        for (Tap& tap : Taps)
            if (tap.TouchId == touchId && IsDown(tap))
            {
                tap.Position = p;
                // Keeps the farthest point reached: a finger that goes 0.3 away and comes back
                // still leaves 0.09 here, so it does not pass for a tap in place.
                tap.MaxDistance = std::fmax(tap.MaxDistance, Distance2(p, tap.StartPosition));
                tapId = tap.TapId;
            }
    const bool taken = gGame.ScreenStack.OnTouchMove(tapId, touchId, p.x, p.y);
    if (!taken && tapId)
        Queue(INPUTEVENT_TOUCH_TAPMOVE, tapId);
}

void GameInput::CancelAllTaps(bool overlay)
{
    (void)overlay;  // an overlay and a deactivation cancel alike
    const Time now = Now();
    // By index: the UI may look at the taps while it is told.
    for (int i = 0; i < Taps.Size(); ++i)
    {
        Tap& tap = Taps[i];
        // Saved first, because the link is cut before the UI is told which touch ended.
        const uint64_t touchId = tap.TouchId;
        tap.TouchId = TOUCHID_NONE;
        if (!IsDown(tap))
            continue;
        tap.Position = Vector();
        // The jump to the origin counts as movement: a tap that began at (0.6, 0.8) ends with at
        // least 1.0.
        tap.MaxDistance = std::fmax(tap.MaxDistance, Distance2(tap.StartPosition, Vector()));
        End(tap, now);
        const uint32_t tapId = tap.TapId;
        gGame.ScreenStack.OnTouchEnd(tapId, touchId, 0.0f, 0.0f);
        Queue(INPUTEVENT_TOUCH_TAPEND, tapId);
    }
}

void GameInput::EndAllTaps()
{
    DynArray<uint64_t> touches;
    // The ids are gathered first because OnTapEnded walks Taps itself and wipes the ids as it
    // goes.
    for (const Tap& tap : Taps)
        if (tap.TouchId != TOUCHID_NONE && !touches.Contains(tap.TouchId))
            touches.Add(tap.TouchId);
    // Uses the normal end path, so the UI may take the end. With no correction set, a tap begun at
    // (0.5, 0.5) gets a squared distance of about 2,000,000, far beyond a click.
    for (uint64_t touchId : touches)
        OnTapEnded(touchId, -1000.0f, -1000.0f);
}

void GameInput::OnKeyChar(uint32_t character) { Queue(INPUTEVENT_KEYBOARD_CHAR, character); }

void GameInput::SetAccelerometer(float x, float y, float z, float w) { Accelerometer = Vector(x, y, z, w); }

// ---------------------------------------------------------------------------
// Input frame

bool GameInput::BeginInputFrame()
{
    IgnoredKeys.Clear();
    ++InputFrameCounter;
    // The order matters: the old state must be saved before the pending one overwrites it, or
    // IsKeyActive could not see a release.
    std::memcpy(PreviousMouseButtons, MouseButtons, sizeof(MouseButtons));
    std::memcpy(MouseButtons, PendingMouseButtons, sizeof(MouseButtons));
    return Gamepad.Update();
}

// Must come after the frame's queries, because an ended tap that nobody asked for by then is gone.
void GameInput::EndInputFrame()
{
    // Backwards, so the record moved into a freed place was already kept.
    for (int i = Taps.Size() - 1; i >= 0; --i)
        if (!IsDown(Taps[i]))
            Taps.RemoveFast(i);
}

// ---------------------------------------------------------------------------
// Tap queries

const Tap* GameInput::FindTap(uint32_t tapId) const
{
    if (tapId == 0)
        return nullptr;
    // The result points into Taps, so it holds only until a tap is added or removed.
    for (const Tap& tap : Taps)
        if (tap.TapId == tapId)
            return &tap;
    return nullptr;
}

Tap* GameInput::FindTapById(uint32_t tapId) { return const_cast<Tap*>(FindTap(tapId)); }

// Phases 1, 3 and 4 stay as they are, so taking a tap twice changes nothing and a released tap
// cannot become merely ended again.
void GameInput::Take(Tap& tap)
{
    if (tap.Phase == TAPPHASE_NEW)
        tap.Phase = TAPPHASE_TAKEN;
    else if (tap.Phase == TAPPHASE_ENDEDNOTTAKEN)
        tap.Phase = TAPPHASE_ENDEDTAKEN;
}

// A walk starts with 0 and stops when 0 comes back. It also visits ended taps, and must finish
// within the frame, since EndInputFrame may reorder the list.
uint32_t GameInput::GetNextTapId(uint32_t tapId) const
{
    if (tapId == 0)
        return Taps.IsEmpty() ? 0 : Taps[0].TapId;
    // The bound leaves out the last tap, which has no successor, and copes with an empty list.
    for (int i = 0; i + 1 < Taps.Size(); ++i)
        if (Taps[i].TapId == tapId)
            return Taps[i + 1].TapId;
    return 0;
}

// Scans in list order; after removals have moved records about, the first match need not be the
// oldest tap.
uint32_t GameInput::GetNewTap(uint64_t* touchId)
{
    for (Tap& tap : Taps)
        if (IsUntaken(tap))
        {
            Take(tap);
            if (touchId)
                *touchId = tap.BeganWithTouchId;
            return tap.TapId;
        }
    return 0;
}

uint32_t GameInput::GetNewTapForUIElement(const UIScreen* screen, int32_t elementId)
{
    if (!screen)
        return 0;
    const int candidate = screen->FindSelectionCandidate(elementId);
    if (candidate < 0)
        return 0;
    for (int i = 0; i < Taps.Size(); ++i)
    {
        // Tests the tap's latest position, not where it began. Untaken taps outside the element
        // are left for other callers.
        if (!IsUntaken(Taps[i]) || !screen->IsPointInSelectionCandidate(candidate, Taps[i].Position))
            continue;
        Take(Taps[i]);
        return Taps[i].TapId;
    }
    return 0;
}

bool GameInput::IsTapWithinUIElement(uint32_t tapId, const UIScreen* screen, int32_t elementId) const
{
    const Tap* tap = FindTap(tapId);
    if (!tap || !screen)
        return false;
    const int candidate = screen->FindSelectionCandidate(elementId);
    return candidate >= 0 && screen->IsPointInSelectionCandidate(candidate, tap->Position);
}

// The phase change makes each end count once. A tap reported here before anyone took it can no
// longer be taken.
uint32_t GameInput::GetNextReleasedTap()
{
    for (Tap& tap : Taps)
        if (tap.Phase == TAPPHASE_ENDEDNOTTAKEN || tap.Phase == TAPPHASE_ENDEDTAKEN)
        {
            tap.Phase = TAPPHASE_RELEASED;
            return tap.TapId;
        }
    return 0;
}

// False for a tap that is down but not yet taken; IsTapDown covers both cases.
bool GameInput::IsTapStillActive(uint32_t tapId) const
{
    const Tap* tap = FindTap(tapId);
    return tap && tap->Phase == TAPPHASE_TAKEN;
}

void GameInput::GetTapPosition(uint32_t tapId, Vector& position, float& distance, float& duration) const
{
    const Tap* tap = FindTap(tapId);
    if (!tap)
    {
        position = Vector();
        distance = 0.0f;
        duration = 0.0f;
        return;
    }
    position.Sub(tap->Position, tap->Reference);
    // MaxDistance is a square, so the root is taken here. After CancelTapAsClick it is FLT_MAX and
    // the result about 1.8e19.
    distance = std::sqrt(tap->MaxDistance);
    // While the tap is down the duration grows from call to call; once EndTime is set it is fixed.
    const Time end = tap->EndTime.Ticks != 0 ? tap->EndTime : Now();
    duration = (end - tap->StartTime).ToSeconds();
}

void GameInput::CancelTapAsClick(uint32_t tapId)
{
    // No later move can lower this, because the moves only keep the larger value.
    if (Tap* tap = FindTapById(tapId))
        tap->MaxDistance = FLT_MAX;
}

void GameInput::MarkTapRetrieved(uint32_t tapId)
{
    if (Tap* tap = FindTapById(tapId))
        Take(*tap);
}

bool GameInput::HasNewTap() const
{
    for (const Tap& tap : Taps)
        if (tap.Phase == TAPPHASE_TAKEN)
            return true;
    return false;
}

bool GameInput::IsTapDown(uint32_t tapId) const
{
    const Tap* tap = FindTap(tapId);
    return tap && IsDown(*tap);
}

bool GameInput::IsAnyTapDown() const
{
    for (const Tap& tap : Taps)
        if (IsDown(tap))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Keyboard, mouse and pointer

bool GameInput::IsKeyPressed(uint32_t key) const
{
    (void)key;
    return false;
}

bool GameInput::IsKeyPressedForTheFirstTime(uint32_t key) const
{
    (void)key;
    return false;
}

bool GameInput::IsMouseButtonPressed(uint32_t button) const
{
    (void)button;
    return false;
}

bool GameInput::IsMouseButtonPressedForTheFirstTime(uint32_t button) const
{
    (void)button;
    return false;
}

bool GameInput::IsMouseButtonReleasedForTheFirstTime(uint32_t button) const
{
    (void)button;
    return false;
}

bool GameInput::IsKeyActive(uint32_t key) const
{
    if (key < KEY_COUNT)
        return (KeyStates[key] & 0x80) != 0 && KeyIgnore[key] >= 0;
    if (key >= LEMB_MIN && key < LEMB_MAX)
    {
        const uint32_t i = key - LEMB_MIN;
        // Active for the one frame in which the button went from down to up. LEMB_RIGHT, 65537,
        // reads index 1.
        return !MouseButtons[i] && PreviousMouseButtons[i];
    }
    return false;
}

void GameInput::SetCursorPosition(const Vector& position)
{
    PointerPosition.Clamp(position, Vector(0.0f, 0.0f, 0.0f, 0.0f), Vector(1.0f, 1.0f, 1.0f, 1.0f));
}

// ---------------------------------------------------------------------------
// Game controllers

bool GameInput::IsXControllerPresent(uint32_t controller) const
{
    return ControllersEnabled() && Gamepad.IsControllerPresent(ControllerSlot(controller));
}

Vector GameInput::GetXControllerAnalogInput(uint32_t controller) const
{
    if (!ControllersEnabled())
        return Vector();
    if (controller != CONTROLLERINDEX_ANY)
        return Gamepad.GetAnalogInput(int(controller));
    Vector best;
    for (int i = 0; i < GamepadDevice::MAX_CONTROLLERS; ++i)
    {
        const Vector v = Gamepad.GetAnalogInput(i);
        // Picks the whole vector of one controller instead of mixing axes of several. On a tie the
        // lower index wins, and with no controller present the result is zero.
        if (Gamepad.IsControllerPresent(i) && v.Length2() > best.Length2())
            best = v;
    }
    return best;
}

float GameInput::GetXControllerLeftTriggerInput(uint32_t controller) const
{
    if (!ControllersEnabled())
        return 0.0f;
    if (controller != CONTROLLERINDEX_ANY)
        return Gamepad.GetLeftTriggerInput(int(controller));
    // Starting from 0 means that a query for any controller never answers below 0.
    float best = 0.0f;
    for (int i = 0; i < GamepadDevice::MAX_CONTROLLERS; ++i)
        best = std::fmax(best, Gamepad.GetLeftTriggerInput(i));
    return best;
}

float GameInput::GetXControllerRightTriggerInput(uint32_t controller) const
{
    if (!ControllersEnabled())
        return 0.0f;
    if (controller != CONTROLLERINDEX_ANY)
        return Gamepad.GetRightTriggerInput(int(controller));
    float best = 0.0f;
    for (int i = 0; i < GamepadDevice::MAX_CONTROLLERS; ++i)
        best = std::fmax(best, Gamepad.GetRightTriggerInput(i));
    return best;
}

bool GameInput::IsXControllerKeyPressed(uint32_t button, uint32_t controller) const
{
    if (!ControllersEnabled() || IsKeyIgnored(button, controller))
        return false;
    return Gamepad.IsKeyPressed(ControllerSlot(controller), button);
}

bool GameInput::IsXControllerKeyPressedForTheFirstTime(uint32_t button, uint32_t controller) const
{
    if (!ControllersEnabled() || IsKeyIgnored(button, controller))
        return false;
    return Gamepad.IsKeyPressedForTheFirstTime(ControllerSlot(controller), button);
}

bool GameInput::RequestControllerVibration(uint32_t controller, float strength) const
{
    (void)controller;
    (void)strength;
    const EngineConfig* config = GetEngineConfig();
    return ControllersEnabled() && gProjectConfig.EnableControllerVibrations && config &&
           config->XControllerVibrations;
}

void GameInput::IgnoreKey(uint32_t button, uint32_t controller)
{
    // Stores a pair once, however often it is asked for within the frame.
    for (const IgnoredKey& k : IgnoredKeys)
        if (k.Key == button && k.Controller == controller)
            return;
    IgnoredKeys.Add(IgnoredKey{controller, button});
}

bool GameInput::IsKeyIgnored(uint32_t button, uint32_t controller) const
{
    for (const IgnoredKey& k : IgnoredKeys)
        if (k.Key == button && (controller == CONTROLLERINDEX_ANY || k.Controller == controller))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Process-wide values

void GameInput::SetInputBlocked(bool blocked) { InputBlocked.store(blocked, std::memory_order_release); }
// Pairs with the release store in SetInputBlocked: a thread that sees the new flag also sees what
// the setter wrote before it.
bool GameInput::IsInputBlocked() { return InputBlocked.load(std::memory_order_acquire); }

void GameInput::SetTapMoveThreshold(float distance)
{
    // The comparison fails for negative values and for NaN alike, so both are stored as 0.
    TapMoveThreshold.store(distance > 0.0f ? distance : 0.0f, std::memory_order_relaxed);
}
float GameInput::GetTapMoveThreshold() { return TapMoveThreshold.load(std::memory_order_relaxed); }
