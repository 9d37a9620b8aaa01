// UIScreenWithPanels: a screen whose direct children are named panels, each
// a tree built from a UI recipe, of which at most one is active and shown.
// The screen is hidden while no panel is active and shown when a panel opens.
#pragma once

#include "Core/SafePointer.h"
#include "Engine/UI/UIScreen.h"

class SafePointerRoot;

class UIScreenWithPanels : public UIScreen
{
public:
    // The screen, hidden.
    UIScreenWithPanels();
    static UIScreenWithPanels* Construct() { return new UIScreenWithPanels(); }

    bool IsUIScreenWithPanels() const override { return true; }

    // Builds a panel from the recipe template (and sub-recipe), adds it as
    // the last child under the name, hidden; null when nothing was built.
    virtual UIElement* CreatePanelRoot(const char* name, const char* templateName, const char* subRecipeName);
    // Makes the named panel the active one and shows it (and the screen);
    // an unknown name hides the screen and leaves no active panel.
    virtual UIElement* ShowPanel(const char* name, bool hidePrevious);
    // The active panel's name, or the empty name.
    virtual NameString GetActivePanelName() const;

    // The first direct child with the name, or null.
    UIElement* GetPanelByName(const char* name) const;
    UIElement* GetActivePanel() const { return ActivePanel.Get(); }
    // Binds (or unbinds) a listener to the named button below the named
    // panel; null when the panel or the button is missing.
    UIElement* BindPanelButtonHandler(const char* panelName, const char* buttonName, SafePointerRoot* agent,
                                      UIEventHandler handler, uint32_t eventId, uint64_t userValue);
    UIElement* UnbindPanelButtonHandler(const char* panelName, const char* buttonName, SafePointerRoot* agent,
                                        UIEventHandler handler);

    // Scripts: AddPanel returns nothing; SetActivePanel hides the previous.
    void AddPanel(const char* name, const char* templateName, const char* subRecipeName)
    {
        CreatePanelRoot(name, templateName, subRecipeName);
    }
    UIElement* SetActivePanel(const char* name) { return ShowPanel(name, true); }

private:
    SafePointer<UIElement> ActivePanel;
};
