// Bounded readers of the single values and lists in a saved entry's bytes,
// shared by the fixed-layout readers of the visits and the diary: each call
// checks what remains, reads, and moves p on; false (p anywhere) when the
// bytes do not hold what it reads. Lists and names are read over what the
// entry holds: names equal to the saved ones stay, and the storage stays.
#pragma once

#include <cstdint>
#include <cstring>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

// The readers of single values are taken into the level readers, so that
// the read position stays in a register.
#define OSTRAK_READ_INLINE inline __attribute__((always_inline))

namespace OstrakSavedEntryReading
{
// The shortest saved item: an empty name and two numbers.
const uint32_t kLeastItemBytes = 9;

OSTRAK_READ_INLINE bool ReadWord(const char*& p, const char* end, void* to)
{
    if (end - p < 4)
        return false;
    std::memcpy(to, p, 4);
    p += 4;
    return true;
}

OSTRAK_READ_INLINE bool ReadFlag(const char*& p, const char* end, bool& to)
{
    if (p >= end)
        return false;
    to = *p++ != 0;
    return true;
}

using RTTIObjectIO::SameBytes;

// A name that is not the one held: interned (or refused) by the reflection's
// reading of names. The position after it, or null. It takes the position
// by value: a read position whose address reached a call that is not
// inlined would live in memory in every level reader.
inline __attribute__((noinline)) const char* ReadOtherName(const char* p, const char* end, NameString& name)
{
    const uint32_t used = RTTINameStringTraits::ReadBinary(p, end, name);
    return used == RTTI_READ_FAILED ? nullptr : p + used;
}

OSTRAK_READ_INLINE bool ReadName(const char*& p, const char* end, NameString& name)
{
    if (p >= end)
        return false;
    if (*p == 0)
    {
        if (!name.IsEmpty())
            name = NameString::Null;
        ++p;
        return true;
    }
    // Over the same name (a save read again) it keeps its entry.
    if (const char* held = name.GetText())
    {
        const char* text = p + 1;
        const size_t length = static_cast<size_t>(name.GetLength());
        if (static_cast<size_t>(end - text) > length && text[length] == 0 && SameBytes(held, text, length))
        {
            p = text + length + 1;
            return true;
        }
    }
    const char* next = ReadOtherName(p, end, name);
    if (!next)
        return false;
    p = next;
    return true;
}

// A list's count, when the rest holds that many elements of `least` bytes.
OSTRAK_READ_INLINE bool ReadCount(const char*& p, const char* end, uint32_t least, int& count)
{
    uint32_t stored = 0;
    if (!ReadWord(p, end, &stored))
        return false;
    if (stored > 0x7FFFFFFFu || static_cast<uint64_t>(stored) * least > static_cast<uint64_t>(end - p))
        return false;
    count = static_cast<int>(stored);
    return true;
}

OSTRAK_READ_INLINE bool ReadItems(const char*& p, const char* end, DynArray<OstrakSimpleItemListEntry>& items)
{
    int count = 0;
    if (!ReadCount(p, end, kLeastItemBytes, count))
        return false;
    if (count != items.Size())
        items.Resize(count);
    for (OstrakSimpleItemListEntry& item : items)
    {
        // The name, then its index and count in one checked run.
        if (!ReadName(p, end, item.Name) || end - p < 8)
            return false;
        std::memcpy(&item.Index, p, 4);
        std::memcpy(&item.Count, p + 4, 4);
        p += 8;
    }
    return true;
}
}  // namespace OstrakSavedEntryReading
