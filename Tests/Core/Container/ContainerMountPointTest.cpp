/*
 * Mounts container files written to a temporary folder and reads their entries back through
 * FileSystem and FileReader. PackContainer writes a data file with its .idx beside it, Mount
 * registers the pair under a name, and ReadEntry fetches an entry by "mount/key". On that path the
 * tests check lookup, overriding by extra files and by the sequenced mount, read limits,
 * preheating and the refusal of damaged files. The mounts are global state, so the fixture clears
 * them before and after each test. Errors are checked by the text captured from stderr.
 */
#include <gtest/gtest.h>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/Container/ContainerMountPoint.h"
#include "Core/Container/MurmurHash2.h"
#include "Core/FileSystem.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

#include <unistd.h>

#include <string>
#include <vector>

using namespace ContainerTestSupport;

namespace
{
size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Reads a whole entry through the file system; "<none>" when it does not open,
// "<short>" when the read fails.
std::string ReadEntry(const char* path, uint32_t chunk = 0)
{
    FileReader reader(path, nullptr, nullptr, 0);
    if (!reader.IsOpen())
        return "<none>";
    std::string data(reader.GetSize(), '\0');
    uint32_t done = 0;
    // An empty entry never enters the loop. That matters because a Read of 0 bytes returns false
    // and would turn an empty entry into "<short>".
    while (done < data.size())
    {
        uint32_t n = static_cast<uint32_t>(data.size()) - done;
        // A chunk of 0 means one read for the whole entry. Otherwise the last read is shortened to
        // what is left, since asking for more than that fails.
        if (chunk && n > chunk)
            n = chunk;
        if (!reader.Read(&data[done], n))
            return "<short>";
        done += n;
    }
    return data;
}

// Gives each test its own folder, the path of the main container in it and a random hash seed. A
// test has to pack the container itself before it calls Mount.
class ContainerMountPointTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Root = MakeTempDir();
        ASSERT_FALSE(Root.empty());
        Pack = Root + "/main.dat";
        // A fresh seed on each run changes the hashes and with them the order of the index
        // entries; some messages print it so that a failure can be repeated.
        std::random_device device;
        Seed = device();
    }
    void TearDown() override
    {
        FileSystem::UnmountAll();
        RemoveTree(Root);
    }
    // extraFiles is how many numbered files such as main_001.dat may be looked for beside the main
    // one.
    bool Mount(uint32_t extraFiles = 8, const char* name = "common")
    {
        return FileSystem::MountContainer(name, Pack.c_str(), 0, MURMURHASH2_MULTIPLIER, extraFiles);
    }

    std::string Root;
    std::string Pack;
    uint32_t Seed = 0;
};
}  // namespace

TEST_F(ContainerMountPointTest, EntriesReadBackByteIdentical)
{
    // The sizes cover an empty entry, one that is an exact multiple of 32768 and ones that end at
    // odd positions, both plain and compressed.
    const std::vector<PackEntry> entries = {
        {"scripts/main.lua", "print('main')", false},
        {"scripts/small.lua", SampleBytes(3000, 1), true},
        {"textures/big.texture", SampleBytes(300 * 1024 + 17, 2), false},
        {"textures/big.packed", SampleBytes(250 * 1024 + 5, 3), true},
        {"exact/block.bin", SampleBytes(2 * 32768, 4), false},
        {"empty.bin", "", false},
    };
    PackContainer(Pack, Seed, 1, entries);
    ASSERT_TRUE(Mount()) << "seed " << Seed;
    for (const PackEntry& entry : entries)
    {
        const std::string path = "common/" + entry.Key;
        EXPECT_TRUE(ReadEntry(path.c_str()) == entry.Content) << entry.Key << " seed " << Seed;
        // Reading by 1000 bytes makes requests straddle any larger internal buffer: the 307217
        // bytes of big.texture take 307 full reads and one of 217.
        EXPECT_TRUE(ReadEntry(path.c_str(), 1000) == entry.Content) << entry.Key << " in chunks";
        EXPECT_TRUE(FileSystem::FileExists(path.c_str(), nullptr, nullptr));
    }
    EXPECT_EQ(ReadEntry("common/scripts/missing.lua"), "<none>");
    EXPECT_FALSE(FileSystem::FileExists("common/scripts/missing.lua", nullptr, nullptr));
    // Containers are read only and have no device paths.
    EXPECT_EQ(FileSystem::OpenOutputStream("common/new.bin", nullptr, nullptr, 0), nullptr);
    char physical[64];
    EXPECT_FALSE(FileSystem::GetPhysicalPath("common/empty.bin", nullptr, nullptr, physical, sizeof(physical)));
}

