// UITextBase: the text element, showing a literal or a localised text in a
// bitmap font, and UIText, the single-block text. The game side keeps the
// font choice (face, size, outline; resolved against the font table to a
// Font resource and a scale), the text shown, the localisation key it came
// from and the global list of live text elements (for the refresh after a
// language or input-mode change). The render side keeps its own copy of the
// text, font and style, set by the text commands, lays it out and prints it
// with the inline tag language ("|#color=RRGGBB|", "|#defaultcolor|").
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/Vector.h"
#include "Engine/UI/UIElement.h"

class Font;
class LuaUnicodeString;
class StringReplacementContainer;
struct StringReplacementData;

// Text command numbers of the text kinds.
enum : uint32_t
{
    UICOMMAND_TEXT_RELEASEFONT = 44,
    UICOMMAND_TEXT_FONT = 45,
    UICOMMAND_TEXT_SHADOWPOSITION = 46,
    UICOMMAND_TEXT_SHADOWCOLOR = 47,
    UICOMMAND_TEXT_OUTLINECOLOR = 48,
    UICOMMAND_TEXT_BOTTOMCOLOR = 49,
    UICOMMAND_TEXT_ALIGNMENT = 50,
    UICOMMAND_TEXT_CONVERSION = 51,
    UICOMMAND_TEXT_APPEND = 52,
    UICOMMAND_TEXT_APPENDWIDE = 53,
    UICOMMAND_TEXT_SPACING = 54,
    UICOMMAND_TEXT_SET = 55,
    UICOMMAND_TEXT_SETWIDE = 56,
    UICOMMAND_TEXT_COPY = 57,
    UICOMMAND_TEXT_RESIZEPARENT = 58,
    UICOMMAND_TEXTBOX_CLEAR = 59,
    UICOMMAND_TEXTBOX_REWRAP = 60,
    UICOMMAND_TEXTBOX_SET = 61,
    UICOMMAND_TEXTBOX_SETWIDE = 62,
    UICOMMAND_TEXTBOX_LINESPACING = 63,
    UICOMMAND_TEXTBOX_ALIGNTOBOTTOM = 64,
    UICOMMAND_TEXTBOX_SHOWALL = 65,
    UICOMMAND_TEXTBOX_LINES = 66,
};

// Text boxes built from recipes align their lines inside the box's size.
enum : uint32_t
{
    UIFLAG_TEXTINSIDEBOX = 0x1000000,
};

enum : uint32_t
{
    TEXTALIGNMENT_LEFT = 0,
    TEXTALIGNMENT_RIGHT = 1,
    TEXTALIGNMENT_CENTER = 2,
    UITEXTCONVERSION_NONE = 0,
    UITEXTCONVERSION_UPPERCASE = 1,
};

class UITextBase : public UIElement
{
public:
    // Texts are cut to this many bytes or units.
    static constexpr int MAX_TEXT_LENGTH = 3072;

    // With a face name, stores it lower-cased with the size and resolves the font.
    explicit UITextBase(const char* fontName = nullptr, uint32_t fontSize = 0);
    // Leaves the list of live text elements (when OnRemove has not).
    ~UITextBase() override;
    void OnRemove() override;

    // --- Font ------------------------------------------------------------------

    // The face (lower-cased; null is the empty name), the size in pixels,
    // the stored switch and the outline width; then resolves the font.
    void SetFont(const char* name, uint32_t size, bool storedSwitch = true, uint32_t outlineWidth = 0);
    // Picks the size from the ladder and the font table, loads the font
    // resource and posts it with its scale.
    void ResolveFont();
    virtual void RefreshFont() { ResolveFont(); }
    // Drops the font and posts its release on the render side.
    void ReleaseFont();
    // The font's line height times the vertical scale; 0 without a font.
    float GetFontHeight() const;
    Font* GetFont() const { return GameFont; }
    const NameString& GetFontName() const { return FontName; }
    uint32_t GetFontSize() const { return FontSize; }
    // The resource name of the last resolution ("" before one).
    const char* GetFontResourceName() const { return FontResourceName; }
    float GetScaleX() const { return ScaleX; }
    float GetScaleY() const { return ScaleY; }
    int32_t GetCharacterSpacing() const { return CharacterSpacing; }
    // The line spacing factor times the language replacement's scale.
    float GetLineSpacing() const { return LineSpacing * ReplacementLineSpacingScale; }
    // The size a request resolves to before the font table is asked.
    static uint32_t SnapToSizeLadder(uint32_t size);

