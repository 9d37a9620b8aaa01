#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Thread.h"
#include "Engine/Framework/GamerProfile.h"
#include "Support/ExpectedAssertions.h"

using namespace ContainerTestSupport;

namespace
{
class TestProfile : public LocalGamerProfile
{
public:
    void ResetData() override { ++Resets; }
    void LoadData() override {}
    int Resets = 0;
};

const uint32_t kId = 0x53415645;

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
const uint32_t kVersion = 7;

class GamerProfileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Root = MakeTempDir();
        ASSERT_FALSE(Root.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
        ASSERT_EQ(mkdir((Root + "/TestUser").c_str(), 0777), 0);
        // A thread that never runs: saves are written at once, in order.
        GamerProfile::SetSaveThread(&Idle);
        ASSERT_TRUE(Profile.Init(NameString("TestUser")));
    }
    void TearDown() override
    {
        GamerProfile::SetSaveThread(nullptr);
        FileSystem::UnmountAll();
        RemoveTree(Root);
    }

    // Saves a copy of the bytes; the profile takes the copy.
    void Save(const std::string& bytes, uint32_t& stamp, const char* file = "Saves", bool overwriteNewest = false,
              const char* subfolder = nullptr, uint32_t version = kVersion)
    {
        void* data = CountedMalloc(bytes.size() ? bytes.size() : 1);
        if (!bytes.empty())
            std::memcpy(data, bytes.data(), bytes.size());
        Profile.Save(file, kId, version, data, static_cast<uint32_t>(bytes.size()), stamp, subfolder,
                     overwriteNewest);
    }
    // The loaded bytes, or "<none>".
    std::string Load(uint32_t& stamp, bool preferOlder = false, const char* file = "Saves",
                     const char* subfolder = nullptr, uint32_t version = kVersion)
    {
        void* data = nullptr;
        uint32_t size = 0;
        if (!Profile.Load(file, kId, version, data, size, stamp, subfolder, preferOlder))
        {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0u);
            return "<none>";
        }
        std::string bytes(static_cast<const char*>(data), size);
        MemoryFree(data);
        return bytes;
    }
    // As Load, with a record check that refuses the bytes `refused`.
    std::string LoadRefusing(const std::string& refused, uint32_t& stamp, bool preferOlder = false)
    {
        void* data = nullptr;
        uint32_t size = 0;
        const GamerProfile::RecordCheck check = [&refused](const void* bytes, uint32_t length) {
            return std::string(static_cast<const char*>(bytes), length) != refused;
        };
        testing::internal::CaptureStderr();
        const bool loaded = Profile.Load("Saves", kId, kVersion, data, size, stamp, nullptr, preferOlder, check);
        Captured();
        if (!loaded)
            return "<none>";
        std::string bytes(static_cast<const char*>(data), size);
        MemoryFree(data);
        return bytes;
    }
    std::string PathOf(const char* file) const { return Root + "/TestUser/" + file; }
    uint32_t StampOf(const char* file) const
    {
        const std::string raw = ReadFile(PathOf(file));
        uint32_t stamp = 0;
        if (raw.size() >= 12)
            std::memcpy(&stamp, raw.data() + 8, 4);
        return stamp;
    }
    // Records written by the independent Python writer, in one run.
    struct RecordSpec
    {
        uint32_t Stamp;
        std::string Data;
        std::string RawSize = "-";  // "-": the true size; anything else is forged (CRC still valid)
    };
    std::vector<std::string> PythonRecords(const std::vector<RecordSpec>& specs)
    {
        std::string command = Script("gamer_profile_fixture.py") + " records " + std::to_string(kId) + " " +
                              std::to_string(kVersion);
        for (size_t i = 0; i < specs.size(); ++i)
        {
            const std::string in = Root + "/python" + std::to_string(i) + ".in";
            WriteFile(in, specs[i].Data);
            command += " '" + std::to_string(specs[i].Stamp) + "," + specs[i].RawSize + "," + in + "," + in + ".out'";
        }
        RunCommand(command);
        std::vector<std::string> records;
        for (size_t i = 0; i < specs.size(); ++i)
            records.push_back(ReadFile(Root + "/python" + std::to_string(i) + ".in.out"));
        return records;
    }
    std::string PythonRecord(uint32_t stamp, const std::string& data) { return PythonRecords({{stamp, data}})[0]; }
    static std::string Captured()
    {
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }

    std::string Root;
    Thread Idle{"ProfileSavesIdle", 4096, false, -1, 0};
    TestProfile Profile;
};
}  // namespace

