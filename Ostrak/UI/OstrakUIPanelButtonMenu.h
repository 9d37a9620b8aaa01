// OstrakUIPanelButtonMenu: the base of simple menus made of a column of
// buttons ("BUTTON_DEFAULT" of "UI/MenuElements") in the root's
// "BUTTONS_LAYOUT", under a "TITLE" text. While it is shown the gameplay
// clocks stand still; controller B closes it. Game thread only.
#pragma once

#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelButtonMenu : public OstrakUIPanel
{
public:
    // The element flag that marks a made button (a gamepad navigation target).
    static constexpr uint32_t MADE_BUTTON_FLAG = 0x400;

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override { OstrakUIPanel::Open(params); }
    void DoActivate() override;
    void OnHidden() override;
    void Update() override;
    // The text element "TITLE" gets the key.
    virtual void SetTitle(const char* key);

    // A new button at the end of the column, labelled with the key and
    // calling the handler on this panel; null when the recipe is missing or
    // not a button.
    UIElement* CreateButton(const char* key, UIEventHandler handler, uint64_t userValue);

    UIElement* GetButtonsLayout() const { return ButtonsLayout.Get(); }

protected:
    SafePointer<UIElement> Frame;
    SafePointer<UIElement> ButtonsLayout;
    SafePointer<UIElement> Blur;

private:
    static bool IsGameplayRunning();
};
