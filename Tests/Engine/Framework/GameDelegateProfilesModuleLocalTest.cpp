/*
 * Tests the list of player profiles that the module keeps in a file, together with logging in and
 * shutting down. Each test gets an empty temporary directory mounted as "project", and a Python
 * script reads or writes the same file, so that an error made alike in saving and loading cannot
 * hide. Init loads the list, LogIn creates a profile through CreateProfile, and Shutdown saves the
 * list and releases that profile. Damaged files are made by changing single bytes of a good one.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/Container/ContainerTestSupport.h"
#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Thread.h"
#include "Engine/Framework/GameDelegateProfilesModuleLocal.h"
#include "Engine/Framework/GamerProfile.h"
#include "Support/ExpectedAssertions.h"

using namespace ContainerTestSupport;

namespace
{
// Counts the CountedProfile objects alive, which shows whether the module created just one and
// released it again.
int gLiveProfiles = 0;

class CountedProfile : public LocalGamerProfile
{
public:
    CountedProfile() { ++gLiveProfiles; }
    ~CountedProfile() override { --gLiveProfiles; }
    void ResetData() override {}
    void LoadData() override {}
};

// CreateProfile is the module's hook for making profiles. Returning the counted type makes their
// lifetime visible to the tests.
class TestModule : public GameDelegateProfilesModuleLocal
{
public:
    GamerProfile* CreateProfile() override { return new CountedProfile(); }
};

class GameDelegateProfilesModuleLocalTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FileSystem::UnmountAll();
        Root = MakeTempDir();
        ASSERT_FALSE(Root.empty());
        ASSERT_TRUE(FileSystem::MountDirectory("project", Root.c_str()));
        GamerProfile::SetSaveThread(&Idle);
    }
    void TearDown() override
    {
        // Idle is a member of the fixture and is destroyed after TearDown, so the pointer to it
        // must be withdrawn first.
        GamerProfile::SetSaveThread(nullptr);
        FileSystem::UnmountAll();
        RemoveTree(Root);
    }
    std::string ListPath() const { return Root + "/iPhoneProfiles"; }
    std::string PythonReadList() const
    {
        return RunCommand(Script("gamer_profile_fixture.py") + " readlist '" + ListPath() + "'");
    }
    // The names are separated by spaces and not quoted, so the shell passes each as its own
    // argument. A name containing a space would become two.
    void PythonWriteList(uint32_t last, const std::string& names)
    {
        RunCommand(Script("gamer_profile_fixture.py") + " list '" + ListPath() + "' " + std::to_string(last) + " " +
                   names);
    }

    std::string Root;
    Thread Idle{"ProfileSavesIdle", 4096, false, -1, 0};
};
}  // namespace

TEST_F(GameDelegateProfilesModuleLocalTest, EmptyListIsTheCountAloneAndReadsBackEmpty)
{
    TestModule module;
    EXPECT_FALSE(module.Init());  // no file yet
    EXPECT_TRUE(module.SaveProfileList());
    // Four zero bytes are a count of 0. No login index follows when the list is empty.
    EXPECT_EQ(ReadFile(ListPath()), std::string(4, '\0'));
    EXPECT_EQ(PythonReadList(), "empty\n");

    TestModule again;
    EXPECT_TRUE(again.Init());
    EXPECT_EQ(again.GetAvailableProfilesNumber(), 0);
    EXPECT_EQ(again.GetLastLoggedInProfileIndex(), GameDelegateProfilesModuleLocal::INVALID_PROFILE_INDEX);
    EXPECT_FALSE(again.LogIn("iPhoneDefUser", 0));
}

TEST_F(GameDelegateProfilesModuleLocalTest, ListOfAtMost255Names)
{
    TestModule module;
    for (int i = 0; i < 254; ++i)
        ASSERT_TRUE(module.AddProfile(("Player" + std::to_string(i)).c_str()));
    EXPECT_TRUE(module.AddProfile("Player254"));
    EXPECT_EQ(module.GetAvailableProfilesNumber(), 255);
    EXPECT_FALSE(module.AddProfile("Player255"));
    EXPECT_FALSE(module.HasProfile("Player255"));

    // The independent reader sees the same 255 names in order.
    ASSERT_TRUE(module.SaveProfileList());
    const std::string listed = PythonReadList();
    std::string expected;
    for (int i = 0; i < 255; ++i)
        expected += "Player" + std::to_string(i) + "\n";
    // Nobody has logged in, so the stored index is 255. The real indices of a full list run from 0
    // to 254 and cannot collide with it.
    EXPECT_TRUE(listed == expected + "last 255\n");

    // A file claiming more than 255 names is not a list.
    PythonWriteList(0, "a b c");
    std::string raw = ReadFile(ListPath());
    // The count is stored with its low byte first, so the bytes 0 and 1 make 0 + 1 * 256 = 256,
    // one more than allowed.
    raw[0] = static_cast<char>(256 & 0xFF);
    raw[1] = 1;
    WriteFile(ListPath(), raw);
    TestModule damaged;
    EXPECT_FALSE(damaged.Init());
    EXPECT_EQ(damaged.GetAvailableProfilesNumber(), 0);
}

TEST_F(GameDelegateProfilesModuleLocalTest, NamesDifferingOnlyInCaseAreDifferentProfiles)
{
    TestModule module;
    EXPECT_TRUE(module.AddProfile("iPhoneDefUser"));
    EXPECT_FALSE(module.AddProfile("iPhoneDefUser"));
    EXPECT_TRUE(module.AddProfile("IPHONEDEFUSER"));
    EXPECT_TRUE(module.HasProfile("IPHONEDEFUSER"));
    EXPECT_FALSE(module.HasProfile("iphonedefuser"));
    EXPECT_FALSE(module.LogIn("iphonedefuser", 0));

    ASSERT_TRUE(module.LogIn("IPHONEDEFUSER", 0));
    // The refused duplicate took no place in the list, so this second accepted name has index 1.
    EXPECT_EQ(module.GetLastLoggedInProfileIndex(), 1u);
    EXPECT_EQ(module.GetLoggedInProfile()->GetProfileName(), "IPHONEDEFUSER");
}

TEST_F(GameDelegateProfilesModuleLocalTest, LogInOnceThenShutdownSavesAndReleases)
{
    PythonWriteList(255, "Anna iPhoneDefUser");
    TestModule module;
    ASSERT_TRUE(module.Init());
    ASSERT_EQ(module.GetAvailableProfilesNumber(), 2);
    EXPECT_EQ(module.GetAvailableProfile(1), "iPhoneDefUser");
    EXPECT_TRUE(module.IsIdle());

    ASSERT_TRUE(module.LogIn("iPhoneDefUser", 0));
    GamerProfile* first = module.GetLoggedInProfile();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsInitialized());
    // A second login is refused while a profile is logged in, and it creates no further object:
    // the live count below is still 1.
    EXPECT_FALSE(module.LogIn("Anna", 0));
    EXPECT_EQ(module.GetLoggedInProfile(), first);
    EXPECT_EQ(gLiveProfiles, 1);
    EXPECT_TRUE(module.IsIdle());

    module.Shutdown();
    EXPECT_EQ(gLiveProfiles, 0);
    EXPECT_EQ(module.GetLoggedInProfile(), nullptr);
    EXPECT_EQ(module.GetAvailableProfilesNumber(), 0);
    // The list is written before it is cleared, with the index of the login made above in place of
    // the 255 read at the start.
    EXPECT_EQ(PythonReadList(), "Anna\niPhoneDefUser\nlast 1\n");
}

TEST_F(GameDelegateProfilesModuleLocalTest, TruncatedOrLyingListsAreDropped)
{
    const TestSupport::ExpectedAssertions assertionsExpected{
        "LastLoggedInProfileIndex<unsigned(AvailableProfiles.Size()) || LastLoggedInProfileIndex==INVALID_PROFILE_INDEX"};
    PythonWriteList(1, "Anna Bert");
    const std::string good = ReadFile(ListPath());
    struct Case
    {
        const char* Name;
        std::string Bytes;
        int Names;
    };
    std::string hugeName = good;
    // The length of the first name follows the four bytes of the count. These bytes make it
    // 0x7FFFFFFF, far more than the file holds.
    hugeName[4] = '\xFF';
    hugeName[5] = '\xFF';
    hugeName[6] = '\xFF';
    hugeName[7] = '\x7F';
    std::string badIndex = good;
    // The last four bytes are the login index. It becomes 7 with only two names listed; the names
    // are kept, but the index must not stay out of range.
    badIndex[good.size() - 4] = 7;
    const Case cases[] = {
        {"whole", good, 2},
        {"no index", good.substr(0, good.size() - 4), 0},
        {"cut in a name", good.substr(0, 10), 0},
        {"name longer than the file", hugeName, 0},
        {"index past the list", badIndex, 2},
    };
    for (const Case& c : cases)
    {
        WriteFile(ListPath(), c.Bytes);
        TestModule module;
        testing::internal::CaptureStderr();
        module.Init();
        // Flushing before the capture ends makes pending console output land in it and not in the
        // test log.
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(module.GetAvailableProfilesNumber(), c.Names) << c.Name;
        const uint32_t index = module.GetLastLoggedInProfileIndex();
        EXPECT_TRUE(index == GameDelegateProfilesModuleLocal::INVALID_PROFILE_INDEX ||
                    index < static_cast<uint32_t>(module.GetAvailableProfilesNumber()))
            << c.Name;
    }
}
