#include "Core/Crc.h"

void CrcTable::Init(uint32_t polynomial)
{
    if (Polynomial == polynomial)
        return;
    Polynomial = polynomial;
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t value = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) ? (value << 1) ^ polynomial : value << 1;
        Entries[i] = value;
    }
}

namespace
{
CrcTable BuildDefaultTable()
{
    CrcTable table;
    table.Init(CrcDefaultPolynomial);
    return table;
}

// Built at program start as well, so the first user pays nothing.
[[maybe_unused]] const CrcTable& DefaultTableAtStart = GetDefaultCrcTable();
}  // namespace

const CrcTable& GetDefaultCrcTable()
{
    static const CrcTable table = BuildDefaultTable();
    return table;
}

void Crc32Update(const CrcTable& table, uint32_t& crc, const void* data, size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const uint32_t* entries = table.Entries;
    uint32_t value = crc;
    for (size_t i = 0; i < length; ++i)
        value = entries[(value >> 24) ^ bytes[i]] ^ (value << 8);
    crc = value;
}

uint32_t Crc32(const CrcTable& table, const void* data, size_t length)
{
    uint32_t crc = 0;
    Crc32Update(table, crc, data, length);
    return crc;
}

bool Crc32Check(const CrcTable& table, const void* data, size_t length, uint32_t expected)
{
    return Crc32(table, data, length) == expected;
}
