// UIElementTextInput: the single-byte line editing of a text element (the
// console's command line): a byte buffer of a fixed capacity with a cursor,
// a selection and a history index, shown through the text, with optional
// cursor and selection elements placed by measuring the text. Game thread.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Engine/UI/UITextBase.h"

class UIElementTextInput : public UIText
{
public:
    // Holds at most `capacity` bytes.
    explicit UIElementTextInput(uint32_t capacity = 255, const char* fontName = nullptr, uint32_t fontSize = 0);

    // Replaces the selection (when any) with nothing, then inserts c at the
    // cursor unless the cursor stands at the capacity.
    void InsertCharacter(char c);
    // Stores the position; with a font and a cursor element, places it after
    // the text before the position.
    void SetCursorPosition(uint32_t position);
    // Clamps to the text; with a font and a selection element, places and
    // sizes it over the selected text.
    void SetSelection(uint32_t start, uint32_t length);

    void SetCursorElement(UIElement* element) { CursorElement = element; }
    void SetSelectionElement(UIElement* element) { SelectionElement = element; }
    const char* GetInputText() const { return Buffer.GetData(); }
    uint32_t GetInputLength() const { return Length; }
    uint32_t GetCursorPosition() const { return CursorPosition; }
    uint32_t GetSelectionStart() const { return SelectionStart; }
    uint32_t GetSelectionLength() const { return SelectionLength; }
    int32_t HistoryIndex = -1;

private:
    void ShowBuffer();
    // The text's extent up to `count` bytes from `start`, times the element's scale.
    Vector MeasurePart(uint32_t start, uint32_t count) const;

    DynArray<char> Buffer;  // capacity + 1 bytes, zero-terminated
    uint32_t Length = 0;
    uint32_t Capacity;
    uint32_t CursorPosition = 0;
    uint32_t SelectionStart = 0;
    uint32_t SelectionLength = 0;
    UIElement* CursorElement = nullptr;     // not owned
    UIElement* SelectionElement = nullptr;  // not owned
};
