// The configuration facade as scripts see it: the engine globals, every
// clamp and table lookup, the control lists, the analytics switches and the
// entry points of other platforms, all driven by Lua snippets through gLua.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "Core/CoreInit.h"
#include "Engine/Effects/SFXContext.h"
#include "Engine/Effects/SFXDefinition.h"
#include "Engine/Effects/SFXElementContext.h"
#include "Engine/Effects/SFXElementDefinition.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Framework/EngineConfig.h"
#include "Engine/Framework/EngineTimer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameDelegate.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/LegalUrlTable.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Framework/Profiler.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Sound/SoundEngine.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/UITextBase.h"
#include "iPhone/BrenilAnalytics.h"
#include "iPhone/ExternalAnalyticsEvent.h"
#include "iPhone/PlatformEnvironment.h"
#include "iPhone/RatePrompt.h"
#include "Support/TestHelpers.h"
#include "Support/ExpectedAssertions.h"

namespace
{
// Installed as the game's delegate, it counts the notifications so that a test can prove both that
// one came and that none came.
struct CountingDelegate : GameDelegate
{
    void OnLanguageChanged() override { ++LanguageChanges; }
    void OnInputModeChanged() override { ++InputModeChanges; }
    void OnBeforeConfigSave() override { ++Saves; }
    int LanguageChanges = 0;
    int InputModeChanges = 0;
    int Saves = 0;
};

// Runs snippets against a real Lua state with a private configuration behind it. SetUp swaps the
// process-wide configuration, language mask, string manager and delegate for the fixture's own and
// keeps the previous values; TearDown puts them back. A test changes Config directly or through a
// script and then looks from the other side. Googletest builds a new fixture object for each test,
// so Config starts with its defaults every time.
class LUAConfigHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreviousConfig = GetCoreConfig();
        SetCoreConfig(&Config);
        PreviousMask = gProjectConfig.LanguageMask;
        PreviousTag = gProjectConfig.DistributionTag;
        // One bit per language slot: English, slot 2 and slot 5 are offered, the rest are not. The
        // mask must be set before the StringManager is built, because the language is detected
        // during construction.
        gProjectConfig.LanguageMask = (1u << LANGUAGE_ENGLISH) | (1u << 2) | (1u << 5);
        gProjectConfig.DistributionTag = const_cast<char*>("steamless");
        SetSystemLanguageCode("");
        Manager = new StringManager();  // detects English: the project's default language is offered
        PreviousManager = gStringManager;
        // Installed before gLua.Init(), so that the Lua global gStringManager refers to this
        // manager, as the test of the engine globals expects.
        gStringManager = Manager;
        GameStringGroup* group = new GameStringGroup();
        group->Id = "System";
        GameStringGroup* mouse = new GameStringGroup();
        mouse->Id = "MouseButtons";
        group->Groups.Add(mouse);
        Manager->GetRootGroup().Groups.Add(group);
        AddString(*mouse, "Right", u"Right button");
        AddString(*group, "Title", u"Title\u0142");
        // The groups and strings were put straight into the arrays of the tree, so the manager is
        // told to drop what it derived from them before a lookup by path.
        Manager->InvalidateTree();
        PreviousDelegate = gGame.Delegate;
        gGame.Delegate = &Delegate;

