/*
 * Keeps named values that are substituted into texts, in a reference-counted body that copies of a
 * container share. The body is made at the first addition or by AcquireBody, and a change made
 * through one holder shows in all the others. The Add methods go through EntryFor, which keeps one
 * entry per name.
 */
#include "Engine/UI/StringReplacementContainer.h"

#include <cstdio>

#include "Core/Memory.h"
#include "Engine/Framework/StringManager.h"

StringReplacementContainer gDefaultReplacementContainer;

void StringReplacementData::Release()
{
    BR_ASSERT(RefCount>0);
    if (--RefCount <= 0)
        delete this;
}

void StringReplacementData::Substitute(DynArray<char16_t>& out, const char16_t* text) const
{
    SimpleStringHelpers::SubstituteParams(out, text, Entries);
}

StringReplacementContainer::StringReplacementContainer(const StringReplacementContainer& other) : Body(other.Body)
{
    if (Body)
        Body->AddRef();
}

StringReplacementContainer& StringReplacementContainer::operator=(const StringReplacementContainer& other)
{
    // Raised before the old body is released: on self-assignment a count of 1 goes to 2 and back
    // to 1, where the other order would delete the body still in use.
    if (other.Body)
        other.Body->AddRef();
    if (Body)
        Body->Release();
    Body = other.Body;
    return *this;
}

StringReplacementContainer::~StringReplacementContainer()
{
    if (Body)
        Body->Release();
    Body = nullptr;
}

// The added reference belongs to the caller, who must Release it; the container keeps its own.
StringReplacementData* StringReplacementContainer::AcquireBody()
{
    if (!Body)
        Body = new StringReplacementData();
    Body->AddRef();
    return Body;
}

void StringReplacementContainer::Clear(bool dropBody)
{
    if (!Body)
        return;
    // Dropping leaves the values to the texts that share them.
    if (dropBody)
    {
        Body->Release();
        Body = nullptr;
        return;
    }
    // Empties the shared body, so every holder loses the values.
    Body->Entries.Clear();
}

const DynArray<StringReplacementEntry>& StringReplacementContainer::GetEntries() const
{
    static const DynArray<StringReplacementEntry> kNone;
    return Body ? Body->Entries : kNone;
}

// The reference points into the array, so finish with it before another entry is added or removed.
StringReplacementEntry& StringReplacementContainer::EntryFor(const NameString& name)
{
    if (!Body)
        Body = new StringReplacementData();
    DynArray<StringReplacementEntry>& entries = Body->Entries;
    for (StringReplacementEntry& entry : entries)
        if (entry.Name == name)
            return entry;
    StringReplacementEntry entry;
    entry.Name = name;
    entries.Add(entry);
    return entries.Last();
}

void StringReplacementContainer::AddWideText(const NameString& name, const char16_t* text)
{
    StringReplacementEntry& entry = EntryFor(name);
    // Clears the narrow form, so an entry reused from AddText does not carry both.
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
    // A missing string manager or a null key ends up as an empty text, and the entry is still
    // added.
    AddWideText(name, text);
}

void StringReplacementContainer::AddInt(const NameString& name, int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters and a terminator.
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    AddText(name, text);
}

void StringReplacementContainer::AddIntNamed(const char* name, double value)
{
    // Script numbers are doubles: clamped to the 64-bit range first.
    const double clamped = value != value ? 0.0 : (value < -9.2233720368547758e18 ? -9.2233720368547758e18
                                                   : (value > 9.2233720368547748e18 ? 9.2233720368547748e18 : value));
    // The upper bound is the largest double below 2^63, since 2^63 itself would overflow the cast.
    // NaN became 0, and fractions are cut towards zero: 2.9 gives 2.
    AddInt(NameString(name), static_cast<int64_t>(clamped));
}

void StringReplacementContainer::Remove(const NameString& name)
{
    if (!Body)
        return;
    for (int i = 0; i < Body->Entries.Size(); ++i)
        if (Body->Entries[i].Name == name)
        {
            // Names are unique, so the search can stop here, before the shifted indices matter.
            Body->Entries.Remove(i);
            return;
        }
}

// The result points into the shared array and holds only until the entries change.
const StringReplacementEntry* StringReplacementContainer::Find(const NameString& name) const
{
    for (const StringReplacementEntry& entry : GetEntries())
        if (entry.Name == name)
            return &entry;
    return nullptr;
}

void StringReplacementContainer::Substitute(DynArray<char16_t>& out, const char16_t* text) const
{
    SimpleStringHelpers::SubstituteParams(out, text, GetEntries());
}
