// OstrakPanelScreen: the overlay screen of a game state. The state registers
// its panels on it by name, recipe template and root element; one panel is
// active at a time. Opening a panel puts the name of the active one (the
// empty name when none) on the back stack, so going back from the first
// panel leaves none; with "hide previous" the outgoing panel is hidden,
// otherwise it stays shown beneath. The screen is shown while a panel is
// active. This form keeps the registry, the active panel and the back
// stack, and forwards the per-step update, input, keys, characters, the
// back button and language changes to the active panel; the panels' own
// screens join them with the game UI. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Engine/UI/UIScreen.h"

class OstrakPanelScreen;

// The parameters a panel gets when it opens: the button callback (called
// with the record, the pressed button and its context), a weak reference to
// the listener that asked, a flag and a name.
class OstrakUIPanelParams
{
public:
    typedef void (*ButtonCallback)(OstrakUIPanelParams* params, int button, void* context);

    virtual ~OstrakUIPanelParams() = default;
    virtual const char* GetClassName() const { return "OstrakUIPanelParams"; }

    // Calls the callback, when there is one, with the pressed button.
    void Answer(int button)
    {
        if (Callback)
            Callback(this, button, CallbackContext);
    }

    ButtonCallback Callback = nullptr;
    void* CallbackContext = nullptr;
    SafePointer<SafePointerRoot> Listener;
    bool Flag = false;
    NameString Name;
};

// The record of the "MessageBox" and "InfoBox" panels.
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
    // Shown instead of the message when not empty.
    DynArray<NameString> MessageLines;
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

class OstrakUIPanel
{
public:
    virtual ~OstrakUIPanel() = default;
    // Registration: the panel's root element comes from the template's
    // element of that name (the whole recipe for an empty name).
    virtual void Init(OstrakPanelScreen* owner, const NameString& name, const NameString& templateName,
                      const NameString& rootName)
    {
        Owner = owner;
        Name = name;
        TemplateName = templateName;
        RootName = rootName;
    }
    // The record stays the caller's; a panel keeps what it needs of it.
    virtual void Open(OstrakUIPanelParams* params) { (void)params; }
    // The panel is hidden (left for another one with "hide previous", or
    // when the screen goes).
    virtual void Close() {}
    virtual void Update() {}
    virtual void ProcessInput() {}
    virtual void OnKeyPress(uint32_t key) { (void)key; }
    virtual void OnChar(uint32_t character) { (void)character; }
    // The back button: by default the panel closes; true when handled.
    virtual bool OnBackPressed()
    {
        BeginClose(nullptr);
        return true;
    }
    virtual void OnLanguageChanged() {}
    // Leaves the panel for the one it was opened over.
    virtual void BeginClose(OstrakUIPanelParams* params);

    OstrakPanelScreen* GetOwner() const { return Owner; }
    const NameString& GetName() const { return Name; }
    const NameString& GetTemplateName() const { return TemplateName; }
    const NameString& GetRootName() const { return RootName; }

private:
    OstrakPanelScreen* Owner = nullptr;
    NameString Name;
    NameString TemplateName;
    NameString RootName;
};

class OstrakPanelScreen : public UIScreen
{
public:
    OstrakPanelScreen() { SetLuaClass("OstrakPanelScreen"); }
    ~OstrakPanelScreen() override;

    // Initialises the panel (owned from now on) and appends it.
    void AddPanel(OstrakUIPanel* panel, const char* name, const char* templateName, const char* rootName);
    OstrakUIPanel* FindPanel(const NameString& name) const;
    // Opens the panel of that name with the parameters (the caller's
    // record); the active panel's name goes on the back stack unless it is
    // the same panel. The panel, or null for an unknown name (no panel is
    // active then).
    OstrakUIPanel* OpenPanelEx(const char* name, OstrakUIPanelParams* params, bool hidePrevious);
    OstrakUIPanel* OpenPanel(const char* name, OstrakUIPanelParams* params)
    {
        return OpenPanelEx(name, params, false);
    }
    // Returns to the panel on top of the back stack (hiding the active one;
    // the panel returned to is not opened again). Nothing with an empty stack.
    void GoBack();
    // Closes the active panel and every stacked one, empties the back stack.
    void CloseAll();
    // Closes the panels, deletes them and releases the screen.
    void Shutdown();

    OstrakUIPanel* GetActivePanel() const { return ActivePanel; }
    // The active panel's name; empty with none.
    NameString GetActivePanelName() const;
    int GetPanelCount() const { return Panels.Size(); }
    OstrakUIPanel* GetPanel(int index) const { return Panels[index]; }
    int GetBackStackSize() const { return BackStack.Size(); }

    // Forwarded to the active panel.
    void UpdateActivePanel();
    void ProcessActivePanelInput();
    void OnKeyPress(uint32_t key);
    void OnChar(uint32_t character);
    // True when the active panel handled the button; false without one.
    bool OnBackPressed();
    void OnLanguageChanged();

private:
    // Makes the named panel active (none for a name no panel has).
    void ShowPanel(const NameString& name, bool hidePrevious);
    void DeletePanels();

    DynArray<OstrakUIPanel*> Panels;  // owned
    DynArray<NameString> BackStack;
    OstrakUIPanel* ActivePanel = nullptr;
};
