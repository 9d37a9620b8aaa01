// The core package's time, timer, 16-bit string, shader and localised string
// functions through the real bindings, as scripts call them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Core/Timer.h"
#include "Engine/Framework/StringManager.h"
#include "LuaPackages/CoreScriptFunctions.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "tolua++.h"

namespace
{
class CoreScriptFunctionsTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        if (Timer::StartTime.QuadPart == 0)
            Timer::Init();
        LuaPackageTest::SetUp();
    }
    // A script's Time as ticks (Lua numbers are floats: compare through the engine).
    int64_t Ticks(const std::string& expression)
    {
        MustRun("CoreTestTime = " + expression);
        lua_getglobal(L(), "CoreTestTime");
        const Time* time = static_cast<const Time*>(tolua_tousertype(L(), -1, nullptr));
        lua_pop(L(), 1);
        return time ? time->Ticks : INT64_MIN;
    }
};
}  // namespace

TEST_F(CoreScriptFunctionsTest, TimeArithmeticPicksItsVariantByTheArguments)
{
    const int64_t second = Time_SecondsToTicks(1.0f);
    ASSERT_GT(second, 0);
    MustRun("a = Time:Instance() a:Add(1.5)");  // variant 2: seconds
    EXPECT_EQ(Ticks("a"), Time_SecondsToTicks(1.5f));
    MustRun("b = Time:Instance(a) b:Add(a)");  // variant 1: a time
    EXPECT_EQ(Ticks("b"), 2 * Time_SecondsToTicks(1.5f));
    MustRun("c = Time:Instance() c:Add(a, 2)");  // variant 4: time + seconds
    EXPECT_EQ(Ticks("c"), Time_SecondsToTicks(1.5f) + Time_SecondsToTicks(2.0f));
    MustRun("d = Time:Instance() d:Add(a, b)");  // variant 3: time + time
    EXPECT_EQ(Ticks("d"), 3 * Time_SecondsToTicks(1.5f));
    MustRun("d:Sub(a) d:Sub(0.5)");
    EXPECT_EQ(Ticks("d"), 2 * Time_SecondsToTicks(1.5f) - Time_SecondsToTicks(0.5f));
    MustRun("e = Time:Instance() e:Sub(b, a)");
    EXPECT_EQ(Ticks("e"), Time_SecondsToTicks(1.5f));
    MustRun("e:Sub(b, 1)");
    EXPECT_EQ(Ticks("e"), 2 * Time_SecondsToTicks(1.5f) - second);
    EXPECT_NEAR(Number("b:ElapsedTime(a)"), 1.5, 1e-5);
    EXPECT_NEAR(Number("a:ElapsedTime(b)"), -1.5, 1e-5);
    // Set copies; ZERO stays zero.
    MustRun("f = Time:Instance() f:Set(c)");
    EXPECT_EQ(Ticks("f"), Ticks("c"));
    EXPECT_EQ(Ticks("Time.ZERO"), 0);
    // ZERO is the engine's constant: a script's copy never writes it.
    MustRun("z = Time:Instance(Time.ZERO) z:Add(1)");
    EXPECT_EQ(Time::ZERO.Ticks, 0);
    // A time is needed where the variant takes one: nil is the script's error.
    EXPECT_FALSE(Run("a:Add(nil, 1)"));
}

TEST_F(CoreScriptFunctionsTest, MulTruncatesTowardZero)
{
    MustRun("m = Time:Instance()");
    lua_getglobal(L(), "m");
    Time* m = static_cast<Time*>(tolua_tousertype(L(), -1, nullptr));
    lua_pop(L(), 1);
    ASSERT_NE(m, nullptr);
    m->Ticks = 7;
    MustRun("m:Mul(0.5)");
    EXPECT_EQ(m->Ticks, 3);
    m->Ticks = -7;
    MustRun("m:Mul(0.5)");
    EXPECT_EQ(m->Ticks, -3);
    Time seven(7);
    tolua_pushusertype(L(), &seven, "Time");
    lua_setglobal(L(), "seven");
    MustRun("m:Mul(seven, 3)");
    EXPECT_EQ(m->Ticks, 21);
    MustRun("m:Mul()");
    EXPECT_EQ(m->Ticks, 0);
}

TEST_F(CoreScriptFunctionsTest, APausedGameTimerCountsFramesOnly)
{
    MustRun("t = GameTimer:Instance() t:Tick(0.5)");
    EXPECT_EQ(Number("t:GetCurrentFrame()"), 1);
    EXPECT_EQ(Number("t:GetNonPausedFrame()"), 1);
    EXPECT_NEAR(Number("t:GetElapsedGameTime()"), 0.5, 1e-6);
    MustRun("t:Pause(true) t:Tick(0.25)");
    EXPECT_TRUE(Bool("t:IsPaused()"));
    EXPECT_EQ(Number("t:GetCurrentFrame()"), 2);
    EXPECT_EQ(Number("t:GetNonPausedFrame()"), 1);
    EXPECT_EQ(Number("t:GetElapsedGameTime()"), 0);
    EXPECT_NEAR(Number("t:GetGameTime():ToSeconds()"), 0.5, 1e-5);
    // With its pause disabled it ticks as usual.
    MustRun("t:DisablePause(true) t:Tick(0.25)");
    EXPECT_FALSE(Bool("t:IsPaused()"));
    EXPECT_EQ(Number("t:GetNonPausedFrame()"), 2);
    EXPECT_NEAR(Number("t:GetGameTime():ToSeconds()"), 0.75, 1e-5);
}

