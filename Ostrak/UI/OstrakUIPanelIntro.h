// OstrakUIPanelIntro: the story intro "Intro" of a new game's first morning
// (opened by the day log): the scenario's introduction text over the blurred
// shelter and the portraits of the starting characters, left with
// "BUTTON_OK". The blurred image follows the scene for the first seconds
// only. Game thread only.
#pragma once

#include "Core/Timer.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakGameEntity;

class OstrakUIPanelIntro : public OstrakUIPanel
{
public:
    // Seconds the blurred image keeps following the scene.
    static constexpr float BLUR_REFRESH_SECONDS = 2.0f;

    // "BUTTON_OK" closes (gamepad actions 0, 1, 23 and 22); open sound
    // "UI_LogStory".
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // The introduction text and the portraits.
    void Open(OstrakUIPanelParams* params) override;
    void Update() override;
    void BeginClose(void* argument) override;

    // The key of the introduction text of the game being set up.
    static const char* GetIntroKey();
    bool IsBlurRefreshing() const { return BlurRefreshing; }

private:
    static void OnOkButton(SafePointerRoot* panel, const UIEvent& event);
    void BuildPortraits();

    Time OpenTime;
    bool BlurRefreshing = false;
};
