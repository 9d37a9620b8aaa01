/*
 * Runs the component that passes an entity's parameter events to methods of a Lua class, mostly
 * with the sample dweller rules loaded from disk. Calls on the entity become events on its host,
 * the component turns them into Lua calls, and results return through the event payloads or the
 * entity's parameters. A probe on the same host records the events sent back, and Lua globals
 * record what the scripts were given. Some tests replace rule methods, which lasts until teardown
 * closes the Lua state. Setup must therefore build that state, its classes and its rules before an
 * entity is made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Components/OstrakParamComponent.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Support/TestFiles.h"

// Notes the events that the parameter rules send back to their entity.
namespace
{
// Shared by all probes, so a test clears it before the step whose events it wants to see alone.
std::vector<std::string> gParamEvents;

class ParamEventProbe : public OstrakComponent
{
public:
    ParamEventProbe()
    {
        EventList.Add(OSTRAK_EVENT_REQUEST_SLEEP);
        EventList.Add(OSTRAK_EVENT_SYNCTOOWNERSTATEPARAMS);
        EventList.Add(OSTRAK_EVENT_HPBROADCAST);
    }
    const char* GetClassName() const override { return "ParamEventProbe"; }
    // The health payload is two floats, current then maximum. They are cut to whole numbers for
    // the text, so 25.0 and 100.0 give "hp:25/100".
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        if (id == OSTRAK_EVENT_HPBROADCAST)
        {
            const float* hp = static_cast<float*>(data);
            gParamEvents.push_back("hp:" + std::to_string(int(hp[0])) + "/" + std::to_string(int(hp[1])));
        }
        else
            gParamEvents.push_back(id == OSTRAK_EVENT_REQUEST_SLEEP ? "sleep" : "sync");
    }
};

// Numbers come back as text, but nil, booleans and tables all give "nil", which is why the scripts
// store booleans through tostring. The text is copied before the pop, since Lua may free the
// string once it is off the stack.
std::string LuaGlobal(const char* name)
{
    lua_getglobal(gLua.GetState(), name);
    const char* text = lua_tostring(gLua.GetState(), -1);
    std::string result = text ? text : "nil";
    lua_pop(gLua.GetState(), 1);
    return result;
}

class OstrakParamComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        LuaBindings::OpenGame(gLua.GetState());
        // The base class is registered before the class derived from it.
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        gLua.RegisterClass("OstrakItemEntity", "OstrakGameEntity");
        // Gives the base class empty versions of these methods, so entities made later have
        // something to call. Execute returns 1 on success.
        ASSERT_EQ(gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit',\n"
                               "                      'OnDayBegin', 'OnAfterDayBegin'}) do\n"
                               "  OstrakGameEntity[name] = function(self) end\n"
                               "end\n"),
                  1);
        // The sample dwellers' rules, as the game runs them.
        const std::string rules =
            TestSupport::ReadFile(std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/scripts/DwellerParams.lua");
        // An empty text would run without error and leave the rules undefined, so a file that
        // could not be read has to stop the test here.
        ASSERT_FALSE(rules.empty());
        ASSERT_EQ(gLua.Execute(rules.c_str()), 1);
        gParamEvents.clear();
        Config.LuaClassName = NameString("DwellerParams");
        Template.SetName("Chars/ParamProbe");
        SavedSleepLevel = gOstrakMainParams.InstantSleepLevelTired;
        // Fixes the level at which a tired dweller is sent to sleep, so the sleep test does not
        // depend on loaded settings. The old value is restored in teardown.
        gOstrakMainParams.InstantSleepLevelTired = 3;
    }
    // Entities are cleared while the Lua state is still open, since their components and script
    // side refer to it.
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gEntityManager.Clear();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        gOstrakGlobalState.Clear();
        gOstrakMainParams.InstantSleepLevelTired = SavedSleepLevel;
        OstrakItemEntity::GetRefreshList().Reset();
    }
    // An item entity ruled by the sample rules (or none), with the probe.
    OstrakItemEntity* Make(bool rules = true)
    {
        OstrakItemEntity* item =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&Template, nullptr, Matrix::ONE, 0));
        // The log line about a stuck level step includes this name.
        item->SetName("Dweller");
        if (rules)
            item->GetHost().AddComponent(Config.CreateComponent());
        // The probe is needed even without rules, because the health test reads its events from an
        // entity that has none.
        item->GetHost().AddComponent(new ParamEventProbe());
        return item;
    }

    OstrakParamComponentConfig Config;
    OstrakItemEntityTemplate Template;
    int32_t SavedSleepLevel = 0;
};
}  // namespace

TEST_F(OstrakParamComponentTest, TheSampleRulesStepALevelToItsTargetBelowTheMaximum)
{
    OstrakItemEntity* dweller = Make();
    const NameString morale("Morale");
    struct Case
    {
        int32_t target, expect;
    };
    // Five levels of morale: 4 is the last reachable, 5 is left alone.
    const Case cases[] = {{4, 4}, {1, 1}, {5, 1}, {0, 0}, {-3, 0}};
    // One dweller goes through all cases, so each starts at the level the last one left. It climbs
    // from 0 to 4, drops to 1, ignores 5 and stays at 1, drops to 0, and cannot follow -3 below
    // that.
    for (const Case& k : cases)
    {
        testing::internal::CaptureStderr();
        dweller->SetParameterLevel(morale, k.target);
        // Pending console lines must be written out before the capture ends, or the text checked
        // below could miss them.
        GameConsole::Flush();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(dweller->GetParameterLevelByNameString(morale), k.expect) << k.target;
        // A level is worth 25 here, so level 4 reads as 100 and level 1 as 25.
        EXPECT_FLOAT_EQ(dweller->GetParameterValue(morale), k.expect * 25.0f) << k.target;
        // Below 0 the rules stop stepping: the walk ends with its note.
        EXPECT_EQ(err.find("SetParameterLevel") != std::string::npos, k.target < 0) << err;
    }
}

TEST_F(OstrakParamComponentTest, AStepThatChangesNothingEndsTheWalkWithALogLine)
{
    // This replacement counts its calls but leaves the level alone. A walk that stepped until the
    // target was reached would never end, so it must give up after the first step without effect:
    // one call, still at 0 and short of 2.
    ASSERT_EQ(gLua.Execute("function DwellerParams:IncreaseParamLevel(name, amount) steps = (steps or 0) + 1 end"), 1);
    OstrakItemEntity* dweller = Make();
    testing::internal::CaptureStderr();
    dweller->SetParameterLevel(NameString("Hungry"), 2);
    GameConsole::Flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(LuaGlobal("steps"), "1");
    EXPECT_NE(err.find("a level step left Hungry of Dweller at 0 short of 2"), std::string::npos) << err;
}

TEST_F(OstrakParamComponentTest, EventsReachTheLuaMethodsWithTheirArguments)
{
    ASSERT_EQ(gLua.Execute("function DwellerParams:GetMaxLevel(name) return name == 'Up' and 2.9 or -2.9 end\n"
                           "function DwellerParams:IncreaseParamLevel(name, amount, behaviour)\n"
                           "  seen = name .. ' ' .. amount .. ' ' .. behaviour end\n"
                           "function DwellerParams:TickParameters(flag, locked)\n"
                           "  ticked = tostring(flag) .. ' ' .. #locked .. ' ' .. table.concat(locked, ',') end\n"
                           "function DwellerParams:OnAfterInit() inited = 'yes' end\n"),
              1);
    OstrakItemEntity* dweller = Make();
    // Fractions are cut toward zero, not rounded down: 2.9 becomes 2 and -2.9 becomes -2.
    for (const auto& k : {std::make_pair("Up", 2), std::make_pair("Down", -2)})
    {
        OstrakParameterQuery query;
        query.Name = NameString(k.first);
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GET_MAX_LEVEL, &query, true);
        EXPECT_EQ(query.Result, k.second) << k.first;
    }
    // The C++ call takes the behaviour before the amount, while the Lua method gets the amount
    // first. The amount is cut to a whole number on the way, so 2 and 1.7 arrive as "1 2", and
    // -1.7 below arrives as -1.
    dweller->IncreaseParameterLevel(NameString("Hungry"), 2, 1.7f);
    EXPECT_EQ(LuaGlobal("seen"), "Hungry 1 2");
    dweller->IncreaseParameterLevel(NameString("Hungry"), 0, -1.7f);
    EXPECT_EQ(LuaGlobal("seen"), "Hungry -1 0");

    dweller->TickParameters(true);
    // The trailing space is right: the list of locked states is an empty table, not nil, and
    // joining it adds nothing.
    EXPECT_EQ(LuaGlobal("ticked"), "true 0 ");
    dweller->LockedStates.Add(NameString("Hungry"));
    dweller->LockedStates.Add(NameString("Tired"));
    gParamEvents.clear();
    dweller->TickParameters(false);
    EXPECT_EQ(LuaGlobal("ticked"), "false 2 Hungry,Tired");
    // A tick sends exactly one sync back to the entity, after clearing what the earlier tick
    // recorded.
    EXPECT_EQ(gParamEvents, std::vector<std::string>{"sync"});

    gParamEvents.clear();
    // This event carries no payload. The Lua method runs and a sync follows, as after a tick.
    dweller->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
    EXPECT_EQ(LuaGlobal("inited"), "yes");
    EXPECT_EQ(gParamEvents, std::vector<std::string>{"sync"});
}

TEST_F(OstrakParamComponentTest, ATiredDwellerIsSentToSleepAfterEachSolveUnlessBackFromScavenging)
{
    OstrakItemEntity* dweller = Make();
    const NameString tired("Tired");
    EXPECT_TRUE(dweller->IsAllowedToRun());  // no "Tired" yet
    // The second argument is the level and the third the value. Level 2 is below the threshold of
    // 3 set up by the fixture, so solving asks for no sleep.
    dweller->SetParameterValue(tired, 2, 50.0f);
    dweller->SolveParameterDependency(false);
    EXPECT_TRUE(gParamEvents.empty());

    dweller->SetParameterValue(tired, 3, 75.0f);
    EXPECT_FALSE(dweller->IsAllowedToRun());
    // Level 3 reaches the threshold. The request comes once per solve, with or without stored
    // levels, and is not held back because one was already sent.
    dweller->SolveParameterDependency(true);
    dweller->SolveParameterDependency(false);
    EXPECT_EQ(gParamEvents, (std::vector<std::string>{"sleep", "sleep"}));

    gParamEvents.clear();
    // The tag suppresses the request although the level is still 3.
    dweller->AddTag(NameString("BackFromScavenge"));
    dweller->SolveParameterDependency(false);
    EXPECT_TRUE(gParamEvents.empty());
}

TEST_F(OstrakParamComponentTest, HealthSetsWoundedFromTheShareOfHealthLost)
{
    OstrakItemEntity* dweller = Make(false);
    const NameString wounded("Wounded");
    dweller->SetParameterValue(NameString("WoundedMaxValue"), OstrakItemEntity::KEEP_LEVEL, 4.0f);
    // Wounded is its maximum times the share of health lost: 4 * (1 - 25 / 100) = 3. No rules
    // component is attached, so the entity works this out itself.
    dweller->SetHealth(25.0f, 100.0f);
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(wounded), 3.0f);
    // No maximum: "Wounded" stays as it was (and never becomes NaN).
    dweller->SetHealth(25.0f, 0.0f);
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(wounded), 3.0f);
    // Health is still broadcast with a maximum of 0; only the update of "Wounded" is skipped.
    EXPECT_EQ(gParamEvents, (std::vector<std::string>{"hp:25/100", "hp:25/0"}));
}

TEST_F(OstrakParamComponentTest, ScriptsHandStaminaAndSpeedSettingsOnInOrder)
{
    // A movement component stand-in that keeps what it is given and answers
    // the stamina as 3 of 4.
    class StaminaProbe : public OstrakComponent
    {
    public:
        StaminaProbe()
        {
            EventList.Add(OSTRAK_EVENT_SETSTAMINAPARAMS);
            EventList.Add(OSTRAK_EVENT_SETMOVEMENTSPEEDMULTIPLIERS);
            EventList.Add(OSTRAK_EVENT_GETSTAMINA);
        }
        const char* GetClassName() const override { return "StaminaProbe"; }
        void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
        {
            // All three events carry a bare array of floats, and the event id alone tells how many
            // there are and whether to read or write them.
            float* values = static_cast<float*>(data);
            if (id == OSTRAK_EVENT_GETSTAMINA)
            {
                values[0] = 3.0f;
                values[1] = 0.75f;
                return;
            }
            // Six values for stamina and four for speed. Reading more would run past the sender's
            // array.
            const int count = id == OSTRAK_EVENT_SETSTAMINAPARAMS ? 6 : 4;
            for (int i = 0; i < count; ++i)
                Seen += std::to_string(int(values[i]));
            // Ends one event's digits, so the text shows both the order of the values and that of
            // the events.
            Seen += ";";
        }
        std::string Seen;
    };
    OstrakItemEntity* dweller = Make(false);
    StaminaProbe* probe = new StaminaProbe();
    dweller->GetHost().AddComponent(probe);
    // Pushes the entity onto the Lua stack; the next call pops it into a global that the script
    // below can use.
    gLua.PushEntity(dweller);
    lua_setglobal(gLua.GetState(), "dweller");
    ASSERT_EQ(gLua.Execute("dweller:SetStaminaParams(1, 2, 3, 4, 5, 6)\n"
                           "dweller:SetMovementSpeedMultipliers(7, 8, 9, 1)\n"),
              1);
    EXPECT_EQ(probe->Seen, "123456;7891;");
    float fraction = 0.0f;
    // The amount is returned and the fraction comes through the pointer, matching the two values
    // the probe writes.
    EXPECT_FLOAT_EQ(dweller->GetStamina(&fraction), 3.0f);
    EXPECT_FLOAT_EQ(fraction, 0.75f);
}

TEST_F(OstrakParamComponentTest, AnswersThatAreNoNumbersLeaveTheAskersValueAndTheStackAsFound)
{
    // One name per kind of answer: text that is no number, nil, a number too large for 32 bits, a
    // raised error, and a plain fraction for other names.
    ASSERT_EQ(gLua.Execute("function DwellerParams:GetMaxLevel(name)\n"
                           "  if name == 'Text' then return 'three' end\n"
                           "  if name == 'Nothing' then return nil end\n"
                           "  if name == 'Huge' then return 1e30 end\n"
                           "  if name == 'Fails' then error('no level') end\n"
                           "  return -2.9 end\n"
                           "function DwellerParams:GetParamStep(name) return 7.5 end\n"),
              1);
    OstrakItemEntity* dweller = Make();
    lua_State* L = gLua.GetState();
    struct Case
    {
        uint32_t event;
        const char* name;
        int32_t expect;
    };
    // Unusable answers keep the asker's 11. 1e30 is held at the largest 32-bit value instead of
    // overflowing, -2.9 is cut to -2, and 7.5 from the step query to 7.
    const Case cases[] = {
        {OSTRAK_EVENT_GET_MAX_LEVEL, "Text", 11},        {OSTRAK_EVENT_GET_MAX_LEVEL, "Nothing", 11},
        {OSTRAK_EVENT_GET_MAX_LEVEL, "Fails", 11},       {OSTRAK_EVENT_GET_MAX_LEVEL, "Huge", INT32_MAX},
        {OSTRAK_EVENT_GET_MAX_LEVEL, "Down", -2},        {OSTRAK_EVENT_GET_PARAM_STEP, "Any", 7},
    };
    testing::internal::CaptureStderr();
    for (const Case& k : cases)
    {
        const int top = lua_gettop(L);
        OstrakParameterQuery query;
        query.Name = NameString(k.name);
        // No method here returns 11, so finding it afterwards means the result was not written.
        query.Result = 11;
        dweller->GetHost().SendEvent(k.event, &query, true);
        EXPECT_EQ(query.Result, k.expect) << k.name;
        // A value left behind by a call, the failing one included, would pile up on the stack over
        // a long game.
        EXPECT_EQ(lua_gettop(L), top) << k.name;
    }
    // The failing method may log an error; flushing inside the capture keeps it out of the test's
    // own output.
    GameConsole::Flush();
    testing::internal::GetCapturedStderr();
}

TEST_F(OstrakParamComponentTest, SolvingWithStoredLevelsCallsTheThreeStepsInOrder)
{
    // Each replacement adds its name to one string, which records both which methods ran and their
    // order.
    ASSERT_EQ(gLua.Execute("calls = ''\n"
                           "function DwellerParams:StoreLevelParams() calls = calls .. 'store,' end\n"
                           "function DwellerParams:SolveParameterDependency() calls = calls .. 'solve,' end\n"
                           "function DwellerParams:PerformLevelChangeReactions() calls = calls .. 'react,' end\n"),
              1);
    OstrakItemEntity* dweller = Make();
    dweller->SolveParameterDependency(true);
    // Storing has to come before solving, so that the reactions can compare the new levels with
    // the old ones. Without stored levels there is nothing to compare, and solving runs alone.
    EXPECT_EQ(LuaGlobal("calls"), "store,solve,react,");
    ASSERT_EQ(gLua.Execute("calls = ''"), 1);
    dweller->SolveParameterDependency(false);
    EXPECT_EQ(LuaGlobal("calls"), "solve,");
}

TEST_F(OstrakParamComponentTest, EveryEventLeavesTheLuaStackAsFoundEvenWithoutItsClass)
{
    lua_State* L = gLua.GetState();
    struct Run
    {
        const char* luaClass;
        bool reported;
    };
    // The same events run twice, first with the sample rules and then with a class name that Lua
    // does not know.
    for (const Run& run : {Run{"DwellerParams", false}, Run{"NoSuchRules", true}})
    {
        Config.LuaClassName = NameString(run.luaClass);
        OstrakItemEntity* dweller = Make();
        OstrakReduceParameterLevel reduce;
        reduce.Name = NameString("Hungry");
        reduce.Amount = 1;
        OstrakIncreaseParameterLevel increase;
        increase.Name = NameString("Hungry");
        increase.Amount = 1.0f;
        OstrakSolveParameterDependency solve;
        solve.StoreLevels = true;
        DynArray<NameString> locked;
        locked.Add(NameString("Tired"));
        OstrakTickParameters tick;
        tick.LockedStates = &locked;
        OstrakRewriteShelterParams rewrite;
        rewrite.Source = dweller;
        OstrakParameterQuery query;
        query.Name = NameString("Hungry");
        OstrakBlockDeathFromParams block;
        block.Block = true;
        // The payloads are locals of this pass and the events are sent at once, so the plain
        // pointers stay valid. Both queries can share one payload because the answer is not
        // checked here.
        const std::pair<uint32_t, void*> events[] = {
            {OSTRAK_EVENT_REDUCEPARAMLEVEL, &reduce},   {OSTRAK_EVENT_INCREASEPARAMETERLEVEL, &increase},
            {OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY, &solve}, {OSTRAK_EVENT_TICKPARAMETERS, &tick},
            {OSTRAK_EVENT_ONAFTERINIT, nullptr},         {OSTRAK_EVENT_REWRITESHELTERPARAMS, &rewrite},
            {OSTRAK_EVENT_GET_MAX_LEVEL, &query},        {OSTRAK_EVENT_GET_PARAM_STEP, &query},
            {OSTRAK_EVENT_CHECKDEATHFROMPARAMS, nullptr}, {OSTRAK_EVENT_BLOCKDEATHFROMPARAMS, &block},
        };
        for (const auto& event : events)
        {
            // Measured anew for each event, so a failure names the event that unbalanced the
            // stack.
            const int top = lua_gettop(L);
            testing::internal::CaptureStderr();
            dweller->GetHost().SendEvent(event.first, event.second, true);
            GameConsole::Flush();
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(lua_gettop(L), top) << run.luaClass << " " << event.first;
            // One comparison covers both passes: the message must be absent when the class exists
            // and present for each event when it does not.
            EXPECT_EQ(err.find("Unknown LUA class NoSuchRules in a call to ") != std::string::npos, run.reported)
                << run.luaClass << " " << event.first << ": " << err;
        }
        // Without its class the parameters stay as they were.
        if (run.reported)
        {
            // Increase and reduce events for "Hungry" were both sent, yet without a class to
            // handle them the parameter was never created.
            EXPECT_FALSE(dweller->IsParameterSet(NameString("Hungry")));
        }
    }
}
