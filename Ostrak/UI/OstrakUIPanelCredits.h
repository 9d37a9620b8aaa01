// OstrakUIPanelCredits: the menu's "Credits" panel. The localised credits
// text "CreditsNarrel" is read token by token: a tag in angle brackets
// names the style (a sub-recipe of "TEXT_PARENT") of the strings after it,
// "BR" starts a new line; the lines are stacked below the panel and scroll
// up at SCROLL_SPEED units a second, and the panel closes 2 s after the last
// has reached the top (or at "OkButton"). Game thread only.
#pragma once

#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelCredits : public OstrakUIPanel
{
public:
    static constexpr float SCROLL_SPEED = 50.0f;
    // Seconds the panel stays after the scroll.
    static constexpr float CLOSE_AFTER = 2.0f;

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // Builds the lines and starts their scroll.
    void Open(OstrakUIPanelParams* params) override;
    void Update() override;
    void BeginClose(void* argument) override;

    // Builds the lines of the text (the localised "CreditsNarrel" when
    // null); the seconds of their scroll.
    float BuildCredits(const char16_t* text = nullptr);

    float GetLineStart(int index) const { return LineStarts[index]; }
    int GetLineCount() const { return LineStarts.Size(); }
    float GetEndY() const { return EndY; }

private:
    static void OnOkButton(SafePointerRoot* panel, const UIEvent& event);

    SafePointer<UIElement> TextParent;
    DynArray<float> LineStarts;
    Time CloseTime;
    float EndY = 0.0f;
};
