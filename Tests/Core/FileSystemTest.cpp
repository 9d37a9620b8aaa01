/*
 * Checks path building, mounts, readers, writers and directory iteration against real files in a
 * temporary directory. The mount table is shared by the whole process, so the fixture clears it
 * around each test and builds a small tree under Root. Tests mount Root or its Common directory
 * under a name, then address files as mount name plus relative path, often through ReadAll, which
 * turns a refused open or a short read into a marker string. Several expectations depend on the
 * exact sizes of the two fixture files, 11 bytes for Main.lua and 7 for L01n.bin.
 */
#include <gtest/gtest.h>

#include "Core/FileSystem.h"
#include "Support/TestFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using TestSupport::WriteFile;

// Returns the whole contents, or a marker in angle brackets, so that a single comparison tells a
// refused open, a short read and wrong contents apart. No test file may hold one of the markers as
// its text.
std::string ReadAll(const char* path, const char* extension, const char* directory, uint32_t flags = 0)
{
    FileReader reader(path, extension, directory, flags);
    if (!reader.IsOpen())
        return "<none>";
    std::string data(reader.GetSize(), '\0');
    // An empty file skips the read, because a Read of 0 bytes reports false and would come out as
    // a short read.
    if (!data.empty() && !reader.Read(&data[0], static_cast<uint32_t>(data.size())))
        return "<short>";
    return data;
}

class FileSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A mount left over from another test would make MountDirectory refuse the same name here.
        FileSystem::UnmountAll();
        Root = TestSupport::MakeTempDir("brenil_fs_");
        ASSERT_FALSE(Root.empty());
        ASSERT_EQ(mkdir((Root + "/Common").c_str(), 0777), 0);
        ASSERT_EQ(mkdir((Root + "/Common/Scripts").c_str(), 0777), 0);
        WriteFile(Root + "/Common/Scripts/Main.lua", "print('hi')");
        WriteFile(Root + "/Common/L01n.bin", "strings");
    }
    void TearDown() override
    {
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
    }
    std::string Root;
};
}  // namespace

TEST(FileSystemBuildPath, JoinsDirectoryPathAndExtension)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* directory;
        const char* expected;
    };
    // A dot is put before the extension even if it brings its own, so x and .lua give x..lua,
    // while an extension of dots alone adds nothing. Leading dots of a path are dropped, a leading
    // slash is dropped only behind a directory, backslashes become slashes, and a null path hangs
    // the extension on the directory itself.
    const Case cases[] = {
        {"Main", "lua", "common/scripts", "common/scripts/Main.lua"},
        {"x", ".lua", "dir", "dir/x..lua"},
        {"x", "lua", "dir/", "dir/x.lua"},
        {"/abs/file", nullptr, nullptr, "/abs/file"},
        {"..hidden", nullptr, nullptr, "hidden"},
        {"/x", nullptr, "dir\\sub", "dir/sub/x"},
        {"x", "...", "dir", "dir/x"},
        {nullptr, "bin", "dir", "dir.bin"},
        {"a\\b", nullptr, nullptr, "a/b"},
    };
    for (const Case& c : cases)
    {
        char buffer[FILESYSTEM_MAX_PATH];
        const uint32_t length = FileSystem::BuildPath(buffer, sizeof(buffer), c.path, c.extension, c.directory);
        EXPECT_STREQ(buffer, c.expected) << (c.path ? c.path : "(null)");
        // The returned length leaves out the terminator: common/scripts/Main.lua gives 23.
        EXPECT_EQ(length, std::string(c.expected).size());
    }
}

