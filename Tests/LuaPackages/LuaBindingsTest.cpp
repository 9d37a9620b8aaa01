// The log console as scripts reach it: the class "GameConsole" and the engine
// global gConsole write on the script channel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/LuaWrapper.h"

namespace
{
// Records each console line through a callback and compares it with what the Lua chunk printed. A
// chunk goes through Run, the console hands severity, channel and text to RecordScriptLine, and
// the tests read the collected lines. The list is shared by the whole file, so it is emptied
// before each test and before each case.
struct ScriptLine
{
    uint8_t Severity;
    uint8_t Channel;
    std::string Text;
};
std::vector<ScriptLine> gScriptLines;
void RecordScriptLine(uint8_t severity, uint8_t channel, const char* text)
{
    // The text becomes a std::string here, so the record does not depend on the console's pointer
    // after the callback returns.
    gScriptLines.push_back({severity, channel, text});
}

class LuaBindingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
        gScriptLines.clear();
        // The callback is set after the host has opened, so lines written while opening are not
        // recorded.
        GameConsole::SetCallback(&RecordScriptLine);
    }
    void TearDown() override
    {
        // Removed before the host closes, for the same reason.
        GameConsole::SetCallback(nullptr);
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
    }

    // Runs the chunk; what it wrote to standard error.
    std::string Run(const char* chunk)
    {
        testing::internal::CaptureStderr();
        const int ok = gLua.Execute(chunk);
        // The flush comes before the capture ends, so that pending console output is part of the
        // returned text.
        GameConsole::Flush();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, 1) << chunk << "\n" << err;
        return err;
    }
};
}  // namespace

TEST_F(LuaBindingsTest, ScriptsPrintThroughTheConsoleClassAndItsGlobal)
{
    struct Case
    {
        const char* Chunk;
        const char* Text;
        uint8_t Severity;
    };
    // Class and global must behave alike: severities 2, 3 and 4 for print, warning and error.
    const Case cases[] = {
        {"GameConsole:Print('class print')", "class print", 2},
        {"GameConsole:PrintWarning('class warning')", "class warning", 3},
        {"GameConsole:PrintError('class error')", "class error", 4},
        {"gConsole:Print('global print')", "global print", 2},
        {"gConsole:PrintWarning('global warning')", "global warning", 3},
        {"gConsole:PrintError('global error')", "global error", 4},
    };
    for (const Case& c : cases)
    {
        gScriptLines.clear();
        const std::string err = Run(c.Chunk);
        EXPECT_NE(err.find(c.Text), std::string::npos) << c.Chunk << "\n" << err;
        // One call must give exactly one line. The assertion also stops the test before an empty
        // list is indexed.
        ASSERT_EQ(gScriptLines.size(), 1u) << c.Chunk;
        EXPECT_EQ(gScriptLines[0].Text, c.Text);
        EXPECT_EQ(gScriptLines[0].Severity, c.Severity) << c.Chunk;
        EXPECT_EQ(gScriptLines[0].Channel, 4) << c.Chunk;
    }
}

TEST_F(LuaBindingsTest, ConsoleScreenFunctionsDoNothing)
{
    const std::string err = Run("GameConsole:Toggle() GameConsole:Show() GameConsole:Hide() GameConsole:Cls()\n"
                                "gConsole:Toggle() gConsole:Show() gConsole:Hide() gConsole:Cls()");
    // All eight calls must succeed without a line reaching the callback.
    EXPECT_TRUE(gScriptLines.empty());
    EXPECT_EQ(err.find("error"), std::string::npos) << err;
}
