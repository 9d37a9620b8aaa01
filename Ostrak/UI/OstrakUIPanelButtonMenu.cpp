/*
 * Runs a menu whose buttons are created in code. Init finds the layout that CreateButton fills, so
 * it must come first; DoActivate then prepares the buttons and pauses the clocks, and OnHidden
 * releases the menu's own pause.
 */
#include "Ostrak/UI/OstrakUIPanelButtonMenu.h"

#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UITextBase.h"

namespace
{
const uint32_t CONTROLLER_BUTTON_B = 0x2000;
}  // namespace

void OstrakUIPanelButtonMenu::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    if (!root)
        return;
    Frame = root->FindElementByName("FRAME");
    Blur = root->FindElementByName("BLUR");
    UIElement* layout = root->FindElementByName("BUTTONS_LAYOUT");
    // Kept only when it is a layout, because CreateButton casts it without checking again.
    ButtonsLayout = layout && layout->IsUILayout() ? layout : nullptr;
}

UIElement* OstrakUIPanelButtonMenu::CreateButton(const char* key, UIEventHandler handler, uint64_t userValue)
{
    UIElement* button = UIElement::CreateFromRecipe("UI/MenuElements", "BUTTON_DEFAULT");
    if (!button)
        return nullptr;
    if (!button->IsUIButton())
    {
        button->Release();
        return nullptr;
    }
    button->BindElementHandler(button, this, handler, 0, userValue, true);
    // Without a layout the button is still returned, but it has no parent.
    if (UIElement* layout = ButtonsLayout.Get())
    {
        layout->AddChild(button);
        static_cast<UILayout*>(layout)->RequestLayout();
    }
    button->RaiseFlag(MADE_BUTTON_FLAG);
    button->ClickableWithGamepad = 1;
    if (UIElement* name = button->FindElementByName("BUTTON_NAME"))
        if (name->IsUITextBase())
            static_cast<UITextBase*>(name)->SetLocalizedText(key);
    return button;
}

void OstrakUIPanelButtonMenu::SetTitle(const char* key)
{
    UIElement* title = Root.Get() ? Root->FindElementByName("TITLE") : nullptr;
    if (title && title->IsUITextBase())
        static_cast<UITextBase*>(title)->SetLocalizedText(key);
}

bool OstrakUIPanelButtonMenu::IsGameplayRunning()
{
    // While pausing is disabled the clock counts as running, whatever the pause count.
    return gGame.GameplayTimer.GetPauseCount() == 0 || gGame.GameplayTimer.IsPauseDisabled();
}

void OstrakUIPanelButtonMenu::DoActivate()
{
    if (IsGameplayRunning())
    {
        gGame.GameplayTimer.Pause(true);
        gGame.SmoothGameplayTimer.Pause(true);
        gGame.SmoothGameTimer.Pause(true);
    }
    UIElement* layout = ButtonsLayout.Get();
    UIElement* first = layout ? layout->GetFirstChild() : nullptr;
    if (first && first->IsUIButton())
    {
        UIElement* from = first;
        // The button that receives the focus here is left out of the ENABLED preset; otherwise the
        // loop starts at the first button.
        if (IsGamepadInputMode() && !FocusElement.Get())
        {
            FocusElement = first;
            gGame.ScreenStack.SetFocusedElement(first);
            from = first->GetNextSibling();
        }
        for (UIElement* button = from; button; button = button->GetNextSibling())
            button->ApplyRecipePreset("ENABLED", false, 0, 0, false, false, 0.0f);
    }
    // Comes last because its pause would make IsGameplayRunning false. From a count of 0, the
    // menu's pause gives 1 and the base's 2; Deactivate gives back one and OnHidden the other.
    OstrakUIPanel::DoActivate();
}

void OstrakUIPanelButtonMenu::OnHidden()
{
    if (!IsGameplayRunning())
    {
        gGame.GameplayTimer.Pause(false);
        gGame.SmoothGameplayTimer.Pause(false);
        gGame.SmoothGameTimer.Pause(false);
    }
}

void OstrakUIPanelButtonMenu::Update()
{
    if (GameInput* input = gGame.Input)
        if (input->IsXControllerKeyPressedForTheFirstTime(CONTROLLER_BUTTON_B, CONTROLLERINDEX_ANY))
        {
            // The press is taken before the bindings can use it. BeginClose precedes the base
            // Update, so a close delay of 0 completes in this same call.
            input->IgnoreKey(CONTROLLER_BUTTON_B, CONTROLLERINDEX_ANY);
            BeginClose(nullptr);
        }
    OstrakUIPanel::Update();
}
