// OstrakUIPanelCloud: the main menu's "Cloud" window, shown while the game
// waits for its stored data; it closes itself once the game delegate's
// state value reaches 2 and the engine clock has run for more than a
// second since OpenTime. Game thread only.
#pragma once

#include "Core/Timer.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelCloud : public OstrakUIPanel
{
public:
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // The base's, then "WINDOW" shown.
    void Open(OstrakUIPanelParams* params) override;
    void Update() override;

    const Time& GetOpenTime() const { return OpenTime; }

private:
    Time OpenTime;  // engine clock
};
