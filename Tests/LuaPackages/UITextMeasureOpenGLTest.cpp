// Text measures of the UI package in a real font: a script's GetTextWidth,
// GetTextHeight and GetTextSize of a text in the sample's compiled DejaVu
// Sans at 20 pixels agree with the measure that the independent Python
// reader of the font file (Tests/scripts/binfont_fixture.py) makes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

extern "C" {
#include <lua.h>
}

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/UI/UIFontTable.h"
#include "Tests/Engine/UI/UIScreenOpenGLFixture.h"
#include "Tests/Support/TestFiles.h"

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// Measures short texts from a Lua script in an OpenGL-backed UI and compares the results with the
// numbers a Python script reads from the same font file. SetUp swaps the global font table for one
// with a single font, and TearDown puts the old table back. The test calls StartWithFonts first,
// which starts the rig, copies the font file and then opens Lua; BeforeRigStop closes Lua again.
// Results travel from script to C++ as Lua globals read by Number.
class UITextMeasureOpenGLTest : public UIScreenOpenGLFixture
{
protected:
    void SetUp() override
    {
        // Saved before the base set-up, because TearDown restores this copy even when the test is
        // skipped.
        SavedFonts = gUIFontTable.FontDefinitions;
        UIScreenOpenGLFixture::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be asked
        // about here.
        if (IsSkipped())
            return;
        gUIFontTable.FontDefinitions.Reset();
        gUIFontTable.FontDefinitions.Add(UIFontDefinition());
        gUIFontTable.FontDefinitions.Last().Font = NameString("dejavusans");
        gUIFontTable.FontDefinitions.Last().SupportedSizes.Add(20);
    }
    void TearDown() override
    {
        UIScreenOpenGLFixture::TearDown();
        gUIFontTable.FontDefinitions = SavedFonts;
    }
    void BeforeRigStop() override
    {
        // Lua is opened late in StartWithFonts, so a test that stopped before that has nothing to
        // close.
        if (!LuaOpen)
            return;
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        LuaOpen = false;
    }
    void StartWithFonts()
    {
        ASSERT_NO_FATAL_FAILURE(Start(640, 480));
        // The compiled sample font goes where the engine looks for fonts.
        char shaders[FILESYSTEM_MAX_PATH];
        ASSERT_TRUE(FileSystem::GetPhysicalPath("Shaders", nullptr, "Common", shaders, sizeof(shaders)));
        const std::string fonts = std::string(shaders) + "/../Fonts";
        TestSupport::RunCommand("mkdir -p '" + fonts + "' && cp '" + std::string(BRENIL_SAMPLE_DATA_DIR) +
                                "/data/common/Fonts/'dejavusans~020.BinFont '" + fonts + "/'");
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
        LuaOpen = true;
    }
    void Run(const std::string& chunk)
    {
        testing::internal::CaptureStderr();
        const int ok = gLua.Execute(chunk.c_str());
        GameConsole::Flush();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, 1) << chunk << "\n" << err;
    }
    double Number(const char* name)
    {
        // A missing global reads as 0, because lua_tonumber gives 0 for nil. The pop leaves the
        // stack as it was.
        lua_getglobal(gLua.GetState(), name);
        const double value = lua_tonumber(gLua.GetState(), -1);
        lua_pop(gLua.GetState(), 1);
        return value;
    }

    DynArray<UIFontDefinition> SavedFonts;
    bool LuaOpen = false;
};
}  // namespace

TEST_F(UITextMeasureOpenGLTest, ScriptMeasuresMatchThePythonReader)
{
    ASSERT_NO_FATAL_FAILURE(StartWithFonts());
    const std::string file = std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/common/Fonts/dejavusans~020.BinFont";
    for (const char* text : {"Ab", "Day 3", "W"})
    {
        int status = -1;
        const std::string out =
            TestSupport::RunTestScript("binfont_fixture.py", "check '" + file + "' 20 '" + text + "'", &status);
        ASSERT_EQ(status, 0) << out;
        std::istringstream in(out);
        // width1 is read just to get past the second number to the line height.
        int width0 = -1, width1 = -1, lineHeight = -1;
        in >> width0 >> width1 >> lineHeight;
        // Output that does not start with a number leaves width0 at -1 or 0, and the test stops
        // here and shows it.
        ASSERT_GT(width0, 0) << out;

        // The text stands between single quotes here and in the shell command above, so it must
        // not hold a quote itself.
        Run(std::string("t = UIText:new(nil, 'DejaVuSans', 20) w = t:GetTextWidth('") + text + "') h = t:GetTextHeight('" +
            text + "') v = Vector:Instance() t:GetTextSize('" + text + "', v) vx, vy = v.x, v.y t:Release()");
        EXPECT_EQ(Number("w"), double(width0)) << text;
        EXPECT_EQ(Number("h"), double(lineHeight)) << text;
        EXPECT_EQ(Number("vx"), double(width0)) << text;
        EXPECT_EQ(Number("vy"), double(lineHeight)) << text;
    }
}
#endif
