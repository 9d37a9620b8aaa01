// The input controllers of the game states. A state keeps an ordered list of
// them; the last one is the top controller. This file holds the interface
// and the stateless controller a state gets when it has none; the game's
// controllers (OstrakGameInputController and its touch, pointer and gamepad
// kinds) live beside it. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Framework/EngineConfig.h"

// The gamepad lock: set while a cutscene begun in gamepad mode (or the peep
// view) holds the gamepad, and by the selected dweller's tree
// (BTTaskOstrakForceBlockGamepadInput) in gamepad mode; the gamepad
// controller and the scavenging night then let input through only after
// binding 0 is pressed.
extern bool GamepadInputBlocked;
// Set and cleared by the selected dweller's tree
// (BTTaskOstrakForceUnlockGamepadCamera) in gamepad mode; nothing reads it:
// the shelter's gamepad camera follows its own rules.
extern bool GamepadCameraUnlocked;
// The HUD-hidden flag: set while scripted scenes or the peep view hide the
// HUD layout (item actions are not offered meanwhile); the item-placement
// modes clear it when they end.
extern bool gOstrakHudHidden;

class OstrakInputController
{
public:
    virtual ~OstrakInputController() = default;
    virtual void Deactivate() {}
    virtual void Activate() {}
    // Once per input pass (the state's late step).
    virtual void ProcessInput() {}
    // Back to the normal input mode (a state's re-entry, a re-activation).
    virtual void ResetInputMode() {}
    // Once per logic step.
    virtual void Update() { OnUpdate(); }
    virtual void OnDwellerSelected() {}
    virtual void SetHighlightEnabled(bool enabled) { (void)enabled; }
    virtual void AddVibration(float left, float right, float duration) { (void)left, (void)right, (void)duration; }
    // Whether the controller claims the input now (it then stays on top).
    virtual bool IsTouchActive() const { return false; }
    virtual void OnUpdate() {}
    // The input mode the controller serves; -1 for the default controller.
    virtual int GetInputMode() const { return -1; }
};

// The stateless controller a state gets when it has none.
class DefaultInputCallback : public OstrakInputController
{
};
