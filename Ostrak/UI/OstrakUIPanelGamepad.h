// OstrakUIPanelGamepad: the "Gamepad" help panel. Its "OkButton" closes it,
// and the gamepad's actions 0 and 1 press that button. Game thread only.
#pragma once

#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelGamepad : public OstrakUIPanel
{
public:
    // The base's, then the button's click (its earlier listeners dropped)
    // and the two gamepad bindings, when the panel has a root.
    void Init(OstrakPanelScreen* owner, UIElement* root) override;

private:
    static void OnOkButton(SafePointerRoot* panel, const UIEvent& event);
};
