#include "Ostrak/UI/OstrakGameStateMenu.h"

#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/UI/OstrakUIPanelCloud.h"
#include "Ostrak/UI/OstrakUIPanelMessageBox.h"
#include "Ostrak/UI/OstrakUIPanelSettings.h"

namespace
{
const char* const CloudPanelName = "Cloud";

// The menu's panels: name, phone template, tablet template, root element.
const OstrakPanelTableRow MenuPanels[] = {
    {"MainMenu", "UI/Phones/MainMenuUI", "UI/MainMenuUI", "MAIN_MENU"},
    {"NarrelModeMainMenu", "UI/Phones/MainMenuUI", "UI/MainMenuUI", "MAIN_MENU_KV"},
    {"Credits", "UI/Phones/CreditsUI", "UI/CreditsUI", "ROOT"},
    {"Settings", "UI/Phones/SettingsUI", "UI/SettingsUI", "ROOT"},
    {"Cinematics", "UI/Phones/CinematicsUI", "UI/CinematicsUI", "ROOT"},
    {"ScenarioSelector", "UI/Phones/ScenarioSelectorUI", "UI/ScenarioSelectorUI", "ROOT"},
    {"ScenarioSelector_KV", "UI/Phones/ScenarioSelectorUI", "UI/ScenarioSelectorUI", "ROOT_KV"},
    {CloudPanelName, "UI/Phones/CloudUI", "UI/CloudUI", "ROOT"},
    {"MessageBox", "UI/Phones/MessageBox", "UI/MessageBox", "FRAME"},
    {"InfoBoxAnn", "UI/Phones/Info_Box_Ann", "UI/Info_Box_Ann", "FRAME"},
};
}  // namespace

void OstrakGameStateMenu::Init()
{
    OstrakGameStateBase::Init();
    OstrakPanelScreen* screen = OverlayScreen.Get();
    const bool phone = gOstrakGameDelegate.IsPhoneLayout();
    for (const OstrakPanelTableRow& row : MenuPanels)
    {
        const NameString name(row.Name);
        OstrakUIPanel* panel = nullptr;
        if (row.Name == CloudPanelName)
            panel = new OstrakUIPanelCloud();
        else if (name == NameString("Settings"))
            panel = new OstrakUIPanelSettings();
        else if (name == NameString("MessageBox") || name == NameString("InfoBoxAnn"))
            panel = new OstrakUIPanelMessageBox();
        else
            panel = new OstrakUIPanel();
        screen->AddPanel(panel, row.Name, phone ? row.PhoneTemplate : row.TabletTemplate, row.Root);
    }
}