    // --- Style -------------------------------------------------------------------

    void SetShadowPosition(const Vector& offset);
    void SetShadowColor(const Vector& gammaColor);
    void SetLinearShadowColor(const Vector& color);
    void SetOutlineColor(const Vector& color);
    void SetBottomColor(const Vector& color);
    void SetAlignment(uint32_t horizontal, uint32_t vertical);
    void SetTextConversion(uint8_t conversion);
    void SetCharacterSpacing(int32_t spacing);
    // The line spacing factor of multi-line kinds (text boxes lay out with it).
    virtual void SetLineSpacing(float spacing) { LineSpacing = spacing; }
    // The factor and the language replacement's scale of it; kinds that lay
    // out lines post them.
    virtual void SetLineSpacingAndScale(float spacing, float scale)
    {
        LineSpacing = spacing;
        ReplacementLineSpacingScale = scale;
    }
    // On: the language's font replacement is not applied to this text.
    void SetDoNotReplace(bool on) { NoReplacement = on ? 1 : 0; }
    bool GetDoNotReplace() const { return NoReplacement != 0; }
    // 0 none; 1 icons only in gamepad input mode; 2 always. Rebuilds the
    // icons when the mode changes.
    void SetInputIconMode(uint8_t mode);
    uint8_t GetInputIconMode() const { return InputIconMode; }
    // Releases the icon children (those with UIFLAG_TEXTTAG) and, when the
    // mode and the input mode ask for them, adds one tagged picture per
    // gamepad icon, in the icon table's order.
    void RebuildInputIcons();
    static constexpr uint32_t INPUT_ICON_COUNT = 18;
    // The icon's tag and its texture file under "System/InputIcons/XBox/";
    // null beyond the table.
    static const char* GetInputIconTag(uint32_t index);
    static const char* GetInputIconTexture(uint32_t index);

    // Shares the container's values (its body, made when it has none) for
    // the ^name^ tags of localised texts; null shares none.
    void SetReplacementContainer(StringReplacementContainer* container);
    // With replacement values: the key's text with its tags filled, shown;
    // returns its length (0 and nothing changed without values).
    int RefreshLocalizedText();

    // Literal texts: each clears the localisation key first.
    void SetText(const char* text);
    void SetTextWide(const char16_t* text);
    void SetTextUnicharPtr(const char16_t* text) { SetTextWide(text); }
    void SetTextFromWideString(const LuaUnicodeString& text);
    // The gender variants of later lookups; nothing is shown again.
    void SetSubjectGender(uint32_t index) { SubjectGender = index; }
    void SetReceiverGender(uint32_t index) { ReceiverGender = index; }
    // Stores the key, looks it up in the current language and shows it;
    // the length of the text shown in UTF-16 units (0 for an unknown key).
    int SetLocalizedText(const char* key);
    // Without touching the key: the text (null is the empty text), cut to
    // MAX_TEXT_LENGTH.
    void SetTextRaw(const char* text);
    void SetTextRawWide(const char16_t* text);
    // At most `maximum` units of the text (and no more than the kind takes).
    void SetTextRawWideN(const char16_t* text, uint32_t maximum);
    // A text handed to the element (a bound UI property's): the key is
    // cleared and the text shown.
    virtual void ReceiveText(const char16_t* text) { SetTextWide(text); }
    virtual bool AcceptsText() const { return true; }
    void ReceivePropertyText(const char16_t* text) override { ReceiveText(text); }
    bool AcceptsPropertyText() const override { return AcceptsText(); }

