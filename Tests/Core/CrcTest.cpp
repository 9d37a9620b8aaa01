/*
 * Checks the CRC functions and their table against fixed values, against the output of a Python
 * script and against each other. A CRC can be carried on: Crc32 gives the value of a first run of
 * bytes, and Crc32Update extends that value in place by the next run. Several tests split a buffer
 * this way and expect the value of the whole. Crc32UpdatePlain is the byte-wise yardstick for
 * Crc32Update.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Crc.h"
#include "Support/TestFiles.h"

namespace
{
// Runs the independent Python reference and returns its output lines.
std::vector<std::string> RunReference(const std::string& arguments)
{
    std::vector<std::string> lines;
    int status = 0;
    const std::string current = TestSupport::RunTestScript("crc_reference.py", arguments, &status);
    // With a status of -1 no lines come back, and the callers then stop at their check of the line
    // count.
    if (status == -1)
        return lines;
    EXPECT_EQ(status, 0) << "crc_reference.py " << arguments;
    std::istringstream in(current);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    // A lone "-" stands for an empty buffer.
    if (hex == "-")
        return bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}
}  // namespace

TEST(Crc, CheckValues)
{
    const struct
    {
        const char* text;
        uint32_t crc;
    } cases[] = {
        {"123456789", 0x89A1897F},
        {"abc", 0x2C17398C},
        {"", 0},
    };
    const CrcTable& table = GetDefaultCrcTable();
    EXPECT_EQ(table.Polynomial, 0x04C11DB7u);
    for (const auto& c : cases)
    {
        EXPECT_EQ(Crc32(table, c.text, std::strlen(c.text)), c.crc) << c.text;
        EXPECT_TRUE(Crc32Check(table, c.text, std::strlen(c.text), c.crc)) << c.text;
        // One flipped bit in the expected value must be refused, which a check that accepts
        // everything would not do.
        EXPECT_FALSE(Crc32Check(table, c.text, std::strlen(c.text), c.crc ^ 1)) << c.text;
    }
}

TEST(Crc, UpdateContinuesOverEverySplit)
{
    const char* text = "123456789";
    const CrcTable& table = GetDefaultCrcTable();
    // Splits 0 and 9 leave one of the runs empty: Crc32 over nothing gives 0, and an update by
    // nothing must not change the value.
    for (size_t split = 0; split <= 9; ++split)
    {
        uint32_t crc = Crc32(table, text, split);
        Crc32Update(table, crc, text + split, 9 - split);
        EXPECT_EQ(crc, 0x89A1897Fu) << "split " << split;
    }
}

TEST(Crc, TableInitOwnTableAndSamePolynomialKeepsIt)
{
    CrcTable table;
    // Init builds only when the polynomial differs from the one held, so this also shows that a
    // new table does not already claim this one.
    table.Init(0x04C11DB7);
    EXPECT_EQ(std::memcmp(table.Entries, GetDefaultCrcTable().Entries, sizeof(table.Entries)), 0);
    // Same polynomial again: not rebuilt, so a marked entry survives.
    table.Entries[7] = 0xDEADBEEF;
    table.Init(0x04C11DB7);
    EXPECT_EQ(table.Entries[7], 0xDEADBEEFu);
    // Forcing a build by clearing the polynomial first.
    table.Polynomial = 0;
    table.Init(0x04C11DB7);
    EXPECT_EQ(table.Entries[7], GetDefaultCrcTable().Entries[7]);
}

TEST(Crc, TableMatchesIndependentReference)
{
    const std::vector<std::string> lines = RunReference("table");
    // Has to stop the test on a short answer, because the loop reads lines[0] to lines[255].
    ASSERT_EQ(lines.size(), 256u);
    const CrcTable& table = GetDefaultCrcTable();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table.Entries[i], std::stoul(lines[i], nullptr, 16)) << "entry " << i;
}

TEST(Crc, RandomBuffersMatchIndependentReference)
{
    const std::vector<std::string> lines = RunReference("random 48 20240611");
    ASSERT_EQ(lines.size(), 48u);
    const CrcTable& table = GetDefaultCrcTable();
    for (const std::string& line : lines)
    {
        // Each line holds the data in hex, a space, and the expected CRC in hex.
        const size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        const std::vector<uint8_t> data = FromHex(line.substr(0, space));
        const uint32_t expected = static_cast<uint32_t>(std::stoul(line.substr(space + 1), nullptr, 16));
        EXPECT_EQ(Crc32(table, data.data(), data.size()), expected) << "length " << data.size();
        // The same bytes in two runs give the same CRC.
        uint32_t crc = Crc32(table, data.data(), data.size() / 3);
        // The first run is a third, rounded down: 10 bytes split into 3 and 7, and fewer than 3
        // bytes start with an empty run.
        Crc32Update(table, crc, data.data() + data.size() / 3, data.size() - data.size() / 3);
        EXPECT_EQ(crc, expected) << "length " << data.size();
    }
}

TEST(Crc, SlicedFormMatchesTheByteWiseFormAtEveryLengthAndAlignment)
{
    // Random bytes, read from each of sixteen alignments at every length up
    // to 4096, and continued from a CRC that is not zero.
    std::vector<uint8_t> buffer(4096 + 16);
    // The fixed start value gives the same bytes on each run. Bits 23 to 30 are taken because the
    // low bits of such a generator repeat after a short period.
    uint32_t state = 0x1234567u;
    for (uint8_t& byte : buffer)
    {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 23);
    }
    const CrcTable& table = GetDefaultCrcTable();
    int mismatches = 0;
    for (size_t length = 0; length <= 4096; ++length)
        for (size_t alignment = 0; alignment < 16; ++alignment)
        {
            // The 16 spare bytes keep this in bounds: alignment 15 with length 4096 ends at 4111
            // of 4112.
            const uint8_t* data = buffer.data() + alignment;
            // Multiplying by an odd number and keeping 32 bits gives each length its own start
            // value; only length 0 starts from 0.
            uint32_t plain = static_cast<uint32_t>(length * 2654435761u);
            uint32_t sliced = plain;
            Crc32UpdatePlain(table, plain, data, length);
            Crc32Update(table, sliced, data, length);
            // Reports the first five mismatches but goes on counting, since 4097 lengths at 16
            // alignments make 65552 cases that could flood the log.
            if (plain != sliced && ++mismatches <= 5)
                ADD_FAILURE() << "length " << length << " alignment " << alignment;
        }
    EXPECT_EQ(mismatches, 0);

    // Another polynomial takes the byte-wise path through its own table.
    CrcTable other;
    other.Init(0x1EDC6F41u);
    uint32_t plain = 0, sliced = 0;
    Crc32UpdatePlain(other, plain, buffer.data(), 1000);
    Crc32Update(other, sliced, buffer.data(), 1000);
    EXPECT_EQ(plain, sliced);
    // Rules out that both functions used the default table, which would also make them agree.
    EXPECT_NE(sliced, Crc32(table, buffer.data(), 1000));
}
