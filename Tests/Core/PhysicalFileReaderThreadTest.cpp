/*
 * Exercises PhysicalFile, which hands out a range of a data file block by block, together with the
 * PhysicalFileReader thread that fills those blocks. The fixture writes a sample file, starts the
 * reader and registers the file under a container and slot; the tests then pull bytes with
 * GetReadPtr and Consume and compare them with the sample. Further tests cover short files,
 * destruction while requests are queued, several threads reading a mounted container, and requests
 * made around Stop. The reader is one shared instance, so its issued and completed counts carry
 * over between tests and are compared with each other or with an earlier value.
 */
#include <gtest/gtest.h>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/Container/MurmurHash2.h"
#include "Core/FileSystem.h"
#include "Core/PhysicalFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace ContainerTestSupport;

namespace
{
// The container number under which the fixture registers its data file. Only slot 1 is registered;
// a test uses slot 3 as one that was never opened.
const uint32_t TEST_CONTAINER = 7;

class PhysicalFileReaderThreadTest : public testing::Test
{
protected:
    // The file must be written before it is registered, because the tests read it through the
    // container and slot numbers. Sample bytes come from a fixed seed, so a failure can be
    // repeated.
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Root = MakeTempDir();
        ASSERT_FALSE(Root.empty());
        Data = SampleBytes(200000, 21);
        DataPath = Root + "/data.dat";
        WriteFile(DataPath, Data);
        PhysicalFileReader::Get().Start();
        PhysicalFileReader::Get().RegisterContainerFile(TEST_CONTAINER, 1, DataPath.c_str());
    }
    // The container is closed and the reader stopped before the directory goes away, so no read is
    // pending on a file being removed.
    void TearDown() override
    {
        FileSystem::UnmountAll();
        PhysicalFileReader::Get().CloseContainer(TEST_CONTAINER);
        PhysicalFileReader::Get().Stop();
        RemoveTree(Root);
    }

    // Takes every byte through the cache, `step` bytes at a time, noting the
    // block sizes seen whenever a fresh block comes up.
    std::string Drain(PhysicalFile& file, uint32_t step, std::vector<uint32_t>* blocks = nullptr)
    {
        std::string out;
        bool fresh = true;
        for (;;)
        {
            const uint8_t* pointer = nullptr;
            uint32_t count = 0;
            // A count of zero ends the loop, both at the end of the entry and when nothing could
            // be read, so callers look at HasShortRead to tell the two apart.
            file.GetReadPtr(pointer, count);
            if (!count)
                break;
            if (fresh && blocks)
                blocks->push_back(count);
            // Taking less than the whole block leaves the rest for the next GetReadPtr, which is
            // then not a fresh block. With a step of 1 a block of 32768 bytes takes 32768 rounds
            // but is noted once.
            const uint32_t n = count < step ? count : step;
            out.append(reinterpret_cast<const char*>(pointer), n);
            file.Consume(pointer, n);
            fresh = n == count;
        }
        return out;
    }

    std::string Root;
    std::string Data;
    std::string DataPath;
};
}  // namespace

TEST_F(PhysicalFileReaderThreadTest, EntryIsReadInBlocksOf32KiB)
{
    PhysicalFile file(TEST_CONTAINER, 1, DataPath.c_str(), 1000, 70000);
    std::vector<uint32_t> blocks;
    EXPECT_TRUE(Drain(file, 0xFFFFFFFF, &blocks) == Data.substr(1000, 70000));
    // 70000 bytes make two full blocks of 32768 and a last one of 70000 - 65536 = 4464. Blocks are
    // counted from the start of the entry, not from the start of the data file, or the offset of
    // 1000 would shorten the first.
    EXPECT_EQ(blocks, (std::vector<uint32_t>{32768, 32768, 4464}));
    EXPECT_FALSE(file.HasShortRead());
    EXPECT_EQ(file.GetLogicalFilePosition(), 70000u);
}

TEST_F(PhysicalFileReaderThreadTest, ByteByByteConsumerSeesTheBlocksInOrder)
{
    PhysicalFile file(TEST_CONTAINER, 1, DataPath.c_str(), 5, 100000);
    // Within a block the count shrinks by one per byte taken.
    const uint8_t* first = nullptr;
    uint32_t firstCount = 0;
    file.GetReadPtr(first, firstCount);
    ASSERT_EQ(firstCount, 32768u);
    // Kept so that it can be put in front of the rest when the whole range is compared at the end.
    const char firstByte = static_cast<char>(*first);
    file.Consume(first, 1);
    const uint8_t* second = nullptr;
    uint32_t secondCount = 0;
    file.GetReadPtr(second, secondCount);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(secondCount, 32767u);
    const std::string rest = Drain(file, 1);
    EXPECT_TRUE(std::string(1, firstByte) + rest == Data.substr(5, 100000));
}

TEST_F(PhysicalFileReaderThreadTest, EmptyEntryIssuesNoRequest)
{
    const uint32_t before = PhysicalFileReader::Get().GetIssuedCount();
    PhysicalFile file(TEST_CONTAINER, 1, DataPath.c_str(), 0, 0);
    EXPECT_EQ(PhysicalFileReader::Get().GetIssuedCount(), before);
    const uint8_t* pointer = nullptr;
    // Starts at 1 so that the zero expected below has to come from GetReadPtr.
    uint32_t count = 1;
    file.GetReadPtr(pointer, count);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(file.AllRequested());
}

