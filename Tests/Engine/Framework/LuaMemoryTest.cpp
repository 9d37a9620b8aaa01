/*
 * Tests the allocator and panic handler the engine gives to Lua. LuaAllocate is first called
 * directly, for contents and counting, and then from inside gLua with a limited budget, to see
 * that running out of memory ends as a reported script error. Outside a protected call, an error
 * ends the process instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Engine/Framework/LuaMemory.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/Profiler.h"

TEST(LuaMemory, ResizeIsANewBlockWithTheCommonPrefix)
{
    char* block = static_cast<char*>(LuaAllocate(nullptr, nullptr, 0, 8));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcdefgh", 8);
    char* grown = static_cast<char*>(LuaAllocate(nullptr, block, 8, 32));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "abcdefgh", 8), 0);
    // The common prefix is the smaller of both sizes, here 3 bytes.
    char* shrunk = static_cast<char*>(LuaAllocate(nullptr, grown, 32, 3));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(std::memcmp(shrunk, "abc", 3), 0);
    // A new size of zero frees the block and returns null.
    EXPECT_EQ(LuaAllocate(nullptr, shrunk, 3, 0), nullptr);
    EXPECT_EQ(LuaAllocate(nullptr, nullptr, 0, 0), nullptr);
}

TEST(LuaMemory, EveryAllocationIsCounted)
{
    // A frame's sample clears the count.
    gProfiler.Render(0, 0);
    const float before = gProfiler.GetCounter(PROFILE_LUAALLOCNUM).Value;
    EXPECT_EQ(before, 0.0f);
    void* a = LuaAllocate(nullptr, nullptr, 0, 16);
    void* b = LuaAllocate(nullptr, a, 16, 64);
    LuaAllocate(nullptr, b, 64, 0);
    // The new block and the resize count, the release does not: two in total.
    EXPECT_EQ(gProfiler.GetCounter(PROFILE_LUAALLOCNUM).Value, before + 2.0f);
}

namespace
{
// Forwards to the engine's allocator until the budget of new bytes is spent.
size_t gBudget = 0;
// Growth alone is charged: 16 to 64 bytes costs 48. Shrinking and freeing always pass but give
// nothing back.
void* LimitedAllocate(void* userData, void* block, size_t oldSize, size_t newSize)
{
    if (newSize > oldSize)
    {
        if (newSize - oldSize > gBudget)
            return nullptr;
        gBudget -= newSize - oldSize;
    }
    return LuaAllocate(userData, block, oldSize, newSize);
}
}  // namespace

TEST(LuaMemory, ExhaustedMemoryIsReportedAsAMemoryError)
{
    testing::internal::CaptureStderr();
    gLua.Init();
    testing::internal::GetCapturedStderr();
    lua_State* L = gLua.GetState();
    ASSERT_NE(L, nullptr);
    gBudget = 64 * 1024;
    // Swapped in after Init, so start-up is not limited. Blocks made earlier stay valid because
    // both functions end in LuaAllocate.
    lua_setallocf(L, LimitedAllocate, nullptr);

    testing::internal::CaptureStderr();
    const int result = gLua.Execute("local t = {} for i = 1, 1000000 do t[i] = {i} end");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_NE(log.find("LUA_ERROR: memory allocation error."), std::string::npos) << log;
    EXPECT_EQ(gLua.GetErrorCount(), 1);

    // The state stays usable once memory is back.
    lua_setallocf(L, LuaAllocate, nullptr);
    EXPECT_EQ(gLua.Execute("ok = 1"), 1);
    testing::internal::CaptureStderr();
    gLua.Close();
    testing::internal::GetCapturedStderr();
}

TEST(LuaMemoryDeathTest, PanicIsLoggedBeforeTheProgramEnds)
{
    // The "threadsafe" style runs the test program again for the child instead of only forking.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            lua_State* L = lua_newstate(LuaAllocate, nullptr);
            lua_atpanic(L, LuaPanic);
            lua_pushstring(L, "outside any call");
            lua_error(L);
        },
        "LUA panic: outside any call!!!");
}
