/*
 * Checks the bitlib functions that the engine's Lua state offers to scripts. The expected results
 * come from a Python model run as a child process, plus a few values fixed in the tests. The
 * fixture opens gLua for each test, and Evaluate turns an expression into a number or an error
 * text. The stack is left as it was on both paths, so many expressions can share one state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Engine/Framework/LuaWrapper.h"

namespace
{
struct BitCase
{
    std::string Expression;
    std::string Expected;
};

// The cases and their results come from an independent integer model.
std::vector<BitCase> LoadModelCases()
{
    std::vector<BitCase> cases;
    // popen starts a shell, so it can succeed even when python3 or the script is missing; the
    // result is then an empty list, which the caller has to check.
    const std::string command = std::string("python3 ") + BRENIL_TEST_SCRIPTS_DIR + "/bitlib_model.py";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return cases;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe))
    {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t tab = text.find('\t');
        // The model prints an expression, a tab and a result per line. Lines without a tab are
        // dropped.
        if (tab != std::string::npos)
            cases.push_back({text.substr(0, tab), text.substr(tab + 1)});
    }
    pclose(pipe);
    return cases;
}

class LuaBitLibrary : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
        L = gLua.GetState();
    }
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
    }

    // Evaluates "return <expression>" unprotected by the host, so a failing
    // case reports its own message.
    bool Evaluate(const std::string& expression, double& value, std::string& error)
    {
        const std::string chunk = "return " + expression;
        // A failed load and a failed call both leave one message on the stack, so a single pop
        // serves either.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        {
            error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return false;
        }
        value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return true;
    }

    lua_State* L = nullptr;
};
}  // namespace

TEST_F(LuaBitLibrary, AgreesWithTheIntegerModel)
{
    const std::vector<BitCase> cases = LoadModelCases();
    // Without a minimum, an empty list would let the loop below pass without testing anything.
    ASSERT_GE(cases.size(), 40u) << "the model script did not run";
    for (const BitCase& c : cases)
    {
        double value = 0;
        std::string error;
        ASSERT_TRUE(Evaluate(c.Expression, value, error)) << c.Expression << ": " << error;
        EXPECT_EQ(value, std::strtod(c.Expected.c_str(), nullptr)) << c.Expression << " expected " << c.Expected;
    }
}

TEST_F(LuaBitLibrary, ResultsAreSinglePrecision)
{
    double value = 0;
    std::string error;
    ASSERT_TRUE(Evaluate("bitlib.bor(16777216, 1)", value, error));
    // 16777216 is 2^24. The exact answer 16777217 has no single-precision form and rounds back to
    // 2^24.
    EXPECT_EQ(value, 16777216.0);
    ASSERT_TRUE(Evaluate("bitlib.band(6.7, 3)", value, error));
    // 6.7 is cut to 6 (binary 110), and 6 & 3 is 2; rounding to 7 would give 3.
    EXPECT_EQ(value, 2.0);
    ASSERT_TRUE(Evaluate("bitlib.lshift(1, 64)", value, error));
    // Shifting by 64 leaves 1 as it was instead of clearing it.
    EXPECT_EQ(value, 1.0);
}

TEST_F(LuaBitLibrary, NonNumberArgumentRaisesTheUsualError)
{
    double value = 0;
    std::string error;
    EXPECT_FALSE(Evaluate("bitlib.band({}, 1)", value, error));
    EXPECT_NE(error.find("bad argument #1 to 'band' (number expected, got table)"), std::string::npos) << error;
    EXPECT_FALSE(Evaluate("bitlib.lshift(1)", value, error));
    EXPECT_NE(error.find("bad argument #2 to 'lshift'"), std::string::npos) << error;
    EXPECT_FALSE(Evaluate("bitlib.bor()", value, error));
    EXPECT_NE(error.find("bad argument #1 to 'bor'"), std::string::npos) << error;
}
