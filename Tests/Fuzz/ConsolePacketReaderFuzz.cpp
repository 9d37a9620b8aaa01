// Bytes from a console tool, received in chunks of the sizes the input picks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/ConsoleConnection.h"

namespace
{
bool Check(void*, const uint8_t* packet, uint32_t size)
{
    if (size < 3 || size > ConsolePacketReader::MAX_PACKET_SIZE)
        std::abort();
    const uint32_t field = packet[0] | (packet[1] << 8);
    if (field != size)
        std::abort();
    return packet[2] != 2;  // a disconnect ends the stream
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ConsolePacketReader reader;
    reader.Reset();
    size_t offset = 0;
    while (offset < size)
    {
        // The first byte of each step chooses the chunk length.
        const size_t want = 1 + data[offset] * 17;
        ++offset;
        size_t n = size - offset;
        if (n > want)
            n = want;
        if (n > reader.GetFreeSize())
            n = reader.GetFreeSize();
        std::memcpy(reader.GetFreeSpace(), data + offset, n);
        offset += n;
        if (!reader.Consume(static_cast<uint32_t>(n), &Check, nullptr))
            reader.Reset();
    }
    return 0;
}
