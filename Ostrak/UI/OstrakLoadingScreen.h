// OstrakLoadingScreen: the screen shown while a scene loads. Its layout
// (from "UI/LoadingScreen" or "UI/Phones/LoadingScreen") joins it with the
// game UI; the fade-out flag asks the engine to blend it out when loading ends.
#pragma once

#include "Engine/UI/UIScreen.h"

class OstrakLoadingScreen : public UIScreen
{
public:
    // The screen with the layout's whole template as its only child (none
    // without a running template manager or without the template).
    static OstrakLoadingScreen* Construct() { return new OstrakLoadingScreen(); }

    void SetFadeOut(bool fadeOut) { FadeOut = fadeOut; }
    bool GetFadeOut() const { return FadeOut; }

private:
    OstrakLoadingScreen();
    bool FadeOut = false;
};
