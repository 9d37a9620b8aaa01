// UIUniTextInput: a one-line text element that collects typed UTF-16 text.
// Characters arrive one by one from the platform keyboard through scripts,
// or a whole string is pasted. It keeps a fixed-capacity buffer, a cursor
// and an optional selection, shows the text through its UIText base, and
// moves a cursor element and a selection element to the measured widths.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Engine/UI/UITextBase.h"

class LuaUnicodeString;

class UIUniTextInput : public UIText
{
public:
    // A text element without text in the font and size (the flag has no
    // effect), with a buffer for maxLength units.
    UIUniTextInput(const char* fontName, uint32_t fontSize = 10, bool flag = true, uint32_t maxLength = 255);
    ~UIUniTextInput() override;
    // Scripts' constructor: the element belongs to the engine.
    static UIUniTextInput* Construct(const char* fontName, uint32_t fontSize = 10, bool flag = true,
                                     uint32_t maxLength = 255)
    {
        return new UIUniTextInput(fontName, fontSize, flag, maxLength);
    }

    bool IsUIUniTextInput() const override { return true; }
    void OnRemove() override;
    bool DispatchToListeners(UIEvent& event) override;
    // Each logs the element id on the UI channel and answers true.
    virtual bool OnMouseClick();
    virtual bool OnMouseDown(UIElement* target);
    virtual bool OnMouseUp();

    // Empty text, cursor 0.
    void ResetInput();
    void ProcessKeyPressEvent(uint32_t key) { (void)key; }
    // Inserts one unit at the cursor; typing beyond the capacity is ignored.
    void ProcessKeyCharEvent(uint32_t unit);
    // Inserts as much of the text at the cursor as fits.
    void PasteString(const char16_t* text);
    void PasteLuaString(const LuaUnicodeString* text);
    const char16_t* GetInputStringUnicharPtr() const { return InputString.GetData(); }
    LuaUnicodeString* GetInputStringLuaUnichar() const;
    uint32_t GetCurrentLength() const { return CurrentLength; }
    uint32_t GetMaxInputLength() const { return MaxInputLength; }
    uint32_t GetCursorPosition() const { return CursorPosition; }
    void SetCursorPosition(uint32_t position) { CursorPosition = position < CurrentLength ? position : CurrentLength; }
    void SetSelection(uint32_t start, uint32_t length)
    {
        SelectionStart = start;
        SelectionLength = length;
    }
    // Replaces (and releases) the cursor element; null only removes it.
    void SetCursorElement(UIElement* element);
    void SetSelectionElement(UIElement* element) { SelectionElement = element; }
    UIElement* GetCursorElement() const { return CursorElement; }
    // The screen starts and ends the input: the cursor shows or hides.
    void BeginInput();
    void EndInput();

private:
    void DeleteSelection();
    void ShowInput();
    void PlaceCursorElement();
    float MeasureUnits(uint32_t count) const;

    DynArray<char16_t> InputString;  // MaxInputLength + 1 units
    uint32_t CurrentLength = 0;
    uint32_t MaxInputLength = 0;
    uint32_t CursorPosition = 0;
    uint32_t SelectionStart = 0, SelectionLength = 0;
    int32_t HistoryIndex = -1;
    UIElement* CursorElement = nullptr;
    UIElement* SelectionElement = nullptr;
};
