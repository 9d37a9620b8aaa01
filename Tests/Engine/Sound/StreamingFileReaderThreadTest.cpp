// The streaming file reader: a consumer thread reads while the resource
// loader thread opens, refills and closes; run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Sound/StreamingFileReader.h"
#include "Support/TestFiles.h"
#include "Support/TestHelpers.h"

namespace
{
class StreamingFileReaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Dir = TestSupport::MakeTempDir("brenil_stream_");
        ASSERT_FALSE(Dir.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("sounds", Dir.c_str()));
        TestSupport::Stderr([] { gResourceManager.Init(true); });
    }
    void TearDown() override
    {
        TestSupport::Stderr([] {
            gResourceManager.Flush();
            gResourceManager.Close();
        });
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Dir);
    }
    std::string MakeFile(const char* name, size_t size, unsigned seed)
    {
        std::mt19937 random(seed);
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() & 0xFF);
        TestSupport::WriteFile(Dir + "/" + name, bytes);
        return bytes;
    }
    static void WaitReady(StreamingFileReader* reader)
    {
        ASSERT_TRUE(TestSupport::Eventually([&] { return reader->IsReady(); }));
    }
    static void WaitRefills(StreamingFileReader* reader)
    {
        ASSERT_TRUE(TestSupport::Eventually(
            [&] { return reader->GetRefillsDone() == reader->GetRefillsRequested(); }));
    }
    std::string Dir;
};
}  // namespace

TEST_F(StreamingFileReaderTest, ALongFileArrivesWholeThroughASmallBuffer)
{
    const std::string file = MakeFile("Long.ogg", 100 * 1000, 11);
    StreamingFileReader* reader = new StreamingFileReader(1024, "Long.ogg", nullptr, "sounds", false);
    EXPECT_EQ(reader->GetCyclicBufferSize(), 1280u);
    EXPECT_EQ(reader->GetRefillThreshold(), 256u);
    // The loader also tops readers up between jobs of its own.
    std::atomic<bool> stop{false};
    std::thread busy([&stop] {
        while (!stop.load())
            gResourceManager.Flush();
    });
    std::string got;
    std::mt19937 random(5);
    char buffer[700];
    uint32_t n = 0;
    do
    {
        n = reader->Read(buffer, 1 + random() % sizeof(buffer));
        got.append(buffer, n);
    } while (n > 0);
    stop = true;
    busy.join();
    EXPECT_EQ(got.size(), file.size());
    EXPECT_TRUE(got == file);
    EXPECT_EQ(reader->GetBytesLeftToRead(), 0u);
    EXPECT_EQ(reader->Read(buffer, 10), 0u);
    reader->Release();
}

TEST_F(StreamingFileReaderTest, AShortFileIsReadWholeAtOpen)
{
    const std::string file = MakeFile("Short.ogg", 300, 3);
    StreamingFileReader* reader = new StreamingFileReader(1024, "Short.ogg", nullptr, "sounds", false);
    WaitReady(reader);
    ASSERT_TRUE(reader->IsOpen());
    EXPECT_EQ(reader->GetFileSize(), 300u);
    EXPECT_EQ(reader->GetFileBytesLeft(), 0u);
    char buffer[400];
    EXPECT_EQ(reader->Read(buffer, 0), 0u);
    EXPECT_EQ(reader->Read(buffer, 100), 100u);
    // The first refill, asked for by the read or done by the loader between
    // its jobs, finds nothing left and marks the end.
    WaitRefills(reader);
    EXPECT_TRUE(TestSupport::Eventually([&] { return reader->IsEndOfFile(); }));
    EXPECT_EQ(reader->Read(buffer + 100, 400), 200u);
    EXPECT_EQ(std::string(buffer, 300), file);
    reader->Rewind();  // not looping: nothing further in the buffer
    reader->Release();
}

TEST_F(StreamingFileReaderTest, ALoopingReaderRepeatsAfterRewind)
{
    const std::string file = MakeFile("Loop.ogg", 700, 9);
    StreamingFileReader* reader = new StreamingFileReader(1024, "Loop.ogg", nullptr, "sounds", true);
    for (int pass = 0; pass < 5; ++pass)
    {
        std::string got(800, '\0');
        uint32_t total = 0;
        // The pass comes in pieces; the reader never gives more than the file.
        while (total < 800)
        {
            const uint32_t n = reader->Read(&got[total], 800 - total > 333 ? 333 : 800 - total);
            if (n == 0)
                break;
            total += n;
        }
        EXPECT_EQ(total, 700u) << pass;
        EXPECT_EQ(got.substr(0, 700), file) << pass;
        EXPECT_FALSE(reader->IsEndOfFile());
        reader->Rewind();
    }
    reader->Release();
}

TEST_F(StreamingFileReaderTest, ALoopingShortFileStreamsItsNextPassInTheFirstRefill)
{
    const std::string file = MakeFile("Again.ogg", 300, 4);
    StreamingFileReader* reader = new StreamingFileReader(1024, "Again.ogg", nullptr, "sounds", true);
    WaitReady(reader);
    ASSERT_TRUE(reader->IsOpen());
    EXPECT_EQ(reader->GetFileBytesLeft(), 0u);
    // The loader is idle: one refill reopens the file and streams it again
    // behind the first copy, as far as the buffer's room goes (1280 bytes
    // with 256 kept free: 300 at open, then 300, 300 and 124 more).
    StreamingFileReader::RefillAll(true);
    EXPECT_EQ(reader->GetFileBytesLeft(), 300u - 124u);
    EXPECT_FALSE(reader->IsEndOfFile());
    std::string got(300, '\0');
    EXPECT_EQ(reader->Read(&got[0], 300), 300u);
    EXPECT_EQ(got, file);
    reader->Rewind();
    EXPECT_EQ(reader->Read(&got[0], 300), 300u);
    EXPECT_EQ(got, file);
    reader->Release();
}

TEST_F(StreamingFileReaderTest, AFailedOpenReadsNothing)
{
    StreamingFileReader* reader = new StreamingFileReader(1024, "Missing.ogg", nullptr, "sounds", false);
    WaitReady(reader);
    EXPECT_FALSE(reader->IsOpen());
    char buffer[16];
    const std::string log = TestSupport::Stderr([&] {
        EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
        reader->Rewind();
        GameConsole::Flush();
    });
    EXPECT_NE(log.find("Incorrect use of StreamingFileReader - trying to read from a closed file"), std::string::npos)
        << log;
    reader->Release();

    // An empty file fails the same way.
    TestSupport::WriteFile(Dir + "/Empty.ogg", "");
    StreamingFileReader* empty = new StreamingFileReader(1024, "Empty.ogg", nullptr, "sounds", false);
    WaitReady(empty);
    EXPECT_FALSE(empty->IsOpen());
    empty->Release();
}
