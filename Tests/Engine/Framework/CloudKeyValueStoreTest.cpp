/*
 * Runs the cloud key-value store against an in-memory backing store, with a Python script as a
 * second opinion on the compressed blob format. Blobs go in through Set and come out through Get,
 * either raw or decompressed, and log text is captured from stderr to see which path the store
 * took. A compressed blob is an eight-byte header, tag then raw length, followed by the stream,
 * and several tests forge that header to see what the reader refuses. The backing store and the
 * core configuration are process-wide, so they have to be put back after use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/CloudKeyValueStore.h"
#include "Engine/Framework/EngineConfig.h"
#include "iPhone/UbiquitousKeyValueStore.h"

using namespace ContainerTestSupport;

namespace
{
class CloudKeyValueStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Root = MakeTempDir();
        ASSERT_FALSE(Root.empty());
        UbiquitousKeyValueStore::UseMemory();
    }
    void TearDown() override
    {
        UbiquitousKeyValueStore::Remove();
        RemoveTree(Root);
    }

    // What the key holds, read raw (or "<none>").
    static std::string Get(const char* key, bool compressed)
    {
        // A successful read hands over a buffer that the caller must release with MemoryFree,
        // hence the copy into a string first. A null pointer means no value and must come with
        // length 0.
        void* data = nullptr;
        uint32_t length = 0;
        void* returned = CloudKeyValueStore::GetDataForKey(key, data, length, compressed);
        EXPECT_EQ(returned, data);
        if (!data)
        {
            EXPECT_EQ(length, 0u);
            return "<none>";
        }
        std::string bytes(static_cast<const char*>(data), length);
        MemoryFree(data);
        return bytes;
    }
    static void Set(const char* key, const std::string& bytes, bool compress)
    {
        CloudKeyValueStore::SetDataForKey(key, bytes.data(), static_cast<uint32_t>(bytes.size()), compress);
    }
    // A blob written by the independent Python writer.
    std::string PythonBlob(const std::string& data)
    {
        // The script takes its input and output as file paths. They are quoted for the shell, and
        // both files vanish with Root in TearDown.
        WriteFile(Root + "/blob.in", data);
        RunCommand(Script("cloud_blob_fixture.py") + " '" + Root + "/blob.in' '" + Root + "/blob.out'");
        return ReadFile(Root + "/blob.out");
    }
    static std::string Captured()
    {
        // The console has to be flushed while stderr is still captured; otherwise pending log
        // lines could miss the captured text.
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }

    std::string Root;
};
}  // namespace

TEST_F(CloudKeyValueStoreTest, CompressedBlobEqualsTheIndependentWriterAndReadsBack)
{
    const std::string data = SampleBytes(50000, 3);
    testing::internal::CaptureStderr();
    Set("SavedGames", data, true);
    const std::string setLog = Captured();

    // Reading without decompression returns the header and stream exactly as stored, so the
    // comparison covers every byte of the format.
    const std::string stored = Get("SavedGames", false);
    const std::string expected = PythonBlob(data);
    EXPECT_TRUE(stored == expected) << stored.size() << " vs " << expected.size();
    EXPECT_NE(setLog.find("SetDataForKey [SavedGames] - compressed 50000 into " + std::to_string(expected.size()) +
                          " bytes"),
              std::string::npos)
        << setLog;
    EXPECT_NE(setLog.find("iCloud: Saving " + std::to_string(expected.size()) + " to key [SavedGames]"),
              std::string::npos)
        << setLog;

    testing::internal::CaptureStderr();
    EXPECT_TRUE(Get("SavedGames", true) == data);
    const std::string getLog = Captured();
    EXPECT_NE(getLog.find("iCloud: Loaded " + std::to_string(expected.size()) + " bytes from key [SavedGames]"),
              std::string::npos)
        << getLog;
    EXPECT_NE(getLog.find("GetDataForKey [SavedGames] - uncompressed " + std::to_string(expected.size()) +
                          " into 50000 bytes"),
              std::string::npos)
        << getLog;

    // A blob put there by the Python writer reads the same way.
    UbiquitousKeyValueStore::DefaultStore()->SetDataForKey(expected.data(), static_cast<uint32_t>(expected.size()),
                                                          "FromPython");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Get("FromPython", true) == data);
    Captured();
}

TEST_F(CloudKeyValueStoreTest, UncompressedBlobReadAsCompressedHasNoMagic)
{
    testing::internal::CaptureStderr();
    Set("GameLog", "plain bytes, no header", false);
    // The value itself is intact; the second read is refused because its leading bytes are not the
    // compressed tag.
    EXPECT_EQ(Get("GameLog", false), "plain bytes, no header");
    EXPECT_EQ(Get("GameLog", true), "<none>");
    const std::string log = Captured();
    EXPECT_NE(log.find("GetDataKey [GameLog] - invalid magic. Ignoring"), std::string::npos) << log;

    // Seven bytes or fewer are ignored without a word.
    Set("Short", "\xBB\x1E\xE2\xF4\x00\x00\x00", false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Get("Short", true), "<none>");
    const std::string shortLog = Captured();
    EXPECT_EQ(shortLog.find("invalid magic"), std::string::npos) << shortLog;
    EXPECT_EQ(Get("Missing", true), "<none>");
}

TEST_F(CloudKeyValueStoreTest, LyingRawLengthIsRefusedWithoutAllocatingIt)
{
    const std::string data = SampleBytes(4000, 9);
    // Dropping eight bytes leaves the bare compressed stream, which withHeader can then put behind
    // any tag and length.
    const std::string stream = PythonBlob(data).substr(8);
    auto withHeader = [&](uint32_t tag, uint32_t length) {
        std::string blob(8, '\0');
        std::memcpy(&blob[0], &tag, 4);
        std::memcpy(&blob[4], &length, 4);
        return blob + stream;
    };
    // Allocations made while reading a blob, counted by the engine allocator.
    auto allocationsOfRead = [](const std::string& blob, std::string& result) {
        Set("Lying", blob, false);
        testing::internal::CaptureStderr();
        void* data = nullptr;
        uint32_t length = 0;
        // The two resets bracket the read. GetLastFrameAllocationCount later reports what fell
        // between them, so the log capture and the string copy that follow are not counted.
        ResetFrameAllocationCounters();
        CloudKeyValueStore::GetDataForKey("Lying", data, length, true);
        ResetFrameAllocationCounters();
        Captured();
        result = data ? std::string(static_cast<const char*>(data), length) : "<none>";
        MemoryFree(data);
        uint32_t count = 0, bytes = 0;
        GetLastFrameAllocationCount(count, bytes);
        return std::make_pair(count, bytes);
    };

    std::string result;
    // The same stream behind a wrong tag: refused before anything is allocated for it.
    const auto baseline = allocationsOfRead(withHeader(0x12345678, 0xFFFFFFFFu), result);
    EXPECT_EQ(result, "<none>");

    // Three claims exceed MAX_RAW_LENGTH and must cost no more than the wrong tag did. The last
    // two, 4001 and 3999, miss the true 4000 by one in each direction, so they are refused because
    // the stream does not yield the claimed length.
    const uint32_t claims[] = {0xFFFFFFFFu, 0x80000000u, CloudKeyValueStore::MAX_RAW_LENGTH + 1,
                               static_cast<uint32_t>(data.size() + 1), static_cast<uint32_t>(data.size() - 1)};
    for (uint32_t claim : claims)
    {
        const auto used = allocationsOfRead(withHeader(CloudKeyValueStore::COMPRESSED_BLOB_TAG, claim), result);
        EXPECT_EQ(result, "<none>") << claim;
        if (claim > CloudKeyValueStore::MAX_RAW_LENGTH)
        {
            EXPECT_EQ(used, baseline) << claim;
        }
    }
    // The true length reads, allocating the raw size once more.
    const auto honest = allocationsOfRead(withHeader(CloudKeyValueStore::COMPRESSED_BLOB_TAG, 4000), result);
    EXPECT_TRUE(result == data);
    EXPECT_EQ(honest.first, baseline.first + 1);
    EXPECT_EQ(honest.second, baseline.second + 4000);
}

TEST_F(CloudKeyValueStoreTest, StoringTwiceReplacesAndZeroBytesRoundTrip)
{
    testing::internal::CaptureStderr();
    Set("Achievements", "first", true);
    Set("Achievements", "second", true);
    EXPECT_EQ(Get("Achievements", true), "second");

    Set("Nothing", "", true);
    const std::string blob = Get("Nothing", false);
    // Even an empty value gets a header, and its length field, bytes 4 to 7, is zero.
    EXPECT_LE(blob.size(), 16u);
    EXPECT_TRUE(blob == PythonBlob(""));
    EXPECT_EQ(blob.substr(4, 4), std::string(4, '\0'));
    void* data = nullptr;
    // Starting at 7 shows that the call really writes the zero.
    uint32_t length = 7;
    // An empty value returns a buffer while a missing key returns null, so callers can tell them
    // apart. That buffer still has to be freed.
    EXPECT_NE(CloudKeyValueStore::GetDataForKey("Nothing", data, length, true), nullptr);
    EXPECT_EQ(length, 0u);
    MemoryFree(data);
    Captured();
}

TEST_F(CloudKeyValueStoreTest, WithoutTheStoreNothingIsKeptAndItIsNotAvailable)
{
    EngineConfig config;
    CoreConfig* previous = GetCoreConfig();
    // The configuration is a local object, so the previous one must be reinstalled before this
    // test returns.
    SetCoreConfig(&config);
    EXPECT_TRUE(CloudKeyValueStore::IsAvailable());
    // Availability needs both the user's setting and an installed store; each is taken away in
    // turn.
    config.EnableCloud = false;
    EXPECT_FALSE(CloudKeyValueStore::IsAvailable());
    config.EnableCloud = true;

    UbiquitousKeyValueStore::Remove();
    EXPECT_FALSE(CloudKeyValueStore::IsAvailable());
    testing::internal::CaptureStderr();
    Set("Key", "data", true);
    EXPECT_EQ(Get("Key", false), "<none>");
    const std::string log = Captured();
    EXPECT_EQ(log.find("iCloud:"), std::string::npos) << log;
    SetCoreConfig(previous);

    // A new store shows that the earlier write was dropped and not held back for later delivery.
    UbiquitousKeyValueStore::UseMemory();
    EXPECT_EQ(Get("Key", false), "<none>");
}
