/*
 * Shapes a few delegate and visits-system calls for scripts, supplying fixed arguments and
 * dropping unused ones before forwarding.
 */
#include "LuaPackages/Game/OstrakGameDelegateScript.h"

#include "Core/NameString.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanel.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"

UIElement* OstrakGameDelegate_OpenUIPanel(OstrakGameDelegate* self, const char* name, OstrakUIPanelParams* params)
{
    // The screen is looked up anew on each call and may be null; then no panel opens and params is
    // not used.
    OstrakPanelScreen* screen = self->GetGameOverlayScreen();
    return screen ? screen->OpenPanelEx(name, params, true) : nullptr;
}

void OstrakGameDelegate_ShowSimpleMessageBox(OstrakGameDelegate* self, const char* title, const char* text)
{
    self->ShowSimpleMessageBox(title, text, true);
}

void OstrakGameDelegate_DebugEndLog(OstrakGameDelegate* self, const char*) { self->DebugEndLog(); }

const char* OstrakGameDelegate_GetScenarioName(OstrakGameDelegate*)
{
    // Read from the global game setup rather than from self, so any delegate gives the same name.
    return gOstrakGlobalState.GameSetup.Info.ScenarioName.GetText();
}

void OstrakVisitsSystem_AddLateVisit(OstrakVisitsSystem* self, const char* name)
{
    // A null or empty name is still passed on, as the default NameString.
    self->AddLateVisit(name && *name ? NameString(name) : NameString());
}

OstrakUIPanelRadioParams* OstrakUIPanelRadioParams_Instance() { return new OstrakUIPanelRadioParams(); }
