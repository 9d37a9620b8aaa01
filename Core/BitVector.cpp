/*
 * Manages the one heap block of words behind a bit set and converts word arrays to and from hex
 * text. Resize alone allocates, and Assign goes through it before copying. Single-bit access
 * checks the index first, which also keeps an empty set's null Words from being read. The hex
 * functions are static and work on the caller's arrays.
 */
#include "Core/BitVector.h"

#include <cstring>

#include "Core/Memory.h"

BitVector::~BitVector() { MemoryFree(Words); }

void BitVector::Resize(uint32_t bitCount)
{
    if (bitCount == BitCount)
        return;
    MemoryFree(Words);
    Words = nullptr;
    BitCount = bitCount;
    // Rounds up to whole words: 33 bits give (33 + 31) >> 5 = 2. A count of 0 gives none and
    // leaves Words null.
    const uint32_t count = WordCount(bitCount);
    if (count > 0)
    {
        Words = static_cast<uint32_t*>(CountedMalloc(sizeof(uint32_t) * count));
        std::memset(Words, 0, sizeof(uint32_t) * count);
    }
}

void BitVector::Assign(const BitVector& other)
{
    // Keeps memcpy below from getting the same block as source and target.
    if (this == &other)
        return;
    Resize(other.BitCount);
    if (BitCount > 0)
        std::memcpy(Words, other.Words, sizeof(uint32_t) * WordCount(BitCount));
}

bool BitVector::Get(uint32_t index) const
{
    if (!BR_CHECK(index < BitCount))
        return false;
    // Index 37 reads word 1, bit 5.
    return (Words[index >> 5] >> (index & 31)) & 1u;
}

void BitVector::Set(uint32_t index)
{
    if (!BR_CHECK(index < BitCount))
        return;
    Words[index >> 5] |= 1u << (index & 31);
}

void BitVector::Clear(uint32_t index)
{
    if (!BR_CHECK(index < BitCount))
        return;
    Words[index >> 5] &= ~(1u << (index & 31));
}

void BitVector::ClearAll()
{
    if (BitCount > 0)
        std::memset(Words, 0, sizeof(uint32_t) * WordCount(BitCount));
}

bool BitVector::operator==(const BitVector& other) const
{
    if (BitCount != other.BitCount)
        return false;
    const uint32_t count = WordCount(BitCount);
    for (uint32_t i = 0; i < count; ++i)
        if (Words[i] != other.Words[i])
            return false;
    return true;
}

void BitVector::ToHexString(const uint32_t* words, int size, char* buf, int bufLen)
{
    static const char Digits[] = "0123456789ABCDEF";
    // Compared in 64 bits, because 8 * size can overflow an int. The strict > leaves room for the
    // terminator: 2 words need 17 characters.
    const bool fits = size >= 0 && bufLen > 0 && static_cast<uint64_t>(bufLen) > 8 * static_cast<uint64_t>(size);
    if (!AssertionCheck(fits, "(unsigned)bufLen>8*size", __FILE__, __LINE__))
    {
        if (buf && bufLen > 0)
            buf[0] = 0;
        return;
    }
    char* out = buf;
    // The word 0x1A becomes "A1000000".
    for (int w = 0; w < size; ++w)
        for (int nibble = 0; nibble < 8; ++nibble)
            *out++ = Digits[(words[w] >> (4 * nibble)) & 0xF];
    *out = 0;
}

bool BitVector::FromHexString(uint32_t* words, int size, const char* text)
{
    // "A1000000" gives back 0x1A. Text after the last word's digits is not looked at, and a size
    // of 0 succeeds without reading.
    for (int w = 0; w < size; ++w)
    {
        words[w] = 0;
        for (int nibble = 0; nibble < 8; ++nibble)
        {
            // Stops at the terminator, so it never reads past the text.
            const char c = text[8 * w + nibble];
            uint32_t value;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else
                return false;
            words[w] |= value << (4 * nibble);
        }
    }
    return true;
}
