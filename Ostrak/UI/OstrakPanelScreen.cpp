/*
 * Ties panels to the element roots the base class shows: each root's UserValue holds its panel's
 * index, and ActivePanel follows the root shown last. OpenPanelEx, GoBack and Release all switch
 * through ShowPanel, which leaves the old panel before it shows the next. OpenPanelEx pushes names
 * on the back stack, while GoBack and Release pop them. Updates and input reach the active panel
 * alone.
 */
#include "Ostrak/UI/OstrakPanelScreen.h"

OstrakPanelScreen::~OstrakPanelScreen()
{
    ActivePanel.Reset();
    BackStack.Reset();
    DeletePanels();
}

void OstrakPanelScreen::DeletePanels()
{
    for (OstrakUIPanel* panel : Panels)
        delete panel;
    Panels.Reset();
}

void OstrakPanelScreen::Release()
{
    // After opening A and then B the stack holds the empty name and A, so the loop leaves B for A,
    // then A for nothing. Each name is copied and popped first, because a callback run by
    // ShowPanel may change the stack.
    while (BackStack.Size() > 0)
    {
        const NameString name = BackStack.Last();
        BackStack.Remove(BackStack.Size() - 1);
        ShowPanel(name.GetText(), true);
    }
    ActivePanel.Reset();
    DeletePanels();
    UIScreenWithPanels::Release();
}

void OstrakPanelScreen::AddPanel(OstrakUIPanel* panel, const char* name, const char* templateName,
                                 const char* subRecipeName)
{
    UIElement* root = CreatePanelRoot(name, templateName, subRecipeName);
    if (!root || !panel)
    {
        // The screen owns what it is handed, added or not.
        delete panel;
        return;
    }
    panel->Init(this, root);
    // Equals the slot that Add fills next, so the first panel gets 0. It stays right because
    // panels are only appended until all are deleted together.
    root->UserValue = uint64_t(Panels.Size());  // the panel's index
    Panels.Add(panel);
}

OstrakUIPanel* OstrakPanelScreen::GetPanel(const NameString& name) const
{
    if (name.IsEmpty())
        return nullptr;
    for (OstrakUIPanel* panel : Panels)
        if (panel->GetName() == name)
            return panel;
    return nullptr;
}

UIElement* OstrakPanelScreen::ShowPanel(const char* name, bool hidePrevious)
{
    if (OstrakUIPanel* outgoing = ActivePanel.Get())
    {
        // Fetched before the callback runs, since that may show another root.
        UIElement* shown = GetActivePanel();
        // No longer active while its opener hears of it, so that a panel the
        // callback opens does not leave (and answer for) it a second time.
        ActivePanel.Reset();
        UIEvent event;
        event.Type = UIEVENT_ACTION;
        event.Target = shown;
        event.UserValue = outgoing->GetResult();
        event.TapId = 0xffff;
        event.TouchId = 0xffff;
        OstrakUIPanel::CallbackRecord callback;
        outgoing->GetCallback(callback);
        if (SafePointerRoot* target = callback.Target.Get())
            if (callback.Callback)
                callback.Callback(target, event);
        outgoing->Deactivate();
        if (hidePrevious)
            outgoing->OnHidden();
        // The callback opened a panel itself: that one stays.
        if (ActivePanel.Get())
        {
            // The callback's own ShowPanel may have left the old root visible, so it is hidden
            // here, unless the callback reopened that same panel. The name first asked for is then
            // not shown.
            if (hidePrevious && shown && shown != GetActivePanel())
                shown->SetVisible(false, true, true);
            return GetActivePanel();
        }
    }

    UIElement* root = UIScreenWithPanels::ShowPanel(name, hidePrevious);
    ActivePanel.Reset();
    if (!root)
        return nullptr;
    const uint64_t index = root->UserValue;
    // The index alone proves nothing, as a root not added by AddPanel may carry any UserValue; the
    // panel must also own this root.
    if (index < uint64_t(Panels.Size()) && Panels[int(index)]->GetRoot() == root)
    {
        OstrakUIPanel* panel = Panels[int(index)];
        ActivePanel = panel;
        panel->DoActivate();
        panel->OnAfterActivate();
    }
    return root;
}

UIElement* OstrakPanelScreen::OpenPanelEx(const char* name, OstrakUIPanelParams* params, bool hidePrevious)
{
    const NameString requested(name);
    const NameString current = GetActivePanelName();
    // The empty name too: going back from the first panel closes them all.
    if (!(current == requested))
        BackStack.Add(current);
    ShowPanel(name, hidePrevious);
    UIElement* root = GetActivePanel();
    OstrakUIPanel* panel = ActivePanel.Get();
    // A callback may have put a different panel up, and the params are meant for the requested one
    // only.
    if (panel && panel->GetName() == requested)
        panel->Open(params);
    return root;
}

void OstrakPanelScreen::GoBack()
{
    if (BackStack.Size() == 0)
        return;
    const NameString previous = BackStack.Last();
    BackStack.Remove(BackStack.Size() - 1);
    ShowPanel(previous.GetText(), true);
}

void OstrakPanelScreen::UpdateActivePanel()
{
    if (OstrakUIPanel* panel = ActivePanel.Get())
        panel->Update();
}

void OstrakPanelScreen::ProcessActivePanelInput()
{
    if (OstrakUIPanel* panel = ActivePanel.Get())
        panel->ProcessInput();
}

bool OstrakPanelScreen::OnKeyPressed(uint32_t key)
{
    OstrakUIPanel* panel = ActivePanel.Get();
    return panel && panel->OnKeyPressed(key);
}

bool OstrakPanelScreen::OnBackPressed()
{
    OstrakUIPanel* panel = ActivePanel.Get();
    return panel && panel->OnBackPressed();
}

bool OstrakPanelScreen::OnCharacter(uint32_t character)
{
    OstrakUIPanel* panel = ActivePanel.Get();
    return panel && panel->OnCharacter(character);
}

void OstrakPanelScreen::OnLanguageChanged()
{
    if (OstrakUIPanel* panel = ActivePanel.Get())
        panel->OnLanguageChanged();
}
