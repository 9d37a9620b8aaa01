// LuaUnicodeString: a UTF-16 string value that scripts hold (typed text,
// localised texts handed to scripts). A non-empty string stays zero-terminated
// and its size counts the terminator; an empty one has size 0.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"

class LuaUnicodeString
{
public:
    LuaUnicodeString() = default;
    // A copy of the zero-terminated text (empty for null).
    explicit LuaUnicodeString(const char16_t* text) { Assign(text); }

    static LuaUnicodeString* Instance() { return new LuaUnicodeString(); }

    // Copies the text with its terminator; units of a longer old text past
    // the new terminator are zeroed. Null empties the string.
    void Assign(const char16_t* text);
    // Zeroes every unit; size 0.
    void Clear();
    // Writes the unit before the terminator.
    void AppendChar(uint32_t unit);
    // Drops the last unit before the terminator (nothing when empty).
    void RemoveLastChar();

    // The units, or null when the string has none.
    const char16_t* GetUnicharPtr() const { return Units.IsEmpty() ? nullptr : Units.GetData(); }
    // Units before the terminator.
    int GetLength() const { return Units.IsEmpty() ? 0 : Units.Size() - 1; }

    DynArray<char16_t> Units;
};