        testing::internal::CaptureStderr();
        gLua.Init();
        testing::internal::GetCapturedStderr();
        // Borrowed from gLua and valid until gLua.Close() in TearDown.
        L = gLua.GetState();
        ASSERT_NE(L, nullptr);
    }

    // Lua is closed first, while the manager and delegate its scripts can reach still exist. The
    // global pointer is switched back before the manager is deleted, and the core configuration
    // before Config dies with the fixture, so neither global is left dangling.
    void TearDown() override
    {
        testing::internal::CaptureStderr();
        gLua.Close();
        testing::internal::GetCapturedStderr();
        gGame.Delegate = PreviousDelegate;
        gStringManager = PreviousManager;
        delete Manager;
        gProjectConfig.LanguageMask = PreviousMask;
        gProjectConfig.DistributionTag = PreviousTag;
        SetCoreConfig(PreviousConfig);
    }

    static void AddString(GameStringGroup& group, const char* id, const char16_t* english)
    {
        GameString* string = new GameString();
        string->Id = id;
        string->SetText(LANGUAGE_ENGLISH, english);
        group.Strings.Add(string);
    }

    // Runs the chunk, failing the test on a script error.
    void Run(const std::string& chunk)
    {
        testing::internal::CaptureStderr();
        const int ok = gLua.Execute(chunk.c_str());
        LastLog = testing::internal::GetCapturedStderr();
        // A fatal assertion leaves this helper but not the test that called it. After a script
        // error the helpers below go on and read whatever the global r held before.
        ASSERT_EQ(ok, 1) << chunk << "\n" << LastLog;
    }

    // The value of a Lua expression.
    double Number(const std::string& expression)
    {
        // The result travels through the Lua global r, since Execute reports success and not a
        // value. lua_tonumber gives 0 for a value that is no number, so an expected 0 does not
        // tell a real zero from nil.
        Run("r = " + expression);
        lua_getglobal(L, "r");
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    // Nil becomes the text "<nil>", which keeps it apart from an empty string. The text is copied
    // into a std::string before the pop, because Lua may free its own string once it has left the
    // stack.
    std::string String(const std::string& expression)
    {
        Run("r = " + expression);
        lua_getglobal(L, "r");
        std::string value = lua_isnil(L, -1) ? "<nil>" : (lua_isstring(L, -1) ? lua_tostring(L, -1) : "<not a string>");
        lua_pop(L, 1);
        return value;
    }
    // The type is checked first, since lua_toboolean turns everything but nil and false into true:
    // a 0 returned by mistake would read as true. The check is not a fatal one because those
    // cannot be used in a function that returns a value.
    bool Bool(const std::string& expression)
    {
        Run("r = " + expression);
        lua_getglobal(L, "r");
        EXPECT_TRUE(lua_isboolean(L, -1)) << expression;
        const bool value = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return value;
    }

    EngineConfig Config;
    CountingDelegate Delegate;
    StringManager* Manager = nullptr;
    lua_State* L = nullptr;
    std::string LastLog;

private:
    // What the globals held before SetUp, for TearDown to put back. These are borrowed pointers
    // and are not deleted here.
    CoreConfig* PreviousConfig = nullptr;
    StringManager* PreviousManager = nullptr;
    GameDelegate* PreviousDelegate = nullptr;
    uint32_t PreviousMask = 0;
    char* PreviousTag = nullptr;
};

TEST_F(LUAConfigHelperTest, EngineGlobalsAreTheEngineObjectsUnderTheirClasses)
{
    struct Global
    {
        const char* Name;
        const char* Class;
        // Null means that the address is not compared and the class name alone is checked, as for
        // gConsole.
        const void* Object;
    };
    const Global globals[] = {
        {"gLua", "LuaWrapper", &gLua},
        {"gEntityManager", "EntityManager", &gEntityManager},
        {"gProfiler", "Profiler", &gProfiler},
        {"gShaderManager", "ShaderManager", &gShaderManager},
        {"gEngineTimer", "EngineTimer", &gEngineTimer},
        {"gSoundEngine", "SoundEngine", &gSoundEngine},
        {"gConfigHelper", "LUAConfigHelper", &gConfigHelper},
        {"gStringManager", "StringManager", Manager},
        {"gConsole", "GameConsole", nullptr},
    };
    for (const Global& global : globals)
    {
        EXPECT_EQ(String("tolua.type(" + std::string(global.Name) + ")"), global.Class) << global.Name;
        // Pushes one value, which the pop at the end of the round removes; without it the stack
        // would grow with each global.
        lua_getglobal(L, global.Name);
        if (global.Object)
        {
            EXPECT_EQ(tolua_tousertype(L, -1, nullptr), global.Object) << global.Name;
        }
        lua_pop(L, 1);
    }
    // Globals of classes whose packages come later are nil until then.
    for (const char* name : {"gBrenilEngine", "gGame"})
    {
        // The class name is the global's name without its leading g, so "gGame" may be either nil
        // or "Game".
        const std::string type = String("tolua.type(" + std::string(name) + ")");
        EXPECT_TRUE(type == "nil" || type == std::string(name).substr(1)) << name << " " << type;
    }
}

