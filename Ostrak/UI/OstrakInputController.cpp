/*
 * Defines the three global input and HUD flags, all initially false.
 */
#include "Ostrak/UI/OstrakInputController.h"

bool GamepadInputBlocked = false;
bool GamepadCameraUnlocked = false;
bool gOstrakHudHidden = false;
