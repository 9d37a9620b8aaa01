#include "Ostrak/UI/OstrakPanelScreen.h"

void OstrakUIPanel::BeginClose(OstrakUIPanelParams* params)
{
    (void)params;
    if (Owner && Owner->GetActivePanel() == this)
        Owner->GoBack();
}

OstrakPanelScreen::~OstrakPanelScreen() { DeletePanels(); }

void OstrakPanelScreen::DeletePanels()
{
    ActivePanel = nullptr;
    BackStack.Reset();
    for (OstrakUIPanel* panel : Panels)
        delete panel;
    Panels.Reset();
}

void OstrakPanelScreen::AddPanel(OstrakUIPanel* panel, const char* name, const char* templateName,
                                 const char* rootName)
{
    if (!panel)
        return;
    panel->Init(this, NameString(name), NameString(templateName), NameString(rootName));
    Panels.Add(panel);
}

OstrakUIPanel* OstrakPanelScreen::FindPanel(const NameString& name) const
{
    if (name.IsEmpty())
        return nullptr;
    for (OstrakUIPanel* panel : Panels)
        if (panel->GetName() == name)
            return panel;
    return nullptr;
}

void OstrakPanelScreen::ShowPanel(const NameString& name, bool hidePrevious)
{
    if (ActivePanel && hidePrevious)
        ActivePanel->Close();
    ActivePanel = FindPanel(name);
    if (ActivePanel)
        Show();
    else
        Hide();
}

OstrakUIPanel* OstrakPanelScreen::OpenPanelEx(const char* name, OstrakUIPanelParams* params, bool hidePrevious)
{
    const NameString requested(name);
    const NameString current = GetActivePanelName();
    if (!(current == requested))
        BackStack.Add(current);
    ShowPanel(requested, hidePrevious);
    if (ActivePanel)
        ActivePanel->Open(params);
    return ActivePanel;
}

void OstrakPanelScreen::GoBack()
{
    if (BackStack.Size() == 0)
        return;
    const NameString previous = BackStack.Last();
    BackStack.Remove(BackStack.Size() - 1);
    ShowPanel(previous, true);
}

void OstrakPanelScreen::CloseAll()
{
    if (ActivePanel)
        ActivePanel->Close();
    ActivePanel = nullptr;
    while (BackStack.Size() > 0)
    {
        OstrakUIPanel* stacked = FindPanel(BackStack.Last());
        BackStack.Remove(BackStack.Size() - 1);
        if (stacked)
            stacked->Close();
    }
}

void OstrakPanelScreen::Shutdown()
{
    CloseAll();
    DeletePanels();
    Release();
}

NameString OstrakPanelScreen::GetActivePanelName() const
{
    return ActivePanel ? ActivePanel->GetName() : NameString();
}

void OstrakPanelScreen::UpdateActivePanel()
{
    if (ActivePanel)
        ActivePanel->Update();
}

void OstrakPanelScreen::ProcessActivePanelInput()
{
    if (ActivePanel)
        ActivePanel->ProcessInput();
}

void OstrakPanelScreen::OnKeyPress(uint32_t key)
{
    if (ActivePanel)
        ActivePanel->OnKeyPress(key);
}

void OstrakPanelScreen::OnChar(uint32_t character)
{
    if (ActivePanel)
        ActivePanel->OnChar(character);
}

bool OstrakPanelScreen::OnBackPressed() { return ActivePanel && ActivePanel->OnBackPressed(); }

void OstrakPanelScreen::OnLanguageChanged()
{
    if (ActivePanel)
        ActivePanel->OnLanguageChanged();
}
