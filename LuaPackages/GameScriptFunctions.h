// The script functions of the Lua class "Game" whose arguments or behaviour
// differ from a Game operation of the same name: forwarders to the input, the
// clocks, physics and the configuration, and the functions that do nothing on
// this platform. The core package binds them as methods of gGame.
#pragma once

#include <cstdint>

class Game;
class GameCameraController;
class GameTimer;
class Time;
class UIScreen;
class UITextBase;
struct OutlineParams;
struct Vector;

// The extra full-screen-effect flags that scripts pass to SetExtraFSEFlags.
enum LRFSEFlag : uint32_t
{
    LRFSEFLAG_MASSIVEOUTLINEMODE = 2,
};

bool Game_IsFinalBuild(Game* self);
int Game_GetSceneVariation(Game* self);
void Game_SwitchScene(Game* self, const char* sceneName, uint32_t flags, uint32_t variation);
void Game_DoNothing(Game* self);
void Game_DoNothingWithNumber(Game* self, float value);
void Game_ResetPhysicalWorldDynamics(Game* self);
void Game_EnablePhysicalEffectsFadeOutScalingMode(Game* self, bool enable);
void Game_SetEnableUIRendering(Game* self, bool enable);
void Game_ToggleFSE(Game* self);
void Game_ToggleFXAA(Game* self);
void Game_ToggleSSAO(Game* self);
void Game_SetBlockRenderingMask(Game* self, uint32_t mask);
void Game_SetExtraFSEFlags(Game* self, uint32_t flags);
void Game_SetOutlineParams(Game* self, const OutlineParams* params);
void Game_SetOutlineMask(Game* self, uint32_t mask);

// The four clocks.
const Time& Game_GetGameTime(Game* self);
const Time& Game_GetSmoothGameTime(Game* self);
const Time& Game_GetGameplayTime(Game* self);
const Time& Game_GetSmoothGameplayTime(Game* self);
float Game_GetElapsedGameTime(Game* self);
float Game_GetSmoothElapsedGameTime(Game* self);
float Game_GetElapsedGameplayTime(Game* self);
float Game_GetSmoothElapsedGameplayTime(Game* self);
uint32_t Game_GetNonPausedGameFrame(Game* self);
uint32_t Game_GetNonPausedGameplayFrame(Game* self);
uint32_t Game_GetCurrentFrame(Game* self);
const GameTimer& Game_GetGameplayTimer(Game* self);
void Game_ResetGameTime(Game* self, const Time& time);
void Game_ResetSmoothGameTime(Game* self, const Time& time);
void Game_ResetGameplayTime(Game* self, const Time& time);
void Game_ResetSmoothGameplayTime(Game* self, const Time& time);
// Text, delay, flags as scripts pass them.
void Game_ScheduleScriptCall(Game* self, const char* text, float delay, uint32_t flags);

// Input.
float Game_GetMouseWheel(Game* self);
float Game_GetMouseDoubleClickTime(Game* self);
bool Game_IsMouseButtonPressed(Game* self, uint32_t button);
bool Game_IsMouseButtonPressedForTheFirstTime(Game* self, uint32_t button);
bool Game_IsMouseButtonReleasedForTheFirstTime(Game* self, uint32_t button);
bool Game_IsKeyPressed(Game* self, uint32_t key);
bool Game_IsKeyPressedForTheFirstTime(Game* self, uint32_t key);
bool Game_IsDIControllerPresent(Game* self, uint32_t controller);
bool Game_IsXControllerPresent(Game* self, uint32_t controller);
const Vector& Game_GetXControllerAnalogInput(Game* self, uint32_t controller);
float Game_GetXControllerLeftTriggerInput(Game* self, uint32_t controller);
float Game_GetXControllerRightTriggerInput(Game* self, uint32_t controller);
bool Game_IsXControllerKeyPressed(Game* self, uint32_t button, uint32_t controller);
bool Game_IsXControllerKeyPressedForTheFirstTime(Game* self, uint32_t button, uint32_t controller);
const Vector& Game_GetDIControllerAnalogInput(Game* self, uint32_t controller);
void Game_EnableControllerInput(Game* self, bool enable, uint32_t controller);
void Game_AppendDIDeviceName(Game* self, UITextBase* text, uint32_t number, bool flag);
void Game_AppendDIKeyName(Game* self, UITextBase* text, uint32_t a, uint32_t b, bool flag);
const Vector& Game_GetCursorPosition(Game* self);
void Game_SetCursorPosition(Game* self, const Vector& position);
bool Game_IsCursorOnGameWindow(Game* self);
void Game_EnableHardwareCursor(Game* self, bool enable, bool ignored);
bool Game_IsHardwareCursorEnabled(Game* self);
void Game_SetHardwareCursor(Game* self, const char* name, float a, float b);
void Game_EnableMouseTapEmulation(Game* self, bool enable);
bool Game_IsMouseTapEmulationEnabled(Game* self);
void Game_SetTapMoveThreshold(Game* self, float threshold);
uint32_t Game_GetNextTapId(Game* self, uint32_t tapId);
uint32_t Game_GetNewTap(Game* self);
uint32_t Game_GetNewTapForUIElement(Game* self, UIScreen* screen, int32_t elementId);
bool Game_IsTapWithinUIElement(Game* self, uint32_t tapId, UIScreen* screen, int32_t elementId);
uint32_t Game_GetNextReleasedTap(Game* self);
bool Game_IsTapStillActive(Game* self, uint32_t tapId);
// The current position (a shared value the next call overwrites); writes the
// start position, and the distance and duration when the tap exists.
const Vector& Game_GetTapPosition(Game* self, uint32_t tapId, Vector& start, float& distance, float& duration);
// The forms the binder calls when scripts leave the trailing numbers out.
const Vector& Game_GetTapPosition(Game* self, uint32_t tapId, Vector& start, float& distance);
const Vector& Game_GetTapPosition(Game* self, uint32_t tapId, Vector& start);
void Game_CancelTapAsClick(Game* self, uint32_t tapId);
void Game_MarkTapRetrieved(Game* self, uint32_t tapId);

// Screens, console, configuration.
GameCameraController* Game_GetCameraController(Game* self);
void Game_SetLoadingUIScreen(Game* self, UIScreen* screen);
// Puts the screen just below the first entry of `above` in the game's screen
// stack, so that `above` and what lies over it are drawn over it (on top
// when `above` is null or not shown); null is ignored.
void Game_InsertUIScreenBelow(Game* self, UIScreen* screen, UIScreen* above);
void Game_EvictTemporaryLoadingScreenResources(Game* self);
bool Game_IsStandaloneBuild(Game* self);
bool Game_IsGameConsoleActive(Game* self);
void Game_AppendGameConsoleLine(Game* self, const char* text);
void Game_BindKey(Game* self, uint32_t key, const char* command);
void Game_RemoveAllKeyBinds(Game* self);
bool Game_IsLoadingScreenActive(Game* self);
void Game_EnableAppDeactivationOnBackPressed(Game* self, bool enable);

// The outline colour set as scripts build it: colours in gamma space packed
// into the named HDR colour, then its multiplier scaled by the given one.
OutlineParams OutlineParams_Instance();
void OutlineParams_SetGammaSpaceColorHostile(OutlineParams* self, const Vector& color, float multiplier);
void OutlineParams_SetGammaSpaceColorFriendly(OutlineParams* self, const Vector& color, float multiplier);
void OutlineParams_SetGammaSpaceColorNeutral(OutlineParams* self, const Vector& color, float multiplier);
void OutlineParams_SetGammaSpaceColorHero(OutlineParams* self, const Vector& color, float multiplier);
