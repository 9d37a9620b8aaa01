// Container index loader and lookups over arbitrary bytes.
#include "Core/Container/ContainerIndex.h"
#include "Core/Container/MurmurHash2.h"
#include "Core/GameConsole.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first four bytes give the data file size the entries must fit; the
    // rest is the index file.
    if (size < 4)
        return 0;
    uint32_t dataFileSize = 0;
    std::memcpy(&dataFileSize, data, 4);
    ContainerIndex index;
    index.SetHashMultiplier(MURMURHASH2_MULTIPLIER);
    if (!index.LoadFromMemory(data + 4, size - 4, dataFileSize, "fuzz"))
        return 0;

    // Every accepted entry lies inside the data file and the table is sorted.
    for (uint32_t i = 0; i < index.GetEntryCount(); ++i)
    {
        const ContainerIndexEntry& entry = index.GetEntry(i);
        if (uint64_t(entry.Offset) + entry.StoredSize > dataFileSize)
            __builtin_trap();
        if (i && entry.Hash < index.GetEntry(i - 1).Hash)
            __builtin_trap();
    }
    static const char* const keys[] = {"", "/", "/a", "/Scripts/Main.lua", "/common/l01n.bin"};
    for (const char* key : keys)
    {
        ContainerIndexEntry entry;
        if (index.Find(key, entry) && uint64_t(entry.Offset) + entry.StoredSize > dataFileSize)
            __builtin_trap();
    }
    return 0;
}