TEST_F(LUAConfigHelperTest, SettersClampTheirValues)
{
    struct Case
    {
        const char* Call;
        const char* Getter;
        // Values kept as float are written with an f suffix where binary cannot hold them: 0.1f
        // widened to double differs from 0.1, and the comparison is made in double. Values such as
        // 0.25 are exact in both.
        double Expected;
    };
    // Values outside a range end at its nearest bound: a scale of 0.05 becomes 0.1, a quality of 9
    // becomes 4, a brightness of -1 becomes 0 and an input mode of 7 becomes 5. Values inside pass
    // through, as does the network port.
    const Case cases[] = {
        {"SetScreenResolutionScale(0.05)", "GetScreenResolutionScale()", 0.1f},
        {"SetScreenResolutionScale(2)", "GetScreenResolutionScale()", 1.0},
        {"SetScreenResolutionScale(0.6)", "GetScreenResolutionScale()", 0.6f},
        {"SetGFXQualityLevel(9)", "GetGFXQualityLevel()", 4},
        {"SetGFXQualityLevel(7)", "GetGFXQualityLevel()", 4},
        {"SetGFXQualityLevel(GFXQUALITY_LOW)", "GetGFXQualityLevel()", 1},
        {"SetBrightness(-1)", "GetBrightness()", 0.0},
        {"SetBrightness(3)", "GetBrightness()", 1.0},
        {"SetBrightness(0.25)", "GetBrightness()", 0.25},
        {"SetInputMode(7)", "GetInputMode()", 5},
        {"SetInputMode(INPUTMODE_KEYBOARD)", "GetInputMode()", 2},
        {"SetNetworkPort(4242)", "GetNetworkPort()", 4242},
        {"SetSubtitles(SUBTITLEMODE_OFF)", "GetSubtitles()", 2},
        {"SetControlDefinitionEstablishedMagic(77)", "GetControlDefinitionEstablishedMagic()", 77},
        {"SetMusicVolume(0.5)", "GetMusicVolume()", 0.5},
        {"SetVolumes(0.125, 0.25, 0.75)", "GetSFXVolume()", 0.25},
    };
    for (const Case& c : cases)
    {
        Run(std::string("gConfigHelper:") + c.Call);
        EXPECT_DOUBLE_EQ(Number(std::string("gConfigHelper:") + c.Getter), c.Expected) << c.Call;
    }
    // The cases share one Config and run in order, so SetVolumes, the last one, has replaced the
    // 0.5 set by SetMusicVolume. Its arguments are music, effects and voice.
    EXPECT_FLOAT_EQ(Config.MusicVolume, 0.125f);
    EXPECT_FLOAT_EQ(Config.VoiceVolume, 0.75f);
    EXPECT_EQ(Config.RendererConfig.GFXQualityLevel, 1u);

    Run("gConfigHelper:SetBrightness(-1)");
    // The log line carries the value that was asked for, not the clamped 0 that was stored.
    EXPECT_NE(LastLog.find("Brightness set to -1.000000"), std::string::npos) << LastLog;

    // A value that is not a number keeps the full resolution.
    gConfigHelper.SetScreenResolutionScale(std::numeric_limits<float>::quiet_NaN());
    // The table above left the scale at 0.6, so finding 1.0 proves that the NaN was replaced by
    // full resolution and not just ignored.
    EXPECT_FLOAT_EQ(Config.RendererConfig.SemiResolutionScreenScale, 1.0f);
}

