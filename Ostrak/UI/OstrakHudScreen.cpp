#include "Ostrak/UI/OstrakHudScreen.h"

#include "Ostrak/Flow/OstrakGameDelegate.h"

bool OstrakHudScreen::OpenInGameMenu()
{
    return gOstrakGameDelegate.OpenUIPanel(NameString("InGameMenu"), nullptr, true) != nullptr;
}
