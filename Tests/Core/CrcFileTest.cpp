/*
 * Checks files written and read with FILESYSTEMFLAG_CRC: a 12-byte header followed by the data,
 * where damage keeps the file from opening. The fixture mounts a fresh temp folder as "project",
 * so a test can reach the same file by name through the mount and directly under Root. A Python
 * script takes the other side in both directions: it checks a file written here and writes one to
 * be read here.
 */
#include <gtest/gtest.h>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/CrcFile.h"
#include "Core/FileSystem.h"

#include <string>

using namespace ContainerTestSupport;

namespace
{
// Gives two lowercase digits per byte, high half first. The unsigned loop variable keeps bytes
// from 0x80 up from turning into negative indices.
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

class CrcFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Root = MakeTempDir();
        ASSERT_FALSE(Root.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
    }
    void TearDown() override
    {
        // The mount goes first, so that it does not outlive the folder behind it.
        FileSystem::UnmountAll();
        RemoveTree(Root);
    }
    void WriteGuarded(const char* name, const std::string& data)
    {
        // The block is on disk once the writer's destructor has run, so callers may open the file
        // as soon as this returns.
        FileWriter writer(name, nullptr, "project", FILESYSTEMFLAG_CRC);
        ASSERT_TRUE(writer.IsOpen());
        // Two writes: the stream collects them into one guarded block.
        const size_t half = data.size() / 2;
        // Empty halves are not written: one byte of data gives a single write, and empty data
        // gives none.
        if (half)
        {
            EXPECT_TRUE(writer.Write(data.data(), static_cast<uint32_t>(half)));
        }
        if (data.size() - half)
        {
            EXPECT_TRUE(writer.Write(data.data() + half, static_cast<uint32_t>(data.size() - half)));
        }
    }
    std::string Root;
};
}  // namespace

TEST_F(CrcFileTest, WrittenFileReadsBackAndMatchesTheIndependentReader)
{
    const std::string data = SampleBytes(5000, 11);
    WriteGuarded("save.bin", data);

    const std::string raw = ReadFile(Root + "/save.bin");
    // The header begins with the FWSF tag and the data starts at offset 12, so 5000 bytes of data
    // make a file of 5012.
    ASSERT_EQ(raw.size(), 12 + data.size());
    EXPECT_EQ(raw.substr(0, 4), "FWSF");
    EXPECT_TRUE(raw.substr(12) == data);
    const std::string check = RunCommand(Script("crc_file_fixture.py") + " check '" + Root + "/save.bin'");
    // Compares just the leading "ok 5000", which is 3 characters plus the digits of the size.
    EXPECT_EQ(check.substr(0, 3 + std::to_string(data.size()).size()), "ok " + std::to_string(data.size())) << check;
    EXPECT_NE(check.find(Hex(data)), std::string::npos);

    FileReader reader("save.bin", nullptr, "project", FILESYSTEMFLAG_CRC);
    ASSERT_TRUE(reader.IsOpen());
    ASSERT_EQ(reader.GetSize(), data.size());
    std::string back(data.size(), '\0');
    EXPECT_TRUE(reader.Read(&back[0], 10));
    // A null target skips: bytes 10 to 19 are passed over, so the next read belongs at back[20].
    EXPECT_TRUE(reader.Read(nullptr, 10));
    EXPECT_TRUE(reader.Read(&back[20], static_cast<uint32_t>(data.size() - 20)));
    EXPECT_EQ(back.substr(0, 10), data.substr(0, 10));
    EXPECT_TRUE(back.substr(20) == data.substr(20));
    // 10 + 10 + 4980 bytes have used up the data, so even one more byte must fail.
    EXPECT_FALSE(reader.Read(&back[0], 1));
}

