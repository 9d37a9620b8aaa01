#include "Core/Container/ContainerIndex.h"

#include "Core/ByteOrder.h"
#include "Core/Container/DecompressionContext.h"
#include "Core/Container/MurmurHash2.h"
#include "Core/GameConsole.h"
#include "Core/InputStream.h"

#include <cstdio>

bool ContainerIndex::Load(const char* path, uint64_t dataFileSize)
{
    FILE* file = path ? OpenRegularFileForReading(path) : nullptr;
    if (!file)
        return false;
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        const long size = std::ftell(file);
        std::rewind(file);
        if (size < 0)
        {
            GameConsole::PrintErrorChannel10("Cannot read index file %s", path);
        }
        else if (static_cast<uint64_t>(size) < CONTAINER_INDEX_HEADER_SIZE ||
                 (static_cast<uint64_t>(size) - CONTAINER_INDEX_HEADER_SIZE) / CONTAINER_INDEX_ENTRY_SIZE > 0x7FFFFFFFu)
        {
            GameConsole::PrintErrorChannel10("Index file %s has a wrong size (%ld bytes)", path, size);
        }
        else
        {
            DynArray<uint8_t> bytes;
            bytes.Resize(static_cast<int>(size));
            if (size > 0 && std::fread(bytes.GetData(), 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
                GameConsole::PrintErrorChannel10("Cannot read index file %s", path);
            else
                ok = LoadFromMemory(bytes.GetData(), static_cast<size_t>(size), dataFileSize, path);
        }
    }
    std::fclose(file);
    return ok;
}

bool ContainerIndex::LoadFromMemory(const uint8_t* data, size_t size, uint64_t dataFileSize, const char* name)
{
    if (!name)
        name = "";
    if (!data || size < CONTAINER_INDEX_HEADER_SIZE)
    {
        GameConsole::PrintErrorChannel10("Index file %s has a wrong size (%zu bytes)", name, size);
        return false;
    }
    if (data[0] != 0)
    {
        GameConsole::PrintErrorChannel10("wrong index file version");
        return false;
    }
    const uint32_t count = LoadLittleU32(data + 3);
    const uint64_t expected =
        CONTAINER_INDEX_HEADER_SIZE + static_cast<uint64_t>(count) * CONTAINER_INDEX_ENTRY_SIZE;
    if (expected != size || count > 0x7FFFFFFFu)
    {
        GameConsole::PrintErrorChannel10("Index file %s has a wrong size (%zu bytes for %u entries)", name, size,
                                         count);
        return false;
    }

    DynArray<ContainerIndexEntry> entries;
    entries.Resize(static_cast<int>(count));
    DynArray<uint32_t> hashes;
    hashes.Resize(static_cast<int>(count));
    const uint8_t* p = data + CONTAINER_INDEX_HEADER_SIZE;
    for (uint32_t i = 0; i < count; ++i, p += CONTAINER_INDEX_ENTRY_SIZE)
    {
        ContainerIndexEntry& entry = entries[static_cast<int>(i)];
        entry.Hash = LoadLittleU32(p);
        entry.StoredSize = LoadLittleU32(p + 4);
        entry.Size = LoadLittleU32(p + 8);
        entry.Offset = LoadLittleU32(p + 12);
        entry.Compressed = p[16];
        hashes[static_cast<int>(i)] = entry.Hash;
        if (static_cast<uint64_t>(entry.Offset) + entry.StoredSize > dataFileSize)
        {
            GameConsole::PrintErrorChannel10("Index file %s: entry %u lies outside its data file", name, i);
            return false;
        }
        // The raw size is what a reader allocates: a plain entry holds no more
        // than its stored bytes, a compressed one no more than they inflate to.
        const bool inflated = entry.Compressed && data[2] != CONTAINER_COMPRESSION_NONE;
        const uint64_t rawLimit = static_cast<uint64_t>(entry.StoredSize) * (inflated ? MAX_INFLATE_RATIO : 1);
        if (entry.Size > rawLimit)
        {
            GameConsole::PrintErrorChannel10(
                "Index file %s: entry %u (hash 0x%08X) claims a raw size of %u bytes, more than its %u stored bytes %s",
                name, i, entry.Hash, entry.Size, entry.StoredSize,
                inflated ? "can inflate to" : "hold uncompressed");
            return false;
        }
        if (i > 0 && entry.Hash < entries[static_cast<int>(i - 1)].Hash)
        {
            GameConsole::PrintErrorChannel10("Index file %s: entries are not sorted", name);
            return false;
        }
    }

    Entries = std::move(entries);
    Hashes = std::move(hashes);
    Reserved = data[1];
    CompressionKind = data[2];
    Seed = LoadLittleU32(data + 7);
    return true;
}

bool ContainerIndex::Find(const char* path, ContainerIndexEntry& entry) const
{
    if (!path)
        return false;
    // The path keeps its separator; the key starts behind it.
    const char* key = *path ? path + 1 : path;
    char lower[CONTAINER_MAX_KEY_LENGTH + 1];
    uint32_t length = 0;
    for (; key[length]; ++length)
    {
        if (length >= CONTAINER_MAX_KEY_LENGTH)
            return false;
        const char c = key[length];
        lower[length] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    lower[length] = 0;
    return FindKey(lower, length, entry);
}

bool ContainerIndex::FindKey(const char* key, uint32_t keyLength, ContainerIndexEntry& entry) const
{
    const uint32_t hash = MurmurHash2(key, keyLength, Seed, HashMultiplier);
    // First entry whose hash is not below the key's.
    // Branch-free lower bound: the first hash not below the key's.
    const uint32_t* table = Hashes.GetData();
    const int size = Hashes.Size();
    int low = 0;
    if (size > 0)
    {
        const uint32_t* base = table;
        int count = size;
        while (count > 1)
        {
            const int half = count / 2;
            // Both possible next probes are fetched while this one compares.
            __builtin_prefetch(base + half / 2);
            __builtin_prefetch(base + half + half / 2);
            base = (base[half] < hash) ? base + half : base;
            count -= half;
        }
        low = static_cast<int>(base - table) + (*base < hash);
    }
    if (low < size && table[low] == hash)
    {
        entry = Entries[low];
        return true;
    }
    return false;
}
