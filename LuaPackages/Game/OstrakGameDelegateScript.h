// Script forms of the delegate's operations whose Lua arguments or results
// differ from the C++ ones, and of the small records that scripts hand to
// the delegate's panels and to the visits system.
#pragma once

class OstrakGameDelegate;
class OstrakUIPanelParams;
class OstrakUIPanelRadioParams;
class OstrakVisitsSystem;
class UIElement;

// Opens the named panel on the current state's panel screen, hiding the
// previous one; the panel's shown root, nil without a panel screen.
UIElement* OstrakGameDelegate_OpenUIPanel(OstrakGameDelegate* self, const char* name, OstrakUIPanelParams* params);
// "MessageBox" with the title and the text, blurred behind.
void OstrakGameDelegate_ShowSimpleMessageBox(OstrakGameDelegate* self, const char* title, const char* text);
// Scripts may hand the end log a text; it does nothing.
void OstrakGameDelegate_DebugEndLog(OstrakGameDelegate* self, const char* text);
// The scenario the running game was set up from (nil when none is known:
// a continued game does not keep it).
const char* OstrakGameDelegate_GetScenarioName(OstrakGameDelegate* self);

void OstrakVisitsSystem_AddLateVisit(OstrakVisitsSystem* self, const char* name);

// A new radio-panel record with null references; the caller (the panel)
// keeps it.
OstrakUIPanelRadioParams* OstrakUIPanelRadioParams_Instance();
