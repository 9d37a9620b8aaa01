/*
 * Redirects GUIDs by binary search in a sorted array of pairs. AddEntry keeps the order that
 * FindEntry relies on, and Replace follows a single pair: its result is not looked up again. Apart
 * from the pairs, each thread has its own pointer to an active table, which SetActive stores and
 * GetActive returns.
 */
#include "Core/GUIDReplacementTable.h"

#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"

namespace
{
// Not owned: a table must stay alive for as long as it is the active one.
thread_local GUIDReplacementTable* gActiveTable = nullptr;

bool EntryLess(const GUIDReplacementEntry& entry, const SimpleGUID& guid)
{
    return entry.Original.Compare(guid) < 0;
}
// EntryLess with the arguments swapped, since the upper-bound search passes the GUID first.
bool GUIDLess(const SimpleGUID& guid, const GUIDReplacementEntry& entry)
{
    return guid.Compare(entry.Original) < 0;
}
}  // namespace

RTTI_IMPLEMENT_RECORD(GUIDReplacementEntry, "One GUID and the GUID that replaces it")

void GUIDReplacementEntry::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddGUIDProperty("Original", &GUIDReplacementEntry::Original, 0, nullptr, "GUID found in the data");
    m->AddGUIDProperty("Replacement", &GUIDReplacementEntry::Replacement, 0, nullptr, "GUID stored instead");
}

RTTI_IMPLEMENT_RECORD(GUIDReplacementTable, "GUIDs redirected while objects are read")

void GUIDReplacementTable::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<GUIDReplacementEntry>>(
        "Entries", &GUIDReplacementTable::Entries, 0, nullptr, "Pairs sorted by the original GUID");
}

SimpleGUID GUIDReplacementTable::Replace(const SimpleGUID& guid) const
{
    const int ind = FindEntry(guid);
    return ind >= 0 ? Entries.GetData()[ind].Replacement : guid;
}

int GUIDReplacementTable::FindEntry(const SimpleGUID& guid) const
{
    // Equals Size() when every Original is smaller, so the bound is tested before the entry is
    // read.
    const int ind = Entries.LowerBound(guid, EntryLess);
    if (ind < Entries.Size() && Entries.GetData()[ind].Original == guid)
        return ind;
    return -1;
}

void GUIDReplacementTable::AddEntry(const SimpleGUID& guid, const SimpleGUID& replacement, bool overwrite)
{
    // The index just past any equal entries: with Originals A, B, B, D, adding B gives 3, so
    // overwriting changes entry 2 and inserting at 3 keeps the order.
    const int ind = Entries.UpperBound(guid, GUIDLess);
    auto cmp = [&](const GUIDReplacementEntry& entry) { return guid.Compare(entry.Original); };
    if (overwrite && ind > 0 && cmp(Entries[ind - 1]) == 0)
    {
        Entries[ind - 1].Original = guid;
        Entries[ind - 1].Replacement = replacement;
        return;
    }
    if (!overwrite)
        BR_ASSERT(ind==0 || cmp(Entries[ind-1])!=0);
    GUIDReplacementEntry entry;
    entry.Original = guid;
    entry.Replacement = replacement;
    Entries.Insert(ind, entry);
}

GUIDReplacementTable* GUIDReplacementTable::GetActive()
{
    return gActiveTable;
}

void GUIDReplacementTable::SetActive(GUIDReplacementTable* table)
{
    gActiveTable = table;
}
