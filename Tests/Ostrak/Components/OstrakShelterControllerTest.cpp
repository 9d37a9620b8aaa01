/*
 * Runs the shelter controller on an entity named "Home" and checks what it does with the events
 * sent to it. The fixture registers a small Lua class whose IncreaseParamLevel writes its
 * arguments into the global "steps", so the calls that reach the Lua rules can be read back as
 * text. Direct changes are read from the home's parameters, and the debug list from a bound UI
 * property. A last test, built only with the sample data, enters the real game state and watches
 * the temperature on its HUD.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "Core/CoreInit.h"
#include "Core/GameConsole.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UITextBase.h"
#include "LuaPackages/LuaBindings.h"
#include "Ostrak/Components/OstrakParamComponent.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakHudLayoutCommon.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

// The shelter controller on "Home", with guards whose night job and guard
// multiplier a probe answers.
namespace
{
// Stands in for a dweller's controller with fixed answers. A state of -1 plays the part of a
// dweller who gave no answer.
class NightJobProbe : public OstrakComponent
{
public:
    NightJobProbe(int32_t state, float multiplier) : State(state), Multiplier(multiplier)
    {
        EventList.Add(OSTRAK_EVENT_GET_DWELLER_STATE_INFO);
        EventList.Add(OSTRAK_EVENT_GET_GUARD_MULTIPLIER);
    }
    const char* GetClassName() const override { return "NightJobProbe"; }
    // The state query carries an int32_t and the multiplier query a float. The else branch relies
    // on these two being the only events subscribed to.
    void HandleEvent(OstrakComponentHost*, uint32_t id, void* data, void*) override
    {
        if (id == OSTRAK_EVENT_GET_DWELLER_STATE_INFO)
            *static_cast<int32_t*>(data) = State;
        else
            *static_cast<float*>(data) = Multiplier;
    }
    int32_t State;
    float Multiplier;
};

// Returns a Lua global as text, or "nil" if it has no text form. The text is copied before the
// pop, because Lua owns it and may free it once it is off the stack.
std::string LuaGlobal(const char* name)
{
    lua_getglobal(gLua.GetState(), name);
    const char* text = lua_tostring(gLua.GetState(), -1);
    std::string result = text ? text : "nil";
    lua_pop(gLua.GetState(), 1);
    return result;
}

// Skips zero units, so the stored terminator does not count towards the length, which the test of
// the cut text compares exactly. An unknown property gives an empty string. The narrowing suits
// plain ASCII text.
std::string PropertyText(const char* name)
{
    const UIProperties::Entry* entry = gUIProperties.GetEntry(gUIProperties.FindIndex(name));
    std::string text;
    if (entry)
        for (char16_t unit : entry->Text)
            if (unit)
                text += static_cast<char>(unit);
    return text;
}

// The behaviour is handed through to the Lua rules and shows up there as the last number of a
// step.
OstrakDwellerStateElementConfigParameterInfluence Influence(const char* name, float value, uint32_t behaviour)
{
    OstrakDwellerStateElementConfigParameterInfluence influence;
    influence.Name = NameString(name);
    influence.Value = value;
    influence.LevelChangeBehaviour = behaviour;
    return influence;
}

// Builds Lua, the entity manager, the scene and a home with the controller for each test. Config
// and the templates are members, so they outlive the entities made from them.
class OstrakShelterControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps the start-up output out of the test log. GoogleTest allows one stderr capture at a
        // time, so each one is closed before the next is opened.
        testing::internal::CaptureStderr();
        gLua.Init();
        gEntityManager.Clear();
        gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
        testing::internal::GetCapturedStderr();
        LuaBindings::OpenGame(gLua.GetState());
        // Registered from the base class to the derived one, and before the script below adds
        // functions to OstrakGameEntity.
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        gLua.RegisterClass("OstrakItemEntity", "OstrakGameEntity");
        // The entity's life-cycle functions are empty stubs. IncreaseParamLevel records its
        // arguments as "name amount behaviour;" in the order of the calls, which the tests compare
        // as one string.
        ASSERT_EQ(gLua.Execute("for _, name in ipairs({'FirstTimeInit', 'Init', 'AfterInit', 'Update', 'Deinit',\n"
                               "                      'OnDayBegin', 'OnAfterDayBegin'}) do\n"
                               "  OstrakGameEntity[name] = function(self) end\n"
                               "end\n"
                               "gLua:RegisterClass('ShelterFixture', 'OstrakParamComponent')\n"
                               "steps = ''\n"
                               "function ShelterFixture:IncreaseParamLevel(name, amount, behaviour)\n"
                               "  steps = steps .. name .. ' ' .. amount .. ' ' .. behaviour .. ';' end\n"
                               "function ShelterFixture:SolveParameterDependency() end\n"),
                  1);
        OstrakScene::Create(NameString(), NameString());
        Saved.NightJobs = gOstrakMainParams.NightJobs;
        Saved.Debug = gOstrakMainParams.DebugPrintShelterParams;
        // Must be set before CreateComponent below, so that the controller works with the
        // recording class.
        Config.LuaClassName = NameString("ShelterFixture");
        HomeTemplate.SetName("Items/Home");
        DwellerTemplate.SetName("Chars/Guard");
        Home = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&HomeTemplate, nullptr, Matrix::ONE, 0));
        Home->SetName("Home");
        Home->GetHost().AddComponent(Config.CreateComponent());
        // A text element shows the debug property (the set keeps only bound properties).
        PropertiesWereEmpty = gUIProperties.GetCount() == 0;
        DebugText = new UIElement();
        testing::internal::CaptureStderr();
        gUIProperties.BindElement(NameString("Debug_ShelterParams"), DebugText);
        GameConsole::Flush();
        testing::internal::GetCapturedStderr();
    }
    // The scene and the entities go before Lua is closed, since the home's controller uses a Lua
    // class. The shared parameters, global state and refresh list are reset for the next test.
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        OstrakScene::Destroy();
        gEntityManager.Clear();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        gOstrakGlobalState.Clear();
        gOstrakMainParams.NightJobs = Saved.NightJobs;
        gOstrakMainParams.DebugPrintShelterParams = Saved.Debug;
        OstrakItemEntity::GetRefreshList().Reset();
        if (PropertiesWereEmpty)
            gUIProperties.Clear();
        // The fixture gives up its own reference last, after the property set may have been
        // cleared.
        DebugText->Release();
    }
    // The probe is attached before the dweller joins the scene, so it can answer from the moment
    // the scene knows the dweller.
    void AddDweller(int32_t state, float multiplier)
    {
        OstrakItemEntity* dweller =
            static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&DwellerTemplate, nullptr, Matrix::ONE, 0));
        dweller->GetHost().AddComponent(new NightJobProbe(state, multiplier));
        gOstrakScene->AddDweller(dweller);
    }

    struct
    {
        DynArray<OstrakNightJobEntry> NightJobs;
        bool Debug = false;
    } Saved;
    OstrakShelterControllerComponentConfig Config;
    OstrakItemEntityTemplate HomeTemplate, DwellerTemplate;
    OstrakItemEntity* Home = nullptr;
    UIElement* DebugText = nullptr;
    bool PropertiesWereEmpty = false;
};
}  // namespace

TEST_F(OstrakShelterControllerTest, TheDayTakesBackWhatEachGuardDidToTheShelterOneAfterTheOther)
{
    // Two influence lists with different paths: Influences end up as steps in Lua, LevelInfluences
    // change the home's value directly and are scaled by the guard's multiplier.
    OstrakNightJobEntry weaponGuard;
    weaponGuard.NightJobName = NameString("WeaponGuard");
    weaponGuard.Influences.Add(Influence("Hygiene", 2.6f, 1));
    weaponGuard.LevelInfluences.Add(Influence("Defense", 10.0f, 0));
    weaponGuard.LevelInfluences.Add(Influence("Missing", 10.0f, 0));  // the shelter has none: skipped
    OstrakNightJobEntry sleep;
    sleep.NightJobName = NameString("Sleep");
    sleep.Influences.Add(Influence("Hygiene", 5.0f, 0));
    sleep.LevelInfluences.Add(Influence("Defense", 100.0f, 0));
    gOstrakMainParams.NightJobs.Reset();
    // The guards have state 3 while the list has just two entries, so the state is not an index
    // into it. "Sleep" comes first and has large numbers, so taking the wrong entry would show at
    // once.
    gOstrakMainParams.NightJobs.Add(sleep);
    gOstrakMainParams.NightJobs.Add(weaponGuard);

    const NameString defense("Defense");
    // The level 3 is unrelated to the value 40, so a level derived again from the value would be
    // noticed.
    Home->SetParameterValue(defense, 3, 40.0f);
    AddDweller(3, 1.0f);
    AddDweller(0, 1.0f);  // asleep: never taken back
    AddDweller(3, 1.5f);
    AddDweller(-1, 1.0f);  // no answer
    AddDweller(3, 0.5f);
    // Each guard's "Defense" in turn, seen by the parameter changes.
    std::vector<float> seen;
    // Records each intermediate value, as the final one alone could not tell three separate
    // changes from a single one.
    class DefenseWatch : public OstrakComponent
    {
    public:
        explicit DefenseWatch(std::vector<float>* seen) : Seen(seen) { EventList.Add(OSTRAK_EVENT_PARAMETERVALUECHANGED); }
        const char* GetClassName() const override { return "DefenseWatch"; }
        void HandleEvent(OstrakComponentHost*, uint32_t, void* data, void*) override
        {
            const OstrakParameterValueChanged* changed = static_cast<OstrakParameterValueChanged*>(data);
            if (changed->Name == NameString("Defense"))
                Seen->push_back(changed->Value);
        }
        std::vector<float>* Seen;
    };
    // Added after the starting value was set, so 40 is not among the values seen.
    Home->GetHost().AddComponent(new DefenseWatch(&seen));

    Home->GetHost().SendEvent(OSTRAK_EVENT_RESET_SHELTER_STATES_PARAMS, nullptr, true);
    // Each guard takes back 10 times the multiplier: 40 - 10 = 30, 30 - 15 = 15, 15 - 5 = 10. The
    // sleeper's 100 and the dweller with state -1 leave no trace.
    EXPECT_EQ(seen, (std::vector<float>{30.0f, 15.0f, 10.0f}));
    int32_t level = 0;
    EXPECT_FLOAT_EQ(Home->GetParameterValue(defense, &level), 10.0f);
    EXPECT_EQ(level, 3);  // the level stays
    // The level influences go to the rules, negated and truncated, unscaled.
    EXPECT_EQ(LuaGlobal("steps"), "Hygiene -2 1;Hygiene -2 1;Hygiene -2 1;");
    // Skipping a parameter must not create it as a side effect.
    EXPECT_FALSE(Home->IsParameterSet(NameString("Missing")));
}

TEST_F(OstrakShelterControllerTest, GuardsWithoutANightJobEntryChangeNothing)
{
    // With an empty list no guard finds an entry, so neither the value nor the Lua rules are
    // touched.
    gOstrakMainParams.NightJobs.Reset();
    Home->SetParameterValue(NameString("Defense"), 0, 40.0f);
    AddDweller(2, 1.0f);
    AddDweller(3, 1.0f);
    Home->GetHost().SendEvent(OSTRAK_EVENT_RESET_SHELTER_STATES_PARAMS, nullptr, true);
    EXPECT_FLOAT_EQ(Home->GetParameterValue(NameString("Defense")), 40.0f);
    EXPECT_EQ(LuaGlobal("steps"), "");
}

TEST_F(OstrakShelterControllerTest, TheDebugTextListsTheShelterParametersOnlyWhileAskedFor)
{
    Home->SetParameterValue(NameString("Heat"), 2, 21.5f);
    Home->SetParameterValue(NameString("Morale"), 1, 3.0f);  // not the shelter's
    Home->SetParameterValue(NameString("Hygiene"), 4, 40.0f);
    // A marker text: with the switch off the update must leave it alone, not replace it with an
    // empty list.
    gUIProperties.SetWideText(NameString("Debug_ShelterParams"), u"before");
    gOstrakMainParams.DebugPrintShelterParams = false;
    Home->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    EXPECT_EQ(PropertyText("Debug_ShelterParams"), "before");

    gOstrakMainParams.DebugPrintShelterParams = true;
    Home->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    // One line per parameter, with two decimals and the level in brackets. Morale is set between
    // the other two and is left out.
    EXPECT_EQ(PropertyText("Debug_ShelterParams"), "Heat: 21.50 [2]\nHygiene: 40.00 [4]\n");
}

TEST_F(OstrakShelterControllerTest, TheDebugTextIsCutToItsBuffer)
{
    // Thousands of parameter records named like the shelter's: the text
    // stops at 1023 units and its terminator.
    for (int i = 0; i < 200; ++i)
    {
        // Added straight to the list, so the same name can occur 200 times.
        OstrakItemParameterEntry entry;
        entry.Name = NameString("Defense");
        entry.Value = 123456.0f;
        Home->Parameters.Add(entry);
    }
    gOstrakMainParams.DebugPrintShelterParams = true;
    Home->GetHost().SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    const std::string text = PropertyText("Debug_ShelterParams");
    // A line has 23 characters, so 200 of them would need 4600. The cut falls inside a line: 44
    // whole lines make 1012 characters, and 11 more fit.
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.substr(0, 23), "Defense: 123456.00 [0]\n");
}

TEST_F(OstrakShelterControllerTest, TheShelterControllerStillRunsTheParameterEvents)
{
    // Lua answers with a fraction, and the query's result is its whole part, 4.
    ASSERT_EQ(gLua.Execute("function ShelterFixture:GetMaxLevel(name) return 4.5 end"), 1);
    OstrakParameterQuery query;
    query.Name = NameString("Heat");
    Home->GetHost().SendEvent(OSTRAK_EVENT_GET_MAX_LEVEL, &query, true);
    EXPECT_EQ(query.Result, 4);
    // The amount is cut towards zero, so -1.7 arrives as -1 and not as -2. In Lua the amount comes
    // before the behaviour, the reverse of the order here.
    Home->IncreaseParameterLevel(NameString("Heat"), 2, -1.7f);
    EXPECT_EQ(LuaGlobal("steps"), "Heat -1 2;");
}

#ifdef BRENIL_SAMPLE_DATA_DIR
namespace
{
// Replaces the delegate's own check while the HUD test runs; the default is put back at its end.
bool HudTestBinaryDataMode() { return true; }

// Gives an empty string for a null element or one that is not a text element, and reads up to the
// terminator.
std::string TextOf(UIElement* element)
{
    std::string out;
    if (element && element->IsUITextBase())
        for (const char16_t* c = static_cast<UITextBase*>(element)->GetText(); c && *c; ++c)
            out += static_cast<char>(*c);
    return out;
}
}  // namespace

// In the game state, with the sample HUD: a change of "Heat" on the
// shelter refreshes the HUD's temperature, a change of "Hygiene" does not.
TEST(OstrakShelterControllerHudTest, OnlyTheHeatRefreshesTheHudTemperature)
{
    CoreConfig* savedConfig = GetCoreConfig();
    // A local object that the core points to from here on, so the saved configuration has to be
    // put back before the test returns.
    EngineConfig config;
    SetCoreConfig(&config);
    OstrakGameDelegate::BinaryDataMode = &HudTestBinaryDataMode;
    PanelTest::MountedTemplates templates;
    ASSERT_TRUE(templates.Mount(std::string(BRENIL_SAMPLE_DATA_DIR) + "/data/templates"));
    OstrakGameStateGame* game = new OstrakGameStateGame("Game");
    gOstrakGameDelegate.AddGameState(game);
    testing::internal::CaptureStderr();
    // Entering the state is what provides the HUD, so GetGameHud is asked only afterwards.
    gOstrakGameDelegate.MakeCurrentState(game);
    gEntityManager.Clear();
    gEntityManager.Init(BoundingBox4(Vector(-200, -25, -200, 1), Vector(200, 200, 200, 1)), 100.0f);
    OstrakScene::Create(NameString(), NameString());
    testing::internal::GetCapturedStderr();

    OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->GetLayout(), nullptr);
    UIElement* temp = static_cast<OstrakHudLayoutCommon*>(hud->GetLayout())->GetElement("TEMP");
    ASSERT_NE(temp, nullptr);
    // Checked before the element is cast to UITextBase below, since a static_cast would not notice
    // a wrong type.
    ASSERT_TRUE(temp->IsUITextBase());

    OstrakShelterControllerComponentConfig controller;
    OstrakItemEntityTemplate homeTemplate;
    homeTemplate.SetName("Items/Home");
    auto* home = static_cast<OstrakItemEntity*>(gEntityManager.CreateEntity(&homeTemplate, nullptr, Matrix::ONE, 0));
    home->SetName("Home");
    home->GetHost().AddComponent(controller.CreateComponent());
    // Celsius, up to 20 degrees.
    const uint32_t savedScale = LUAConfigHelper::GetCustomParam(1);
    const int32_t savedCap = gOstrakMainParams.ShelterHeatUICap;
    LUAConfigHelper::SetCustomParam(1, 0);
    // The cap is above the 12 degrees used below, so the HUD shows the value itself.
    gOstrakMainParams.ShelterHeatUICap = 20;
    // A marker that the HUD would not write, so a refresh caused by "Hygiene" could not go
    // unnoticed.
    static_cast<UITextBase*>(temp)->SetText("unchanged");
    home->SetParameterValue(NameString("Hygiene"), 0, 30.0f);
    EXPECT_EQ(TextOf(temp), "unchanged");
    home->SetParameterValue(NameString("Heat"), 0, 12.0f);
    EXPECT_EQ(TextOf(temp), "+12");
    LUAConfigHelper::SetCustomParam(1, savedScale);
    gOstrakMainParams.ShelterHeatUICap = savedCap;

    testing::internal::CaptureStderr();
    OstrakScene::Destroy();
    gEntityManager.Clear();
    gOstrakGameDelegate.DestroyGameStates();
    // Pauses can be nested, so one release may not be enough; the loop goes on until the game
    // reports that it is running.
    while (gGame.IsGameplayPaused())
        gGame.PauseGameplay(false);
    gOstrakGlobalState.Clear();
    gGame.ScreenStack.Clear(false);
    // Flushed while the capture is still open, so the closing messages do not turn up in a later
    // test's output.
    GameConsole::Flush();
    testing::internal::GetCapturedStderr();
    OstrakItemEntity::GetRefreshList().Reset();
    SetCoreConfig(savedConfig);
    OstrakGameDelegate::BinaryDataMode = &OstrakGameDelegate::DefaultBinaryDataMode;
    templates.Unmount();
}
#endif
