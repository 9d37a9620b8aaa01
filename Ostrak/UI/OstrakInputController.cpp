#include "Ostrak/UI/OstrakInputController.h"

bool gOstrakGamepadNavigationBlocked = false;
bool gOstrakGamepadCameraUnlocked = false;
bool gOstrakHudHidden = false;
