#include <gtest/gtest.h>

#include <string>

#include "Core/FileSystem.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Support/TestFiles.h"
#include "LuaPackages/LuaPackageTestSupport.h"

namespace
{
// The game package opened on the engine's host, with gOstrakMainParams
// filled from a file of the independent main-parameters writer (every float
// key n holds n + 0.25).
class GamePackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        DayDuration = gOstrakMainParams.DayDurationInSeconds;
        Root = TestSupport::MakeTempDir("gamepackage");
        ASSERT_FALSE(Root.empty());
        int status = 0;
        TestSupport::RunTestScript("ostrak_main_config_writer.py", "files " + Root, &status);
        ASSERT_EQ(status, 0);
        FileSystem::UnmountAll();
        ASSERT_TRUE(FileSystem::MountDirectory("common", (Root + "/v3/common").c_str()));
        ASSERT_EQ(gOstrakMainParams.Load(), 1);
        LuaBindings::OpenGame(L());
        LuaBindings::PublishGameGlobals(L());
    }
    void TearDown() override
    {
        // Back to the defaults; Clear leaves the day length alone.
        gOstrakMainParams.Clear();
        gOstrakMainParams.DayDurationInSeconds = DayDuration;
        FileSystem::UnmountAll();
        TestSupport::RemoveTree(Root);
        LuaPackageTest::TearDown();
    }

    std::string Root;
    float DayDuration = 0.0f;
};

TEST_F(GamePackageTest, MainParamsVariablesReadAndWriteTheObject)
{
    EXPECT_EQ(Type("gOstrakMainParams"), "userdata");
    EXPECT_EQ(Number("gOstrakMainParams.CellSizeX"), 1.25);
    EXPECT_EQ(Number("gOstrakMainParams:GetChanceToHurt()"), 289.25);
    EXPECT_EQ(Number("gOstrakMainParams:GetAddWounds()"), static_cast<double>(gOstrakMainParams.AddWounds));
    EXPECT_EQ(Number("gOstrakMainParams:GetDontHurtWhenWoundsAbove()"),
              static_cast<double>(gOstrakMainParams.DontHurtWhenWoundsLevelAbove));
    EXPECT_EQ(Number("gOstrakMainParams.OutdoorCellCount"), gOstrakMainParams.OutdoorCellCount);
    EXPECT_EQ(Bool("gOstrakMainParams.DrawCells"), gOstrakMainParams.DrawCells);

    MustRun("gOstrakMainParams.CellSizeX = 2.5\n"
            "gOstrakMainParams.OutdoorCellCount = -7\n"
            "gOstrakMainParams.GodMode = true\n"
            "gOstrakMainParams.DrawCells = not gOstrakMainParams.DrawCells\n"
            "gOstrakMainParams.DayDurationInSeconds = 600");
    EXPECT_EQ(gOstrakMainParams.CellSizeX, 2.5f);
    EXPECT_EQ(gOstrakMainParams.OutdoorCellCount, -7);
    EXPECT_TRUE(gOstrakMainParams.GodMode);
    EXPECT_EQ(gOstrakMainParams.DayDurationInSeconds, 600.0f);

    // The name variable is the member itself; assigning copies a name.
    gOstrakMainParams.ClickableObjectName = NameString("Clickable");
    EXPECT_EQ(Type("gOstrakMainParams.ClickableObjectName"), "userdata");
    MustRun("gOstrakMainParams.ClickableObjectName = gOstrakMainParams.ClickableObjectName");
    EXPECT_STREQ(gOstrakMainParams.ClickableObjectName.GetText(), "Clickable");
    // Assigning something that is not a name raises an error and keeps the value.
    EXPECT_FALSE(Run("gOstrakMainParams.ClickableObjectName = 5"));
    EXPECT_STREQ(gOstrakMainParams.ClickableObjectName.GetText(), "Clickable");
    // The three hurt values have functions, not variables.
    EXPECT_EQ(Type("gOstrakMainParams.ChanceToHurt"), "nil");
}

TEST(GamePackageGlobalsTest, TheGlobalIsNilWhileThePackageIsClosed)
{
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    LuaBindings::PublishGameGlobals(gLua.GetState());
    lua_getglobal(gLua.GetState(), "gOstrakMainParams");
    EXPECT_TRUE(lua_isnil(gLua.GetState(), -1));
    lua_pop(gLua.GetState(), 1);
    testing::internal::CaptureStderr();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}
}  // namespace
