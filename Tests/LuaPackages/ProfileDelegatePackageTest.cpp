// The profile and delegate package's platform faces: Game Center through the
// delegate, the leaderboard viewer, and the gamer profile's bare usertype.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Framework/LuaGameDelegate.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "tolua++.h"
#include "Tests/Support/TestFiles.h"
#include "iPhone/GameCenter.h"

namespace
{
// Checks what scripts see of the platform services through a LuaGameDelegate published as the
// global "delegate". Game Center is off unless a test turns on its fake, which is process-wide
// state; TearDown() therefore closes and disables it before the next test runs. The last test
// needs no delegate and inspects the GamerProfile table itself.
class ProfileDelegatePackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        tolua_pushusertype(L(), &Delegate, "LuaGameDelegate");
        lua_setglobal(L(), "delegate");
    }
    void TearDown() override
    {
        // Tests that never enabled the fake skip this. Close comes before DisableFake, so the fake
        // is still in place while it shuts down; the capture keeps its output out of the test log.
        if (GameCenter::IsFakeEnabled())
        {
            testing::internal::CaptureStderr();
            GameCenter::Close();
            GameCenter::DisableFake();
            testing::internal::GetCapturedStderr();
        }
        LuaPackageTest::TearDown();
    }
    LuaGameDelegate Delegate;
};
}  // namespace

TEST_F(ProfileDelegatePackageTest, GameCenterOffAnswersFalseAndReportsNothing)
{
    EXPECT_FALSE(Bool("delegate:IsGameCenterEnabled()"));
    MustRun("delegate:OpenGameCenterMatchmakingUI() delegate:XBoxLiveLogin() delegate:AppendScoreloopScreens()");
    for (const char* query : {"IsSteamEnabled", "IsXBoxLiveEnabled", "IsXBoxLiveSignedIn", "IsXBoxLiveAgeRestricted",
                              "IsScoreloopEnabled"})
        EXPECT_FALSE(Bool(std::string("delegate:") + query + "()")) << query;
    // Called from C++ rather than through the delegate: with Game Center off, the report must not
    // reach the sent count.
    GameCenter::ReportAchievement("ACH_OFF", true);
    EXPECT_EQ(GameCenter::GetSentReportCount(), 0u);
    // No viewer on this delegate: nil, not an empty object.
    EXPECT_EQ(Type("delegate:GetLeaderboardViewer()"), "nil");
}

TEST_F(ProfileDelegatePackageTest, TheFakeSignsInAndTheDelegateSaysSo)
{
    const std::string documents = TestSupport::MakeTempDir("gc-lua");
    testing::internal::CaptureStderr();
    // The fake gets its own temporary directory and must be enabled before Init and the sign-in.
    GameCenter::EnableFake(documents.c_str());
    GameCenter::Init();
    GameCenter::AuthenticateAsync();
    ASSERT_TRUE(GameCenter::WaitForSignIn(5000));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Bool("delegate:IsGameCenterEnabled()"));
    TestSupport::RemoveTree(documents);
}

TEST_F(ProfileDelegatePackageTest, GamerProfileIsAUsertypeWithoutFunctions)
{
    EXPECT_EQ(Type("GamerProfile"), "table");
    // Counts the functions stored in the class table itself, leaving out names that start with
    // "__" and new, new_local and delete. The function called on the spot turns the loop into a
    // single expression that Number can evaluate.
    EXPECT_EQ(Number("(function() local n = 0 for name, value in pairs(GamerProfile) do "
                     "if type(value) == 'function' and not tostring(name):find('^__') and name ~= 'new' "
                     "and name ~= 'new_local' and name ~= 'delete' then n = n + 1 end end return n end)()"),
              0);
}
