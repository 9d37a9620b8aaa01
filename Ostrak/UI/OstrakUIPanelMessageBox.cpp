/*
 * Shows one message with OK or with YES and NO and keeps the answer for the opener. Init binds
 * each button with its result as the event's user value; Open sets up the box from the params and
 * presets the answer for a close without a button. A press goes through OnButton to BeginClose,
 * which stores the value before the base class closes the panel. While open the box is modal, and
 * both BeginClose and ReleaseModal give that hold up.
 */
#include "Ostrak/UI/OstrakUIPanelMessageBox.h"

#include <cstring>

#include "Core/Memory.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Psyche/OstrakSpeakableCommentsConfig.h"
#include "Ostrak/UI/OstrakPanelScreen.h"

namespace
{
// Keeps an element just when it is of the wanted kind, which is what makes the later casts from
// UIElement valid. The root must not be null.
UIElement* KeepIf(UIElement* root, const char* name, bool (UIElement::*kind)() const)
{
    UIElement* element = root->FindElementByName(name);
    return element && (element->*kind)() ? element : nullptr;
}

// Shown and enabled (or hidden and disabled) with every descendant.
void SetAvailable(UIElement* element, bool available)
{
    if (!element)
        return;
    element->SetVisible(available, true, true);
    element->SetEnable(available, true);
    // Walks the children of the given element, never its siblings, so switching one button leaves
    // its neighbours alone.
    for (UIElement* child = element->GetFirstChild(); child; child = child->GetNextSibling())
        SetAvailable(child, available);
}
}  // namespace

void OstrakUIPanelMessageBox::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    if (root)
    {
        Message = SafePointer<UIElement>(KeepIf(root, "MESSAGE", &UIElement::IsUITextBase));
        OkButton = SafePointer<UIElement>(KeepIf(root, "BUTTON_OK", &UIElement::IsUIButton));
        YesButton = SafePointer<UIElement>(KeepIf(root, "BUTTON_YES", &UIElement::IsUIButton));
        NoButton = SafePointer<UIElement>(KeepIf(root, "BUTTON_NO", &UIElement::IsUIButton));
        Darken = SafePointer<UIElement>(root->FindElementByName("DARKEN"));
        root->BindButtonHandler("BUTTON_OK", this, &OnButton, UIEVENT_CLICK, RESULT_OK, true);
        root->BindButtonHandler("BUTTON_YES", this, &OnButton, UIEVENT_CLICK, RESULT_YES, true);
        root->BindButtonHandler("BUTTON_NO", this, &OnButton, UIEVENT_CLICK, RESULT_NO, true);
    }
    Result = RESULT_OK;
    // BeginClose is virtual, so a call through this member pointer reaches the box's own version,
    // with its modal release.
    SetBackHandler(&OstrakUIPanel::BeginClose);
}

