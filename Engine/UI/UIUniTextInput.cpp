/*
 * Edits one fixed-size UTF-16 buffer in place and keeps the displayed text and the cursor element
 * in step with it. Typing and pasting follow the same path: drop the selection, shift the tail,
 * write the new units, restore the terminator, show the text, then advance and place the cursor.
 * The buffer is allocated once in the constructor and released in OnRemove, so
 * InputString.IsEmpty() means the element was removed, not that no text was entered; CurrentLength
 * tells the latter.
 */
#include "Engine/UI/UIUniTextInput.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/LuaUnicodeString.h"
#include "Engine/UI/FontDisplay.h"

UIUniTextInput::UIUniTextInput(const char* fontName, uint32_t fontSize, bool flag, uint32_t maxLength)
    : UIText(nullptr, fontName, fontSize)
{
    (void)flag;
    LuaClassName = "UIUniTextInput";
    MaxInputLength = maxLength;
    // One unit beyond the capacity holds the terminator: a maxLength of 255 allocates 256 units.
    // This must precede ResetInput, which writes the first unit only if the buffer exists.
    InputString.InsertElements(0, static_cast<int>(maxLength) + 1);
    std::memset(InputString.GetData(), 0, sizeof(char16_t) * (maxLength + 1));
    ResetInput();
}

// OnRemove has to run before destruction, since it is what empties the buffer.
UIUniTextInput::~UIUniTextInput() { BR_ASSERT(InputString.IsEmpty()); }

void UIUniTextInput::OnRemove()
{
    UIText::OnRemove();
    InputString.Clear();
    CursorElement = nullptr;
    SelectionElement = nullptr;
}

bool UIUniTextInput::DispatchToListeners(UIEvent& event)
{
    if (event.Type == UIEVENT_MOUSEUP)
        OnMouseUp();
    else if (event.Type == UIEVENT_MOUSEDOWN)
        OnMouseDown(event.Target);
    // The mouse handlers only observe: their results are dropped, and the base class still gets
    // the event and decides the answer.
    return UIText::DispatchToListeners(event);
}

bool UIUniTextInput::OnMouseClick()
{
    GameConsole::Print(0, 9, "Mouse click %u", static_cast<uint32_t>(GetId()));
    return true;
}

bool UIUniTextInput::OnMouseDown(UIElement* target)
{
    (void)target;
    GameConsole::Print(0, 9, "Mouse down %u", static_cast<uint32_t>(GetId()));
    return true;
}

bool UIUniTextInput::OnMouseUp()
{
    GameConsole::Print(0, 9, "Mouse up %u", static_cast<uint32_t>(GetId()));
    return true;
}

float UIUniTextInput::MeasureUnits(uint32_t count) const
{
    Font* font = GetFont();
    if (!font || count == 0 || InputString.IsEmpty())
        return 0.0f;
    // The terminated copy ends the text at count, so units behind the cursor do not widen the
    // result. The caller keeps count within CurrentLength.
    DynArray<char16_t> prefix;
    prefix.Append(InputString.GetData(), static_cast<int>(count));
    prefix.Add(0);
    FontMeasureResult r;
    FontDisplay::MeasureTextW(font, prefix.GetData(), r, GetCharacterSpacing(), 0xFFFFFFFFu, 1);
    return static_cast<float>(r.Width) * GetScaleX();
}

void UIUniTextInput::PlaceCursorElement()
{
    if (!GetFont() || !CursorElement)
        return;
    CursorElement->SetPositionXYZ(MeasureUnits(CursorPosition), 0.0f, 0.0f);
}

void UIUniTextInput::ShowInput() { SetTextWide(InputString.IsEmpty() ? u"" : InputString.GetData()); }

void UIUniTextInput::DeleteSelection()
{
    if (InputString.IsEmpty())
        return;
    // Both ends are clamped to the text, because SetSelection stores its values unchecked. With 5
    // units, start 3 and length 10 give the range 3 to 5.
    const uint32_t start = SelectionStart < CurrentLength ? SelectionStart : CurrentLength;
    const uint32_t end = start + SelectionLength < CurrentLength ? start + SelectionLength : CurrentLength;
    char16_t* s = InputString.GetData();
    if (end > start)
    {
        std::memmove(s + start, s + end, sizeof(char16_t) * (CurrentLength - end));
        CurrentLength -= end - start;
        s[CurrentLength] = 0;
        ShowInput();
        // A cursor behind the removed range moves back by its size, one inside it falls to its
        // start, and one before it stays. Removing 2 to 6 takes cursor 8 to 4 and cursor 4 to 2.
        if (CursorPosition >= end)
            CursorPosition -= end - start;
        else if (CursorPosition > start)
            CursorPosition = start;
        PlaceCursorElement();
    }
    // Cleared even when nothing was removed, so a stale range cannot delete text typed later.
    SelectionStart = SelectionLength = 0;
    if (GetFont() && SelectionElement)
    {
        SelectionElement->SetPositionXYZ(MeasureUnits(start), 0.0f, 0.0f);
        SelectionElement->SetSizeXY(0.0f, SelectionElement->GetGameSideSize().y);
    }
    HistoryIndex = -1;
}

