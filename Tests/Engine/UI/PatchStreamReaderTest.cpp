// Patch streams written by an independent Python writer (struct), applied
// to their destinations and compared with the writer's own slicing.
#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "Engine/UI/PatchStreamReader.h"
#include "Support/TestFiles.h"

TEST(PatchStreamReaderTest, RunsMatchThePythonModelAndOverrunsAreCut)
{
    const std::string root = TestSupport::MakeTempDir("patchstream");
    int status = -1;
    TestSupport::RunTestScript("patch_stream_writer.py", "'" + root + "'", &status);
    ASSERT_EQ(status, 0);
    for (const char* name : {"runs", "overrun", "headeronly", "short"})
    {
        std::string dest = TestSupport::ReadFile(root + "/" + name + ".dest");
        const std::string expected = TestSupport::ReadFile(root + "/" + name + ".expected");
        const std::string header = TestSupport::ReadFile(root + "/" + name + ".header");
        ASSERT_FALSE(dest.empty()) << name;
        FileReader reader((root + "/" + name + ".patch").c_str(), nullptr, nullptr, 0);
        ASSERT_TRUE(reader.IsOpen()) << name;
        const uint32_t value = PatchStreamReader(reinterpret_cast<uint8_t*>(&dest[0]),
                                                 static_cast<uint32_t>(dest.size()), reader);
        EXPECT_EQ(std::to_string(value), header) << name;
        EXPECT_EQ(dest, expected) << name;
    }
    // An empty destination changes nothing and still answers the header.
    FileReader reader((root + "/runs.patch").c_str(), nullptr, nullptr, 0);
    EXPECT_EQ(PatchStreamReader(nullptr, 0, reader), 0x12345678u);
    TestSupport::RunCommand("rm -rf '" + root + "'");
}
