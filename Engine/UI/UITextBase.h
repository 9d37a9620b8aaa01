// UITextBase: the text element, showing a literal or a localised text, and
// UIText, the single-block text. This form keeps the text shown on the game
// side, the localisation key it came from, the global list of live text
// elements (for the refresh after a language or input-mode change) and the
// smooth text changes posted as actions. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Engine/UI/UIElement.h"

class UITextBase : public UIElement
{
public:
    // Texts are cut to this many bytes or units.
    static constexpr int MAX_TEXT_LENGTH = 3072;

    UITextBase();
    // Leaves the list of live text elements (when OnRemove has not).
    ~UITextBase() override;
    void OnRemove() override;

    // Literal texts: each clears the localisation key first.
    void SetText(const char* text);
    void SetTextWide(const char16_t* text);
    // Stores the key, looks it up in the current language and shows it;
    // the length of the text shown in UTF-16 units (0 for an unknown key).
    int SetLocalizedText(const char* key);
    // Without touching the key: the text (null is the empty text), cut to
    // MAX_TEXT_LENGTH.
    void SetTextRaw(const char* text);
    void SetTextRawWide(const char16_t* text);

    // Each clears the key, then appends (null appends nothing).
    void AppendText(const char* text);
    void AppendTextWide(const char16_t* text);
    void AppendLocalizedText(const char* key);

    // Clears the key; posts a fade-out of the old text and, when a text is
    // given, a fade-in of a copy of it, both on the channel with the flags
    // ORed with the element's default action flags.
    void PostTextSmoothChange(const char16_t* text, uint32_t flags, uint32_t channel, float duration);

    // With a key set, looks it up again and shows it.
    void RefreshFontAndText();
    void RefreshInputIconText();
    // Every live text element: after a language change, after an input-mode change.
    static void RefreshAllTexts();
    static void RefreshAllInputIconTexts();

    bool IsUITextBase() const override { return true; }

    // Render side: the text the smooth text changes show.
    bool RenderIsTextEmpty() const override { return RenderText.IsEmpty(); }
    void RenderSetText(const char16_t* text) override;
    const char16_t* GetRenderText() const { return RenderText.IsEmpty() ? u"" : RenderText.GetData(); }

    // The text shown, zero-terminated ("" when none).
    const char16_t* GetText() const { return Text.IsEmpty() ? u"" : Text.GetData(); }
    int GetTextLength() const { return Text.IsEmpty() ? 0 : Text.Size() - 1; }
    const NameString& GetLocalizationKey() const { return LocalizationKey; }

    uint32_t SubjectGender = 2;
    uint32_t ReceiverGender = 2;

private:
    void LeaveTextList();
    // The key's text in the current language with the element's genders; null when unknown.
    const char16_t* LookUp(const char* key) const;
    void AppendUnits(const char16_t* text, int count);

    NameString LocalizationKey;
    DynArray<char16_t> Text;  // zero-terminated when not empty
    DynArray<char16_t> RenderText;  // render side; zero-terminated when not empty
    UITextBase* NextText = nullptr;
    UITextBase* PrevText = nullptr;
};

class UIText : public UITextBase
{
public:
    // With a text, shows it.
    explicit UIText(const char* text = nullptr);
    bool IsUIText() const override { return true; }
};
