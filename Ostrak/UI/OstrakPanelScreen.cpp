#include "Ostrak/UI/OstrakPanelScreen.h"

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
    panel->Init(NameString(name), NameString(templateName), NameString(rootName));
    Panels.Add(panel);
}

OstrakUIPanel* OstrakPanelScreen::FindPanel(const NameString& name) const
{
    for (OstrakUIPanel* panel : Panels)
        if (panel->GetName() == name)
            return panel;
    return nullptr;
}

OstrakUIPanel* OstrakPanelScreen::OpenPanelEx(const char* name, OstrakUIPanelParams* params, bool push)
{
    OstrakUIPanel* panel = name ? FindPanel(NameString(name)) : nullptr;
    if (!panel)
        return nullptr;
    if (ActivePanel)
    {
        if (push)
            BackStack.Add(ActivePanel);
        else
            ActivePanel->Close();
    }
    ActivePanel = panel;
    panel->Open(params);
    return panel;
}

void OstrakPanelScreen::GoBack()
{
    if (ActivePanel)
        ActivePanel->Close();
    ActivePanel = nullptr;
    if (BackStack.Size() > 0)
    {
        ActivePanel = BackStack.Last();
        BackStack.Remove(BackStack.Size() - 1);
    }
}

void OstrakPanelScreen::CloseAll()
{
    if (ActivePanel)
        ActivePanel->Close();
    for (OstrakUIPanel* panel : BackStack)
        panel->Close();
    ActivePanel = nullptr;
    BackStack.Reset();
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