    // Each clears the key, then appends (null appends nothing).
    void AppendText(const char* text);
    void AppendTextWide(const char16_t* text);
    void AppendLocalizedText(const char* key);

    // Clears the key; posts a fade-out of the old text and, when a text is
    // given, a fade-in of a copy of it, both on the channel with the flags
    // ORed with the element's default action flags.
    void PostTextSmoothChange(const char16_t* text, uint32_t flags, uint32_t channel, float duration);
    // The same for an 8-bit text (at most SMOOTH_TEXT_LENGTH characters);
    // null posts the fade-out only.
    static constexpr int SMOOTH_TEXT_LENGTH = 2047;
    void SetTextSmooth(const char* text, uint32_t flags, uint32_t channel, float duration);
    // The key's text (tags filled when the element has replacement values),
    // changed smoothly; the key stays the element's.
    void SetLocalizedTextSmooth(const char* key, uint32_t flags, uint32_t channel, float duration);

    // Resolves the font again; with a key set, looks it up again and shows it.
    void RefreshFontAndText();
    void RefreshInputIconText();
    // Every live text element: after a language change, after an input-mode change.
    static void RefreshAllTexts();
    static void RefreshAllInputIconTexts();

    bool IsUITextBase() const override { return true; }

    // --- Render side -------------------------------------------------------------

    // The text-base handler of commands 44 to 54; others go to the base.
    static void ExecuteTextBaseCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);
    // Render side: whether the shown text is empty, and its extent in
    // element units (the element's size for a kind that does not measure).
    virtual bool IsTextEmpty() const { return RenderText.IsEmpty() || RenderText[0] == 0; }
    bool RenderIsTextEmpty() const override { return IsTextEmpty(); }
    virtual Vector GetTextExtent() const { return GetRenderSize(); }
    void RenderSetText(const char16_t* text) override;
    // Appends units to the render text (upper-cased with the conversion on).
    virtual void RenderAppendText(const char16_t* text, uint32_t count);
    // Lays the render text out again (the kind's own).
    virtual void RenderLayout() {}
    const char16_t* GetRenderText() const { return RenderText.IsEmpty() ? u"" : RenderText.GetData(); }
    Font* GetRenderFont() const { return _Font; }
    const Vector& GetRenderTextScale() const { return _TextScale; }

    // The tagged print of the render text: runs between bars printed with
    // the font, colour tags applied. `pen` is the glyph-space transform.
    // `carried` (top, bottom, outline; 12 floats, or null) continues the
    // colours a previous print ended with and receives the ones this print
    // ends with; "#defaultcolor" returns to `top`, `bottom`, `outline`.
    void RenderPrintTagged(const char16_t* text, const Matrix& pen, const float top[4], const float bottom[4],
                           const float outline[4], bool parity, bool shadowPass, int32_t unitLimit, float fadeStep,
                           float fadeStart, float* carried = nullptr);
    // Width (font pixels) and line height of a text as the tagged print
    // would print it; `fullAdvance` keeps the last glyph's advance.
    Vector RenderMeasureTagged(const char16_t* text, bool fullAdvance) const;
    // The top and bottom glyph colours for the element colour: the bottom
    // blended towards the gradient colour when the gradient is on.
    void RenderGlyphColours(const Vector& color, float top[4], float bottom[4]) const;
    // The room of the inline elements a tag between bars names (with "/"
    // between repeats); 0 for colour tags and tags naming no child.
    float RenderInlineWidth(const char16_t* begin, const char16_t* end, uint32_t measureFlags) const;

    // The text shown, zero-terminated ("" when none).
    const char16_t* GetText() const { return Text.IsEmpty() ? u"" : Text.GetData(); }
    int GetTextLength() const { return Text.IsEmpty() ? 0 : Text.Size() - 1; }
    const NameString& GetLocalizationKey() const { return LocalizationKey; }

    uint32_t SubjectGender = 2;
    uint32_t ReceiverGender = 2;

