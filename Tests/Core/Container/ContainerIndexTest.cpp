/*
 * Checks ContainerIndex on index bytes built in memory, without container files. IndexBuilder
 * writes a header and its entries, Hash computes the value under which a key is stored, and the
 * tests load the bytes and look paths up with Find. The hash multiplier is set on each index
 * before loading, and entries are added in ascending hash order. Covered are key normalisation,
 * equal hashes, the key length limit and loads that fail.
 */
#include <gtest/gtest.h>

#include "Core/Container/ContainerIndex.h"
#include "Core/Container/MurmurHash2.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Index bytes for unit checks of the lookup; the format itself is pinned by the
// Python-written containers of the mount point tests.
struct IndexBuilder
{
    std::vector<uint8_t> Bytes;
    explicit IndexBuilder(uint32_t count, uint32_t seed, uint8_t kind = 1)
    {
        // The header takes 11 bytes: two zero bytes, the compression kind, then count and seed
        // with 4 bytes each. The count is written as given and need not match the entries added.
        Bytes = {0, 0, kind};
        Put(count);
        Put(seed);
    }
    void Put(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // One entry takes 17 bytes: four little-endian 32-bit fields and the flag byte.
    void Entry(uint32_t hash, uint32_t stored, uint32_t size, uint32_t offset, uint8_t compressed)
    {
        Put(hash);
        Put(stored);
        Put(size);
        Put(offset);
        Bytes.push_back(compressed);
    }
};

// Takes the key as stored, lower-cased and without the leading separator; it changes neither
// itself.
uint32_t Hash(const char* key, uint32_t seed)
{
    return MurmurHash2(key, static_cast<uint32_t>(std::strlen(key)), seed, MURMURHASH2_MULTIPLIER);
}
}  // namespace

TEST(ContainerIndex, FindsLowerCasedKeysBehindTheSeparator)
{
    const uint32_t seed = 0x9E3779B9;
    std::vector<std::pair<uint32_t, uint32_t>> hashes = {{Hash("a/b.txt", seed), 1}, {Hash("c.bin", seed), 2}};
    // The order of the two hashes depends on the seed, not on the names, so it is sorted here. The
    // second member travels along and becomes the offset, 100 or 200, which tells the entries
    // apart.
    std::sort(hashes.begin(), hashes.end());
    IndexBuilder builder(2, seed);
    for (const auto& h : hashes)
        builder.Entry(h.first, 10, 20, h.second * 100, 1);
    ContainerIndex index;
    index.SetHashMultiplier(MURMURHASH2_MULTIPLIER);
    ASSERT_TRUE(index.LoadFromMemory(builder.Bytes.data(), builder.Bytes.size(), 1000, "unit"));
    EXPECT_EQ(index.GetEntryCount(), 2u);
    EXPECT_EQ(index.GetCompressionKind(), 1);
    EXPECT_EQ(index.GetSeed(), seed);

    ContainerIndexEntry entry;
    ASSERT_TRUE(index.Find("/A/B.TXT", entry));
    EXPECT_EQ(entry.Offset, 100u);
    EXPECT_EQ(entry.StoredSize, 10u);
    EXPECT_EQ(entry.Size, 20u);
    EXPECT_EQ(entry.Compressed, 1);
    ASSERT_TRUE(index.Find("/c.bin", entry));
    EXPECT_EQ(entry.Offset, 200u);
    EXPECT_FALSE(index.Find("/a/b.tx", entry));
    EXPECT_FALSE(index.Find("", entry));
}

TEST(ContainerIndex, EqualHashesAnswerTheFirstEntry)
{
    const uint32_t h = Hash("same", 0);
    IndexBuilder builder(3, 0);
    // A smaller hash in front makes the first match the middle entry, so an answer of 11 is not
    // simply the start of the table.
    builder.Entry(h - 1, 0, 0, 0, 0);
    builder.Entry(h, 1, 1, 11, 0);
    builder.Entry(h, 2, 2, 22, 0);
    ContainerIndex index;
    index.SetHashMultiplier(MURMURHASH2_MULTIPLIER);
    ASSERT_TRUE(index.LoadFromMemory(builder.Bytes.data(), builder.Bytes.size(), 100, "unit"));
    ContainerIndexEntry entry;
    ASSERT_TRUE(index.Find("/same", entry));
    EXPECT_EQ(entry.Offset, 11u);
}

TEST(ContainerIndex, OverlongKeysAreNeverFound)
{
    std::string path = "/" + std::string(CONTAINER_MAX_KEY_LENGTH + 1, 'x');
    IndexBuilder builder(1, 0);
    // The key's true hash is in the index, so the length alone can make the lookup fail.
    builder.Entry(Hash(path.c_str() + 1, 0), 0, 0, 0, 0);
    ContainerIndex index;
    index.SetHashMultiplier(MURMURHASH2_MULTIPLIER);
    ASSERT_TRUE(index.LoadFromMemory(builder.Bytes.data(), builder.Bytes.size(), 0, "unit"));
    ContainerIndexEntry entry;
    EXPECT_FALSE(index.Find(path.c_str(), entry));
}

TEST(ContainerIndex, FailedLoadKeepsTheEarlierTable)
{
    IndexBuilder good(1, 0);
    good.Entry(Hash("k", 0), 4, 4, 0, 0);
    ContainerIndex index;
    index.SetHashMultiplier(MURMURHASH2_MULTIPLIER);
    ASSERT_TRUE(index.LoadFromMemory(good.Bytes.data(), good.Bytes.size(), 4, "unit"));

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        uint64_t dataSize;
    };
    IndexBuilder outside(1, 0);
    // The wrapped sum is 0xFFFFFFFE, just below the data size of 0xFFFFFFFF used in the case, so a
    // check in 32 bits would accept this entry.
    outside.Entry(1, 0xFFFFFFFF, 1, 0xFFFFFFFF, 0);  // offset + size wraps in 32 bits
    // Claims 0x7FFFFFFF entries, but only the 11 header bytes follow.
    IndexBuilder huge(0x7FFFFFFF, 0);
    const Case cases[] = {
        {"empty", {}, 100},
        {"header cut", std::vector<uint8_t>(good.Bytes.begin(), good.Bytes.begin() + 10), 100},
        {"entry past the data", outside.Bytes, 0xFFFFFFFFull},
        {"count without entries", huge.Bytes, 100},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(index.LoadFromMemory(c.bytes.data(), c.bytes.size(), c.dataSize, "unit")) << c.what;
        testing::internal::GetCapturedStderr();
    }
    // After four refused loads the first table must still answer, with its own count.
    ContainerIndexEntry entry;
    EXPECT_TRUE(index.Find("/k", entry));
    EXPECT_EQ(index.GetEntryCount(), 1u);
}
