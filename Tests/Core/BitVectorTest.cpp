/*
 * Checks a bit array kept in 32-bit words, and its hex text form, against values worked out by
 * hand. The first tests go through the object: sizing, single bits, equality and an index out of
 * range. The hex tests call the static converters on plain word arrays. Their buffers and words
 * are filled with junk first, so that what a call wrote can be told from what it left alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/BitVector.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
using TestSupport::Stderr;
}  // namespace

TEST(BitVector, ResizeClearsOnlyWhenTheCountChanges)
{
    BitVector v(40);
    EXPECT_EQ(v.GetWordCount(), 2u);
    v.Set(0);
    v.Set(39);
    EXPECT_TRUE(v.Get(39));
    // Bit 39 is bit 39 - 32 = 7 of the second word, so that word reads 1 << 7 = 0x80.
    EXPECT_EQ(v.GetWords()[1], 0x80u);
    v.Resize(40);
    EXPECT_TRUE(v.Get(0) && v.Get(39));
    // 41 bits still fit two words, yet the changed count alone drops the old bits.
    v.Resize(41);
    EXPECT_FALSE(v.Get(0) || v.Get(39));
    v.Resize(0);
    EXPECT_EQ(v.GetWords(), nullptr);
    EXPECT_EQ(v, BitVector());  // empty equals empty
}

TEST(BitVector, EqualityAndAssign)
{
    BitVector a(33), b(33), c(34);
    a.Set(32);
    EXPECT_NE(a, b);
    b.Set(32);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);  // same words, different counts
    c = a;
    EXPECT_EQ(c.GetBitCount(), 33u);
    EXPECT_EQ(c, a);
    b.Clear(32);
    EXPECT_FALSE(b.Get(32));
}

TEST(BitVector, OutOfRangeBitIsReportedAndUntouched)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"index < BitCount"};
    BitVector v(32);
    const std::string out = Stderr([&] {
        v.Set(32);
        EXPECT_FALSE(v.Get(1000));
        v.Clear(32);
    });
    EXPECT_NE(out.find("(index < BitCount)"), std::string::npos) << out;
    // Bit 32 is one past the end; equality with a fresh vector shows that no stored bit changed.
    EXPECT_EQ(v, BitVector(32));
}

TEST(BitVector, HexTextLeastSignificantNibbleFirst)
{
    const struct
    {
        uint32_t words[2];
        int count;
        const char* text;
    } cases[] = {
        {{15, 0}, 1, "F0000000"},
        {{0xAB, 0}, 1, "BA000000"},
        {{0x12345678, 0xFEDCBA98}, 2, "8765432189ABCDEF"},
        {{0, 0}, 0, ""},
    };
    for (const auto& c : cases)
    {
        char buffer[32];
        std::memset(buffer, 'x', sizeof(buffer));
        // The length passed is the smallest accepted: eight digits a word plus the terminator, so
        // 1 for no words.
        BitVector::ToHexString(c.words, c.count, buffer, 8 * c.count + 1);
        EXPECT_STREQ(buffer, c.text);
        uint32_t back[2] = {0xFFFFFFFF, 0xFFFFFFFF};
        EXPECT_TRUE(BitVector::FromHexString(back, c.count, c.text)) << c.text;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(back[i], c.words[i]) << c.text;
    }
    uint32_t word = 0;
    EXPECT_TRUE(BitVector::FromHexString(&word, 1, "ba000000"));
    EXPECT_EQ(word, 0xABu);
}

TEST(BitVector, HexParseStopsAtFirstNonDigit)
{
    const struct
    {
        const char* text;
        bool ok;
        uint32_t word0, word1;
    } cases[] = {
        {"F000000G", false, 0xF, 0xFFFFFFFF},          // the current word keeps its nibbles
        {"F0000000", false, 0xF, 0},                   // terminator before the second word
        {"F00000001", false, 0xF, 1},                  // short second word
        {"F000000010000000", true, 0xF, 1},
        {"F0000000 0000000", false, 0xF, 0},
    };
    for (const auto& c : cases)
    {
        // A word is cleared when its parsing begins, before a digit is read: one never reached
        // keeps 0xFFFFFFFF, one reached just as the text ends becomes 0.
        uint32_t words[2] = {0xFFFFFFFF, 0xFFFFFFFF};
        EXPECT_EQ(BitVector::FromHexString(words, 2, c.text), c.ok) << c.text;
        EXPECT_EQ(words[0], c.word0) << c.text;
        EXPECT_EQ(words[1], c.word1) << c.text;
    }
}

TEST(BitVector, HexBufferTooShortIsReportedAndNotOverrun)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"(unsigned)bufLen>8*size"};
    const uint32_t words[2] = {1, 2};
    char buffer[17];
    std::memset(buffer, 'x', sizeof(buffer));
    // Two words need 17 characters; 16 > 8 * 2 is false, so the result is an empty string, not
    // cut-off digits.
    const std::string out = Stderr([&] { BitVector::ToHexString(words, 2, buffer, 16); });
    EXPECT_NE(out.find("((unsigned)bufLen>8*size)"), std::string::npos) << out;
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 'x');
}
