/*
 * Keeps the step number and the four timers that the derived flow states steer by, and reads the
 * input shared between them. Enter clears the counters and Tick adds the elapsed times. A derived
 * state that replaces Tick without calling this one has to add the times and update the inventory
 * counters itself.
 */
#include "Ostrak/Flow/OstrakFlowState.h"

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "iPhone/GamepadDevice.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameFlow.h"
#include "Ostrak/UI/OstrakDwellerSelection.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakInputController.h"
#include "Ostrak/UI/OstrakUIInventoryCounters.h"

namespace
{
const uint32_t KEY_ESCAPE = 1;
}

void OstrakFlowState::Enter()
{
    Step = 0;
    StateTime = StateGameplayTime = StepTime = StepGameplayTime = 0.0f;
    Fresh = true;
    // The scene's item entities refresh their context menus here once the
    // item entity offers one.
}

void OstrakFlowState::Tick()
{
    AddTime(gGame.GameTimer.GetElapsedGameTime(), gGame.GameplayTimer.GetElapsedGameTime());
    OstrakUIInventoryCounters::Update();
}

void OstrakFlowState::AddTime(float gameTime, float gameplayTime)
{
    StateTime += gameTime;
    StepTime += gameTime;
    StateGameplayTime += gameplayTime;
    StepGameplayTime += gameplayTime;
}

void OstrakFlowState::NextStep()
{
    StepTime = 0.0f;
    ++Step;
}

bool OstrakFlowState::IsSkipRequested()
{
    GameInput* input = gGame.Input;
    if (!input)
        return false;
    const bool gamepad =
        input->IsXControllerKeyPressedForTheFirstTime(GamepadDevice::BUTTON_A, CONTROLLERINDEX_ANY);
    if (gamepad)
        input->IgnoreKey(GamepadDevice::BUTTON_A, CONTROLLERINDEX_ANY);
    // Runs before the early return, so a skip by button or key uses up a waiting tap as well.
    input->GetNewTap();
    if (gamepad || input->IsKeyPressedForTheFirstTime(KEY_ESCAPE))
        return true;
    return input->HasNewTap();
}

bool OstrakFlowState::TakeGamepadShortcut(uint32_t action)
{
    GameInput* input = gGame.Input;
    const uint32_t mode = gConfigHelper.GetInputMode();
    // The console controller's input mode drives the game like the gamepad's.
    const bool controller = mode == INPUTMODE_GAMEPAD || mode == 5;
    // The order matters: input is tested before it is dereferenced, and the press is taken last,
    // so a blocked gamepad or another input mode leaves it unconsumed.
    return input && controller && !GamepadInputBlocked &&
           OstrakUIPanel::TakeGamepadActionPress(action, *input);
}

void OstrakFlowState::ProcessCharacterDetailsShortcut()
{
    if (!TakeGamepadShortcut(GAMEPAD_ACTION_CHARACTER_DETAILS))
        return;
    // The press is already consumed at this point, so without a HUD it has no further effect.
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
        hud->OpenCharacterDetails(gOstrakGameDelegate.GetFocusData()->GetSelected());
}