TEST_F(GamerProfileTest, RecordFileIsByteIdenticalToTheIndependentWriterAndReadsBack)
{
    const std::string data = SampleBytes(20000, 5);
    uint32_t stamp = 0;
    testing::internal::CaptureStderr();
    Save(data, stamp);
    const std::string log = Captured();
    EXPECT_EQ(stamp, 1u);

    const std::vector<std::string> python = PythonRecords({{1, data}, {9, "from python"}});
    const std::string written = ReadFile(PathOf("Saves"));
    EXPECT_TRUE(written == python[0]) << written.size();
    EXPECT_NE(log.find("Storing data to Saves (0 vs 0) - new stamp: 1"), std::string::npos) << log;
    EXPECT_NE(log.find("Writing Saves"), std::string::npos) << log;
    EXPECT_FALSE(FileSystem::FileExists("TestUser/Saves.tmp", nullptr, "project"));

    // The independent reader agrees on every field.
    const std::string read = RunCommand(Script("gamer_profile_fixture.py") + " read '" + PathOf("Saves") + "'");
    EXPECT_TRUE(read == std::to_string(kId) + " " + std::to_string(kVersion) + " 1 20000 1 " + Hex(data) + "\n");

    // A record written by Python loads.
    WriteFile(PathOf("Saves.alt"), python[1]);
    uint32_t loadedStamp = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(loadedStamp), "from python");
    const std::string loadLog = Captured();
    EXPECT_EQ(loadedStamp, 9u);
    EXPECT_NE(loadLog.find("Reading data from Saves.alt "), std::string::npos) << loadLog;
    EXPECT_NE(loadLog.find("Loaded from Saves.alt (1 vs 9)"), std::string::npos) << loadLog;
}

TEST_F(GamerProfileTest, SavesAlternateBetweenTheCopiesWithRisingStamps)
{
    uint32_t stamp = 0;
    const char* expectedFile[] = {"Saves", "Saves.alt", "Saves", "Saves.alt"};
    for (uint32_t i = 0; i < 4; ++i)
    {
        Save("version " + std::to_string(i + 1), stamp);
        EXPECT_EQ(stamp, i + 1);
        EXPECT_EQ(StampOf(expectedFile[i]), i + 1) << expectedFile[i];
    }
    uint32_t loaded = 0;
    EXPECT_EQ(Load(loaded), "version 4");
    EXPECT_EQ(loaded, 4u);
    EXPECT_EQ(Load(loaded, true), "version 3");
    EXPECT_EQ(loaded, 3u);

    // Overwriting the newest copy keeps the older one.
    loaded = 4;
    Save("replaced", loaded, "Saves", true);
    EXPECT_EQ(StampOf("Saves.alt"), 5u);
    EXPECT_EQ(StampOf("Saves"), 3u);

    // The counter survives a restart through the loaded stamp.
    TestProfile next;
    ASSERT_TRUE(next.Init(NameString("TestUser")));
    void* data = nullptr;
    uint32_t size = 0;
    uint32_t resumed = 0;
    ASSERT_TRUE(next.Load("Saves", kId, kVersion, data, size, resumed, nullptr, false));
    MemoryFree(data);
    EXPECT_EQ(resumed, 5u);
}

