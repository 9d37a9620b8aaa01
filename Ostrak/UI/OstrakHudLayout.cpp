#include "Ostrak/UI/OstrakHudLayout.h"

#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElement.h"

OstrakHudLayout::~OstrakHudLayout()
{
    ROOT.Reset();
    Weapon_Menu.Reset();
}

void OstrakHudLayout::HideLayout(float time)
{
    if (UIElement* root = ROOT.Get())
    {
        root->RemoveAllActions(-1);
        root->BlendOutAndHide(UIACTIONFLAG_LINEAR, 0, true, time);
    }
}

void OstrakHudLayout::ShowLayout(float time)
{
    if (UIElement* root = ROOT.Get())
    {
        root->RemoveAllActions(-1);
        root->ShowAndBlendIn(UIACTIONFLAG_LINEAR, 0, time);
    }
}

void OstrakHudLayout::ShowWeaponMenu()
{
    if (UIElement* menu = Weapon_Menu.Get())
        menu->Show();
}

void OstrakHudLayout::HideWeaponMenu()
{
    if (UIElement* menu = Weapon_Menu.Get())
        menu->Hide();
}