// ResetTime takes a time, or none (nil counts as none): the clock restarts
// from it with no elapsed time.
TEST_F(CoreScriptFunctionsTest, GameTimerResetTimeWithATimeOrNone)
{
    const struct
    {
        const char* Argument;
        double Seconds;
    } cases[] = {{"s", 2.0}, {"", 0.0}, {"nil", 0.0}};
    for (const auto& c : cases)
    {
        MustRun(std::string("t = GameTimer:Instance() t:Tick(0.5) s = Time:Instance() s:Add(2) t:ResetTime(") +
                c.Argument + ")");
        EXPECT_NEAR(Number("t:GetGameTime():ToSeconds()"), c.Seconds, 1e-5) << c.Argument;
        EXPECT_EQ(Number("t:GetElapsedGameTime()"), 0) << c.Argument;
    }
}

TEST_F(CoreScriptFunctionsTest, UnicodeStringSizesAndItsCharacterPointer)
{
    MustRun("s = LuaUnicodeString:Instance()");
    EXPECT_EQ(Type("s:GetUnicharPtr()"), "nil");
    MustRun("s:AppendChar(65)");
    lua_getglobal(L(), "s");
    LuaUnicodeString* s = static_cast<LuaUnicodeString*>(tolua_tousertype(L(), -1, nullptr));
    lua_pop(L(), 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Units.Size(), 2);  // the character and the terminator
    EXPECT_EQ(Number("s:GetLength()"), 1);
    MustRun("s:RemoveLastChar()");
    EXPECT_EQ(Number("s:GetLength()"), 0);
    EXPECT_EQ(s->Units.Size(), 1);
    MustRun("s:AppendChar(66) s:AppendChar(67) s:AppendChar(68)");
    const int capacity = s->Units.GetMaxSize();
    MustRun("s:Clear()");
    EXPECT_EQ(s->Units.Size(), 0);
    EXPECT_EQ(s->Units.GetMaxSize(), capacity);  // keeps its capacity
    EXPECT_EQ(Number("s:GetLength()"), 0);

    // The pointer passes to every function that takes 16-bit text.
    MustRun("s:AppendChar(104) s:AppendChar(105)");
    EXPECT_EQ(Type("s:GetUnicharPtr()"), "userdata");
    EXPECT_EQ(Number("Probe.TakeUnichar(s:GetUnicharPtr())"), 2);
    EXPECT_EQ(Number("Probe.TakeUnichar(nil)"), -1);
    // Nothing else passes for characters: a foreign object is a Lua error.
    MustRun("ok, message = pcall(Probe.TakeUnichar, Vector:Instance(1, 2, 3, 4))");
    EXPECT_FALSE(Bool("ok"));
    EXPECT_NE(String("message").find("unichar"), std::string::npos) << String("message");
    EXPECT_FALSE(Run("Probe.TakeUnichar(s)"));
    EXPECT_FALSE(Run("Probe.TakeUnichar('hi')"));

    // Instance with a light userdata is not the text variant: an empty string.
    EXPECT_EQ(Number("LuaUnicodeString:Instance(s:GetUnicharPtr()):GetLength()"), 0);
    EXPECT_EQ(Number("LuaUnicodeString:Instance(nil):GetLength()"), 0);
}

TEST_F(CoreScriptFunctionsTest, LocalisedStringsByPath)
{
    StringManager manager;
    GameStringGroup* group = new GameStringGroup();
    group->Id = "Dialog";
    GameString* greet = new GameString();
    greet->Id = "Greet";
    greet->Speaker = 3;
    group->Strings.Add(greet);
    manager.GetRootGroup().Groups.Add(group);
    manager.InvalidateTree();
    tolua_pushusertype(L(), &manager, "StringManager");
    lua_setglobal(L(), "strings");
    EXPECT_EQ(String("tolua.type(strings:FindStringByPath('Dialog/Greet'))"), "GameString");
    EXPECT_EQ(Number("strings:FindStringByPath('Dialog/Greet'):GetSpeaker()"), 3);
    EXPECT_EQ(Type("strings:FindStringByPath('Dialog/Nobody')"), "nil");
    EXPECT_EQ(Type("strings:FindStringByPath('')"), "nil");
    EXPECT_EQ(Type("ShaderManager.ReloadShaders"), "function");
}
