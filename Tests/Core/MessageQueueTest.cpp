/*
 * Drives MessageQueue from a single thread and pins down how its positions move for a record made
 * of an 8-byte header and a payload. BeginWrite reserves space, Write fills it and EndWrite
 * publishes it; BeginRead, Read and EndRead mirror this, and EndRead frees the space. Post and
 * Bytes supply records with predictable contents, so positions and payloads can be compared
 * exactly. Tests that provoke an assertion first list its condition text in an ExpectedAssertions
 * object, which has to outlive the failing call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "Core/MessageQueue.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// When BeginWrite refuses, this returns before Write and EndWrite, since both need an open
// reservation.
bool Post(MessageQueue& queue, uint32_t type, const std::vector<uint8_t>& payload)
{
    if (!queue.BeginWrite(type, static_cast<uint32_t>(payload.size())))
        return false;
    // data() of an empty vector may be null, so a zero-length record consists of BeginWrite and
    // EndWrite alone.
    if (!payload.empty())
        queue.Write(payload.data(), static_cast<uint32_t>(payload.size()));
    queue.EndWrite();
    return true;
}

// Values step by 7 modulo 256, so the pattern repeats only after 256 bytes and a shifted copy
// shows up. Seed 250 gives 250, 1, 8.
std::vector<uint8_t> Bytes(size_t count, uint8_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}
}  // namespace

// A reservation needs more than 512 + length bytes free: in 1024 bytes, 511 passes (1023 < 1024)
// and 512 does not. The last length would wrap round to 496 if that sum were taken in 32 bits, and
// would then be accepted.
TEST(MessageQueue, EmptyQueueKeepsFiveHundredTwelveBytesFree)
{
    struct Case
    {
        uint32_t size;
        uint32_t length;
        bool accepted;
    };
    const Case cases[] = {
        {1024, 0, true}, {1024, 511, true}, {1024, 512, false}, {1024, 600, false},
        {4096, 3583, true}, {4096, 3584, false}, {4096, 0xFFFFFFF0u, false},
    };
    for (const Case& c : cases)
    {
        // Each case needs its own queue, because an accepted BeginWrite leaves a reservation open.
        MessageQueue queue(c.size, 0);
        EXPECT_EQ(queue.BeginWrite(9, c.length), c.accepted) << c.size << " " << c.length;
        EXPECT_EQ(queue.GetMaxPayload() >= c.length, c.accepted) << c.size << " " << c.length;
    }
}

TEST(MessageQueue, WriterNeverCatchesUpWithReader)
{
    MessageQueue queue(1024, 0);
    int posted = 0;
    // After nine records 1024 - 432 = 592 bytes are free, more than 552, so a tenth fits. Then 544
    // remain and the eleventh is refused.
    while (Post(queue, 6, Bytes(40, static_cast<uint8_t>(posted))))
        ++posted;
    // 48-byte records; the writer stops while 512 + 40 bytes would not stay free.
    EXPECT_EQ(posted, 10);
    EXPECT_FALSE(queue.IsEmpty());
    for (int i = 0; i < posted; ++i)
    {
        ASSERT_TRUE(queue.BeginRead());
        std::vector<uint8_t> payload(queue.GetReadLength());
        ASSERT_TRUE(queue.Read(payload.data(), static_cast<uint32_t>(payload.size())));
        EXPECT_EQ(payload, Bytes(40, static_cast<uint8_t>(i)));
        queue.EndRead();
    }
    EXPECT_FALSE(queue.BeginRead());
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(MessageQueue, RecordThatDoesNotFitAtTheEndFollowsAWrapMarker)
{
    const uint32_t wrapType = 77;
    MessageQueue queue(2048, wrapType);
    // Move both positions to 1800.
    ASSERT_TRUE(Post(queue, 6, Bytes(292, 1)));
    // Reading each record at once keeps the queue empty, so the 512-byte reserve never blocks the
    // way to 300 + 3 * 500 = 1800. EndRead without Read discards the payload.
    ASSERT_TRUE(queue.BeginRead());
    queue.EndRead();
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(Post(queue, 6, Bytes(492, 2)));
        ASSERT_TRUE(queue.BeginRead());
        queue.EndRead();
    }
    ASSERT_EQ(queue.GetWritePosition(), 1800u);

    // 248 bytes remain, too few for 8 + 300.
    ASSERT_TRUE(Post(queue, 12, Bytes(300, 3)));
    EXPECT_EQ(queue.GetWritePosition(), 308u);

    // The marker arrives like any other record. Its length of 240 plus the 8-byte header covers
    // the 248 bytes at the end exactly, so ending it puts the reader at 0.
    ASSERT_TRUE(queue.BeginRead());
    EXPECT_EQ(queue.GetReadType(), wrapType);
    EXPECT_EQ(queue.GetReadLength(), 2048u - 1800u - 8u);
    queue.EndRead();
    EXPECT_EQ(queue.GetReadPosition(), 0u);

    ASSERT_TRUE(queue.BeginRead());
    EXPECT_EQ(queue.GetReadType(), 12u);
    std::vector<uint8_t> payload(queue.GetReadLength());
    ASSERT_TRUE(queue.Read(payload.data(), static_cast<uint32_t>(payload.size())));
    EXPECT_EQ(payload, Bytes(300, 3));
    queue.EndRead();
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(MessageQueue, FewerThanEightBytesLeftWrapsWithoutMarker)
{
    MessageQueue queue(1024, 55);
    ASSERT_TRUE(Post(queue, 6, Bytes(492, 1)));  // ends at 500
    ASSERT_TRUE(queue.BeginRead());
    queue.EndRead();
    ASSERT_TRUE(Post(queue, 7, Bytes(511, 2)));  // 500 + 520 = 1020: 4 bytes left
    // A marker needs 8 bytes for its header alone, so a 4-byte tail cannot hold one and both
    // positions go straight to 0.
    EXPECT_EQ(queue.GetWritePosition(), 0u);

    ASSERT_TRUE(queue.BeginRead());
    EXPECT_EQ(queue.GetReadType(), 7u);
    EXPECT_EQ(queue.GetReadLength(), 511u);
    queue.EndRead();
    EXPECT_EQ(queue.GetReadPosition(), 0u);
    EXPECT_FALSE(queue.BeginRead()) << "no marker record in the last 4 bytes";
}

TEST(MessageQueue, ShortWriteCommitsOnlyTheBytesWritten)
{
    MessageQueue queue(1024, 0);
    ASSERT_TRUE(queue.BeginWrite(6, 100));
    const uint32_t value = 0xABCD1234u;
    queue.Write(&value, 4);
    queue.EndWrite();
    // Header plus the 4 bytes written: the other 96 reserved bytes go back to the queue.
    EXPECT_EQ(queue.GetWritePosition(), 12u);
    ASSERT_TRUE(queue.BeginRead());
    EXPECT_EQ(queue.GetReadLength(), 4u);
}

TEST(MessageQueue, CursorsStayInsideTheRecord)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "ReadRecord && length <= ReadRemaining && \"Message read past its end\"",
        "WriteRecord && length <= ReservedBytes - WrittenBytes && \"Message data exceeds its reservation\""};
    MessageQueue queue(1024, 0);
    ASSERT_TRUE(queue.BeginWrite(6, 8));
    const uint8_t big[16] = {};
    testing::internal::CaptureStderr();
    // A refused write must leave the cursor where it was, or the 8-byte write below would no
    // longer fit the reservation.
    queue.Write(big, 16);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Message data exceeds its reservation"), std::string::npos) << out;
    queue.Write(big, 8);
    queue.EndWrite();
    EXPECT_EQ(queue.GetWritePosition(), 16u);

    ASSERT_TRUE(queue.BeginRead());
    uint8_t into[16];
    testing::internal::CaptureStderr();
    // Asking for 9 of 8 bytes fails and consumes nothing, so the full 8 can still be read
    // afterwards.
    EXPECT_FALSE(queue.Read(into, 9));
    out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Message read past its end"), std::string::npos) << out;
    EXPECT_TRUE(queue.Read(into, 8));
    EXPECT_EQ(queue.GetReadRemaining(), 0u);
}

TEST(MessageQueue, WriterAndReaderAlignAtTheSamePoints)
{
    MessageQueue queue(4096, 0);
    for (uint32_t lead = 0; lead < 20; ++lead)
    {
        // The padding depends on where the cursor lands, so the reservation covers the worst case
        // of 15 bytes plus the block. EndWrite gives back what was not used.
        ASSERT_TRUE(queue.BeginWrite(6, lead + 15 + 16));
        queue.Skip(lead);
        const uint32_t pad = queue.Align();
        const uint8_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        queue.Write(block, 16);
        queue.EndWrite();

        ASSERT_TRUE(queue.BeginRead());
        // The reader has to repeat the writer's steps in the same order. With a cursor 5 bytes
        // past a 16-byte boundary, both sides skip 11.
        ASSERT_TRUE(queue.SkipRead(lead));
        EXPECT_EQ(queue.AlignRead(), pad);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(queue.GetReadCursor()) & 15, 0u);
        uint8_t read[16];
        ASSERT_TRUE(queue.Read(read, 16));
        EXPECT_EQ(std::memcmp(read, block, 16), 0);
        queue.EndRead();
    }
}

// Random record sizes through many wraps, checked against a plain deque.
TEST(MessageQueue, RandomTrafficMatchesReference)
{
    MessageQueue queue(2048, 0);
    std::deque<std::vector<uint8_t>> reference;
    // The fixed seed makes each run replay the same traffic, so a failing step number can be
    // reproduced.
    std::mt19937 random(1234);
    uint32_t serial = 0;
    for (int step = 0; step < 20000; ++step)
    {
        if (random() % 2)
        {
            std::vector<uint8_t> payload = Bytes(random() % 700, static_cast<uint8_t>(serial));
            // A refused record leaves reference and serial alone, so serial counts accepted
            // records only. Types run through 6, 7 and 8 and never collide with the marker type 0.
            if (Post(queue, 6 + serial % 3, payload))
            {
                reference.push_back(payload);
                ++serial;
            }
        }
        else
        {
            // Skip wrap markers (type 0) as a thread's dispatcher does.
            bool got = false;
            while (queue.BeginRead())
            {
                if (queue.GetReadType() != 0)
                {
                    got = true;
                    break;
                }
                queue.EndRead();
            }
            // Once markers are skipped, the queue must yield a record exactly when the reference
            // holds one.
            ASSERT_EQ(got, !reference.empty());
            if (!got)
                continue;
            std::vector<uint8_t> payload(queue.GetReadLength());
            if (!payload.empty())
            {
                ASSERT_TRUE(queue.Read(payload.data(), static_cast<uint32_t>(payload.size())));
            }
            ASSERT_EQ(payload, reference.front()) << "step " << step;
            reference.pop_front();
            queue.EndRead();
        }
    }
    // Guards against a run that passes because nearly all posts were refused.
    EXPECT_GT(serial, 1000u);
}

TEST(MessageQueue, TooSmallQueueIsReported)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"queueSize>=2*MIN_MESSAGE_DISTANCE"};
    testing::internal::CaptureStderr();
    MessageQueue queue(100, 0);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("queueSize>=2*MIN_MESSAGE_DISTANCE"), std::string::npos) << out;
    // A real size of 100 could never leave 512 bytes free, so this succeeds only if the queue uses
    // a larger size than requested.
    EXPECT_TRUE(queue.BeginWrite(6, 10)) << "still usable at the smallest size";
}
