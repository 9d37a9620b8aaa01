// UICreditsHelper: walks a localised credits text token by token for a
// script credits screen. Tags in angle brackets tell the script how to style
// what follows; text runs are transferred into text elements and measured so
// that the script can stack them. The text is edited in place while tokens
// are read: the unit after the current token is replaced by a terminator and
// written back when the token is left.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"

class UITextBase;
struct Vector;

class UICreditsHelper
{
public:
    enum : int
    {
        TOKEN_NONE = 0,
        TOKEN_TAG = 1,
        TOKEN_STRING = 2,
    };
    static const int MAX_TAG_LENGTH = 127;

    UICreditsHelper() = default;
    UICreditsHelper(const UICreditsHelper&) = delete;
    UICreditsHelper& operator=(const UICreditsHelper&) = delete;
    ~UICreditsHelper() { Clear(); }

    // A new helper taking over the other's text and state (the other is left
    // empty); with none, a fresh helper.
    static UICreditsHelper* Instance(UICreditsHelper* other = nullptr);

    // Frees the text; everything empty.
    void Clear();
    // The key's localised text (none for an unknown key or empty text), then
    // the first token.
    void Open(const char* key);
    // The same with a given text.
    void OpenText(const char16_t* text);
    bool IsEof() const { return Cursor < 0; }
    bool IsTag() const { return State == TOKEN_TAG; }
    bool IsString() const { return State == TOKEN_STRING; }
    const char* GetTag() const { return Tag; }
    uint32_t GetLine() const { return Line; }
    // The current string (null unless on a string).
    const char16_t* GetString() const;
    // Leaves the current token and finds the next.
    void SkipToken();
    // On a string: the element shows it and size receives its extent in the
    // element's font; otherwise the element shows nothing and size is zero.
    void TransferText(UITextBase* element, Vector* size);

private:
    void SyntaxError();

    DynArray<char16_t> Text;
    int32_t Cursor = -1;       // -1: end of text
    int32_t SavedPosition = -1;
    char16_t SavedUnit = 0;
    char Tag[MAX_TAG_LENGTH + 1] = {};
    int State = TOKEN_NONE;
    uint32_t Line = 0;
};
