/*
 * Supports the binary reading of the array kinds: validates element counts, reads class names and
 * counts those names. A name goes to the innermost tally open on the thread, or to the console
 * when there is none. Tallies link through Outer, so they must be destroyed in reverse order of
 * construction.
 */
#include "Core/RTTIPropertyArrays.h"

#include <cstdio>

#include "Core/GameConsole.h"

bool RTTIObjectIO::ReadCount(const RTTIProperty* property, const char* p, const char* end, uint32_t minElementSize,
                             int& count)
{
    uint32_t stored = 0;
    if (!RTTIBinary::ReadU32(p, end, stored))
    {
        property->ReportTruncated();
        return false;
    }
    // The product needs 64 bits: 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits and
    // pass the check below. Counts above 0x7FFFFFFF are refused because the result is an int.
    const uint64_t needed = static_cast<uint64_t>(stored) * minElementSize;
    if (stored > 0x7FFFFFFFu || !RTTIBinary::HasBytes(p + 4, end, needed))
    {
        property->ReportTruncated();
        return false;
    }
    count = static_cast<int>(stored);
    return true;
}

uint32_t RTTIObjectIO::ReadPrefixedClassName(const RTTIProperty* property, const char* p, const char* end,
                                             const char* prefix, char* out, size_t outSize)
{
    if (p >= end)
        return property->ReportTruncated();
    // The search stops at end, so a name without its terminator is reported instead of being read
    // past the buffer.
    const void* zero = std::memchr(p, 0, static_cast<size_t>(end - p));
    if (!zero)
        return property->ReportTruncated();
    const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - p);
    const size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    // The 1 is the terminator: a prefix of 3 and a name of 60 just fit in 64 bytes.
    if (prefixLength + length + 1 > outSize)
        return property->ReportMalformed("class name too long");
    if (prefixLength)
        std::memcpy(out, prefix, prefixLength);
    std::memcpy(out + prefixLength, p, length + 1);
    if (ClassNameTally* tally = ClassNameTally::Current())
        tally->Add(out);
    else
        GameConsole::PrintText(0, 0, out);
    // The prefix isn't stored in the data, so it doesn't count as consumed: "Foo" gives 4 with or
    // without one.
    return static_cast<uint32_t>(length + 1);
}

namespace
{
thread_local RTTIObjectIO::ClassNameTally* tTally = nullptr;
}

RTTIObjectIO::ClassNameTally::ClassNameTally() : Outer(tTally) { tTally = this; }

RTTIObjectIO::ClassNameTally::~ClassNameTally() { tTally = Outer; }

RTTIObjectIO::ClassNameTally* RTTIObjectIO::ClassNameTally::Current() { return tTally; }

void RTTIObjectIO::ClassNameTally::Add(const char* className, uint32_t count)
{
    Total += count;
    for (Entry& entry : Entries)
        if (std::strncmp(entry.Name, className, sizeof(entry.Name) - 1) == 0)
        {
            entry.Count += count;
            return;
        }
    Entry entry;
    std::strncpy(entry.Name, className, sizeof(entry.Name) - 1);
    // strncpy adds no terminator when the name fills the space.
    entry.Name[sizeof(entry.Name) - 1] = 0;
    entry.Count = count;
    Entries.Add(entry);
}

void RTTIObjectIO::ClassNameTally::Describe(char* out, size_t size) const
{
    if (!size)
        return;
    out[0] = 0;
    if (Entries.Size() == 0)
    {
        std::snprintf(out, size, "none");
        return;
    }
    size_t used = 0;
    for (const Entry& entry : Entries)
    {
        const int n = std::snprintf(out + used, size - used, "%s%u %s", used ? ", " : "",
                                    static_cast<unsigned>(entry.Count), entry.Name);
        // snprintf returns the length it wanted, so n reaching the space left means the text was
        // cut. Stopping there keeps used below size; with size 10, "12 ClassA" fits and the next
        // entry ends the loop.
        if (n < 0 || static_cast<size_t>(n) >= size - used)
            break;
        used += static_cast<size_t>(n);
    }
}
