/*
 * Turns script calls on the game object into operations on the Game's own fields, its Input
 * object, its timers, or engine-wide objects such as physics, the renderer and the configuration.
 * Where a script's argument list differs from the engine's, the function here reorders arguments
 * or fills in fixed ones. Controller sticks and tap positions are returned through two file-level
 * vectors, so a caller copies one result before asking for the next. Some queries give a fixed
 * answer and touch nothing. Outline colours are built up in a separate OutlineParams and reach the
 * game only when that set is handed to Game_SetOutlineParams.
 */
#include "LuaPackages/GameScriptFunctions.h"

#include "Core/CoreConfig.h"
#include "Core/CoreInit.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Effects/Physics.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/UI/ConsoleScreen.h"

namespace
{
// Values handed to scripts by reference; each call overwrites its own.
Vector gAnalogInput;
Vector gTapPosition;
// Returned by reference as the DI controller's input and copied into the results for an unknown
// tap, so it has to live as long as the program and stay const.
const Vector kZeroVector(0.0f, 0.0f, 0.0f, 0.0f);
}  // namespace

// A fixed answer that consults neither the game nor the configuration, unlike
// Game_IsStandaloneBuild.
bool Game_IsFinalBuild(Game*) { return true; }
int Game_GetSceneVariation(Game* self) { return self->SceneVariation; }

void Game_SwitchScene(Game* self, const char* sceneName, uint32_t flags, uint32_t variation)
{
    // Scripts cannot supply the fourth argument, so it is null for every switch made through here.
    self->SwitchScene(sceneName, flags, variation, nullptr);
}

void Game_DoNothing(Game*) {}
void Game_DoNothingWithNumber(Game*, float) {}
void Game_ResetPhysicalWorldDynamics(Game*) { gPhysics.ResetWorldDynamics(); }
void Game_EnablePhysicalEffectsFadeOutScalingMode(Game*, bool enable) { gPhysics.SetEffectsFadeOutScaling(enable); }
void Game_SetEnableUIRendering(Game* self, bool enable) { self->EnableUIRendering = enable; }
// Flips the stored flag, so two calls restore the first state; the caller cannot ask for a given
// state. The two toggles below work the same way.
void Game_ToggleFSE(Game* self) { self->FSEEnabled = !self->FSEEnabled; }
void Game_ToggleFXAA(Game* self) { self->FXAAEnabled = !self->FXAAEnabled; }
void Game_ToggleSSAO(Game* self) { self->SSAOEnabled = !self->SSAOEnabled; }
// The mask is replaced whole, not merged: setting 4 after 1 leaves 4, not 5. The extra FSE flags
// and the outline mask are stored the same way.
void Game_SetBlockRenderingMask(Game* self, uint32_t mask) { self->BlockRenderingMask = mask; }
void Game_SetExtraFSEFlags(Game* self, uint32_t flags) { self->ExtraFSEFlags = flags; }

void Game_SetOutlineParams(Game* self, const OutlineParams* params)
{
    // The set is assigned into the game's own member, so recolouring the script's object later
    // changes nothing until it is passed in again. Null keeps the current set.
    if (params)
        self->OutlineParams = *params;
}

void Game_SetOutlineMask(Game* self, uint32_t mask) { self->OutlineMask = mask; }

