#include "Ostrak/UI/OstrakInputController.h"

bool gOstrakGamepadNavigationBlocked = false;
bool gOstrakHudHidden = false;
