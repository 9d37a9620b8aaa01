/*
 * Builds named panels as hidden children and switches between them, with a weak reference to the
 * active one. Panels are found by name among the children on each call, so a panel must be created
 * before it can be shown or have handlers bound.
 */
#include "Engine/UI/UIScreenWithPanels.h"

#include "Engine/UI/UIProperties.h"

UIScreenWithPanels::UIScreenWithPanels()
{
    LuaClassName = "UIScreenWithPanels";
    SetVisible(false, true, true);
}

UIElement* UIScreenWithPanels::CreatePanelRoot(const char* name, const char* templateName,
                                               const char* subRecipeName)
{
    // The panel's texts bound to UI properties follow the global set.
    UIElement* panel = UIElement::CreateFromRecipe(templateName, subRecipeName, &gUIProperties);
    if (!panel)
        return nullptr;
    AddChild(panel);
    panel->SetName(name);
    panel->SetVisible(false, true, true);
    return panel;
}

UIElement* UIScreenWithPanels::GetPanelByName(const char* name) const
{
    if (!name)
        return nullptr;
    return FindChildByName(NameString(name));
}

UIElement* UIScreenWithPanels::ShowPanel(const char* name, bool hidePrevious)
{
    // Happens before the lookup, so the previous panel is hidden even if the new name is unknown.
    // Without hidePrevious it stays visible but is no longer tracked, and a later call will not
    // hide it.
    if (hidePrevious)
        if (UIElement* previous = ActivePanel.Get())
            previous->SetVisible(false, true, true);
    UIElement* panel = GetPanelByName(name);
    // Stored even when null, which clears the active panel for an unknown name.
    ActivePanel = panel;
    if (!panel)
    {
        SetVisible(false, true, true);
        return nullptr;
    }
    // Not immediate: the show reactions play.
    if (!IsVisible())
        SetVisible(true, false, true);
    // A panel already visible is left alone, so its show reactions do not start again.
    if (!panel->IsVisible())
        panel->SetVisible(true, false, true);
    return panel;
}

NameString UIScreenWithPanels::GetActivePanelName() const
{
    if (UIElement* panel = ActivePanel.Get())
        return panel->GetName();
    return NameString();
}

UIElement* UIScreenWithPanels::BindPanelButtonHandler(const char* panelName, const char* buttonName,
                                                      SafePointerRoot* agent, UIEventHandler handler,
                                                      uint32_t eventId, uint64_t userValue)
{
    UIElement* panel = GetPanelByName(panelName);
    // The handler goes to the panel, which looks up the button by name.
    return panel ? panel->BindButtonHandler(buttonName, agent, handler, eventId, userValue, false) : nullptr;
}

UIElement* UIScreenWithPanels::UnbindPanelButtonHandler(const char* panelName, const char* buttonName,
                                                        SafePointerRoot* agent, UIEventHandler handler)
{
    UIElement* panel = GetPanelByName(panelName);
    return panel ? panel->UnbindButtonHandler(buttonName, agent, handler) : nullptr;
}
