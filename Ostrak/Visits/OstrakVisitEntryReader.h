// OstrakVisitEntryReader: the saved form of the visit entries of the classes
// the game's data uses, and of the schedulable-visit record, read by code
// written for their layouts (the order and kinds of their properties are
// fixed by the classes) rather than by the property loop of the reflection.
// What it reads ends in the same state as the property loop's reading.
//
// A reader exists for a class only while the class's description is the one
// it was written for (checked once, on first use): a class that gained,
// lost or changed a property is read by the property loop. A reader leaves
// the bytes to the property loop (NotRead) when a class level carries
// another version than the class's (an older save) and when the bytes do
// not read (cut short, a count the rest cannot hold, a newer version): the
// property loop reads them again from their start and reports what is
// wrong. Every length and count is checked against what remains before it
// is read. Game thread (any one thread per object).
#pragma once

#include <cstdint>
#include <typeinfo>

class OstrakVisitEntry;
class RTTIPropertyManager;
struct OstrakVisit;

namespace OstrakVisitEntryReader
{
// The answer of a reader that leaves the bytes to the property loop.
constexpr uint32_t NotRead = 0xFFFFFFFEu;

// Reads the saved form of an entry of the reader's class from [p, end) over
// `entry` (whose run-time members the caller reset), between the entry's
// deserialise hooks: the bytes read, or NotRead (the entry then holds part
// of the bytes, and the hooks after the read did not run).
typedef uint32_t (*ReadFunction)(OstrakVisitEntry& entry, const char* p, const char* end, uint32_t flags);

// The reader of entries of exactly the class of that description, or null.
ReadFunction ForClass(const RTTIPropertyManager* manager);

// Reads a schedulable-visit record's properties before its entry (the
// record's own pointer property reads that): the bytes read, or NotRead.
uint32_t ReadVisitHead(OstrakVisit& record, const char* p, const char* end);

// The class of the entry a record held last and its reader, kept by the
// caller from one record to the next: records hold entries of a few
// classes, each looked up once.
struct HeldClass
{
    const std::type_info* Type = nullptr;
    const char* Name = nullptr;  // the class name; null without a reader
    uint32_t NameLength = 0;
    int Reader = -1;  // none
};

// Reads schedulable-visit records [first, count) of an array at p, moving p
// past each: a record's properties, then its saved entry (class name and
// form) over the entry it holds, when that is of the saved class and its
// reader takes the bytes. Stops at the first record not read whole and
// answers its index (count when all were); then `head` holds the bytes of
// that record's properties when those were read (its entry is left to the
// caller), else NotRead (the whole record is).
int ReadRecords(OstrakVisit* records, int first, int count, const char*& p, const char* end, uint32_t flags,
                HeldClass& held, uint32_t& head);
}  // namespace OstrakVisitEntryReader