void UIUniTextInput::ProcessKeyCharEvent(uint32_t unit)
{
    DeleteSelection();
    // The limit applies to the cursor, not to the text length, so a full buffer still accepts a
    // unit in its middle.
    if (InputString.IsEmpty() || CursorPosition >= MaxInputLength)
        return;
    BR_ASSERT(CursorPosition <= CurrentLength);
    // With capacity 4, text "abcd" and cursor 1, typing x keeps the length at 4, moves "bc" one
    // place right and gives "axbc".
    const uint32_t newLength = CurrentLength + 1 < MaxInputLength ? CurrentLength + 1 : MaxInputLength;
    char16_t* s = InputString.GetData();
    // At full capacity the last unit drops out.
    std::memmove(s + CursorPosition + 1, s + CursorPosition, sizeof(char16_t) * (newLength - CursorPosition - 1));
    s[CursorPosition] = static_cast<char16_t>(unit);
    CurrentLength = newLength;
    s[CurrentLength] = 0;
    ShowInput();
    ++CursorPosition;
    PlaceCursorElement();
}

void UIUniTextInput::PasteString(const char16_t* text)
{
    // The selection goes first, so pasting null or empty text still deletes it.
    DeleteSelection();
    if (!text || InputString.IsEmpty())
        return;
    BR_ASSERT(CursorPosition <= CurrentLength);
    uint32_t length = 0;
    while (text[length])
        ++length;
    // Room is counted from the cursor to the capacity, so pasted text may push out the tail. With
    // capacity 5, "abcd" and cursor 1, pasting "XYZ" gives "aXYZb" and cursor 4.
    const uint32_t room = MaxInputLength > CursorPosition ? MaxInputLength - CursorPosition : 0;
    const uint32_t n = length < room ? length : room;
    if (n == 0)
        return;
    const uint32_t newLength = CurrentLength + n < MaxInputLength ? CurrentLength + n : MaxInputLength;
    char16_t* s = InputString.GetData();
    if (newLength > CursorPosition + n)
        std::memmove(s + CursorPosition + n, s + CursorPosition, sizeof(char16_t) * (newLength - CursorPosition - n));
    std::memcpy(s + CursorPosition, text, sizeof(char16_t) * n);
    CurrentLength = newLength;
    s[CurrentLength] = 0;
    ShowInput();
    CursorPosition += n;
    PlaceCursorElement();
}

void UIUniTextInput::PasteLuaString(const LuaUnicodeString* text)
{
    if (text)
        PasteString(text->GetUnicharPtr());
}

LuaUnicodeString* UIUniTextInput::GetInputStringLuaUnichar() const
{
    // Each call allocates a new string object, which the caller receives; after removal it holds
    // empty text.
    return new LuaUnicodeString(InputString.IsEmpty() ? u"" : InputString.GetData());
}

void UIUniTextInput::ResetInput()
{
    CursorPosition = SelectionStart = SelectionLength = 0;
    HistoryIndex = -1;
    CurrentLength = 0;
    if (!InputString.IsEmpty())
        InputString[0] = 0;
    ShowInput();
    CursorPosition = CurrentLength;
    PlaceCursorElement();
}

void UIUniTextInput::SetCursorElement(UIElement* element)
{
    if (CursorElement)
    {
        // The old element is detached while its pointer is still held, and released only
        // afterwards.
        RemoveChild(CursorElement);
        CursorElement->Release();
        CursorElement = nullptr;
    }
    if (!element)
        return;
    CursorElement = element;
    AddChild(element);
    CursorPosition = CurrentLength;
    PlaceCursorElement();
}

void UIUniTextInput::BeginInput()
{
    if (CursorElement)
        CursorElement->SetVisible(true, true, false);
}

void UIUniTextInput::EndInput()
{
    if (CursorElement)
        CursorElement->SetVisible(false, true, false);
}
