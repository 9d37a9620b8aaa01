// Small free functions for texts: bounded copies, widening and narrowing of
// 16-bit texts, parameter substitution and upper-casing through a fixed table.
// Wide texts are UTF-16 in char16_t units, terminated by a zero unit.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"

// One named value of a localised text's parameters: the value is the UTF-16
// text when IsWide is nonzero, otherwise the narrow text. The entry owns both
// texts.
struct StringReplacementEntry
{
    NameString Name;
    char* Text = nullptr;
    int32_t IsWide = 0;
    char16_t* WideText = nullptr;

    StringReplacementEntry() = default;
    StringReplacementEntry(const StringReplacementEntry& other);
    StringReplacementEntry& operator=(const StringReplacementEntry& other);
    ~StringReplacementEntry();

    // Replace the value; each copies the text (null gives no text).
    void SetText(const char* text);
    void SetWideText(const char16_t* text);
};

namespace SimpleStringHelpers
{
// One (lower, upper) pair of the case table.
struct CasePair
{
    uint16_t Lower;
    uint16_t Upper;
};

// Number of units of a zero-terminated wide text; 0 for null.
int32_t WideLength(const char16_t* text);

// Replaces every `from` by `to` in place; a null text does nothing.
void ReplaceChar(char* text, char from, char to);

// Appends the characters of `text` without terminator; null or "" appends
// nothing. The array grows to exactly the needed size.
void AppendText(DynArray<char>& out, const char* text);
// Appends the low byte of each unit of `text`, without terminator.
void AppendWideAsText(DynArray<char>& out, const char16_t* text);
// Appends the units of `text` without terminator.
void AppendWide(DynArray<char16_t>& out, const char16_t* text);
// Appends one unit per byte of `text` (bytes read as Latin-1), without terminator.
void AppendTextAsWide(DynArray<char16_t>& out, const char* text);

// Write one unit per byte, at most `bufLen` units and no terminator; a null or
// empty text writes one zero unit. The caller terminates the output.
void TextToWide(char16_t* outBuf, int32_t bufLen, const char* text);
void TextToWideN(char16_t* outBuf, int32_t bufLen, const char* text, int32_t count);

// Only the empty case converts: a null or empty text (or a count of 0) writes
// "" and returns true; any other text returns false and leaves the output
// untouched, so callers prefill the value they want on failure.
bool WideToText(char* outBuf, int32_t bufLen, const char16_t* text);
bool WideToTextN(char* outBuf, int32_t bufLen, const char16_t* text, int32_t count);

// Appends `text` to `out` with every ^name^ tag replaced by the value of the
// first entry of that name; unknown, empty and over-long (64 units or more)
// names vanish, an unclosed tag ends the copy. No terminator is appended.
void SubstituteParams(DynArray<char16_t>& out, const char16_t* text, const DynArray<StringReplacementEntry>& entries);

// Upper-cases in place every unit the case table knows. With flag bit 0 a '|'
// starts a span that stays unchanged up to and including the next '|'.
void ToUpperWide(char16_t* text, uint32_t flags);

// The upper-case form of `code` from the case table, or 0 when it has none
// (the font code adds a character's upper-case form only when there is one).
char16_t ToUpperChar(char16_t code);

// The case table: pairs sorted by the lower unit.
const CasePair* GetCaseTable(int32_t& count);
}  // namespace SimpleStringHelpers