TEST_F(ContainerMountPointTest, LookupsIgnoreCase)
{
    // The keys are packed in mixed case, so the container's writer and the lookup have to agree on
    // one case before hashing.
    PackContainer(Pack, Seed, 1, {{"Scripts/Main.lua", "main", true}, {"l01n.bin", "strings", false}});
    ASSERT_TRUE(Mount());
    EXPECT_EQ(ReadEntry("common/Scripts/MAIN.lua"), "main");
    EXPECT_EQ(ReadEntry("common/scripts/main.lua"), "main");
    EXPECT_EQ(ReadEntry("COMMON/L01N.bin"), "strings");
    // Name, extension and folder are passed separately here and must lead to the same entry as the
    // joined path.
    FileReader reader("Main", "LUA", "Common/SCRIPTS", 0);
    EXPECT_TRUE(reader.IsOpen());
}

TEST_F(ContainerMountPointTest, ExtraFilePastTheMountsFourIsLeftOutWithAWarning)
{
    PackContainer(Pack, Seed, 1, {{"a.txt", "base", false}});
    // Each file's content is its own name, so the text read back tells which file answered.
    for (const char* extra : {"/main_001.dat", "/main_002.dat", "/main_003.dat", "/main_004.dat"})
        PackContainer(Root + extra, Seed, 1, {{"a.txt", extra, false}});

    testing::internal::CaptureStderr();
    ASSERT_TRUE(Mount(8));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(out, "More than MAX_CONTAINER_FILE_NUM container files required"), 1u) << out;
    auto* mount = static_cast<ContainerMountPoint*>(FileSystem::FindMount("common"));
    ASSERT_NE(mount, nullptr);
    // Four counts the base file as well: main.dat and the extras 001 to 003 fill the mount, and
    // 004 is the one warned about. The newest file that was taken answers for a.txt.
    EXPECT_EQ(mount->GetContainerFileNum(), 4u);
    EXPECT_EQ(ReadEntry("common/a.txt"), "/main_003.dat");
}

TEST_F(ContainerMountPointTest, ExtraFileOverridesTheBase)
{
    PackContainer(Pack, Seed, 1, {{"a.txt", "base a", false}, {"b.txt", "base b", true}});
    // This file is hashed with another seed than the base, so a lookup has to hash the key anew
    // with the seed of the file it searches.
    PackContainer(Root + "/main_001.dat", Seed ^ 0x1234, 1, {{"b.txt", "patched b", true}, {"c.txt", "new c", false}});
    // _003 without _002: a gap ends the sequence.
    PackContainer(Root + "/main_003.dat", Seed, 1, {{"a.txt", "never", false}});

    testing::internal::CaptureStderr();
    ASSERT_TRUE(Mount(8));
    const std::string out = testing::internal::GetCapturedStderr();
    // The engine's usual ask for more extra files than a mount holds is no
    // fault while no file past them is there.
    EXPECT_EQ(CountOf(out, "More than MAX_CONTAINER_FILE_NUM container files required"), 0u) << out;
    EXPECT_NE(out.find("Container mounted successfully: " + Pack), std::string::npos) << out;

    auto* mount = static_cast<ContainerMountPoint*>(FileSystem::FindMount("common"));
    ASSERT_NE(mount, nullptr);
    // Only the base and main_001.dat are mounted; had 003 been taken, a.txt would read "never".
    EXPECT_EQ(mount->GetContainerFileNum(), 2u);
    EXPECT_EQ(std::string(mount->GetIndexFilePath(1)), Root + "/main_001.idx");
    // The entry a.txt is absent from the newer file, so the search has to go on to the base.
    EXPECT_EQ(ReadEntry("common/a.txt"), "base a");
    EXPECT_EQ(ReadEntry("common/B.txt"), "patched b");
    EXPECT_EQ(ReadEntry("common/c.txt"), "new c");
}