// Four separate timer members stand behind these getters, so times are comparable only when they
// come from the same one. The result is a reference; a script that wants to remember a moment
// should copy the value.
const Time& Game_GetGameTime(Game* self) { return self->GameTimer.GetGameTime(); }
const Time& Game_GetSmoothGameTime(Game* self) { return self->SmoothGameTimer.GetGameTime(); }
const Time& Game_GetGameplayTime(Game* self) { return self->GameplayTimer.GetGameTime(); }
const Time& Game_GetSmoothGameplayTime(Game* self) { return self->SmoothGameplayTimer.GetGameTime(); }
float Game_GetElapsedGameTime(Game* self) { return self->GameTimer.GetElapsedGameTime(); }
float Game_GetSmoothElapsedGameTime(Game* self) { return self->SmoothGameTimer.GetElapsedGameTime(); }
float Game_GetElapsedGameplayTime(Game* self) { return self->GameplayTimer.GetElapsedGameTime(); }
float Game_GetSmoothElapsedGameplayTime(Game* self) { return self->SmoothGameplayTimer.GetElapsedGameTime(); }
uint32_t Game_GetNonPausedGameFrame(Game* self) { return self->GameTimer.GetNonPausedFrame(); }
uint32_t Game_GetNonPausedGameplayFrame(Game* self) { return self->GameplayTimer.GetNonPausedFrame(); }
uint32_t Game_GetCurrentFrame(Game* self) { return self->GameTimer.GetCurrentFrame(); }
const GameTimer& Game_GetGameplayTimer(Game* self) { return self->GameplayTimer; }
// Each reset goes to one timer. To bring the plain and the smooth game time to the same point,
// make both calls with the same time.
void Game_ResetGameTime(Game* self, const Time& time) { self->GameTimer.ResetTime(time); }
void Game_ResetSmoothGameTime(Game* self, const Time& time) { self->SmoothGameTimer.ResetTime(time); }
void Game_ResetGameplayTime(Game* self, const Time& time) { self->GameplayTimer.ResetTime(time); }
void Game_ResetSmoothGameplayTime(Game* self, const Time& time) { self->SmoothGameplayTimer.ResetTime(time); }

void Game_ScheduleScriptCall(Game* self, const char* text, float delay, uint32_t flags)
{
    // Delay and flags change places here. Float and uint32_t convert into each other implicitly,
    // so a mix-up can compile: a delay of 0.5 read as flags becomes 0.
    self->ScheduleScriptCall(text, flags, delay);
}

// The functions that go through self->Input need a game whose input object already exists.
float Game_GetMouseWheel(Game* self) { return self->Input->GetMouseWheel(); }
float Game_GetMouseDoubleClickTime(Game* self) { return self->Input->GetMouseDoubleClickTime(); }
// Raw mouse buttons, keys and DI controllers report "not pressed" or "absent" whatever index is
// given; pointer input is available through the tap functions further down.
bool Game_IsMouseButtonPressed(Game*, uint32_t) { return false; }
bool Game_IsMouseButtonPressedForTheFirstTime(Game*, uint32_t) { return false; }
bool Game_IsMouseButtonReleasedForTheFirstTime(Game*, uint32_t) { return false; }
bool Game_IsKeyPressed(Game*, uint32_t) { return false; }
bool Game_IsKeyPressedForTheFirstTime(Game*, uint32_t) { return false; }
bool Game_IsDIControllerPresent(Game*, uint32_t) { return false; }
bool Game_IsXControllerPresent(Game* self, uint32_t controller) { return self->Input->IsXControllerPresent(controller); }

const Vector& Game_GetXControllerAnalogInput(Game* self, uint32_t controller)
{
    // Copied to the file-level vector so that the returned reference outlives the call. Reading
    // controller 1 after controller 0 overwrites the first result, so copy it before comparing the
    // two.
    gAnalogInput = self->Input->GetXControllerAnalogInput(controller);
    return gAnalogInput;
}

float Game_GetXControllerLeftTriggerInput(Game* self, uint32_t controller)
{
    return self->Input->GetXControllerLeftTriggerInput(controller);
}

float Game_GetXControllerRightTriggerInput(Game* self, uint32_t controller)
{
    return self->Input->GetXControllerRightTriggerInput(controller);
}

bool Game_IsXControllerKeyPressed(Game* self, uint32_t button, uint32_t controller)
{
    // The button mask comes before the controller index. Both are uint32_t, so the compiler does
    // not notice if they are swapped.
    return self->Input->IsXControllerKeyPressed(button, controller);
}

bool Game_IsXControllerKeyPressedForTheFirstTime(Game* self, uint32_t button, uint32_t controller)
{
    return self->Input->IsXControllerKeyPressedForTheFirstTime(button, controller);
}