protected:
    // Posts a text with the set command, in pieces that fit a command: the
    // first with `setCommand`, the rest with `appendCommand`.
    void PostWideText(uint32_t setCommand, uint32_t appendCommand, const char16_t* text, uint32_t count);
    // Posts with the handler entry of the kind (text or text box).
    virtual void PostTextCommand(uint32_t command, const void* data = nullptr, uint32_t length = 0);
    // Texts are cut to this many units; the command that sets a whole text.
    virtual int GetMaxTextLength() const { return MAX_TEXT_LENGTH; }
    virtual uint32_t GetSetTextCommand() const { return UICOMMAND_TEXT_SETWIDE; }

    // Render-side text state.
    DynArray<char16_t> RenderText;  // render side; zero-terminated when not empty
    Font* _Font = nullptr;
    float _LineSpacing = 1.0f;
    int32_t _HAlign = TEXTALIGNMENT_LEFT;
    int32_t _VAlign = 0;
    uint8_t _Conversion = UITEXTCONVERSION_NONE;
    bool _ShadowOn = false;
    bool _CharWrap = false;
    bool _GradientOn = false;
    Vector _TextScale = Vector(1, 1, 1, 1);
    Vector _TextOffset = Vector(0, 0, 0, 0);
    Vector _ShadowOffset = Vector(0, 0, 0, 0);
    Vector _ShadowColor = Vector(0, 0, 0, 0);
    Vector _Gradient = Vector(0, 0, 0, 0);
    Vector _OutlineColor = Vector(0, 0, 0, 1);
    int32_t _LetterSpacing = 0;

private:
    void RenderUpdateShadowSwitch();
    void LeaveTextList();
    void ReleaseReplacementBody();
    // The key's text in the current language with the element's genders; null when unknown.
    const char16_t* LookUp(const char* key) const;
    void AppendUnits(const char16_t* text, int count);

    NameString LocalizationKey;
    DynArray<char16_t> Text;  // zero-terminated when not empty
    NameString FontName;
    uint32_t FontSize = 0;
    uint32_t OutlineWidth = 0;
    float ScaleX = 1.0f, ScaleY = 1.0f;
    Vector FontOffset = Vector(0, 0, 0, 0);
    float LineSpacing = 1.0f;
    float ReplacementLineSpacingScale = 1.0f;
    int32_t CharacterSpacing = 0;
    Font* GameFont = nullptr;
    char FontResourceName[128] = {};
    uint8_t StoredSwitch = 0;
    uint8_t NoReplacement = 0;
    uint8_t InputIconMode = 0;
    StringReplacementData* ReplacementBody = nullptr;  // one reference held
    UITextBase* NextText = nullptr;
    UITextBase* PrevText = nullptr;
};

class UIText : public UITextBase
{
public:
    // With a text, shows it; with a face, resolves that font.
    explicit UIText(const char* text = nullptr, const char* fontName = nullptr, uint32_t fontSize = 0);
    bool IsUIText() const override { return true; }

    // The text measured in the element's font, times the font scale (zero
    // without a font). Game side.
    Vector GetTextSize(const char* text) const;
    Vector GetLocalizedTextSize(const char* key) const;
    // The other text element's text (and, with copyColor, its colour) shown
    // here; with move the other one is emptied. A null or non-text element
    // copies nothing.
    void CopyText(UIElement* other, bool move, bool copyColor);
    // The parent takes the size of the measured text times this element's scale.
    void ResizeParentToMySize();

    // Render side.
    static void ExecuteTextCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);
    // The render text measured in the render font, times the text scale,
    // plus the text offset.
    Vector GetTextExtent() const override;
    void RenderLayout() override;
    void RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity) override;
    void GetLocalQuad(Vector out[4]) const override;
    const Vector& GetRenderMeasuredSize() const { return _MeasuredSize; }
    const Vector& GetRenderAlignmentOffset() const { return _AlignmentOffset; }

private:
    Vector _AlignmentOffset = Vector(0, 0, 0, 0);
    Vector _MeasuredSize = Vector(0, 0, 0, 0);
};