TEST_F(ContainerMountPointTest, MountingAgainAddsFilesNumberedBySlot)
{
    PackContainer(Pack, Seed, 1, {{"a.txt", "base a", false}});
    const std::string patch = Root + "/patch.dat";
    PackContainer(patch, Seed, 1, {{"a.txt", "patch a", false}});
    // The base holds slot 0 and the patch takes slot 1, so the patch's extra file belongs to slot
    // 2 and carries _002, not _001.
    PackContainer(Root + "/patch_002.dat", Seed, 1, {{"a.txt", "patch extra a", true}});
    ASSERT_TRUE(Mount(0));
    testing::internal::CaptureStderr();
    // The name is matched without regard to case: "Common" adds to the mount "common" instead of
    // creating a second one.
    EXPECT_TRUE(FileSystem::MountContainer("Common", patch.c_str(), 1, MURMURHASH2_MULTIPLIER, 2));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Adding extra files to mounted container " + patch + " at Common"), std::string::npos) << out;
    auto* mount = static_cast<ContainerMountPoint*>(FileSystem::FindMount("common"));
    ASSERT_NE(mount, nullptr);
    EXPECT_EQ(mount->GetContainerFileNum(), 3u);
    EXPECT_EQ(ReadEntry("common/a.txt"), "patch extra a");

    // Full: one more slot is taken, then the mount refuses.
    EXPECT_TRUE(FileSystem::MountContainer("common", Pack.c_str(), 2, MURMURHASH2_MULTIPLIER, 0));
    // The base file now also sits in the last slot and hides both patches, because later slots are
    // searched first.
    EXPECT_EQ(ReadEntry("common/a.txt"), "base a");
    // All four slots are taken, so even a valid container is turned down, with two messages.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FileSystem::MountContainer("common", Pack.c_str(), 2, MURMURHASH2_MULTIPLIER, 0));
    const std::string full = testing::internal::GetCapturedStderr();
    EXPECT_NE(full.find("AddExtraFiles failed - too many containers already added"), std::string::npos) << full;
    EXPECT_NE(full.find("Mount point common already mounted"), std::string::npos) << full;
}

TEST_F(ContainerMountPointTest, BrokenIndexesFailTheMount)
{
    struct Case
    {
        const char* what;
        size_t offset;     // byte of the index to change, or npos to cut the file
        uint8_t value;
        const char* message;
    };
    // Offsets follow the index layout of an 11-byte header and 17-byte entries. Byte 3 is the low
    // byte of the count: 3 instead of 2 asks for 11 + 3 * 17 = 62 bytes where 45 exist. Byte 26 is
    // the top byte of the first entry's offset field, and 0x40 there moves the entry at least 1
    // GiB into a tiny data file.
    const Case cases[] = {
        {"version 1", 0, 1, "wrong index file version"},
        {"count too large", 3, 3, "has a wrong size"},
        {"entry past the data", 11 + 12 + 3, 0x40, "lies outside its data file"},
        {"cut short", std::string::npos, 0, "has a wrong size"},
    };
    for (const Case& c : cases)
    {
        FileSystem::UnmountAll();
        // Packed anew for each case, so that only one fault is present at a time.
        PackContainer(Pack, Seed, 1, {{"a.txt", "aaaa", false}, {"b.txt", "bbbb", false}});
        const std::string indexPath = Root + "/main.idx";
        std::string index = ReadFile(indexPath);
        if (c.offset == std::string::npos)
            index.resize(index.size() - 1);
        else
            index[c.offset] = static_cast<char>(c.value);
        WriteFile(indexPath, index);

        testing::internal::CaptureStderr();
        EXPECT_FALSE(Mount()) << c.what;
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find("Unable to mount container: " + Pack), std::string::npos) << c.what << ": " << out;
        // A failed mount must not leave a half-built mount point under the name.
        EXPECT_EQ(FileSystem::FindMount("common"), nullptr);
    }
}

