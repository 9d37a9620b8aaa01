/*
 * Patches a buffer in place from a stream of skip and copy runs, clamping each run to the space
 * and bytes left.
 */
#include "Engine/UI/PatchStreamReader.h"

#include "Core/FileSystem.h"

uint32_t PatchStreamReader(uint8_t* destination, uint32_t size, FileReader& reader)
{
    // The size counts from the start of the file, so the reader must be positioned there.
    const uint32_t total = reader.GetSize();
    uint8_t word[4] = {0, 0, 0, 0};
    if (!reader.Read(word, sizeof(word)))
        return 0;
    const uint32_t header = word[0] | (word[1] << 8) | (word[2] << 16) | (static_cast<uint32_t>(word[3]) << 24);
    uint32_t remaining = total > 4 ? total - 4 : 0;
    if (size == 0 || !destination || remaining == 0)
        return header;
    uint32_t position = 0;
    while (position < size && remaining >= 4)
    {
        uint8_t run[4];
        if (!reader.Read(run, sizeof(run)))
            break;
        remaining -= 4;
        const uint32_t room = size - position;
        uint32_t skip = run[0] | (run[1] << 8);
        uint32_t count = run[2] | (run[3] << 8);
        // With 4 bytes of room, skip 3 and count 5 become 3 and 1. Any cut exhausts the
        // destination or the stream, so the loop ends before leftover bytes could be taken for a
        // run.
        skip = skip < room ? skip : room;
        count = count < room - skip ? count : room - skip;
        count = count < remaining ? count : remaining;
        if (count && !reader.Read(destination + position + skip, count))
            break;
        position += skip + count;
        remaining -= count;
    }
    return header;
}