void OstrakUIPanelMessageBox::Open(OstrakUIPanelParams* params)
{
    // The params are required, and of the message box's own class.
    if (params && std::strcmp(params->GetClassName(), "OstrakMessageBoxParams") != 0)
        params = nullptr;
    BR_ASSERT(params && "OstrakUIPanelMessageBox::Open needs its params");
    UIElement* root = GetRoot();
    if (root)
        root->SetModal(2);
    OstrakUIPanel::Open(params);
    // The panel can be opened again with another kind; bindings left from a YES and NO box would
    // otherwise still answer in an OK box.
    ClearGamepadBindings();
    if (!params || !root)
        return;
    const OstrakMessageBoxParams& box = static_cast<const OstrakMessageBoxParams&>(*params);
    // A close without a button (Escape, back) answers the declining button,
    // never an earlier YES.
    Result = box.Kind == OstrakMessageBoxParams::KIND_YES_NO ? RESULT_NO : RESULT_OK;

    // Puts all three buttons back to their enabled look before the kind decides which of them
    // show.
    for (UIElement* button : {OkButton.Get(), YesButton.Get(), NoButton.Get()})
        if (button)
            button->ApplyRecipePreset("ENABLED", true, 0, 0, false, false, 0.0f);
    root->ApplyRecipePreset(box.NoBlur ? "NOBLUR" : "BLUR", true, 0, 0, false, false, 0.0f);

    UIElement* image = root->FindElementByName("MESSAGE_IMG");
    if (image && image->IsUIPicture())
    {
        // Without a picture name the element is hidden, so a picture from an earlier showing does
        // not stay.
        const bool named = !box.Picture.IsEmpty();
        if (named)
            static_cast<UIPicture*>(image)->SetTexture(box.Picture.GetText());
        image->SetVisible(named, true, true);
    }

    if (UIElement* message = Message.Get())
    {
        UITextBase* text = static_cast<UITextBase*>(message);
        // A literal text wins over the message key; the key is used when the text is empty.
        if (box.Text.Size() == 0)
            text->SetLocalizedText(box.Message.GetText());
        else
        {
            // The copy adds the end mark that SetTextWide needs, as it gets a bare pointer and no
            // length: a text of 2 units becomes 3 with the closing zero.
            DynArray<char16_t> literal;
            for (char16_t unit : box.Text)
                literal.Add(unit);
            literal.Add(u'\0');
            text->SetTextWide(literal.GetData());
        }
    }

    if (box.Kind == OstrakMessageBoxParams::KIND_YES_NO)
    {
        SetAvailable(OkButton.Get(), false);
        SetAvailable(YesButton.Get(), true);
        SetAvailable(NoButton.Get(), true);
        BindGamepadButton(0, YesButton.Get());
        BindGamepadButton(1, NoButton.Get());
    }
    else if (box.Kind == OstrakMessageBoxParams::KIND_CONFIRM)
    {
        SetAvailable(OkButton.Get(), true);
        SetAvailable(YesButton.Get(), false);
        SetAvailable(NoButton.Get(), false);
        // Both gamepad actions press OK, so the button that declines a question also dismisses a
        // plain message.
        BindGamepadButton(0, OkButton.Get());
        BindGamepadButton(1, OkButton.Get());
    }

    if (UIElement* ok = OkButton.Get())
    {
        UIElement* label = ok->FindElementByName("TEXT");
        if (label && label->IsUITextBase())
            static_cast<UITextBase*>(label)->SetLocalizedText(box.ButtonText.IsEmpty() ? "UI/Buttons/Ok"
                                                                                       : box.ButtonText.GetText());
    }
}

// The owner's modal element is cleared just when it is this box, so a hold taken by another panel
// survives.
void OstrakUIPanelMessageBox::ReleaseModal()
{
    UIElement* root = GetRoot();
    if (root)
        root->SetModal(0);
    OstrakPanelScreen* owner = GetOwner();
    if (owner && owner->GetModalElement() == root)
        owner->SetModalElement(nullptr);
}

// The argument must be null or point to a UIEvent, since it is cast unchecked. With null the
// result preset by Open stays, for example 2 (NO) for a question.
void OstrakUIPanelMessageBox::BeginClose(void* argument)
{
    if (UIElement* root = GetRoot())
        root->SetModal(0);
    if (OstrakPanelScreen* owner = GetOwner())
        owner->SetModalElement(nullptr);
    // Stored before the base class closes, so that GetResult already gives the pressed button when
    // the opener is told.
    if (argument)
        Result = static_cast<const UIEvent*>(argument)->UserValue;
    OstrakUIPanel::BeginClose(argument);
    gOstrakSpeakableCommentsConfig.SpeakPendingComment();
}

void OstrakUIPanelMessageBox::OnButton(SafePointerRoot* panel, const UIEvent& event)
{
    // BeginClose takes a plain void pointer, so the const event is copied. The copy ends with this
    // call and its address must not be kept.
    UIEvent pressed = event;
    static_cast<OstrakUIPanelMessageBox*>(panel)->BeginClose(&pressed);
}