TEST_F(ContainerMountPointTest, UnsortedIndexIsRefused)
{
    PackContainer(Pack, Seed, 1, {{"a.txt", "aaaa", false}, {"b.txt", "bbbb", false}});
    const std::string indexPath = Root + "/main.idx";
    std::string index = ReadFile(indexPath);
    // Swap the two entries.
    const std::string first = index.substr(11, 17);
    index.replace(11, 17, index.substr(28, 17));
    index.replace(28, 17, first);
    WriteFile(indexPath, index);
    testing::internal::CaptureStderr();
    // Sizes and offsets are all still valid; only the order is wrong. It must be refused because a
    // search that relies on sorted hashes would miss entries.
    EXPECT_FALSE(Mount());
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("entries are not sorted"), std::string::npos) << out;
}

TEST_F(ContainerMountPointTest, MissingIndexFailsQuietly)
{
    // Nothing has been packed, so neither the index nor the data file exists. The only complaint
    // expected is that the mount failed, not one about the index format.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Mount());
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("wrong index"), std::string::npos) << out;
    EXPECT_NE(out.find("Unable to mount container: " + Pack), std::string::npos) << out;
}

TEST_F(ContainerMountPointTest, ReadsStopAtTheEntryEnd)
{
    const std::string packed = SampleBytes(70000, 9);
    PackContainer(Pack, Seed, 1, {{"plain.bin", "0123456789", false}, {"packed.bin", packed, true}});
    ASSERT_TRUE(Mount());

    FileReader plain("common/plain.bin", nullptr, nullptr, 0);
    ASSERT_TRUE(plain.IsOpen());
    char buffer[16] = {};
    // Zero bytes count as a failed read, while a null target skips bytes: the next line moves the
    // position to 4.
    EXPECT_FALSE(plain.Read(buffer, 0));
    EXPECT_TRUE(plain.Read(nullptr, 4));
    // A request beyond the end returns false but still delivers what was left, and it uses the
    // entry up, so the one-byte read that follows fails too.
    EXPECT_FALSE(plain.Read(buffer, 10));  // six bytes left
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_FALSE(plain.Read(buffer, 1));

    // Skipping a compressed entry advances it like a read.
    FileReader compressed("common/packed.bin", nullptr, nullptr, 0);
    ASSERT_TRUE(compressed.IsOpen());
    EXPECT_EQ(compressed.GetSize(), packed.size());
    // The skipped 65000 bytes must still be inflated, as the remaining 5000 can only be reached
    // through them.
    EXPECT_TRUE(compressed.Read(nullptr, 65000));
    std::string rest(packed.size() - 65000, '\0');
    EXPECT_TRUE(compressed.Read(&rest[0], static_cast<uint32_t>(rest.size())));
    EXPECT_TRUE(rest == packed.substr(65000));
    EXPECT_FALSE(compressed.Read(buffer, 1));
    EXPECT_EQ(compressed.GetStreamValue(), 0u);
    EXPECT_EQ(compressed.DetachFile(false), nullptr);
    // Entries are read in blocks, not byte by byte.
    uint8_t byte = 0;
    testing::internal::CaptureStderr();
    {
        // Announces the assertion that ReadByte raises. The object lives in its own scope and is
        // gone before the captured text is examined.
        const TestSupport::ExpectedAssertions assertionsExpected{"false @ FileSystemInputStream.cpp"};
        EXPECT_FALSE(plain.GetStream()->ReadByte(byte));
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Assertion failed! (false)"), std::string::npos);
}

TEST_F(ContainerMountPointTest, CompressedFlagWithoutKindReadsStoredBytes)
{
    // Kind 0 declares no compression for the whole container although the entry carries the
    // compressed flag. Only both together cause inflating.
    PackContainer(Pack, Seed, 0, {{"a.bin", "payload", true}});
    ASSERT_TRUE(Mount());
    FileReader reader("common/a.bin", nullptr, nullptr, 0);
    ASSERT_TRUE(reader.IsOpen());
    // The stored bytes are the gzip stream; a reader gets at most the entry's size of them.
    std::string data(reader.GetSize(), '\0');
    ASSERT_TRUE(reader.Read(&data[0], static_cast<uint32_t>(data.size())));
    // 1F 8B is the gzip signature. The entry's size is the 7 bytes of "payload", less than a gzip
    // header alone, so the read ends inside that header.
    EXPECT_EQ(static_cast<uint8_t>(data[0]), 0x1F);
    EXPECT_EQ(static_cast<uint8_t>(data[1]), 0x8B);
}

TEST_F(ContainerMountPointTest, ShortDataFileFailsTheRead)
{
    const std::string big = SampleBytes(200000, 5);
    PackContainer(Pack, Seed, 1, {{"big.bin", big, false}, {"big.gz", big, true}});
    ASSERT_TRUE(Mount());
    // The data file loses its tail after the mount checked it.
    ASSERT_EQ(truncate(Pack.c_str(), 100000), 0);
    for (const char* path : {"common/big.bin", "common/big.gz"})
    {
        testing::internal::CaptureStderr();
        // The entries open normally, since the index is already in memory, and only the read
        // fails, for the plain as well as the compressed entry.
        EXPECT_EQ(ReadEntry(path), "<short>") << path;
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find("Short read from container file " + Pack), std::string::npos) << out;
    }
}

