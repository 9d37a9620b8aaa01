// UIProperties: a set of named values (texts and numbers) to which UI
// elements are bound, so that game code and scripts set a value once by name
// and every bound element shows it. Text recipes bind their elements through
// their "Auto property"; the global set gUIProperties is the one the engine's
// screens use and scripts see. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"

class UIElement;

enum : uint32_t
{
    UIPROPERTY_TEXT = 1,
    UIPROPERTY_FLOAT = 2,
    UIPROPERTY_INT = 4,
};

class UIProperties
{
public:
    struct Entry
    {
        NameString Name;
        uint32_t AcceptedKinds = 0;
        DynArray<char16_t> Text;  // with its terminator; empty until set
        int32_t Int = 0;
        double Float = 0.0;
        DynArray<SafePointer<UIElement>> Elements;
    };

    UIProperties() = default;
    ~UIProperties() { Clear(); }
    UIProperties(const UIProperties&) = delete;
    // Scripts' assignment to the global: a copy of the other set's entries.
    UIProperties& operator=(const UIProperties& other)
    {
        CopyEntriesFrom(other);
        return *this;
    }

    // Frees every entry.
    void Clear();
    // Index of the entry, or -1.
    int FindIndex(const char* name) const;
    int FindIndexByName(const NameString& name) const;

    // Binds the element to the named property (creating the entry; a name
    // missing from the project's UI property names is reported and works)
    // and hands it the current value in the kinds it accepts.
    void BindElement(const NameString& name, UIElement* element);
    // Each sets the value and updates the bound elements; an unknown name
    // is ignored.
    void SetInt(const char* name, int32_t value);
    void SetText(const NameString& name, const char* text);
    void SetWideText(const NameString& name, const char16_t* text);
    void SetLocalizedText(const NameString& name, const NameString& key);

    // Scripts' forms.
    void SetTextNamed(const char* name, const char* text) { SetText(NameString(name), text); }
    void SetTextLocalizedNamed(const char* name, const char* key) { SetLocalizedText(NameString(name), NameString(key)); }

    int GetCount() const { return Entries.Size(); }
    const Entry* GetEntry(int index) const { return index >= 0 && index < Entries.Size() ? Entries[index] : nullptr; }
    // Takes over a copy of the other set's entries (names, values and bound
    // elements); nothing for the set itself.
    void CopyEntriesFrom(const UIProperties& other);

private:
    // The position of the name in the descending order; found tells whether
    // an entry has it.
    int Search(const char* name, bool& found) const;
    void TakeText(Entry& entry, DynArray<char16_t>& text);
    void UpdateElements(Entry& entry);

    DynArray<Entry*> Entries;
};

extern UIProperties gUIProperties;
