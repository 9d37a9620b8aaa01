/*
 * Checks that timed script calls, callbacks and ticks of an entity reach the right scheduler,
 * clock and Lua function. The flags passed with a call select one of three schedulers: two belong
 * to gGame and one to gBrenilEngine, and each works against its own timer. The tests set those
 * timers to known values and read the due times from the queues. Ticks are checked through a Lua
 * global to which the entity's script functions append. The schedulers do not exist until a test
 * creates them, which is how the first test stands for a game that has not started.
 */
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

#include "Core/Timer.h"
#include "Engine/Framework/BrenilEngine.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityScriptCalls.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/ScriptScheduler.h"

namespace
{
// Converts seconds to timer ticks; the cast drops any fraction of a tick.
Time Seconds(double seconds) { return Time(static_cast<int64_t>(seconds * Timer::TicksPerSecond)); }

// Its class name links the entity to the Lua class registered in SetUp, where the tick functions
// are defined.
class ScriptedEntity : public Entity
{
public:
    const char* GetLuaClassName() const override { return "ScriptCallsTestEntity"; }
};

class EntityScriptCallsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Captures and discards what the Lua start-up prints, so it does not mix with the errors
        // the tests look for.
        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
        // The class must be registered before the script below can add functions to its table.
        gLua.RegisterClass("ScriptCallsTestEntity", "");
        ASSERT_EQ(gLua.Execute("log = ''\n"
                               "function ScriptCallsTestEntity:OnTick() log = log .. 'tick ' end\n"
                               "function ScriptCallsTestEntity:OnSmoothTick() log = log .. 'smooth ' end"),
                  1);
        gGame.GameTimer.Reset();
        gGame.GameplayTimer.Reset();
        // The engine clock starts at 50 seconds, so a system call due in one second is due at 51.
        gEngineTimer.ResetAt(Seconds(50));
        entity = new ScriptedEntity();
    }
    void TearDown() override
    {
        // The entity goes first, while the schedulers and the Lua state it may use still exist.
        // Lua is closed last.
        entity->Destroy();
        gGame.TickEntities.Reset();
        gGame.ReleaseScriptSchedulers();
        gBrenilEngine.ReleaseScriptScheduler();
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
    }
    static std::string Log()
    {
        lua_getglobal(gLua.GetState(), "log");
        // The text is copied into a std::string before the pop, because Lua guarantees the pointer
        // only while the value is on the stack.
        std::string text = lua_tostring(gLua.GetState(), -1) ? lua_tostring(gLua.GetState(), -1) : "";
        lua_pop(gLua.GetState(), 1);
        return text;
    }

    ScriptedEntity* entity = nullptr;
};
}  // namespace

TEST_F(EntityScriptCallsTest, BeforeTheGameStartsOnlySystemTimeCanBeScheduled)
{
    // Only the engine's scheduler is created; the two of the game stay absent, so calls on their
    // clocks are refused with a message.
    gBrenilEngine.CreateScriptScheduler();
    testing::internal::CaptureStderr();
    EntityScriptCalls::ScheduleScriptCall(entity, "Fade()", SCRIPTCALL_GAMEPLAYTIME, 1.0f);
    ScheduleEntityCallback(entity, 3, SCRIPTCALL_GAMETIME, 1.0f);
    EntityScriptCalls::ScheduleScriptCall(entity, "Fade()", SCRIPTCALL_SYSTEMTIME, 1.0f);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Cannot schedule script [Fade()] because the game is not active"), std::string::npos);
    EXPECT_NE(errors.find("Cannot schedule callback [3] because the game is not active"), std::string::npos);
    // Of the three requests only the one on system time was queued.
    ASSERT_EQ(gBrenilEngine.GetScriptCallScheduler()->GetCalls().Size(), 1);
    EXPECT_EQ(gBrenilEngine.GetScriptCallScheduler()->GetCalls()[0].Target.Get(), entity);
}

