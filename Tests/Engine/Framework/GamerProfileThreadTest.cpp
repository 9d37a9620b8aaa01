/*
 * Checks that profile saves written by a background thread are complete and in order when seen
 * from the test thread. Save hands a buffer to the queue and raises the caller's stamp at once,
 * while the file is written later. Loading a record or releasing a profile must therefore wait for
 * the queued writes. The save thread is set process-wide, so the fixture installs it before a test
 * and takes it away afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/Thread.h"
#include "Engine/Framework/GamerProfile.h"

using namespace ContainerTestSupport;

namespace
{
class TestProfile : public LocalGamerProfile
{
public:
    void ResetData() override {}
    void LoadData() override {}
};

// Saves are written by a thread of their own while the test thread goes on.
class GamerProfileThreadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Root = MakeTempDir();
        ASSERT_FALSE(Root.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
        Writer.Start();
        GamerProfile::SetSaveThread(&Writer);
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        // The order matters: queued saves finish while the thread, the mount and the folder still
        // exist, and their log lines are flushed before the capture ends. The save thread is unset
        // before it stops, so no save can be queued to a stopped thread.
        GamerProfile::WaitForPendingSaves();
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        GamerProfile::SetSaveThread(nullptr);
        Writer.Stop();
        FileSystem::UnmountAll();
        RemoveTree(Root);
    }
    // Makes a new heap buffer for one save. The profile takes it over, so a test neither frees it
    // nor passes it twice.
    static void* Copy(const std::string& bytes)
    {
        void* data = CountedMalloc(bytes.size());
        std::memcpy(data, bytes.data(), bytes.size());
        return data;
    }

    std::string Root;
    Thread Writer{"ProfileSaves", 64 * 1024, true, -1, 0};
};
}  // namespace

TEST_F(GamerProfileThreadTest, LoadRightAfterQueuedSavesReturnsTheLastOne)
{
    TestProfile profile;
    ASSERT_TRUE(profile.Init(NameString("Player")));
    uint32_t stamp = 0;
    for (int i = 1; i <= 20; ++i)
    {
        const std::string bytes = SampleBytes(2000 + i, i) + std::to_string(i);
        profile.Save("Saves", 1, 1, Copy(bytes), static_cast<uint32_t>(bytes.size()), stamp, nullptr, false);
    }
    // Twenty saves from stamp 0 give 20 here, whether or not the thread has written them yet.
    EXPECT_EQ(stamp, 20u);

    void* data = nullptr;
    uint32_t size = 0;
    uint32_t loaded = 0;
    ASSERT_TRUE(profile.Load("Saves", 1, 1, data, size, loaded, nullptr, false));
    EXPECT_FALSE(profile.IsSaving());
    // The last round has i = 20, so its record is 2020 sample bytes followed by the text "20".
    const std::string expected = SampleBytes(2020, 20) + "20";
    EXPECT_TRUE(std::string(static_cast<const char*>(data), size) == expected);
    EXPECT_EQ(loaded, 20u);
    MemoryFree(data);
}

TEST_F(GamerProfileThreadTest, ProfilesSavingTogetherAreAllWrittenBeforeTheyDie)
{
    uint32_t stamps[3] = {};
    const char* names[3] = {"A", "B", "C"};
    TestProfile* profiles[3];
    for (int p = 0; p < 3; ++p)
    {
        profiles[p] = new TestProfile();
        ASSERT_TRUE(profiles[p]->Init(NameString(names[p])));
    }
    for (int round = 0; round < 5; ++round)
        for (int p = 0; p < 3; ++p)
        {
            // The bytes name both the profile and the round, so a record mixed up between profiles
            // or an older round would show in the comparison below.
            const std::string bytes = std::string(names[p]) + std::to_string(round);
            profiles[p]->Save("Log", 2, 3, Copy(bytes), static_cast<uint32_t>(bytes.size()), stamps[p], "Sub",
                              round % 2 == 1);
        }
    // Released while their saves are queued: the release waits for them.
    for (TestProfile* profile : profiles)
        profile->Release();

    for (int p = 0; p < 3; ++p)
    {
        TestProfile reader;
        ASSERT_TRUE(reader.Init(NameString(names[p])));
        void* data = nullptr;
        uint32_t size = 0;
        uint32_t loaded = 0;
        ASSERT_TRUE(reader.Load("Log", 2, 3, data, size, loaded, "Sub", false));
        EXPECT_EQ(std::string(static_cast<const char*>(data), size), std::string(names[p]) + "4");
        // Five rounds raise the stamp from 0 to 5, whichever copy a round chose to overwrite; the
        // last bytes end in "4" because rounds count from 0.
        EXPECT_EQ(loaded, 5u);
        MemoryFree(data);
    }
}
