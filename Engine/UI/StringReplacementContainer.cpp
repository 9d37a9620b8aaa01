#include "Engine/UI/StringReplacementContainer.h"

#include <cstdio>

#include "Engine/Framework/StringManager.h"

StringReplacementEntry& StringReplacementContainer::EntryFor(const NameString& name)
{
    for (StringReplacementEntry& entry : Entries)
        if (entry.Name == name)
            return entry;
    StringReplacementEntry entry;
    entry.Name = name;
    Entries.Add(entry);
    return Entries.Last();
}

void StringReplacementContainer::AddWideText(const NameString& name, const char16_t* text)
{
    StringReplacementEntry& entry = EntryFor(name);
    entry.SetText(nullptr);
    entry.SetWideText(text ? text : u"");
    entry.IsWide = 1;
}

void StringReplacementContainer::AddText(const NameString& name, const char* text)
{
    StringReplacementEntry& entry = EntryFor(name);
    entry.SetWideText(nullptr);
    entry.SetText(text ? text : "");
    entry.IsWide = 0;
}

void StringReplacementContainer::AddLocalized(const NameString& name, const char* key)
{
    const char16_t* text =
        gStringManager && key ? gStringManager->GetString(key, LANGUAGE_CURRENT, nullptr, true, true) : nullptr;
    AddWideText(name, text);
}

void StringReplacementContainer::AddInt(const NameString& name, int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    AddText(name, text);
}

void StringReplacementContainer::AddIntNamed(const char* name, double value)
{
    // Script numbers are doubles: clamped to the 64-bit range first.
    const double clamped = value != value ? 0.0 : (value < -9.2233720368547758e18 ? -9.2233720368547758e18
                                                   : (value > 9.2233720368547748e18 ? 9.2233720368547748e18 : value));
    AddInt(NameString(name), static_cast<int64_t>(clamped));
}

void StringReplacementContainer::Remove(const NameString& name)
{
    for (int i = 0; i < Entries.Size(); ++i)
        if (Entries[i].Name == name)
        {
            Entries.Remove(i);
            return;
        }
}

const StringReplacementEntry* StringReplacementContainer::Find(const NameString& name) const
{
    for (const StringReplacementEntry& entry : Entries)
        if (entry.Name == name)
            return &entry;
    return nullptr;
}

void StringReplacementContainer::Substitute(DynArray<char16_t>& out, const char16_t* text) const
{
    SimpleStringHelpers::SubstituteParams(out, text, Entries);
}