// Each way the newer copy can be spoiled: the older copy is loaded instead.
TEST_F(GamerProfileTest, SpoiledNewerCopyLoadsTheOlderOne)
{
    const std::string older = "older data";
    const std::string newer = SampleBytes(3000, 8);
    const std::vector<std::string> records = PythonRecords({{1, older}, {2, newer}});
    const std::string& olderRecord = records[0];
    const std::string& good = records[1];
    struct Case
    {
        const char* Name;
        std::string Bytes;
        // A copy that passes its checksum but does not inflate still counts
        // for the stamp: the next save must be newer than it.
        uint32_t Stamp = 1;
    };
    std::string flipped = good;
    flipped[40] = static_cast<char>(flipped[40] ^ 0x20);
    std::string foreign = good;
    foreign[0] = static_cast<char>(foreign[0] ^ 1);
    const Case cases[] = {
        {"stream byte flipped (CRC)", flipped},
        {"foreign id", foreign},
        {"cut to the header", good.substr(0, 16)},
        {"cut in the stream", good.substr(0, good.size() / 2)},
        {"empty", ""},
    };
    for (const Case& c : cases)
    {
        WriteFile(PathOf("Saves"), olderRecord);
        WriteFile(PathOf("Saves.alt"), c.Bytes);
        uint32_t stamp = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(stamp), older) << c.Name;
        Captured();
        EXPECT_EQ(stamp, c.Stamp) << c.Name;
    }
    // Both spoiled: nothing.
    WriteFile(PathOf("Saves"), flipped);
    uint32_t stamp = 0;
    EXPECT_EQ(Load(stamp), "<none>");
}

// A CRC-valid newer copy whose size header lies: its stream says how long
// the record is, so the newer copy loads (no day is lost), and a line names
// the copy and both sizes.
TEST_F(GamerProfileTest, NewerCopyWhoseSizeHeaderLiesLoadsAsItsStreamEnds)
{
    const std::string newer = SampleBytes(3000, 8);
    const std::vector<std::string> records = PythonRecords({
        {1, "older data"},
        {2, newer, "0xFFFFFFFF"},
        {2, newer, std::to_string(newer.size() + 1)},
        {2, newer, std::to_string(newer.size() - 1)},
        {2, newer, "0"},
    });
    const char* const declared[] = {"4294967295", "3001", "2999", "0"};
    for (size_t i = 1; i < records.size(); ++i)
    {
        WriteFile(PathOf("Saves"), records[0]);
        WriteFile(PathOf("Saves.alt"), records[i]);
        uint32_t stamp = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(stamp), newer) << declared[i - 1];
        const std::string log = Captured();
        EXPECT_NE(log.find(std::string("Saves.alt declares ") + declared[i - 1] +
                           " bytes, its data inflates to 3000; read as its data says"),
                  std::string::npos)
            << log;
        EXPECT_EQ(stamp, 2u);
    }
}

// A newer copy that passes its checksum and inflates but whose record does
// not read: the older copy loads, and the next save replaces the bad copy
// (not the good one) with a stamp above both.
TEST_F(GamerProfileTest, NewerCopyWhoseRecordDoesNotReadLoadsTheOlderAndIsReplacedFirst)
{
    const std::vector<std::string> records = PythonRecords({{1, "older"}, {2, "unreadable"}});
    struct Case
    {
        const char* Name;
        bool OverwriteNewest;
    };
    for (const Case& c : {Case{"older copy first", false}, Case{"newest copy first", true}})
    {
        WriteFile(PathOf("Saves"), records[0]);
        WriteFile(PathOf("Saves.alt"), records[1]);
        uint32_t stamp = 0;
        EXPECT_EQ(LoadRefusing("unreadable", stamp), "older") << c.Name;
        EXPECT_EQ(stamp, 2u) << c.Name;

        testing::internal::CaptureStderr();
        Save("next day", stamp, "Saves", c.OverwriteNewest);
        Captured();
        EXPECT_EQ(stamp, 3u) << c.Name;
        EXPECT_EQ(StampOf("Saves.alt"), 3u) << c.Name;
        EXPECT_TRUE(ReadFile(PathOf("Saves")) == records[0]) << c.Name;
        uint32_t loaded = 0;
        EXPECT_EQ(LoadRefusing("unreadable", loaded), "next day") << c.Name;
        EXPECT_EQ(loaded, 3u) << c.Name;

        // The mark is used up: the save after that alternates as usual.
        Save("day after", stamp);
        EXPECT_EQ(StampOf("Saves"), 4u) << c.Name;
    }

    // The older copy asked for, and refused: nothing, and the newer copy is
    // not taken in its place.
    WriteFile(PathOf("Saves"), records[1]);
    WriteFile(PathOf("Saves.alt"), PythonRecord(5, "newer"));
    uint32_t stamp = 0;
    EXPECT_EQ(LoadRefusing("unreadable", stamp, true), "<none>");

    // Both refused: nothing, but the stamp still covers them.
    WriteFile(PathOf("Saves"), records[0]);
    WriteFile(PathOf("Saves.alt"), records[1]);
    stamp = 0;
    void* data = nullptr;
    uint32_t size = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Profile.Load("Saves", kId, kVersion, data, size, stamp, nullptr, false,
                              [](const void*, uint32_t) { return false; }));
    Captured();
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(stamp, 2u);
}

