#include "Core/Crc.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BRENIL_CRC_FOLDING 1
#endif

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

// Sixteen bytes a step through the slices.
uint32_t SliceUpdate(const uint32_t (*s)[256], uint32_t value, const uint8_t*& p, size_t& length)
{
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
    return value;
}

#ifdef BRENIL_CRC_FOLDING
// Folding with carry-less multiplication. With the first byte's top bit as
// the highest power, sixteen bytes are a polynomial A = H x^64 + L of degree
// below 128, and the CRC of a message is M x^32 mod P. Moving A past the
// next n bits multiplies it by x^n, which modulo P is
// H (x^(n+64) mod P) + L (x^n mod P): two 64 x 32-bit products of degree
// below 95, added to the bytes that follow. Four lanes fold 64 bytes a step;
// at the end they fold into one, whose sixteen bytes (congruent to the
// message so far) go through the slices.

// x^n mod P for the default polynomial.
uint32_t PowerModP(int n)
{
    uint32_t value = 1;
    for (int i = 0; i < n; ++i)
        value = (value & 0x80000000u) ? (value << 1) ^ CrcDefaultPolynomial : value << 1;
    return value;
}

struct FoldConstants
{
    uint64_t By128[2];  // x^128, x^192 mod P: one lane past the next 16 bytes
    uint64_t By512[2];  // x^512, x^576 mod P: four lanes past the next 64 bytes
};

const FoldConstants& GetFoldConstants()
{
    static const FoldConstants constants = {{PowerModP(128), PowerModP(192)}, {PowerModP(512), PowerModP(576)}};
    return constants;
}

__attribute__((target("pclmul,ssse3"))) inline __m128i LoadReversed(const uint8_t* p, __m128i reverse)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

__attribute__((target("pclmul,ssse3"))) inline __m128i Fold(__m128i lane, __m128i constants, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// Takes whole 64-byte blocks (at least one) from p; returns the CRC after them.
__attribute__((target("pclmul,ssse3"))) uint32_t FoldUpdate(const uint32_t (*s)[256], uint32_t crc,
                                                              const uint8_t*& p, size_t& length)
{
    const FoldConstants& k = GetFoldConstants();
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i by128 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.By128));
    const __m128i by512 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.By512));
    // The CRC so far adds to the first four bytes.
    __m128i a = _mm_xor_si128(LoadReversed(p, reverse), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
    __m128i b = LoadReversed(p + 16, reverse);
    __m128i c = LoadReversed(p + 32, reverse);
    __m128i d = LoadReversed(p + 48, reverse);
    p += 64;
    length -= 64;
    for (; length >= 64; length -= 64, p += 64)
    {
        a = Fold(a, by512, LoadReversed(p, reverse));
        b = Fold(b, by512, LoadReversed(p + 16, reverse));
        c = Fold(c, by512, LoadReversed(p + 32, reverse));
        d = Fold(d, by512, LoadReversed(p + 48, reverse));
    }
    a = Fold(a, by128, b);
    a = Fold(a, by128, c);
    a = Fold(a, by128, d);
    for (; length >= 16; length -= 16, p += 16)
        a = Fold(a, by128, LoadReversed(p, reverse));
    alignas(16) uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(a, reverse));
    const uint8_t* q = bytes;
    size_t rest = sizeof(bytes);
    return SliceUpdate(s, 0, q, rest);
}

bool CpuCanFold()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}

const bool CanFold = CpuCanFold();
#endif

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
#ifdef BRENIL_CRC_FOLDING
    if (CanFold && length >= 256)
        value = FoldUpdate(s, value, p, length);
#endif
    value = SliceUpdate(s, value, p, length);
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