TEST(FileSystemBuildPath, TooLongLeavesEmptyPath)
{
    char buffer[8];
    // Eight characters need nine bytes with the terminator, so this buffer is one short. The
    // result is emptied rather than cut, since a cut path could name a different file.
    EXPECT_EQ(FileSystem::BuildPath(buffer, sizeof(buffer), "abcdefgh", nullptr, nullptr), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(FileSystemTest, MountDirectoryReadsFilesAndRefusesSecondMountOfSameName)
{
    EXPECT_TRUE(FileSystem::MountDirectory("common", (Root + "/Common").c_str()));
    EXPECT_EQ(ReadAll("Main", "lua", "common/Scripts"), "print('hi')");

    testing::internal::CaptureStderr();
    // Mount names compare without regard to case, so Common collides with common although the
    // directory differs. The message quotes the refused spelling, while the existing mount keeps
    // its own.
    EXPECT_FALSE(FileSystem::MountDirectory("Common", Root.c_str()));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Mount point Common already mounted"), std::string::npos) << out;
    ASSERT_NE(FileSystem::FindMount("COMMON"), nullptr);
    EXPECT_STREQ(FileSystem::FindMount("COMMON")->GetName(), "common");

    FileSystem::UnmountAll();
    EXPECT_EQ(FileSystem::FindMount("common"), nullptr);
    EXPECT_EQ(ReadAll("Main", "lua", "common/Scripts"), "<none>");
}

TEST_F(FileSystemTest, DirectoryMountMatchesMixedCaseComponents)
{
    ASSERT_TRUE(FileSystem::MountDirectory("data", Root.c_str()));
    // The mount is Root itself, so this must find Common/L01n.bin on disk: directory and file
    // names are both matched regardless of case.
    EXPECT_EQ(ReadAll("common/l01n.BIN", nullptr, "data"), "strings");
    EXPECT_EQ(ReadAll("data/COMMON/scripts/main.lua", nullptr, nullptr), "print('hi')");
    EXPECT_TRUE(FileSystem::FileExists("main", "lua", "data/common/scripts"));
    EXPECT_FALSE(FileSystem::FileExists("missing", "lua", "data/common/scripts"));
}

TEST_F(FileSystemTest, PathsLeavingTheMountAreRefused)
{
    WriteFile(Root + "/outside.txt", "secret");
    ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/Common").c_str()));
    EXPECT_EQ(ReadAll("common/../outside.txt", nullptr, nullptr), "<none>");
    // Behind a directory the leading dots and slash are dropped, so this asks for
    // common/outside.txt, which does not exist.
    EXPECT_EQ(ReadAll("../outside.txt", nullptr, "common"), "<none>");
    EXPECT_FALSE(FileSystem::FileExists("common/Scripts/../../outside.txt", nullptr, nullptr));
    // A relative path that the leading-dot rule would turn into a device path.
    EXPECT_EQ(ReadAll(("../" + Root.substr(1) + "/outside.txt").c_str(), nullptr, nullptr), "<none>");
    FileWriter writer("common/Scripts/../../escape.txt", nullptr, nullptr, 0);
    EXPECT_FALSE(writer.IsOpen());
    // Behind a directory the leading separators of a path are dropped, so this
    // one stays inside the mount.
    {
        FileWriter inside("../inside.txt", nullptr, "common", 0);
        EXPECT_TRUE(inside.IsOpen());
    }
    EXPECT_TRUE(FileSystem::FileExists("common/inside.txt", nullptr, nullptr));
    // The same file by its device path opens.
    EXPECT_EQ(ReadAll((Root + "/outside.txt").c_str(), nullptr, nullptr), "secret");
}

TEST_F(FileSystemTest, WriterCreatesFilesThatReadBack)
{
    ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
    EXPECT_TRUE(FileSystem::CreateDirectory("Profile", "project"));
    // False here means that the directory already exists, so a caller cannot read it as "there is
    // no such directory".
    EXPECT_FALSE(FileSystem::CreateDirectory("Profile", "project"));
    {
        // The scope ends the writer, so that its bytes are in the file before the reader below
        // opens it.
        FileWriter writer("Profile/save", "bin", "project", 0);
        ASSERT_TRUE(writer.IsOpen());
        // A write of 0 bytes reports false and adds nothing; the size of 3 below comes from abc
        // alone.
        EXPECT_FALSE(writer.Write("x", 0));
        EXPECT_TRUE(writer.Write("abc", 3));
    }
    FileReader reader("Profile/save", "bin", "project", 0);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.GetSize(), 3u);
    EXPECT_EQ(reader.GetStreamValue(), 0u);
    char buffer[4] = {};
    // A null buffer skips bytes: this passes over the a, so the next two bytes are bc. The zeroed
    // rest of the buffer terminates the string for the comparison.
    EXPECT_TRUE(reader.Read(nullptr, 1));
    EXPECT_TRUE(reader.Read(buffer, 2));
    EXPECT_STREQ(buffer, "bc");
    EXPECT_FALSE(reader.Read(buffer, 1));
    EXPECT_FALSE(reader.Read(buffer, 0));

    char physical[FILESYSTEM_MAX_PATH];
    ASSERT_TRUE(FileSystem::GetPhysicalPath("Profile/save", "bin", "project", physical, sizeof(physical)));
    // The mount name gives way to the mounted directory: project/Profile/save.bin becomes
    // Root/Profile/save.bin.
    EXPECT_EQ(std::string(physical), Root + "/Profile/save.bin");

    // A detached file belongs to the caller; the reader no longer closes it.
    FileReader detached("Profile/save", "bin", "project", 0);
    // The detached stream still stands at the first byte and must survive Close on the reader, so
    // the test has to fclose it.
    FILE* file = detached.DetachFile(true);
    ASSERT_NE(file, nullptr);
    detached.Close();
    EXPECT_EQ(std::fgetc(file), 'a');
    std::fclose(file);
}

TEST_F(FileSystemTest, ReadsAreShortWhenTheFileEnds)
{
    ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/Common").c_str()));
    FileReader reader("common/L01n.bin", nullptr, nullptr, 0);
    ASSERT_TRUE(reader.IsOpen());
    char buffer[16];
    EXPECT_FALSE(reader.Read(buffer, 8));   // 7 bytes in the file
    FileReader skipper("common/L01n.bin", nullptr, nullptr, 0);
    // Skipping is held to the file size too, whereas fseek alone would accept a position past the
    // end. A second reader is used because the failed read may have moved the first.
    EXPECT_FALSE(skipper.Read(nullptr, 8));
    // Directories are not files.
    FileReader directory("common/Scripts", nullptr, nullptr, 0);
    EXPECT_FALSE(directory.IsOpen());
    EXPECT_FALSE(FileSystem::FileExists("common", nullptr, nullptr));
}

TEST_F(FileSystemTest, IteratorListsDirectoryEntries)
{
    ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/Common").c_str()));
    FileIterator iterator;
    ASSERT_TRUE(iterator.Open("common", "*"));
    bool sawScripts = false;
    bool sawStrings = false;
    // Directory order is not fixed, so the loop records what it meets instead of expecting a
    // sequence. IsDirectory refers to the entry whose name was returned last.
    while (const char* name = iterator.GetNextFileName())
    {
        if (std::string(name) == "Scripts")
            sawScripts = iterator.IsDirectory();
        if (std::string(name) == "L01n.bin")
            sawStrings = !iterator.IsDirectory();
    }
    EXPECT_TRUE(sawScripts);
    EXPECT_TRUE(sawStrings);
    FileIterator none;
    EXPECT_FALSE(none.Open("nomount/x", "*"));
    EXPECT_EQ(none.GetNextFileName(), nullptr);
}

// A named pipe or a device in a file's place is refused at once, for reading
// and for writing, and never waited on: nobody ever writes to this pipe.
TEST_F(FileSystemTest, NamedPipesAndDevicesAreRefusedWithoutWaiting)
{
    ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/Common").c_str()));
    ASSERT_EQ(mkfifo((Root + "/Common/Pipe.bin").c_str(), 0666), 0);
    ASSERT_EQ(mkfifo((Root + "/Common/Scripts/Main.lua.tmp").c_str(), 0666), 0);
    const std::string pipe = Root + "/Common/Pipe.bin";
    // The same pipe by mount path and by device path, then a character device and a directory, so
    // that both ways of resolving a path are covered.
    const char* const paths[] = {"common/Pipe.bin", pipe.c_str(), "/dev/zero", "common/Scripts"};
    for (const char* path : paths)
    {
        EXPECT_EQ(ReadAll(path, nullptr, nullptr), "<none>") << path;
        EXPECT_EQ(ReadAll(path, nullptr, nullptr, FILESYSTEMFLAG_CRC), "<none>") << path;
        EXPECT_FALSE(FileSystem::FileExists(path, nullptr, nullptr)) << path;
    }
    FileWriter writer("common/Scripts/Main.lua.tmp", nullptr, nullptr, 0);
    EXPECT_FALSE(writer.IsOpen());
    FileWriter crcWriter("common/Pipe.bin", nullptr, nullptr, FILESYSTEMFLAG_CRC);
    EXPECT_FALSE(crcWriter.IsOpen());
    // A plain file still opens and is emptied for writing.
    FileWriter plain("common/Scripts/Main.lua", nullptr, nullptr, 0);
    ASSERT_TRUE(plain.IsOpen());
    EXPECT_TRUE(plain.Write("x", 1));
    plain.Close();
    // The old 11 bytes must be gone: without truncation the file would read xrint('hi').
    EXPECT_EQ(ReadAll("common/Scripts/Main.lua", nullptr, nullptr), "x");
}

// A reader takes a file only up to its own bound, and the refusal names it.
TEST_F(FileSystemTest, FitsReaderRefusesAFileBeyondTheReadersBoundNamingIt)
{
    ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/Common").c_str()));
    FileReader reader("Main", "lua", "common/Scripts", 0);
    ASSERT_TRUE(reader.IsOpen());
    // The bound is inclusive: Main.lua has 11 bytes, so 11 fits and 10 does not.
    EXPECT_TRUE(reader.FitsReader(11));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.FitsReader(10));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("File common/Scripts/Main.lua: 11 bytes, more than the 10 bytes its reader takes; refused"),
              std::string::npos)
        << log;
    FileReader closed;
    // A reader that was never opened is refused whatever the bound, so true also implies an open
    // file.
    EXPECT_FALSE(closed.FitsReader(100));
}