// UITextBox: text wrapped into lines at the element's width (at word ends, or
// at any character for languages that wrap so), drawn line by line with the
// line spacing, optionally a range of lines and revealed character by
// character. Texts are not cut.
class UITextBox : public UITextBase
{
public:
    explicit UITextBox(const char* text = nullptr, const char* fontName = nullptr, uint32_t fontSize = 0);
    ~UITextBox() override;
    bool IsUITextBox() const override { return true; }

    // --- Game side -------------------------------------------------------------
    void RefreshFont() override;
    void SetLineSpacing(float spacing) override;
    void SetLineSpacingAndScale(float spacing, float scale) override;
    // Empties the text and its lines.
    void Clear();
    // Draws `count` lines from `first` from now on.
    void SetLinesToRender(uint32_t first, uint32_t count);
    // Places `element` below the text: fraction of the text's height plus offset.
    void AlignToBottom(UIElement* element, float fraction, float offset);
    // Ends a per-character reveal: every character fully visible.
    void ShowAllText();
    // Reveals the text character by character over `duration` (the caller's
    // flags only); a ramp factor below 0 fades one character at a time.
    void BlendInTextPerChar(uint32_t flags, uint32_t channel, UIElement* cursor, float duration, float rampFactor);

    // --- Render side -------------------------------------------------------------
    static void ExecuteTextBoxCommand(UIElement* element, uint32_t command, RenderTaskStream& stream);
    void RenderSetText(const char16_t* text) override;
    void RenderAppendText(const char16_t* text, uint32_t count) override;
    bool IsTextEmpty() const override { return _Lines.IsEmpty(); }
    // As a text's; a text wider than the box or of several lines takes the
    // box's width and the height of its lines, times the line spacing.
    Vector GetTextExtent() const override;
    void RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity) override;
    void RenderSetSize(const Vector& size) override;
    // Per-character fade of the draw: character k of the box fades by
    // clamp(start + k * step, 0, 1).
    void SetRenderFade(float step, float start)
    {
        _FadeStep = step;
        _FadeStart = start;
    }
    float GetRenderFadeStep() const { return _FadeStep; }
    float GetRenderFadeStart() const { return _FadeStart; }
    // Characters in all lines.
    uint32_t GetRenderCharacterCount() const;
    // Where character `character` (counted over all lines) starts, in the
    // box's parent space: the cursor of a per-character reveal sits there.
    Vector GetRenderCharacterPosition(uint32_t character) const;
    int GetRenderLineCount() const { return _Lines.Size(); }
    float GetRenderLineSpacing() const { return _LineSpacing; }
    const char16_t* GetRenderLine(int index) const;
    float GetRenderLineWidth(int index) const;
    // Units of `text` that fit into `width` font pixels, each by its full
    // advance; "|...|" tags count nothing.
    uint32_t RenderCharacterIndexAtWidth(const char16_t* text, float width) const;

protected:
    void PostTextCommand(uint32_t command, const void* data = nullptr, uint32_t length = 0) override;
    int GetMaxTextLength() const override { return 0x7FFFFFFF; }
    uint32_t GetSetTextCommand() const override { return UICOMMAND_TEXTBOX_SETWIDE; }

private:
    struct Line
    {
        DynArray<char16_t> Text;  // zero-terminated
        float Width = 0.0f;       // scaled by the text scale
        uint32_t Count = 0;
    };
    void RenderClearLines();
    void RenderWrap(const char16_t* text);
    void RenderRewrap();
    Line* RenderNewLine();
    float RenderMeasureUnits(const char16_t* text, uint32_t count) const;
    // The drawn range of lines [first, end) and the first one's pen height.
    float RenderBlockTop(int& first, int& end) const;
    // A line's pen as the draw places it at height y, before the box's matrix.
    void RenderLinePen(const Line& line, float y, float& px, float& py) const;

    DynArray<Line*> _Lines;  // owned
    int32_t _FirstLine = 0;
    int32_t _LineCount = 0;
    bool _RangeSet = false;
    float _FadeStep = 0.0f;
    float _FadeStart = 1.0f;
};
