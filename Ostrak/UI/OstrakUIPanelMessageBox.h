// OstrakUIPanelMessageBox: the message box every game state shows ("MessageBox",
// "InfoBox", "InfoBoxAnn", "MessageBox2", "Outro"): a localised or literal
// message with an optional picture and either one OK button or YES and NO.
// The pressed button (0 OK, 1 YES, 2 NO) is the result the opener's callback
// receives. Game thread only.
#pragma once

#include "Ostrak/UI/OstrakUIPanel.h"

class UITextBase;

class OstrakUIPanelMessageBox : public OstrakUIPanel
{
public:
    enum : uint64_t
    {
        RESULT_OK = 0,
        RESULT_YES = 1,
        RESULT_NO = 2,
    };

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // Params are required (an OstrakMessageBoxParams).
    void Open(OstrakUIPanelParams* params) override;
    // The argument is the pressed button's event (its user value becomes
    // the result) or null (Escape, back: the result stays).
    void BeginClose(void* argument) override;
    // Put away without a close (a script going back over it): the box gives
    // up its modal hold, which would otherwise come back whenever the screen
    // shows another panel and take that panel's presses.
    void OnHidden() override { ReleaseModal(); }
    uint64_t GetResult() override { return Result; }

private:
    void ReleaseModal();
    static void OnButton(SafePointerRoot* panel, const UIEvent& event);

    uint64_t Result = RESULT_OK;
    SafePointer<UIElement> Message;
    SafePointer<UIElement> OkButton;
    SafePointer<UIElement> YesButton;
    SafePointer<UIElement> NoButton;
    SafePointer<UIElement> Darken;
};
