/*
 * Splits a private copy of a credits text into tags and text runs, one token at a time. OpenText
 * copies the text and calls SkipToken, which first undoes its edit for the token being left, then
 * skips blanks and line ends and cuts out the next token. A walk reads the current token and calls
 * SkipToken again until IsEof. A negative Cursor marks the end, after which SkipToken does nothing
 * until a text is opened.
 */
#include "Engine/UI/CreditsHelper.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Vector.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/FontDisplay.h"
#include "Engine/UI/UITextBase.h"

// The saved position and unit move along with the text, since the copy still carries the
// terminator put behind the current token. The caller owns the new helper.
UICreditsHelper* UICreditsHelper::Instance(UICreditsHelper* other)
{
    UICreditsHelper* helper = new UICreditsHelper();
    if (other)
    {
        helper->Text.Append(other->Text);
        helper->Cursor = other->Cursor;
        helper->SavedPosition = other->SavedPosition;
        helper->SavedUnit = other->SavedUnit;
        std::memcpy(helper->Tag, other->Tag, sizeof(Tag));
        helper->State = other->State;
        helper->Line = other->Line;
        other->Clear();
    }
    return helper;
}

void UICreditsHelper::Clear()
{
    Text.Clear();
    Cursor = SavedPosition = -1;
    SavedUnit = 0;
    Tag[0] = 0;
    State = TOKEN_NONE;
    Line = 0;
}

void UICreditsHelper::Open(const char* key)
{
    const char16_t* text =
        gStringManager && key ? gStringManager->GetString(key, 0, nullptr, true, true) : nullptr;
    OpenText(text);
}

void UICreditsHelper::OpenText(const char16_t* text)
{
    Clear();
    if (!text || !text[0])
        return;
    for (const char16_t* p = text; *p; ++p)
        Text.Add(*p);
    Text.Add(0);
    Cursor = 0;
    SkipToken();
}

// The pointer leads into Text and holds only until the next SkipToken, Clear or open.
const char16_t* UICreditsHelper::GetString() const
{
    return State == TOKEN_STRING && Cursor >= 0 ? Text.GetData() + Cursor : nullptr;
}

// Ends the walk: SkipToken has already set State to TOKEN_NONE, so the caller sees the end of the
// text and no token.
void UICreditsHelper::SyntaxError()
{
    GameConsole::PrintWarning(4, "Credits syntax error. Line: %d", static_cast<int>(Line));
    Cursor = -1;
}

void UICreditsHelper::SkipToken()
{
    if (Text.IsEmpty() || Cursor < 0)
        return;
    char16_t* s = Text.GetData();
    if (State == TOKEN_STRING)
    {
        BR_ASSERT(SavedPosition >= 0);
        s[SavedPosition] = SavedUnit;
        Cursor = SavedPosition;
    }
    else if (State == TOKEN_TAG)
    {
        BR_ASSERT(SavedPosition >= 0);
        Tag[0] = 0;
        s[SavedPosition] = SavedUnit;
        // Steps past the closing bracket just written back, which would otherwise be read as a
        // stray one and end the walk.
        Cursor = SavedPosition + 1;
    }
    SavedPosition = -1;
    SavedUnit = 0;
    State = TOKEN_NONE;

    for (;;)
    {
        const char16_t c = s[Cursor];
        if (c == 0)
        {
            Cursor = -1;
            return;
        }
        if (c == u'\t' || c == u' ')
        {
            ++Cursor;
            continue;
        }
        if (c == u'\n')
        {
            ++Line;
            ++Cursor;
            continue;
        }
        break;
    }
    const char16_t c = s[Cursor];
    if (c == u'<')
    {
        // For a one-letter tag at position 0 followed by "Hi", `end` stops at 2 and Tag receives
        // the letter; the next call starts at 3 and cuts out "Hi".
        int32_t end = Cursor + 1;
        while (s[end] != 0 && s[end] != u'\n' && s[end] != u'<' && s[end] != u'>')
            ++end;
        if (s[end] != u'>')
        {
            SyntaxError();
            return;
        }
        SavedPosition = end;
        SavedUnit = s[end];
        s[end] = 0;
        int n = 0;
        // A longer tag is cut to MAX_TAG_LENGTH units, but `end` still marks its closing bracket,
        // so the rest is not read as text.
        for (int32_t i = Cursor + 1; i < end && n < MAX_TAG_LENGTH; ++i)
            Tag[n++] = static_cast<char>(s[i] & 0xff);
        Tag[n] = 0;
        ++Cursor;  // the tag's text
        State = TOKEN_TAG;
        return;
    }
    if (c == u'>')
    {
        SyntaxError();
        return;
    }
    int32_t end = Cursor;
    while (s[end] != 0 && s[end] != u'\n' && s[end] != u'<' && s[end] != u'>')
        ++end;
    SavedPosition = end;
    SavedUnit = s[end];
    s[end] = 0;
    State = TOKEN_STRING;
}

void UICreditsHelper::TransferText(UITextBase* element, Vector* size)
{
    const char16_t* string = GetString();
    if (!string)
    {
        if (element)
            element->SetTextWide(nullptr);
        if (size)
            *size = Vector(0, 0, 0, 0);
        return;
    }
    if (element)
        element->SetTextWide(string);
    if (!size)
        return;
    Font* font = element ? element->GetFont() : nullptr;
    if (!font)
    {
        *size = Vector(0, 0, 0, 0);
        return;
    }
    FontMeasureResult r;
    FontDisplay::MeasureTextW(font, string, r, 0, 0xFFFFFFFFu, 0);
    *size = Vector(static_cast<float>(r.Width) * element->GetScaleX(), static_cast<float>(r.LineHeight) * element->GetScaleY(),
                   static_cast<float>(r.Reserved[0]), static_cast<float>(r.Reserved[1]));
}
