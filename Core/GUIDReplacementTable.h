// GUID-to-GUID map used while a group of objects is read, so that copied data
// can get fresh identities and the references inside it follow.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"

class RTTIPropertyManager;

// One pair of the table; a plain reflected record (no virtual table).
struct GUIDReplacementEntry
{
    SimpleGUID Original;
    SimpleGUID Replacement;

    RTTI_DECLARE_RECORD(GUIDReplacementEntry)
};

// Entries kept sorted by Original in the order of SimpleGUID::Compare.
struct GUIDReplacementTable
{
    DynArray<GUIDReplacementEntry> Entries;

    // The Replacement of the entry whose Original equals guid, or guid itself.
    SimpleGUID Replace(const SimpleGUID& guid) const;
    // Index of an entry whose Original equals guid (the first of equals), or -1.
    int FindEntry(const SimpleGUID& guid) const;
    // Inserts (guid, replacement) after the entries with the same Original.
    // With overwrite, the last such entry is overwritten instead; without it a
    // duplicate Original is reported and still inserted.
    void AddEntry(const SimpleGUID& guid, const SimpleGUID& replacement, bool overwrite);

    // The table through which GUIDs read from text are redirected; null
    // outside a GUID deserialisation phase. Per thread: a loader thread never
    // sees the game thread's table.
    static GUIDReplacementTable* GetActive();
    static void SetActive(GUIDReplacementTable* table);

    RTTI_DECLARE_RECORD(GUIDReplacementTable)
};
