/*
 * Checks the order in which a fixed-size block pool hands out memory, and how it reports misuse.
 * The pool behaves as a stack of free blocks: a new pool gives its highest block first, and a
 * freed block is the next one out. The tests use the last block of a fully drained pool as the
 * base address for the others. Blocks have to be returned before a pool is destroyed, since its
 * destructor reports those still out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/FixedSizeBlockMemoryPool.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
using TestSupport::Stderr;

// Turns an address into a block number, given the address of block 0: with 32-byte blocks, 96
// bytes past the first is block 3. The division rounds down, so a misaligned address would pass
// for the block it lies in.
int BlockIndex(FixedSizeBlockMemoryPool& pool, void* first, void* block)
{
    return static_cast<int>((static_cast<char*>(block) - static_cast<char*>(first)) / pool.GetBlockSize());
}
}  // namespace

TEST(FixedSizeBlockMemoryPool, HandsOutLastBlockFirstThenNull)
{
    FixedSizeBlockMemoryPool pool(32, 4);
    void* blocks[4];
    for (void*& b : blocks)
    {
        b = pool.Allocate();
        ASSERT_NE(b, nullptr);
        // The caller owns all 32 bytes. Filling them would destroy any bookkeeping kept inside a
        // block that is out, and the order checked below would break.
        std::memset(b, 0x5A, 32);
    }
    void* first = blocks[3];  // block 0 comes out last
    EXPECT_EQ(BlockIndex(pool, first, blocks[0]), 3);
    EXPECT_EQ(BlockIndex(pool, first, blocks[1]), 2);
    EXPECT_EQ(BlockIndex(pool, first, blocks[2]), 1);
    EXPECT_EQ(pool.Allocate(), nullptr);
    pool.Free(blocks[1]);
    EXPECT_EQ(pool.Allocate(), blocks[1]);
    for (void* b : blocks)
        pool.Free(b);
    EXPECT_EQ(pool.GetAvailableBlocks(), 4u);
}

// Each bad free is reported and leaves the pool exactly as it was.
TEST(FixedSizeBlockMemoryPool, BadFreesAreReportedAndRefused)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "block>=MemoryPool && block<MemoryPool+BlockSize*BlockCount && AvailableBlocks<BlockCount",
        "offset%BlockSize==0"};
    const char* rangeText = "block>=MemoryPool && block<MemoryPool+BlockSize*BlockCount && AvailableBlocks<BlockCount";
    struct Case
    {
        const char* name;
        int offset;  // bytes from the first block; INT32_MIN for an outside pointer
        bool fullPool;
        const char* text;
    } cases[] = {
        {"misaligned", 33, false, "offset%BlockSize==0"},
        {"past the end", 4 * 32, false, rangeText},
        {"before the start", -32, false, rangeText},
        {"into a full pool", 0, true, rangeText},
    };
    for (const Case& c : cases)
    {
        FixedSizeBlockMemoryPool pool(32, 4);
        void* blocks[4];
        for (void*& b : blocks)
            b = pool.Allocate();
        char* first = static_cast<char*>(blocks[3]);
        pool.Free(blocks[0]);
        pool.Free(blocks[2]);  // two out, two available
        if (c.fullPool)
        {
            pool.Free(blocks[1]);
            pool.Free(blocks[3]);
        }
        const uint32_t available = pool.GetAvailableBlocks();
        const std::string out = Stderr([&] { pool.Free(first + c.offset); });
        EXPECT_NE(out.find(c.text), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(pool.GetAvailableBlocks(), available) << c.name;
        if (!c.fullPool)
        {
            // The stack is intact: the two free blocks come out, then nothing.
            EXPECT_EQ(pool.Allocate(), blocks[2]) << c.name;
            EXPECT_EQ(pool.Allocate(), blocks[0]) << c.name;
            EXPECT_EQ(pool.Allocate(), nullptr) << c.name;
            for (void* b : blocks)
                pool.Free(b);
        }
    }
}

TEST(FixedSizeBlockMemoryPool, OversizedCountIsCappedAndBlocksOutAreReported)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"AvailableBlocks==BlockCount", "BlockCount<=0xFFFF"};
    FixedSizeBlockMemoryPool* pool = nullptr;
    // 0x10001 is 65537, two more than the limit of 65535. Blocks of one byte keep the pool small.
    std::string out = Stderr([&] { pool = new FixedSizeBlockMemoryPool(1, 0x10001); });
    EXPECT_NE(out.find("(BlockCount<=0xFFFF)"), std::string::npos) << out;
    EXPECT_EQ(pool->GetBlockCount(), 0xFFFFu);
    char* last = static_cast<char*>(pool->Allocate());
    *last = 1;
    out = Stderr([&] { delete pool; });
    EXPECT_NE(out.find("(AvailableBlocks==BlockCount)"), std::string::npos) << out;
}
