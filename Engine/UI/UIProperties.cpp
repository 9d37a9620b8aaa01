/*
 * Keeps one heap-allocated entry per name, sorted in descending byte order, and pushes its value
 * to the elements bound to it. An entry comes into being when a first element binds to the name or
 * when another set is copied, so a setter called before that changes nothing. The text setters
 * build a UTF-16 buffer and pass it to one shared step that stores it, derives the numbers and
 * updates the elements; the integer setter works the other way and derives the text. Which
 * conversions run depends on the entry's accepted kinds, a union over its bound elements.
 */
#include "Engine/UI/UIProperties.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIElement.h"

UIProperties gUIProperties;

namespace
{
// The text as at most 99 bytes (the low byte of each unit; the numbers
// parsed from it are ASCII), empty without text.
void NarrowValue(const DynArray<char16_t>& text, char (&out)[100])
{
    int n = 0;
    for (int i = 0; i < text.Size() && text[i] != 0 && n < 99; ++i)
        out[n++] = static_cast<char>(text[i] & 0xff);
    out[n] = 0;
}

// UTF-8 to UTF-16 (no terminator); a byte that starts no valid sequence is
// taken as Latin-1.
void AppendUtf8(DynArray<char16_t>& out, const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p)
    {
        uint32_t code = *p;
        // The lead byte tells how many continuation bytes follow. ASCII and 0x80 to 0xc1 get 0, so
        // the branch for invalid input below copies them as single units.
        int extra = code >= 0xf0 && code < 0xf5 ? 3 : code >= 0xe0 ? 2 : code >= 0xc2 && code < 0xe0 ? 1 : 0;
        if (code >= 0xf5)
            extra = 0;
        bool valid = extra > 0;
        // The terminator fails the continuation test and stops the loop, so a sequence cut short
        // by the end of the text is not read past it.
        for (int k = 1; k <= extra && valid; ++k)
            valid = (p[k] & 0xc0) == 0x80;
        if (!valid)
        {
            out.Add(static_cast<char16_t>(code));
            ++p;
            continue;
        }
        // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 continuation
        // bytes.
        code &= 0x3f >> extra;
        for (int k = 1; k <= extra; ++k)
            code = (code << 6) | (p[k] & 0x3f);
        p += extra + 1;
        if (code >= 0x10000)
        {
            // Beyond 16 bits a surrogate pair is needed: 0x1f600 becomes 0xf600, which gives
            // 0xd83d and 0xde00.
            code -= 0x10000;
            out.Add(static_cast<char16_t>(0xd800 + (code >> 10)));
            out.Add(static_cast<char16_t>(0xdc00 + (code & 0x3ff)));
        }
        else
        {
            out.Add(static_cast<char16_t>(code));
        }
    }
}
}  // namespace

// The set owns its entries, so pointers obtained from GetEntry are dead after this. The bound
// elements are neither deleted nor told.
void UIProperties::Clear()
{
    for (Entry* entry : Entries)
        delete entry;
    Entries.Clear();
}

