// The index of one container data file: hashed entries sorted by hash.
#pragma once

#include "Core/DynArray.h"

#include <cstddef>
#include <cstdint>

// Sizes of the index file's parts.
constexpr uint32_t CONTAINER_INDEX_HEADER_SIZE = 11;
constexpr uint32_t CONTAINER_INDEX_ENTRY_SIZE = 17;
// Longest key looked up; longer paths are never found.
constexpr uint32_t CONTAINER_MAX_KEY_LENGTH = 2047;

// Compression kinds of an index header.
enum : uint8_t
{
    CONTAINER_COMPRESSION_NONE = 0,
    CONTAINER_COMPRESSION_GZIP = 1,
    CONTAINER_COMPRESSION_RESERVED = 2,
};

// One 17-byte index entry as read.
struct ContainerIndexEntry
{
    uint32_t Hash = 0;
    uint32_t StoredSize = 0;  // bytes in the data file
    uint32_t Size = 0;        // bytes a reader receives
    uint32_t Offset = 0;      // first byte in the data file
    uint8_t Compressed = 0;
};

class ContainerIndex
{
public:
    // Reads an index file. Missing file: false, no message. Anything that does
    // not hold together (version, size, order, entries outside `dataFileSize`
    // bytes of data, raw sizes beyond what the stored bytes can give) fails
    // with a line on channel 10. Replaces an earlier table.
    bool Load(const char* path, uint64_t dataFileSize);
    // The same checks over index bytes already in memory; `name` goes into messages.
    bool LoadFromMemory(const uint8_t* data, size_t size, uint64_t dataFileSize, const char* name);

    // Looks up a path within the mount (its first character, the separator, is
    // not part of the key; case is ignored). True and a copy on a hit.
    bool Find(const char* path, ContainerIndexEntry& entry) const;
    // Lookup by a key that is already lower case and without the separator.
    bool FindKey(const char* key, uint32_t keyLength, ContainerIndexEntry& entry) const;

    void SetHashMultiplier(uint32_t multiplier) { HashMultiplier = multiplier; }
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(Entries.Size()); }
    const ContainerIndexEntry& GetEntry(uint32_t index) const { return Entries[static_cast<int>(index)]; }
    uint32_t GetSeed() const { return Seed; }
    uint8_t GetReserved() const { return Reserved; }
    uint8_t GetCompressionKind() const { return CompressionKind; }

private:
    DynArray<ContainerIndexEntry> Entries;
    // The entries' hashes alone, so that the search touches 4 bytes a step.
    DynArray<uint32_t> Hashes;
    uint32_t Seed = 0;
    uint8_t Reserved = 0;
    uint8_t CompressionKind = 0;
    uint32_t HashMultiplier = 0;
};
