// The game delegate and the game's singletons through the real tolua++
// bindings on the engine's Lua 5.1 host: the delegate's class, the item
// configuration of the sample data, the published globals and a few of the
// delegate's script functions.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <utility>

#include "Engine/Framework/Game.h"
#include "LuaPackages/LuaBindings.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/UI/OstrakUIPanel.h"
#include "tolua++.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
// Exercises the script side of the game through the bindings that SetUp opens: each test evaluates
// Lua expressions or chunks and compares the results with the C++ globals behind them. SetUp loads
// the sample item records, then opens the delegate's bindings, then publishes the remaining
// globals. The objects under test are process-wide, so a change made through Lua is visible in C++
// and lasts beyond the test. TearDown resets the item records, the scene and two story counters;
// tests that touch the diary, the main parameters, the emotion settings or the game states put
// those back themselves.
class GameDelegatePackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        const std::string text =
            TestSupport::ReadFile(std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/OstrakItemConfig.bin.xml");
        // A fatal assertion here ends SetUp and GoogleTest skips the test body, but TearDown still
        // runs, so its calls also have to work after a half-finished set-up.
        ASSERT_FALSE(text.empty());
        TiXmlDocument document;
        document.Parse(text.c_str());
        ASSERT_FALSE(document.Error());
        gOstrakItemConfig.ReadXML(document.RootElement(), 0);
        // This registers the class tables and constants. It comes before the other globals are
        // published, so that those objects can be tagged with classes that already exist.
        gOstrakGameDelegate.OpenScriptBindings();
        LuaBindings::PublishGameGlobals(L());
    }
    void TearDown() override
    {
        gOstrakItemConfig.Clear();
        // This runs after every test here, including those that never create a scene.
        OstrakScene::Destroy();
        // The counters live in the global state and would otherwise carry the values of the story
        // counter test, 4 and 7, into the next one.
        gOstrakGlobalState.KV1_BriselCure = 0;
        gOstrakGlobalState.KV1_BriselFeed = 0;
        LuaPackageTest::TearDown();
    }
};
}  // namespace

TEST_F(GameDelegatePackageTest, TheDelegateAndTheGlobalsArePublished)
{
    // tolua.type names the class recorded in the object's metatable, so these checks prove which
    // class a script sees and not merely that the global exists.
    EXPECT_EQ(String("tolua.type(gGameDelegate)"), "OstrakGameDelegate");
    EXPECT_EQ(String("tolua.type(gOstrakItemConfig)"), "OstrakItemConfig");
    EXPECT_EQ(String("tolua.type(gOstrakMainParams)"), "OstrakMainParams");
    EXPECT_EQ(String("tolua.type(gOstrakVisitsSystem)"), "OstrakVisitsSystem");
    EXPECT_EQ(String("tolua.type(gOstrakDiary)"), "OstrakDiary");
    EXPECT_EQ(String("tolua.type(gOstrakEmotionalInfluenceConfig)"), "OstrakEmotionalInfluenceConfig");
    // The engine's hooks on the delegate's base class stay reachable.
    EXPECT_EQ(Type("gGameDelegate.RunSceneLocalLuaFiles"), "function");
    EXPECT_EQ(String("tolua.type(gGameDelegate:GetFocusData())"), "OstrakFocusData");
    // With no dweller in focus the getter hands Lua a real nil, which a script can test directly.
    EXPECT_EQ(Type("gGameDelegate:GetFocusData():GetFocusedDweller()"), "nil");
}

