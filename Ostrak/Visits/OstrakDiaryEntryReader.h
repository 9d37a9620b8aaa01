// OstrakDiaryEntryReader: the saved form of the diary entries of the most
// common classes, read by code written for their layouts (the order and
// kinds of their properties are fixed by the classes) rather than by the
// property loop of the reflection. What it reads ends in the same state as
// the property loop's reading of a new entry.
//
// A reader exists for a class only while the class's description is the one
// it was written for (checked once, on first use): a class that gained,
// lost or changed a property is read by the property loop. A reader leaves
// the bytes to the property loop (NotRead) when they do not read (cut
// short, a name without its end, a count the rest cannot hold): the caller
// then reads them again from their start, into a new entry, and the
// property loop reports what is wrong. Every length and count
// is checked against what remains before it is read. Game thread (any one
// thread per entry).
#pragma once

#include <cstdint>

class OstrakDiaryEntry;
class RTTIPropertyManager;

namespace OstrakDiaryEntryReader
{
// The answer of a reader that leaves the bytes to the property loop.
constexpr uint32_t NotRead = 0xFFFFFFFEu;

// Reads the saved form of an entry of the reader's class from [p, end) over
// `entry`, an entry of that class read before (its members not saved are set
// as a new entry has them), between the entry's deserialise hooks: the bytes
// read, or NotRead (the entry then holds part of the bytes, and the hook
// after the read did not run).
typedef uint32_t (*ReadFunction)(OstrakDiaryEntry& entry, const char* p, const char* end, uint32_t flags);

// The reader of entries of exactly the class of that description, or null.
ReadFunction ForClass(const RTTIPropertyManager* manager);
}  // namespace OstrakDiaryEntryReader
