#include "Engine/UI/UIElementTextInput.h"

#include <algorithm>
#include <cstring>

#include "Core/Memory.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/FontDisplay.h"

UIElementTextInput::UIElementTextInput(uint32_t capacity, const char* fontName, uint32_t fontSize)
    : UIText(nullptr, fontName, fontSize), Capacity(capacity)
{
    Buffer.Resize(static_cast<int>(capacity + 1));
    std::memset(Buffer.GetData(), 0, capacity + 1);
}

void UIElementTextInput::ShowBuffer()
{
    Buffer[static_cast<int>(Length)] = 0;
    SetText(Buffer.GetData());
}

void UIElementTextInput::InsertCharacter(char c)
{
    const uint32_t start = std::min(SelectionStart, Length);
    const uint32_t end = std::min(start + SelectionLength, Length);
    if (end > start)
    {
        char* data = Buffer.GetData();
        std::memmove(data + start, data + end, Length - end);
        const uint32_t removed = end - start;
        Length -= removed;
        ShowBuffer();
        if (CursorPosition >= end)
            SetCursorPosition(CursorPosition - removed);
        else if (CursorPosition > start)
            SetCursorPosition(start);
    }
    SetSelection(0, 0);
    HistoryIndex = -1;
    BR_ASSERT(CursorPosition<=Length);
    if (CursorPosition >= Capacity || CursorPosition > Length)
        return;
    const uint32_t newLength = std::min(Length + 1, Capacity);
    char* data = Buffer.GetData();
    // The bytes after the cursor move up by one within the new length.
    std::memmove(data + CursorPosition + 1, data + CursorPosition, newLength - CursorPosition - 1);
    data[CursorPosition] = c;
    Length = newLength;
    ShowBuffer();
    SetCursorPosition(CursorPosition + 1);
}

Vector UIElementTextInput::MeasurePart(uint32_t start, uint32_t count) const
{
    FontMeasureResult r;
    DynArray<char> part;
    part.Append(Buffer.GetData() + start, static_cast<int>(count));
    part.Add(0);
    FontDisplay::MeasureText(GetFont(), part.GetData(), r, GetCharacterSpacing(), 0xFFFFFFFFu, 0);
    return Vector(static_cast<float>(r.Width) * GetScaleX(), static_cast<float>(r.LineHeight) * GetScaleY(), 0, 0);
}

void UIElementTextInput::SetCursorPosition(uint32_t position)
{
    CursorPosition = position;
    if (GetFont() && CursorElement)
        CursorElement->SetPosition(MeasurePart(0, std::min(position, Length)));
}

void UIElementTextInput::SetSelection(uint32_t start, uint32_t length)
{
    start = std::min(start, Length);
    length = std::min(length, Length - start);
    if (GetFont() && SelectionElement)
    {
        const Vector before = MeasurePart(0, start);
        SelectionElement->SetPosition(Vector(before.x, 0, 0, 0));
        SelectionElement->SetSize(MeasurePart(start, length));
    }
    SelectionStart = start;
    SelectionLength = length;
}
