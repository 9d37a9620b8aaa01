/*
 * Binds one button and two gamepad actions to the same handler, which closes the panel; without a
 * root just the base's Init runs.
 */
#include "Ostrak/UI/OstrakUIPanelGamepad.h"

void OstrakUIPanelGamepad::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    if (!root)
        return;
    UIElement* button = root->BindButtonHandler("OkButton", this, &OnOkButton, UIEVENT_CLICK, 0, true);
    BindGamepadButton(0, button);
    BindGamepadButton(1, button);
}

void OstrakUIPanelGamepad::OnOkButton(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelGamepad*>(panel)->BeginClose(nullptr);
}
