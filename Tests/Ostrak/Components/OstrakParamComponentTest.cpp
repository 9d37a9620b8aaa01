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
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        LuaBindings::OpenGame(gLua.GetState());
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        gLua.RegisterClass("OstrakItemEntity", "OstrakGameEntity");
        ASSERT_EQ(gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit',\n"
                               "                      'OnDayBegin', 'OnAfterDayBegin'}) do\n"
                               "  OstrakGameEntity[name] = function(self) end\n"
                               "end\n"),
                  1);
        // The sample dwellers' rules, as the game runs them.
        const std::string rules =
            TestSupport::ReadFile(std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/scripts/DwellerParams.lua");
        ASSERT_FALSE(rules.empty());
        ASSERT_EQ(gLua.Execute(rules.c_str()), 1);
        gParamEvents.clear();
        Config.LuaClassName = NameString("DwellerParams");
        Template.SetName("Chars/ParamProbe");
        SavedSleepLevel = gOstrakMainParams.InstantSleepLevelTired;
        gOstrakMainParams.InstantSleepLevelTired = 3;
    }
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
        item->SetName("Dweller");
        if (rules)
            item->GetHost().AddComponent(Config.CreateComponent());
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
    for (const Case& k : cases)
    {
        testing::internal::CaptureStderr();
        dweller->SetParameterLevel(morale, k.target);
        GameConsole::Flush();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(dweller->GetParameterLevelByNameString(morale), k.expect) << k.target;
        EXPECT_FLOAT_EQ(dweller->GetParameterValue(morale), k.expect * 25.0f) << k.target;
        // Below 0 the rules stop stepping: the walk ends with its note.
        EXPECT_EQ(err.find("SetParameterLevel") != std::string::npos, k.target < 0) << err;
    }
}

TEST_F(OstrakParamComponentTest, AStepThatChangesNothingEndsTheWalkWithALogLine)
{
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
    for (const auto& k : {std::make_pair("Up", 2), std::make_pair("Down", -2)})
    {
        OstrakParameterQuery query;
        query.Name = NameString(k.first);
        dweller->GetHost().SendEvent(OSTRAK_EVENT_GET_MAX_LEVEL, &query, true);
        EXPECT_EQ(query.Result, k.second) << k.first;
    }
    dweller->IncreaseParameterLevel(NameString("Hungry"), 2, 1.7f);
    EXPECT_EQ(LuaGlobal("seen"), "Hungry 1 2");
    dweller->IncreaseParameterLevel(NameString("Hungry"), 0, -1.7f);
    EXPECT_EQ(LuaGlobal("seen"), "Hungry -1 0");

    dweller->TickParameters(true);
    EXPECT_EQ(LuaGlobal("ticked"), "true 0 ");
    dweller->LockedStates.Add(NameString("Hungry"));
    dweller->LockedStates.Add(NameString("Tired"));
    gParamEvents.clear();
    dweller->TickParameters(false);
    EXPECT_EQ(LuaGlobal("ticked"), "false 2 Hungry,Tired");
    EXPECT_EQ(gParamEvents, std::vector<std::string>{"sync"});

    gParamEvents.clear();
    dweller->GetHost().SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
    EXPECT_EQ(LuaGlobal("inited"), "yes");
    EXPECT_EQ(gParamEvents, std::vector<std::string>{"sync"});
}

TEST_F(OstrakParamComponentTest, ATiredDwellerIsSentToSleepAfterEachSolveUnlessBackFromScavenging)
{
    OstrakItemEntity* dweller = Make();
    const NameString tired("Tired");
    EXPECT_TRUE(dweller->IsAllowedToRun());  // no "Tired" yet
    dweller->SetParameterValue(tired, 2, 50.0f);
    dweller->SolveParameterDependency(false);
    EXPECT_TRUE(gParamEvents.empty());

    dweller->SetParameterValue(tired, 3, 75.0f);
    EXPECT_FALSE(dweller->IsAllowedToRun());
    dweller->SolveParameterDependency(true);
    dweller->SolveParameterDependency(false);
    EXPECT_EQ(gParamEvents, (std::vector<std::string>{"sleep", "sleep"}));

    gParamEvents.clear();
    dweller->AddTag(NameString("BackFromScavenge"));
    dweller->SolveParameterDependency(false);
    EXPECT_TRUE(gParamEvents.empty());
}

TEST_F(OstrakParamComponentTest, HealthSetsWoundedFromTheShareOfHealthLost)
{
    OstrakItemEntity* dweller = Make(false);
    const NameString wounded("Wounded");
    dweller->SetParameterValue(NameString("WoundedMaxValue"), OstrakItemEntity::KEEP_LEVEL, 4.0f);
    dweller->SetHealth(25.0f, 100.0f);
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(wounded), 3.0f);
    // No maximum: "Wounded" stays as it was (and never becomes NaN).
    dweller->SetHealth(25.0f, 0.0f);
    EXPECT_FLOAT_EQ(dweller->GetParameterValue(wounded), 3.0f);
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
            float* values = static_cast<float*>(data);
            if (id == OSTRAK_EVENT_GETSTAMINA)
            {
                values[0] = 3.0f;
                values[1] = 0.75f;
                return;
            }
            const int count = id == OSTRAK_EVENT_SETSTAMINAPARAMS ? 6 : 4;
            for (int i = 0; i < count; ++i)
                Seen += std::to_string(int(values[i]));
            Seen += ";";
        }
        std::string Seen;
    };
    OstrakItemEntity* dweller = Make(false);
    StaminaProbe* probe = new StaminaProbe();
    dweller->GetHost().AddComponent(probe);
    gLua.PushEntity(dweller);
    lua_setglobal(gLua.GetState(), "dweller");
    ASSERT_EQ(gLua.Execute("dweller:SetStaminaParams(1, 2, 3, 4, 5, 6)\n"
                           "dweller:SetMovementSpeedMultipliers(7, 8, 9, 1)\n"),
              1);
    EXPECT_EQ(probe->Seen, "123456;7891;");
    float fraction = 0.0f;
    EXPECT_FLOAT_EQ(dweller->GetStamina(&fraction), 3.0f);
    EXPECT_FLOAT_EQ(fraction, 0.75f);
}