const Vector& Game_GetDIControllerAnalogInput(Game*, uint32_t) { return kZeroVector; }
void Game_EnableControllerInput(Game*, bool, uint32_t) {}
// The two DI name functions leave the given text as it is, so a label built with them gains
// nothing.
void Game_AppendDIDeviceName(Game*, UITextBase*, uint32_t, bool) {}
void Game_AppendDIKeyName(Game*, UITextBase*, uint32_t, uint32_t, bool) {}
const Vector& Game_GetCursorPosition(Game* self) { return self->Input->GetCursorPosition(); }
void Game_SetCursorPosition(Game* self, const Vector& position) { self->Input->SetCursorPosition(position); }
bool Game_IsCursorOnGameWindow(Game* self) { return self->Input->IsCursorOnGameWindow(); }
// Only the game's flag is written, and Game_IsHardwareCursorEnabled reads the same flag back; the
// last argument has no effect.
void Game_EnableHardwareCursor(Game* self, bool enable, bool) { self->HardwareCursorEnabled = enable; }
bool Game_IsHardwareCursorEnabled(Game* self) { return self->HardwareCursorEnabled; }
void Game_SetHardwareCursor(Game*, const char*, float, float) {}
void Game_EnableMouseTapEmulation(Game* self, bool enable) { self->Input->EnableMouseTapEmulation(enable); }
bool Game_IsMouseTapEmulationEnabled(Game* self) { return self->Input->IsMouseTapEmulationEnabled(); }
// A static call: the threshold belongs to no particular game and needs no input object.
void Game_SetTapMoveThreshold(Game*, float threshold) { GameInput::SetTapMoveThreshold(threshold); }
uint32_t Game_GetNextTapId(Game* self, uint32_t tapId) { return self->Input->GetNextTapId(tapId); }
uint32_t Game_GetNewTap(Game* self) { return self->Input->GetNewTap(); }

uint32_t Game_GetNewTapForUIElement(Game* self, UIScreen* screen, int32_t elementId)
{
    return self->Input->GetNewTapForUIElement(screen, elementId);
}

bool Game_IsTapWithinUIElement(Game* self, uint32_t tapId, UIScreen* screen, int32_t elementId)
{
    return self->Input->IsTapWithinUIElement(tapId, screen, elementId);
}

uint32_t Game_GetNextReleasedTap(Game* self) { return self->Input->GetNextReleasedTap(); }
bool Game_IsTapStillActive(Game* self, uint32_t tapId) { return self->Input->IsTapStillActive(tapId); }

const Vector& Game_GetTapPosition(Game* self, uint32_t tapId, Vector& start, float& distance, float& duration)
{
    // The tap is looked up first because its record supplies the start position and tells an
    // unknown id from a live one.
    const Tap* tap = self->Input->FindTap(tapId);
    if (!tap)
    {
        // An unknown tap: zero start and duration; the distance passed in stays.
        start = kZeroVector;
        duration = 0.0f;
        // Cleared too, or an unknown id would return the position left by an earlier call.
        gTapPosition = kZeroVector;
        return gTapPosition;
    }
    // The input's GetTapPosition is not given the start, so it is taken from the tap record here.
    start = tap->StartPosition;
    self->Input->GetTapPosition(tapId, gTapPosition, distance, duration);
    return gTapPosition;
}

const Vector& Game_GetTapPosition(Game* self, uint32_t tapId, Vector& start, float& distance)
{
    float duration = 0.0f;
    return Game_GetTapPosition(self, tapId, start, distance, duration);
}

const Vector& Game_GetTapPosition(Game* self, uint32_t tapId, Vector& start)
{
    // Scratch values that are dropped on return. They are set first because the full form leaves
    // the distance unwritten for an unknown tap.
    float distance = 0.0f, duration = 0.0f;
    return Game_GetTapPosition(self, tapId, start, distance, duration);
}

void Game_CancelTapAsClick(Game* self, uint32_t tapId) { self->Input->CancelTapAsClick(tapId); }
void Game_MarkTapRetrieved(Game* self, uint32_t tapId) { self->Input->MarkTapRetrieved(tapId); }

GameCameraController* Game_GetCameraController(Game* self) { return self->CameraController; }
// Scripts choose only the screen; the three flags are the same for every call made here.
void Game_SetLoadingUIScreen(Game* self, UIScreen* screen) { self->SetLoadingUIScreen(screen, false, true, false); }

