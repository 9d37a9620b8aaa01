/*
 * Exercises the Lua host gLua from both sides: C++ code pushes values, calls script functions and
 * reads results back, while scripts call the host's bound methods. The fixture opens the global
 * host before each test and closes it afterwards, so globals, registered classes and the error
 * counter start afresh. Outcomes are judged by three things: the 1 or 0 a call returns, the text
 * it writes to stderr, and the height of the Lua stack. Many tests leave a marker value at the
 * bottom of the stack to show that a failing call removes its own arguments and nothing else.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ScriptActivity.h"
#include "Engine/Framework/Profiler.h"
#include "Support/TestFiles.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// An engine object whose Lua class is defined by scripts.
struct ScriptedObject
{
    // Keeps the pointer and copies no text, so the class name has to outlive the object. The tests
    // pass string literals.
    explicit ScriptedObject(const char* luaClass) : LuaClass(luaClass) {}
    // CallEntityMethod and PushEntity are handed the object without a class name, so the host
    // takes the name from here. An unregistered name surfaces in the "Unknown LUA class" message.
    const char* GetLuaClassName() const { return LuaClass; }
    const char* LuaClass;
    int Value = 7;
};

// Opens and closes the one global host around each test and offers helpers to run script text and
// read globals back. The helpers use the raw state L, so they need the host to be open.
class LuaWrapperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // googletest allows one stderr capture at a time, so each capture has to be read back
        // before the next begins. Here it keeps the opening messages for the library test.
        testing::internal::CaptureStderr();
        gLua.Init();
        InitLog = testing::internal::GetCapturedStderr();
        L = gLua.GetState();
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override
    {
        // Also runs after a test that closed the host itself, so Close has to tolerate a second
        // call.
        testing::internal::CaptureStderr();
        gLua.Close();
        CloseLog = testing::internal::GetCapturedStderr();
        // The files go first because rmdir removes a directory only when it is empty.
        for (const std::string& file : Files)
            std::remove(file.c_str());
        if (!Directory.empty())
            rmdir(Directory.c_str());
    }

    // Creates the directory on first use, so tests that write no scripts leave nothing to remove.
    // Later calls return the same path.
    const std::string& ScriptDirectory()
    {
        if (Directory.empty())
            Directory = TestSupport::MakeTempDir("h7lua");
        return Directory;
    }

    // Writes name.lua and notes its path for TearDown. Callers pass the name without the
    // extension, as they do to ExecuteFile.
    void WriteScript(const char* name, const char* text)
    {
        const std::string path = ScriptDirectory() + "/" + name + ".lua";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test executes it.
        std::ofstream(path) << text;
        Files.push_back(path);
    }

    // Runs text through the host with the log captured.
    int Run(const char* text, std::string& log)
    {
        // Run opens its own capture, so it must not be called while a test holds another one. The
        // log argument is overwritten, not extended.
        testing::internal::CaptureStderr();
        const int result = gLua.Execute(text);
        log = testing::internal::GetCapturedStderr();
        return result;
    }

    // Reads a global as text and leaves the stack as it was. lua_tostring converts strings and
    // numbers alone, so a boolean or a table comes back as "<nil>" just like a missing global.
    std::string GlobalString(const char* name)
    {
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        // The text is copied before the pop, because Lua may free a string once nothing on the
        // stack or in a table refers to it.
        std::string value = text ? text : "<nil>";
        lua_pop(L, 1);
        return value;
    }

    // A missing global, or one that is not a number, reads as 0, since lua_tonumber returns 0 when
    // it cannot convert.
    double GlobalNumber(const char* name)
    {
        lua_getglobal(L, name);
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    // Borrowed from gLua and valid until the host closes; the fixture never closes it directly.
    lua_State* L = nullptr;
    std::string InitLog, CloseLog, Directory;
    std::vector<std::string> Files;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

TEST_F(LuaWrapperTest, OpensOnlyTheEngineLibrariesAndGlobals)
{
    EXPECT_TRUE(Contains(InitLog, "Initializing LUA wrapper...")) << InitLog;
    EXPECT_TRUE(Contains(InitLog, "done.")) << InitLog;
    std::string log;
    // type() of an undefined global gives 'nil' without raising an error, so one script can probe
    // absent and present names together. The first five must be absent and the other six must be
    // functions.
    ASSERT_EQ(Run("result = table.concat({type(io), type(os), type(package), type(require), type(loadlib),"
                  " type(coroutine.create), type(string.format), type(table.insert), type(math.sin),"
                  " type(debug.traceback), type(bitlib.band)}, ',')",
                  log),
              1)
        << log;
    EXPECT_EQ(GlobalString("result"), "nil,nil,nil,nil,nil,function,function,function,function,function,function");

    // _LUA5 goes through tostring because Lua cannot concatenate a boolean. The four SCRIPTCALL
    // constants are joined without separators, so "0148" stands for 0, 1, 4 and 8 in that order.
    ASSERT_EQ(Run("result = tostring(_LUA5) .. ' ' .. BRENIL_LUA_CLASS_KEY .. ' ' .. SCRIPTCALL_GAMETIME .."
                  " SCRIPTCALL_REPEAT .. SCRIPTCALL_GAMEPLAYTIME .. SCRIPTCALL_SYSTEMTIME .. ' ' .."
                  " tolua.type(gLua) .. ' ' .. tolua.type(gEngineTimer) .. ' ' .. tolua.type(gProfiler)",
                  log),
              1)
        << log;
    EXPECT_EQ(GlobalString("result"), "true _BRENIL_ENGINE_LUA_CLASSES_ 0148 LuaWrapper EngineTimer Profiler");

    // The collector runs incrementally with pause 200 and step multiplier 100.
    EXPECT_EQ(lua_gc(L, LUA_GCSETPAUSE, 200), 200);
    // lua_gc returns the previous setting when it stores a new one, so writing the expected value
    // reads the current one without changing it.
    EXPECT_EQ(lua_gc(L, LUA_GCSETSTEPMUL, 100), 100);
}

TEST_F(LuaWrapperTest, CloseLogsAndEveryOperationOfAClosedHostIsANoOp)
{
    // Closes the host early and then calls it without a state. Each call with a result must give
    // its neutral value: null, 0 or an empty array.
    testing::internal::CaptureStderr();
    gLua.Close();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "Closing LUA wrapper")) << log;
    EXPECT_EQ(gLua.GetState(), nullptr);
    EXPECT_EQ(gLua.Execute("x = 1"), 0);
    EXPECT_EQ(gLua.ExecuteFile("Main", "common/scripts", true), 0);
    EXPECT_EQ(gLua.CallGlobalFunction("print", 0, 0), 0);
    EXPECT_EQ(gLua.GetTop(), 0);
    EXPECT_EQ(gLua.GetNumber(1), 0.0f);
    // These two calls return nothing to check; the test requires that they come back without
    // touching a Lua state.
    gLua.PushInt(3);
    gLua.GarbageCollect(true);
    EXPECT_EQ(gLua.GetFloatArray(1).Size(), 0);
}

TEST_F(LuaWrapperTest, SyntaxErrorInAFileIsLoggedAndCounted)
{
    // The second '=' stands where an expression must begin, so the file fails in the parser and no
    // part of it runs.
    WriteScript("Broken", "x = = 1\n");
    const int before = gLua.GetErrorCount();
    testing::internal::CaptureStderr();
    EXPECT_EQ(gLua.ExecuteFile("Broken", ScriptDirectory().c_str(), true), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "Loading script file: Broken.lua")) << log;
    EXPECT_TRUE(Contains(log, "LUA: error in 'Broken'\n")) << log;
    EXPECT_TRUE(Contains(log, "LUA_ERROR: syntax error during pre-compilation.")) << log;
    // Without _ERRORMESSAGE the error text itself is not shown.
    EXPECT_FALSE(Contains(log, "'=' expected") || Contains(log, "unexpected symbol")) << log;
    // A syntax error in a file raises the counter, unlike the same kind of error in a string given
    // to Execute.
    EXPECT_EQ(gLua.GetErrorCount(), before + 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaWrapperTest, RunTimeErrorIsLoggedCountedAndLeavesTheStack)
{
    // A marker below the failing call. If the host popped too much, 42 would be gone; if it left
    // an error message behind, the stack would hold more than one value.
    lua_pushnumber(L, 42);
    std::string log;
    EXPECT_EQ(Run("local t = nil; t.x = 1", log), 0);
    // For a string chunk the log uses the whole script text as the name of the failing code.
    EXPECT_TRUE(Contains(log, "LUA: error in 'local t = nil; t.x = 1'")) << log;
    EXPECT_TRUE(Contains(log, "LUA_ERROR: error while running the chunk.")) << log;
    EXPECT_EQ(gLua.GetErrorCount(), 1);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_tonumber(L, 1), 42);

    // A syntax error in script text is reported but not counted.
    EXPECT_EQ(Run("if then", log), 0);
    EXPECT_TRUE(Contains(log, "LUA_ERROR: syntax error during pre-compilation.")) << log;
    // Still 1 from the run-time error above, which shows that the syntax error added nothing.
    EXPECT_EQ(gLua.GetErrorCount(), 1);
    lua_pop(L, 1);
}

TEST_F(LuaWrapperTest, ErrorMessageHandlerSeesRunTimeErrors)
{
    std::string log;
    // The host looks for a global function of this name when an error occurs. Storing the message
    // in lastError lets the test read it after the failing chunk has ended.
    ASSERT_EQ(Run("function _ERRORMESSAGE(m) lastError = m; return m end", log), 1);
    EXPECT_EQ(Run("error('boom')", log), 0);
    // error() puts the chunk name and line before the message, so the test looks for "boom" inside
    // the text and does not compare the whole.
    EXPECT_TRUE(Contains(GlobalString("lastError"), "boom")) << GlobalString("lastError");
    EXPECT_TRUE(Contains(log, "LUA_ERROR: error while running the chunk.")) << log;

    // A handler that fails during a call turns the status into an error of the handler.
    ASSERT_EQ(Run("function _ERRORMESSAGE(m) error('handler broke') end", log), 1);
    // The handler now raises an error of its own while handling 'again', so the log must name
    // _ERRORMESSAGE and not the chunk as what failed.
    EXPECT_EQ(Run("error('again')", log), 0);
    EXPECT_TRUE(Contains(log, "LUA_ERROR: error while running _ERRORMESSAGE.")) << log;
}

TEST_F(LuaWrapperTest, FailingHandlerAfterAFailedStringChunkLogsLuaMsg)
{
    std::string log;
    // Level 0 tells error() to add no position, so the handler's message reaches the log as
    // exactly "handler broke".
    ASSERT_EQ(Run("function _ERRORMESSAGE(m) error('handler broke', 0) end", log), 1);
    const int before = gLua.GetErrorCount();
    EXPECT_EQ(Run("x = = 2", log), 0);
    // The three positions are compared below to fix the order: the name of the chunk, then the
    // kind of error, then the handler's own failure.
    const size_t first = log.find("LUA: error in 'x = = 2'");
    const size_t second = log.find("LUA_ERROR: syntax error during pre-compilation.");
    const size_t third = log.find("Lua msg:handler broke");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    ASSERT_NE(third, std::string::npos) << log;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // Neither the syntax error in the string nor the failure of the handler after it is counted.
    EXPECT_EQ(gLua.GetErrorCount(), before);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaWrapperTest, MissingFileIsAnErrorOnlyWhenAskedFor)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(gLua.ExecuteFile("Nowhere", "/nonexistent/dir", true), 0);
    // With no directory the path is the bare file name, so the message shows "Nowhere.lua" with no
    // slash in front.
    EXPECT_EQ(gLua.ExecuteFile("Nowhere", nullptr, true), 0);
    // The last argument decides whether a missing file is reported. With false the call still
    // returns 0 but logs nothing.
    EXPECT_EQ(gLua.ExecuteFile("Quiet", "/nonexistent/dir", false), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "Cannot load script file: /nonexistent/dir/Nowhere.lua")) << log;
    EXPECT_TRUE(Contains(log, "Cannot load script file: Nowhere.lua")) << log;
    EXPECT_FALSE(Contains(log, "Quiet")) << log;
    // A missing file leaves the counter alone even when it is reported; the counter is for code
    // that was found and failed.
    EXPECT_EQ(gLua.GetErrorCount(), 0);
}

TEST_F(LuaWrapperTest, ScriptsRunFilesAndKeepTheErrorCounter)
{
    // Each run adds one to a global, so a value of 1 below shows that the file ran once, in the
    // same state as the calling script.
    WriteScript("Counter", "counted = (counted or 0) + 1\n");
    // The script omits the third argument. The missing file further down is reported all the same,
    // so from a script the omitted flag works as true.
    const std::string call = "ok = gLua:ExecuteFile('Counter', '" + ScriptDirectory() + "')";
    std::string log;
    ASSERT_EQ(Run(call.c_str(), log), 1) << log;
    EXPECT_EQ(GlobalNumber("ok"), 1);
    EXPECT_EQ(GlobalNumber("counted"), 1);
    // The calling chunk itself succeeds: a file that cannot be loaded does not raise a Lua error
    // in the script that asked for it.
    ASSERT_EQ(Run("gLua:ExecuteFile('Missing', '/nonexistent/dir')", log), 1);
    EXPECT_TRUE(Contains(log, "Cannot load script file: /nonexistent/dir/Missing.lua")) << log;

    // n is read before the reset and m after it, so a single chunk checks both the increments and
    // the return to zero.
    ASSERT_EQ(Run("gLua:IncErrorCounter() gLua:IncErrorCounter() n = gLua:GetErrorCount()"
                  " gLua:ResetErrorCounter() m = gLua:GetErrorCount()",
                  log),
              1);
    EXPECT_EQ(GlobalNumber("n"), 2);
    EXPECT_EQ(GlobalNumber("m"), 0);
}

TEST_F(LuaWrapperTest, GlobalFunctionGetsArgumentsAndLeavesResults)
{
    std::string log;
    ASSERT_EQ(Run("function Sum3(a, b, c) return a + b + c, a * b * c end", log), 1);
    // Lies beneath the arguments to show that the call takes off the three it was told about and
    // no more.
    lua_pushstring(L, "below");
    gLua.PushInt(2);
    gLua.PushFloat(3.5f);
    gLua.PushUnsigned(4u);
    // Arguments are pushed left to right before the call, then their number and the number of
    // wanted results are given. The results replace the arguments.
    ASSERT_EQ(gLua.CallGlobalFunction("Sum3", 3, 2), 1);
    ASSERT_EQ(gLua.GetTop(), 3);
    // Results keep their order, with the last on top: the sum 2 + 3.5 + 4 = 9.5 lies at -2 and the
    // product 2 * 3.5 * 4 = 28 at -1.
    EXPECT_EQ(gLua.GetNumber(-2), 9.5f);
    EXPECT_EQ(gLua.GetNumber(-1), 28.0f);
    gLua.Pop(2);

    // Not a function: arguments popped, no message, not counted.
    gLua.PushInt(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gLua.CallGlobalFunction("NoSuchFunction", 1, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The marker alone remains. The argument is gone and no nil stands in for the requested
    // result, so callers must check the return value before they read or pop.
    EXPECT_EQ(gLua.GetTop(), 1);
    EXPECT_EQ(gLua.GetErrorCount(), 0);

    // A failing call leaves nothing of its own.
    ASSERT_EQ(Run("function Fails(x) error('no') end", log), 1);
    gLua.PushInt(1);
    testing::internal::CaptureStderr();
    // Three results are asked for, but a failed call pushes none, so the stack again holds just
    // the marker.
    EXPECT_EQ(gLua.CallGlobalFunction("Fails", 1, 3), 0);
    log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "LUA: error in 'Fails'")) << log;
    EXPECT_EQ(gLua.GetTop(), 1);
    EXPECT_EQ(gLua.GetErrorCount(), 1);
    gLua.Pop(1);
}

TEST_F(LuaWrapperTest, StaticFunctionOfAClass)
{
    gLua.RegisterClass("ScriptTools", "");
    std::string log;
    // RegisterClass has made ScriptTools a global that scripts can add functions to. The dot form
    // defines the function without a self parameter.
    ASSERT_EQ(Run("function ScriptTools.Twice(x) return 2 * x end", log), 1) << log;
    gLua.PushInt(21);
    ASSERT_EQ(gLua.ExecuteStaticFunction("ScriptTools", "Twice", 1, 1), 1);
    EXPECT_EQ(gLua.GetNumber(-1), 42.0f);
    gLua.Pop(1);

    gLua.PushInt(1);
    // An unknown class and a missing function both return 0, and the argument pushed for the first
    // call is removed, which the empty stack confirms.
    EXPECT_EQ(gLua.ExecuteStaticFunction("NoSuchClass", "Twice", 1, 1), 0);
    EXPECT_EQ(gLua.ExecuteStaticFunction("ScriptTools", "Missing", 0, 1), 0);
    EXPECT_EQ(gLua.GetTop(), 0);

    ASSERT_EQ(Run("function ScriptTools.Broken() error('x') end", log), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gLua.ExecuteStaticFunction("ScriptTools", "Broken", 0, 0), 0);
    log = testing::internal::GetCapturedStderr();
    // Errors from static calls are logged under the name of the host's method, not under that of
    // the script function.
    EXPECT_TRUE(Contains(log, "LUA: error in 'ExecuteStaticFunction'")) << log;
}

TEST_F(LuaWrapperTest, MethodsOfScriptClassesRunOnEngineObjects)
{
    gLua.RegisterClass("TestActor", "");
    gLua.RegisterClass("TestSoldier", "TestActor");
    std::string log;
    // Poke exists on the base class alone, so calling it on a TestSoldier object works only if the
    // lookup goes on to TestActor.
    ASSERT_EQ(Run("function TestActor:Poke(a, b, c) self.total = (self.total or 0) + a + b + c; return self.total end\n"
                  "function TestSoldier:Salute() return 'yes sir' end",
                  log),
              1)
        << log;

    ScriptedObject soldier("TestSoldier");
    // Each round adds 1 + 2 + 3, so the total is 6 after the first and 12 after the second. A
    // second result of 6 would mean that the object had lost its fields between calls.
    for (int round = 1; round <= 2; ++round)
    {
        gLua.PushInt(1);
        gLua.PushInt(2);
        gLua.PushInt(3);
        ASSERT_EQ(gLua.CallEntityMethod(&soldier, "Poke", 3, 1), 1);
        // The object keeps its Lua-side state between calls.
        EXPECT_EQ(gLua.GetNumber(-1), 6.0f * round);
        gLua.Pop(1);
    }
    // This form takes the class name from the caller instead of asking the object. The counts of
    // arguments and results come first.
    ASSERT_EQ(gLua.CallClassMethod(0, 1, &soldier, "TestSoldier", "Salute"), 1);
    EXPECT_STREQ(lua_tostring(L, -1), "yes sir");
    gLua.Pop(1);

    // A bound engine class: the method comes from the binding package, and
    // scripts may add their own.
    gLua.IncErrorCounter();
    ASSERT_EQ(gLua.CallClassMethod(0, 1, &gLua, "LuaWrapper", "GetErrorCount"), 1);
    EXPECT_EQ(gLua.GetNumber(-1), 1.0f);
    gLua.Pop(1);
    // Functions added by a script join those of the binding: self here is the host, and its bound
    // GetErrorCount is reached from the new method.
    ASSERT_EQ(Run("function LuaWrapper:Describe(prefix) return prefix .. self:GetErrorCount() end", log), 1);
    gLua.PushString("errors: ");
    ASSERT_EQ(gLua.CallClassMethod(1, 1, &gLua, "LuaWrapper", "Describe"), 1);
    EXPECT_STREQ(lua_tostring(L, -1), "errors: 1");
    gLua.Pop(1);
}

TEST_F(LuaWrapperTest, BoundObjectsIndexByTheBindingRuntimesRules)
{
    // Each case reads one expression off bound objects: the host's own index
    // of class metatables takes names found in an object's fields or class
    // chain and leaves numbers, texts that read as numbers, accessors and
    // misses to the binding runtime.
    gLua.RegisterClass("TestActor", "");
    gLua.RegisterClass("TestSoldier", "TestActor");
    std::string log;
    // Rank and Name are defined on the base and Name again on the derived class, so the cases can
    // tell which level of the chain answered.
    ASSERT_EQ(Run("function TestActor:Rank() return 'private' end\n"
                  "function TestActor:Name() return 'actor' end\n"
                  "function TestSoldier:Name() return 'soldier' end\n"
                  "v = Vector:Instance(1, 2, 3, 4)",
                  log),
              1)
        << log;
    ScriptedObject soldier("TestSoldier");
    // The userdata is stored in a global so that scripts can reach it, and so that it stays alive
    // while the cases run.
    tolua_pushusertype(L, &soldier, "TestSoldier");
    lua_setglobal(L, "soldier");
    // Assigning through the object stores a field for this object alone. TestActor.Rank stays as
    // it was, as the late object shows at the end.
    ASSERT_EQ(Run("soldier.Rank = function() return 'own field' end", log), 1) << log;

    // The vector holds 1, 2, 3, 4 and its index operator counts from zero, so v[1] gives 2 and the
    // text '2' gives 3. The accessor x reads the first component, 1.
    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"v.x", "1"},                               // an accessor
        {"v[1]", "2"},                              // a number: the index operator
        {"v['2']", "3"},                            // a text that reads as a number
        {"type(v.Add)", "function"},                // a method of the class
        {"tostring(v.NoSuchName)", "nil"},          // found nowhere
        {"soldier:Name()", "soldier"},              // the class before its base
        {"soldier.Rank()", "own field"},            // the object's field before its class
        {"tostring(soldier.Missing)", "nil"},       // found nowhere along the chain
        {"type(soldier.Name)", "function"},
    };
    for (const auto& c : cases)
    {
        // Wrapping each expression in tostring turns every result into text, so GlobalString can
        // tell a real nil, which reads "nil", from a global that was never set.
        const std::string script = std::string("result = tostring(") + c.expression + ")";
        ASSERT_EQ(Run(script.c_str(), log), 1) << c.expression << "\n" << log;
        EXPECT_EQ(GlobalString("result"), c.expected) << c.expression;
    }
    // An index out of the operator's range is the runtime's error, as before,
    // handed to the scripts' handler.
    ASSERT_EQ(Run("function _ERRORMESSAGE(message) lastError = message end", log), 1) << log;
    EXPECT_EQ(Run("result = v[7]", log), 0);
    EXPECT_TRUE(Contains(GlobalString("lastError"), "out of range")) << GlobalString("lastError");
    // A class declared after the host opened indexes by the same rules.
    gLua.RegisterClass("TestLate", "TestActor");
    // TestLate defines nothing itself, so both Name and Rank have to come from TestActor.
    ScriptedObject late("TestLate");
    tolua_pushusertype(L, &late, "TestLate");
    lua_setglobal(L, "late");
    ASSERT_EQ(Run("result = late:Name() .. ' ' .. late:Rank()", log), 1) << log;
    EXPECT_EQ(GlobalString("result"), "actor private");
}

TEST_F(LuaWrapperTest, MethodCallFailuresLeaveTheStackAsBeforeTheArguments)
{
    gLua.RegisterClass("TestActor", "");
    // The marker that each failure below has to leave in place as the single value on the stack.
    lua_pushstring(L, "mine");
    ScriptedObject stranger("UnregisteredClass");
    gLua.PushInt(1);
    gLua.PushInt(2);
    testing::internal::CaptureStderr();
    // The class is unknown, so no method can run, yet the two arguments are still removed. Callers
    // need no clean-up of their own after a failure.
    EXPECT_EQ(gLua.CallEntityMethod(&stranger, "OnTick", 2, 0), 0);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "Unknown LUA class UnregisteredClass in a call to OnTick method")) << log;
    EXPECT_EQ(gLua.GetTop(), 1);

    // Asked again every frame, the class and method are reported once; another
    // method of the class once more.
    testing::internal::CaptureStderr();
    // OnTick was already reported for this class above, so these three rounds add nothing for it,
    // while IsEnabled is new and gets one message in its first round.
    for (int frame = 0; frame < 3; ++frame)
    {
        gLua.PushInt(frame);
        EXPECT_EQ(gLua.CallEntityMethod(&stranger, "OnTick", 1, 0), 0);
        EXPECT_EQ(gLua.CallEntityMethod(&stranger, "IsEnabled", 0, 1), 0);
    }
    log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Contains(log, "OnTick")) << log;
    EXPECT_TRUE(Contains(log, "Unknown LUA class UnregisteredClass in a call to IsEnabled method")) << log;
    // Equal first and last positions mean that the name occurs exactly once in the log.
    EXPECT_EQ(log.find("IsEnabled"), log.rfind("IsEnabled")) << log;
    EXPECT_EQ(gLua.GetTop(), 1);

    ScriptedObject actor("TestActor");
    gLua.PushInt(1);
    testing::internal::CaptureStderr();
    // Here the class is known but the method is not, which gives a different message that names
    // the type found in place of a function.
    EXPECT_EQ(gLua.CallEntityMethod(&actor, "Missing", 1, 0), 0);
    log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "Variable \"Missing\" is not function but nil in TestActor class")) << log;
    EXPECT_EQ(gLua.GetTop(), 1);

    std::string ignored;
    ASSERT_EQ(Run("function TestActor:Fail() error('inside') end", ignored), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gLua.CallEntityMethod(&actor, "Fail", 0, 2), 0);
    log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "LUA: error in 'Fail'")) << log;
    EXPECT_EQ(gLua.GetTop(), 1);
    // Of all the failures in this test, the one error raised inside a running method is counted;
    // unknown classes and missing methods are not.
    EXPECT_EQ(gLua.GetErrorCount(), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "mine");
    gLua.Pop(1);
}

TEST_F(LuaWrapperTest, RegisterClassKeepsAnExistingClass)
{
    std::string log;
    gLua.RegisterClass("TestActor", "");
    ASSERT_EQ(Run("function TestActor:Hello() return 'hi' end", log), 1);
    // Repeats the registration from a script and with another base. If that rebuilt the class,
    // Hello would be lost and the call below would fail.
    ASSERT_EQ(Run("gLua:RegisterClass('TestActor', 'LuaWrapper')", log), 1);
    ScriptedObject actor("TestActor");
    ASSERT_EQ(gLua.CallEntityMethod(&actor, "Hello", 0, 1), 1);
    EXPECT_STREQ(lua_tostring(L, -1), "hi");
    gLua.Pop(1);
    // Registering a name the bindings already hold changes nothing.
    gLua.RegisterClass("LuaWrapper", "TestActor");
    // The method from the binding still answers, so the attempt to register LuaWrapper under
    // TestActor did not replace the bound class.
    ASSERT_EQ(gLua.CallClassMethod(0, 1, &gLua, "LuaWrapper", "GetErrorCount"), 1);
    gLua.Pop(1);
}

TEST_F(LuaWrapperTest, ReleasedObjectGetsAFreshUserdataAndOldOnesReadNull)
{
    gLua.RegisterClass("TestActor", "");
    std::string log;
    // Mark stores a field on the object's Lua side, which gives the test something that must
    // vanish once the object is released.
    ASSERT_EQ(Run("function TestActor:Mark() self.mark = 'kept'; return self.mark end\n"
                  "function TestActor:ReadMark() return tostring(self.mark) end",
                  log),
              1);
    ScriptedObject actor("TestActor");
    gLua.PushEntity(&actor);
    // The global keeps the old userdata alive past the release, so it can be examined and compared
    // with the new one.
    lua_setglobal(L, "held");
    ASSERT_EQ(gLua.CallEntityMethod(&actor, "Mark", 0, 0), 1);

    // Cuts the tie between the object and its userdata without destroying the object: actor is a
    // local variable and is used again below.
    gLua.ReleaseObject(&actor);
    // The old userdata no longer reaches the object: bound code sees null.
    lua_getglobal(L, "held");
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), nullptr);
    lua_pop(L, 1);
    // A new push is a fresh userdata without the old peer fields.
    gLua.PushEntity(&actor);
    lua_getglobal(L, "held");
    // The new userdata lies at -2 and the held one at -1. The raw comparison tests identity and
    // ignores any __eq metamethod.
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    ASSERT_EQ(gLua.CallEntityMethod(&actor, "ReadMark", 0, 1), 1);
    // ReadMark passes the field through tostring, so a missing mark arrives as the text "nil" and
    // not as a null pointer.
    EXPECT_STREQ(lua_tostring(L, -1), "nil");
    gLua.Pop(1);
}

namespace
{
// A plain global because the C function below receives nothing but the Lua state and cannot reach
// the fixture.
int gCollected = 0;
int CollectScriptedObject(lua_State* L)
{
    // Matches the new in the test: once the object has been pushed as owned, this is where it is
    // deleted.
    delete static_cast<ScriptedObject*>(tolua_tousertype(L, 1, nullptr));
    ++gCollected;
    return 0;
}
}  // namespace

TEST_F(LuaWrapperTest, OwnedObjectIsDeletedByTheCollector)
{
    gLua.RegisterClass("OwnedThing", "");
    // The collector a binding package installs for a class with a destructor.
    luaL_getmetatable(L, "OwnedThing");
    lua_pushstring(L, ".collector");
    lua_pushcfunction(L, CollectScriptedObject);
    // After the key and the value are pushed, the metatable lies at -3. The raw form stores the
    // entry without triggering the table's own __newindex.
    lua_rawset(L, -3);
    lua_pop(L, 1);

    gCollected = 0;
    // Ownership passes to Lua with this push, so the test keeps no pointer and must not delete the
    // object.
    gLua.PushOwnedObject(new ScriptedObject("OwnedThing"), "OwnedThing");
    EXPECT_TRUE(lua_isuserdata(L, -1));
    gLua.Pop(1);
    // The pop above dropped the last stack reference, so a full collection can find the userdata
    // unreachable and run the collector.
    gLua.GarbageCollect(true);
    EXPECT_EQ(gCollected, 1);

    // Released owned objects are not collected a second time.
    ScriptedObject* kept = new ScriptedObject("OwnedThing");
    gLua.PushOwnedObject(kept, "OwnedThing");
    gLua.Pop(1);
    // Hands ownership back to the caller. The count stays at 1 after the next collection, and the
    // test has to delete the object itself.
    gLua.ReleaseObject(kept);
    gLua.GarbageCollect(true);
    EXPECT_EQ(gCollected, 1);
    delete kept;

    gLua.PushOwnedObject(nullptr, "OwnedThing");
    EXPECT_TRUE(lua_isnil(L, -1));
    gLua.Pop(1);
}

TEST_F(LuaWrapperTest, TypedValuesCrossTheBoundary)
{
    // Names the two assertions that the wrongly typed reads below set off on purpose.
    const TestSupport::ExpectedAssertions assertionsExpected{"lua_isboolean(L, index)", "lua_isnumber(L, index)"};
    gLua.PushBool(true);
    gLua.PushString(nullptr);
    gLua.PushEntity(static_cast<ScriptedObject*>(nullptr));
    gLua.PushObjectAs(nullptr, "LuaWrapper");
    EXPECT_TRUE(gLua.GetBool(1));
    // A null string and null objects cross as nil but still take up one slot each, so the stack
    // positions of later arguments do not shift.
    EXPECT_TRUE(lua_isnil(L, 2) && lua_isnil(L, 3) && lua_isnil(L, 4));
    gLua.Pop(4);

    // Numbers are narrowed to floats at the boundary.
    lua_pushnumber(L, 1e300);
    lua_pushnumber(L, -1e300);
    lua_pushnumber(L, 0.1);
    // Values beyond the float range stop at the largest finite float with their sign kept, so
    // 1e300 does not become infinity.
    EXPECT_EQ(gLua.GetNumber(1), FLT_MAX);
    EXPECT_EQ(gLua.GetNumber(2), -FLT_MAX);
    EXPECT_EQ(gLua.GetNumber(3), 0.1f);
    gLua.Pop(3);

    lua_pushstring(L, "text");
    testing::internal::CaptureStderr();
    // The returned values are not used. What matters is that a wrong type is reported by an
    // assertion in the log and that execution goes on.
    gLua.GetNumber(1);
    gLua.GetBool(1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "(lua_isnumber(L, index))")) << log;
    EXPECT_TRUE(Contains(log, "(lua_isboolean(L, index))")) << log;
    gLua.Pop(1);

    gLua.NewTable(2, 0);
    gLua.PushInt(5);
    // With the number on top the table lies at -2. The call stores 5 under key 1 and takes the
    // number off, which leaves the table at -1.
    gLua.RawSetI(-2, 1);
    EXPECT_EQ(lua_objlen(L, -1), 1u);
    gLua.Pop(1);
}

TEST_F(LuaWrapperTest, FloatArrayStopsAtTheFirstNil)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"result.Size() == tableSize"};
    std::string log;
    // The constructor of holed sets aside four slots, so its length is 4 although the third is
    // nil. That makes it differ from what the array reader can deliver.
    ASSERT_EQ(Run("plain = {1, 2.5, -3} holed = {1, 2, nil, 4} empty = {} mixed = {1, 'x', 3}", log), 1);

    lua_getglobal(L, "plain");
    const DynArray<float>& plain = gLua.GetFloatArray(-1);
    ASSERT_EQ(plain.Size(), 3);
    EXPECT_EQ(plain[0], 1.0f);
    EXPECT_EQ(plain[1], 2.5f);
    EXPECT_EQ(plain[2], -3.0f);
    // Reading the array leaves the table on the stack; removing it is up to the caller.
    EXPECT_EQ(gLua.GetTop(), 1);
    gLua.Pop(1);

    lua_getglobal(L, "holed");
    ASSERT_EQ(lua_objlen(L, -1), 4u);  // the length operator counts past the nil
    testing::internal::CaptureStderr();
    const DynArray<float>& holed = gLua.GetFloatArray(-1);
    log = testing::internal::GetCapturedStderr();
    // Reading stops at key 3, so 1 and 2 are kept and the 4 behind the gap is dropped. The
    // mismatch of 2 against a length of 4 sets off the assertion.
    ASSERT_EQ(holed.Size(), 2);
    EXPECT_EQ(holed[1], 2.0f);
    EXPECT_TRUE(Contains(log, "(result.Size() == tableSize)")) << log;
    gLua.Pop(1);

    lua_pushnumber(L, 3);
    // A value that is not a table gives an empty array.
    EXPECT_EQ(gLua.GetFloatArray(-1).Size(), 0);
    gLua.Pop(1);
    lua_getglobal(L, "empty");
    EXPECT_EQ(gLua.GetFloatArray(1).Size(), 0);
    gLua.Pop(1);
}

TEST_F(LuaWrapperTest, FloatArrayOfASparseTableReadsOnlyWhatExists)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"result.Size() == tableSize"};
    // The border of this table is 2^29 although it holds 30 entries: with its
    // hash part preallocated, the keys never move into an array part.
    std::string log;
    // The keys are 1 and the powers of two up to 2^29. Lua's length search doubles its probe while
    // it finds values, so it runs through to the last key.
    ASSERT_EQ(Run("sparse = tcreate(64) sparse[1] = 1 for i = 1, 29 do sparse[2 ^ i] = i end n = #sparse", log), 1);
    // Makes sure that the table really reports a huge length; without that the checks below would
    // prove nothing.
    ASSERT_GT(GlobalNumber("n"), 1e6);
    lua_getglobal(L, "sparse");
    testing::internal::CaptureStderr();
    const DynArray<float>& values = gLua.GetFloatArray(-1);
    testing::internal::GetCapturedStderr();
    // Keys 1 and 2 exist and key 3 does not, so reading ends after two values.
    EXPECT_EQ(values.Size(), 2);
    // Bounds the memory reserved. Room for 2^29 floats of four bytes would be 2 GiB, so the
    // reported length must not be used directly as the capacity.
    EXPECT_LE(values.GetMaxSize(), 4096);
    gLua.Pop(1);
}

TEST_F(LuaWrapperTest, TableHelpersAndBreakpoint)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"0"};
    std::string log;
    // The sizes are mere hints for preallocation: -3 and 1e12, which does not fit a 32-bit
    // integer, must still yield an ordinary table.
    ASSERT_EQ(Run("t = tcreate(8) t.a = 1 a = acreate(4) a[1] = 'x' kinds = type(t) .. type(a)"
                  " okNeg = type(tcreate(-3)) okHuge = type(acreate(1e12))",
                  log),
              1)
        << log;
    EXPECT_EQ(GlobalString("kinds"), "tabletable");
    EXPECT_EQ(GlobalString("okNeg"), "table");
    EXPECT_EQ(GlobalString("okHuge"), "table");

    ASSERT_EQ(Run("ok, message = pcall(tcreate, 'many')", log), 1);
    // pcall returned false, which GlobalString shows as "<nil>" because lua_tostring does not
    // convert booleans.
    EXPECT_EQ(GlobalString("ok"), "<nil>");
    EXPECT_TRUE(Contains(GlobalString("message"), "error in function 'tcreate'.")) << GlobalString("message");
    ASSERT_EQ(Run("ok2, message2 = pcall(acreate, {})", log), 1);
    EXPECT_TRUE(Contains(GlobalString("message2"), "error in function 'acreate'.")) << GlobalString("message2");
    // Raised in the calling script, which fails as a whole.
    EXPECT_EQ(Run("tcreate('x')", log), 0);
    EXPECT_TRUE(Contains(log, "LUA_ERROR: error while running the chunk.")) << log;

    // The failed assertion is written to the log and the script carries on, so the chunk still
    // returns 1.
    ASSERT_EQ(Run("breakpoint()", log), 1);
    EXPECT_TRUE(Contains(log, "Assertion failed! (0)")) << log;
}

namespace
{
// Calls the dump from within a running script, so that there are active call levels to show. This
// function itself appears as level 0.
int DumpFromScript(lua_State*)
{
    gLua.DumpLuaStackToConsole();
    return 0;
}
}  // namespace

TEST_F(LuaWrapperTest, StackDumpShowsLevelsAndLocals)
{
    lua_register(L, "dump", DumpFromScript);
    std::string log;
    ASSERT_EQ(Run("local function inner(count, flag)\n"
                  "  local label = 'txt'\n"
                  "  local host = gLua\n"
                  "  dump()\n"
                  "end\n"
                  "inner(3, true)\n",
                  log),
              1)
        << log;
    EXPECT_TRUE(Contains(log, "Lua stack dump:")) << log;
    // A C function has no source lines, so Lua gives -1 for both the current line and the line of
    // definition.
    EXPECT_TRUE(Contains(log, "(0) C: global:[C] dump [line: -1] [defined: -1]")) << log;
    EXPECT_TRUE(Contains(log, "(1) Lua: local:")) << log;
    EXPECT_TRUE(Contains(log, " inner [line: 4] [defined: 1]")) << log;
    // Parameters are the first locals of a function, so count and flag come before label and host.
    EXPECT_TRUE(Contains(log, "\t(1) count - type number - value 3")) << log;
    EXPECT_TRUE(Contains(log, "\t(2) flag - type boolean - value true")) << log;
    EXPECT_TRUE(Contains(log, "\t(3) label - type string - value txt")) << log;
    EXPECT_TRUE(Contains(log, "\t(4) host - type userdata - value <unsupported yet>")) << log;
    EXPECT_TRUE(Contains(log, "(2) main: :")) << log;
}

TEST_F(LuaWrapperTest, GarbageCollectionFeedsTheProfiler)
{
    std::string log;
    // Clearing junk leaves 20000 small tables unreachable, enough for the drop to show in the
    // whole kilobytes that LUA_GCCOUNT returns.
    ASSERT_EQ(Run("junk = {} for i = 1, 20000 do junk[i] = {i} end junk = nil", log), 1);
    // The counter adds up over the frame, and earlier collections may have
    // left any sum in it (a step can also grow the heap): only the two
    // collections here are measured.
    const float collectedBefore = gProfiler.GetCounter(PROFILE_LUAGCMEM).Value;
    const int before = lua_gc(L, LUA_GCCOUNT, 0);
    gLua.GarbageCollect(false);
    gLua.GarbageCollect(true);
    const int after = lua_gc(L, LUA_GCCOUNT, 0);
    EXPECT_LT(after, before);
    EXPECT_EQ(gProfiler.GetCounter(PROFILE_LUAMEM).Value, static_cast<float>(after));
    // The partial and the full collection both add what they freed, so together they must account
    // for the entire drop from before to after.
    EXPECT_EQ(gProfiler.GetCounter(PROFILE_LUAGCMEM).Value - collectedBefore, static_cast<float>(before - after));
}

TEST_F(LuaWrapperTest, ErrorInAFinalizerDuringCollectionIsContained)
{
    std::string log;
    // Lua 5.1 runs __gc for userdata and not for tables, hence newproxy, which makes an empty
    // userdata with a metatable of its own.
    ASSERT_EQ(Run("local p = newproxy(true) getmetatable(p).__gc = function() error('in gc') end p = nil", log), 1);
    testing::internal::CaptureStderr();
    // The finalizer's error comes out of the collection itself. Outside a protected call it would
    // reach Lua's panic function and end the process, so the host has to catch it here.
    gLua.GarbageCollect(true);
    log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "LUA: error in 'GarbageCollect'")) << log;
    EXPECT_EQ(gLua.GetErrorCount(), 1);
}

// A pure-Lua script prints the same through the host as through the stock
// interpreter.
TEST_F(LuaWrapperTest, PureScriptPrintsWhatTheStockInterpreterPrints)
{
    const std::string script = std::string(BRENIL_TEST_SCRIPTS_DIR) + "/LuaParity.lua";
    // Joining stderr to stdout puts the interpreter's own error text into the captured output,
    // which is shown if the command fails.
    const std::string command = "lua5.1 " + script + " 2>&1";
    int status = 0;
    const std::string stock = TestSupport::RunCommand(command, &status);
    ASSERT_NE(status, -1);
    ASSERT_EQ(status, 0) << stock;
    // Guards against a hollow match in which both sides print next to nothing.
    ASSERT_GT(stock.size(), 200u) << stock;

    // The streams are captured apart: print writes to stdout, while the host's loading messages go
    // to stderr and would otherwise spoil the comparison.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = gLua.ExecuteFile("LuaParity", BRENIL_TEST_SCRIPTS_DIR, true);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string engine = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 1) << log;
    EXPECT_EQ(engine, stock);
}

namespace
{
// What a script sees of the activity flag from inside (nested through a
// second call from C++), pushed as booleans.
int ActivityInside(lua_State* L)
{
    // Reads the flag at the moment the script calls it, which is the only way to see it while the
    // outermost call is still running.
    lua_pushboolean(L, ScriptActivity::IsRunning());
    return 1;
}
}  // namespace

// The host's close deadline tells a thread held by a script from one in a
// long frame by this flag: set for the whole outermost call, nested calls
// included, and cleared after it whether it returned or failed.
TEST_F(LuaWrapperTest, AScriptCallMarksTheProcessAsRunningAScriptUntilTheOutermostReturns)
{
    lua_register(L, "ActivityInside", ActivityInside);
    std::string log;
    // Outer reads the flag first at its own level and then through CallInner, and returns true
    // only if both readings were true.
    ASSERT_EQ(Run("function Inner() return ActivityInside() end\n"
                  "function Outer() local a = ActivityInside(); local b = CallInner(); return a and b end",
                  log),
              1);
    // Enters the host again from C++ while Outer is still running. The lambda captures nothing, so
    // it converts to the plain function pointer Lua expects.
    lua_register(L, "CallInner", [](lua_State* state) -> int {
        gLua.CallGlobalFunction("Inner", 0, 1);
        const bool inner = lua_toboolean(state, -1) != 0;
        lua_pop(state, 1);
        // The flag is read again after the inner call has ended. If each call simply cleared it on
        // return, this would be false although Outer is still active.
        lua_pushboolean(state, inner && ScriptActivity::IsRunning());  // still set after the inner call
        return 1;
    });
    EXPECT_FALSE(ScriptActivity::IsRunning());
    ASSERT_EQ(gLua.CallGlobalFunction("Outer", 0, 1), 1);
    EXPECT_TRUE(lua_toboolean(L, -1));
    gLua.Pop(1);
    EXPECT_FALSE(ScriptActivity::IsRunning());

    // The failing path is checked separately, because an error leaves the call by another way than
    // a normal return.
    ASSERT_EQ(Run("function Fails() error('no') end", log), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gLua.CallGlobalFunction("Fails", 0, 0), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ScriptActivity::IsRunning());
}
