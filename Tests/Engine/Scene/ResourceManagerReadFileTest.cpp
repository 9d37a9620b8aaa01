// A whole file read on the loader thread comes back with its size.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Core/FileSystem.h"
#include "Engine/Scene/ResourceManager.h"

namespace
{
class ResourceManagerReadFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Mounts are global, so any left by an earlier test are dropped first.
        FileSystem::UnmountAll();
        char pattern[] = "/tmp/brenil_readfile_XXXXXX";
        // mkdtemp writes the chosen name into its argument, which is why pattern is a writable
        // array and not a pointer to a literal.
        const char* dir = mkdtemp(pattern);
        ASSERT_NE(dir, nullptr);
        Root = dir;
        ASSERT_EQ(mkdir((Root + "/scenes").c_str(), 0777), 0);
        ASSERT_TRUE(FileSystem::MountDirectory("scenes", (Root + "/scenes").c_str()));
        gResourceManager.Init(true);
    }
    void TearDown() override
    {
        // The manager closes before the folders go away, as its loader thread reads from them.
        gResourceManager.Close();
        FileSystem::UnmountAll();
        std::system(("rm -rf '" + Root + "'").c_str());
    }
    void Write(const char* name, const std::string& bytes)
    {
        FILE* f = std::fopen((Root + "/scenes/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string Root;
};
}  // namespace

TEST_F(ResourceManagerReadFileTest, TheSizeComesBackWithTheBytes)
{
    // The explicit length keeps what follows the zero byte: 5 + 1 + 5 = 11. Without it the string
    // would end after "scene", and a size measured with strlen would go unnoticed.
    const std::string bytes("scene\0bytes", 11);
    Write("Level.BinaryScene", bytes);
    Write("Empty.BinaryScene", "");
    char* data = nullptr;
    uint32_t size = 0;
    // The read is only queued here, so data and size must stay alive until Flush returns.
    gResourceManager.ReadFile(&data, "Level", "BinaryScene", "scenes", &size);
    gResourceManager.Flush();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(std::string(data, size), bytes);
    // The buffer belongs to the caller and was made with new[].
    delete[] data;

    // A missing or empty file leaves both slots alone.
    for (const char* name : {"Empty", "Missing"})
    {
        char* untouched = nullptr;
        // A value other than zero, so that even a write of 0 would show.
        uint32_t keptSize = 77;
        gResourceManager.ReadFile(&untouched, name, "BinaryScene", "scenes", &keptSize);
        gResourceManager.Flush();
        EXPECT_EQ(untouched, nullptr) << name;
        EXPECT_EQ(keptSize, 77u) << name;
    }
}