TEST_F(GamerProfileTest, OtherVersionEmptySaveAndPreferOlderWithoutBase)
{
    uint32_t stamp = 0;
    Save("old layout", stamp, "Saves", false, nullptr, kVersion - 1);
    uint32_t loaded = 0;
    EXPECT_EQ(Load(loaded), "<none>");

    // Size 0 writes nothing and keeps the counter.
    stamp = 0;
    Save("", stamp, "Empty");
    EXPECT_EQ(stamp, 0u);
    EXPECT_FALSE(FileSystem::FileExists("TestUser/Empty", nullptr, "project"));
    EXPECT_FALSE(Profile.IsSaving());

    // Prefer-older with an unreadable base fails though ".alt" is good.
    WriteFile(PathOf("Pair.alt"), PythonRecord(3, "alt only"));
    EXPECT_EQ(Load(loaded, false, "Pair"), "alt only");
    EXPECT_EQ(Load(loaded, true, "Pair"), "<none>");
}

TEST_F(GamerProfileTest, SubfolderRecordsLiveInTheirOwnFolder)
{
    uint32_t stamp = 0;
    Save("in a subfolder", stamp, "Log", false, "History");
    EXPECT_EQ(ReadFile(Root + "/TestUser/History/Log").size() > 16, true);
    uint32_t loaded = 0;
    EXPECT_EQ(Load(loaded, false, "Log", "History"), "in a subfolder");
    EXPECT_EQ(Load(loaded, false, "Log"), "<none>");
}

TEST_F(GamerProfileTest, FailedWriteKeepsTheOtherCopyAndCountsAsDone)
{
    uint32_t stamp = 0;
    Save("first", stamp);
    // A folder where the ".alt" file should go: it cannot be opened for writing.
    ASSERT_EQ(mkdir(PathOf("Saves.alt.tmp").c_str(), 0777), 0);
    testing::internal::CaptureStderr();
    Save("second", stamp);
    const std::string log = Captured();
    EXPECT_NE(log.find("Unable to open Saves.alt for writing"), std::string::npos) << log;
    EXPECT_FALSE(Profile.IsSaving());
    uint32_t loaded = 0;
    EXPECT_EQ(Load(loaded), "first");
}

// A save's own lines are said once its copy is in its place under its name
// (after its write), and not at all when the write fails.
TEST_F(GamerProfileTest, WrittenLinesComeOnceTheCopyIsInItsPlace)
{
    uint32_t stamp = 0;
    void* data = CountedMalloc(5);
    std::memcpy(data, "first", 5);
    testing::internal::CaptureStderr();
    Profile.Save("Saves", kId, kVersion, data, 5, stamp, nullptr, false, "one stored\ntwo stored");
    std::string log = Captured();
    const size_t writing = log.find("Writing Saves"), one = log.find("one stored\n"), two = log.find("two stored\n");
    ASSERT_NE(writing, std::string::npos) << log;
    ASSERT_NE(one, std::string::npos) << log;
    EXPECT_LT(writing, one) << log;
    EXPECT_LT(one, two) << log;
    EXPECT_EQ(StampOf("Saves"), 1u);
    // The ".alt" copy cannot be written: its lines never come.
    ASSERT_EQ(mkdir(PathOf("Saves.alt.tmp").c_str(), 0777), 0);
    data = CountedMalloc(6);
    std::memcpy(data, "second", 6);
    testing::internal::CaptureStderr();
    Profile.Save("Saves", kId, kVersion, data, 6, stamp, nullptr, false, "lost stored");
    log = Captured();
    EXPECT_NE(log.find("Unable to open Saves.alt for writing"), std::string::npos) << log;
    EXPECT_EQ(log.find("lost stored"), std::string::npos) << log;
}

