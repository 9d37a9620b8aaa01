/*
 * Checks MurmurHash2 against a table of keys, seeds and hashes printed by a Python script, then
 * checks that the length, the seed and the multiplier each change the result.
 */
#include <gtest/gtest.h>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/Container/MurmurHash2.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace ContainerTestSupport;

namespace
{
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    // The bound i + 1 < size skips an unpaired last digit: "0aff" gives 0x0a and 0xff, and an
    // empty string gives no bytes.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}
}  // namespace

TEST(MurmurHash2, AgreesWithTheReferenceAlgorithmForManyKeysAndSeeds)
{
    // Keys of length 0 to 40 (every tail length), each with its own random seed.
    std::istringstream table(RunCommand(Script("container_fixture.py") + " murmur 20240611 600"));
    uint32_t seed = 0;
    std::string hex;
    uint32_t expected = 0;
    int checked = 0;
    while (table >> seed >> hex >> expected)
    {
        // A zero-length key arrives as "-", since >> skips blanks and could not read an empty
        // column.
        if (hex == "-")
            hex.clear();
        const std::vector<uint8_t> key = FromHex(hex);
        EXPECT_EQ(MurmurHash2(key.data(), static_cast<uint32_t>(key.size()), seed, MURMURHASH2_MULTIPLIER), expected)
            << "key " << hex << " seed " << seed;
        ++checked;
    }
    // The loop also ends at the first row that does not parse, so the count catches missing or cut
    // output.
    EXPECT_EQ(checked, 600);
}

TEST(MurmurHash2, TailBytesAndMultiplierMatter)
{
    const char* key = "scripts/main.lua";
    const uint32_t full = MurmurHash2(key, 16, 0, MURMURHASH2_MULTIPLIER);
    EXPECT_NE(full, MurmurHash2(key, 15, 0, MURMURHASH2_MULTIPLIER));
    EXPECT_NE(full, MurmurHash2(key, 16, 1, MURMURHASH2_MULTIPLIER));
    EXPECT_NE(full, MurmurHash2(key, 16, 0, 0x5BD1E997));
    EXPECT_EQ(MurmurHash2("", 0, 0, MURMURHASH2_MULTIPLIER), 0u);
}
