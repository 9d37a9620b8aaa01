// StringReplacementContainer: named values that replace the ^name^ tags of
// localised texts (a character's name, a number, an item). Each name holds
// one value; adding a name again replaces its value. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SimpleStringHelpers.h"

class StringReplacementContainer
{
public:
    // The UTF-16 text (copied; null gives an empty value) under the tag name.
    void AddWideText(const NameString& name, const char16_t* text);
    // The narrow text (copied) under the tag name.
    void AddText(const NameString& name, const char* text);
    // The localised text of the key under the tag name; an empty value when
    // no string table runs or the key is unknown (which the table reports).
    void AddLocalized(const NameString& name, const char* key);
    // The number in decimal under the tag name.
    void AddInt(const NameString& name, int64_t value);
    // Script forms: the tag name as text.
    void AddIntNamed(const char* name, double value);
    void AddTextNamed(const char* name, const char* text) { AddText(NameString(name), text); }
    void AddLocalizedNamed(const char* name, const char* key) { AddLocalized(NameString(name), key); }
    void Remove(const NameString& name);
    void Clear() { Entries.Clear(); }

    // The entry of that name, or null.
    const StringReplacementEntry* Find(const NameString& name) const;
    const DynArray<StringReplacementEntry>& GetEntries() const { return Entries; }

    // Appends the text to out with every tag replaced (no terminator).
    void Substitute(DynArray<char16_t>& out, const char16_t* text) const;

private:
    StringReplacementEntry& EntryFor(const NameString& name);

    DynArray<StringReplacementEntry> Entries;
};