TEST_F(ContainerMountPointTest, CorruptCompressedDataFailsTheRead)
{
    const std::string content = SampleBytes(50000, 6);
    PackContainer(Pack, Seed, 1, {{"x.gz", content, true}});
    std::string data = ReadFile(Pack);
    // Garble the deflate stream a little behind its gzip header.
    for (size_t i = 7 + 40; i < 7 + 80; ++i)
        data[i] = static_cast<char>(data[i] ^ 0x5A);
    WriteFile(Pack, data);
    ASSERT_TRUE(Mount());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadEntry("common/x.gz"), "<short>");
    const std::string out = testing::internal::GetCapturedStderr();
    // Outside data, not our fault: a line names the entry, no assertion.
    EXPECT_NE(out.find("Container file " + Pack + ": the entry at offset "), std::string::npos) << out;
    // -3 is zlib's Z_DATA_ERROR, returned when a deflate stream is invalid.
    EXPECT_NE(out.find(" bytes) does not inflate (zlib -3 after 0 bytes)"), std::string::npos) << out;
}

TEST_F(ContainerMountPointTest, SequencedMountOverridesEveryMount)
{
    PackContainer(Pack, Seed, 1, {{"x.bin", "from common", false}});
    const std::string sequenced = Root + "/seq.dat";
    PackContainer(sequenced, Seed + 1, 1, {{"x.bin", "from sequenced", true}});
    ASSERT_TRUE(Mount(0));
    ASSERT_TRUE(FileSystem::MountContainer("sequenced", sequenced.c_str(), 3, MURMURHASH2_MULTIPLIER, 0));
    // The mounted folder contains no x.bin, so the text read through "scenes" can only come from
    // the sequenced container.
    ASSERT_TRUE(FileSystem::MountDirectory("scenes", Root.c_str()));
    EXPECT_EQ(ReadEntry("common/x.bin"), "from sequenced");
    EXPECT_EQ(ReadEntry("scenes/x.bin"), "from sequenced");
    // Existence is asked of the named mount only.
    EXPECT_FALSE(FileSystem::FileExists("scenes/x.bin", nullptr, nullptr));
}

TEST_F(ContainerMountPointTest, MountNameAloneIsTheEmptyKey)
{
    // With no separator after the mount name nothing is left for the key, so the path "common"
    // looks up the empty string.
    PackContainer(Pack, Seed, 1, {{"", "root entry", false}});
    ASSERT_TRUE(Mount());
    EXPECT_EQ(ReadEntry("common"), "root entry");
}

TEST_F(ContainerMountPointTest, PreheatOpensTheAnnouncedFileAhead)
{
    const std::string first = SampleBytes(100000, 7);
    PackContainer(Pack, Seed, 1,
                  {{"first.bin", first, true}, {"second.bin", "second", false}, {"third.bin", "third", false}});
    ASSERT_TRUE(Mount());

    // Only records which file is wanted next. The opening happens later, when the current entry
    // has been requested in full or PreheatInputStream is called.
    FileSystem::SetPreheatRequest("second", "bin", "common", 0);
    // Once every byte of the first entry has been requested, the second is opened ahead.
    EXPECT_TRUE(ReadEntry("common/first.bin") == first);

    testing::internal::CaptureStderr();
    // Asking for another file than the announced one costs a warning but still returns the right
    // data.
    EXPECT_EQ(ReadEntry("common/third.bin"), "third");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Preheated stream conflict. Serious performance degradation occured! Expected: "
                       "common/second.bin, got: common/third.bin"),
              std::string::npos)
        << out;

    testing::internal::CaptureStderr();
    // Written with a capital S on purpose: the comparison with the announced path must ignore
    // case, or this read would be reported as a conflict too.
    EXPECT_EQ(ReadEntry("common/Second.bin"), "second");
    out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("conflict"), std::string::npos) << out;

    // A preheated stream that nobody takes is dropped by the next preheat.
    FileSystem::SetPreheatRequest("third", "bin", "common", 0);
    // Opens third.bin ahead without anyone reading it, which sets up the leftover stream for the
    // next call.
    FileSystem::PreheatInputStream();
    FileSystem::SetPreheatRequest("missing", "bin", "common", 0);
    testing::internal::CaptureStderr();
    // One call gives both warnings: the unread stream of third.bin is dropped, and missing.bin
    // cannot be opened in its place.
    FileSystem::PreheatInputStream();
    out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Previous preheated stream not consumed. Serious performance degradation occured!"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Cannot preheat input stream: common/missing.bin. Serious performance degradation occured!"),
              std::string::npos)
        << out;
}