TEST_F(GameDelegatePackageTest, TheOpeningRegistersTheClassesInOrderWithTheirBases)
{
    // Class, Lua base ("" for a root class); the class table is the
    // metatable of its objects and its own metatable is its base's.
    const std::pair<const char*, const char*> classes[] = {
        {"OstrakItemActionAnimationCallbackObject", "AnimationCallbackObject"},
        {"QVOstrakItemAction", "LuaBaseClass"},
        {"QVOstrakGamerProfile", "LocalGamerProfile"},
        {"OstrakGameEntity", "CompoundEntity"},
        {"OstrakItemEntity", "OstrakGameEntity"},
        {"OstrakEnemyEntity", "OstrakItemEntity"},
        {"OstrakFocusData", ""},
        {"OstrakGameDelegate", "LuaGameDelegate"},
        {"OstrakComponent", "LuaBaseClass"},
        {"OstrakLocationStateInfo", "RTTIPolyBaseClass"},
        {"OstrakScene", "LuaBaseClass"},
        {"OstrakSoundEntry", "LuaBaseClass"},
        {"OstrakCellDescriptor", "LuaBaseClass"},
        {"OstrakRoomEntity", "OstrakGameEntity"},
        {"OstrakTriggerEntity", "TriggerEntity"},
        {"OstrakAmbientTriggerEntity", "TriggerEntity"},
        {"OstrakAmbientTagTriggerEntity", "TriggerEntity"},
        {"Ostrak", "LuaBaseClass"},
        {"OstrakDiary", "LuaBaseClass"},
        {"OstrakMainParams", "LuaBaseClass"},
        {"OstrakItemConfig", "OstrakConfigBase"},
        {"OstrakItemElementConfig", "RTTIPropertiesBase"},
        {"OstrakEmotionalInfluenceConfig", "LuaBaseClass"},
        {"QVOstrakWalkingLinkEvaluator", "LuaBaseClass"},
        {"OstrakVisitsSystem", "LuaBaseClass"},
        {"OstrakQuestModule", "RTTIPolyBaseClass"},
        {"OstrakQuestModuleThief", "OstrakQuestModule"},
        {"OstrakUIPanelParams", ""},
        {"OstrakUIPanelRadioParams", "OstrakUIPanelParams"},
    };
    // The count makes a row that was added or dropped by accident fail here, since the loop below
    // checks only the rows it is given.
    ASSERT_EQ(sizeof(classes) / sizeof(classes[0]), 29u);
    for (const auto& c : classes)
    {
        const std::string name = c.first;
        // tolua++ gives a class without a base the metatable tolua_commonclass. OstrakFocusData is
        // therefore checked against tolua_commonclass, and OstrakItemEntity against
        // OstrakGameEntity.
        const std::string base = *c.second ? c.second : "tolua_commonclass";
        EXPECT_EQ(Type(name), "table") << name;
        // The global class table and the registry's metatable have to be one table, or methods
        // that a script adds to the class would not reach its objects. rawequal compares identity
        // and bypasses any __eq metamethod.
        EXPECT_TRUE(Bool("rawequal(debug.getregistry()['" + name + "'], " + name + ")")) << name;
        // The base is looked up in the registry and not among the globals, because bases such as
        // LuaBaseClass have a metatable but no global table.
        EXPECT_TRUE(Bool("rawequal(getmetatable(" + name + "), debug.getregistry()['" + base + "'])"))
            << name << " : " << base;
    }
    // A room is a game entity to scripts, not an item entity.
    EXPECT_EQ(Type("OstrakRoomEntity.AddAction"), "nil");
    // The declared-only types have no class table.
    for (const char* type : {"LuaBaseClass", "OstrakConfigBase", "RTTIPolyBaseClass", "LocalGamerProfile"})
        EXPECT_EQ(Type(type), "nil") << type;
}