TEST_F(PhysicalFileReaderThreadTest, ShortDataFileIsReported)
{
    // The entry claims bytes past the end of the data file.
    PhysicalFile file(TEST_CONTAINER, 1, DataPath.c_str(), 190000, 40000);
    // The sample has 200000 bytes, so from offset 190000 only 10000 of the claimed 40000 exist.
    // Drain must still come to an end instead of waiting for the others.
    const std::string got = Drain(file, 0xFFFFFFFF);
    EXPECT_TRUE(file.HasShortRead());
    EXPECT_LT(got.size(), 40000u);
    // An unopened slot reads nothing and says so.
    PhysicalFile missing(TEST_CONTAINER, 3, DataPath.c_str(), 0, 10);
    EXPECT_EQ(Drain(missing, 10), "");
    EXPECT_TRUE(missing.HasShortRead());
}

namespace
{
std::atomic<bool> gReaderReleased{false};

// Holds the reader thread until released, so that requests queue behind it.
void HoldReader(Thread&, uint32_t)
{
    // Sleeping between looks keeps the held thread from using up a processor while the test sets
    // up its requests.
    while (!gReaderReleased.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
}  // namespace

TEST_F(PhysicalFileReaderThreadTest, DestroyingWithReadsInFlightWaitsAndWarnsOnce)
{
    // The reader is held by a call of its own (a named pipe no longer holds
    // it: pipes are refused at the open), so the cache's requests are surely
    // still queued when it is destroyed.
    gReaderReleased.store(false);
    PhysicalFileReader& reader = PhysicalFileReader::Get();
    // The call is queued ahead of the reads that the PhysicalFile below requests, so they cannot
    // start until HoldReader returns.
    ASSERT_TRUE(reader.BeginFunctionCall(&HoldReader, 0, 0));
    reader.EndMessage();
    std::atomic<bool> destroying{false};
    // The release has to come from another thread, since the delete below blocks this one. The 100
    // ms after the flag give the destructor time to find its requests still queued; releasing at
    // once could let them finish first and no warning would appear.
    std::thread opener([&] {
        while (!destroying.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gReaderReleased.store(true);
    });
    // Created with new so that the test chooses the moment of destruction, after stderr is
    // captured and the opener is told.
    auto* file = new PhysicalFile(TEST_CONTAINER, 1, DataPath.c_str(), 0, 100000);
    testing::internal::CaptureStderr();
    destroying.store(true);
    delete file;
    const std::string out = testing::internal::GetCapturedStderr();
    opener.join();
    const std::string warning = "Incorrect usage of container file reader is causing delay. File: " + DataPath;
    // 100000 bytes need four blocks, three of 32768 and one of 1696, yet the warning must come
    // once for the file and not once for each wait.
    size_t count = 0;
    for (size_t at = out.find(warning); at != std::string::npos; at = out.find(warning, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << out;
    // Equal counts show that the destructor waited: a request still open here could write into
    // memory that has been freed.
    EXPECT_EQ(PhysicalFileReader::Get().GetCompletedCount(), PhysicalFileReader::Get().GetIssuedCount());
}

TEST_F(PhysicalFileReaderThreadTest, ContainerEntriesReadFromSeveralThreads)
{
    std::vector<PackEntry> entries;
    // Contents run from 40000 to 190000 bytes, each longer than one block, and every second entry
    // has the flag set, so both kinds are read side by side.
    for (int i = 0; i < 6; ++i)
        entries.push_back({"file" + std::to_string(i) + ".bin", SampleBytes(40000 + 30000 * i, 30 + i), i % 2 == 0});
    const std::string pack = Root + "/pack.dat";
    PackContainer(pack, 0xC0FFEE, 1, entries);
    ASSERT_TRUE(FileSystem::MountContainer("common", pack.c_str(), 2, MURMURHASH2_MULTIPLIER, 0));

    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
    {
        readers.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
            {
                for (size_t i = 0; i < entries.size(); ++i)
                {
                    // Each thread starts at another entry, so different entries are read at the
                    // same time; with six entries, thread 3 goes 3, 4, 5, 0, 1, 2.
                    const PackEntry& entry = entries[(i + t) % entries.size()];
                    FileReader reader(("common/" + entry.Key).c_str(), nullptr, nullptr, 0);
                    std::string data(reader.GetSize(), '\0');
                    // The order matters: Read is reached only when the file is open and its size
                    // matches, and the contents are compared only after Read succeeds.
                    if (!reader.IsOpen() || data.size() != entry.Content.size() ||
                        !reader.Read(&data[0], static_cast<uint32_t>(data.size())) || data != entry.Content)
                        ++failures;
                }
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(PhysicalFileReaderThreadTest, StopRunsQueuedReadsAndLaterReadsRunInline)
{
    std::vector<uint8_t> buffer(1000);
    uint32_t got = 0;
    const uint32_t id =
        PhysicalFileReader::Get().RequestRead(TEST_CONTAINER, 1, nullptr, 10, buffer.data(), 1000, &got);
    // Stop has to carry out the queued read before it returns, so the buffer can be checked
    // straight away with no other wait. TearDown calls Stop once more on the stopped reader.
    PhysicalFileReader::Get().Stop();
    EXPECT_GE(PhysicalFileReader::Get().GetCompletedCount(), id);
    EXPECT_EQ(got, 1000u);
    EXPECT_TRUE(std::string(buffer.begin(), buffer.end()) == Data.substr(10, 1000));
    // Stopped: the request runs on the caller's thread before RequestRead returns.
    got = 0;
    // Only 200000 - 199990 = 10 bytes remain, so the request for 1000 reports 10.
    PhysicalFileReader::Get().RequestRead(TEST_CONTAINER, 1, nullptr, 199990, buffer.data(), 1000, &got);
    EXPECT_EQ(got, 10u);
}
