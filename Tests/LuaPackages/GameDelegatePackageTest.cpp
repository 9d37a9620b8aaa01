// The game delegate and the game's singletons through the real tolua++
// bindings on the engine's Lua 5.1 host: the delegate's class, the item
// configuration of the sample data, the published globals and a few of the
// delegate's script functions.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "Engine/Framework/Game.h"
#include "LuaPackages/LuaBindings.h"
#include "LuaPackages/LuaPackageTestSupport.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Support/TestFiles.h"
#include "Tests/Ostrak/UI/PanelRecipesSupport.h"

namespace
{
class GameDelegatePackageTest : public LuaPackageTest
{
protected:
    void SetUp() override
    {
        LuaPackageTest::SetUp();
        const std::string text =
            TestSupport::ReadFile(std::string(BRENIL_SOURCE_DIR) + "/SampleData/common/OstrakItemConfig.bin.xml");
        ASSERT_FALSE(text.empty());
        TiXmlDocument document;
        document.Parse(text.c_str());
        ASSERT_FALSE(document.Error());
        gOstrakItemConfig.ReadXML(document.RootElement(), 0);
        gOstrakGameDelegate.OpenScriptBindings();
        LuaBindings::PublishGameGlobals(L());
    }
    void TearDown() override
    {
        gOstrakItemConfig.Clear();
        OstrakScene::Destroy();
        gOstrakGlobalState.KV1_BriselCure = 0;
        gOstrakGlobalState.KV1_BriselFeed = 0;
        LuaPackageTest::TearDown();
    }
};
}  // namespace

TEST_F(GameDelegatePackageTest, TheDelegateAndTheGlobalsArePublished)
{
    EXPECT_EQ(String("tolua.type(gGameDelegate)"), "OstrakGameDelegate");
    EXPECT_EQ(String("tolua.type(gOstrakItemConfig)"), "OstrakItemConfig");
    EXPECT_EQ(String("tolua.type(gOstrakMainParams)"), "OstrakMainParams");
    EXPECT_EQ(String("tolua.type(gOstrakVisitsSystem)"), "OstrakVisitsSystem");
    EXPECT_EQ(String("tolua.type(gOstrakDiary)"), "OstrakDiary");
    EXPECT_EQ(String("tolua.type(gOstrakEmotionalInfluenceConfig)"), "OstrakEmotionalInfluenceConfig");
    // The engine's hooks on the delegate's base class stay reachable.
    EXPECT_EQ(Type("gGameDelegate.RunSceneLocalLuaFiles"), "function");
    EXPECT_EQ(String("tolua.type(gGameDelegate:GetFocusData())"), "OstrakFocusData");
    EXPECT_EQ(Number("gGameDelegate:GetFocusData():GetIndex()"), -1.0);
    EXPECT_EQ(Type("gGameDelegate:GetFocusData():GetFocusedDweller()"), "nil");
    EXPECT_EQ(String("tostring(gGameDelegate:GetFocusData():SelectNext(1))"), "false");
}

TEST_F(GameDelegatePackageTest, ItemRecordsComeFromTheItemConfiguration)
{
    const OstrakItemElementConfig* ammo = gOstrakItemConfig.GetEntryWithName("Ammo");
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(Number("gOstrakItemConfig:GetEntryWithName('Ammo').Value"), static_cast<double>(ammo->Value));
    EXPECT_EQ(Number("gOstrakItemConfig:GetEntryWithName('Ammo').StackSize"), 30.0);
    EXPECT_EQ(Number("gOstrakItemConfig:GetEntryWithName('Knife').CooldownTime"), 1.25);
    MustRun("gOstrakItemConfig:GetEntryWithName('Ammo').Value = 2.5");
    EXPECT_EQ(ammo->Value, 2.5f);

    MustRun("missing = gOstrakItemConfig:GetEntryWithName('NoSuchItem')");
    EXPECT_EQ(Type("missing"), "nil");
    EXPECT_NE(Errors.find("Equipment element with name: NoSuchItem not found :<"), std::string::npos) << Errors;
    EXPECT_EQ(String("tolua.type(gOstrakItemConfig:GetShelterItemConfigWithName('Shelter/Stove'))"),
              "OstrakItemElementConfig");
    EXPECT_EQ(Type("gOstrakItemConfig:GetShelterItemConfigWithName('Shelter/Nothing')"), "nil");
}

TEST_F(GameDelegatePackageTest, BlackboardAndStoryCountersRoundTrip)
{
    OstrakScene::Create(NameString(), NameString());
    MustRun("gGameDelegate:SetAIBlackboardValue('Siren', 'On')\n"
            "gGameDelegate:SetKV1BriselCure(4)\n"
            "gGameDelegate:SetKV1BriselFeed(7)");
    EXPECT_EQ(String("gGameDelegate:GetAIBlackboardValue('Siren')"), "On");
    EXPECT_EQ(String("gGameDelegate:GetAIBlackboardValue('Unset')"), "");
    EXPECT_EQ(Number("gGameDelegate:GetKV1BriselCure()"), 4.0);
    EXPECT_EQ(Number("gGameDelegate:GetKV1BriselFeed()"), 7.0);
    EXPECT_EQ(gOstrakGlobalState.KV1_BriselCure, 4);
    EXPECT_EQ(String("gGameDelegate:GetTimelineName()"), "");
}