TEST_F(GameDelegatePackageTest, TheOpeningRegistersTheConstants)
{
    // Lua 5.1 numbers are doubles, and small integers are exact in them, so plain equality is
    // enough. The group values are single bits that can be combined in a mask.
    const std::pair<const char*, double> constants[] = {
        {"OSTRAK_WALKGRAPHLINK_ONLYDWELLER", 1},   {"OSTRAK_GROUP_ROOM", 1},
        {"OSTRAK_GROUP_DWELLER", 2},               {"OSTRAK_GROUP_ENEMY", 4},
        {"OSTRAK_GROUP_DESTROYABLE", 8},           {"OSTRAK_GROUP_ELECTRIC", 16},
        {"OSTRAK_GROUP_CLICKABLE", 32},            {"OSTRAK_GROUP_INGOREVISIBILITY", 64},
        {"OSTRAK_GROUP_ITEM", 256},                {"OSTRAK_GROUP_VISIBLETOSENSORS", 512},
        {"OSTRAK_GROUP_ATTACKABLE", 1024},         {"OSTRAK_GROUP_GAMEENTITY", 2048},
        {"OSTRAK_GROUP_TAKEN", 4096},              {"OSTRAK_EVENT_SETSPEECHVARIANT", 113},
        {"OSTRAK_EVENT_CLEARDIALOGUETAGS", 114},   {"OSTRAK_EVENT_ADDDIALOGUETAG", 115},
        {"OSTRAK_EVENT_DEBUGPRINTPSYCHE", 81},     {"OSTRAK_EVENT_FORCEFINISHCONVERSATION", 105},
        {"OSTRAK_EVENT_UPDATEITEMACTION", 14},     {"OSTRAK_EVENT_UPDATEACTIONDURATION", 286},
        {"OSTRAK_EVENT_UPDATEMORALE", 82},         {"OSTRAK_SPECIALNODETYPE_NONE", 0},
        {"OSTRAK_SPECIALNODETYPE_CRATE", 1},       {"OSTRAK_SPECIALNODETYPE_RUBBLE", 2},
        {"OSTRAK_SPECIALNODETYPE_MAX", 3},         {"OSTRAK_ACTIONCOMPLETE_SUCCESS", 0},
        {"OSTRAK_ACTIONCOMPLETE_FAILURE", 1},      {"OSTRAK_ACTIONCOMPLETE_EMOFAILURE", 2},
        {"OSTRAK_ACTIONCOMPLETE_INTERRUPT", 4},    {"OSTRAK_ACTIONCOMPLETE_WRONGUSER", 5},
        {"STIMULANT_INVALID", 0},                  {"STIMULANT_COFFEE", 1},
        {"STIMULANT_CIGARETTE", 2},                {"STIMULANT_BOOZE", 4},
    };
    ASSERT_EQ(sizeof(constants) / sizeof(constants[0]), 34u);
    for (const auto& c : constants)
    {
        // Several constants are 0, which is also what lua_tonumber returns for nil. The type check
        // tells a registered zero such as STIMULANT_INVALID from a global that does not exist.
        EXPECT_EQ(Type(c.first), "number") << c.first;
        EXPECT_EQ(Number(c.first), c.second) << c.first;
    }
    // No group is 128 and no action result is 3.
    MustRun("groups, results = {}, {}\n"
            "for k, v in pairs(_G) do\n"
            "  if type(k) == 'string' and k:find('^OSTRAK_GROUP_') then groups[v] = (groups[v] or 0) + 1 end\n"
            "  if type(k) == 'string' and k:find('^OSTRAK_ACTIONCOMPLETE_') then results[v] = true end\n"
            "end");
    // The scan goes through the globals by prefix, so it would also find a constant with this
    // value under a name that the table above does not list.
    EXPECT_EQ(Type("groups[128]"), "nil");
    EXPECT_EQ(Type("results[3]"), "nil");
}

