#include "Core/Crc.h"

#include <cstring>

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

// Slicing by 16 for the default polynomial: Slices[k][b] is the CRC of byte
// b followed by k zero bytes, so sixteen bytes fold into the CRC with sixteen
// independent lookups instead of a chain of sixteen.
constexpr int SLICES = 16;
struct SliceTables
{
    uint32_t Slices[SLICES][256];
};

SliceTables BuildSlices(const CrcTable& table)
{
    SliceTables s;
    for (int i = 0; i < 256; ++i)
        s.Slices[0][i] = table.Entries[i];
    for (int k = 1; k < SLICES; ++k)
        for (int i = 0; i < 256; ++i)
        {
            const uint32_t previous = s.Slices[k - 1][i];
            s.Slices[k][i] = (previous << 8) ^ table.Entries[previous >> 24];
        }
    return s;
}

const SliceTables& DefaultSlices()
{
    static const SliceTables slices = BuildSlices(GetDefaultCrcTable());
    return slices;
}

inline uint32_t LoadBigU32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return __builtin_bswap32(value);
}

// Built at program start as well, so the first user pays nothing.
[[maybe_unused]] const CrcTable& DefaultTableAtStart = GetDefaultCrcTable();
[[maybe_unused]] const SliceTables& DefaultSlicesAtStart = DefaultSlices();
}  // namespace

const CrcTable& GetDefaultCrcTable()
{
    static const CrcTable table = BuildDefaultTable();
    return table;
}

void Crc32UpdatePlain(const CrcTable& table, uint32_t& crc, const void* data, size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const uint32_t* entries = table.Entries;
    uint32_t value = crc;
    for (size_t i = 0; i < length; ++i)
        value = entries[(value >> 24) ^ bytes[i]] ^ (value << 8);
    crc = value;
}

void Crc32Update(const CrcTable& table, uint32_t& crc, const void* data, size_t length)
{
    // Other polynomials, and short runs where the slices do not pay off, go
    // byte by byte.
    if (table.Polynomial != CrcDefaultPolynomial || length < 64)
    {
        Crc32UpdatePlain(table, crc, data, length);
        return;
    }
    const uint32_t(*s)[256] = DefaultSlices().Slices;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t value = crc;
    for (; length >= SLICES; length -= SLICES, p += SLICES)
    {
        // The CRC's four bytes combine with the first four data bytes; the
        // other twelve are looked up as they are. Words are read whole and
        // taken apart in registers.
        const uint32_t a = value ^ LoadBigU32(p);
        const uint32_t b = LoadBigU32(p + 4);
        const uint32_t c = LoadBigU32(p + 8);
        const uint32_t d = LoadBigU32(p + 12);
        value = s[15][a >> 24] ^ s[14][(a >> 16) & 0xFF] ^ s[13][(a >> 8) & 0xFF] ^ s[12][a & 0xFF] ^
                s[11][b >> 24] ^ s[10][(b >> 16) & 0xFF] ^ s[9][(b >> 8) & 0xFF] ^ s[8][b & 0xFF] ^
                s[7][c >> 24] ^ s[6][(c >> 16) & 0xFF] ^ s[5][(c >> 8) & 0xFF] ^ s[4][c & 0xFF] ^
                s[3][d >> 24] ^ s[2][(d >> 16) & 0xFF] ^ s[1][(d >> 8) & 0xFF] ^ s[0][d & 0xFF];
    }
    const uint32_t* entries = s[0];
    for (; length; --length, ++p)
        value = entries[(value >> 24) ^ *p] ^ (value << 8);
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
