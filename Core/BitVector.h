// BitVector: resizable bit set in 32-bit words (bit i in word i >> 5 at
// position i & 31), with the hexadecimal text form of word arrays. Bits of the
// last word beyond BitCount stay clear, so comparisons compare whole words.
#pragma once

#include <cstdint>

class BitVector
{
public:
    BitVector() = default;
    explicit BitVector(uint32_t bitCount) { Resize(bitCount); }
    BitVector(const BitVector& other) { Assign(other); }
    BitVector& operator=(const BitVector& other)
    {
        Assign(other);
        return *this;
    }
    ~BitVector();

    // A different count gives fresh words with every bit clear; the same count
    // keeps the bits.
    void Resize(uint32_t bitCount);
    // Reallocates only when the counts differ, then copies all words.
    void Assign(const BitVector& other);

    // Bit access; an index at or past BitCount is reported and touches nothing
    // (reads give false).
    bool Get(uint32_t index) const;
    void Set(uint32_t index);
    void Clear(uint32_t index);
    void Set(uint32_t index, bool value) { value ? Set(index) : Clear(index); }
    void ClearAll();

    uint32_t GetBitCount() const { return BitCount; }
    uint32_t GetWordCount() const { return WordCount(BitCount); }
    const uint32_t* GetWords() const { return Words; }

    bool operator==(const BitVector& other) const;
    bool operator!=(const BitVector& other) const { return !(*this == other); }

    // Each word as 8 uppercase hex digits, least significant nibble first, words
    // in order, then a terminating zero: the buffer must hold 8 * size + 1
    // characters (a shorter one is reported and gets only the terminator).
    static void ToHexString(const uint32_t* words, int size, char* buf, int bufLen);
    // Reads 8 digits per word in the same order (either case). The first other
    // character, the terminator included, ends the parse with false; words read
    // so far keep their values, the current one holds the nibbles read.
    static bool FromHexString(uint32_t* words, int size, const char* text);

    static uint32_t WordCount(uint32_t bitCount) { return (bitCount + 31) >> 5; }

private:
    uint32_t BitCount = 0;
    uint32_t* Words = nullptr;
};
