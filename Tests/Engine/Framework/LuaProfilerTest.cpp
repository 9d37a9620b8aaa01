/*
 * Measures small Lua functions with a clock that moves only when a script calls tick, so the
 * recorded times are exact and can be worked out by hand. The fixture loads the functions under a
 * fixed source name. The tests switch the profiler with text commands, call methods through
 * gLua.CallClassMethod as the engine does, and compare the records. The profiler's state and
 * records are static, so the fixture has to clear them between tests.
 */
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Core/GameConsole.h"
#include "Core/Timer.h"
#include "Engine/Framework/LuaProfiler.h"
#include "Engine/Framework/LuaWrapper.h"

namespace
{
// Script time advances only when a script says so: tick(ms).
int64_t gFakeMilliseconds = 0;

// Multiplying before dividing keeps the fraction: dividing first would lose part of a tick
// whenever a second's ticks are no multiple of 1000.
Time FakeClock() { return Time(gFakeMilliseconds * Timer::TicksPerSecondInteger / 1000); }

int Tick(lua_State* L)
{
    gFakeMilliseconds += static_cast<int64_t>(luaL_checknumber(L, 1));
    return 0;
}

// Has no data; its address and class name are enough to call the methods that the script adds to
// the Lua class.
struct ProfiledObject
{
    const char* GetLuaClassName() const { return "ProfiledObject"; }
};

class LuaProfilerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gFakeMilliseconds = 0;
        LuaProfiler::SetClock(FakeClock);
        testing::internal::CaptureStderr();
        gLua.Init();
        L = gLua.GetState();
        lua_register(L, "tick", Tick);
        gLua.RegisterClass("ProfiledObject", "");
        ASSERT_EQ(gLua.Execute(R"(assert(loadstring([[
function leaf() tick(2) end
function rec(n)
  tick(1); leaf()
  if n > 0 then rec(n - 1) end
end
function tailcaller() tick(1) return leaf() end
function ProfiledObject:Run() rec(3) end
function ProfiledObject:Tail() tailcaller() end
function ProfiledObject:Grab() gLua:ProfilerCommand("grab") leaf() end
function ProfiledObject:Fail() leaf() rec(nil) end
]], "@profiled.lua"))())"),
                  1);
        testing::internal::GetCapturedStderr();
        // Records outlive a run: a grab from idle drops them.
        Command("grab");
        // Puts the profiler back to idle, so tests start with no records and nothing being
        // grabbed.
        Command("stop");
    }
    void TearDown() override
    {
        Command("stop");
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        LuaProfiler::SetClock(nullptr);
    }

    static void Command(const char* text) { LuaProfiler::Command(gLua.GetState(), text); }
    int Call(const char* method)
    {
        ProfiledObject object;
        return gLua.CallClassMethod(0, 0, &object, object.GetLuaClassName(), method);
    }
    // The record of a key, or null.
    static const LuaFuncProfileInfo* Record(const char* key)
    {
        // The key is turned into a string on one side so that the text is compared and not two
        // pointers.
        for (const LuaFuncProfileInfo& info : LuaProfiler::GetRecords())
            if (key == std::string(info.SourceInfo))
                return &info;
        return nullptr;
    }
    static std::string Report()
    {
        testing::internal::CaptureStderr();
        Command("report");
        // The console is flushed before the capture ends, so that report lines it still holds are
        // included.
        GameConsole::Flush();
        return testing::internal::GetCapturedStderr();
    }

    ProfiledObject Object;
    lua_State* L = nullptr;
};

// Total time includes the functions called, child time is the part spent in them. OnStackCount has
// to be back at 0, which means that each recorded entry was matched by an exit.
void ExpectRecord(const char* key, const char* name, uint32_t count, double total, double child)
{
    SCOPED_TRACE(key);
    const LuaFuncProfileInfo* info = nullptr;
    for (const LuaFuncProfileInfo& r : LuaProfiler::GetRecords())
        if (key == std::string(r.SourceInfo))
            info = &r;
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->FuncName, name);
    EXPECT_EQ(info->Count, count);
    EXPECT_NEAR(info->TotalTime.ToSeconds(), total, 1e-6);
    EXPECT_NEAR(info->ChildTime.ToSeconds(), child, 1e-6);
    EXPECT_EQ(info->OnStackCount, 0);
}
}  // namespace

