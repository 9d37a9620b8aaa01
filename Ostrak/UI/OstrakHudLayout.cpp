#include "Ostrak/UI/OstrakHudLayout.h"

#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElement.h"

OstrakHudLayout::~OstrakHudLayout()
{
    // A root that never reached a parent (a HUD screen without "HUDParent")
    // is the layout's alone: it goes with the layout, and with it the
    // tree's hold on its recipe template.
    if (UIElement* root = ROOT.Get())
        if (!root->GetParent())
            root->Release();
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
