// OstrakGamepadInputController: the game's controller for gamepad input
// (INPUTMODE_GAMEPAD). Game thread only.
#pragma once

#include "Ostrak/UI/OstrakGameInputController.h"

class OstrakGamepadInputController : public OstrakGameInputController
{
public:
    int GetInputMode() const override { return INPUTMODE_GAMEPAD; }
};
