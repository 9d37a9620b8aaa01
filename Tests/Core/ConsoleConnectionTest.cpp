/*
 * Drives ConsolePacketReader with hand-built byte streams and checks how it cuts them into
 * packets. Packet encodes one packet, Feed copies the stream piece by piece into the reader's own
 * buffer, and Collect receives what Consume hands out and may refuse it. The table test repeats
 * each stream in chunks of 1, 7 and 4096 bytes, so the result must not depend on where the stream
 * was cut.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/ConsoleConnection.h"

namespace
{
// The size field is little-endian and counts its own two bytes and the type byte: "ab" gives 5,
// sent as 05 00. A sizeField of 0 or more replaces that value, so a test can announce a false
// length.
std::string Packet(uint8_t type, const std::string& data, int sizeField = -1)
{
    const uint32_t size = sizeField >= 0 ? static_cast<uint32_t>(sizeField) : static_cast<uint32_t>(data.size() + 3);
    std::string packet = {static_cast<char>(size & 0xFF), static_cast<char>(size >> 8), static_cast<char>(type)};
    return packet + data;
}

struct Collected
{
    std::vector<std::string> packets;
    bool refuseType7 = true;
};

bool Collect(void* context, const uint8_t* packet, uint32_t size)
{
    // The data is stored before the verdict, so a refused type 7 still appears in packets, as {""}
    // in the last case.
    Collected& collected = *static_cast<Collected*>(context);
    collected.packets.emplace_back(reinterpret_cast<const char*>(packet) + 3, size - 3);
    return !(collected.refuseType7 && packet[2] == 7);
}

// Feeds the stream in chunks of the given size; returns the packets' data and
// whether the stream stayed readable.
bool Feed(const std::string& stream, size_t chunk, Collected& collected)
{
    ConsolePacketReader reader;
    size_t offset = 0;
    while (offset < stream.size())
    {
        size_t n = std::min({chunk, stream.size() - offset, static_cast<size_t>(reader.GetFreeSize())});
        std::memcpy(reader.GetFreeSpace(), stream.data() + offset, n);
        offset += n;
        if (!reader.Consume(static_cast<uint32_t>(n), &Collect, &collected))
            return false;
    }
    return true;
}
}  // namespace

TEST(ConsolePacketReader, SplitsTheStreamByTheSizeField)
{
    struct Case
    {
        const char* name;
        std::string stream;
        bool readable;
        std::vector<std::string> packets;
    };
    // 4093 data bytes plus the header make 4096, the largest size delivered; 4094 make 4097, which
    // is skipped while the stream stays readable.
    const Case cases[] = {
        {"two packets", Packet(1, "ab") + Packet(15, "xyz"), true, {"ab", "xyz"}},
        {"empty packet", Packet(13, ""), true, {""}},
        {"largest packet", Packet(1, std::string(4093, 'L')), true, {std::string(4093, 'L')}},
        {"oversized skipped", Packet(1, std::string(4094, 'O')) + Packet(1, "next"), true, {"next"}},
        {"5000 bytes skipped", Packet(1, std::string(4997, 'B')) + Packet(1, "after"), true, {"after"}},
        {"size below header", Packet(1, "ab") + Packet(1, "zz", 2) + Packet(1, "lost"), false, {"ab"}},
        {"size zero", Packet(1, "", 0), false, {}},
        {"size larger than the data", Packet(1, "short", 4000), true, {}},
        {"refused packet", Packet(7, "") + Packet(1, "lost"), false, {""}},
    };
    for (const Case& c : cases)
        for (size_t chunk : {size_t(1), size_t(7), size_t(4096)})
        {
            Collected collected;
            EXPECT_EQ(Feed(c.stream, chunk, collected), c.readable) << c.name << " chunk " << chunk;
            EXPECT_EQ(collected.packets, c.packets) << c.name << " chunk " << chunk;
        }
}