TEST_F(GameDelegatePackageTest, TheOpeningPublishesTheDelegateAndLeavesTheDiaryAlone)
{
    // The entry is logged before the bindings are opened again, so that a diary replaced or
    // emptied by the opening would show.
    gOstrakDiary.LogPlainText(NameString("Notes/Title"), NameString("Notes/Text"));
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
    OstrakDiaryEntry* entry = gOstrakDiary.GetEntry(0);
    // SetUp has already opened the bindings once, so this is a second opening on the same
    // interpreter.
    gOstrakGameDelegate.OpenScriptBindings();
    EXPECT_EQ(String("tolua.type(gGameDelegate)"), "OstrakGameDelegate");
    // Both operands read the global anew; they are raw-equal only if each read yields the same
    // userdata for the one C++ object.
    EXPECT_TRUE(Bool("rawequal(gOstrakDiary, gOstrakDiary)"));
    lua_getglobal(L(), "gOstrakDiary");
    // tolua_tousertype returns the bare C++ address, which proves that Lua refers to the game's
    // own diary and not to a copy.
    EXPECT_EQ(tolua_tousertype(L(), -1, nullptr), static_cast<void*>(&gOstrakDiary));
    lua_pop(L(), 1);
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
    // The count alone would also be 1 if the entry had been dropped and rebuilt; the unchanged
    // pointer rules that out.
    EXPECT_EQ(gOstrakDiary.GetEntry(0), entry);
    // The diary assigned to itself stays as it is.
    MustRun("gOstrakDiary = gOstrakDiary");
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
    EXPECT_EQ(gOstrakDiary.GetEntry(0), entry);

    // Another diary is copied: its entries as the saved game keeps them (the
    // game's diary gets entries of its own), its characters and its lock.
    OstrakDiary other;
    other.LogPlainText(NameString("Notes/Other"), NameString("Notes/OtherText"), false, 2);
    OstrakPersonalInfo character;
    character.Name = NameString("Tess");
    other.AddCharacter(character);
    other.Locked = true;
    // The pushed pointer stays owned by this function, because tolua_pushusertype does not hand
    // the object to Lua's collector.
    tolua_pushusertype(L(), &other, "OstrakDiary");
    lua_setglobal(L(), "other");
    MustRun("gOstrakDiary = other");
    // The assignment replaces and does not append: the diary held Notes/Title, and afterwards it
    // holds one entry, Notes/Other, not two.
    ASSERT_EQ(gOstrakDiary.GetEntryCount(), 1);
    EXPECT_NE(gOstrakDiary.GetEntry(0), other.GetEntry(0));
    // The cast relies on the entry having been made by LogPlainText, so the concrete type is known
    // here.
    const auto* copied = static_cast<const OstrakDiaryEntryPlainText*>(gOstrakDiary.GetEntry(0));
    EXPECT_STREQ(copied->Title.GetText(), "Notes/Other");
    EXPECT_EQ(copied->Flags, other.GetEntry(0)->Flags);
    EXPECT_NE(gOstrakDiary.FindCharacterByName(NameString("Tess")), nullptr);
    EXPECT_TRUE(gOstrakDiary.Locked);
    EXPECT_EQ(other.GetEntryCount(), 1);
    // Anything but a diary is refused and changes nothing.
    EXPECT_FALSE(Run("gOstrakDiary = 5"));
    EXPECT_EQ(gOstrakDiary.GetEntryCount(), 1);
    // The global is cleared before the local diary goes out of scope, so no script variable is
    // left pointing at a destroyed object.
    MustRun("other = nil");
    // TearDown does not touch the diary, so the copied lock and entries have to be removed here or
    // later tests would start with them.
    gOstrakDiary.Locked = false;
    gOstrakDiary.Clear();
}

TEST_F(GameDelegatePackageTest, MainParamsVariablesConvertLikeTheEngine)
{
    // The parameters are shared by the whole process and TearDown does not restore them, so both
    // values are kept and written back at the end.
    const int32_t savedCount = gOstrakMainParams.OutdoorCellCount;
    const bool savedCells = gOstrakMainParams.DrawCells;
    MustRun("gOstrakMainParams.OutdoorCellCount = 3.7\n"
            "gOstrakMainParams.DrawCells = 0\n"
            "gOstrakMainParams.GodMode = false");
    // The fraction is cut off and not rounded: 3.7 becomes 3, where rounding would give 4.
    EXPECT_EQ(gOstrakMainParams.OutdoorCellCount, 3);
    // The flag follows Lua's idea of truth, in which only nil and false are false, so the number 0
    // switches it on. A C conversion would have switched it off.
    EXPECT_TRUE(gOstrakMainParams.DrawCells);
    EXPECT_EQ(String("tostring(gOstrakMainParams.DrawCells)"), "true");
    EXPECT_FALSE(gOstrakMainParams.GodMode);
    MustRun("gOstrakMainParams.OutdoorCellCount = -3.7");
    // Conversion goes toward zero: -3.7 becomes -3, while rounding down would give -4.
    EXPECT_EQ(gOstrakMainParams.OutdoorCellCount, -3);
    gOstrakMainParams.OutdoorCellCount = savedCount;
    gOstrakMainParams.DrawCells = savedCells;
}

