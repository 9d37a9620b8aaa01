/*
 * Tests a ring allocator that hands out 16-byte aligned blocks together with the generation they
 * belong to. Each successful request moves an offset forward. A request that no longer fits, or a
 * Swap, puts the offset back to the start and raises the generation, which tells old blocks from
 * new ones at the same address. The fixture opens a 1024-byte ring for each test and closes it
 * afterwards, while the last test handles its own buffers to look at the closed and unclosed
 * states.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Engine/Renderer/AnimationBuffer.h"
#include "Support/ExpectedAssertions.h"

namespace
{
class AnimationBufferTest : public ::testing::Test
{
protected:
    void SetUp() override { Buffer.Init(1024); }
    void TearDown() override { Buffer.Close(); }

    // Distance in bytes from the ring's start. It means something just for pointers into the ring
    // while it is open.
    uintptr_t OffsetOf(const void* pointer) const
    {
        return reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(Buffer.GetData());
    }

    AnimationBuffer Buffer;
};

TEST_F(AnimationBufferTest, AllocationsAreRoundedTo16AndAligned)
{
    struct Case
    {
        uint32_t bytes;
        uint32_t offset;  // where the block starts
        uint32_t next;    // offset after it
    };
    // The rows share one ring, so each offset is the next value of the row before. 17 bytes round
    // up to 32 and move 32 to 64; 84 round to 96 and give 160; 0 bytes succeed and move nothing;
    // 100 round to 112 and give 272.
    const Case cases[] = {{1, 0, 16}, {16, 16, 32}, {17, 32, 64}, {12 * 7, 64, 160}, {0, 160, 160}, {100, 160, 272}};
    for (const Case& c : cases)
    {
        void* pointer = nullptr;
        // Starts at a value the ring does not return here, so the check for 0 proves that Allocate
        // wrote it.
        uint32_t generation = 99;
        ASSERT_TRUE(Buffer.Allocate(c.bytes, pointer, generation)) << c.bytes;
        EXPECT_EQ(OffsetOf(pointer), c.offset) << c.bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % 16, 0u);
        EXPECT_EQ(generation, 0u);
        EXPECT_EQ(Buffer.GetOffset(), c.next);
    }
}

TEST_F(AnimationBufferTest, BlockThatDoesNotFitWrapsIntoANewGeneration)
{
    void* first = nullptr;
    uint32_t generation = 0;
    ASSERT_TRUE(Buffer.Allocate(1000, first, generation));  // 1008 of 1024 bytes
    EXPECT_EQ(generation, 0u);
    void* second = nullptr;
    // 1008 + 16 is 1024, so a block may end exactly at the ring's end without wrapping.
    ASSERT_TRUE(Buffer.Allocate(16, second, generation));  // exactly the last 16
    EXPECT_EQ(OffsetOf(second), 1008u);
    EXPECT_EQ(generation, 0u);
    void* third = nullptr;
    ASSERT_TRUE(Buffer.Allocate(1, third, generation));
    EXPECT_EQ(third, first) << "wrapped to the start";
    EXPECT_EQ(generation, 1u);
    EXPECT_EQ(Buffer.GetOffset(), 16u);
}

TEST_F(AnimationBufferTest, OversizedRequestFailsWithoutChangingAnything)
{
    void* pointer = nullptr;
    uint32_t generation = 0;
    ASSERT_TRUE(Buffer.Allocate(48, pointer, generation));
    const uint32_t offset = Buffer.GetOffset();
    EXPECT_FALSE(Buffer.Allocate(1025, pointer, generation));
    // Adding 15 to this size in 32 bits gives 14, which rounds down to 0 and would pass as an
    // empty request.
    EXPECT_FALSE(Buffer.Allocate(0xFFFFFFFFu, pointer, generation)) << "rounding must not wrap the size";
    // The pointer held the 48-byte block before, so a refused request also clears it.
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(Buffer.GetOffset(), offset);
    EXPECT_EQ(Buffer.GetGeneration(), 0u);
    // The whole ring is still one block.
    EXPECT_TRUE(Buffer.Allocate(1024, pointer, generation));
    // With the offset at 48 the full 1024 bytes do not fit, so the request wraps to the start and
    // opens generation 1.
    EXPECT_EQ(generation, 1u);
}

TEST_F(AnimationBufferTest, SwapStartsOverAndInitKeepsTheRing)
{
    void* pointer = nullptr;
    uint32_t generation = 0;
    Buffer.Allocate(64, pointer, generation);
    Buffer.Swap();
    EXPECT_EQ(Buffer.GetOffset(), 0u);
    EXPECT_EQ(Buffer.GetGeneration(), 1u);
    void* again = nullptr;
    Buffer.Allocate(64, again, generation);
    EXPECT_EQ(again, pointer);
    EXPECT_EQ(generation, 1u);

    const uint8_t* data = Buffer.GetData();
    Buffer.Init(4096);  // a second Init keeps the existing ring and size
    EXPECT_EQ(Buffer.GetData(), data);
    EXPECT_EQ(Buffer.GetSize(), 1024u);
    // The second Init does reset the counters: generation 1 and offset 64 both return to 0.
    EXPECT_EQ(Buffer.GetGeneration(), 0u);
    EXPECT_EQ(Buffer.GetOffset(), 0u);
}

TEST(AnimationBuffer, ClosedBufferRefusesAndIsNotReported)
{
    // Announces the report that the unclosed buffer at the end of the test causes.
    const TestSupport::ExpectedAssertions assertionsExpected{"!Buffer"};
    AnimationBuffer buffer;
    void* pointer = nullptr;
    uint32_t generation = 0;
    EXPECT_FALSE(buffer.Allocate(16, pointer, generation));
    buffer.Init(256);
    buffer.Close();
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_FALSE(buffer.Allocate(16, pointer, generation));
    testing::internal::CaptureStderr();
    {
        // The inner scope destroys the buffer without a Close, so its report is written before the
        // captured output is read.
        AnimationBuffer leaked;
        leaked.Init(64);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("!Buffer"), std::string::npos);
}
}  // namespace