// The outermost rec lasts 4 * (1 + 2) = 12 ms. Adding up the nested calls would give 12 + 9 + 6 +
// 3 = 30 ms, so only the outermost counts towards the total. Child time is the four leaf calls, 8
// ms, without the inner rec calls.
TEST_F(LuaProfilerTest, RecursionCountsEveryCallButTimeOnce)
{
    Command("grab");
    EXPECT_EQ(LuaProfiler::GetState(), LuaProfiler::STATE_GRABBING);
    ASSERT_EQ(Call("Run"), 1);
    // The hook is there only during the engine's call, so Lua runs without that cost afterwards.
    EXPECT_EQ(lua_gethook(L), nullptr);

    // rec(3) .. rec(0): 4 calls of 1 ms each plus a 2 ms leaf each.
    ExpectRecord("ProfilerContext", "", 1, 0.012, 0.012);
    ExpectRecord("@profiled.lua|7-7", "", 1, 0.012, 0.012);
    ExpectRecord("@profiled.lua|2-5", "rec", 4, 0.012, 0.008);
    ExpectRecord("@profiled.lua|1-1", "leaf", 4, 0.008, 0.0);
    EXPECT_STREQ(LuaProfiler::GetRecords()[0].SourceInfo, "ProfilerContext");

    const std::string report = Report();
    EXPECT_NE(report.find("======= Lua Profiler data =========="), std::string::npos) << report;
    EXPECT_NE(report.find("@profiled.lua|2-5, [rec], count 4, totalTime=0.0120, childTime=0.0080"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("ProfilerContext, [], count 1, totalTime=0.0120, childTime=0.0120"), std::string::npos)
        << report;

    // A second call adds to the same records.
    ASSERT_EQ(Call("Run"), 1);
    ExpectRecord("@profiled.lua|2-5", "rec", 8, 0.024, 0.016);
}

TEST_F(LuaProfilerTest, NothingIsRecordedWhileIdleAndAReportOfNothingIsTheHeader)
{
    ASSERT_EQ(Call("Run"), 1);
    EXPECT_EQ(LuaProfiler::GetRecords().Size(), 0);
    Command("grab");
    const std::string report = Report();
    EXPECT_NE(report.find("======= Lua Profiler data =========="), std::string::npos) << report;
    // Record lines contain the word "count" and the header does not, so its absence means that no
    // record was printed.
    EXPECT_EQ(report.find("count"), std::string::npos) << report;

    // Any other command stops grabbing; the records stay until the next grab.
    ASSERT_EQ(Call("Run"), 1);
    Command("stop");
    EXPECT_EQ(LuaProfiler::GetState(), LuaProfiler::STATE_IDLE);
    const int records = LuaProfiler::GetRecords().Size();
    ASSERT_EQ(Call("Run"), 1);
    EXPECT_EQ(LuaProfiler::GetRecords().Size(), records);
    // The count stays at rec's 4 calls from the one grabbed run; the run after "stop" added
    // nothing.
    EXPECT_EQ(Record("@profiled.lua|2-5")->Count, 4u);
}

// Grab turns the profiler on from within a call that is already running. The leaf call after the
// command is not recorded, since its callers were never seen entering.
TEST_F(LuaProfilerTest, GrabFromAScriptStartsWithTheNextEngineCall)
{
    ASSERT_EQ(Call("Grab"), 1);
    EXPECT_EQ(LuaProfiler::GetState(), LuaProfiler::STATE_GRABBING);
    EXPECT_EQ(LuaProfiler::GetRecords().Size(), 0);
    EXPECT_EQ(lua_gethook(L), nullptr);

    ASSERT_EQ(Call("Run"), 1);
    ExpectRecord("ProfilerContext", "", 1, 0.012, 0.012);
    ExpectRecord("@profiled.lua|2-5", "rec", 4, 0.012, 0.008);
}

// Run is called before, during and after the step, but only the middle one may count: 4 calls of
// rec and not 12.
TEST_F(LuaProfilerTest, OneStepGrabCoversOneLogicStep)
{
    Command("grabOneTick");
    EXPECT_EQ(LuaProfiler::GetState(), LuaProfiler::STATE_ONE_STEP_REQUESTED);
    ASSERT_EQ(Call("Run"), 1);
    EXPECT_EQ(LuaProfiler::GetRecords().Size(), 0);

    LuaProfiler::BeginStep();
    EXPECT_EQ(LuaProfiler::GetState(), LuaProfiler::STATE_GRABBING_ONE_STEP);
    Command("grabOneTick");  // nothing while the step is grabbed
    EXPECT_EQ(LuaProfiler::GetState(), LuaProfiler::STATE_GRABBING_ONE_STEP);
    ASSERT_EQ(Call("Run"), 1);
    LuaProfiler::EndStep();
    EXPECT_EQ(LuaProfiler::GetState(), LuaProfiler::STATE_IDLE);
    ASSERT_EQ(Call("Run"), 1);
    ExpectRecord("@profiled.lua|2-5", "rec", 4, 0.012, 0.008);

    // From grabbing, a one-step request drops what was grabbed.
    Command("grab");
    ASSERT_EQ(Call("Run"), 1);
    Command("grabOneTick");
    EXPECT_EQ(LuaProfiler::GetRecords().Size(), 0);
    EXPECT_EQ(LuaProfiler::GetState(), LuaProfiler::STATE_ONE_STEP_REQUESTED);
}

// A function left by a tail call or by an error has no ordinary return. The profiler still has to
// close its entry, or later times would be charged to the wrong function.
TEST_F(LuaProfilerTest, TailCallsAndScriptErrorsKeepTheRecordsBalanced)
{
    Command("grab");
    ASSERT_EQ(Call("Tail"), 1);
    // tailcaller's 1 ms plus the 2 ms of the leaf it tail-called.
    ExpectRecord("@profiled.lua|6-6", "tailcaller", 1, 0.003, 0.002);
    ExpectRecord("@profiled.lua|8-8", "", 1, 0.003, 0.003);

    testing::internal::CaptureStderr();
    EXPECT_EQ(Call("Fail"), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(lua_gethook(L), nullptr);
    // Fail: leaf (2 ms), then rec (1 ms and a 2 ms leaf) until the error.
    ExpectRecord("ProfilerContext", "", 2, 0.008, 0.008);
    ExpectRecord("@profiled.lua|2-5", "rec", 1, 0.003, 0.002);

    ASSERT_EQ(Call("Run"), 1);
    // Adds a full run to the interrupted one: 1 + 4 calls, 3 + 12 = 15 ms in total and 2 + 8 = 10
    // ms in leaf.
    ExpectRecord("@profiled.lua|2-5", "rec", 5, 0.015, 0.010);
}

TEST_F(LuaProfilerTest, ReportTableAndLongSourcesAreCut)
{
    const std::string longName = "@" + std::string(300, 's') + ".lua";
    ASSERT_EQ(gLua.Execute(("assert(loadstring('function far() tick(5) end', '" + longName + "'))()").c_str()), 1);
    ASSERT_EQ(gLua.Execute("function ProfiledObject:Far() far() end"), 1);
    Command("grab");
    ASSERT_EQ(Call("Far"), 1);
    // The source name is cut, never the line range, so functions of one long-named file stay
    // distinct: 248 characters, "..." and "|1-1" make 255.
    const std::string key = longName.substr(0, 255 - 3 - 4) + "...|1-1";
    ASSERT_EQ(key.size(), 255u);
    ExpectRecord(key.c_str(), "far", 1, 0.005, 0.0);

    Command("reportLuaTable");
    // Three records are expected: the context, the Far method and far itself. The table starts at
    // 1, so the context that is record 0 in C++ is entry 1 here.
    ASSERT_EQ(gLua.Execute(R"(
local found
for i, r in ipairs(gLuaProfilerReport) do
  if r.funcName == "far" then found = r end
end
assert(#gLuaProfilerReport == 3 and gLuaProfilerReport[1].source == "ProfilerContext")
assert(found and found.count == 1 and math.abs(found.totalTime - 0.005) < 1e-6 and found.childTime == 0)
assert(#found.source == 255)
)"),
              1);
}