TEST_F(GameDelegatePackageTest, ItemRecordsComeFromTheItemConfiguration)
{
    // The pointer is kept for the whole test, so that the write made from Lua further down can be
    // observed in the same record.
    const OstrakItemElementConfig* ammo = gOstrakItemConfig.GetEntryWithName("Ammo");
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(Number("gOstrakItemConfig:GetEntryWithName('Ammo').Value"), static_cast<double>(ammo->Value));
    EXPECT_EQ(Number("gOstrakItemConfig:GetEntryWithName('Ammo').StackSize"), 30.0);
    EXPECT_EQ(Number("gOstrakItemConfig:GetEntryWithName('Knife').CooldownTime"), 1.25);
    MustRun("gOstrakItemConfig:GetEntryWithName('Ammo').Value = 2.5");
    // The change shows through the pointer fetched earlier, so scripts edit the configuration's
    // own record and not a copy. 2.5 has an exact float value, which permits the direct
    // comparison.
    EXPECT_EQ(ammo->Value, 2.5f);

    MustRun("missing = gOstrakItemConfig:GetEntryWithName('NoSuchItem')");
    EXPECT_EQ(Type("missing"), "nil");
    // A failed lookup logs this text but raises no Lua error: the chunk above still succeeds and
    // its variable is nil.
    EXPECT_NE(Errors.find("Equipment element with name: NoSuchItem not found :<"), std::string::npos) << Errors;
    EXPECT_EQ(String("tolua.type(gOstrakItemConfig:GetShelterItemConfigWithName('Shelter/Stove'))"),
              "OstrakItemElementConfig");
    // An unknown shelter name also gives nil, so a script has to test the result before reading a
    // field from it.
    EXPECT_EQ(Type("gOstrakItemConfig:GetShelterItemConfigWithName('Shelter/Nothing')"), "nil");
}

TEST_F(GameDelegatePackageTest, BlackboardAndStoryCountersRoundTrip)
{
    OstrakScene::Create(NameString(), NameString());
    MustRun("gGameDelegate:SetAIBlackboardValue('Siren', 'On')\n"
            "gGameDelegate:SetKV1BriselCure(4)\n"
            "gGameDelegate:SetKV1BriselFeed(7)");
    EXPECT_EQ(String("gGameDelegate:GetAIBlackboardValue('Siren')"), "On");
    // A key that was never set reads as an empty string and not as nil, so scripts can compare or
    // concatenate it without a check.
    EXPECT_EQ(String("gGameDelegate:GetAIBlackboardValue('Unset')"), "");
    EXPECT_EQ(Number("gGameDelegate:GetKV1BriselCure()"), 4.0);
    EXPECT_EQ(Number("gGameDelegate:GetKV1BriselFeed()"), 7.0);
    // The delegate only forwards the counter; the value is kept in the global state, which is why
    // TearDown resets it there.
    EXPECT_EQ(gOstrakGlobalState.KV1_BriselCure, 4);
    EXPECT_EQ(String("gGameDelegate:GetTimelineName()"), "");
}

