// StringReplacementContainer: named values that replace the ^name^ tags of
// localised texts (a character's name, a number, an item). Each name holds
// one value; adding a name again replaces its value. The values live in a
// counted body that text elements share with the container: a text sees the
// values added later at its next refresh, and keeps the old body when the
// container drops it. Game thread only (the counts are not atomic).
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SimpleStringHelpers.h"

// The shared values: made with one reference; the last release deletes it.
struct StringReplacementData
{
    int32_t RefCount = 1;
    DynArray<StringReplacementEntry> Entries;

    void AddRef() { ++RefCount; }
    void Release();
    // The values as the tag replacement reads them.
    void Substitute(DynArray<char16_t>& out, const char16_t* text) const;
};

class StringReplacementContainer
{
public:
    StringReplacementContainer() = default;
    // Copies share the body.
    StringReplacementContainer(const StringReplacementContainer& other);
    StringReplacementContainer& operator=(const StringReplacementContainer& other);
    ~StringReplacementContainer();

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
    // Empties the body every sharer sees; with `dropBody` the container lets
    // go of it instead (sharers keep its values) and later values go to a
    // new body.
    void Clear(bool dropBody = false);
    // The body with a new reference for the caller (made empty when there
    // is none).
    StringReplacementData* AcquireBody();
    StringReplacementData* GetBody() const { return Body; }

    // The entry of that name, or null.
    const StringReplacementEntry* Find(const NameString& name) const;
    const DynArray<StringReplacementEntry>& GetEntries() const;

    // Appends the text to out with every tag replaced (no terminator).
    void Substitute(DynArray<char16_t>& out, const char16_t* text) const;

private:
    StringReplacementEntry& EntryFor(const NameString& name);

    StringReplacementData* Body = nullptr;  // one reference held
};

// The values every text element shares from its creation (scripts:
// gDefaultReplacementContainer).
extern StringReplacementContainer gDefaultReplacementContainer;
