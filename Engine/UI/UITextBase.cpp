#include "Engine/UI/UITextBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/Matrix.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/LuaUnicodeString.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Renderer/RenderTask.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/FontDisplay.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIFontTable.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIRendering.h"

namespace
{
// The list of live text elements, newest first.
UITextBase* gFirstText = nullptr;

// Units of one text command: the count, the units and the terminator fit.
constexpr uint32_t kUnitsPerCommand = (UICOMMAND_MAX_DATA - 8) / 2 - 1;

struct PostedVector
{
    float Values[4];
    explicit PostedVector(const Vector& v) : Values{v.x, v.y, v.z, v.w} {}
};

Vector ReadVector(RenderTaskStream& stream)
{
    float v[4] = {0, 0, 0, 0};
    stream.Read(v, sizeof(v));
    return Vector(v[0], v[1], v[2], v[3]);
}

void ToFloats(const Vector& v, float out[4])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

// A posted text: u32 count n, then n + 1 bytes or UTF-16 units; `out`
// receives the n units widened and a terminator. False when the record is short.
bool ReadPostedText(RenderTaskStream& stream, bool wide, DynArray<char16_t>& out)
{
    const uint32_t n = stream.Get<uint32_t>();
    const uint32_t unit = wide ? 2u : 1u;
    const uint8_t* bytes = n < 0x3FFFFFFFu ? stream.Take(unit * (n + 1)) : nullptr;
    if (!bytes)
        return false;
    out.Resize(static_cast<int>(n + 1));
    if (wide)
        std::memcpy(out.GetData(), bytes, 2 * static_cast<size_t>(n));
    else
        for (uint32_t i = 0; i < n; ++i)
            out[static_cast<int>(i)] = static_cast<char16_t>(bytes[i]);
    out[static_cast<int>(n)] = 0;
    return true;
}

Matrix Translation2(float x, float y)
{
    Matrix m;
    m.LoadTranslationXYZ(x, y, 0.0f);
    return m;
}

// Whether the render child's tag (command 20) is the tag text.
bool TagMatches(const UIElement* child, const char* tag)
{
    const char* childTag = child->GetRenderTag().GetText();
    return childTag && std::strcmp(childTag, tag) == 0;
}

// The room an inline element takes in text units.
float InlineWidth(const UIElement* child)
{
    const Vector& scale = child->GetRenderParent() && child->GetRenderParent()->IsUITextBase()
                              ? static_cast<const UITextBase*>(child->GetRenderParent())->GetRenderTextScale()
                              : Vector(1, 1, 1, 1);
    return child->GetRenderSize().x * child->GetRenderScale().x / (scale.x != 0.0f ? scale.x : 1.0f);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// The tag between two bars as 8-bit text (low bytes, at most 127 characters).
void TagText(const char16_t* begin, const char16_t* end, char out[128])
{
    int n = 0;
    for (const char16_t* p = begin; p < end && n < 127; ++p)
        out[n++] = static_cast<char>(*p & 0xFF);
    out[n] = 0;
}

enum TagKind
{
    TAG_COLOR,
    TAG_DEFAULTCOLOR,
    TAG_IGNORED,
    TAG_ELEMENT,
};

TagKind ClassifyTag(const char* tag)
{
    if (tag[0] != '#')
        return TAG_ELEMENT;
    if (std::strlen(tag) == 13 && std::strncmp(tag, "#color=", 7) == 0)
        return TAG_COLOR;
    static const char kDefault[] = "#defaultcolor";
    if (std::strlen(tag) <= std::strlen(kDefault) && std::strncmp(kDefault, tag, std::strlen(tag)) == 0)
        return TAG_DEFAULTCOLOR;
    return TAG_IGNORED;
}
}  // namespace

// ---------------------------------------------------------------------------
// Construction and the list of live texts

UITextBase::UITextBase(const char* fontName, uint32_t fontSize)
{
    LuaClassName = "UITextBase";
    NextText = gFirstText;
    if (gFirstText)
        gFirstText->PrevText = this;
    gFirstText = this;
    // Every text shares the default values from its creation.
    ReplacementBody = gDefaultReplacementContainer.AcquireBody();
    if (fontName)
        SetFont(fontName, fontSize, false, 0);
}

void UITextBase::SetReplacementContainer(StringReplacementContainer* container)
{
    StringReplacementData* body = container ? container->AcquireBody() : nullptr;
    if (ReplacementBody)
        ReplacementBody->Release();
    ReplacementBody = body;
}

void UITextBase::ReleaseReplacementBody()
{
    if (ReplacementBody)
        ReplacementBody->Release();
    ReplacementBody = nullptr;
}

UITextBase::~UITextBase()
{
    LeaveTextList();
    ReleaseReplacementBody();
    if (GameFont)
        GameFont->Release();
    GameFont = nullptr;
    if (_Font)
        _Font->Release();
    _Font = nullptr;
}

void UITextBase::OnRemove()
{
    // The refresh walks the list on the game thread: a released text leaves
    // it here, before the render thread frees the object.
    LeaveTextList();
    ReleaseReplacementBody();
    UIElement::OnRemove();
    if (GameFont)
        GameFont->Release();
    GameFont = nullptr;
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

void UITextBase::PostTextCommand(uint32_t command, const void* data, uint32_t length)
{
    PostCommand(&UICommandEntry<&UIText::ExecuteTextCommand>, command, this, data, length);
}

void UITextBase::PostWideText(uint32_t setCommand, uint32_t appendCommand, const char16_t* text, uint32_t count)
{
    DynArray<uint8_t> record;
    uint32_t done = 0;
    bool first = true;
    do
    {
        const uint32_t n = count - done < kUnitsPerCommand ? count - done : kUnitsPerCommand;
        record.Resize(static_cast<int>(4 + 2 * (n + 1)));
        std::memcpy(record.GetData(), &n, 4);
        if (n)
            std::memcpy(record.GetData() + 4, text + done, 2 * n);
        const char16_t zero = 0;
        std::memcpy(record.GetData() + 4 + 2 * n, &zero, 2);
        PostTextCommand(first ? setCommand : appendCommand, record.GetData(), static_cast<uint32_t>(record.Size()));
        first = false;
        done += n;
    } while (done < count);
}

// ---------------------------------------------------------------------------
// Font

void UITextBase::SetFont(const char* name, uint32_t size, bool storedSwitch, uint32_t outlineWidth)
{
    char lower[4096];
    int n = 0;
    for (const char* p = name ? name : ""; *p && n < 4095; ++p)
        lower[n++] = (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p + ('a' - 'A')) : *p;
    lower[n] = 0;
    FontName = NameString(lower);
    FontSize = size;
    StoredSwitch = storedSwitch ? 1 : 0;
    OutlineWidth = outlineWidth;
    RefreshFont();
}

uint32_t UITextBase::SnapToSizeLadder(uint32_t s)
{
    if (s > 255)
        return 255;
    if (s >= 129)
        return s - s % 20;
    if (s >= 65)
        return s - s % 10;
    if (s >= 33)
        return s - s % 6;
    if (s >= 17)
        return s & ~3u;
    if (s >= 9)
        return s & ~1u;
    return s;
}

void UITextBase::ResolveFont()
{
    NameString face = FontName;
    float scaleX = 1.0f, scaleY = 1.0f;
    Vector offset(0, 0, 0, 0);
    uint32_t maxSize = 0;
    float lineSpacingScale = 1.0f;
    uint32_t outline = OutlineWidth;
    uint8_t characterWrap = 0;
    const char* suffix = "";
    const char* languageName = "";
    const uint32_t language = gStringManager ? gStringManager->GetCurrentLanguage() : LANGUAGE_ENGLISH;
    if (!NoReplacement)
    {
        const FontReplacementResult r = gProjectConfig.GetFontReplacement(language, face);
        if (r.Found)
        {
            face = r.Font;
            scaleX = r.SizeX;
            scaleY = r.SizeY;
            offset = Vector(r.OffsetX, r.OffsetY, 0, 0);
            maxSize = r.MaxSize;
            lineSpacingScale = r.LineSpacing;
            outline = 0;
            suffix = "_";
            languageName = GetLanguageName(language);
            characterWrap = (language == 6 || language == 7 || language == 10 || language == 11) ? 1 : 0;
        }
    }

    uint32_t s = static_cast<uint32_t>(std::floor(static_cast<float>(FontSize) * scaleY + 0.5f));
    float factor = 1.0f;
    if (maxSize != 0 && maxSize < s)
    {
        factor = static_cast<float>(s) / static_cast<float>(maxSize);
        s = maxSize;
    }
    s = SnapToSizeLadder(s);
    if (const UIFontDefinition* definition = gUIFontTable.Find(face, outline))
    {
        const DynArray<uint8_t>& sizes = definition->SupportedSizes;
        int k = -1;
        for (int i = 0; i < sizes.Size(); ++i)
            if (sizes[i] <= s)
                k = i;
        if (k >= 0 && sizes[k] > 0)
        {
            if (k != sizes.Size() - 1)
                s = sizes[k];
            else
            {
                factor *= std::floor(static_cast<float>(s) / static_cast<float>(sizes[k]));
                s = sizes[k];
            }
        }
    }
    ScaleY = factor;
    ScaleX = scaleY != 0.0f ? factor * scaleX / scaleY : factor;
    FontOffset = offset;
    // A text box posts its line spacing again with the replacement's scale.
    SetLineSpacingAndScale(LineSpacing, lineSpacingScale);

    if (outline != 0)
        std::snprintf(FontResourceName, sizeof(FontResourceName), "%s#%d~%03d%s%s", face.GetTextSafe(),
                      static_cast<int>(outline), static_cast<int>(s), suffix, languageName);
    else
        std::snprintf(FontResourceName, sizeof(FontResourceName), "%s~%03d%s%s", face.GetTextSafe(),
                      static_cast<int>(s), suffix, languageName);

    Font* font = nullptr;
    if (gResourceManager.IsInitialized())
        font = static_cast<Font*>(gResourceManager.GetResource(RESOURCECLASS_FONT, FontResourceName, 0, true, 0));
    if (font)
        font->EnsureLoaded(true);
    if (GameFont)
        GameFont->Release();
    GameFont = font;

    // The render side gets its own reference.
    if (font)
        font->AddRef();
    uint8_t record[8 + 16 + 16 + 1];
    const uint64_t fontWord = reinterpret_cast<uintptr_t>(font);
    const float scale[4] = {ScaleX, ScaleY, 1.0f, 1.0f};
    const float offsets[4] = {offset.x, offset.y, 0.0f, 0.0f};
    std::memcpy(record, &fontWord, 8);
    std::memcpy(record + 8, scale, 16);
    std::memcpy(record + 24, offsets, 16);
    record[40] = characterWrap;
    PostTextCommand(UICOMMAND_TEXT_FONT, record, sizeof(record));
}

void UITextBase::ReleaseFont()
{
    if (GameFont)
        GameFont->Release();
    GameFont = nullptr;
    PostTextCommand(UICOMMAND_TEXT_RELEASEFONT);
}

float UITextBase::GetFontHeight() const
{
    return GameFont ? static_cast<float>(GameFont->GetLineHeight()) * ScaleY : 0.0f;
}

// ---------------------------------------------------------------------------
// Style

void UITextBase::SetShadowPosition(const Vector& offset)
{
    PostedVector v(offset);
    PostTextCommand(UICOMMAND_TEXT_SHADOWPOSITION, &v, sizeof(v));
}

void UITextBase::SetShadowColor(const Vector& gammaColor) { SetLinearShadowColor(GammaToLinear(gammaColor)); }

void UITextBase::SetLinearShadowColor(const Vector& color)
{
    PostedVector v(color);
    PostTextCommand(UICOMMAND_TEXT_SHADOWCOLOR, &v, sizeof(v));
}

void UITextBase::SetOutlineColor(const Vector& color)
{
    PostedVector v(color);
    PostTextCommand(UICOMMAND_TEXT_OUTLINECOLOR, &v, sizeof(v));
}

void UITextBase::SetBottomColor(const Vector& color)
{
    PostedVector v(color);
    PostTextCommand(UICOMMAND_TEXT_BOTTOMCOLOR, &v, sizeof(v));
}

void UITextBase::SetAlignment(uint32_t horizontal, uint32_t vertical)
{
    const uint32_t values[2] = {horizontal, vertical};
    PostTextCommand(UICOMMAND_TEXT_ALIGNMENT, values, sizeof(values));
}

void UITextBase::SetTextConversion(uint8_t conversion) { PostTextCommand(UICOMMAND_TEXT_CONVERSION, &conversion, 1); }

void UITextBase::SetCharacterSpacing(int32_t spacing)
{
    CharacterSpacing = spacing;
    PostTextCommand(UICOMMAND_TEXT_SPACING, &spacing, 4);
}

// ---------------------------------------------------------------------------
// Text

void UITextBase::RenderSetText(const char16_t* text)
{
    RenderText.Clear();
    if (text && text[0])
        RenderAppendText(text, static_cast<uint32_t>(SimpleStringHelpers::WideLength(text)));
    else
        RenderLayout();
}

void UITextBase::RenderAppendText(const char16_t* text, uint32_t count)
{
    if (text && count)
    {
        if (!RenderText.IsEmpty())
            RenderText.Resize(RenderText.Size() - 1);
        const int start = RenderText.Size();
        RenderText.Append(text, static_cast<int>(count));
        RenderText.Add(0);
        if (_Conversion == UITEXTCONVERSION_UPPERCASE)
            SimpleStringHelpers::ToUpperWide(RenderText.GetData() + start, 1);
    }
    RenderLayout();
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

void UITextBase::SetTextFromWideString(const LuaUnicodeString& text)
{
    SetTextWide(text.GetUnicharPtr());
}

void UITextBase::SetTextRaw(const char* text)
{
    Text.Clear();
    const size_t length = text ? std::strlen(text) : 0;
    const size_t limit = static_cast<size_t>(GetMaxTextLength());
    const int count = static_cast<int>(length < limit ? length : limit);
    for (int i = 0; i < count; ++i)
        Text.Add(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
    if (count)
        Text.Add(0);
    PostWideText(GetSetTextCommand(), UICOMMAND_TEXT_APPENDWIDE, Text.GetData(), static_cast<uint32_t>(count));
}

void UITextBase::SetTextRawWide(const char16_t* text)
{
    Text.Clear();
    const int32_t length = SimpleStringHelpers::WideLength(text);
    const int count = length < GetMaxTextLength() ? length : GetMaxTextLength();
    if (text && count > 0)
    {
        Text.Append(text, count);
        Text.Add(0);
    }
    PostWideText(GetSetTextCommand(), UICOMMAND_TEXT_APPENDWIDE, Text.GetData(),
                 static_cast<uint32_t>(count > 0 ? count : 0));
}

void UITextBase::SetTextRawWideN(const char16_t* text, uint32_t maximum)
{
    Text.Clear();
    const uint32_t length = static_cast<uint32_t>(SimpleStringHelpers::WideLength(text));
    uint32_t count = length < maximum ? length : maximum;
    if (count > static_cast<uint32_t>(GetMaxTextLength()))
        count = static_cast<uint32_t>(GetMaxTextLength());
    if (text && count > 0)
    {
        Text.Append(text, static_cast<int>(count));
        Text.Add(0);
    }
    PostWideText(GetSetTextCommand(), UICOMMAND_TEXT_APPENDWIDE, Text.GetData(), text ? count : 0);
}

int UITextBase::SetLocalizedText(const char* key)
{
    LocalizationKey.Set(key);
    if (ReplacementBody)
        return RefreshLocalizedText();
    const char16_t* text = LookUp(key);
    SetTextRawWide(text);
    return text ? GetTextLength() : 0;
}

int UITextBase::RefreshLocalizedText()
{
    if (!ReplacementBody)
        return 0;
    const char16_t* text = LookUp(LocalizationKey.GetText());
    DynArray<char16_t> filled;
    if (text)
        ReplacementBody->Substitute(filled, text);
    filled.Add(0);
    SetTextRawWide(filled.GetData());
    return GetTextLength();
}

void UITextBase::AppendUnits(const char16_t* text, int count)
{
    if (!text || count <= 0)
        return;
    if (!Text.IsEmpty())
        Text.Resize(Text.Size() - 1);  // drop the terminator
    Text.Append(text, count);
    Text.Add(0);
    PostWideText(UICOMMAND_TEXT_APPENDWIDE, UICOMMAND_TEXT_APPENDWIDE, text, static_cast<uint32_t>(count));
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

void UITextBase::SetTextSmooth(const char* text, uint32_t flags, uint32_t channel, float duration)
{
    if (!text)
    {
        PostTextSmoothChange(nullptr, flags, channel, duration);
        return;
    }
    // Unit by unit, as the 8-bit setters widen.
    char16_t wide[SMOOTH_TEXT_LENGTH + 1];
    int count = 0;
    for (; count < SMOOTH_TEXT_LENGTH && text[count]; ++count)
        wide[count] = static_cast<char16_t>(static_cast<unsigned char>(text[count]));
    wide[count] = 0;
    PostTextSmoothChange(wide, flags, channel, duration);
}

void UITextBase::SetLocalizedTextSmooth(const char* key, uint32_t flags, uint32_t channel, float duration)
{
    const char16_t* text = LookUp(key);
    DynArray<char16_t> filled;
    if (ReplacementBody && text)
    {
        ReplacementBody->Substitute(filled, text);
        filled.Add(0);
        text = filled.GetData();
    }
    PostTextSmoothChange(text ? text : u"", flags, channel, duration);
    // The smooth change clears the key; the text shown is still the key's,
    // so a language change shows it again.
    LocalizationKey.Set(key);
}

void UITextBase::RefreshFontAndText()
{
    ResolveFont();
    if (LocalizationKey.IsEmpty())
        return;
    if (ReplacementBody)
        RefreshLocalizedText();
    else
        SetTextRawWide(LookUp(LocalizationKey.GetText()));
}

namespace
{
struct InputIcon
{
    const char* Tag;
    const char* Texture;
};
const InputIcon kInputIcons[UITextBase::INPUT_ICON_COUNT] = {
    {"XPadStart", "button_star.dds"},      {"XPadBack", "button_back.dds"},
    {"XPadLeftBumper", "bumper_left.dds"}, {"XPadRightBumper", "bumper_right.dds"},
    {"XPadA", "button_a.dds"},             {"XPadB", "button_b.dds"},
    {"XPadX", "button_x.dds"},             {"XPadY", "button_y.dds"},
    {"XPadLeft", "dpad_left.dds"},         {"XPadRight", "dpad_right.dds"},
    {"XPadUp", "dpad_up.dds"},             {"XPadDown", "dpad_down.dds"},
    {"XPadLeftTrigger", "trigger_left.dds"}, {"XPadRightTrigger", "trigger_right.dds"},
    {"XPadLeftBack", "lg.dds"},            {"XPadRightBack", "rg.dds"},
    {"LeftStick", "stick_left.dds"},       {"RightStick", "stick_right.dds"},
};
}  // namespace

const char* UITextBase::GetInputIconTag(uint32_t index)
{
    return index < INPUT_ICON_COUNT ? kInputIcons[index].Tag : nullptr;
}

const char* UITextBase::GetInputIconTexture(uint32_t index)
{
    return index < INPUT_ICON_COUNT ? kInputIcons[index].Texture : nullptr;
}

void UITextBase::SetInputIconMode(uint8_t mode)
{
    if (mode == InputIconMode)
        return;
    InputIconMode = mode;
    RebuildInputIcons();
}

void UITextBase::RebuildInputIcons()
{
    for (UIElement* child = GetFirstChild(); child;)
    {
        UIElement* next = child->GetNextSibling();
        if (child->GetFlags() & UIFLAG_TEXTTAG)
            child->Release();
        child = next;
    }
    if (InputIconMode == 0)
        return;
    if (InputIconMode == 1)
    {
        // 5 is an input mode without a script constant that counts as a pad.
        const uint32_t inputMode = gConfigHelper.GetInputMode();
        if (inputMode != INPUTMODE_GAMEPAD && inputMode != 5)
            return;
    }
    for (const InputIcon& icon : kInputIcons)
    {
        const float h = GetFontHeight();
        UIPicture* picture = new UIPicture();
        picture->RaiseFlag(UIFLAG_TEXTTAG, false);
        picture->SetSizeXY(h, h);
        picture->SetAnchorXYZ(0.0f, h * 0.5f * 1.6f, 0.0f);
        picture->SetRenderGatheringChannel(0);
        picture->SetTag(icon.Tag);
        char path[4096];
        std::snprintf(path, sizeof(path), "System/InputIcons/XBox/%s", icon.Texture);
        picture->SetTexture(path);
        AddChild(picture);
    }
}

void UITextBase::RefreshInputIconText()
{
    RebuildInputIcons();
    if (LocalizationKey.IsEmpty())
        return;
    if (ReplacementBody)
        RefreshLocalizedText();
    else
        SetTextRawWide(LookUp(LocalizationKey.GetText()));
}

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

// ---------------------------------------------------------------------------
// Render side: commands

void UITextBase::RenderUpdateShadowSwitch()
{
    _ShadowOn = _ShadowColor.w > 0.0f && (std::fabs(_ShadowOffset.x) > 0.01f || std::fabs(_ShadowOffset.y) > 0.01f ||
                                          std::fabs(_ShadowOffset.z) > 0.01f);
}

void UITextBase::ExecuteTextBaseCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    if (command < UICOMMAND_TEXT_RELEASEFONT || command > UICOMMAND_TEXT_SPACING)
    {
        UIElement::ExecuteRenderCommand(element, command, stream);
        return;
    }
    UITextBase* text = static_cast<UITextBase*>(element);
    if (!BR_CHECK(text))
        return;
    switch (command)
    {
    case UICOMMAND_TEXT_RELEASEFONT:
        if (text->_Font)
            text->_Font->Release();
        text->_Font = nullptr;
        text->RenderLayout();
        break;
    case UICOMMAND_TEXT_FONT:
    {
        Font* font = stream.GetPointer<Font>();
        const Vector scale = ReadVector(stream);
        const Vector offset = ReadVector(stream);
        const uint8_t wrap = stream.Get<uint8_t>();
        if (text->_Font)
            text->_Font->Release();
        text->_Font = font;
        text->_TextScale = scale;
        text->_TextOffset = offset;
        text->_CharWrap = wrap != 0;
        text->RenderLayout();
        break;
    }
    case UICOMMAND_TEXT_SHADOWPOSITION:
        text->_ShadowOffset = ReadVector(stream);
        text->RenderUpdateShadowSwitch();
        break;
    case UICOMMAND_TEXT_SHADOWCOLOR:
        text->_ShadowColor = ReadVector(stream);
        text->RenderUpdateShadowSwitch();
        break;
    case UICOMMAND_TEXT_OUTLINECOLOR:
        text->_OutlineColor = ReadVector(stream);
        break;
    case UICOMMAND_TEXT_BOTTOMCOLOR:
        text->_Gradient = ReadVector(stream);
        text->_GradientOn = text->_Gradient.w > 0.0001f;
        break;
    case UICOMMAND_TEXT_ALIGNMENT:
        text->_HAlign = static_cast<int32_t>(stream.Get<uint32_t>());
        text->_VAlign = static_cast<int32_t>(stream.Get<uint32_t>());
        text->RenderLayout();
        break;
    case UICOMMAND_TEXT_CONVERSION:
        text->_Conversion = stream.Get<uint8_t>();
        break;
    case UICOMMAND_TEXT_APPEND:
    {
        const uint32_t n = stream.Get<uint32_t>();
        const uint8_t* bytes = stream.Take(n + 1);
        if (!bytes)
            break;
        DynArray<char16_t> wide;
        for (uint32_t i = 0; i < n; ++i)
            wide.Add(static_cast<char16_t>(bytes[i]));
        text->RenderAppendText(wide.GetData(), n);
        break;
    }
    case UICOMMAND_TEXT_APPENDWIDE:
    {
        const uint32_t n = stream.Get<uint32_t>();
        const uint8_t* bytes = n < 0x7FFFFFFFu ? stream.Take(2 * (n + 1)) : nullptr;
        if (!bytes)
            break;
        DynArray<char16_t> wide;
        wide.Resize(static_cast<int>(n + 1));
        std::memcpy(wide.GetData(), bytes, 2 * (n + 1));
        text->RenderAppendText(wide.GetData(), n);
        break;
    }
    case UICOMMAND_TEXT_SPACING:
        text->_LetterSpacing = stream.Get<int32_t>();
        text->RenderLayout();
        break;
    default:
        break;
    }
}

void UIText::ExecuteTextCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    if (command < UICOMMAND_TEXT_SET || command > UICOMMAND_TEXT_RESIZEPARENT)
    {
        ExecuteTextBaseCommand(element, command, stream);
        return;
    }
    UIText* text = static_cast<UIText*>(element);
    if (!BR_CHECK(text))
        return;
    switch (command)
    {
    case UICOMMAND_TEXT_SET:
    case UICOMMAND_TEXT_SETWIDE:
    {
        DynArray<char16_t> wide;
        if (!ReadPostedText(stream, command == UICOMMAND_TEXT_SETWIDE, wide))
            break;
        text->RenderText.Clear();
        text->RenderAppendText(wide.GetData(), static_cast<uint32_t>(wide.Size() - 1));
        break;
    }
    case UICOMMAND_TEXT_COPY:
    {
        UIText* source = stream.GetPointer<UIText>();
        const bool move = stream.GetBool();
        const bool copyColor = stream.GetBool();
        if (!source || stream.HasFailed())
            break;
        text->RenderText = source->RenderText;
        if (move)
        {
            source->RenderText.Clear();
            source->RenderLayout();
        }
        if (copyColor)
            text->SetRenderColor(source->GetRenderColor());
        text->RenderLayout();
        break;
    }
    case UICOMMAND_TEXT_RESIZEPARENT:
        if (UIElement* parent = text->GetRenderParent())
        {
            parent->RenderSetSize(Vector(text->_MeasuredSize.x * text->GetRenderScale().x,
                                         text->_MeasuredSize.y * text->GetRenderScale().y, 0.0f, 0.0f));
            // The parent wraps the text: it is shifted as the text's alignment shifts it.
            parent->SetRenderStoredAnchor(text->_AlignmentOffset);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Render side: tagged print and measure

void UITextBase::RenderPrintTagged(const char16_t* text, const Matrix& pen, const float top[4], const float bottom[4],
                                   const float outline[4], bool parity, bool shadowPass, int32_t unitLimit,
                                   float fadeStep, float fadeStart, float* carried)
{
    if (!_Font || !text || !text[0])
        return;
    const uint32_t blend = _BlendMode < FontDisplay::BLEND_MODES ? _BlendMode : 1;
    const uint8_t orientation = parity ? 1 : 0;
    if (_Flags & UIFLAG_NOSPECIALTAGSUBSTITUTION)
    {
        FontDisplay::Print(_Font, text, pen, top, bottom, outline, _LetterSpacing, blend, fadeStep, fadeStart,
                           orientation, unitLimit < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(unitLimit), nullptr);
        return;
    }
    float curTop[4], curBottom[4], curOutline[4];
    std::memcpy(curTop, carried ? carried : top, sizeof(curTop));
    std::memcpy(curBottom, carried ? carried + 4 : bottom, sizeof(curBottom));
    std::memcpy(curOutline, carried ? carried + 8 : outline, sizeof(curOutline));
    float penX = 0.0f;
    int64_t left = unitLimit < 0 ? INT64_MAX : unitLimit;
    const char16_t* p = text;
    while (*p && left > 0)
    {
        const char16_t* bar = p;
        while (*bar && *bar != u'|')
            ++bar;
        if (bar > p)
        {
            const int64_t runUnits = bar - p;
            const uint32_t units = static_cast<uint32_t>(runUnits < left ? runUnits : left);
            Matrix runPen;
            runPen.Mul(pen, Translation2(penX, 0.0f));
            float width = 0.0f;
            FontDisplay::Print(_Font, p, runPen, curTop, curBottom, curOutline, _LetterSpacing, blend, fadeStep,
                               fadeStart, orientation, units, &width);
            penX += width;
            left -= units;
        }
        if (!*bar || left <= 0)
            break;
        const char16_t* close = bar + 1;
        while (*close && *close != u'|')
            ++close;
        if (!*close)
            break;
        char tag[128];
        TagText(bar + 1, close, tag);
        switch (ClassifyTag(tag))
        {
        case TAG_COLOR:
            if (!shadowPass)
            {
                const float rgb[3] = {(HexDigit(tag[7]) * 16 + HexDigit(tag[8])) / 255.0f,
                                      (HexDigit(tag[9]) * 16 + HexDigit(tag[10])) / 255.0f,
                                      (HexDigit(tag[11]) * 16 + HexDigit(tag[12])) / 255.0f};
                const float alpha = curBottom[3];
                for (int c = 0; c < 3; ++c)
                    curTop[c] = curBottom[c] = rgb[c];
                curTop[3] = curBottom[3] = alpha;
            }
            break;
        case TAG_DEFAULTCOLOR:
            if (!shadowPass)
            {
                std::memcpy(curTop, top, sizeof(curTop));
                std::memcpy(curBottom, bottom, sizeof(curBottom));
                std::memcpy(curOutline, outline, sizeof(curOutline));
            }
            break;
        case TAG_ELEMENT:
        {
            // Every render child tagged with the text, at the pen, with "/"
            // between two of them; a tag naming none takes no room.
            bool first = true;
            for (UIElement* child = _FirstChild; child; child = child->GetRenderNextSibling())
            {
                if (!TagMatches(child, tag))
                    continue;
                if (!first && left > 0)
                {
                    Matrix slashPen;
                    slashPen.Mul(pen, Translation2(penX, 0.0f));
                    float width = 0.0f;
                    FontDisplay::Print(_Font, u"/", slashPen, curTop, curBottom, curOutline, _LetterSpacing, blend,
                                       fadeStep, fadeStart, orientation, 1, &width);
                    penX += width;
                    --left;
                }
                first = false;
                if (!shadowPass)
                {
                    Matrix inverseScale, place, childMatrix;
                    inverseScale.LoadScale3(1.0f / _TextScale.x, 1.0f / _TextScale.y, 1.0f);
                    place.Mul(pen, Translation2(penX + _TextOffset.x, _TextOffset.y +
                                                                          static_cast<float>(_Font->GetLineHeight())));
                    childMatrix.Mul(place, inverseScale);
                    child->RenderUpdateAndDraw(childMatrix, Vector(curTop[0], curTop[1], curTop[2], curTop[3]),
                                               parity, 0);
                }
                penX += InlineWidth(child);
            }
            break;
        }
        default:
            break;
        }
        p = close + 1;
    }
    if (carried)
    {
        std::memcpy(carried, curTop, sizeof(curTop));
        std::memcpy(carried + 4, curBottom, sizeof(curBottom));
        std::memcpy(carried + 8, curOutline, sizeof(curOutline));
    }
}

Vector UITextBase::RenderMeasureTagged(const char16_t* text, bool fullAdvance) const
{
    if (!_Font)
        return Vector(0, 0, 0, 0);
    const float lineHeight = static_cast<float>(_Font->GetLineHeight());
    if (!text || !text[0])
        return Vector(0, lineHeight, 0, 0);
    const uint32_t flags = fullAdvance ? 1u : 0u;
    if (_Flags & UIFLAG_NOSPECIALTAGSUBSTITUTION)
    {
        FontMeasureResult r;
        FontDisplay::MeasureTextW(_Font, text, r, _LetterSpacing, 0xFFFFFFFFu, flags);
        return Vector(static_cast<float>(r.Width), lineHeight, 0, 0);
    }
    float x = 0.0f;
    const char16_t* p = text;
    while (*p)
    {
        const char16_t* bar = p;
        while (*bar && *bar != u'|')
            ++bar;
        if (bar > p)
        {
            FontMeasureResult r;
            FontDisplay::MeasureTextW(_Font, p, r, _LetterSpacing, static_cast<uint32_t>(bar - p), flags);
            x += static_cast<float>(r.Width);
        }
        if (!*bar)
            break;
        const char16_t* close = bar + 1;
        while (*close && *close != u'|')
            ++close;
        if (!*close)
            break;
        x += RenderInlineWidth(bar + 1, close, flags);
        p = close + 1;
    }
    return Vector(x, lineHeight, 0, 0);
}

void UITextBase::RenderGlyphColours(const Vector& color, float top[4], float bottom[4]) const
{
    ToFloats(color, top);
    ToFloats(color, bottom);
    if (!_GradientOn)
        return;
    const float m = _Gradient.w;
    bottom[0] = color.x * (1 - m) + _Gradient.x * m;
    bottom[1] = color.y * (1 - m) + _Gradient.y * m;
    bottom[2] = color.z * (1 - m) + _Gradient.z * m;
    bottom[3] = color.w * (1 - m) + m * m;
}

float UITextBase::RenderInlineWidth(const char16_t* begin, const char16_t* end, uint32_t flags) const
{
    char tag[128];
    TagText(begin, end, tag);
    if (ClassifyTag(tag) != TAG_ELEMENT)
        return 0.0f;
    float x = 0.0f;
    bool first = true;
    for (const UIElement* child = _FirstChild; child; child = child->GetRenderNextSibling())
    {
        if (!TagMatches(child, tag))
            continue;
        if (!first && _Font)
        {
            FontMeasureResult r;
            FontDisplay::MeasureTextW(_Font, u"/", r, _LetterSpacing, 1, flags);
            x += static_cast<float>(r.Width);
        }
        first = false;
        x += InlineWidth(child);
    }
    return x;
}

// ---------------------------------------------------------------------------
// UIText

UIText::UIText(const char* text, const char* fontName, uint32_t fontSize) : UITextBase(fontName, fontSize)
{
    LuaClassName = "UIText";
    if (text)
        SetText(text);
}

Vector UIText::GetTextSize(const char* text) const
{
    Font* font = GetFont();
    if (!font)
        return Vector(0, 0, 0, 0);
    FontMeasureResult r;
    FontDisplay::MeasureText(font, text, r, GetCharacterSpacing(), 0xFFFFFFFFu, 0);
    return Vector(static_cast<float>(r.Width) * GetScaleX(), static_cast<float>(r.LineHeight) * GetScaleY(), 0, 0);
}

Vector UIText::GetLocalizedTextSize(const char* key) const
{
    Font* font = GetFont();
    if (!font || !key || !gStringManager)
        return Vector(0, 0, 0, 0);
    const char16_t* text = gStringManager->GetStringForLanguage(key, static_cast<int>(SubjectGender),
                                                                static_cast<int>(ReceiverGender), LANGUAGE_CURRENT,
                                                                nullptr, true, true);
    FontMeasureResult r;
    FontDisplay::MeasureTextW(font, text, r, GetCharacterSpacing(), 0xFFFFFFFFu, 0);
    return Vector(static_cast<float>(r.Width) * GetScaleX(), static_cast<float>(r.LineHeight) * GetScaleY(), 0, 0);
}

void UIText::CopyText(UIElement* other, bool move, bool copyColor)
{
    if (!other || !other->IsUIText())
        return;
    uint8_t record[8 + 2];
    const uint64_t pointer = reinterpret_cast<uintptr_t>(other);
    std::memcpy(record, &pointer, 8);
    record[8] = move ? 1 : 0;
    record[9] = copyColor ? 1 : 0;
    PostTextCommand(UICOMMAND_TEXT_COPY, record, sizeof(record));
}

void UIText::ResizeParentToMySize() { PostTextCommand(UICOMMAND_TEXT_RESIZEPARENT); }

Vector UIText::GetTextExtent() const
{
    const Vector size = RenderMeasureTagged(GetRenderText(), (_Flags & UIFLAG_APPENDSPACETOCOMPUTETEXTLENGTH) != 0);
    return Vector(size.x * _TextScale.x + _TextOffset.x, size.y * _TextScale.y + _TextOffset.y, 0, 0);
}

void UIText::RenderLayout()
{
    if (_Flags & UIFLAG_FREEZEALIGNMENTOFFSET)
        return;
    const Vector size = RenderMeasureTagged(GetRenderText(), (_Flags & UIFLAG_APPENDSPACETOCOMPUTETEXTLENGTH) != 0);
    Vector offset(0, 0, 0, 0);
    if (_Font)
    {
        const float lineHeight = static_cast<float>(_Font->GetLineHeight());
        offset.x = _HAlign == TEXTALIGNMENT_RIGHT ? -size.x : (_HAlign == TEXTALIGNMENT_CENTER ? -size.x * 0.5f : 0.0f);
        offset.y = _VAlign == 1 ? -lineHeight : (_VAlign == 2 ? -lineHeight * 0.5f : 0.0f);
    }
    _AlignmentOffset = Vector(offset.x * _TextScale.x, offset.y * _TextScale.y, 0, 0);
    _MeasuredSize = Vector(size.x * _TextScale.x, size.y * _TextScale.y, 0, 0);
}

void UIText::RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity)
{
    if (!_Font || RenderIsTextEmpty())
        return;
    // Quads gathered so far lie under the text: they go first.
    UIRendering::FlushChannels();
    Matrix scale, translate, pen;
    scale.LoadScale3(_TextScale.x, _TextScale.y, 1.0f);
    translate.LoadTranslationXYZ(_AlignmentOffset.x + _TextOffset.x, _AlignmentOffset.y + _TextOffset.y, 0.0f);
    pen.Mul(drawMatrix, translate);
    pen.Mul(pen, scale);
    float outline[4];
    ToFloats(_OutlineColor, outline);
    if (_ShadowOn)
    {
        Matrix shadow;
        shadow.Mul(pen, Translation2((_ShadowOffset.x + _TextOffset.x) / _TextScale.x,
                                     (_ShadowOffset.y + _TextOffset.y) / _TextScale.y));
        const float shade[4] = {_ShadowColor.x, _ShadowColor.y, _ShadowColor.z, _ShadowColor.w * color.w};
        RenderPrintTagged(GetRenderText(), shadow, shade, shade, shade, parity, true, -1, 0.0f, 1.0f);
    }
    float top[4], bottom[4];
    RenderGlyphColours(color, top, bottom);
    RenderPrintTagged(GetRenderText(), pen, top, bottom, outline, parity, false, -1, 0.0f, 1.0f);
}

void UIText::GetLocalQuad(Vector out[4]) const
{
    const float x0 = _AlignmentOffset.x, y0 = _AlignmentOffset.y;
    const float x1 = x0 + _MeasuredSize.x, y1 = y0 + _MeasuredSize.y;
    out[0] = Vector(x0, y0, 0, 1);
    out[1] = Vector(x1, y0, 0, 1);
    out[2] = Vector(x1, y1, 0, 1);
    out[3] = Vector(x0, y1, 0, 1);
}

// ---------------------------------------------------------------------------
// UITextBox

UITextBox::UITextBox(const char* text, const char* fontName, uint32_t fontSize) : UITextBase(fontName, fontSize)
{
    LuaClassName = "UITextBox";
    if (text)
        SetText(text);
}

UITextBox::~UITextBox() { RenderClearLines(); }

void UITextBox::PostTextCommand(uint32_t command, const void* data, uint32_t length)
{
    PostCommand(&UICommandEntry<&UITextBox::ExecuteTextBoxCommand>, command, this, data, length);
}

void UITextBox::RefreshFont()
{
    ResolveFont();
    PostTextCommand(UICOMMAND_TEXTBOX_REWRAP);
}

void UITextBox::SetLineSpacing(float spacing)
{
    UITextBase::SetLineSpacing(spacing);
    const float posted = GetLineSpacing();
    PostTextCommand(UICOMMAND_TEXTBOX_LINESPACING, &posted, 4);
}

void UITextBox::SetLineSpacingAndScale(float spacing, float scale)
{
    UITextBase::SetLineSpacingAndScale(spacing, scale);
    const float posted = GetLineSpacing();
    PostTextCommand(UICOMMAND_TEXTBOX_LINESPACING, &posted, 4);
}

Vector UITextBox::GetTextExtent() const
{
    const Vector size = RenderMeasureTagged(GetRenderText(), (_Flags & UIFLAG_APPENDSPACETOCOMPUTETEXTLENGTH) != 0);
    Vector extent(size.x * _TextScale.x + _TextOffset.x, size.y * _TextScale.y + _TextOffset.y, 0, 0);
    if (extent.x > _Size.x || _Lines.Size() > 1)
    {
        extent.x = _Size.x;
        extent.y *= static_cast<float>(_Lines.Size());
    }
    extent.y *= _LineSpacing;
    return extent;
}

void UITextBox::Clear()
{
    SetTextRaw(nullptr);
    PostTextCommand(UICOMMAND_TEXTBOX_CLEAR);
}

void UITextBox::SetLinesToRender(uint32_t first, uint32_t count)
{
    const uint32_t record[2] = {first, count};
    PostTextCommand(UICOMMAND_TEXTBOX_LINES, record, sizeof(record));
}

void UITextBox::AlignToBottom(UIElement* element, float fraction, float offset)
{
    uint8_t record[16];
    const uint64_t pointer = reinterpret_cast<uintptr_t>(element);
    std::memcpy(record, &pointer, 8);
    std::memcpy(record + 8, &fraction, 4);
    std::memcpy(record + 12, &offset, 4);
    PostTextCommand(UICOMMAND_TEXTBOX_ALIGNTOBOTTOM, record, sizeof(record));
}

void UITextBox::ShowAllText() { PostTextCommand(UICOMMAND_TEXTBOX_SHOWALL); }

void UITextBox::BlendInTextPerChar(uint32_t flags, uint32_t channel, UIElement* cursor, float duration,
                                   float rampFactor)
{
    // The caller's flags only: the element's default flags are not added.
    AddAction(new UIActionBlendInTextPerChar(flags, channel, duration, cursor, rampFactor));
}

void UITextBox::ExecuteTextBoxCommand(UIElement* element, uint32_t command, RenderTaskStream& stream)
{
    if (command < UICOMMAND_TEXTBOX_CLEAR || command > UICOMMAND_TEXTBOX_LINES)
    {
        ExecuteTextBaseCommand(element, command, stream);
        return;
    }
    UITextBox* box = static_cast<UITextBox*>(element);
    if (!BR_CHECK(box))
        return;
    switch (command)
    {
    case UICOMMAND_TEXTBOX_CLEAR:
        box->RenderText.Clear();
        box->RenderClearLines();
        break;
    case UICOMMAND_TEXTBOX_REWRAP:
        box->RenderRewrap();
        break;
    case UICOMMAND_TEXTBOX_SET:
    case UICOMMAND_TEXTBOX_SETWIDE:
    {
        DynArray<char16_t> text;
        if (ReadPostedText(stream, command == UICOMMAND_TEXTBOX_SETWIDE, text))
            box->RenderSetText(text.GetData());
        break;
    }
    case UICOMMAND_TEXTBOX_LINESPACING:
        box->_LineSpacing = stream.Get<float>();
        break;
    case UICOMMAND_TEXTBOX_ALIGNTOBOTTOM:
    {
        UIElement* target = stream.GetPointer<UIElement>();
        const float fraction = stream.Get<float>();
        const float offset = stream.Get<float>();
        if (stream.HasFailed() || !target || !box->_Font)
            break;
        const float height = box->_LineSpacing * box->_TextScale.y * static_cast<float>(box->_Lines.Size()) *
                             static_cast<float>(box->_Font->GetLineHeight());
        Vector position = target->GetRenderPosition();
        position.y = box->_TextOffset.y + offset + fraction * height + box->_Position.y;
        target->SetRenderPosition(position);
        break;
    }
    case UICOMMAND_TEXTBOX_SHOWALL:
        box->SetRenderFade(0.0f, 1.0f);
        break;
    case UICOMMAND_TEXTBOX_LINES:
        box->_FirstLine = stream.Get<int32_t>();
        box->_LineCount = stream.Get<int32_t>();
        box->_RangeSet = true;
        break;
    default:
        break;
    }
}

void UITextBox::RenderClearLines()
{
    for (Line* line : _Lines)
        delete line;
    _Lines.Clear();
}

UITextBox::Line* UITextBox::RenderNewLine()
{
    Line* line = new Line();
    line->Text.Add(0);
    _Lines.Add(line);
    return line;
}

void UITextBox::RenderSetText(const char16_t* text)
{
    RenderText.Clear();
    RenderClearLines();
    if (text && text[0])
        RenderAppendText(text, static_cast<uint32_t>(SimpleStringHelpers::WideLength(text)));
}

void UITextBox::RenderAppendText(const char16_t* text, uint32_t count)
{
    const int start = RenderText.IsEmpty() ? 0 : RenderText.Size() - 1;
    UITextBase::RenderAppendText(text, count);
    if (text && count && !RenderText.IsEmpty())
        RenderWrap(RenderText.GetData() + start);
}

void UITextBox::RenderSetSize(const Vector& size)
{
    UITextBase::RenderSetSize(size);
    RenderRewrap();
}

void UITextBox::RenderRewrap()
{
    RenderClearLines();
    if (!RenderText.IsEmpty() && RenderText[0])
        RenderWrap(RenderText.GetData());
}

float UITextBox::RenderMeasureUnits(const char16_t* text, uint32_t count) const
{
    if (!_Font || count == 0)
        return 0.0f;
    DynArray<char16_t> copy;
    copy.Append(text, static_cast<int>(count));
    copy.Add(0);
    return RenderMeasureTagged(copy.GetData(), true).x;
}

uint32_t UITextBox::RenderCharacterIndexAtWidth(const char16_t* text, float width) const
{
    if (!_Font || !text)
        return 0;
    float x = 0.0f;
    uint32_t i = 0;
    while (text[i])
    {
        if (text[i] == u'|' && !(_Flags & UIFLAG_NOSPECIALTAGSUBSTITUTION))
        {
            uint32_t close = i + 1;
            while (text[close] && text[close] != u'|')
                ++close;
            if (!text[close])
                return i;
            i = close + 1;
            continue;
        }
        FontMeasureResult r;
        FontDisplay::MeasureTextW(_Font, text + i, r, _LetterSpacing, 1, 1);
        if (x + static_cast<float>(r.Width) >= width)
            return i;
        x += static_cast<float>(r.Width);
        ++i;
    }
    return i;
}

void UITextBox::RenderWrap(const char16_t* text)
{
    if (_Lines.IsEmpty())
        RenderNewLine();
    const float scaleX = _TextScale.x != 0.0f ? _TextScale.x : 1.0f;
    const float boxWidth = _Size.x;
    auto append = [](Line* line, const char16_t* units, uint32_t count) {
        line->Text.Resize(line->Text.Size() - 1);
        line->Text.Append(units, static_cast<int>(count));
        line->Text.Add(0);
    };
    const char16_t* p = text;
    if (_CharWrap)
    {
        while (*p)
        {
            Line* last = _Lines[_Lines.Size() - 1];
            const uint32_t fit = RenderCharacterIndexAtWidth(p, (boxWidth - last->Width) / scaleX);
            uint32_t take = fit;
            bool lineFeed = false;
            for (uint32_t i = 0; i < fit; ++i)
                if (p[i] == u'\n')
                {
                    take = i;
                    lineFeed = true;
                    break;
                }
            if (!lineFeed && take == 0)
                take = (p[0] == u'\n') ? 0 : 1;
            if (!lineFeed && p[take] == u'\n' && take == 0)
                lineFeed = true;
            append(last, p, take);
            last->Width += RenderMeasureUnits(p, take) * scaleX;
            p += take + (lineFeed ? 1 : 0);
            RenderNewLine();
        }
        while (_Lines.Size() > 1 && _Lines[_Lines.Size() - 1]->Text.Size() <= 1)
        {
            delete _Lines[_Lines.Size() - 1];
            _Lines.Resize(_Lines.Size() - 1);
        }
    }
    else
    {
        while (*p)
        {
            uint32_t n = 0;
            while (p[n] && p[n] != u'\t' && p[n] != u'\n' && p[n] != u' ')
                ++n;
            const bool lineFeed = p[n] == u'\n';
            if (p[n])
                ++n;  // the delimiter goes with its word
            Line* last = _Lines[_Lines.Size() - 1];
            const float width = RenderMeasureUnits(p, n) * scaleX;
            if (last->Width > 0.0f && last->Width + width > boxWidth)
                last = RenderNewLine();
            append(last, p, lineFeed ? n - 1 : n);
            last->Width += width;
            p += n;
            if (lineFeed)
                RenderNewLine();
        }
    }
    for (Line* line : _Lines)
    {
        int end = line->Text.Size() - 1;
        while (end > 0 && (line->Text[end - 1] == u' ' || line->Text[end - 1] == u'\t'))
            --end;
        line->Text.Resize(end);
        line->Text.Add(0);
        line->Width = _Font ? RenderMeasureTagged(line->Text.GetData(), false).x * scaleX : 0.0f;
        line->Count = static_cast<uint32_t>(end);
    }
    if (!_RangeSet)
    {
        _FirstLine = 0;
        _LineCount = _Lines.Size();
    }
}

uint32_t UITextBox::GetRenderCharacterCount() const
{
    uint32_t count = 0;
    for (const Line* line : _Lines)
        count += line->Count;
    return count;
}

float UITextBox::RenderBlockTop(int& first, int& end) const
{
    first = _FirstLine < 0 ? 0 : _FirstLine;
    const int requested = _RangeSet ? _LineCount : _Lines.Size();
    end = first + requested < _Lines.Size() ? first + requested : _Lines.Size();
    const float lineHeight = static_cast<float>(_Font->GetLineHeight());
    const float step = _LineSpacing * _TextScale.y * lineHeight;
    const bool inside = (_Flags & UIFLAG_TEXTINSIDEBOX) != 0;
    if (_VAlign == 1)
        return -std::floor(step * static_cast<float>(end) + 0.5f) + (inside ? _Size.y : 0.0f);
    if (_VAlign == 2)
        return -std::floor(_LineSpacing * (static_cast<float>(end) + 0.5f) * _TextScale.y * lineHeight * 0.5f + 0.5f) +
               (inside ? _Size.y * 0.5f * _LineSpacing : 0.0f);
    return 0.0f;
}

void UITextBox::RenderLinePen(const Line& line, float y, float& px, float& py) const
{
    const bool inside = (_Flags & UIFLAG_TEXTINSIDEBOX) != 0;
    float x = _HAlign == TEXTALIGNMENT_RIGHT ? -line.Width
                                             : (_HAlign == TEXTALIGNMENT_CENTER ? -line.Width * 0.5f : 0.0f);
    if (inside)
        x += _HAlign == TEXTALIGNMENT_RIGHT ? _Size.x : (_HAlign == TEXTALIGNMENT_CENTER ? _Size.x * 0.5f : 0.0f);
    px = _TextOffset.x + x;
    py = _TextOffset.y + y;
    if (_Flags & 0x20)
        px = std::floor((px + _TextScale.x * 0.5f) / _TextScale.x) * _TextScale.x;
    if (_Flags & 0x40)
        py = std::floor((py + _TextScale.y * 0.5f) / _TextScale.y) * _TextScale.y;
}

Vector UITextBox::GetRenderCharacterPosition(uint32_t character) const
{
    if (!_Font || _Lines.IsEmpty())
        return _Position;
    // The line holding the character (the last line past the end).
    int index = 0;
    uint32_t before = 0;
    while (index < _Lines.Size() - 1 && before + _Lines[index]->Count <= character)
        before += _Lines[index++]->Count;
    const Line* line = _Lines[index];
    uint32_t inLine = character - before;
    if (inLine > line->Count)
        inLine = line->Count;

    // The line's pen as the draw builds it, over the box's own matrix.
    int first = 0, end = 0;
    float y = RenderBlockTop(first, end);
    const float step = _LineSpacing * _TextScale.y * static_cast<float>(_Font->GetLineHeight());
    y += step * static_cast<float>(index - first);
    float px = 0.0f, py = 0.0f;
    RenderLinePen(*line, y, px, py);
    Matrix scale, pen;
    scale.LoadScale3(_TextScale.x, _TextScale.y, 1.0f);
    pen.Mul(_LocalMatrix, Translation2(px, py));
    pen.Mul(pen, scale);

    // The characters before it, by their full advance.
    DynArray<char16_t> head;
    head.Append(line->Text.GetData(), static_cast<int>(inLine));
    head.Add(0);
    const Vector measured = RenderMeasureTagged(head.GetData(), true);
    float mx = measured.x;
    if (_Flags & 0x20)
        mx = std::floor(mx + 0.5f);
    Vector point;
    point.SetTransformed(pen, Vector(mx, 0.0f, 0.0f, 1.0f));
    return point;
}

const char16_t* UITextBox::GetRenderLine(int index) const
{
    return index >= 0 && index < _Lines.Size() ? _Lines[index]->Text.GetData() : nullptr;
}

float UITextBox::GetRenderLineWidth(int index) const
{
    return index >= 0 && index < _Lines.Size() ? _Lines[index]->Width : 0.0f;
}

void UITextBox::RenderDraw(const Matrix& drawMatrix, const Vector& color, bool parity)
{
    if (!_Font || _Lines.IsEmpty())
        return;
    UIRendering::FlushChannels();
    float top[4], bottom[4], outline[4];
    RenderGlyphColours(color, top, bottom);
    ToFloats(_OutlineColor, outline);
    int first = 0, end = 0;
    float y = RenderBlockTop(first, end);
    const float step = _LineSpacing * _TextScale.y * static_cast<float>(_Font->GetLineHeight());
    Matrix scale;
    scale.LoadScale3(_TextScale.x, _TextScale.y, 1.0f);
    float drawn = 0.0f;
    // A colour tag lasts into the following lines.
    float carried[12];
    std::memcpy(carried, top, sizeof(top));
    std::memcpy(carried + 4, bottom, sizeof(bottom));
    std::memcpy(carried + 8, outline, sizeof(outline));
    for (int i = first; i < end; ++i)
    {
        const Line* line = _Lines[i];
        float px = 0.0f, py = 0.0f;
        RenderLinePen(*line, y, px, py);
        Matrix pen;
        pen.Mul(drawMatrix, Translation2(px, py));
        pen.Mul(pen, scale);
        if (_ShadowOn)
        {
            Matrix shadow;
            shadow.Mul(pen, Translation2(_ShadowOffset.x / _TextScale.x, _ShadowOffset.y / _TextScale.y));
            const float shade[4] = {_ShadowColor.x, _ShadowColor.y, _ShadowColor.z, _ShadowColor.w * color.w};
            RenderPrintTagged(line->Text.GetData(), shadow, shade, shade, shade, parity, true, -1, _FadeStep,
                              _FadeStep * drawn + _FadeStart);
        }
        RenderPrintTagged(line->Text.GetData(), pen, top, bottom, outline, parity, false, -1, _FadeStep,
                          _FadeStep * drawn + _FadeStart, carried);
        drawn += static_cast<float>(line->Count);
        y += step;
    }
}