TEST_F(GameDelegatePackageTest, TheEmotionConfigurationAnswersWithItsLoadedRecords)
{
    OstrakHelpDwellerConfig help;
    help.ItemName = NameString("Bandage");
    help.SpeakPath = NameString("Speech/Help/Bandage");
    help.ActionAnimationName = NameString("Bandaging");
    gOstrakEmotionalInfluenceConfig.HelpDwellerSettings.Add(help);
    OstrakCheerAnimationSet set;
    set.CheerDwellerActionAnimationName = NameString("CheerTalk");
    set.AnimationDistance = 1.5f;
    gOstrakEmotionalInfluenceConfig.CheerDwellerAnimationSets.Add(set);

    EXPECT_EQ(String("gOstrakEmotionalInfluenceConfig:GetHelpDwellerSpeak('Bandage')"), "Speech/Help/Bandage");
    EXPECT_EQ(String("gOstrakEmotionalInfluenceConfig:GetHelpDwellerAnimationName('Bandage')"), "Bandaging");
    // Empty names and unknown items are nil.
    EXPECT_EQ(Type("gOstrakEmotionalInfluenceConfig:GetHelpDwellerVictimAnimationName('Bandage')"), "nil");
    EXPECT_EQ(Type("gOstrakEmotionalInfluenceConfig:GetHelpDwellerSpeak('Rope')"), "nil");
    EXPECT_EQ(Number("gOstrakEmotionalInfluenceConfig:GetCheerDwellerAnimationSetCount()"), 1.0);
    EXPECT_EQ(String("gOstrakEmotionalInfluenceConfig:GetCheerDwellerAnimationName(0)"), "CheerTalk");
    EXPECT_EQ(Type("gOstrakEmotionalInfluenceConfig:GetCheerDwellerAnimationNamePhaseTwo(0)"), "nil");
    EXPECT_EQ(Type("gOstrakEmotionalInfluenceConfig:GetCheerDwellerAnimationName(1)"), "nil");
    EXPECT_EQ(Number("gOstrakEmotionalInfluenceConfig:GetCheerDwellerAnimationDistance(0)"), 1.5);
    // Without a cheering character there is no change and any set fits.
    EXPECT_EQ(Number("gOstrakEmotionalInfluenceConfig:GetDepressionChangeOnCheer(nil, nil)"), 0.0);
    EXPECT_EQ(Number("gOstrakEmotionalInfluenceConfig:GetRandomCheerAnimationSetIndex(nil, nil)"), 0.0);
    EXPECT_EQ(Number("STIMULANT_INVALID + STIMULANT_COFFEE * 10 + STIMULANT_CIGARETTE * 100 + STIMULANT_BOOZE * 1000"),
              4210.0);
    gOstrakEmotionalInfluenceConfig.Clear();
}

TEST_F(GameDelegatePackageTest, ScriptsOpenPanelsAndBoxesOnTheCurrentStatesScreen)
{
    bool (*savedMode)() = OstrakGameDelegate::BinaryDataMode;
    OstrakGameDelegate::BinaryDataMode = [] { return true; };  // no game begins
    PanelTest::MountedTemplates templates;
    ASSERT_TRUE(templates.Mount(PanelTest::CompiledRecipes()));
    auto* game = new OstrakGameStateGame("Game");
    gOstrakGameDelegate.AddGameState(game);
    // No state yet: nothing opens.
    EXPECT_EQ(Type("gGameDelegate:GetGameOverlayScreen()"), "nil");
    EXPECT_EQ(Type("gGameDelegate:OpenUIPanel('Inventory', nil, true)"), "nil");
    gOstrakGameDelegate.MakeCurrentState(game);

    EXPECT_EQ(String("tolua.type(gGameDelegate:GetGameOverlayScreen())"), "OstrakPanelScreen");
    EXPECT_EQ(String("tolua.type(gGameDelegate:OpenUIPanel('Inventory', nil, true))"), "OstrakUIPanel");
    MustRun("gGameDelegate:ShowSimpleMessageBox('UI/Trading/NotEnoughSpace', '', false)");
    EXPECT_STREQ(gOstrakGameDelegate.GetActivePanelName().GetText(), "MessageBox");
    EXPECT_STREQ(gOstrakGameDelegate.GetMessageBoxParams().Message.GetText(), "UI/Trading/NotEnoughSpace");
    EXPECT_TRUE(gOstrakGameDelegate.GetMessageBoxParams().NoBlur);
    MustRun("gGameDelegate:ShowInfoBox('UI/Tutorial/Radio')");
    EXPECT_STREQ(gOstrakGameDelegate.GetActivePanelName().GetText(), "InfoBox");
    MustRun("gGameDelegate:PopUIPanel()\n"
            "gGameDelegate:GetGameOverlayScreen():GoBack()");
    EXPECT_STREQ(gOstrakGameDelegate.GetActivePanelName().GetText(), "Inventory");
    MustRun("gGameDelegate:OnNPCSpeechWindowAction(nil, nil)");
    EXPECT_STREQ(gOstrakGameDelegate.GetActivePanelName().GetText(), "NPCSpeechWindow");
    // The rest answer without a controller, a flow location or comments.
    MustRun("gGameDelegate:VibrateGamepad(0.5, 0.5, 0.25)\n"
            "gGameDelegate:OnPeepAction(nil, nil)\n"
            "gGameDelegate:OnActionItemUse(nil, nil)\n"
            "gGameDelegate:ShowInfoBox(nil)");
    EXPECT_EQ(Errors, "");

    gOstrakGameDelegate.DestroyGameStates();
    OstrakGameDelegate::BinaryDataMode = savedMode;
    gGame.ScreenStack.Clear(false);
}
