#include "Engine/UI/UITextBase.h"

#include <cstring>

#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/UIAction.h"

namespace
{
// The list of live text elements, newest first.
UITextBase* gFirstText = nullptr;
}  // namespace

UITextBase::UITextBase()
{
    LuaClassName = "UITextBase";
    NextText = gFirstText;
    if (gFirstText)
        gFirstText->PrevText = this;
    gFirstText = this;
}

void UITextBase::RenderSetText(const char16_t* text)
{
    RenderText.Clear();
    if (text && text[0])
    {
        SimpleStringHelpers::AppendWide(RenderText, text);
        RenderText.Add(0);
    }
}

UITextBase::~UITextBase() { LeaveTextList(); }

void UITextBase::OnRemove()
{
    // The refresh walks the list on the game thread: a released text leaves
    // it here, before the render thread frees the object.
    LeaveTextList();
    UIElement::OnRemove();
}

void UITextBase::LeaveTextList()
{
    if (PrevText)
        PrevText->NextText = NextText;
    else if (gFirstText == this)
        gFirstText = NextText;
    if (NextText)
        NextText->PrevText = PrevText;
    PrevText = NextText = nullptr;
}

void UITextBase::SetText(const char* text)
{
    LocalizationKey = NameString::Null;
    SetTextRaw(text);
}

void UITextBase::SetTextWide(const char16_t* text)
{
    LocalizationKey = NameString::Null;
    SetTextRawWide(text);
}

void UITextBase::SetTextRaw(const char* text)
{
    Text.Clear();
    if (!text)
        return;
    const size_t length = std::strlen(text);
    const int count = length < static_cast<size_t>(MAX_TEXT_LENGTH) ? static_cast<int>(length) : MAX_TEXT_LENGTH;
    for (int i = 0; i < count; ++i)
        Text.Add(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
    if (count)
        Text.Add(0);
}

void UITextBase::SetTextRawWide(const char16_t* text)
{
    Text.Clear();
    const int32_t length = SimpleStringHelpers::WideLength(text);
    AppendUnits(text, length < MAX_TEXT_LENGTH ? length : MAX_TEXT_LENGTH);
}

int UITextBase::SetLocalizedText(const char* key)
{
    LocalizationKey.Set(key);
    const char16_t* text = LookUp(key);
    SetTextRawWide(text);
    return text ? GetTextLength() : 0;
}

void UITextBase::AppendUnits(const char16_t* text, int count)
{
    if (!text || count <= 0)
        return;
    if (!Text.IsEmpty())
        Text.Resize(Text.Size() - 1);  // drop the terminator
    Text.Append(text, count);
    Text.Add(0);
}

void UITextBase::AppendText(const char* text)
{
    LocalizationKey = NameString::Null;
    if (!text || !*text)
        return;
    DynArray<char16_t> wide;
    SimpleStringHelpers::AppendTextAsWide(wide, text);
    AppendUnits(wide.GetData(), wide.Size());
}

void UITextBase::AppendTextWide(const char16_t* text)
{
    LocalizationKey = NameString::Null;
    AppendUnits(text, SimpleStringHelpers::WideLength(text));
}

void UITextBase::AppendLocalizedText(const char* key)
{
    LocalizationKey = NameString::Null;
    const char16_t* text = LookUp(key);
    AppendUnits(text, SimpleStringHelpers::WideLength(text));
}

const char16_t* UITextBase::LookUp(const char* key) const
{
    if (!key || !*key || !gStringManager)
        return nullptr;
    return gStringManager->GetStringForLanguage(key, static_cast<int>(SubjectGender), static_cast<int>(ReceiverGender),
                                                LANGUAGE_CURRENT, nullptr, true, true);
}

void UITextBase::PostTextSmoothChange(const char16_t* text, uint32_t flags, uint32_t channel, float duration)
{
    LocalizationKey = NameString::Null;
    flags |= GetDefaultActionFlags();
    AddAction(new UIActionTextSmooth(UIActionTextSmooth::MODE_FADEOUT, nullptr, flags, channel, duration));
    if (text)
        AddAction(new UIActionTextSmooth(UIActionTextSmooth::MODE_FADEIN, text, flags, channel, duration));
}

void UITextBase::RefreshFontAndText()
{
    if (LocalizationKey.IsEmpty())
        return;
    SetTextRawWide(LookUp(LocalizationKey.GetText()));
}

void UITextBase::RefreshInputIconText() { RefreshFontAndText(); }

void UITextBase::RefreshAllTexts()
{
    for (UITextBase* text = gFirstText; text; text = text->NextText)
        text->RefreshFontAndText();
}

void UITextBase::RefreshAllInputIconTexts()
{
    for (UITextBase* text = gFirstText; text; text = text->NextText)
        text->RefreshInputIconText();
}

UIText::UIText(const char* text)
{
    LuaClassName = "UIText";
    if (text)
        SetText(text);
}