void Game_InsertUIScreenBelow(Game* self, UIScreen* screen, UIScreen* above)
{
    if (!screen)
        return;
    UIScreenStack& stack = self->ScreenStack;
    // The new order is built in a list and the stack is then refilled from it. With A, B, C shown
    // and B as `above`, the list becomes A, screen, B, C; with `above` null it becomes A, B, C,
    // screen.
    DynArray<UIScreen*> order;
    bool placed = false;
    for (int i = 0; i < stack.GetScreenCount(); ++i)
    {
        UIScreen* shown = stack.GetScreen(i);
        // Empty slots are dropped from the rebuilt stack. Skipping them also keeps a null `above`
        // from matching one.
        if (!shown)
            continue;
        // The flag limits the insertion to the first match, so the screen goes in once even if
        // `above` is listed twice.
        if (!placed && shown == above)
        {
            order.Add(screen);
            placed = true;
        }
        order.Add(shown);
    }
    // Reached when `above` is null or not in the stack, and also when the stack is empty.
    if (!placed)
        order.Add(screen);
    // Cleared only after the loop has finished reading the stack; pushing from first to last then
    // restores the old order.
    stack.Clear(false);
    for (UIScreen* shown : order)
        stack.PushScreen(shown);
}

void Game_EvictTemporaryLoadingScreenResources(Game*)
{
    // Before the resource manager is initialised the request is dropped, not kept for later.
    if (gResourceManager.IsInitialized())
        gResourceManager.EvictResources(0xFFFFFFFFu, 1, 256, 256);
}

bool Game_IsStandaloneBuild(Game*)
{
    CoreConfig* config = GetCoreConfig();
    // Without a configuration the answer is false.
    return config && config->IsStandaloneBuild();
}

bool Game_IsGameConsoleActive(Game* self)
{
    // The cast is not checked at run time, so whatever is stored in the game's ConsoleScreen must
    // really be a ConsoleScreen. Null gives false before the cast is used.
    return self->ConsoleScreen && static_cast<ConsoleScreen*>(self->ConsoleScreen)->IsActive();
}

void Game_AppendGameConsoleLine(Game* self, const char* text)
{
    // Above output mode 2 the line is dropped silently; otherwise it is queued in a fixed opaque
    // grey.
    if (self->ConsoleOutputMode <= 2)
        self->QueueConsoleLine(text, Vector(0.5f, 0.5f, 0.5f, 1.0f));
}

void Game_BindKey(Game*, uint32_t key, const char* command)
{
    // Without an engine configuration the binding is dropped and the script is not told.
    if (EngineConfig* config = gBrenilEngine.GetConfig())
        config->BindKey(key, command);
}

void Game_RemoveAllKeyBinds(Game*)
{
    if (EngineConfig* config = gBrenilEngine.GetConfig())
        config->RemoveAllKeyBinds();
}

bool Game_IsLoadingScreenActive(Game*) { return gBrenilRenderer.IsLoadingScreenRequested(); }
void Game_EnableAppDeactivationOnBackPressed(Game*, bool enable) { Game::EnableAppDeactivationOnBackPressed(enable); }

namespace
{
HDRColor PackGammaSpaceColor(const Vector& color, float multiplier)
{
    HDRColor packed = HDRColor::FromVector(color);
    // FromVector yields a colour with a multiplier of its own, so the given one is multiplied in,
    // not assigned. If packing gives 2 and the caller passes 3, the result is 6; passing 1 keeps
    // the packed colour as it is.
    packed.Multiplier *= multiplier;
    return packed;
}
}  // namespace

// Returned by value with default contents. A script sets the colours it wants with the functions
// below, and those it leaves out keep their defaults.
OutlineParams OutlineParams_Instance() { return OutlineParams(); }

void OutlineParams_SetGammaSpaceColorHostile(OutlineParams* self, const Vector& color, float multiplier)
{
    self->ColorHostile = PackGammaSpaceColor(color, multiplier);
}

void OutlineParams_SetGammaSpaceColorFriendly(OutlineParams* self, const Vector& color, float multiplier)
{
    self->ColorFriendly = PackGammaSpaceColor(color, multiplier);
}

void OutlineParams_SetGammaSpaceColorNeutral(OutlineParams* self, const Vector& color, float multiplier)
{
    self->ColorNeutral = PackGammaSpaceColor(color, multiplier);
}

void OutlineParams_SetGammaSpaceColorHero(OutlineParams* self, const Vector& color, float multiplier)
{
    self->ColorHero = PackGammaSpaceColor(color, multiplier);
}