TEST_F(EntityScriptCallsTest, TheFlagsChooseSchedulerAndClock)
{
    gBrenilEngine.CreateScriptScheduler();
    gGame.CreateScriptSchedulers();
    // The clocks read 10, 20 and 50 seconds, so a due time alone tells which clock was used.
    gGame.GameTimer.ResetTime(Seconds(10));
    gGame.GameplayTimer.ResetTime(Seconds(20));
    struct Case
    {
        uint32_t flags;
        ScriptScheduler* scheduler;
        double due;
    };
    const Case cases[] = {
        {SCRIPTCALL_GAMETIME, gGame.ScriptCallScheduler, 11.0},
        {SCRIPTCALL_GAMEPLAYTIME, gGame.GameplayScriptCallScheduler, 21.0},
        {SCRIPTCALL_SYSTEMTIME, gBrenilEngine.GetScriptCallScheduler(), 51.0},
        {SCRIPTCALL_GAMEPLAYTIME | SCRIPTCALL_SYSTEMTIME, gGame.ScriptCallScheduler, 11.0},  // 12 is game time
    };
    int callback = 1;
    for (const Case& c : cases)
    {
        // Two of the cases share the game scheduler, so its growth is checked and not its size.
        const int before = c.scheduler->GetCalls().Size();
        ScheduleEntityCallback(entity, callback, c.flags, 1.0f);
        ASSERT_EQ(c.scheduler->GetCalls().Size(), before + 1) << c.flags;
        // The due time is the chosen clock plus the delay of one second, for example 20 + 1 = 21
        // on gameplay time.
        EXPECT_EQ(c.scheduler->GetCalls().Last().DueTime, Seconds(c.due).Ticks) << c.flags;
        ++callback;
    }
    // Remaining time by the clock code of the flags.
    EXPECT_NEAR(EntityScriptCalls::GetCallbackRemainingTime(entity, 1, SCRIPTCALL_GAMETIME), 1.0f, 1e-5f);
    EXPECT_NEAR(EntityScriptCalls::GetCallbackRemainingTime(entity, 2, SCRIPTCALL_GAMEPLAYTIME), 1.0f, 1e-5f);
    gEngineTimer.ResetAt(Seconds(50.25));
    // The call is due at 51 and the clock now reads 50.25, which leaves 0.75.
    EXPECT_NEAR(EntityScriptCalls::GetCallbackRemainingTime(entity, 3, SCRIPTCALL_SYSTEMTIME), 0.75f, 1e-5f);
    EXPECT_EQ(EntityScriptCalls::GetCallbackRemainingTime(entity, 3, SCRIPTCALL_GAMETIME), -1.0f);  // other clock
    // An unknown callback id gives -1, the same answer as a wrong clock.
    EXPECT_EQ(EntityScriptCalls::GetCallbackRemainingTime(entity, 99, SCRIPTCALL_GAMETIME), -1.0f);
}

TEST_F(EntityScriptCallsTest, DeletingReachesEveryScheduler)
{
    gBrenilEngine.CreateScriptScheduler();
    gGame.CreateScriptSchedulers();
    // Puts the same three calls into every scheduler, so each has one to keep and two to lose.
    for (uint32_t flags : {SCRIPTCALL_GAMETIME, SCRIPTCALL_GAMEPLAYTIME, SCRIPTCALL_SYSTEMTIME})
    {
        EntityScriptCalls::ScheduleScriptCall(entity, "A()", flags, 1.0f);
        EntityScriptCalls::ScheduleScriptCall(entity, "B()", flags, 1.0f);
        ScheduleEntityCallback(entity, 4, flags, 1.0f);
    }
    EntityScriptCalls::DeleteScriptCalls(entity, "A()");
    EntityScriptCalls::DeleteCallbacks(entity, 4);
    EXPECT_EQ(EntityScriptCalls::GetCallbackRemainingTime(entity, 4, SCRIPTCALL_GAMEPLAYTIME), -1.0f);
    for (ScriptScheduler* s : {gGame.ScriptCallScheduler, gGame.GameplayScriptCallScheduler,
                               gBrenilEngine.GetScriptCallScheduler()})
    {
        int live = 0;
        // Deleted calls stay in the list with a null Script, so live ones are counted by their
        // text and not by the list's size. Callbacks have no text and are passed over too.
        for (const ScriptCall& call : s->GetCalls())
            if (call.Script)
            {
                EXPECT_STREQ(call.Script, "B()");
                ++live;
            }
        EXPECT_EQ(live, 1);
    }
    EntityScriptCalls::DeleteScriptCalls(entity, nullptr);  // every text
    for (const ScriptCall& call : gGame.ScriptCallScheduler->GetCalls())
        EXPECT_EQ(call.Script, nullptr);
}