TEST_F(GameDelegatePackageTest, TheEmotionConfigurationAnswersWithItsLoadedRecords)
{
    // The records are built by hand so that the expected answers are known. The victim's animation
    // name is left unset on purpose, for the empty-name check below.
    OstrakHelpDwellerConfig help;
    help.ItemName = NameString("Bandage");
    help.SpeakPath = NameString("Speech/Help/Bandage");
    help.ActionAnimationName = NameString("Bandaging");
    gOstrakEmotionalInfluenceConfig.HelpDwellerSettings.Add(help);
    OstrakCheerAnimationSet set;
    set.CheerDwellerActionAnimationName = NameString("CheerTalk");
    set.AnimationDistance = 1.5f;
    // With a single set, 0 is the only valid index, so 1 and -1 below test both sides of the
    // range.
    gOstrakEmotionalInfluenceConfig.CheerDwellerAnimationSets.Add(set);

    EXPECT_EQ(String("gOstrakEmotionalInfluenceConfig:GetHelpDwellerSpeak('Bandage')"), "Speech/Help/Bandage");
    EXPECT_EQ(String("gOstrakEmotionalInfluenceConfig:GetHelpDwellerAnimationName('Bandage')"), "Bandaging");
    // Empty names and unknown keys are the empty string, never nil.
    EXPECT_EQ(Type("gOstrakEmotionalInfluenceConfig:GetHelpDwellerVictimAnimationName('Bandage')"), "string");
    EXPECT_EQ(String("gOstrakEmotionalInfluenceConfig:GetHelpDwellerVictimAnimationName('Bandage')"), "");
    EXPECT_EQ(String("gOstrakEmotionalInfluenceConfig:GetHelpDwellerSpeak('missing')"), "");
    // A nil name is accepted as an argument and treated like an unknown key.
    EXPECT_EQ(String("gOstrakEmotionalInfluenceConfig:GetHelpDwellerAnimationName(nil)"), "");
    EXPECT_EQ(Number("gOstrakEmotionalInfluenceConfig:GetCheerDwellerAnimationSetCount()"), 1.0);
    EXPECT_EQ(String("gOstrakEmotionalInfluenceConfig:GetCheerDwellerAnimationName(0)"), "CheerTalk");
    EXPECT_EQ(String("gOstrakEmotionalInfluenceConfig:GetCheerDwellerAnimationNamePhaseTwo(0)"), "");
    // A set index outside the sets is a Lua error, not an engine assertion.
    for (const char* call : {"GetCheerDwellerAnimationName(1)", "GetCheerDwellerVictimAnimationName(-1)",
                             "GetCheerDwellerAnimationNamePhaseTwo(1)", "GetCheerDwellerVictimAnimationNamePhaseTwo(1)",
                             "GetCheerDwellerAnimationDistance(1)"})
    {
        // pcall catches the error inside the chunk, so the chunk itself succeeds, and the outcome
        // is left in the globals ok and message for the checks that follow.
        MustRun(std::string("ok, message = pcall(function() return gOstrakEmotionalInfluenceConfig:") + call + " end)");
        EXPECT_FALSE(Bool("ok")) << call;
        // A misspelt method would also make ok false, so the message is checked to prove that the
        // index was refused.
        EXPECT_NE(String("message").find("cheer animation set"), std::string::npos) << call;
    }
    EXPECT_EQ(Number("gOstrakEmotionalInfluenceConfig:GetCheerDwellerAnimationDistance(0)"), 1.5);
    // Without a cheering character there is no change and any set fits.
    EXPECT_EQ(Number("gOstrakEmotionalInfluenceConfig:GetDepressionChangeOnCheer(nil, nil)"), 0.0);
    // The index is random in general, but with one set loaded it can only be 0.
    EXPECT_EQ(Number("gOstrakEmotionalInfluenceConfig:GetRandomCheerAnimationSetIndex(nil, nil)"), 0.0);
    // Each constant gets its own decimal digit, so one sum checks all four: 0 + 1 * 10 + 2 * 100 +
    // 4 * 1000 = 4210.
    EXPECT_EQ(Number("STIMULANT_INVALID + STIMULANT_COFFEE * 10 + STIMULANT_CIGARETTE * 100 + STIMULANT_BOOZE * 1000"),
              4210.0);
    // TearDown leaves this configuration alone, so the help record and the animation set are
    // removed here.
    gOstrakEmotionalInfluenceConfig.Clear();
}