TEST_F(ContainerMountPointTest, ContainerWriterToolPacksAFolder)
{
    const std::string folder = Root + "/data";
    mkdir(folder.c_str(), 0777);
    mkdir((folder + "/Scripts").c_str(), 0777);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Scripts/Main.lua", "print('main')\n"},
        {"Templates/TemplateInfo.Bin", SampleBytes(120000, 13)},
        {"sound.ogg", SampleBytes(3000, 14)},
    };
    mkdir((folder + "/Templates").c_str(), 0777);
    for (const auto& file : files)
        WriteFile(folder + "/" + file.first, file.second);
    // Runs the real packing script, so python3 has to be installed. The test then proves that the
    // script and the reader agree on the format, including the case of the keys.
    RunCommand("python3 '" + std::string(BRENIL_SOURCE_DIR) + "/Tools/ContainerWriter/container_writer.py' '" + folder + "' '" + Pack +
               "' --store ogg");
    ASSERT_TRUE(Mount(0));
    // The paths keep the case of the files on disk, while the last check asks for one of them in
    // lower case; both must reach the same entry.
    for (const auto& file : files)
        EXPECT_TRUE(ReadEntry(("common/" + file.first).c_str()) == file.second) << file.first;
    EXPECT_EQ(ReadEntry("common/templates/templateinfo.bin").size(), files[1].second.size());
}

TEST_F(ContainerMountPointTest, RawSizesBeyondTheStoredBytesFailTheMount)
{
    // A reader allocates the raw size up front: an index claiming more than
    // the stored bytes can give is refused when it loads, naming the entry.
    const std::string content = SampleBytes(3000, 8);
    // The fourth field of a PackEntry replaces the raw size written to the index. 3001 is one byte
    // more than the 3000 stored, the smallest excess a plain entry can claim; 0x7FFFFFFF is far
    // beyond what a gzip stream of 3000 input bytes can yield.
    const struct
    {
        const char* what;
        bool compressed;
        int64_t rawSize;
        const char* cause;
    } cases[] = {
        {"gzip entry of 2 GiB", true, 0x7FFFFFFF, "can inflate to"},
        {"plain entry larger than stored", false, 3001, "hold uncompressed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FileSystem::UnmountAll();
        // The intact ok.txt shows that one bad entry is enough to refuse the whole container.
        PackContainer(Pack, Seed, 1, {{"ok.txt", "fine", false}, {"big.lua", content, c.compressed, c.rawSize}});
        const std::string out = TestSupport::Stderr([&] { EXPECT_FALSE(Mount()); });
        EXPECT_NE(out.find("claims a raw size of " + std::to_string(c.rawSize) + " bytes"), std::string::npos) << out;
        EXPECT_NE(out.find(c.cause), std::string::npos) << out;
        // The message has to name the index file and the entry, so that whoever built the
        // container can find it.
        EXPECT_NE(out.find("main.idx: entry "), std::string::npos) << out;
    }
    // The largest honest sizes still mount.
    FileSystem::UnmountAll();
    // Without the fourth field the true size is written, so the limit must let an ordinary
    // compressed entry through.
    PackContainer(Pack, Seed, 1, {{"ok.txt", "fine", false}, {"big.lua", content, true}});
    EXPECT_TRUE(Mount());
}
