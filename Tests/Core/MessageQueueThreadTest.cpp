/*
 * Runs MessageQueue with one writer and one reader thread and no lock around it, both sides
 * yielding while the queue is full or empty. Each record carries its serial number, from which the
 * reader recomputes the expected length and bytes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Core/MessageQueue.h"

// One writer and one reader thread on a small queue: every record arrives
// once, whole and in order, across many wraps.
TEST(MessageQueueThread, WriterAndReaderThreadsAgreeOnEveryRecord)
{
    MessageQueue queue(2048, 0);
    const uint32_t records = 50000;
    std::atomic<bool> corrupt{false};
    std::thread reader([&] {
        uint32_t expected = 0;
        std::vector<uint8_t> payload;
        while (expected < records)
        {
            if (!queue.BeginRead())
            {
                std::this_thread::yield();
                continue;
            }
            // Wrap markers (type 0) are ended like records but not counted in expected.
            if (queue.GetReadType() == 6)
            {
                payload.resize(queue.GetReadLength());
                queue.Read(payload.data(), static_cast<uint32_t>(payload.size()));
                uint32_t serial = 0;
                // Too short a record holds no serial, and copying 4 bytes would read past the
                // payload.
                if (payload.size() < 4)
                    corrupt = true;
                else
                    std::memcpy(&serial, payload.data(), 4);
                // Damage is only flagged. A reader that stopped here would leave the writer
                // spinning on a full queue.
                if (serial != expected || payload.size() != 4 + serial % 400)
                    corrupt = true;
                for (size_t i = 4; i < payload.size(); ++i)
                    if (payload[i] != static_cast<uint8_t>(serial + i))
                        corrupt = true;
                ++expected;
            }
            queue.EndRead();
        }
    });
    std::vector<uint8_t> payload;
    for (uint32_t serial = 0; serial < records; ++serial)
    {
        // Lengths run from 4 to 403 bytes, so records meet the queue's end at varying offsets;
        // serial 401 gives 5.
        payload.resize(4 + serial % 400);
        std::memcpy(payload.data(), &serial, 4);
        for (size_t i = 4; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(serial + i);
        while (!queue.BeginWrite(6, static_cast<uint32_t>(payload.size())))
            std::this_thread::yield();
        queue.Write(payload.data(), static_cast<uint32_t>(payload.size()));
        queue.EndWrite();
    }
    // Joining first means the last EndRead is done before IsEmpty is checked.
    reader.join();
    EXPECT_FALSE(corrupt.load());
    EXPECT_TRUE(queue.IsEmpty());
}