TEST_F(LUAConfigHelperTest, ScaleTableModesAndTheirNames)
{
    // Without full screen the mode list is a fixed table of five render scales; with it, the list
    // is that of the display. The adjust call follows the switch because it picks the table by
    // that setting.
    Run("gConfigHelper:SetFullScreen(false) gConfigHelper:AdjustScreenModeTableToDisplayMode()");
    EXPECT_FALSE(gConfigHelper.GetScreenModesFollowFullScreen());
    EXPECT_EQ(Number("gConfigHelper:GetScreenModeCount()"), 5);
    const char* const names[] = {"50%", "60%", "75%", "90%", "100%"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(String("gConfigHelper:GetScreenModeDesc(" + std::to_string(i) + ")"), names[i]);
    // An index past the end, here 7 in a table of 5, is answered with the last entry.
    EXPECT_EQ(String("gConfigHelper:GetScreenModeDesc(7)"), "100%");

    struct Case
    {
        float Scale;
        int Mode;
    };
    // A scale between two entries gives the lower one: 0.55 gives mode 0 (50%), 0.675 gives mode 1
    // (60%) and 0.95 gives mode 3 (90%). A scale below the first entry still gives mode 0, and NaN
    // gives the last mode.
    const Case cases[] = {
        {0.8f, 2}, {0.3f, 0}, {0.55f, 0}, {1.0f, 4}, {0.9f, 3}, {0.95f, 3},
        {0.675f, 1}, {std::numeric_limits<float>::quiet_NaN(), 4},
    };
    for (const Case& c : cases)
    {
        // Written past the setter, which would replace the NaN with 1.0 before the lookup could
        // see it.
        Config.RendererConfig.SemiResolutionScreenScale = c.Scale;
        EXPECT_EQ(Number("gConfigHelper:GetScreenMode()"), c.Mode) << c.Scale;
    }
    Run("gConfigHelper:SetScreenMode(2)");
    EXPECT_FLOAT_EQ(Config.RendererConfig.SemiResolutionScreenScale, 0.75f);
    Run("gConfigHelper:SetScreenMode(9)");
    // The previous call left 0.75, so 1.0 shows that mode 9 was taken as the last entry and not
    // dropped.
    EXPECT_FLOAT_EQ(Config.RendererConfig.SemiResolutionScreenScale, 1.0f);

    // Back to the display's modes when full screen is on again.
    Run("gConfigHelper:SetFullScreen(true) gConfigHelper:AdjustScreenModeTableToDisplayMode()");
    EXPECT_EQ(Number("gConfigHelper:GetScreenModeCount()"), gBrenilRenderer.GetDisplayModeList().Size());
}

TEST_F(LUAConfigHelperTest, SubtitlesFollowTheLanguageInDefaultMode)
{
    // The table below rests on this: in default mode, subtitles appear when the text language
    // differs from the detected one. If another language were detected, the rows for slots 1 and 2
    // would mean something else.
    ASSERT_EQ(Manager->GetDetectedLanguage(), static_cast<uint32_t>(LANGUAGE_ENGLISH));
    struct Case
    {
        uint32_t Mode;
        uint32_t Language;
        bool Shown;
    };
    // With English detected, slot 1 needs no subtitles and slot 2 does, while slots 14 and 15 show
    // none. The explicit modes ignore the language, and the unknown mode 7 behaves like the mode
    // that is on.
    const Case cases[] = {
        {SUBTITLEMODE_DEFAULT, 15, false}, {SUBTITLEMODE_DEFAULT, 14, false}, {SUBTITLEMODE_DEFAULT, 1, false},
        {SUBTITLEMODE_DEFAULT, 2, true},   {SUBTITLEMODE_ON, 1, true},        {SUBTITLEMODE_OFF, 2, false},
        {7, 1, true},
    };
    for (const Case& c : cases)
    {
        Config.SubtitleMode = static_cast<uint8_t>(c.Mode);
        Config.TextLanguage = c.Language;
        EXPECT_EQ(Bool("gConfigHelper:ShouldDisplaySubtitles()"), c.Shown) << c.Mode << " " << c.Language;
    }
}

TEST_F(LUAConfigHelperTest, LanguageNamesOnlyForOfferedSlots)
{
    // Slot 15 has the name "Default" although its bit is not in the mask. Slots 14 and 0 have no
    // bit there and give nil, and so does 99, which lies beyond the 32 bits of the mask.
    EXPECT_EQ(String("gConfigHelper:GetLanguageNameIfAvailable(15)"), "Default");
    EXPECT_EQ(String("gConfigHelper:GetLanguageNameIfAvailable(14)"), "<nil>");
    EXPECT_EQ(String("gConfigHelper:GetLanguageNameIfAvailable(1)"), "English");
    EXPECT_EQ(String("gConfigHelper:GetLanguageNameIfAvailable(5)"), "Spanish");
    EXPECT_EQ(String("gConfigHelper:GetLanguageNameIfAvailable(0)"), "<nil>");
    EXPECT_EQ(String("gConfigHelper:GetLanguageNameIfAvailable()"), "<nil>");
    EXPECT_EQ(String("gConfigHelper:GetLanguageNameIfAvailable(99)"), "<nil>");
}

TEST_F(LUAConfigHelperTest, SetLanguageStoresRefreshesTextsAndTellsTheDelegate)
{
    UIText localized;
    // This element is tied to a string path and has to follow the language, while the literal one
    // below has no path and must keep its text.
    localized.SetLocalizedText("System/Title");
    UIText literal("literal");
    GameString* title = Manager->FindStringByPath("System/Title");
    ASSERT_NE(title, nullptr);
    // SetUp gave the title an English text alone; slot 2 needs a different one so that the refresh
    // can be seen.
    title->SetText(2, u"Titel");

    Run("gConfigHelper:SetLanguage(2)");
    EXPECT_NE(LastLog.find("SetLanguage: 2"), std::string::npos) << LastLog;
    EXPECT_EQ(Config.TextLanguage, 2u);
    // The test has not touched the element since it set the path, so the new text was fetched by
    // SetLanguage itself.
    EXPECT_EQ(std::u16string(localized.GetText()), u"Titel");
    EXPECT_EQ(std::u16string(literal.GetText()), u"literal");
    EXPECT_EQ(Delegate.LanguageChanges, 1);
    EXPECT_EQ(Number("gConfigHelper:GetLanguage()"), 2);

    Run("gConfigHelper:SetLanguage(42)");  // stored unchecked
    EXPECT_EQ(Config.TextLanguage, 42u);
    // The delegate is told even though slot 42 is not an offered language.
    EXPECT_EQ(Delegate.LanguageChanges, 2);
}

TEST_F(LUAConfigHelperTest, InputModeChangesAloneTellTheDelegate)
{
    // Set directly, so that the first call asks for the mode already in use and must stay silent.
    Config.InputMode = INPUTMODE_TOUCH;
    Run("gConfigHelper:SetInputMode(INPUTMODE_TOUCH)");
    EXPECT_EQ(Delegate.InputModeChanges, 0);
    Run("gConfigHelper:SetInputMode(7)");
    EXPECT_EQ(Config.InputMode, 5u);
    EXPECT_EQ(Delegate.InputModeChanges, 1);
    // The request for 7 was stored as 5, so asking for 5 now changes nothing and the count stays
    // at 1.
    Run("gConfigHelper:SetInputMode(5)");
    EXPECT_EQ(Delegate.InputModeChanges, 1);
    Run("gConfigHelper:SetInputMode(INPUTMODE_GAMEPAD)");
    EXPECT_EQ(Delegate.InputModeChanges, 2);
}

TEST_F(LUAConfigHelperTest, ControlListsPerInputMode)
{
    // The arguments are the input mode, the control's index in the list and the key. Primary and
    // secondary keys share an index but are kept apart, here as 30 and 31.
    Run("gConfigHelper:SetPrimaryControl(INPUTMODE_KEYBOARD, 3, 30)"
        " gConfigHelper:SetSecondaryControl(INPUTMODE_KEYBOARD, 3, 31)");
    EXPECT_EQ(Number("gConfigHelper:GetControl(INPUTMODE_KEYBOARD, 3, false)"), 30);
    EXPECT_EQ(Number("gConfigHelper:GetControl(INPUTMODE_KEYBOARD, 3, true)"), 31);
    EXPECT_EQ(Number("gConfigHelper:GetControl(INPUTMODE_KEYBOARD, 2, false)"), 0);  // grown with zeros
    EXPECT_EQ(Number("gConfigHelper:GetControl(INPUTMODE_KEYBOARD, 9, true)"), 0);   // past the end
    EXPECT_EQ(Number("gConfigHelper:GetControl(INPUTMODE_MOUSE, 3)"), 0);            // other mode
    // Writing index 3 grew the list to 3 + 1 = 4 entries. Reading index 9 returned 0 without
    // growing it further.
    EXPECT_EQ(Config.GetControlList(INPUTMODE_KEYBOARD).Size(), 4);
    // Nothing is pressed on this platform.
    for (const char* query : {"IsKeyOrButtonPressed", "IsKeyOrButtonPressedForTheFirstTime",
                              "IsKeyOrButtonReleasedForTheFirstTime"})
        for (int mode = 0; mode < 6; ++mode)
            EXPECT_FALSE(Bool("gConfigHelper:" + std::string(query) + "(" + std::to_string(mode) + ", 3)")) << query;
    // Zero is the answer for no key, the same value that an unset control has.
    EXPECT_EQ(Number("gConfigHelper:GetFirstPressedKey()"), 0);
    EXPECT_EQ(Number("gConfigHelper:GetFirstPressedXControllerButton()"), 0);
    Run("gConfigHelper:RemoveAllControls(INPUTMODE_KEYBOARD)");
    EXPECT_EQ(Number("gConfigHelper:GetControl(INPUTMODE_KEYBOARD, 3, false)"), 0);
    EXPECT_EQ(Config.GetControlList(INPUTMODE_KEYBOARD).Size(), 0);
}

TEST_F(LUAConfigHelperTest, AnalyticsOnlyWhileSwitchedOn)
{
    // Started as Game::Init starts it for a delegate that enables analytics;
    // no server is set, so nothing leaves the process.
    BrenilAnalytics::Init();
    // The counter runs for the whole process, so the test compares against this starting value and
    // not against zero.
    const uint32_t sent = BrenilAnalytics::GetSentRecordCount();
    // With the switch off, a full begin, add and end sequence is accepted without a script error
    // and sends no record.
    Run("gConfigHelper:AnalyticsBegin('early') gConfigHelper:AnalyticsAddInt('a', 1) gConfigHelper:AnalyticsEnd()");
    EXPECT_EQ(BrenilAnalytics::GetSentRecordCount(), sent);

    Run("gConfigHelper:EnableBrenilAnalytics(true) gConfigHelper:AnalyticsBegin('days')"
        " gConfigHelper:AnalyticsAddInt('day', 3) gConfigHelper:AnalyticsAddFloat('t', 0.5)"
        " gConfigHelper:AnalyticsAddString('who', 'x')");
    // The record is still open at this point: its table name and its three values, an integer, a
    // float and a string, can be read until AnalyticsEnd.
    EXPECT_STREQ(BrenilAnalytics::GetGatheringTable(), "days");
    EXPECT_EQ(BrenilAnalytics::GetGatheredValueCount(), 3);
    Run("gConfigHelper:AnalyticsEnd() gConfigHelper:EnableBrenilAnalytics(false)");
    // Ending the record sends it as one, however many values it gathered, and clears the table
    // name.
    EXPECT_EQ(BrenilAnalytics::GetSentRecordCount(), sent + 1);
    EXPECT_STREQ(BrenilAnalytics::GetGatheringTable(), "");
    BrenilAnalytics::Close();

    // The external builder is off in this program; with it on, the facade's
    // own switch still decides.
    ExternalAnalyticsEvent::SetEnabled(true);
    // Both switches must be on: the builder is enabled here but the facade's is not, so no event
    // begins.
    Run("gConfigHelper:FlurryApsalarBegin('early')");
    EXPECT_STREQ(ExternalAnalyticsEvent::GetEventName(), "");
    Run("gConfigHelper:EnableFlurryOrApsalarAnalytics(true) gConfigHelper:FlurryApsalarBegin('ev')"
        " gConfigHelper:FlurryApsalarAddInt('n', 2)");
    EXPECT_STREQ(ExternalAnalyticsEvent::GetEventName(), "ev");
    EXPECT_EQ(ExternalAnalyticsEvent::GetParameterCount(), 1);
    Run("gConfigHelper:FlurryApsalarEnd() gConfigHelper:EnableFlurryOrApsalarAnalytics(false)");
    EXPECT_STREQ(ExternalAnalyticsEvent::GetEventName(), "");
    // The builder's switch belongs to the process and not to the fixture, so it is turned off by
    // hand for the tests that follow.
    ExternalAnalyticsEvent::SetEnabled(false);
}

TEST_F(LUAConfigHelperTest, RatingPromptLegalAddressesAndUserIdentity)
{
    // Both counts are process-wide and may already be above zero, so the checks below look for a
    // rise of one.
    const uint32_t prompts = RatePrompt::GetPromptCount();
    const uint32_t events = RatePrompt::GetLoggedEventCount();
    Run("gConfigHelper:RatingPromptDisplay() gConfigHelper:RatingPromptLogEvent() gConfigHelper:RatingPromptEnable(false)");
    EXPECT_EQ(RatePrompt::GetPromptCount(), prompts + 1);
    EXPECT_EQ(RatePrompt::GetLoggedEventCount(), events + 1);
    // The switch reaches the delegate on the main thread.
    TestSupport::Stderr([] { RatePrompt::RunMainThreadRequests(); });
    EXPECT_FALSE(RatePrompt::IsEnabled());
    // The prompt is process-wide too. Switching it back on is again a request, which takes effect
    // when the main thread's requests are run on the next line.
    RatePrompt::SetEnabled(true);
    RatePrompt::RunMainThreadRequests();

    // An address that was not set reads as an empty string, not as nil.
    EXPECT_EQ(String("gConfigHelper:GetEulaUrl()"), "");
    LegalUrlTable::Set(LEGALURL_TERMS_OF_SERVICE, "https://example.org/terms");
    LegalUrlTable::Set(LEGALURL_PRIVACY_POLICY, std::string(2000, 'p').c_str());
    EXPECT_EQ(String("gConfigHelper:GetTermsOfServiceUrl()"), "https://example.org/terms");
    // The text of 2000 characters is cut to one less than the buffer, which leaves room for the
    // terminating zero.
    EXPECT_EQ(String("gConfigHelper:GetPrivacyPolicyUrl()"), std::string(LUAConfigHelper::URL_BUFFER_SIZE - 1, 'p'));
    // Null removes an entry, so the shared table is left as it was found.
    LegalUrlTable::Set(LEGALURL_TERMS_OF_SERVICE, nullptr);
    LegalUrlTable::Set(LEGALURL_PRIVACY_POLICY, nullptr);

    Run("gConfigHelper:SetUserGUID('0123456789abcdefXYZ') gConfigHelper:SetUserGUIDEstablished(true)");
    // The identifier holds 16 bytes. The 19 characters passed in are cut after the f, and the XYZ
    // is lost.
    EXPECT_EQ(String("gConfigHelper:GetUserGUID()"), "0123456789abcdef");
    EXPECT_TRUE(Config.UserGUIDEstablished);
    Run("gConfigHelper:SetUserGUID('abc')");
    EXPECT_EQ(String("gConfigHelper:GetUserGUID()"), "abc");
    // The shorter text must clear the rest of the field: without that, bytes 3 to 15 would still
    // hold "3456789abcdef" from the call before.
    EXPECT_EQ(Config.UserGUID.Bytes[3], 0);
    EXPECT_EQ(Config.UserGUID.Bytes[15], 0);
}

TEST_F(LUAConfigHelperTest, LocalisedStringsAndTheirAsciiForm)
{
    Run("s = gConfigHelper:GetLocalizedString('System/Title')");
    // The length counts UTF-16 units: five letters of "Title" and one for U+0142.
    EXPECT_EQ(Number("s:GetLength()"), 6);
    EXPECT_EQ(String("gConfigHelper:ToAsciiUnsafe(s)"), "Title\x42");  // low byte of U+0142
    Run("m = gConfigHelper:GetLocalizedString('System/Missing')");
    // A missing path gives an empty string object and not nil, so a script can call methods on the
    // result without a check.
    EXPECT_EQ(Number("m:GetLength()"), 0);
    EXPECT_EQ(String("gConfigHelper:ToAsciiUnsafe(m)"), "");
    EXPECT_EQ(String("gConfigHelper:ToAsciiUnsafe(nil)"), "<nil>");

    LuaUnicodeString first(u"first"), second(u"second");
    const char* a = gConfigHelper.ToAsciiUnsafe(&first);
    const char* b = gConfigHelper.ToAsciiUnsafe(&second);
    // The earlier pointer now shows the later text, so a caller that needs both has to copy the
    // first before converting the second.
    EXPECT_EQ(a, b);  // one shared buffer: the last text
    EXPECT_STREQ(a, "second");
    LuaUnicodeString longText(std::u16string(1000, u'q').c_str());
    EXPECT_EQ(std::string(gConfigHelper.ToAsciiUnsafe(&longText)), std::string(LUAConfigHelper::ASCII_BUFFER_SIZE - 1, 'q'));
}

TEST_F(LUAConfigHelperTest, KeyNamesAppendToATextElement)
{
    UIText text("Press ");
    ASSERT_TRUE(gLua.IsOpen());
    // Leaves the element on the Lua stack under the class name UIText. lua_setglobal then pops it
    // and makes it reachable from scripts as t.
    gLua.PushObjectAs(&text, "UIText");
    lua_setglobal(L, "t");
    // The code 65537 resolves to the string "Right" in the group System/MouseButtons that SetUp
    // added. The name is appended, so "Press " stays in front.
    Run("gConfigHelper:AppendKeyName(t, 65537)");
    EXPECT_EQ(std::u16string(text.GetText()), u"Press Right button");
    Run("gConfigHelper:AppendKeyName(t, 30, true) gConfigHelper:AppendKeyName(nil, 65536)");
    // Neither call changed the text: code 30 added nothing, and a nil element is accepted without
    // a script error.
    EXPECT_EQ(std::u16string(text.GetText()), u"Press Right button");
}

TEST_F(LUAConfigHelperTest, PlatformAnswersAndOtherPlatformsEntryPoints)
{
    EXPECT_EQ(String("gConfigHelper:GetPlatformString()"), "IPHONE");
    EXPECT_EQ(String("gConfigHelper:GetDistroTag()"), "steamless");
    // Answers with no value on this platform come back as nil, which String() shows as "<nil>" and
    // keeps apart from an empty text.
    EXPECT_EQ(String("gConfigHelper:GetProgramMagic()"), "<nil>");
    EXPECT_EQ(String("gConfigHelper:PS4GetActivePlayerName()"), "<nil>");
    EXPECT_EQ(String("gConfigHelper:PS4GetLeaderboardRequestName(3)"), "<nil>");
    for (const char* query : {"IsAndroid", "IsPS4", "IsAndroidTVDevice", "IsNvidiaShieldDevice", "IsFireTVDevice",
                              "IsGoogleGameServicesSignedIn", "IsGoogleGameServicesAvailable", "XBoxIsPlayerLoggedIn",
                              "PS4IsPsnActive", "PS4HasPendingInvitation", "PS4IsLeaderboardRequestCompleted"})
        EXPECT_FALSE(Bool("gConfigHelper:" + std::string(query) + "()")) << query;
    EXPECT_FALSE(Bool("gConfigHelper:PS4RequestLeaderboardData('days')"));
    // Not every query of a foreign platform says no here: this one reports a valid status.
    EXPECT_TRUE(Bool("gConfigHelper:PS4IsPsnStatusValid()"));
    EXPECT_TRUE(Bool("gConfigHelper:IsHDMode()"));
    EXPECT_EQ(Number("gConfigHelper:PS4GetLeaderboardRequestScore(2)"), 0);
    EXPECT_EQ(Number("gConfigHelper:GetScreenPhysicalSize()"), GetDeviceScreenPhysicalSize());
    // These calls return nothing to compare. What is checked is that they exist with these
    // arguments, since Run fails the test on a script error.
    Run("gConfigHelper:DumpTraceFile() gConfigHelper:RecordOutputToFile('x') gConfigHelper:StopRecording()"
        " gConfigHelper:PostOnFacebook('a', 'b', 'c', 'd', 'e') gConfigHelper:PS4OpenProfileUI('p')"
        " gConfigHelper:XBoxDisplaySigninUI() gConfigHelper:GoogleGameServicesSignIn()");
    EXPECT_FALSE(Bool("gConfigHelper:CheckIfFileExists('nothing', 'lua', 'common/scripts')"));

    Run("gConfigHelper:SaveConfig()");  // the engine holds no configuration here: only the hook runs
    EXPECT_EQ(Delegate.Saves, 1);

    Run("gConfigHelper:EnableConsole()");
    // The call without an argument switches the console on, so the parameter defaults to true.
    EXPECT_TRUE(Config.ConnectToExternalConsole);
    Run("gConfigHelper:EnableConsole(false)");
    EXPECT_FALSE(Config.ConnectToExternalConsole);

    Run("gConfigHelper:ToggleShadows() gConfigHelper:ToggleVSync()");
    // The toggles flip the stored value. A fresh Config has both settings on, so a single call
    // turns them off.
    EXPECT_FALSE(Config.RendererConfig.EnableShadowMap);
    EXPECT_FALSE(Config.RendererConfig.VSync);
    Run("gConfigHelper:SetOutlineState(false) gConfigHelper:SetXControllerVibrationsEnabled(false)");
    EXPECT_FALSE(Bool("gConfigHelper:GetOutlineState()"));
    EXPECT_FALSE(Bool("gConfigHelper:GetXControllerVibrationsEnabled()"));
}

TEST_F(LUAConfigHelperTest, GraphicsSettingsRequestTheScaledScreenAndScenesComeFromTheirList)
{
    // gGame is global, so the real size is kept here and handed back at the end of the test.
    const uint32_t width = gGame.ScreenWidth, height = gGame.ScreenHeight;
    gGame.ScreenWidth = 1000;
    // An odd height makes the rounding visible: 501 * 0.5 = 250.5, which is requested as 250.
    gGame.ScreenHeight = 501;
    Config.FullScreenMode = false;
    Config.RendererConfig.SemiResolutionScreenScale = 0.5f;
    Run("gConfigHelper:ApplySeriousGFXSettings()");
    uint32_t requestedWidth = 0, requestedHeight = 0;
    gGame.GetRequestedScreenResolution(requestedWidth, requestedHeight);
    EXPECT_EQ(requestedWidth, 500u);
    EXPECT_EQ(requestedHeight, 250u);  // truncated
    Config.FullScreenMode = true;
    Run("gConfigHelper:ApplySeriousGFXSettings()");
    gGame.GetRequestedScreenResolution(requestedWidth, requestedHeight);
    // In full screen the scale of 0.5 does not shrink the request; the whole 1000 by 501 is asked
    // for.
    EXPECT_EQ(requestedWidth, 1000u);
    EXPECT_EQ(requestedHeight, 501u);
    // Back to the screen size before, with no request left behind.
    gGame.OnScreenResolutionChanged(0, width, height, true);

    // Without "Scenes.Config" there is no scene to visit.
    Run("gConfigHelper:LogResourcesUsage()");
    EXPECT_EQ(LastLog.find("changing scene to"), std::string::npos) << LastLog;
}

// A graphics-settings change re-initialises the running effects under the new
// settings and leaves the screen-mode change pending with its full-screen
// switch.
TEST_F(LUAConfigHelperTest, GraphicsSettingsReinitialiseEffectsAndLeaveAScreenModeChangePending)
{
    SFXDefinition definition;
    definition.ElementDefinitions.Add(new SFXPointLightElementDefinition());
    // Called by hand because this definition is built in code and not loaded.
    definition.OnAfterDeserialize(0);
    SFXContext context(nullptr, nullptr, 1);
    context.Init(&definition, Matrix::ONE, false, 0);
    // Kept for comparing addresses alone. The element may be gone after the settings change, so it
    // must not be dereferenced then.
    const SFXElementContext* before = context.GetElementContext(0);
    ASSERT_NE(before, nullptr);

    const struct
    {
        bool FullScreen;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases)
    {
        Config.FullScreenMode = c.FullScreen;
        Run("gConfigHelper:ApplySeriousGFXSettings()");
        // Starts as the opposite of the expected value, so the check below fails if the call does
        // not write its result.
        bool fullScreen = !c.FullScreen;
        EXPECT_TRUE(gGame.IsScreenModeChangePending(&fullScreen));
        EXPECT_EQ(fullScreen, c.FullScreen);
    }
    // The context was not passed to the helper, so the engine found the running effect by itself
    // and built its elements anew.
    EXPECT_NE(context.GetElementContext(0), before) << "the effect's elements start again";
    const uint32_t width = gGame.ScreenWidth, height = gGame.ScreenHeight;
    // Reports the current size as applied, which ends the pending change in the global game object
    // before the next test.
    gGame.OnScreenResolutionChanged(0, width, height, true);
}

TEST_F(LUAConfigHelperTest, CustomParamsAndCloudSwitchOnTheEngineSide)
{
    // Names the assertion that the out-of-range index below sets off on purpose, so that it counts
    // as expected.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "index < 4 && \"index<_countof(gBrenilEngine.GetConfig()->CustomParams)\""};
    // The slots get 10 to 13 before any is read back, so a write that spilled into a neighbour
    // would be noticed.
    for (uint32_t i = 0; i < 4; ++i)
        LUAConfigHelper::SetCustomParam(i, 10 + i);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(LUAConfigHelper::GetCustomParam(i), 10 + i);
    testing::internal::CaptureStderr();
    // Four is the first index past the end. Setting it raises the assertion, and reading it
    // returns 0, not the 99 passed in.
    LUAConfigHelper::SetCustomParam(4, 99);
    EXPECT_EQ(LUAConfigHelper::GetCustomParam(4), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("index<_countof(gBrenilEngine.GetConfig()->CustomParams)"),
              std::string::npos);
    // Tested in both states, so the answer must come from the configuration at the time of the
    // call and cannot be a constant.
    Config.EnableCloud = false;
    EXPECT_FALSE(LUAConfigHelper::IsCloudEnabled());
    Config.EnableCloud = true;
    EXPECT_TRUE(LUAConfigHelper::IsCloudEnabled());
}
}  // namespace