TEST_F(GamerProfileTest, InterruptedWriteLeavesTheTargetWhole)
{
    uint32_t stamp = 0;
    Save("kept", stamp);
    const std::string before = ReadFile(PathOf("Saves"));
    {
        ProjectFileWriter writer("TestUser/Saves");
        ASSERT_TRUE(writer.IsOpen());
        EXPECT_TRUE(writer.Write("partial", 7));
        // Dropped without Commit, as when the process dies mid-write.
    }
    EXPECT_TRUE(ReadFile(PathOf("Saves")) == before);
    EXPECT_FALSE(FileSystem::FileExists("TestUser/Saves.tmp", nullptr, "project"));
    uint32_t loaded = 0;
    EXPECT_EQ(Load(loaded), "kept");
}

TEST_F(GamerProfileTest, InitOnceAndTheBaseStoresNothing)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "Initialized",
        "Initialized && data && size <= MAX_RAW_SIZE && profileLength > 0 && profileLength <= MAX_NAME_LENGTH && fileLength > 0 && fileLength <= MAX_NAME_LENGTH && subfolderLength <= MAX_NAME_LENGTH"};
    EXPECT_EQ(Profile.Resets, 1);
    EXPECT_FALSE(Profile.Init(NameString("Other")));
    EXPECT_EQ(Profile.GetProfileName(), "TestUser");
    EXPECT_EQ(Profile.Resets, 1);
    EXPECT_STREQ(Profile.GetLuaClassName(), "GamerProfile");
    ASSERT_NE(GamerProfile::BuildPropertyManager(), nullptr);

    // An uninitialised profile writes nothing.
    TestProfile fresh;
    uint32_t stamp = 0;
    void* data = CountedMalloc(4);
    std::memcpy(data, "data", 4);
    testing::internal::CaptureStderr();
    fresh.Save("Saves", kId, kVersion, data, 4, stamp, nullptr, false);
    void* out = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(fresh.Load("Saves", kId, kVersion, out, size, stamp, nullptr, false));
    const std::string log = Captured();
    EXPECT_NE(log.find("Initialized"), std::string::npos) << log;
    EXPECT_EQ(stamp, 0u);
    EXPECT_FALSE(FileSystem::FileExists("TestUser/Saves", nullptr, "project"));
}

TEST_F(GamerProfileTest, StaleTemporariesOfAKilledSaveAreRemovedByTheNextSaveOrLoad)
{
    // Left as a save leaves them when the process dies between writing the
    // temporary file and its rename: one for each copy.
    const char* const stale[] = {"Saves.tmp", "Saves.alt.tmp"};
    for (const bool viaSave : {true, false})
    {
        SCOPED_TRACE(viaSave ? "save" : "load");
        for (const char* name : stale)
            WriteFile(PathOf(name), "partial");
        uint32_t stamp = 0;
        if (viaSave)
            Save("data", stamp);
        else
            EXPECT_EQ(Load(stamp), "data");
        for (const char* name : stale)
            EXPECT_FALSE(FileSystem::FileExists((std::string("TestUser/") + name).c_str(), nullptr, "project"))
                << name;
    }
    // Temporaries of other names are not this record's to remove.
    WriteFile(PathOf("Other.tmp"), "partial");
    uint32_t stamp = 0;
    Load(stamp);
    EXPECT_TRUE(FileSystem::FileExists("TestUser/Other.tmp", nullptr, "project"));
}