TEST_F(CrcFileTest, ReadsAFileTheIndependentWriterMade)
{
    const std::string data = "guarded bytes \x01\x02\xff";
    RunCommand(Script("crc_file_fixture.py") + " write '" + Root + "/script.bin' " + Hex(data));
    // The first character of Root is swapped for a slash, which gives an absolute path, opened
    // without a mount name.
    FileReader reader(("/" + Root.substr(1) + "/script.bin").c_str(), nullptr, nullptr, FILESYSTEMFLAG_CRC);
    ASSERT_TRUE(reader.IsOpen());
    std::string back(reader.GetSize(), '\0');
    ASSERT_TRUE(reader.Read(&back[0], static_cast<uint32_t>(back.size())));
    EXPECT_EQ(back, data);
    // Without flag 1 the same file is plain bytes, header included.
    FileReader plain("script.bin", nullptr, "project", 0);
    EXPECT_EQ(plain.GetSize(), 12 + data.size());
}

TEST_F(CrcFileTest, ExactLengthReadsAndOneMoreFails)
{
    WriteGuarded("exact.bin", "abcdef");
    CrcFileInputStream stream((Root + "/exact.bin").c_str());
    ASSERT_TRUE(stream.IsValid());
    char buffer[8] = {};
    // A read that is too long fails as a whole and does not move the position: after 7 of 6 bytes
    // are refused, the next 5 still start at 'a' and leave 'f'.
    EXPECT_FALSE(stream.Read(buffer, 7));
    EXPECT_STREQ(buffer, "");  // nothing delivered
    EXPECT_TRUE(stream.Read(buffer, 5));
    uint8_t last = 0;
    EXPECT_TRUE(stream.ReadByte(last));
    EXPECT_EQ(last, 'f');
    EXPECT_FALSE(stream.ReadByte(last));
}

TEST_F(CrcFileTest, DamagedFilesDoNotOpen)
{
    const std::string data = SampleBytes(300, 12);
    WriteGuarded("good.bin", data);
    const std::string good = ReadFile(Root + "/good.bin");

    struct Case
    {
        const char* what;
        std::string bytes;
        // Tells whether the refusal must also report a failed CRC check. A wrong tag or a header
        // cut to 8 bytes is refused without that message.
        bool crcMessage;
    };
    std::string flipped = good;
    // Adding 12 steps over the header, so this flips the lowest bit of data byte 150.
    flipped[12 + 150] = static_cast<char>(flipped[12 + 150] ^ 0x01);
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string hugeLength = good;
    hugeLength[7] = static_cast<char>(0x7F);
    const Case cases[] = {
        {"one data byte flipped", flipped, true},
        {"cut short", good.substr(0, good.size() - 1), true},
        {"length far past the end", hugeLength, true},
        {"wrong magic", badMagic, false},
        {"header only", good.substr(0, 8), false},
    };
    for (const Case& c : cases)
    {
        WriteFile(Root + "/bad.bin", c.bytes);
        testing::internal::CaptureStderr();
        FileReader reader("bad.bin", nullptr, "project", FILESYSTEMFLAG_CRC);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(reader.IsOpen()) << c.what;
        const std::string message = "Crc check failed for " + Root + "/bad.bin";
        EXPECT_EQ(out.find(message) != std::string::npos, c.crcMessage) << c.what << ": " << out;
    }
    // bad.bin still holds the last case, the 8 header bytes, and the Python checker must reject it
    // too.
    EXPECT_NE(RunCommand(Script("crc_file_fixture.py") + " check '" + Root + "/bad.bin'").find("bad"), std::string::npos);
}

TEST_F(CrcFileTest, EmptyGuardedFileCannotBeReadBack)
{
    WriteGuarded("empty.bin", "");
    // Nothing was written, yet closing the file still leaves a header without data.
    EXPECT_EQ(ReadFile(Root + "/empty.bin").size(), 12u);
    FileReader reader("empty.bin", nullptr, "project", FILESYSTEMFLAG_CRC);
    EXPECT_FALSE(reader.IsOpen());
    // A plain file without the header is no guarded file either.
    WriteFile(Root + "/plain.bin", "just bytes here");
    FileReader plain((Root + "/plain.bin").c_str(), nullptr, nullptr, FILESYSTEMFLAG_CRC);
    EXPECT_FALSE(plain.IsOpen());
}