TEST_F(GameDelegatePackageTest, ScriptsOpenPanelsAndBoxesOnTheCurrentStatesScreen)
{
    bool (*savedMode)() = OstrakGameDelegate::BinaryDataMode;
    // A lambda without captures converts to the plain function pointer that the hook needs. The
    // old pointer is kept and put back at the end of the test.
    OstrakGameDelegate::BinaryDataMode = [] { return true; };  // no game begins
    // The mounted templates are a local object, so they stay available for the whole test and go
    // only after the clean-up calls at its end.
    PanelTest::MountedTemplates templates;
    ASSERT_TRUE(templates.Mount(PanelTest::CompiledRecipes()));
    // The test never deletes the state: it is handed to the delegate and goes with
    // DestroyGameStates.
    auto* game = new OstrakGameStateGame("Game");
    gOstrakGameDelegate.AddGameState(game);
    // No state yet: nothing opens.
    EXPECT_EQ(Type("gGameDelegate:GetGameOverlayScreen()"), "nil");
    EXPECT_EQ(Type("gGameDelegate:OpenUIPanel('Gamepad')"), "nil");
    // Adding a state does not make it current; only from this call on does the delegate have an
    // overlay screen on which panels can open.
    gOstrakGameDelegate.MakeCurrentState(game);

    // The screen under its own class; the panel's shown root, under its own.
    EXPECT_EQ(Type("gGameDelegate:GetGameOverlayScreen()"), "userdata");
    MustRun("root = gGameDelegate:OpenUIPanel('Gamepad')");
    EXPECT_STREQ(gOstrakGameDelegate.GetActivePanelName().GetText(), "Gamepad");
    // The panel is fetched by name on the C++ side, to compare its root with what the script
    // received: OpenUIPanel returns the root element, not the panel object.
    OstrakUIPanel* gamepad = gOstrakGameDelegate.GetGameOverlayScreen()->GetPanel(NameString("Gamepad"));
    ASSERT_NE(gamepad, nullptr);
    ASSERT_NE(gamepad->GetRoot(), nullptr);
    lua_getglobal(L(), "root");
    EXPECT_EQ(tolua_tousertype(L(), -1, nullptr), static_cast<void*>(gamepad->GetRoot()));
    lua_pop(L(), 1);
    // An explicit nil for the second argument is accepted just like leaving it out, as the first
    // call did.
    MustRun("gGameDelegate:OpenUIPanel('Inventory', nil)");
    EXPECT_STREQ(gOstrakGameDelegate.GetActivePanelName().GetText(), "Inventory");
    MustRun("gGameDelegate:ShowSimpleMessageBox('UI/Trading/NotEnoughSpace', 'UI/Buttons/Ok')");
    EXPECT_STREQ(gOstrakGameDelegate.GetActivePanelName().GetText(), "MessageBox");
    EXPECT_STREQ(gOstrakGameDelegate.GetMessageBoxParams().Message.GetText(), "UI/Trading/NotEnoughSpace");
    EXPECT_STREQ(gOstrakGameDelegate.GetMessageBoxParams().ButtonText.GetText(), "UI/Buttons/Ok");
    // The script passed only the message and the button text, so the omitted flag has to arrive as
    // false.
    EXPECT_FALSE(gOstrakGameDelegate.GetMessageBoxParams().NoBlur);
    MustRun("gGameDelegate:ShowInfoBox('UI/Tutorial/Radio')");
    EXPECT_STREQ(gOstrakGameDelegate.GetActivePanelName().GetText(), "InfoBox");
    MustRun("gGameDelegate:PopUIPanel()");
    // Panels are stacked in the order Gamepad, Inventory, MessageBox, InfoBox, so removing the top
    // one makes the message box active again.
    EXPECT_STREQ(gOstrakGameDelegate.GetActivePanelName().GetText(), "MessageBox");
    MustRun("gGameDelegate:OnNPCSpeechWindowAction(nil, nil)");
    EXPECT_STREQ(gOstrakGameDelegate.GetActivePanelName().GetText(), "NPCSpeechWindow");
    // The rest answer without a controller, a flow location or comments.
    MustRun("gGameDelegate:VibrateGamepad(0.5, 0.5, 0.25)\n"
            "gGameDelegate:OnPeepAction(nil, nil)\n"
            "gGameDelegate:OnActionItemUse(nil, nil)\n"
            "gGameDelegate:ShowInfoBox(nil)");
    // A chunk can succeed and still log an error, as a failed item lookup does, so the captured
    // text is checked as well.
    EXPECT_EQ(Errors, "");

    // The states, the hook and the screen stack are global and unknown to TearDown, so they are
    // put back here.
    gOstrakGameDelegate.DestroyGameStates();
    OstrakGameDelegate::BinaryDataMode = savedMode;
    gGame.ScreenStack.Clear(false);
}
