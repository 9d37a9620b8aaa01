// OstrakPanelScreen: the overlay screen of a game state. The state registers
// its panels on it by name, recipe template and root element; one panel is
// open at a time, with a back stack of the panels it was opened over. This
// form keeps the registry, the open panel and the back stack, and forwards
// the per-step update, input, keys and characters to the open panel; the
// panels' own screens join them with the game UI. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/UI/UIScreen.h"

class OstrakUIPanelParams
{
public:
    virtual ~OstrakUIPanelParams() = default;
};

class OstrakUIPanel
{
public:
    virtual ~OstrakUIPanel() = default;
    // Registration: the panel's root element comes from the template's
    // element of that name (the whole recipe for an empty name).
    virtual void Init(const NameString& name, const NameString& templateName, const NameString& rootName)
    {
        Name = name;
        TemplateName = templateName;
        RootName = rootName;
    }
    virtual void Open(OstrakUIPanelParams* params) { (void)params; }
    virtual void Close() {}
    virtual void Update() {}
    virtual void ProcessInput() {}
    virtual void OnKeyPress(uint32_t key) { (void)key; }
    virtual void OnChar(uint32_t character) { (void)character; }

    const NameString& GetName() const { return Name; }
    const NameString& GetTemplateName() const { return TemplateName; }
    const NameString& GetRootName() const { return RootName; }

private:
    NameString Name;
    NameString TemplateName;
    NameString RootName;
};

class OstrakPanelScreen : public UIScreen
{
public:
    OstrakPanelScreen() = default;
    ~OstrakPanelScreen() override;

    // Initialises the panel (owned from now on) and appends it.
    void AddPanel(OstrakUIPanel* panel, const char* name, const char* templateName, const char* rootName);
    OstrakUIPanel* FindPanel(const NameString& name) const;
    // Opens the panel of that name; with push the open one goes on the back
    // stack, otherwise it closes. The panel, or null for an unknown name.
    OstrakUIPanel* OpenPanelEx(const char* name, OstrakUIPanelParams* params, bool push);
    void OpenPanel(const char* name, OstrakUIPanelParams* params) { OpenPanelEx(name, params, false); }
    // Closes the open panel and reopens the last one of the back stack.
    void GoBack();
    // Closes the open panel and empties the back stack.
    void CloseAll();
    // Closes the panels, deletes them and releases the screen.
    void Shutdown();

    OstrakUIPanel* GetActivePanel() const { return ActivePanel; }
    // The open panel's name; empty with none.
    NameString GetActivePanelName() const;
    int GetPanelCount() const { return Panels.Size(); }
    OstrakUIPanel* GetPanel(int index) const { return Panels[index]; }

    // Forwarded to the open panel.
    void UpdateActivePanel();
    void ProcessActivePanelInput();
    void OnKeyPress(uint32_t key);
    void OnChar(uint32_t character);

private:
    void DeletePanels();

    DynArray<OstrakUIPanel*> Panels;  // owned
    DynArray<OstrakUIPanel*> BackStack;
    OstrakUIPanel* ActivePanel = nullptr;
};
