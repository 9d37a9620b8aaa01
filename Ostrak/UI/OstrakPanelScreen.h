// OstrakPanelScreen: the overlay screen of a game state ("Game", "Menu",
// "Ending"). It builds every panel of the state from a UI recipe as a named,
// hidden child, shows one of them at a time as the active panel, opens
// panels by name with a back stack of names (the empty name standing for no
// panel), runs the opener's callback when a panel is left, and passes the
// state's per-step update and input, back presses, keys, characters and
// language changes on to the active panel. The screen is visible exactly
// while a panel root is shown. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Engine/UI/UIScreenWithPanels.h"
#include "Ostrak/UI/OstrakUIPanel.h"

// One row of a state's panel table: name, phone template, tablet template and
// root element (null: the whole template).
struct OstrakPanelTableRow
{
    const char* Name;
    const char* PhoneTemplate;
    const char* TabletTemplate;
    const char* Root;
};

// The record of the message boxes ("MessageBox", "InfoBox"...): Kind 0 one
// OK button, 1 YES and NO; other kinds leave the buttons as the recipe has
// them.
class OstrakMessageBoxParams : public OstrakUIPanelParams
{
public:
    enum : int
    {
        KIND_CONFIRM = 0,  // one confirming button
        KIND_YES_NO = 1,
    };

    const char* GetClassName() const override { return "OstrakMessageBoxParams"; }

    int Kind = KIND_CONFIRM;
    NameString Message;  // a localisation key
    NameString Picture;  // shown when not empty
    // A literal message (UTF-16 code units, no terminator), shown instead
    // of the key when it holds at least one unit.
    DynArray<char16_t> Text;
    // The panel shows "UI/Buttons/Ok" when it is empty.
    NameString ButtonText;
    NameString SecondText;
    // The panel shows its "NOBLUR" state instead of "BLUR".
    bool NoBlur = false;
};

class Entity;
class OstrakNPCSpeechWindowData;

// The record of the "NPCSpeechWindow" panel: the visitor, the requester and
// the window data the visitor's quest fills in (when asked with
// OSTRAK_EVENT_GETNPC_SPEECHWINDOW_INFO), and the window's result.
class OstrakNPCSpeechWindowParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakNPCSpeechWindowParams"; }

    SafePointer<Entity> Visitor;
    SafePointer<Entity> Requester;
    OstrakNPCSpeechWindowData* WindowData = nullptr;  // the quest's, not owned
    int Result = 0;
};

class OstrakPanelScreen : public UIScreenWithPanels
{
public:
    // Hidden, no panels.
    OstrakPanelScreen() { SetLuaClass("OstrakPanelScreen"); }
    // The panels are deleted; the back stack is not unwound (Release does).
    ~OstrakPanelScreen() override;

    // Unwinds the back stack (each stacked panel is left in turn, with its
    // callback and its clock resume), deletes the panels, then releases the
    // screen.
    void Release() override;
    void OnLanguageChanged();
    // Leaves the active panel (its callback, Deactivate, with hidePrevious
    // OnHidden), shows the named root and activates its panel; an unknown
    // name leaves no shown root and hides the screen. The shown root.
    UIElement* ShowPanel(const char* name, bool hidePrevious) override;
    // The active panel's answers; false without one.
    bool OnKeyPressed(uint32_t key);
    bool OnBackPressed();
    bool OnCharacter(uint32_t character);

    // Builds the panel's root from the recipe (the whole template for a null
    // sub-recipe) and hands it to the panel, which the screen owns from now
    // on. Without the recipe the panel is deleted and nothing is added.
    void AddPanel(OstrakUIPanel* panel, const char* name, const char* templateName, const char* subRecipeName);
    // Opens a panel by name: the active panel's name goes on the back stack
    // unless it is the requested one, the panel is shown and opened with the
    // params (the caller's record). The shown root, or null.
    UIElement* OpenPanelEx(const char* name, OstrakUIPanelParams* params, bool hidePrevious);
    UIElement* OpenPanel(const char* name, OstrakUIPanelParams* params) { return OpenPanelEx(name, params, false); }
    // Back to the top entry of the back stack, hiding the active panel; the
    // panel returned to is activated, not opened again. Nothing when empty.
    void GoBack();
    // The panel registered under the name, or null.
    OstrakUIPanel* GetPanel(const NameString& name) const;
    OstrakUIPanel* FindPanel(const NameString& name) const { return GetPanel(name); }
    OstrakUIPanel* GetPanel(int index) const { return Panels[index]; }
    int GetPanelCount() const { return Panels.Size(); }
    // The active panel's Update / ProcessInput; nothing without one.
    void UpdateActivePanel();
    void ProcessActivePanelInput();

    // The panel of the shown root; null when none.
    OstrakUIPanel* GetActiveUIPanel() const { return ActivePanel.Get(); }
    int GetBackStackSize() const { return BackStack.Size(); }
    const NameString& GetBackStackEntry(int index) const { return BackStack[index]; }

    // The game states' forms.
    void OnKeyPress(uint32_t key) { OnKeyPressed(key); }
    void OnChar(uint32_t character) { OnCharacter(character); }

private:
    void DeletePanels();

    DynArray<NameString> BackStack;
    DynArray<OstrakUIPanel*> Panels;  // owned, in the order of AddPanel
    SafePointer<OstrakUIPanel> ActivePanel;
};