// Without a match the result is the index where the name has to be inserted to keep the order:
// with "c", "b", "a" stored, "bb" gives 1.
int UIProperties::Search(const char* name, bool& found) const
{
    // Descending byte order: a positive comparison moves to the later half.
    int low = 0, high = Entries.Size();
    found = false;
    while (low < high)
    {
        const int mid = (low + high) / 2;
        const int c = std::strcmp(Entries[mid]->Name.GetTextSafe(), name);
        if (c == 0)
        {
            found = true;
            return mid;
        }
        if (c > 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int UIProperties::FindIndex(const char* name) const
{
    bool found = false;
    const int index = Search(name ? name : "", found);
    return found ? index : -1;
}

// The same bisection as Search, but through NameString's own comparison. It depends on Compare
// ordering names as strcmp does, because entries are placed by Search.
int UIProperties::FindIndexByName(const NameString& name) const
{
    int low = 0, high = Entries.Size();
    while (low < high)
    {
        const int mid = (low + high) / 2;
        const int c = Entries[mid]->Name.Compare(name);
        if (c == 0)
            return mid;
        if (c > 0)
            low = mid + 1;
        else
            high = mid;
    }
    return -1;
}

void UIProperties::BindElement(const NameString& name, UIElement* element)
{
    if (!element)
        return;
    bool found = false;
    // When nothing is found, this index is the insertion point used below; adding the entry
    // anywhere else would break both searches.
    const int index = Search(name.GetTextSafe(), found);
    Entry* entry;
    if (found)
    {
        entry = Entries[index];
    }
    else
    {
        // Checked only while an entry is being created, so later bindings to the same name don't
        // repeat the message.
        bool listed = false;
        for (const NameString& known : gProjectConfig.UIPropertyNames)
            listed = listed || known == name;
        if (!listed)
            GameConsole::PrintError(9, "%s doesn't exist in project config uipropertynames", name.GetTextSafe());
        entry = new Entry();
        entry->Name = name;
        Entries.Insert(index, entry);
    }
    entry->Elements.Add(SafePointer<UIElement>(element));
    char narrow[100];
    NarrowValue(entry->Text, narrow);
    if (element->AcceptsPropertyInt())
        entry->Int = std::atoi(narrow);
    if (element->AcceptsPropertyFloat())
        entry->Float = std::strtod(narrow, nullptr);
    // The accepted kinds only grow here; UpdateElements recomputes them once a bound element has
    // gone. An element that accepts several kinds receives text first, then the integer, then the
    // float.
    if (element->AcceptsPropertyText())
    {
        entry->AcceptedKinds |= UIPROPERTY_TEXT;
        element->ReceivePropertyText(entry->Text.Size() > 0 ? entry->Text.GetData() : nullptr);
    }
    if (element->AcceptsPropertyInt())
    {
        entry->AcceptedKinds |= UIPROPERTY_INT;
        element->ReceivePropertyInt(entry->Int);
    }
    if (element->AcceptsPropertyFloat())
    {
        entry->AcceptedKinds |= UIPROPERTY_FLOAT;
        element->ReceivePropertyFloat(entry->Float);
    }
}

void UIProperties::SetInt(const char* name, int32_t value)
{
    const int index = FindIndex(name);
    if (index < 0)
        return;
    Entry& entry = *Entries[index];
    entry.Int = value;
    // The text is rewritten only if some bound element takes text; otherwise the entry keeps its
    // former one.
    if (entry.AcceptedKinds & UIPROPERTY_TEXT)
    {
        // The longest value, -2147483648, needs 12 bytes with its terminator.
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%d", value);
        entry.Text.Clear();
        SimpleStringHelpers::AppendTextAsWide(entry.Text, digits);
        entry.Text.Add(0);
    }
    if (entry.AcceptedKinds & UIPROPERTY_FLOAT)
        entry.Float = value;
    UpdateElements(entry);
}

// Expects text without a terminator and adds it to the caller's buffer. Numbers are parsed only
// for accepted kinds: "12.5" gives Int 12 and Float 12.5, and text that doesn't start with a
// number gives 0.
void UIProperties::TakeText(Entry& entry, DynArray<char16_t>& text)
{
    // Even an empty text is stored with this terminator, so receivers get an empty string, while
    // null means that no text was ever set.
    text.Add(0);
    entry.Text.Clear();
    entry.Text.Append(text);
    char narrow[100];
    NarrowValue(entry.Text, narrow);
    if (entry.AcceptedKinds & UIPROPERTY_INT)
        entry.Int = std::atoi(narrow);
    if (entry.AcceptedKinds & UIPROPERTY_FLOAT)
        entry.Float = std::strtod(narrow, nullptr);
    UpdateElements(entry);
}

void UIProperties::SetText(const NameString& name, const char* text)
{
    const int index = FindIndexByName(name);
    if (index < 0)
        return;
    DynArray<char16_t> wide;
    AppendUtf8(wide, text);
    TakeText(*Entries[index], wide);
}

void UIProperties::SetWideText(const NameString& name, const char16_t* text)
{
    const int index = FindIndexByName(name);
    if (index < 0)
        return;
    // The text is copied before TakeText clears the entry, so the argument may point into the
    // entry's own text.
    DynArray<char16_t> wide;
    SimpleStringHelpers::AppendWide(wide, text ? text : u"");
    TakeText(*Entries[index], wide);
}

// Only the finished text is stored, not the key, so a later change of language or of a default
// value shows after the next call. An empty key, or no string manager, sets an empty text.
void UIProperties::SetLocalizedText(const NameString& name, const NameString& key)
{
    const int index = FindIndexByName(name);
    if (index < 0)
        return;
    DynArray<char16_t> wide;
    // In the language the game runs in.
    const char16_t* localized = gStringManager && !key.IsEmpty()
                                    ? gStringManager->GetString(key.GetText(), LANGUAGE_CURRENT, nullptr, true, true)
                                    : nullptr;
    // Its tags are filled from the default values every text shares.
    gDefaultReplacementContainer.Substitute(wide, localized ? localized : u"");
    TakeText(*Entries[index], wide);
}

void UIProperties::UpdateElements(Entry& entry)
{
    bool removed = false;
    for (int i = 0; i < entry.Elements.Size();)
    {
        // After a removal the index stays put, because another reference may now stand at it.
        if (!entry.Elements[i].Get())
        {
            entry.Elements.Remove(i);
            removed = true;
        }
        else
        {
            ++i;
        }
    }
    // Dropping the kinds nobody takes any more spares later setters the conversion. Every
    // reference left was just found alive, so Get is used here without a null check.
    if (removed)
    {
        entry.AcceptedKinds = 0;
        for (const SafePointer<UIElement>& ref : entry.Elements)
        {
            UIElement* element = ref.Get();
            entry.AcceptedKinds |= (element->AcceptsPropertyText() ? uint32_t(UIPROPERTY_TEXT) : 0u) |
                                   (element->AcceptsPropertyInt() ? uint32_t(UIPROPERTY_INT) : 0u) |
                                   (element->AcceptsPropertyFloat() ? uint32_t(UIPROPERTY_FLOAT) : 0u);
        }
    }
    // A receiver may release elements: each pass reads the references anew.
    const char16_t* text = entry.Text.Size() > 0 ? entry.Text.GetData() : nullptr;
    // The entry's kinds are a union, so each element is still asked whether it takes this one.
    if (entry.AcceptedKinds & UIPROPERTY_TEXT)
        for (int i = 0; i < entry.Elements.Size(); ++i)
            if (UIElement* element = entry.Elements[i].Get())
                if (element->AcceptsPropertyText())
                    element->ReceivePropertyText(text);
    if (entry.AcceptedKinds & UIPROPERTY_INT)
        for (int i = 0; i < entry.Elements.Size(); ++i)
            if (UIElement* element = entry.Elements[i].Get())
                if (element->AcceptsPropertyInt())
                    element->ReceivePropertyInt(entry.Int);
    if (entry.AcceptedKinds & UIPROPERTY_FLOAT)
        for (int i = 0; i < entry.Elements.Size(); ++i)
            if (UIElement* element = entry.Elements[i].Get())
                if (element->AcceptsPropertyFloat())
                    element->ReceivePropertyFloat(entry.Float);
}

// The order of the source is kept, so the copy is sorted without searching. Both sets then refer
// to the same elements, which receive nothing until a value is set.
void UIProperties::CopyEntriesFrom(const UIProperties& other)
{
    // Clearing first would delete the very entries about to be copied.
    if (&other == this)
        return;
    Clear();
    for (const Entry* source : other.Entries)
    {
        Entry* copy = new Entry();
        copy->Name = source->Name;
        copy->AcceptedKinds = source->AcceptedKinds;
        copy->Text.Append(source->Text);
        copy->Int = source->Int;
        copy->Float = source->Float;
        copy->Elements.Append(source->Elements);
        Entries.Add(copy);
    }
}
