#include "Ostrak/UI/OstrakInputController.h"

bool gOstrakGamepadNavigationBlocked = false;