TEST_F(EntityScriptCallsTest, TickCallbacksReachTheEntityScript)
{
    EntityScriptCalls::EnableTickCallback(entity);
    // Enabling twice must not list the entity twice, or the log would show two ticks.
    EntityScriptCalls::EnableTickCallback(entity);
    gGame.CallEntitiesOnTick();
    gGame.CallEntitiesOnSmoothTick();
    EXPECT_EQ(Log(), "tick smooth ");
    EntityScriptCalls::DisableTickCallback(entity);
    gGame.CallEntitiesOnTick();
    // The text is unchanged, so the tick after disabling did not reach the script.
    EXPECT_EQ(Log(), "tick smooth ");
    EXPECT_EQ(gGame.TickEntities.Size(), 0);
}

// The entity's own entry points reach the same schedulers and tick list.
TEST_F(EntityScriptCallsTest, TheEntityMembersScheduleCancelAndTick)
{
    gBrenilEngine.CreateScriptScheduler();
    gGame.CreateScriptSchedulers();
    gGame.GameplayTimer.ResetTime(Seconds(20));

    entity->ScheduleScriptCall("Fade()", SCRIPTCALL_GAMEPLAYTIME, 0.5f);
    ASSERT_EQ(gGame.GameplayScriptCallScheduler->GetCalls().Size(), 1);
    EXPECT_EQ(gGame.GameplayScriptCallScheduler->GetCalls()[0].Target.Get(), entity);
    // 20 seconds on the gameplay clock plus the delay of 0.5.
    EXPECT_EQ(gGame.GameplayScriptCallScheduler->GetCalls()[0].DueTime, Seconds(20.5).Ticks);
    entity->DeleteScriptCalls(nullptr);
    // The entry remains at index 0, but its script is gone.
    EXPECT_EQ(gGame.GameplayScriptCallScheduler->GetCalls()[0].Script, nullptr);

    ScheduleEntityCallback(entity, 7, SCRIPTCALL_GAMEPLAYTIME, 2.0f);
    EXPECT_NEAR(entity->GetCallbackRemainingTime(7, SCRIPTCALL_GAMEPLAYTIME), 2.0f, 1e-5f);
    EXPECT_EQ(entity->GetCallbackRemainingTime(7, SCRIPTCALL_SYSTEMTIME), -1.0f);
    entity->DeleteCallbacks(7);
    EXPECT_EQ(entity->GetCallbackRemainingTime(7, SCRIPTCALL_GAMEPLAYTIME), -1.0f);

    entity->EnableTickCallback();
    gGame.CallEntitiesOnTick();
    // These two calls go straight to the entity, without the Game's tick list, so the log gains
    // smooth and then tick.
    entity->CallOnSmoothTick();
    entity->CallOnTick();
    EXPECT_EQ(Log(), "tick smooth tick ");
    entity->DisableTickCallback();
    gGame.CallEntitiesOnTick();
    EXPECT_EQ(Log(), "tick smooth tick ");
}
