/*
 * Checks the scheduler that runs Lua text and entity callbacks after a delay. A call is stored
 * with a due time made from the given now and the delay; Run takes the calls that are due,
 * earliest first, then drops them or puts repeating ones back. Time is passed in as a value, so
 * the tests never wait. Global scripts append to the Lua variable log, entity scripts reach it
 * through a helper method of the test class, and callbacks are recorded in the entity. The last
 * test covers the schedulers owned by the game and the engine, each on its own clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Core/Timer.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ScriptScheduler.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Fractions of a tick are cut off. Expected due times are built with the same function, so they
// can be compared exactly.
Time Seconds(double seconds) { return Time(static_cast<int64_t>(seconds * Timer::TicksPerSecond)); }

// An entity whose script class records what the scheduler asks of it.
class TestEntity : public Entity
{
public:
    // Must be the name registered in SetUp, because the helper method that receives entity scripts
    // is defined on that class.
    const char* GetLuaClassName() const override { return "SchedulerTestEntity"; }
    void OnScheduledCallback(int callbackId) override
    {
        // Recorded before the hook runs, because the hook may delete this entity; nothing here may
        // touch a member afterwards.
        Callbacks.push_back(callbackId);
        if (OnCallback)
            (*OnCallback)(callbackId);
    }

    std::vector<int> Callbacks;
    // A pointer and not a copy: if the function were stored in the entity, a hook that deletes the
    // entity would destroy itself while running.
    const std::function<void(int)>* OnCallback = nullptr;  // owned by the test
};

class ScriptSchedulerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
        // The class has to exist before the chunk below can add a method to it.
        gLua.RegisterClass("SchedulerTestEntity", "");
        // Entity scripts arrive here as plain text and are logged in brackets, so "tick" becomes
        // "[tick]", while global scripts are run as Lua code. Setting log to empty gives each test
        // a clean start.
        ASSERT_EQ(gLua.Execute("log = '' function SchedulerTestEntity:ScriptSchedulerHelper(text)"
                               " log = log .. '[' .. text .. ']' end"),
                  1);
    }
    void TearDown() override
    {
        // The scheduler is a member and outlives this function, so its calls are dropped while the
        // Lua state is still open.
        scheduler.Clear();
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
    }

    std::string Log()
    {
        lua_getglobal(gLua.GetState(), "log");
        // lua_tostring gives null for a value that is neither string nor number, and a std::string
        // must not be built from null.
        std::string text = lua_tostring(gLua.GetState(), -1) ? lua_tostring(gLua.GetState(), -1) : "";
        // Popped only after the text has been copied, since Lua owns the characters and may free
        // them once the value is off the stack.
        lua_pop(gLua.GetState(), 1);
        return text;
    }

    ScriptScheduler scheduler;
};
}  // namespace

TEST_F(ScriptSchedulerTest, EqualDueTimesRunInTheOrderOfScheduling)
{
    const Time now = Seconds(10);
    scheduler.ScheduleScript(nullptr, "log = log .. 'A'", now, SCRIPTCALL_GAMETIME, 1.0f);
    scheduler.ScheduleScript(nullptr, "log = log .. 'B'", now, SCRIPTCALL_GAMETIME, 1.0f);
    scheduler.ScheduleScript(nullptr, "log = log .. 'late'", now, SCRIPTCALL_GAMETIME, 2.0f);
    // Scheduled fourth but due first, at 10.5 s, so sorting by due time has to win over the order
    // of scheduling.
    scheduler.ScheduleScript(nullptr, "log = log .. 'Z'", now, SCRIPTCALL_GAMETIME, 0.5f);
    scheduler.ScheduleScript(nullptr, "log = log .. 'C'", now, SCRIPTCALL_GAMETIME, 1.0f);

    scheduler.Run(Seconds(10.4));
    EXPECT_EQ(Log(), "");
    // Due exactly now counts as due.
    scheduler.Run(Seconds(11));
    EXPECT_EQ(Log(), "ZABC");
    // The call due at 12 s is the one that remains.
    EXPECT_EQ(scheduler.GetCalls().Size(), 1);
    scheduler.Run(Seconds(20));
    EXPECT_EQ(Log(), "ZABClate");
    EXPECT_EQ(scheduler.GetCalls().Size(), 0);
}

TEST_F(ScriptSchedulerTest, ManyDueCallsInOnePassKeepTheirOrder)
{
    // More due calls than the pass keeps without allocating.
    for (int i = 0; i < 40; ++i)
    {
        const std::string text = "log = log .. '" + std::to_string(i % 10) + "'";
        // The string dies at the end of each turn of the loop, so the scheduler has to keep a copy
        // of its own.
        scheduler.ScheduleScript(nullptr, text.c_str(), Seconds(0), 0, 1.0f);
    }
    scheduler.Run(Seconds(1));
    EXPECT_EQ(Log(), "0123456789012345678901234567890123456789");
}

TEST_F(ScriptSchedulerTest, RepeatingEntityCallRunsOncePerPassAtItsInterval)
{
    TestEntity entity;
    scheduler.ScheduleScript(&entity, "tick", Seconds(0), SCRIPTCALL_REPEAT, 1.0f);
    scheduler.Run(Seconds(1));
    EXPECT_EQ(Log(), "[tick]");
    // The next due time counts from the run's now: 2.5 + 1.
    scheduler.Run(Seconds(2.5));
    EXPECT_EQ(Log(), "[tick][tick]");
    // Had the next time been counted from the missed due time of 2 s, the call would have been due
    // at 3 s and would run here.
    scheduler.Run(Seconds(3.4));
    EXPECT_EQ(Log(), "[tick][tick]");
    scheduler.Run(Seconds(3.5));
    EXPECT_EQ(Log(), "[tick][tick][tick]");
    int64_t due = 0;
    ASSERT_EQ(scheduler.GetCalls().Size(), 1);
    due = scheduler.GetCalls()[0].DueTime;
    EXPECT_EQ(due, Seconds(3.5).Ticks + Seconds(1).Ticks);
}

TEST_F(ScriptSchedulerTest, RepeatWithIntervalZeroRunsOncePerPass)
{
    TestEntity entity;
    // With no interval the call is due again as soon as it has run. It must still wait for the
    // next pass, or Run would never return.
    scheduler.ScheduleCallback(&entity, 5, Seconds(0), SCRIPTCALL_REPEAT, 0.0f);
    scheduler.Run(Seconds(0));
    scheduler.Run(Seconds(0));
    EXPECT_EQ(entity.Callbacks, (std::vector<int>{5, 5}));
}

TEST_F(ScriptSchedulerTest, OnlyEntityCallsRepeat)
{
    testing::internal::CaptureStderr();
    scheduler.ScheduleScript(nullptr, "log = log .. 'once'", Seconds(0), SCRIPTCALL_REPEAT, 1.0f);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("Only entity based scripts are allowed to repeat - ignoring"), std::string::npos) << message;
    // The call itself is kept; only its repeat flag is dropped.
    ASSERT_EQ(scheduler.GetCalls().Size(), 1);
    EXPECT_EQ(scheduler.GetCalls()[0].Flags & SCRIPTCALL_REPEAT, 0u);
    EXPECT_EQ(scheduler.GetCalls()[0].Flags & SCRIPTCALL_ENTITYBASED, 0u);
    scheduler.Run(Seconds(1));
    // A repeating call would have been due again at 2 s and would show up a second time.
    scheduler.Run(Seconds(5));
    EXPECT_EQ(Log(), "once");
}

TEST_F(ScriptSchedulerTest, DestroyedEntityDropsItsCallsSilently)
{
    auto entity = std::make_unique<TestEntity>();
    scheduler.ScheduleScript(entity.get(), "gone", Seconds(0), SCRIPTCALL_REPEAT, 1.0f);
    scheduler.ScheduleCallback(entity.get(), 3, Seconds(0), SCRIPTCALL_REPEAT, 1.0f);
    // Both calls are still stored when their entity goes away, so the scheduler has to notice this
    // by itself when they fall due.
    entity.reset();
    testing::internal::CaptureStderr();
    scheduler.Run(Seconds(1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Log(), "");
    // Repeating calls whose entity is gone are dropped and not put back.
    EXPECT_EQ(scheduler.GetCalls().Size(), 0);
}

TEST_F(ScriptSchedulerTest, CallbackThatDestroysItsEntityIsNotPutBack)
{
    // Created with new because the callback deletes it; nothing in the test may use it after Run.
    TestEntity* entity = new TestEntity();
    const std::function<void(int)> destroy = [&](int) { delete entity; };
    entity->OnCallback = &destroy;
    // The repeat flag matters here: putting the call back is the step that would need the entity
    // after its callback has returned.
    scheduler.ScheduleCallback(entity, 0, Seconds(0), SCRIPTCALL_REPEAT, 1.0f);
    scheduler.Run(Seconds(1));
    EXPECT_EQ(scheduler.GetCalls().Size(), 0);
}

TEST_F(ScriptSchedulerTest, CancellingCallbacksAndScripts)
{
    TestEntity a, b;
    // The calls differ in entity, in callback number and in kind, so each cancellation below can
    // be seen to hit its own target and nothing else.
    scheduler.ScheduleCallback(&a, 1, Seconds(0), SCRIPTCALL_REPEAT, 2.0f);
    scheduler.ScheduleCallback(&a, 2, Seconds(0), 0, 3.0f);
    scheduler.ScheduleCallback(&b, 1, Seconds(0), 0, 4.0f);
    scheduler.ScheduleScript(&a, "x", Seconds(0), SCRIPTCALL_REPEAT, 1.0f);
    scheduler.ScheduleScript(&a, "y", Seconds(0), 0, 1.0f);
    scheduler.ScheduleScript(nullptr, "log = log .. 'global'", Seconds(0), 0, 1.0f);

    int64_t due = 0;
    ASSERT_TRUE(scheduler.FindCallback(&a, 2, due));
    EXPECT_EQ(due, Seconds(3).Ticks);
    // This entity has only callback 1; number 2 belongs to the other one.
    EXPECT_FALSE(scheduler.FindCallback(&b, 2, due));

    scheduler.CancelCallbacks(&a, 1);
    EXPECT_FALSE(scheduler.FindCallback(&a, 1, due));
    EXPECT_TRUE(scheduler.FindCallback(&b, 1, due));
    scheduler.CancelScripts(&a, "x");
    // Null for both cancels the scripts that belong to no entity. The entity script "y" and the
    // callbacks stay.
    scheduler.CancelScripts(nullptr, nullptr);
    // Cancelled calls stay listed and do nothing when due.
    EXPECT_EQ(scheduler.GetCalls().Size(), 6);

    scheduler.Run(Seconds(10));
    EXPECT_EQ(Log(), "[y]");
    EXPECT_EQ(a.Callbacks, (std::vector<int>{2}));
    EXPECT_EQ(b.Callbacks, (std::vector<int>{1}));
    EXPECT_EQ(scheduler.GetCalls().Size(), 0);
}

TEST_F(ScriptSchedulerTest, CancellingWhileDueDoesNotReachThisPass)
{
    TestEntity canceller;
    // Runs in the middle of a pass. The cancellation reaches the call that is due at 5 s but not
    // the one already picked for this pass.
    const std::function<void(int)> cancel = [&](int) {
        scheduler.CancelScripts(nullptr, nullptr);
        // Calls scheduled during a pass wait for the next one.
        scheduler.ScheduleScript(nullptr, "log = log .. 'next'", Seconds(0), 0, 0.0f);
    };
    canceller.OnCallback = &cancel;
    // Scheduled first so that, with equal due times, it runs before the script it tries to cancel.
    scheduler.ScheduleCallback(&canceller, 9, Seconds(0), 0, 1.0f);
    scheduler.ScheduleScript(nullptr, "log = log .. 'same pass'", Seconds(0), 0, 1.0f);
    scheduler.ScheduleScript(nullptr, "log = log .. 'later'", Seconds(0), 0, 5.0f);
    scheduler.Run(Seconds(1));
    EXPECT_EQ(Log(), "same pass");
    // The same time again: the call added during the last pass was already due and had only been
    // held back.
    scheduler.Run(Seconds(1));
    EXPECT_EQ(Log(), "same passnext");
    scheduler.Run(Seconds(9));
    EXPECT_EQ(Log(), "same passnext");
}

TEST_F(ScriptSchedulerTest, ScriptErrorsDoNotStopThePass)
{
    scheduler.ScheduleScript(nullptr, "error('first')", Seconds(0), 0, 1.0f);
    // Assigns to log and does not append, so the expected text depends on this script alone.
    scheduler.ScheduleScript(nullptr, "log = 'second ran'", Seconds(0), 0, 1.0f);
    testing::internal::CaptureStderr();
    scheduler.Run(Seconds(1));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("LUA_ERROR: error while running the chunk."), std::string::npos) << message;
    EXPECT_EQ(Log(), "second ran");
    EXPECT_EQ(gLua.GetErrorCount(), 1);
}

TEST_F(ScriptSchedulerTest, CallbackWithoutAnEntityIsReportedWhenDue)
{
    const TestSupport::ExpectedAssertions assertionsExpected{"s.Flags&SCRIPTCALL_ENTITYBASED"};
    // Scheduling without an entity is accepted silently; the check is made only when the call
    // falls due.
    scheduler.ScheduleCallback(nullptr, 4, Seconds(0), 0, 1.0f);
    testing::internal::CaptureStderr();
    scheduler.Run(Seconds(1));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("(s.Flags&SCRIPTCALL_ENTITYBASED)"), std::string::npos) << message;
    EXPECT_EQ(scheduler.GetCalls().Size(), 0);
}

TEST_F(ScriptSchedulerTest, EmptyTextIsStoredAsNone)
{
    scheduler.ScheduleScript(nullptr, "", Seconds(0), 0, 1.0f);
    ASSERT_EQ(scheduler.GetCalls().Size(), 1);
    // An empty text is kept as a null pointer, so running a due call has to cope with having no
    // text.
    EXPECT_EQ(scheduler.GetCalls()[0].Script, nullptr);
    scheduler.Run(Seconds(2));
    EXPECT_EQ(scheduler.GetCalls().Size(), 0);
}

TEST_F(ScriptSchedulerTest, ExtremeDelaysStayInOrder)
{
    // Far more ticks than a 64-bit integer can hold, so the delay cannot simply be converted. The
    // call has to stay in the far future and not wrap round into the past.
    scheduler.ScheduleScript(nullptr, "log = log .. 'never'", Seconds(0), 0, 1e30f);
    scheduler.ScheduleScript(nullptr, "log = log .. 'past'", Seconds(0), 0, -1e30f);
    // Not a number cannot be ordered. The call is expected to be due by time 0, after the one from
    // the far past.
    scheduler.ScheduleScript(nullptr, "log = log .. 'nan'", Seconds(0), 0, std::nanf(""));
    scheduler.Run(Seconds(0));
    EXPECT_EQ(Log(), "pastnan");
    // Only the call with the huge positive delay is left.
    EXPECT_EQ(scheduler.GetCalls().Size(), 1);
}

// The owners run one scheduler per clock: the game clock, the gameplay clock
// and the engine timer's system time.
TEST_F(ScriptSchedulerTest, GameSchedulesOnThreeClocks)
{
    // The clocks are global, so they are set back to zero for the due times below to be plain
    // seconds.
    gGame.GameTimer.Reset();
    gGame.GameplayTimer.Reset();
    gEngineTimer.ResetAt(Seconds(0));
    gGame.ScheduleScriptCall("log = log .. 'game'", SCRIPTCALL_GAMETIME, 1.0f);  // no scheduler yet: nothing
    gGame.CreateScriptSchedulers();
    gBrenilEngine.CreateScriptScheduler();

    gGame.ScheduleScriptCall("log = log .. 'game'", SCRIPTCALL_GAMETIME, 1.0f);
    gGame.ScheduleScriptCall("log = log .. 'gameplay'", SCRIPTCALL_GAMEPLAYTIME, 1.0f);
    gGame.ScheduleScriptCall("log = log .. 'system'", SCRIPTCALL_SYSTEMTIME, 1.0f);
    // With two clock bits set the call goes to the game clock's scheduler, which is why that one
    // holds two calls and the others one each.
    gGame.ScheduleScriptCall("log = log .. 'both bits'", SCRIPTCALL_GAMEPLAYTIME | SCRIPTCALL_SYSTEMTIME, 1.0f);
    ASSERT_EQ(gGame.ScriptCallScheduler->GetCalls().Size(), 2);
    ASSERT_EQ(gGame.GameplayScriptCallScheduler->GetCalls().Size(), 1);
    ASSERT_EQ(gBrenilEngine.GetScriptCallScheduler()->GetCalls().Size(), 1);

    // Each scheduler must be run with the time of the clock its calls were scheduled on.
    auto runAll = [] {
        gGame.ScriptCallScheduler->Run(gGame.GameTimer.GetGameTime());
        gGame.GameplayScriptCallScheduler->Run(gGame.GameplayTimer.GetGameTime());
        gBrenilEngine.GetScriptCallScheduler()->Run(gEngineTimer.GetSystemTime());
    };

    // The gameplay clock is paused; the engine timer skips its frames.
    gGame.GameplayTimer.Pause(true);
    // Ten ticks of 0.1 s bring the game clock to 1 s, where both of its calls are due. The other
    // two clocks are ticked as well but must not advance.
    for (int i = 0; i < 10; ++i)
    {
        gGame.GameTimer.Tick(0.1f);
        gGame.GameplayTimer.Tick(0.1f);
        gEngineTimer.TickAt(Seconds(0.1 * (i + 1)), true);
    }
    runAll();
    EXPECT_EQ(Log(), "gameboth bits");

    gGame.GameplayTimer.Pause(false);
    // Only the gameplay clock is ticked now, so nothing but its own call can become due.
    for (int i = 0; i < 10; ++i)
        gGame.GameplayTimer.Tick(0.1f);
    runAll();
    EXPECT_EQ(Log(), "gameboth bitsgameplay");

    // Only counted frames advance the system time: 0.5 s, then 1 s.
    gEngineTimer.TickAt(Seconds(1.5), false);
    runAll();
    EXPECT_EQ(Log(), "gameboth bitsgameplay");
    // The second counted half second completes the 1 s delay. The second spent in skipped frames
    // before does not count.
    gEngineTimer.TickAt(Seconds(2.0), false);
    runAll();
    EXPECT_EQ(Log(), "gameboth bitsgameplaysystem");

    // Deleting by text reaches the engine and game schedulers, not gameplay.
    gGame.ScheduleScriptCall("log = log .. 'X'", SCRIPTCALL_GAMETIME, 1.0f);
    gGame.ScheduleScriptCall("log = log .. 'X'", SCRIPTCALL_GAMEPLAYTIME, 1.0f);
    gGame.ScheduleScriptCall("log = log .. 'X'", SCRIPTCALL_SYSTEMTIME, 1.0f);
    gGame.DeleteScriptCalls("log = log .. 'X'");
    // Two seconds on each clock, enough for all the remaining calls to fall due.
    for (int i = 0; i < 20; ++i)
    {
        gGame.GameTimer.Tick(0.1f);
        gGame.GameplayTimer.Tick(0.1f);
    }
    gEngineTimer.TickAt(Seconds(10.0), false);
    runAll();
    // The single X comes from the gameplay scheduler, the one the deletion does not reach.
    EXPECT_EQ(Log(), "gameboth bitsgameplaysystemX");

    // The owners are global and outlive the test, so the schedulers are released by hand.
    gBrenilEngine.ReleaseScriptScheduler();
    gGame.ReleaseScriptSchedulers();
}
